#ifndef WEEKDAY_TESTS_TERMINAL_HPP
#define WEEKDAY_TESTS_TERMINAL_HPP

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <termios.h>

using namespace std::chrono_literals;

// The job-control shell that runs the program on a terminal, if any: a
// minimal stand-in, so that Ctrl-Z really stops it. When the job stops, the
// stand-in writes "[stopped]" and reads a command line: "bg" resumes the job
// in the background, anything else (a line end alone, "fg") brings it back
// into the foreground.
enum class Shell : std::uint8_t {
    none,
    // Leaves the terminal's modes alone and reads its commands in whatever
    // modes it finds, as dash does.
    plain,
    // Reads its commands as shells with a line editor do (fish, zsh,
    // busybox sh): in modes of its own, raw, without signals from the
    // keyboard, Ctrl-Z and Ctrl-\ switched off. Those modes stay while a job
    // runs in the background; `fg` gives a job back the modes it had when it
    // last stopped in the foreground.
    line_editor,
};

// What runs the program inside the stand-in shell's job, if anything.
enum class Wrapper : std::uint8_t {
    none,
    // As su and runuser run a command: a parent in the same job that, when
    // the program stops, stops itself, and once brought back, passes on a
    // SIGCONT of its own to the program (here a moment later, as on a busy
    // machine).
    su,
};

// A program running on a pseudo-terminal of its own, typed at and watched
// the way a person at a terminal would.
class Terminal {
public:
    // The terminal becomes the program's controlling terminal, or that of
    // the stand-in shell that runs it.
    explicit Terminal(const std::vector<std::string> &command, Shell shell = Shell::none,
                      Wrapper wrapper = Wrapper::none);
    ~Terminal();
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    void type(std::string_view keys) const;
    // Closes the terminal, as a window closed or a remote link dropped:
    // the program's side hangs up. Nothing more can be typed or read.
    void hang_up();

    // Reads the program's output until `text` has appeared after `from`.
    bool wait_for(std::string_view text, std::chrono::milliseconds limit = 10s,
                  std::size_t from = 0);
    // Everything the program has written so far.
    const std::string &screen() const { return screen_; }

    // The terminal's modes, as the program sees them.
    termios modes() const;
    // Whatever was typed and is still waiting in the terminal's input queue.
    std::string unread_input() const;

    // Waits up to `limit` for the program to end.
    bool ended_within(std::chrono::milliseconds limit);
    // The program's wait status, once ended.
    int status() const { return status_; }

    pid_t pid() const { return child_; }

private:
    void drain(std::chrono::milliseconds limit);

    int master_ = -1;
    int slave_ = -1; // our own descriptor for the program's side
    pid_t child_ = -1;
    bool ended_ = false;
    int status_ = -1;
    std::string screen_;
};

// The flags and control characters of two sets of modes are the same.
bool same_modes(const termios &a, const termios &b);

#endif
