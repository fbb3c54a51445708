// The program at a terminal, where the pause waits for a key press.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process.hpp"
#include "target.hpp"
#include "terminal.hpp"

namespace {

struct Press {
    const char *label;
    std::vector<std::string> pieces; // typed one after another, 30 ms apart
};

std::ostream &operator<<(std::ostream &os, const Press &p)
{
    return os << p.label;
}

class KeyPress : public testing::TestWithParam<Press> {};

// One key, whatever bytes it sends, ends the pause: unechoed, nothing of it
// left for the shell, and the terminal as it was.
TEST_P(KeyPress, EndsThePause)
{
    Terminal terminal(target.command);
    const termios before = terminal.modes();
    terminal.type("3\n");
    ASSERT_TRUE(terminal.wait_for(with_prompt("sabado"))) << terminal.screen();
    const std::size_t prompt_end = terminal.screen().size();

    ASSERT_FALSE(terminal.ended_within(300ms)) << "the pause should wait for a key";
    const termios waiting = terminal.modes();
    EXPECT_EQ(waiting.c_lflag & (ICANON | ECHO), 0U);
    EXPECT_NE(waiting.c_lflag & ISIG, 0U) << "Ctrl-C must keep working";

    for (const std::string &piece : GetParam().pieces) {
        terminal.type(piece);
        std::this_thread::sleep_for(30ms);
    }
    ASSERT_TRUE(terminal.ended_within(5s)) << terminal.screen();
    EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0)
        << terminal.status();
    EXPECT_EQ(terminal.screen().substr(prompt_end), "\r\n") << "only a line end, no echo";
    EXPECT_TRUE(same_modes(terminal.modes(), before));
    EXPECT_EQ(terminal.unread_input(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPress,
    testing::Values(Press{"letter", {"k"}}, Press{"enter", {"\r"}}, Press{"space", {" "}},
                    Press{"escape", {"\x1b"}}, Press{"arrow_up", {"\x1b[A"}},
                    Press{"F1", {"\x1bOP"}}, Press{"F5", {"\x1b[15~"}},
                    Press{"ctrl_arrow", {"\x1b[1;5C"}}, Press{"e_acute", {"\xc3\xa9"}},
                    Press{"alt_x", {"\x1bx"}}, Press{"linux_console_F1", {"\x1b[[A"}},
                    // a key's bytes arriving in pieces, as over a slow link
                    Press{"arrow_down_in_two_pieces", {"\x1b", "[B"}},
                    Press{"arrow_up_after_its_bracket", {"\x1b[", "A"}},
                    Press{"F1_in_two_pieces", {"\x1bO", "P"}},
                    Press{"F5_in_three_pieces", {"\x1b", "[15", "~"}},
                    Press{"linux_console_F1_in_two_pieces", {"\x1b[[", "A"}},
                    Press{"e_acute_in_two_pieces", {"\xc3", "\xa9"}},
                    // a paste: the first key is the press, the rest is dropped
                    Press{"paste", {"kecho pasted\r"}}),
    [](const testing::TestParamInfo<Press> &info) { return std::string(info.param.label); });

TEST(Pause, KeysTypedBeforeThePromptDoNotCount)
{
    Terminal terminal(target.command);
    terminal.type("5\nq");
    ASSERT_TRUE(terminal.wait_for(with_prompt("quinta"))) << terminal.screen();
    EXPECT_FALSE(terminal.ended_within(300ms)) << "a key typed ahead ended the pause";
    terminal.type("k");
    ASSERT_TRUE(terminal.ended_within(5s));
    EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0);
}

struct Interruption {
    const char *label;
    const char *keys; // typed, or nullptr to send `signo` from outside
    int signo;
    const char *after_prompt; // what the program writes before it ends
};

std::ostream &operator<<(std::ostream &os, const Interruption &i)
{
    return os << i.label;
}

class Interrupted : public testing::TestWithParam<Interruption> {};

// A signal that ends the program mid-pause finds the terminal put back first,
// and still ends it, as it would end any program.
TEST_P(Interrupted, LeavesTheTerminalAsItWas)
{
    Terminal terminal(target.command);
    const termios before = terminal.modes();
    terminal.type("1\n");
    ASSERT_TRUE(terminal.wait_for(with_prompt("segunda"))) << terminal.screen();
    const std::size_t prompt_end = terminal.screen().size();
    ASSERT_FALSE(terminal.ended_within(100ms));

    if (GetParam().keys != nullptr)
        terminal.type(GetParam().keys);
    else
        kill(terminal.pid(), GetParam().signo);
    ASSERT_TRUE(terminal.ended_within(5s));
    ASSERT_TRUE(WIFSIGNALED(terminal.status())) << terminal.status();
    EXPECT_EQ(WTERMSIG(terminal.status()), GetParam().signo);
    EXPECT_TRUE(same_modes(terminal.modes(), before));
    EXPECT_EQ(terminal.screen().substr(prompt_end), GetParam().after_prompt);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         // Shells end the line after Ctrl-C themselves; their
                         // other messages need the program's line end.
                         testing::Values(Interruption{"ctrl_c", "\x03", SIGINT, ""},
                                         Interruption{"ctrl_backslash", "\x1c", SIGQUIT, "\r\n"},
                                         Interruption{"sigterm", nullptr, SIGTERM, "\r\n"},
                                         Interruption{"sighup", nullptr, SIGHUP, "\r\n"}),
                         [](const testing::TestParamInfo<Interruption> &info) {
                             return std::string(info.param.label);
                         });

// A process as /proc shows it.
struct Stat {
    char state = '?';
    pid_t parent = -1;
    unsigned long cpu = 0; // user and system time, in clock ticks
};

Stat stat_of(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    Stat stat;
    const std::size_t after_name = line.rfind(')');
    if (after_name == std::string::npos)
        return stat;
    std::istringstream fields(line.substr(after_name + 2));
    std::string skip;
    unsigned long user = 0;
    unsigned long system = 0;
    fields >> stat.state >> stat.parent;
    for (int i = 0; i < 9; ++i)
        fields >> skip;
    fields >> user >> system;
    stat.cpu = user + system;
    return stat;
}

// A shell's child: the program it runs.
pid_t child_of(pid_t parent)
{
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            stat_of(std::stoi(name)).parent == parent)
            return std::stoi(name);
    }
    return -1;
}

struct Stop {
    const char *label;
    const char *keys; // typed, or nullptr to send `signo` from outside
    int signo;
    bool catchable; // the terminal is put back while stopped
};

std::ostream &operator<<(std::ostream &os, const Stop &s)
{
    return os << s.label;
}

class JobControl : public testing::TestWithParam<Stop> {};

// Stopped twice (from the keyboard, or by a signal sent from outside) and
// brought back each time with `fg`: the pause asks once more and still waits
// for its key, and the terminal is left as it was found.
TEST_P(JobControl, FgWaitsAgain)
{
    Terminal terminal(target.command, true);
    const termios before = terminal.modes();
    terminal.type("4\n");
    ASSERT_TRUE(terminal.wait_for(with_prompt("sexta"))) << terminal.screen();
    const pid_t job = child_of(terminal.pid());
    ASSERT_GT(job, 0);

    for (int stop = 1; stop <= 2; ++stop) {
        SCOPED_TRACE("stop " + std::to_string(stop));
        const std::size_t stopped = terminal.screen().size();
        if (GetParam().keys != nullptr)
            terminal.type(GetParam().keys);
        else
            kill(job, GetParam().signo);
        ASSERT_TRUE(terminal.wait_for("[stopped]", 10s, stopped)) << terminal.screen();
        if (GetParam().catchable) {
            EXPECT_TRUE(same_modes(terminal.modes(), before)) << "put back while stopped";
        }

        const std::size_t resumed = terminal.screen().size();
        terminal.type("\n"); // the stand-in's `fg`; echoed if the modes are back
        ASSERT_TRUE(terminal.wait_for(pause_prompt, 10s, resumed)) << terminal.screen();
        EXPECT_FALSE(terminal.ended_within(300ms)) << "the pause should wait again";
        EXPECT_EQ(terminal.screen().substr(resumed),
                  (GetParam().catchable ? "\r\n" : "") + std::string(pause_prompt))
            << "one prompt, once";
        EXPECT_EQ(terminal.modes().c_lflag & (ICANON | ECHO), 0U);
    }

    terminal.type("k");
    ASSERT_TRUE(terminal.ended_within(5s));
    EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0)
        << terminal.status();
    EXPECT_TRUE(same_modes(terminal.modes(), before));
}

INSTANTIATE_TEST_SUITE_P(Stops, JobControl,
                         testing::Values(Stop{"ctrl_z", "\x1a", SIGTSTP, true},
                                         Stop{"sigttou", nullptr, SIGTTOU, true},
                                         Stop{"sigstop", nullptr, SIGSTOP, false}),
                         [](const testing::TestParamInfo<Stop> &info) {
                             return std::string(info.param.label);
                         });

// Ctrl-C typed while the pause still tells the Escape key from the start of
// a longer key interrupts the program, as it does while the pause waits.
TEST(Pause, CtrlCJustAfterEscapeStillInterrupts)
{
    Terminal terminal(target.command);
    const termios before = terminal.modes();
    terminal.type("1\n");
    ASSERT_TRUE(terminal.wait_for(with_prompt("segunda"))) << terminal.screen();
    terminal.type("\x1b");
    std::this_thread::sleep_for(20ms);
    terminal.type("\x03");
    ASSERT_TRUE(terminal.ended_within(5s));
    EXPECT_TRUE(WIFSIGNALED(terminal.status()) && WTERMSIG(terminal.status()) == SIGINT)
        << terminal.status();
    EXPECT_TRUE(same_modes(terminal.modes(), before));
}

// Run with SIGINT ignored (`trap '' INT`), the program leaves it ignored:
// Ctrl-C neither ends the pause nor disturbs it.
TEST(Pause, LeavesAnIgnoredSignalIgnored)
{
    Terminal terminal(under_sh("trap '' INT; exec \"$@\""));
    terminal.type("1\n");
    ASSERT_TRUE(terminal.wait_for(with_prompt("segunda"))) << terminal.screen();
    const std::size_t prompt_end = terminal.screen().size();
    terminal.type("\x03");
    ASSERT_FALSE(terminal.ended_within(300ms)) << "Ctrl-C was to be ignored";
    EXPECT_EQ(terminal.screen().substr(prompt_end), "") << "the pause should go on as it was";
    terminal.type("k");
    ASSERT_TRUE(terminal.ended_within(5s));
    EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0)
        << terminal.status();
}

// `weekday > file` typed at a terminal: the key still comes from the
// terminal, one press and no echo, though the prompt goes to the file.
TEST(Pause, WaitsForAKeyWhenOnlyTheOutputIsRedirected)
{
    char path[] = "/tmp/weekday-output-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0)
        close(fd);
    ASSERT_GE(fd, 0);
    Terminal terminal(under_sh("exec \"$@\" >" + quoted(path)));
    terminal.type("3\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((terminal.modes().c_lflag & (ICANON | ECHO)) != 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the pause never took the keys";
        ASSERT_FALSE(terminal.ended_within(10ms)) << terminal.screen();
    }
    terminal.type("k");
    ASSERT_TRUE(terminal.ended_within(5s)) << "one key, without Enter, should end the pause";
    EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0);
    EXPECT_EQ(terminal.screen(), "3\r\n") << "the key should not be echoed";
    std::ifstream file(path);
    const std::string written{std::istreambuf_iterator<char>(file), {}};
    unlink(path);
    EXPECT_EQ(written, with_prompt("sabado") + "\n");
}

// A real interactive bash on the terminal, with job control, typed at as a
// person would.
class InBash : public testing::Test {
protected:
    Terminal shell{{"env", "TERM=dumb", "PS1=$ ", "HISTFILE=/dev/null", "INPUTRC=/dev/null", "bash",
                    "--norc", "--noprofile", "-i"}};

    void SetUp() override { ASSERT_TRUE(shell.wait_for("$ ")) << shell.screen(); }

    // Has bash run `command` and waits for the shell's next prompt.
    void run(const std::string &command)
    {
        const std::size_t from = shell.screen().size();
        shell.type(command + "\r");
        ASSERT_TRUE(shell.wait_for("\r\n$ ", 10s, from)) << shell.screen();
    }

    // The first line that `command` writes, run by bash.
    std::string output_of(const std::string &command)
    {
        const std::size_t from = shell.screen().size();
        run(command);
        const std::size_t start = shell.screen().find(command + "\r\n", from) + command.size() + 2;
        return shell.screen().substr(start, shell.screen().find("\r\n", start) - start);
    }

    // Starts the program as the foreground job and types `number` at it;
    // returns its process id once its pause is waiting, and where the
    // prompt ends on the screen.
    std::pair<pid_t, std::size_t> start(const char *number, const char *name)
    {
        shell.type(typed_command() + "\r" + number + "\r");
        EXPECT_TRUE(shell.wait_for(with_prompt(name))) << shell.screen();
        return {child_of(shell.pid()), shell.screen().size()};
    }

    // Waits for bash to report the job stopped and to be back at its prompt,
    // ready for a command: typed sooner, a command may reach it half read.
    void wait_until_stopped(std::size_t from)
    {
        ASSERT_TRUE(shell.wait_for("Stopped", 5s, from)) << shell.screen();
        ASSERT_TRUE(shell.wait_for("\r\n$ ", 5s, shell.screen().find("Stopped", from)))
            << shell.screen();
    }

    // The pause ends on one key, unechoed, and the program exits 0.
    void press_key_and_expect_exit_zero(std::size_t prompt_end)
    {
        shell.type("k");
        ASSERT_TRUE(shell.wait_for("\r\n$ ", 5s, prompt_end)) << shell.screen();
        EXPECT_EQ(shell.screen().substr(prompt_end, 4), "\r\n$ ") << "only a line end, no echo";
        const std::size_t from = shell.screen().size();
        shell.type("echo status=$?\r");
        EXPECT_TRUE(shell.wait_for("status=0", 5s, from)) << shell.screen();
    }
};

// Ctrl-Z, then `bg` with `stty tostop`: in the background the pause stops
// itself, as any program wanting the terminal does, rather than spin or take
// the terminal; one `fg` brings it back, waiting for its key.
TEST_F(InBash, OneFgBringsThePauseBackFromTheBackground)
{
    run("stty tostop");
    const auto [pid, prompt_end] = start("3", "sabado");
    ASSERT_GT(pid, 0);
    shell.type("\x1a");
    ASSERT_NO_FATAL_FAILURE(wait_until_stopped(prompt_end));
    run("bg");
    ASSERT_TRUE(keep_until([&] { return stat_of(pid).state == 'T'; }, 5s,
                           [] { std::this_thread::sleep_for(10ms); }))
        << "it should have stopped again, wanting the terminal";
    const Stat in_background = stat_of(pid);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(stat_of(pid).state, 'T') << "it should stay stopped until fg";
    EXPECT_LE(stat_of(pid).cpu - in_background.cpu, 2U) << "it should not spin";

    const std::size_t from = shell.screen().size();
    shell.type("fg\r");
    ASSERT_TRUE(shell.wait_for(pause_prompt, 5s, from)) << shell.screen();
    const std::size_t again = shell.screen().size();
    EXPECT_FALSE(shell.wait_for(pause_prompt, 300ms, again)) << "one prompt, once";
    EXPECT_NE(stat_of(pid).state, 'T') << "one fg should be enough";
    EXPECT_EQ(shell.modes().c_lflag & (ICANON | ECHO), 0U);
    press_key_and_expect_exit_zero(again);
    run("stty -tostop");
}

// SIGSTOP cannot be caught: the shell may put its own modes back. Once
// continued, the pause puts back its own and asks again.
TEST_F(InBash, FgAfterSigstopWaitsForAKeyAgain)
{
    const auto [pid, prompt_end] = start("4", "sexta");
    ASSERT_GT(pid, 0);
    kill(pid, SIGSTOP);
    ASSERT_NO_FATAL_FAILURE(wait_until_stopped(prompt_end));
    const std::size_t from = shell.screen().size();
    shell.type("fg\r");
    ASSERT_TRUE(shell.wait_for(pause_prompt, 5s, from)) << shell.screen();
    const std::size_t again = shell.screen().size();
    EXPECT_FALSE(shell.wait_for(pause_prompt, 300ms, again)) << "one prompt, once";
    EXPECT_EQ(shell.modes().c_lflag & (ICANON | ECHO), 0U) << "back in line mode";
    press_key_and_expect_exit_zero(again);
}

// `kill %1` on the stopped pause ends it, by SIGTERM, as it ends any stopped
// job, and the terminal is left as it was. Bash may go on listing a killed
// job as "Stopped" for a while after the process has gone (`sleep` too), so
// the program's fate is told by a shell of its own that waits for it in the
// same job, and outlives the SIGTERM by catching it.
TEST_F(InBash, KillOfTheStoppedJobEndsIt)
{
    const std::string modes = output_of("stty -g");
    run("job='trap : TERM; \"$@\"; echo \"status=$?\"'");
    shell.type("sh -c \"$job\" sh " + typed_command() + "\r2\r");
    ASSERT_TRUE(shell.wait_for(with_prompt("domingo"))) << shell.screen();
    const std::size_t prompt_end = shell.screen().size();
    shell.type("\x1a");
    ASSERT_NO_FATAL_FAILURE(wait_until_stopped(prompt_end));
    const std::size_t killed = shell.screen().size();
    shell.type("kill %1\r");
    ASSERT_TRUE(shell.wait_for("status=", 5s, killed)) << "the job should have ended\n"
                                                       << shell.screen();
    const std::size_t status = shell.screen().find("status=", killed);
    ASSERT_TRUE(shell.wait_for("\r\n", 5s, status)) << shell.screen();
    EXPECT_EQ(shell.screen().substr(status, shell.screen().find('\r', status) - status),
              "status=143")
        << "128 + SIGTERM";
    EXPECT_EQ(output_of("stty -g"), modes);
}

// After Ctrl-C the shell's prompt comes on the next line, as after Ctrl-C at
// any program: no blank line between.
TEST_F(InBash, CtrlCLeavesNoBlankLine)
{
    const auto [pid, prompt_end] = start("5", "quinta");
    ASSERT_GT(pid, 0);
    shell.type("\x03");
    ASSERT_TRUE(shell.wait_for("$ ", 5s, prompt_end)) << shell.screen();
    EXPECT_EQ(shell.screen().substr(prompt_end), "\r\n$ ");
}

// Killed from outside, the program ends its line first, so that the shell's
// message starts a line of its own.
TEST_F(InBash, TerminatedStartsALineOfItsOwn)
{
    const auto [pid, prompt_end] = start("6", "quarta");
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
    ASSERT_TRUE(shell.wait_for("Terminated", 5s, prompt_end)) << shell.screen();
    EXPECT_EQ(shell.screen().substr(prompt_end, 12), "\r\nTerminated");
}

} // namespace
