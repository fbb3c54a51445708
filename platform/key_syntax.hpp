#ifndef WEEKDAY_PLATFORM_KEY_SYNTAX_HPP
#define WEEKDAY_PLATFORM_KEY_SYNTAX_HPP

#include <stddef.h>

// Whether the bytes of a key press read so far are only the beginning of
// the key: an escape sequence not yet at its final byte, or a part of a
// UTF-8 character. `length` is at least 1.
bool key_incomplete(const unsigned char *key, size_t length);

#endif
