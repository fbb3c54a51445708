#ifndef WEEKDAY_TESTS_TERMINFO_HPP
#define WEEKDAY_TESTS_TERMINFO_HPP

#include <set>
#include <string>

// A terminfo string as infocmp writes it, as the bytes it stands for.
std::string terminfo_bytes(const std::string &text);

// Every key that the terminfo database gives for a terminal type, extended
// capabilities included; empty if infocmp does not know the type.
std::set<std::string> terminfo_keys(const std::string &type);

#endif
