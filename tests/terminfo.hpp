#ifndef WEEKDAY_TESTS_TERMINFO_HPP
#define WEEKDAY_TESTS_TERMINFO_HPP

#include <set>
#include <string>

// A terminfo string as infocmp writes it, as the bytes it stands for.
std::string terminfo_bytes(const std::string &text);

// Terminals in common use, and those whose keys have a syntax of their own:
// VT52's, the 8-bit controls, rxvt's '$'.
inline const char *const common_terminal_types[] = {
    "xterm-256color",  "vte-256color",   "konsole-256color",
    "screen-256color", "tmux-256color",  "rxvt-unicode-256color",
    "linux",           "putty-256color", "st-256color",
    "alacritty",       "kitty",          "vt52",
    "vt220-8bit",      "xterm-8bit"};

// Every key that the terminfo database gives for a terminal type, extended
// capabilities included; empty if infocmp does not know the type.
std::set<std::string> terminfo_keys(const std::string &type);

#endif
