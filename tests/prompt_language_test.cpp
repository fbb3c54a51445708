// The pause's prompt in the user's language, chosen from the environment as
// programs choose the language of their messages, whether or not that
// locale is installed.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "process.hpp"
#include "target.hpp"
#include "terminal.hpp"

namespace {

// The whole prompts the cases expect, trailing space included; english is word for word the
// pause_prompt of target.hpp.
constexpr std::string_view english = "Press any key to continue . . . ";
constexpr std::string_view brazilian = "Pressione qualquer tecla para continuar . . . ";
constexpr std::string_view european = "Prima qualquer tecla para continuar . . . ";

// The program with these variables (NAME=VALUE) and no others.
std::vector<std::string> with_only(const std::vector<std::string> &variables)
{
    // env -i empties the environment, so only the listed variables reach the program and none of
    // the test runner's own; the NAME=VALUE words come before the command, as env takes them.
    std::vector<std::string> command{"env", "-i"};
    command.insert(command.end(), variables.begin(), variables.end());
    command.insert(command.end(), target.command.begin(), target.command.end());
    return command;
}

// An empty variables list runs the program with no environment at all; label names the test
// instance.
struct Environment {
    const char *label;
    std::vector<std::string> variables;
    std::string_view prompt;
};

std::ostream &operator<<(std::ostream &os, const Environment &e)
{
    // Only the label is printed, so a failure message does not carry the 100000-character values.
    return os << e.label;
}

class PromptLanguage : public testing::TestWithParam<Environment> {};

TEST_P(PromptLanguage, ThroughAPipe)
{
    // "3\n" always gives sabado, so only the prompt differs between cases.
    const Outcome got = run(with_only(GetParam().variables), "3\n");
    EXPECT_EQ(describe(got), "exit 0");
    EXPECT_EQ(got.err, "");
    // The whole output is compared, so a prompt in two languages, or anything extra, fails.
    EXPECT_EQ(got.out, "sabado" + std::string(GetParam().prompt) + "\n");
}

// Each label becomes a test's name and must be unique and made of letters, digits and underscores.
// For example, LANG=pt with no territory expects the Brazilian words, while pt_AO expects the
// European ones.
INSTANTIATE_TEST_SUITE_P(
    Environments, PromptLanguage,
    testing::Values(
        Environment{"none", {}, english}, Environment{"brazil", {"LANG=pt_BR.UTF-8"}, brazilian},
        Environment{"portugal", {"LANG=pt_PT.UTF-8"}, european},
        Environment{"no_territory", {"LANG=pt"}, brazilian},
        Environment{"no_territory_codeset", {"LANG=pt.UTF-8"}, brazilian},
        Environment{"no_territory_modifier", {"LANG=pt@euro"}, brazilian},
        Environment{"no_codeset", {"LANG=pt_BR"}, brazilian},
        Environment{"modifier", {"LANG=pt_PT@euro"}, european},
        Environment{"angola", {"LANG=pt_AO.UTF-8"}, european},
        Environment{"english", {"LANG=en_US.UTF-8"}, english},
        Environment{"french", {"LANG=fr_FR.UTF-8"}, english}, Environment{"c", {"LANG=C"}, english},
        // which variable: LC_ALL, then LC_MESSAGES, then LANG
        Environment{"lc_all_first",
                    {"LC_ALL=pt_PT.UTF-8", "LC_MESSAGES=pt_BR.UTF-8", "LANG=en_US.UTF-8"},
                    european},
        Environment{
            "lc_messages_before_lang", {"LC_MESSAGES=pt_BR.UTF-8", "LANG=pt_PT.UTF-8"}, brazilian},
        Environment{"lc_all_c", {"LC_ALL=C", "LANG=pt_BR.UTF-8"}, english},
        Environment{
            "empty_ones_skipped", {"LC_ALL=", "LC_MESSAGES=", "LANG=pt_PT.UTF-8"}, european},
        Environment{"not_lc_ctype", {"LC_CTYPE=pt_BR.UTF-8"}, english},
        // LANGUAGE first, its first entry in a language we have, unless the
        // locale is C
        Environment{"language_first", {"LANG=en_US.UTF-8", "LANGUAGE=pt_BR:en"}, brazilian},
        Environment{"language_english_first", {"LANG=pt_BR.UTF-8", "LANGUAGE=en:pt"}, english},
        Environment{
            "language_skips_untranslated", {"LANG=en_US.UTF-8", "LANGUAGE=fr:de:pt_PT"}, european},
        Environment{"language_empty_entries", {"LANG=en_US.UTF-8", "LANGUAGE=::pt_PT"}, european},
        Environment{"language_none_we_have", {"LANG=pt_BR.UTF-8", "LANGUAGE=fr:de"}, brazilian},
        // the list ends where its variable does, whatever follows in memory
        Environment{"language_ends_with_its_variable",
                    {"LANG=en_US.UTF-8", "LANGUAGE=fr", "ZZ=x:pt_PT"},
                    english},
        Environment{"language_in_c", {"LANG=C", "LANGUAGE=pt_BR"}, english},
        Environment{"language_in_posix", {"LC_ALL=POSIX", "LANGUAGE=pt_BR"}, english},
        Environment{"language_with_no_locale", {"LANGUAGE=pt_BR"}, english},
        Environment{"language_in_c_utf8", {"LANG=C.UTF-8", "LANGUAGE=pt_PT"}, european},
        // odd values
        Environment{"empty", {"LANG="}, english},
        Environment{"ptx", {"LANG=ptx_BR.UTF-8"}, english},
        Environment{"hyphen", {"LANG=pt-BR"}, english},
        Environment{"upper_case", {"LANG=PT_BR.UTF-8"}, english},
        Environment{"very_long", {"LANG=" + std::string(100000, 'p')}, english},
        Environment{"very_long_language",
                    {"LANG=pt_PT.UTF-8", "LANGUAGE=" + std::string(100000, 'p')},
                    european},
        Environment{"not_ascii", {"LANG=pt\xc3\xa9_BR.UTF-8"}, english},
        Environment{"not_utf8", {"LANG=\xff\xfe"}, english},
        Environment{"language_odd_entry", {"LANG=en_US.UTF-8", "LANGUAGE=\xff:pt_BR"}, brazilian}),
    [](const testing::TestParamInfo<Environment> &info) { return std::string(info.param.label); });

// After Ctrl-Z and `fg`, the pause asks again in the same words.
TEST(PromptLanguageOnTheTerminal, AskedAgainAfterAStopInTheSameWords)
{
    // With Shell::plain the fg line is read in the terminal's own modes, so the terminal itself
    // echoes what is typed.
    Terminal terminal(with_only({"LANG=pt_PT.UTF-8"}), Shell::plain);
    terminal.type("3\n");
    ASSERT_TRUE(terminal.wait_for("sabado" + std::string(european))) << terminal.screen();
    // Ctrl-Z: the terminal stops the foreground job, and the shell part writes its note, whose
    // line end the terminal shows as CR LF.
    terminal.type("\x1a");
    ASSERT_TRUE(terminal.wait_for("[stopped]\r\n")) << terminal.screen();
    // The screen length at this point, so the prompt looked for next is the one shown after fg,
    // not the first.
    const std::size_t resumed = terminal.screen().size();
    terminal.type("fg\r");
    ASSERT_TRUE(terminal.wait_for(european, 10s, resumed)) << terminal.screen();
    // Exactly the echoed command and one prompt: the day's name is not written again and the
    // language stays European.
    EXPECT_EQ(terminal.screen().substr(resumed), "fg\r\n" + std::string(european));
    // A single key with no Enter ends the pause.
    terminal.type("k");
    ASSERT_TRUE(terminal.ended_within(5s));
    EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0)
        << terminal.status();
}

} // namespace
