// The program at a terminal, where the pause waits for a key press.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process.hpp"
#include "target.hpp"
#include "terminal.hpp"
#include "terminfo.hpp"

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
    // Promptly: even the Escape key alone, told from the start of a longer
    // key by the 300 ms in which nothing more comes.
    ASSERT_TRUE(terminal.ended_within(2s)) << terminal.screen();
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
                    Press{"emoji", {"\xf0\x9f\x98\x80"}}, Press{"linux_console_F1", {"\x1b[[A"}},
                    // Alt sends ESC before whatever the key sends (urxvt)
                    Press{"alt_x", {"\x1bx"}}, Press{"alt_arrow_up", {"\x1b\x1b[A"}},
                    Press{"alt_escape", {"\x1b\x1b"}},
                    // a key's bytes arriving in pieces, as over a slow link
                    Press{"arrow_down_in_two_pieces", {"\x1b", "[B"}},
                    Press{"arrow_up_after_its_bracket", {"\x1b[", "A"}},
                    Press{"F1_in_two_pieces", {"\x1bO", "P"}},
                    Press{"F5_in_three_pieces", {"\x1b", "[15", "~"}},
                    Press{"linux_console_F1_in_two_pieces", {"\x1b[[", "A"}},
                    Press{"e_acute_in_two_pieces", {"\xc3", "\xa9"}},
                    Press{"emoji_with_its_last_byte_late", {"\xf0\x9f\x98", "\x80"}},
                    // U+0E01, a Thai letter: 0xe0 leads three bytes too
                    Press{"thai_letter_in_two_pieces", {"\xe0\xb8", "\x81"}},
                    Press{"alt_arrow_up_after_two_escapes", {"\x1b\x1b", "[A"}},
                    Press{"alt_F1_in_two_pieces", {"\x1b\x1bO", "P"}},
                    Press{"alt_e_acute_in_two_pieces", {"\x1b\xc3", "\xa9"}},
                    // one byte at a time: keys whose syntax goes beyond ESC [
                    Press{"shift_F1_konsole_bytewise", {"\x1b", "O", "2", "P"}},
                    Press{"shift_F1_vte_bytewise", {"\x1b", "O", "1", ";", "2", "P"}},
                    Press{"vt52_keypad_bytewise", {"\x1b", "?", "q"}},
                    Press{"F5_8bit_bytewise", {"\x9b", "1", "5", "~"}},
                    Press{"F1_8bit_bytewise", {"\x8f", "P"}},
                    Press{"shift_F11_rxvt_bytewise", {"\x1b", "[", "2", "3", "$"}},
                    // a paste: the first key is the press, the rest is dropped
                    Press{"paste", {"kecho pasted\r"}}),
    [](const testing::TestParamInfo<Press> &info) { return std::string(info.param.label); });

// The system call that a process is blocked in, as /proc tells it: -1 while
// it runs, nothing once it has gone or where /proc does not say.
std::optional<long> blocked_in(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    std::string first;
    if (!(file >> first))
        return std::nullopt;
    if (first == "running")
        return -1;
    char *end = nullptr;
    const long number = std::strtol(first.c_str(), &end, 10);
    return *end == '\0' ? std::optional<long>(number) : std::nullopt;
}

// Waiting with a time limit, as the pause waits for the rest of a key: poll
// or ppoll, whichever the program (or the emulator that runs it) calls.
bool is_poll(long number)
{
#ifdef SYS_poll
    if (number == SYS_poll)
        return true;
#endif
    return number == SYS_ppoll;
}

class WholeKey : public testing::TestWithParam<Press> {};

// A key whose bytes are all there ends the pause at once: the program does
// not wait the grace for more of it, in which a second key typed would be
// taken as part of the first and lost to the shell. What is measured is what
// the program waits in, not how long it takes, which the machine's load
// decides.
TEST_P(WholeKey, EndsThePauseWithoutWaitingForMore)
{
    Terminal terminal(target.command);
    terminal.type("3\n");
    ASSERT_TRUE(terminal.wait_for(with_prompt("sabado"))) << terminal.screen();
    const std::size_t prompt_end = terminal.screen().size();
    std::optional<long> waiting;
    ASSERT_TRUE(keep_until([&] { return (waiting = blocked_in(terminal.pid())) != -1; }, 10s,
                           [] { std::this_thread::sleep_for(1ms); }))
        << "the pause never waited for its key";
    if (!waiting)
        GTEST_SKIP() << "/proc/PID/syscall does not say what a process waits in";
    ASSERT_FALSE(is_poll(*waiting)) << "the wait for a key looks like the wait for more of one";

    terminal.type(GetParam().pieces.front());
    bool waited_for_more = false;
    const auto watch = [&] {
        const std::optional<long> now = blocked_in(terminal.pid());
        if (!waited_for_more && now && is_poll(*now)) {
            waited_for_more = true;
            terminal.type("j"); // the user's next key, meant for the shell
        }
        std::this_thread::sleep_for(1ms);
    };
    ASSERT_TRUE(keep_until([&] { return terminal.ended_within(0ms); }, 10s, watch))
        << terminal.screen();
    EXPECT_FALSE(waited_for_more) << "a whole key waited out the grace for more";
    if (!waited_for_more)
        terminal.type("j");
    EXPECT_EQ(terminal.unread_input(), "j") << "the next key was taken as part of this one";
    EXPECT_EQ(terminal.screen().substr(prompt_end), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Keys, WholeKey,
                         testing::Values(Press{"letter", {"k"}}, Press{"e_acute", {"\xc3\xa9"}},
                                         Press{"emoji", {"\xf0\x9f\x98\x80"}},
                                         Press{"arrow_up", {"\x1b[A"}}, Press{"F5", {"\x1b[15~"}},
                                         Press{"alt_F1", {"\x1b\x1bOP"}}),
                         [](const testing::TestParamInfo<Press> &info) {
                             return std::string(info.param.label);
                         });

// Every key that terminfo gives a handful of common terminal types, one byte
// every 50 ms as over a slow remote link: each ends the pause with one
// press, and leaves nothing for the shell. Run many programs at a time, each
// on a terminal of its own.
TEST(KeysOfTerminfo, EachEndsThePauseByteByByte)
{
    std::set<std::string> all;
    for (const char *type : {"xterm-256color", "vte-256color", "konsole-256color",
                             "rxvt-unicode-256color", "linux", "xterm-8bit", "vt52"}) {
        const std::set<std::string> keys = terminfo_keys(type);
        if (keys.empty())
            GTEST_SKIP() << "infocmp does not know " << type << " (ncurses-bin, ncurses-term)";
        all.insert(keys.begin(), keys.end());
    }
    // The terminal turns these into signals (linux's kspd is Ctrl-Z).
    for (const char *signal_key : {"\x03", "\x1a", "\x1c"})
        all.erase(signal_key);
    const std::vector<std::string> keys(all.begin(), all.end());
    constexpr std::size_t at_a_time = 24;
    for (std::size_t first = 0; first < keys.size(); first += at_a_time) {
        const std::vector<std::string> batch(
            keys.begin() + static_cast<std::ptrdiff_t>(first),
            keys.begin() + static_cast<std::ptrdiff_t>(std::min(first + at_a_time, keys.size())));
        std::vector<std::unique_ptr<Terminal>> terminals;
        std::vector<std::size_t> prompt_ends;
        std::size_t longest = 0;
        for (const std::string &sequence : batch) {
            terminals.push_back(std::make_unique<Terminal>(target.command));
            terminals.back()->type("3\n");
            longest = std::max(longest, sequence.size());
        }
        for (const auto &terminal : terminals) {
            ASSERT_TRUE(terminal->wait_for(with_prompt("sabado"))) << terminal->screen();
            prompt_ends.push_back(terminal->screen().size());
        }
        for (std::size_t at = 0; at < longest; ++at) {
            for (std::size_t i = 0; i < batch.size(); ++i) {
                if (at < batch[i].size())
                    terminals[i]->type(batch[i].substr(at, 1));
            }
            std::this_thread::sleep_for(50ms);
        }
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const std::string sequence = testing::PrintToString(batch[i]);
            ASSERT_TRUE(terminals[i]->ended_within(5s)) << sequence;
            EXPECT_EQ(terminals[i]->screen().substr(prompt_ends[i]), "\r\n") << sequence;
            EXPECT_EQ(terminals[i]->unread_input(), "") << sequence;
        }
    }
}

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

// A signal for the program: typed, as a key that sends it, or sent from
// outside.
struct Signal {
    const char *keys; // typed, or nullptr to send `signo` to `pid`
    int signo;

    void deliver(const Terminal &terminal, pid_t pid) const
    {
        if (keys != nullptr)
            terminal.type(keys);
        else
            kill(pid, signo);
    }
};

const Signal ctrl_c{"\x03", SIGINT};
const Signal ctrl_backslash{"\x1c", SIGQUIT};
const Signal ctrl_z{"\x1a", SIGTSTP};

struct Interruption {
    const char *label;
    Signal signal;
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

    GetParam().signal.deliver(terminal, terminal.pid());
    ASSERT_TRUE(terminal.ended_within(5s));
    ASSERT_TRUE(WIFSIGNALED(terminal.status())) << terminal.status();
    EXPECT_EQ(WTERMSIG(terminal.status()), GetParam().signal.signo);
    EXPECT_TRUE(same_modes(terminal.modes(), before));
    EXPECT_EQ(terminal.screen().substr(prompt_end), GetParam().after_prompt);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         // Shells end the line after Ctrl-C themselves; their
                         // other messages need the program's line end.
                         testing::Values(Interruption{"ctrl_c", ctrl_c, ""},
                                         Interruption{"ctrl_backslash", ctrl_backslash, "\r\n"},
                                         Interruption{"sigterm", {nullptr, SIGTERM}, "\r\n"},
                                         Interruption{"sighup", {nullptr, SIGHUP}, "\r\n"},
                                         Interruption{"sigalrm", {nullptr, SIGALRM}, "\r\n"},
                                         Interruption{"sigpipe", {nullptr, SIGPIPE}, "\r\n"}),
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

// One stop of the pause, and how the stand-in shell brings it back.
struct Stop {
    Signal signal;
    bool catchable;        // the program puts the terminal back before it stops
    bool bg_first = false; // `bg`, then `fg` once it stops again for the terminal
};

const Stop stop_by_ctrl_z{ctrl_z, true};
const Stop stop_by_sigttou{{nullptr, SIGTTOU}, true};
const Stop stop_by_sigttin{{nullptr, SIGTTIN}, true};
const Stop stop_by_sigstop{{nullptr, SIGSTOP}, false};
const Stop ctrl_z_then_bg{ctrl_z, true, true};
const Stop sigstop_then_bg{{nullptr, SIGSTOP}, false, true};

struct Stops {
    const char *label;
    Shell shell;
    std::vector<Stop> stops;
    Signal last; // what ends the last pause: a key (signo 0) or a signal
    Wrapper wrapper = Wrapper::none;
};

std::ostream &operator<<(std::ostream &os, const Stops &s)
{
    return os << s.label;
}

class JobControl : public testing::TestWithParam<Stops> {};

// Stopped (from the keyboard, or by a signal sent from outside) and brought
// back with `fg`, each time: the pause asks once more, in key modes made from
// the terminal's own, and still waits for its key; at the end the terminal
// is as it was found. Before each stop the program ends the prompt's line,
// so that the shell's message stands on a line of its own.
TEST_P(JobControl, FgWaitsAgain)
{
    const Shell shell = GetParam().shell;
    Terminal terminal(target.command, shell, GetParam().wrapper);
    const termios before = terminal.modes();
    terminal.type("4\n");
    ASSERT_TRUE(terminal.wait_for(with_prompt("sexta"))) << terminal.screen();
    const pid_t job = child_of(terminal.pid());
    ASSERT_GT(job, 0);

    int round = 0;
    for (const Stop &stop : GetParam().stops) {
        SCOPED_TRACE("stop " + std::to_string(++round));
        const std::size_t stopped = terminal.screen().size();
        stop.signal.deliver(terminal, job);
        ASSERT_TRUE(terminal.wait_for("[stopped]\r\n", 10s, stopped)) << terminal.screen();
        EXPECT_EQ(terminal.screen().substr(stopped),
                  (stop.catchable ? "\r\n" : "") + std::string("[stopped]\r\n"))
            << "a line end before the shell's message, where the stop can be caught";
        if (stop.catchable && shell == Shell::plain) {
            EXPECT_TRUE(same_modes(terminal.modes(), before)) << "put back while stopped";
        }
        // A shell reading in the program's key modes (after SIGSTOP) echoes
        // nothing; the rest echo the command.
        bool echoed = stop.catchable || shell == Shell::line_editor;
        if (stop.bg_first) {
            const termios shells = terminal.modes();
            const std::size_t in_background = terminal.screen().size();
            terminal.type("bg\r");
            ASSERT_TRUE(terminal.wait_for("[stopped]\r\n", 10s, in_background))
                << "in the background, it should stop for the terminal\n"
                << terminal.screen();
            EXPECT_EQ(terminal.screen().substr(in_background),
                      (echoed ? "bg\r\n" : "") + std::string("[stopped]\r\n"))
                << "nothing written from the background";
            // The modes a line editor has set are not the program's to change
            // from the background; its own key modes, which a plain shell
            // leaves after SIGSTOP, it puts back.
            EXPECT_TRUE(same_modes(terminal.modes(), shell == Shell::plain ? before : shells))
                << "the terminal changed from the background";
            echoed = true;
        }

        const std::size_t resumed = terminal.screen().size();
        terminal.type("fg\r");
        ASSERT_TRUE(terminal.wait_for(pause_prompt, 10s, resumed)) << terminal.screen();
        EXPECT_FALSE(terminal.ended_within(300ms)) << "the pause should wait again";
        EXPECT_EQ(terminal.screen().substr(resumed),
                  std::string(echoed ? "fg\r\n" : "") + std::string(pause_prompt))
            << "one prompt, once";
        const termios waiting = terminal.modes();
        EXPECT_EQ(waiting.c_lflag & (ICANON | ECHO), 0U);
        EXPECT_NE(waiting.c_lflag & ISIG, 0U) << "Ctrl-C must keep working";
    }

    GetParam().last.deliver(terminal, job);
    ASSERT_TRUE(terminal.ended_within(5s));
    if (GetParam().last.signo == 0) {
        EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0)
            << terminal.status();
    } else {
        EXPECT_TRUE(WIFSIGNALED(terminal.status()) &&
                    WTERMSIG(terminal.status()) == GetParam().last.signo)
            << terminal.status();
    }
    EXPECT_TRUE(same_modes(terminal.modes(), before));
}

const Signal key{"k", 0};

// Sent to the background, the pause stops for the terminal; a kill sent then
// (SIGTERM and SIGCONT, as `kill %1` sends them) ends it there and then, with
// the terminal as it was.
TEST(JobControlKill, WhileStoppedForTheTerminalEndsIt)
{
    Terminal terminal(target.command, Shell::plain);
    const termios before = terminal.modes();
    terminal.type("4\n");
    ASSERT_TRUE(terminal.wait_for(with_prompt("sexta"))) << terminal.screen();
    const pid_t job = child_of(terminal.pid());
    ASSERT_GT(job, 0);
    terminal.type(ctrl_z.keys);
    ASSERT_TRUE(terminal.wait_for("[stopped]\r\n")) << terminal.screen();
    const std::size_t in_background = terminal.screen().size();
    terminal.type("bg\r");
    ASSERT_TRUE(terminal.wait_for("[stopped]\r\n", 10s, in_background)) << terminal.screen();

    kill(job, SIGTERM);
    kill(job, SIGCONT);
    EXPECT_TRUE(keep_until([&] { return stat_of(job).state == 'Z'; }, 5s,
                           [] { std::this_thread::sleep_for(10ms); }))
        << "the job should have ended, not be " << stat_of(job).state;
    // The stand-in collects it at the next command, and ends as it did.
    terminal.type("fg\r");
    ASSERT_TRUE(terminal.ended_within(5s));
    EXPECT_TRUE(WIFSIGNALED(terminal.status()) && WTERMSIG(terminal.status()) == SIGTERM)
        << terminal.status();
    EXPECT_TRUE(same_modes(terminal.modes(), before));
}

INSTANTIATE_TEST_SUITE_P(
    Stops, JobControl,
    testing::Values(
        Stops{"ctrl_z", Shell::plain, {stop_by_ctrl_z, stop_by_ctrl_z}, key},
        Stops{"sigttou", Shell::plain, {stop_by_sigttou, stop_by_sigttou}, key},
        Stops{"sigttin", Shell::plain, {stop_by_sigttin, stop_by_sigttin}, key},
        Stops{"sigstop", Shell::plain, {stop_by_sigstop, stop_by_sigstop}, key},
        Stops{"ctrl_z_then_sigstop", Shell::plain, {stop_by_ctrl_z, stop_by_sigstop}, key},
        // the shell's line editor has the terminal while the job is in the
        // background: its modes are not the job's
        Stops{"bg_under_a_line_editor", Shell::line_editor, {ctrl_z_then_bg}, key},
        Stops{"ctrl_c_after_bg_under_a_line_editor",
              Shell::line_editor,
              {stop_by_ctrl_z, ctrl_z_then_bg},
              ctrl_c},
        // stopped from outside, then sent to the background
        Stops{"sigstop_then_bg", Shell::plain, {sigstop_then_bg}, key},
        Stops{"sigstop_then_bg_under_a_line_editor", Shell::line_editor, {sigstop_then_bg}, key},
        // one fg, two SIGCONTs: the shell's, and su's passed on
        Stops{"ctrl_z_under_su", Shell::plain, {stop_by_ctrl_z, stop_by_ctrl_z}, key, Wrapper::su},
        Stops{"ctrl_z_under_su_and_a_line_editor",
              Shell::line_editor,
              {stop_by_ctrl_z},
              ctrl_c,
              Wrapper::su}),
    [](const testing::TestParamInfo<Stops> &info) { return std::string(info.param.label); });

// Ctrl-C typed while the pause still tells the Escape key from the start of
// a longer key interrupts the program, as it does while the pause waits.
// With no shell to bring it back (the program leads its own session, as
// under script or ssh -t), Ctrl-Z cannot stop the program: it changes
// nothing on the screen or the terminal, and the pause goes on.
TEST(Pause, CtrlZThatCannotStopChangesNothing)
{
    Terminal terminal(target.command);
    terminal.type("3\n");
    ASSERT_TRUE(terminal.wait_for(with_prompt("sabado"))) << terminal.screen();
    const std::size_t prompt_end = terminal.screen().size();
    const termios waiting = terminal.modes();

    terminal.type(ctrl_z.keys);
    EXPECT_FALSE(terminal.ended_within(500ms));
    EXPECT_EQ(terminal.screen().substr(prompt_end), "");
    EXPECT_TRUE(same_modes(terminal.modes(), waiting)) << "still in key modes";

    terminal.type("k");
    ASSERT_TRUE(terminal.ended_within(5s));
    EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0)
        << terminal.status();
    EXPECT_EQ(terminal.screen().substr(prompt_end), "\r\n");
}

// The terminal hangs up during the pause (a window closed, a remote link
// dropped) under nohup, so that SIGHUP does not end the program: the read
// finds the end of the input and the modes cannot be put back, and the
// program ends all the same, with status 0, rather than wait on a terminal
// that is gone.
TEST(Pause, HangUpWithSighupIgnoredEndsIt)
{
    Terminal terminal(under_sh("trap '' HUP; exec \"$@\""));
    terminal.type("1\n");
    ASSERT_TRUE(terminal.wait_for(with_prompt("segunda"))) << terminal.screen();
    terminal.hang_up();
    ASSERT_TRUE(terminal.ended_within(5s));
    EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0)
        << terminal.status();
}

// A SIGCONT that no process sent with kill (sigqueue's, or the kernel's to
// a stopped job whose shell has gone) may follow a stop that could not be
// caught: the pause asks again, as after any stop, and a key ends it.
TEST(Pause, QueuedSigcontAsksAgain)
{
    Terminal terminal(target.command);
    const termios before = terminal.modes();
    terminal.type("3\n");
    ASSERT_TRUE(terminal.wait_for(with_prompt("sabado"))) << terminal.screen();
    const std::size_t prompt_end = terminal.screen().size();
    ASSERT_EQ(sigqueue(terminal.pid(), SIGCONT, sigval{}), 0);
    ASSERT_TRUE(terminal.wait_for(pause_prompt, 5s, prompt_end)) << terminal.screen();
    ASSERT_FALSE(terminal.ended_within(300ms)) << "the pause should wait for a key";
    terminal.type("k");
    ASSERT_TRUE(terminal.ended_within(5s));
    EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0)
        << terminal.status();
    EXPECT_TRUE(same_modes(terminal.modes(), before));
}

// More bytes at once than any key sends (40 ESC, as from a key held down on
// a slow link): one press; the pause ends without waiting for more, and the
// rest is dropped, not left for the shell.
TEST(Pause, BurstLongerThanAnyKeyIsOnePress)
{
    Terminal terminal(target.command);
    const termios before = terminal.modes();
    terminal.type("3\n");
    ASSERT_TRUE(terminal.wait_for(with_prompt("sabado"))) << terminal.screen();
    const std::size_t prompt_end = terminal.screen().size();
    terminal.type(std::string(40, '\x1b'));
    ASSERT_TRUE(terminal.ended_within(2s)) << terminal.screen();
    EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0)
        << terminal.status();
    EXPECT_EQ(terminal.screen().substr(prompt_end), "\r\n");
    EXPECT_TRUE(same_modes(terminal.modes(), before));
    EXPECT_EQ(terminal.unread_input(), "");
}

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

struct IgnoredSignal {
    const char *label;
    const char *trap; // the signal's name for `trap`
    Signal signal;
};

std::ostream &operator<<(std::ostream &os, const IgnoredSignal &i)
{
    return os << i.label;
}

class Ignored : public testing::TestWithParam<IgnoredSignal> {};

// Run with a signal ignored (`trap '' INT`), the program leaves it ignored:
// it neither ends the pause nor disturbs it.
TEST_P(Ignored, SignalLeavesThePauseAlone)
{
    Terminal terminal(under_sh("trap '' " + std::string(GetParam().trap) + "; exec \"$@\""));
    terminal.type("1\n");
    ASSERT_TRUE(terminal.wait_for(with_prompt("segunda"))) << terminal.screen();
    const std::size_t prompt_end = terminal.screen().size();
    GetParam().signal.deliver(terminal, terminal.pid());
    ASSERT_FALSE(terminal.ended_within(300ms)) << "the signal was to be ignored";
    EXPECT_EQ(terminal.screen().substr(prompt_end), "") << "the pause should go on as it was";
    terminal.type("k");
    ASSERT_TRUE(terminal.ended_within(5s));
    EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0)
        << terminal.status();
}

INSTANTIATE_TEST_SUITE_P(Signals, Ignored,
                         testing::Values(IgnoredSignal{"ctrl_c", "INT", ctrl_c},
                                         IgnoredSignal{"ctrl_backslash", "QUIT", ctrl_backslash},
                                         IgnoredSignal{"ctrl_z", "TSTP", ctrl_z},
                                         IgnoredSignal{"sighup", "HUP", {nullptr, SIGHUP}},
                                         IgnoredSignal{"sigterm", "TERM", {nullptr, SIGTERM}},
                                         IgnoredSignal{"sigttou", "TTOU", {nullptr, SIGTTOU}}),
                         [](const testing::TestParamInfo<IgnoredSignal> &info) {
                             return std::string(info.param.label);
                         });

// `weekday > file` typed at a terminal: the key still comes from the
// terminal, one press and no echo, though the prompt goes to the file, and
// nothing meant for the screen goes there.
class OutputRedirected : public testing::Test {
protected:
    std::string path;

    void SetUp() override
    {
        char name[] = "/tmp/weekday-output-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        ASSERT_GE(fd, 0);
        path = name;
    }
    void TearDown() override { unlink(path.c_str()); }

    std::vector<std::string> command() const { return under_sh("exec \"$@\" >" + quoted(path)); }

    // Waits until the pause has the terminal in key modes (and, when
    // `prompt` is given, has written it, which it does once it has caught
    // its signals); whether it has.
    bool waiting(Terminal &terminal, const std::string &prompt = "") const
    {
        const auto ready = [&] {
            return (terminal.modes().c_lflag & (ICANON | ECHO)) == 0 &&
                   written().find(prompt) != std::string::npos;
        };
        keep_until([&] { return terminal.ended_within(0ms) || ready(); }, 10s,
                   [] { std::this_thread::sleep_for(10ms); });
        return !terminal.ended_within(0ms) && ready();
    }

    std::string written() const
    {
        std::ifstream file(path);
        return {std::istreambuf_iterator<char>(file), {}};
    }
};

TEST_F(OutputRedirected, PauseWaitsForAKey)
{
    Terminal terminal(command());
    terminal.type("3\n");
    ASSERT_TRUE(waiting(terminal, with_prompt("sabado"))) << terminal.screen();
    terminal.type("k");
    ASSERT_TRUE(terminal.ended_within(5s)) << "one key, without Enter, should end the pause";
    EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0);
    EXPECT_EQ(terminal.screen(), "3\r\n") << "the key should not be echoed";
    EXPECT_EQ(written(), with_prompt("sabado") + "\n");
}

// The prompt is shown again after a stop only on the screen.
TEST_F(OutputRedirected, StopAndFgLeaveOnePrompt)
{
    Terminal terminal(command(), Shell::plain);
    terminal.type("3\n");
    ASSERT_TRUE(waiting(terminal, with_prompt("sabado"))) << terminal.screen();
    terminal.type("\x1a");
    ASSERT_TRUE(terminal.wait_for("[stopped]\r\n")) << terminal.screen();
    terminal.type("fg\r");
    ASSERT_TRUE(waiting(terminal)) << terminal.screen();
    EXPECT_FALSE(terminal.ended_within(300ms)) << "the pause should wait again";
    terminal.type("k");
    ASSERT_TRUE(terminal.ended_within(5s));
    EXPECT_EQ(terminal.screen(), "3\r\n[stopped]\r\nfg\r\n") << "no line end of ours";
    EXPECT_EQ(written(), with_prompt("sabado") + "\n");
}

// The line end that keeps a shell's message off the prompt's line is the
// screen's, not the file's.
TEST_F(OutputRedirected, KilledLeavesTheFileAsWritten)
{
    Terminal terminal(command());
    terminal.type("3\n");
    ASSERT_TRUE(waiting(terminal, with_prompt("sabado"))) << terminal.screen();
    kill(terminal.pid(), SIGTERM);
    ASSERT_TRUE(terminal.ended_within(5s));
    EXPECT_TRUE(WIFSIGNALED(terminal.status()) && WTERMSIG(terminal.status()) == SIGTERM);
    EXPECT_EQ(terminal.screen(), "3\r\n");
    EXPECT_EQ(written(), with_prompt("sabado"));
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

    // The first line that `command` writes, run by bash, which may put its
    // notes on jobs ("[1]+  Done ...") before it.
    std::string output_of(const std::string &command)
    {
        const std::size_t from = shell.screen().size();
        run(command);
        std::size_t line = shell.screen().find(command + "\r\n", from) + command.size() + 2;
        while (shell.screen().compare(line, 1, "[") == 0)
            line = shell.screen().find("\r\n", line) + 2;
        return shell.screen().substr(line, shell.screen().find("\r\n", line) - line);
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
    ASSERT_TRUE(keep_until([job = pid] { return stat_of(job).state == 'T'; }, 5s,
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
// job, and the terminal is left as it was. The process's end is seen in
// /proc. Bash may go on listing the job as "Stopped" for a while after that
// (`sleep` too), so how it ended is asked of bash with `fg`, which either
// collects the job there and then or finds it collected already; either way
// bash says "Terminated" once, its word for SIGTERM.
TEST_F(InBash, KillOfTheStoppedJobEndsIt)
{
    const std::string modes = output_of("stty -g");
    const auto [pid, prompt_end] = start("2", "domingo");
    ASSERT_GT(pid, 0);
    shell.type("\x1a");
    ASSERT_NO_FATAL_FAILURE(wait_until_stopped(prompt_end));
    const std::size_t killed = shell.screen().size();
    run("kill %1");
    EXPECT_TRUE(keep_until(
        [job = pid] {
            const Stat stat = stat_of(job);
            return stat.state == 'Z' || stat.state == '?';
        },
        5s, [] { std::this_thread::sleep_for(10ms); }))
        << "the job should have ended";
    run("fg %1");
    EXPECT_NE(shell.screen().find("Terminated", killed), std::string::npos) << shell.screen();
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
