/*
 * Starts a program as a child with its standard streams on pipes, either feeding it a fixed input
 * and gathering its output until a deadline (run), or keeping its input and output open so a test
 * can write and read while it runs (LiveRun). run polls the input's write end and both output read
 * ends in one loop, so a program blocked on a full output pipe never deadlocks against our write,
 * then reaps the child, killing it once the deadline passes. LiveRun's wait_for and ended_within
 * both step through keep_until with 10 ms reads, and status() only holds a wait status after
 * ended_within has returned true.
 */
#include "process.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

void make_pipe(int fds[2])
{
    // With close-on-exec the exec'd program keeps only the copies dup2 makes on 0, 1 and 2, since
    // dup2 clears the flag; a stray write end left open in it would keep our reads from ever
    // seeing end of file.
    if (pipe2(fds, O_CLOEXEC) != 0)
        fail("pipe");
}

// Takes what `fd` has to give into `sink`, closing it at the end.
void collect(int &fd, short revents, std::string &sink)
{
    if (fd < 0 || revents == 0)
        return;
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        sink.append(buffer, static_cast<std::size_t>(n));
        return;
    }
    // A read of 0 is end of file; an error ends the stream as well, and -1 makes poll pass over
    // this slot from then on.
    close(fd);
    fd = -1;
}

} // namespace

Outcome run(const PipedRun &how)
{
    // Left at -1 when there is to be no standard input, so later checks on in[1] treat the stream
    // as absent.
    int in[2] = {-1, -1};
    int out[2];
    int err[2];
    if (!how.stdin_closed)
        make_pipe(in);
    make_pipe(out);
    make_pipe(err);

    const pid_t child = fork();
    if (child < 0)
        fail("fork");
    if (child == 0) {
        if (how.stdin_closed)
            close(STDIN_FILENO);
        else
            dup2(in[0], STDIN_FILENO);
        if (how.stdout_path.empty())
            dup2(out[1], STDOUT_FILENO);
        else {
            const int fd = open(how.stdout_path.c_str(), O_WRONLY);
            // Exit 126 tells a failed open of the output file apart from exec's 127.
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
                _exit(126);
        }
        dup2(err[1], STDERR_FILENO);
        (void)signal(SIGPIPE, SIG_DFL);
        exec(how.command);
    }

    // Our copies of the child's ends must go, or the output pipes would still have a writer (us)
    // and never reach end of file.
    if (!how.stdin_closed)
        close(in[0]);
    close(out[1]);
    close(err[1]);

    // A program that leaves its input unread must not stall us on a full pipe.
    const auto old_sigpipe = signal(SIGPIPE, SIG_IGN);
    const auto deadline = std::chrono::steady_clock::now() + how.limit;
    Outcome outcome;
    std::size_t written = 0;
    int in_fd = in[1];
    // With nothing to write, the program sees end of file at once rather than after the first
    // poll.
    if (in_fd >= 0 && how.input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    int out_fd = out[0];
    int err_fd = err[0];
    while (out_fd >= 0 || err_fd >= 0 || in_fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // duration_cast truncates, so under a millisecond left counts as expired; this also keeps
        // poll from getting a 0 timeout and spinning.
        if (left.count() <= 0) {
            outcome.timed_out = true;
            kill(child, SIGKILL);
            break;
        }
        pollfd fds[3] = {{in_fd, POLLOUT, 0}, {out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
        if (poll(fds, 3, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR)
                continue;
            fail("poll");
        }
        // revents may be POLLERR when the program has stopped reading; write then fails with
        // EPIPE, since SIGPIPE is ignored, and the input is closed. A partial write only advances
        // written.
        if (in_fd >= 0 && fds[0].revents != 0) {
            const ssize_t n = write(in_fd, how.input.data() + written, how.input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if (n < 0 || written == how.input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        collect(out_fd, fds[1].revents, outcome.out);
        collect(err_fd, fds[2].revents, outcome.err);
    }
    for (const int fd : {in_fd, out_fd, err_fd})
        if (fd >= 0)
            close(fd);
    (void)signal(SIGPIPE, old_sigpipe);

    // The streams are closed; the process itself must end soon after.
    while (!outcome.timed_out) {
        // The child is polled rather than waited on, so the same deadline still holds for a
        // program that closed its streams but keeps running.
        const pid_t done = waitpid(child, &outcome.status, WNOHANG);
        if (done == child)
            return outcome;
        if (std::chrono::steady_clock::now() >= deadline) {
            outcome.timed_out = true;
            kill(child, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Only reached after SIGKILL: this blocking wait reaps the child, though describe will still
    // report a timeout.
    waitpid(child, &outcome.status, 0);
    return outcome;
}

void exec(const std::vector<std::string> &command)
{
    // One slot more than the words, left null, as execvp needs its list to end.
    std::vector<char *> argv(command.size() + 1, nullptr);
    std::transform(command.begin(), command.end(), argv.begin(),
                   [](const std::string &word) { return const_cast<char *>(word.c_str()); });
    execvp(argv[0], argv.data());
    _exit(127);
}

std::string describe(const Outcome &outcome)
{
    // Checked first, since status after a kill would only say signal 9.
    if (outcome.timed_out)
        return "timed out";
    if (WIFEXITED(outcome.status))
        return "exit " + std::to_string(WEXITSTATUS(outcome.status));
    if (WIFSIGNALED(outcome.status))
        return "killed by signal " + std::to_string(WTERMSIG(outcome.status));
    return "status " + std::to_string(outcome.status);
}

Outcome run(const std::vector<std::string> &command, const std::string &input)
{
    PipedRun how;
    how.command = command;
    how.input = input;
    return run(how);
}

LiveRun::LiveRun(const std::vector<std::string> &command)
{
    int to_child[2];
    int from_child[2];
    make_pipe(to_child);
    make_pipe(from_child);
    child_ = fork();
    if (child_ < 0)
        fail("fork");
    if (child_ == 0) {
        dup2(to_child[0], STDIN_FILENO);
        dup2(from_child[1], STDOUT_FILENO);
        // Standard error is left as the test runner's own.
        exec(command);
    }
    // Closing our copies lets out_fd_ reach end of file once the program and anything it started
    // have exited.
    close(to_child[0]);
    close(from_child[1]);
    in_ = to_child[1];
    out_fd_ = from_child[0];
}

LiveRun::~LiveRun()
{
    // Kills and reaps a program still running, so none outlives the test unreaped.
    if (!ended_) {
        kill(child_, SIGKILL);
        waitpid(child_, &status_, 0);
    }
    close(in_);
    if (out_fd_ >= 0)
        close(out_fd_);
}

void LiveRun::write(const std::string &text) const
{
    // SIGPIPE is ignored just for this one write, so writing to a program that has ended fails
    // quietly instead of killing the tests; the result and any short write are dropped.
    const auto old_sigpipe = signal(SIGPIPE, SIG_IGN);
    (void)!::write(in_, text.data(), text.size());
    (void)signal(SIGPIPE, old_sigpipe);
}

void LiveRun::read_for(std::chrono::milliseconds limit)
{
    // After end of file the slice is still slept, so keep_until loops keep their pace instead of
    // spinning.
    if (out_fd_ < 0) {
        std::this_thread::sleep_for(limit);
        return;
    }
    pollfd fd{out_fd_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(limit.count())) > 0)
        collect(out_fd_, fd.revents, out_);
}

bool LiveRun::wait_for(const std::string &text, std::chrono::milliseconds limit)
{
    return keep_until([&] { return out_.find(text) != std::string::npos; }, limit,
                      [this] { read_for(std::chrono::milliseconds(10)); });
}

bool LiveRun::ended_within(std::chrono::milliseconds limit)
{
    // Once the child is reaped, later calls skip waitpid, which would fail and could overwrite
    // status_.
    ended_ = ended_ || keep_until([this] { return waitpid(child_, &status_, WNOHANG) == child_; },
                                  limit, [this] { read_for(std::chrono::milliseconds(10)); });
    if (!ended_)
        return false;
    // Reads to end of file so out() holds all the program wrote before it ended.
    while (out_fd_ >= 0)
        read_for(std::chrono::milliseconds(10));
    return true;
}
