// POSIX shells have no "PAUSE", so it is carried out here the way the Windows
// command interpreter does it: a prompt, then one key press on a terminal, or
// one character (or the end) of redirected input, then a line end.
//
// On a terminal, only line editing and echo are switched off, so Ctrl-C and
// Ctrl-Z keep working. The signals that could end or stop the program mid-wait
// are caught just long enough to put the terminal back as it was found; then
// they take their usual course, and after a stop the wait starts over.

#include "command.hpp"
#include "key_syntax.hpp"
#include "pause_prompt.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace {

const int caught_signals[] = {SIGALRM, SIGHUP,  SIGINT,  SIGPIPE, SIGQUIT,
                              SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int caught_count = sizeof caught_signals / sizeof caught_signals[0];

// How long each further byte of a key may take to follow the one before, as
// over a slow remote link or on a busy machine; also how long a lone Escape
// key takes to count. Readline waits 500 ms, vim 100.
constexpr int key_grace_ms = 300;

volatile std::sig_atomic_t pending_signal;
volatile std::sig_atomic_t continued;

} // namespace

extern "C" {
static void note_signal(int signo)
{
    pending_signal = signo;
}
static void note_continue(int /*signo*/)
{
    continued = 1;
}
}

namespace {

void show(const char *text)
{
    (void)std::fputs(text, stdout);
    (void)std::fflush(stdout);
}

// Notes every SIGCONT, for as long as the pause lasts: after a stop, the
// terminal may have been someone else's.
void note_continues(struct sigaction &saved)
{
    struct sigaction noter = {};
    noter.sa_handler = note_continue;
    sigemptyset(&noter.sa_mask);
    (void)sigaction(SIGCONT, &noter, &saved);
}

struct Signals {
    struct sigaction saved[caught_count];
    sigset_t caught;        // ours to catch, with SIGCONT
    sigset_t original_mask; // as found: the caught ones get through while waiting
};

// Notes the caught signals instead of letting them act, and blocks them (and
// SIGCONT): they reach the program only while it waits. They are blocked
// before the handlers go in, so that none coming in between is lost. A
// signal that whoever started us ignores stays ignored.
void catch_signals(Signals &signals)
{
    sigemptyset(&signals.caught);
    (void)sigaddset(&signals.caught, SIGCONT);
    for (int i = 0; i < caught_count; ++i) {
        (void)sigaction(caught_signals[i], nullptr, &signals.saved[i]);
        if (signals.saved[i].sa_handler != SIG_IGN)
            (void)sigaddset(&signals.caught, caught_signals[i]);
    }
    (void)sigprocmask(SIG_BLOCK, &signals.caught, &signals.original_mask);
    pending_signal = 0;

    struct sigaction catcher = {};
    catcher.sa_handler = note_signal;
    sigemptyset(&catcher.sa_mask);
    catcher.sa_flags = 0; // no SA_RESTART: a signal has to end the wait
    for (int i = 0; i < caught_count; ++i) {
        if (signals.saved[i].sa_handler != SIG_IGN)
            (void)sigaction(caught_signals[i], &catcher, nullptr);
    }
}

void release_signals(const Signals &signals)
{
    for (int i = 0; i < caught_count; ++i)
        (void)sigaction(caught_signals[i], &signals.saved[i], nullptr);
    (void)sigprocmask(SIG_SETMASK, &signals.original_mask, nullptr);
}

// Reads the terminal's modes once it is ours. From the background they would
// be whatever the shell's line editor has set at its prompt, so the program
// first asks for the terminal, which from the background stops it (SIGTTOU)
// as it would stop any other program, until `fg`; a stop before the read
// means asking again.
bool read_modes(int fd, termios &found)
{
    int result = 0;
    do {
        continued = 0;
        result = tcdrain(fd);
        if (result == 0)
            result = tcgetattr(fd, &found);
    } while (continued != 0 || (result != 0 && errno == EINTR));
    return result == 0;
}

// Switches off line editing and echo, dropping whatever was typed before:
// keys typed ahead are not the press. `found` gets the modes as they were.
bool set_key_modes(int fd, termios &found)
{
    if (!read_modes(fd, found))
        return false;
    termios key_modes = found;
    key_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    key_modes.c_cc[VMIN] = 1;
    key_modes.c_cc[VTIME] = 0;
    int result = 0;
    while ((result = tcsetattr(fd, TCSAFLUSH, &key_modes)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

// Puts the modes back, dropping whatever is still queued (the rest of a
// paste) rather than leaving it to the shell. With SIGTTOU blocked, this
// works even from the background.
void restore_modes(int fd, const termios &found)
{
    (void)tcsetattr(fd, TCSAFLUSH, &found);
}

// Waits until a key can be read or a signal comes (perhaps already while the
// terminal was being set up). True for the key. An interruption that brings
// no signal of ours, as under an emulator that passes on signals the program
// ignores, is no reason to stop waiting.
bool wait_for_input(int fd, const Signals &signals)
{
    int ready = 0;
    do {
        if (pending_signal != 0 || continued != 0)
            return false;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        ready = pselect(fd + 1, &readable, nullptr, nullptr, nullptr, &signals.original_mask);
    } while (ready < 0 && errno == EINTR);
    return ready == 1;
}

// Reads one key press, whatever bytes it sends, each after the one before
// within the grace. What is left over of a key that never completed is
// dropped with the rest of the input when the modes are put back.
void read_key(int fd)
{
    unsigned char key[32];
    std::size_t length = 0;
    do {
        ssize_t got = 0;
        while ((got = read(fd, key + length, 1)) < 0 && errno == EINTR) {
        }
        if (got != 1)
            return;
        ++length;
        pollfd more{fd, POLLIN, 0};
        if (!key_incomplete(key, length) || poll(&more, 1, key_grace_ms) != 1)
            return;
    } while (length < sizeof key);
}

// The signals that end or stop the program are caught only while the
// terminal is in key modes, so that whatever ends or stops it finds the
// modes put back. After a stop, it all starts over.
void pause_on_terminal(int fd, const char *prompt)
{
    const bool screen = isatty(STDOUT_FILENO) != 0;
    struct sigaction saved_continue = {};
    note_continues(saved_continue);
    for (bool first = true;; first = false) {
        termios found{};
        if (!set_key_modes(fd, found))
            break; // the terminal cannot be had: do not wait for it
        Signals signals;
        catch_signals(signals);
        // After a stop the shell has had the screen: ask again.
        if (first || screen)
            show(prompt);
        const bool key = wait_for_input(fd, signals);
        if (key)
            read_key(fd);
        restore_modes(fd, found);
        release_signals(signals);
        const int signo = pending_signal;
        if (key || (signo == 0 && continued == 0))
            break;
        if (signo == 0)
            continue; // continued after a stop that could not be caught (SIGSTOP)
        // Every shell ends the line after Ctrl-C; for the rest, our line end
        // keeps the shell's message ("Terminated", "Stopped") off the prompt.
        if (signo != SIGINT && screen)
            show("\n");
        (void)std::raise(signo); // returns only after a stop
    }
    (void)sigaction(SIGCONT, &saved_continue, nullptr);
}

void pause_for_key()
{
    const char *const prompt = pause_prompt();
    if (isatty(STDIN_FILENO) != 0) {
        pause_on_terminal(STDIN_FILENO, prompt);
    } else {
        // Redirected input: take one character or the end of it, and never
        // wait on an input that is closed.
        show(prompt);
        char c = 0;
        while (read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
        }
    }
    show("\n");
}

} // namespace

int run_command(const char *command)
{
    if (std::strcmp(command, "PAUSE") != 0)
        return std::system(command); // NOLINT(cert-env33-c): any other command
    pause_for_key();
    return 0;
}
