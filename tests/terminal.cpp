#include "terminal.hpp"

#include "process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

namespace {

[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A line editor's modes at its prompt.
termios editor_modes(termios modes)
{
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    return modes;
}

// Reads a command line from the terminal; a line editor echoes it itself.
std::string read_command(Shell shell)
{
    std::string line;
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n' && c != '\r') {
        line += c;
        if (shell == Shell::line_editor)
            (void)!write(STDOUT_FILENO, &c, 1);
    }
    if (shell == Shell::line_editor)
        (void)!write(STDOUT_FILENO, "\n", 1);
    return line;
}

// Runs the program the way su does: a stop of the program stops the
// wrapper too, and bringing the wrapper back brings a second SIGCONT.
[[noreturn]] void run_like_su(const std::vector<std::string> &command)
{
    const pid_t program = fork();
    if (program < 0)
        _exit(126);
    if (program == 0)
        exec(command);
    // The keyboard's signals are the program's to take.
    for (const int signo : {SIGINT, SIGQUIT, SIGTSTP})
        (void)signal(signo, SIG_IGN);
    for (;;) {
        int status = 0;
        if (waitpid(program, &status, WUNTRACED) != program)
            _exit(126);
        if (WIFSTOPPED(status)) {
            kill(getpid(), SIGSTOP);
            const timespec moment{0, 100000000}; // 100 ms
            nanosleep(&moment, nullptr);
            kill(program, SIGCONT);
            continue;
        }
        if (WIFSIGNALED(status)) {
            (void)signal(WTERMSIG(status), SIG_DFL);
            (void)raise(WTERMSIG(status));
        }
        _exit(WEXITSTATUS(status));
    }
}

// The job-control part of a shell, just enough to stop and resume one job.
[[noreturn]] void run_as_job(const std::vector<std::string> &command, Shell shell, Wrapper wrapper)
{
    (void)signal(SIGTTOU, SIG_IGN);
    termios own{};
    tcgetattr(STDIN_FILENO, &own);
    const pid_t job = fork();
    if (job < 0)
        _exit(126);
    if (job == 0) {
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        (void)signal(SIGTTOU, SIG_DFL);
        if (wrapper == Wrapper::su)
            run_like_su(command);
        exec(command);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    termios job_modes = own;
    bool foreground = true;
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job)
            _exit(126);
        if (WIFSTOPPED(status)) {
            if (foreground) {
                tcsetpgrp(STDIN_FILENO, getpgrp());
                tcgetattr(STDIN_FILENO, &job_modes);
            }
            if (shell == Shell::line_editor) {
                const termios editor = editor_modes(own);
                tcsetattr(STDIN_FILENO, TCSADRAIN, &editor);
            }
            const char note[] = "[stopped]\n";
            (void)!write(STDOUT_FILENO, note, sizeof note - 1);
            foreground = read_command(shell) != "bg";
            if (foreground) {
                if (shell == Shell::line_editor)
                    tcsetattr(STDIN_FILENO, TCSADRAIN, &job_modes);
                tcsetpgrp(STDIN_FILENO, job);
            }
            kill(-job, SIGCONT);
            continue;
        }
        if (WIFSIGNALED(status)) {
            // End the way the job ended.
            (void)signal(WTERMSIG(status), SIG_DFL);
            (void)raise(WTERMSIG(status));
        }
        _exit(WEXITSTATUS(status));
    }
}

} // namespace

Terminal::Terminal(const std::vector<std::string> &command, Shell shell, Wrapper wrapper)
{
    int program_side = -1;
    if (openpty(&master_, &program_side, nullptr, nullptr, nullptr) != 0)
        fail("openpty");
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    child_ = fork();
    if (child_ < 0)
        fail("fork");
    if (child_ == 0) {
        if (login_tty(program_side) != 0)
            _exit(126);
        // Should the tests die, the program goes too, rather than wait on.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const rlimit no_core{0, 0}; // Ctrl-\ need not leave core files
        setrlimit(RLIMIT_CORE, &no_core);
        // As a terminal emulator starts its shell: whatever started the tests
        // (a background job ignores Ctrl-C and Ctrl-\) is not passed on.
        for (const int signo :
             {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU})
            (void)signal(signo, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (shell != Shell::none)
            run_as_job(command, shell, wrapper);
        exec(command);
    }
    close(program_side);
    // A descriptor of our own, so that what we do to it (non-blocking reads)
    // is not done to the program's.
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        fail("open pty");
}

Terminal::~Terminal()
{
    if (!ended_) {
        kill(child_, SIGKILL);
        waitpid(child_, &status_, 0);
    }
    close(slave_);
    close(master_);
}

void Terminal::type(std::string_view keys) const
{
    while (!keys.empty()) {
        const ssize_t n = write(master_, keys.data(), keys.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("write to terminal");
        }
        keys.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Terminal::hang_up()
{
    close(slave_);
    close(master_);
    slave_ = -1;
    master_ = -1; // which poll passes over
}

void Terminal::drain(std::chrono::milliseconds limit)
{
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(limit.count())) <= 0)
        return;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0)
        screen_.append(buffer, static_cast<std::size_t>(n));
    else if (n < 0 && errno != EINTR && errno != EIO)
        fail("read from terminal");
}

bool Terminal::wait_for(std::string_view text, std::chrono::milliseconds limit, std::size_t from)
{
    return keep_until([&] { return screen_.find(text, from) != std::string::npos; }, limit,
                      [this] { drain(10ms); });
}

termios Terminal::modes() const
{
    termios t{};
    if (tcgetattr(slave_, &t) != 0)
        fail("tcgetattr");
    return t;
}

std::string Terminal::unread_input() const
{
    // In canonical mode a part line cannot be read; look at it raw for a
    // moment. Changing modes without a flush keeps the queue as it is.
    const termios saved = modes();
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave_, TCSANOW, &raw);
    std::string queued;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(slave_, buffer, sizeof buffer)) > 0)
        queued.append(buffer, static_cast<std::size_t>(n));
    tcsetattr(slave_, TCSANOW, &saved);
    return queued;
}

bool Terminal::ended_within(std::chrono::milliseconds limit)
{
    // Keep the program's output flowing while it ends.
    ended_ = ended_ || keep_until([this] { return waitpid(child_, &status_, WNOHANG) == child_; },
                                  limit, [this] { drain(10ms); });
    if (!ended_)
        return false;
    for (std::size_t seen = std::string::npos; seen != screen_.size();) {
        seen = screen_.size();
        drain(0ms);
    }
    return true;
}

bool same_modes(const termios &a, const termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
