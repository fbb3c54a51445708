#ifndef WEEKDAY_PLATFORM_PAUSE_PROMPT_HPP
#define WEEKDAY_PLATFORM_PAUSE_PROMPT_HPP

// The pause's prompt in the user's language for messages, as the Windows
// command interpreter words its own in the system's: the language of the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, or first
// that of GNU's LANGUAGE list, as gettext takes it. English where there is
// no translation. For the POSIX stand-in; on Windows the interpreter has its
// own.
const char *pause_prompt();

#endif
