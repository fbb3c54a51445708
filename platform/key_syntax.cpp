// What one key press sends, by the syntax of terminals' key sequences rather
// than by a list of terminals: a terminal may send a key's bytes one at a
// time, as over a slow link, and the pause has to know when the key is whole.

#include "key_syntax.hpp"

namespace {

constexpr unsigned char escape = 0x1b;
constexpr unsigned char csi_8bit = 0x9b; // ESC [ as one byte
constexpr unsigned char ss3_8bit = 0x8f; // ESC O as one byte

bool parameter(unsigned char c)
{
    return c >= 0x30 && c <= 0x3f; // digits, ';', '<' to '?'
}

// After the CSI: parameters and intermediates up to a final byte, '@' to
// '~'. rxvt's Shift with an editing key ends in '$' instead (ESC [ 2 3 $).
// The Linux console's F1 to F5 are ESC [ [ and a letter.
bool csi_incomplete(const unsigned char *rest, size_t length)
{
    if (length == 0)
        return true;
    if (rest[0] == '[')
        return length < 2;
    const unsigned char last = rest[length - 1];
    if (last == '$')
        return false;
    return last < 0x40 || last > 0x7e;
}

// After the SS3: a final byte, perhaps after parameters, as konsole's and
// VTE's Shift+F1 (ESC O 2 P, or ESC O 1 ; 2 P).
bool ss3_incomplete(const unsigned char *rest, size_t length)
{
    return length == 0 || parameter(rest[length - 1]);
}

} // namespace

// A lone ESC may be the Escape key itself or the start of a longer key; ESC
// before another key's bytes is Alt with that key. The 8-bit CSI and SS3
// cannot begin a UTF-8 character, so a terminal that sends them means them.
bool key_incomplete(const unsigned char *key, size_t length)
{
    switch (key[0]) {
    case escape:
        if (length == 1)
            return true;
        switch (key[1]) {
        case '[':
            return csi_incomplete(key + 2, length - 2);
        case 'O':
            return ss3_incomplete(key + 2, length - 2);
        case '?': // VT52's keypad in application mode: ESC ? and a letter
            return length < 3;
        default:
            return key_incomplete(key + 1, length - 1);
        }
    case csi_8bit:
        return csi_incomplete(key + 1, length - 1);
    case ss3_8bit:
        return ss3_incomplete(key + 1, length - 1);
    default:
        break;
    }
    const size_t needed = key[0] >= 0xf0 ? 4 : key[0] >= 0xe0 ? 3 : key[0] >= 0xc0 ? 2 : 1;
    return length < needed;
}
