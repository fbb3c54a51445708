#include "pause_prompt.hpp"

#include <stdlib.h>

namespace {

struct Translation {
    const char *language;  // as in a locale's name: "pt" in "pt_BR.UTF-8"
    const char *territory; // "BR"; "" for none given; nullptr for any other
    const char *prompt;
};

// The one place to add a language; the first entry that fits is taken.
// Portuguese is written as in Brazil, or as in Portugal, where the other
// Portuguese-speaking countries' spelling and usage follow it.
const Translation translations[] = {
    {"en", nullptr, "Press any key to continue . . . "},
    {"pt", "BR", "Pressione qualquer tecla para continuar . . . "},
    {"pt", "", "Pressione qualquer tecla para continuar . . . "},
    {"pt", nullptr, "Prima qualquer tecla para continuar . . . "},
};

// Plain loops rather than the C library's string functions: each function
// the program takes from the library costs its start-up a symbol lookup.
bool same(const char *word, const char *begin, const char *end)
{
    for (; begin != end; ++begin, ++word) {
        if (*word != *begin)
            return false;
    }
    return *word == '\0';
}

// The end of `text`, or its first `stop`.
const char *end_of(const char *text, char stop)
{
    while (*text != '\0' && *text != stop)
        ++text;
    return text;
}

// The prompt for a locale's name, language[_territory][.codeset][@modifier],
// from `name` to `end`; nullptr where there is no translation.
const char *prompt_for(const char *name, const char *end)
{
    const char *language_end = name;
    while (language_end != end && *language_end != '_' && *language_end != '.' &&
           *language_end != '@')
        ++language_end;
    const char *territory = language_end;
    if (territory != end && *territory == '_')
        ++territory;
    const char *territory_end = territory;
    while (territory_end != end && *territory_end != '.' && *territory_end != '@')
        ++territory_end;

    // A loop rather than std::find_if: the program takes nothing from the
    // C++ library, whose headers a build against musl does not have.
    for (const Translation &t : translations) {
        const bool fits = same(t.language, name, language_end) &&
                          (t.territory == nullptr || same(t.territory, territory, territory_end));
        // cppcheck-suppress useStlAlgorithm
        if (fits)
            return t.prompt;
    }
    return nullptr;
}

const char *locale_for_messages()
{
    static const char *const variables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char *variable : variables) {
        const char *value = getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return nullptr;
}

} // namespace

const char *pause_prompt()
{
    const char *const locale = locale_for_messages();
    if (locale == nullptr)
        return translations[0].prompt;
    const char *const locale_end = end_of(locale, '\0');
    // As in gettext, LANGUAGE does not count in the C locale.
    const char *const list = getenv("LANGUAGE");
    if (list != nullptr && !same("C", locale, locale_end) && !same("POSIX", locale, locale_end)) {
        for (const char *entry = list; *entry != '\0';) {
            const char *end = end_of(entry, ':');
            if (const char *prompt = prompt_for(entry, end))
                return prompt;
            entry = *end == ':' ? end + 1 : end;
        }
    }
    const char *const prompt = prompt_for(locale, locale_end);
    return prompt != nullptr ? prompt : translations[0].prompt;
}
