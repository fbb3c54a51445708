#ifndef WEEKDAY_TESTS_PROCESS_HPP
#define WEEKDAY_TESTS_PROCESS_HPP

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

// One run of a program with its standard streams on pipes, as a script or a
// shell pipeline would start it.
struct PipedRun {
    std::vector<std::string> command;
    std::string input;         // written to standard input, which is then closed
    bool stdin_closed = false; // start with no standard input at all instead
    std::string stdout_path;   // a file for standard output instead of a pipe
    std::chrono::milliseconds limit{20000};
};

struct Outcome {
    std::string out;
    std::string err;
    int status = -1; // as from waitpid
    bool timed_out = false;
};

Outcome run(const PipedRun &how);

// The usual case: `input` on a pipe, the output collected.
Outcome run(const std::vector<std::string> &command, const std::string &input);

// Calls `step` until `done()` holds or `limit` has passed; whether it holds.
template <typename Done, typename Step>
bool keep_until(Done done, std::chrono::milliseconds limit, Step step)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        step();
    }
    return true;
}

// A program whose standard streams stay open pipes, written to and read from
// as it runs, the way another program drives it.
class LiveRun {
public:
    explicit LiveRun(const std::vector<std::string> &command);
    ~LiveRun();
    LiveRun(const LiveRun &) = delete;
    LiveRun &operator=(const LiveRun &) = delete;

    void write(const std::string &text) const;
    // Reads standard output until it holds `text`.
    bool wait_for(const std::string &text, std::chrono::milliseconds limit);
    const std::string &out() const { return out_; }
    // Waits up to `limit` for the program to end; `status` is then its
    // wait status.
    bool ended_within(std::chrono::milliseconds limit);
    int status() const { return status_; }

private:
    void read_for(std::chrono::milliseconds limit);

    pid_t child_ = -1;
    int in_ = -1;
    int out_fd_ = -1;
    std::string out_;
    bool ended_ = false;
    int status_ = -1;
};

// Replaces the calling (forked) process with `command`, looked up in PATH;
// exits 127 if it cannot be run.
[[noreturn]] void exec(const std::vector<std::string> &command);

// "exit 0", "killed by signal 2", "timed out" ...: for failure messages.
std::string describe(const Outcome &outcome);

#endif
