// POSIX shells have no "PAUSE", so it is carried out here the way the Windows
// command interpreter does it: a prompt, then one key press on a terminal, or
// one character (or the end) of redirected input, then a line end.
//
// On a terminal, only line editing and echo are switched off, so Ctrl-C and
// Ctrl-Z keep working. The signals that could end or stop the program mid-wait
// are caught just long enough to put the terminal back as it was found; then
// they take their usual course, and after a stop the wait starts over. From
// the background, the pause leaves the terminal to whoever has it.

#include "command.hpp"
#include "key_syntax.hpp"
#include "pause_prompt.hpp"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

volatile sig_atomic_t pending_signal;
volatile sig_atomic_t continued;
volatile sig_atomic_t continued_by; // the process that sent the last SIGCONT, if known

} // namespace

extern "C" {
#ifdef WEEKDAY_COVERAGE
void __gcov_dump(void);
void __gcov_reset(void);
#endif
static void note_signal(int signo)
{
    pending_signal = signo;
}
static void note_continue(int /*signo*/, siginfo_t *info, void * /*context*/)
{
    continued = 1;
    continued_by = info->si_code == SI_USER ? info->si_pid : 0;
}
}

namespace {

void show(const char *text)
{
    (void)fputs(text, stdout);
    (void)fflush(stdout);
}

// Notes every SIGCONT, for as long as the pause lasts: after a stop, the
// terminal may have been someone else's.
void note_continues(struct sigaction &saved)
{
    struct sigaction noter = {};
    noter.sa_sigaction = note_continue;
    noter.sa_flags = SA_SIGINFO;
    sigemptyset(&noter.sa_mask);
    (void)sigaction(SIGCONT, &noter, &saved);
}

// A SIGCONT from another process of our own job: a wrapper such as su or
// runuser passing on to its child the `fg` that has already reached us both.
bool continue_passed_on()
{
    const pid_t by = continued_by;
    return by > 0 && getpgid(by) == getpgid(0);
}

// Whether the stop signals can stop the program at all. Not when its process
// group is the session leader's, as under `script`, `ssh -t` or a terminal
// with no shell: no one there could bring it back, so the system drops them,
// and the pause leaves them to it.
bool can_be_stopped()
{
    return getpgid(0) != getsid(0);
}

bool is_stop_signal(int signo)
{
    return signo == SIGTSTP || signo == SIGTTIN || signo == SIGTTOU;
}

struct Signals {
    struct sigaction saved[caught_count];
    sigset_t caught;        // ours to catch, with SIGCONT
    sigset_t original_mask; // as found: the caught ones get through while waiting
};

// Notes the caught signals instead of letting them act, from before the
// terminal's modes change, so that none can end the program with the
// terminal in key modes. A signal that whoever started us ignores stays
// ignored. None is blocked yet: a signal sent to the program while it is
// stopped for the terminal (kill %1) has to reach it.
void catch_signals(Signals &signals)
{
    const bool stoppable = can_be_stopped();
    pending_signal = 0;
    sigemptyset(&signals.caught);
    (void)sigaddset(&signals.caught, SIGCONT);
    struct sigaction catcher = {};
    catcher.sa_handler = note_signal;
    sigemptyset(&catcher.sa_mask);
    catcher.sa_flags = 0; // no SA_RESTART: a signal has to end the wait
    for (int i = 0; i < caught_count; ++i) {
        const int signo = caught_signals[i];
        (void)sigaction(signo, nullptr, &signals.saved[i]);
        if (signals.saved[i].sa_handler == SIG_IGN || (is_stop_signal(signo) && !stoppable))
            continue;
        (void)sigaddset(&signals.caught, signo);
        (void)sigaction(signo, &catcher, nullptr);
    }
}

// Once the terminal is ours, the caught signals (and SIGCONT) are blocked but
// while waiting, so that each comes in at one place, and the modes can be
// put back even from the background.
void hold_signals(Signals &signals)
{
    (void)sigprocmask(SIG_BLOCK, &signals.caught, &signals.original_mask);
}

void release_signals(const Signals &signals, bool held)
{
    for (int i = 0; i < caught_count; ++i)
        (void)sigaction(caught_signals[i], &signals.saved[i], nullptr);
    if (held)
        (void)sigprocmask(SIG_SETMASK, &signals.original_mask, nullptr);
}

// Reads the terminal's modes once it is ours. From the background they would
// be whatever the shell's line editor has set at its prompt, so the program
// first asks for the terminal, which from the background brings SIGTTOU; the
// attempt ends with any caught signal, which then takes its course (SIGTTOU
// stops the program as it would any other, until `fg`). A stop that could
// not be caught means asking again.
bool read_modes(int fd, termios &modes)
{
    int result = 0;
    do {
        continued = 0;
        result = tcdrain(fd);
        if (result == 0)
            result = tcgetattr(fd, &modes);
    } while (pending_signal == 0 && (continued != 0 || (result != 0 && errno == EINTR)));
    return result == 0 && pending_signal == 0;
}

termios key_modes_from(const termios &modes)
{
    termios key_modes = modes;
    key_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    key_modes.c_cc[VMIN] = 1;
    key_modes.c_cc[VTIME] = 0;
    return key_modes;
}

bool same_modes(const termios &a, const termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Switches off line editing and echo, dropping whatever was typed before:
// keys typed ahead are not the press. Unless `keep` (the modes of an earlier
// round still wait to be put back), `found` gets the modes as they are.
bool set_key_modes(int fd, termios &found, bool keep)
{
    termios now{};
    if (!read_modes(fd, now))
        return false;
    if (!keep)
        found = now;
    const termios key_modes = key_modes_from(found);
    int result = 0;
    while ((result = tcsetattr(fd, TCSAFLUSH, &key_modes)) != 0 && errno == EINTR &&
           pending_signal == 0) {
    }
    return result == 0;
}

// Puts the modes back, dropping whatever is still queued (the rest of a
// paste) rather than leaving it to the shell. From the background (SIGTTOU
// is blocked), only while the terminal is still in our key modes, and
// keeping the shell's input: once a shell has set modes of its own, they are
// not ours to change. Whether the modes are back.
bool restore_modes(int fd, const termios &found)
{
    if (tcgetpgrp(fd) == getpgid(0))
        return tcsetattr(fd, TCSAFLUSH, &found) == 0;
    termios now{};
    return tcgetattr(fd, &now) == 0 && same_modes(now, key_modes_from(found)) &&
           tcsetattr(fd, TCSANOW, &found) == 0;
}

// Waits until a key can be read or a signal comes (perhaps already while the
// terminal was being set up). True for the key. An interruption that brings
// no signal of ours, as under an emulator that passes on signals the program
// ignores, is no reason to stop waiting; nor is a SIGCONT passed on.
bool wait_for_input(int fd, const Signals &signals)
{
    int ready = 0;
    do {
        if (continued != 0 && continue_passed_on())
            continued = 0;
        if (pending_signal != 0 || continued != 0)
            return false;
        fd_set readable;
        FD_ZERO(&readable);
        // musl's FD_SET takes the descriptor as unsigned.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-conversion"
        FD_SET(fd, &readable);
#pragma GCC diagnostic pop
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
    size_t length = 0;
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

// The signals that end or stop the program are caught for as long as the
// terminal may be in key modes, so that whatever ends or stops it finds the
// modes put back. After a stop, it all starts over.
void pause_on_terminal(int fd, const char *prompt)
{
    const bool screen = isatty(STDOUT_FILENO) != 0;
    struct sigaction saved_continue = {};
    note_continues(saved_continue);
    termios found{};
    bool owed = false; // the terminal was left in key modes made from `found`
    for (bool first = true;; first = false) {
        Signals signals;
        catch_signals(signals);
        const bool had = set_key_modes(fd, found, owed);
        bool key = false;
        if (had) {
            hold_signals(signals);
            // After a stop the shell has had the screen: ask again.
            if (first || screen)
                show(prompt);
            key = wait_for_input(fd, signals);
            if (key)
                read_key(fd);
            owed = !restore_modes(fd, found);
        }
        release_signals(signals, had);
        const int signo = pending_signal;
        if (key || (signo == 0 && (!had || continued == 0)))
            break; // a key, or the terminal cannot be had: do not wait for it
        if (signo == 0)
            continue; // continued after a stop that could not be caught (SIGSTOP)
        // bash, dash and fish end the line after Ctrl-C themselves (ksh93
        // does not); for the rest, our line end keeps the shell's message
        // ("Terminated", "Stopped") off the prompt.
        if (had && signo != SIGINT && screen)
            show("\n");
#ifdef WEEKDAY_COVERAGE
        // A coverage build writes its counts first: the signal may end the
        // program with no exit to write them at.
        __gcov_dump();
        __gcov_reset();
#endif
        (void)raise(signo); // returns only after a stop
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
    if (strcmp(command, "PAUSE") != 0)
        return system(command); // NOLINT(cert-env33-c): any other command
    pause_for_key();
    return 0;
}
