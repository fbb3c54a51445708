#ifndef WEEKDAY_TESTS_TARGET_HPP
#define WEEKDAY_TESTS_TARGET_HPP

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>

#include "process.hpp"

// The program under test, as named on the test runner's command line: the
// native build, or the Windows build with the command that runs it.
struct Target {
    std::vector<std::string> command;
    bool windows = false;
};

extern Target target;

// One run of the program under test, through pipes. Wine, on a busy machine,
// now and then fails to start a program at all: it exits 1 in a few
// milliseconds having written nothing (seen once in the whole suite's
// hundreds of Wine runs), where the program writes a day's name before
// anything else and exits 0 whatever happens. Such a start is made once
// more; a program that cannot start fails both.
inline Outcome run_program(const PipedRun &how)
{
    Outcome got = run(how);
    if (target.windows && got.out.empty() && got.err.empty() && WIFEXITED(got.status) &&
        WEXITSTATUS(got.status) == 1)
        got = run(how);
    return got;
}

inline Outcome run_program(const std::string &input)
{
    PipedRun how;
    how.command = target.command;
    how.input = input;
    return run_program(how);
}

// `word` quoted for a POSIX shell.
inline std::string quoted(const std::string &word)
{
    std::string out = "'";
    for (const char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The program's command line, as typed at a shell.
inline std::string typed_command()
{
    std::string line;
    for (const std::string &word : target.command)
        line += (line.empty() ? "" : " ") + quoted(word);
    return line;
}

// The program run by `sh -c script`, in which "$@" is its command line.
inline std::vector<std::string> under_sh(const std::string &script)
{
    std::vector<std::string> command{"sh", "-c", script, "sh"};
    command.insert(command.end(), target.command.begin(), target.command.end());
    return command;
}

// The prompt of the Windows command interpreter's "PAUSE", word for word,
// which the native program's own pause shows too.
constexpr std::string_view pause_prompt = "Press any key to continue . . . ";

// What the native program shows for a day: its name, then the prompt.
inline std::string with_prompt(const char *name)
{
    return name + std::string(pause_prompt);
}

// The week from Sunday, as the program names it.
inline const char *const day_names[] = {"domingo", "segunda", "terca", "quarta",
                                        "quinta",  "sexta",   "sabado"};

inline bool is_day_name(const std::string &text)
{
    return std::find(std::begin(day_names), std::end(day_names), text) != std::end(day_names);
}

#endif
