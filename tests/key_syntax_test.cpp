// When the bytes of one key press are whole, by the key syntax alone: no
// terminal, just the bytes that keys send, from a table of our own and from
// the terminfo database.

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/key_syntax.hpp"
#include "terminfo.hpp"

namespace {

// Empty when the key is unfinished before its last byte and whole at it;
// otherwise the length at which that fails.
std::size_t where_it_fails(const std::string &key)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(key.data());
    for (std::size_t length = 1; length < key.size(); ++length) {
        if (!key_incomplete(bytes, length))
            return length;
    }
    return key_incomplete(bytes, key.size()) ? key.size() : 0;
}

std::string shown(const std::string &key)
{
    std::string out;
    for (const unsigned char c : key) {
        char hex[8];
        (void)std::snprintf(hex, sizeof hex, c >= 0x21 && c < 0x7f ? "%c" : "\\x%02x", c);
        out += hex;
    }
    return out;
}

struct Key {
    const char *label;
    std::string bytes;
};

std::ostream &operator<<(std::ostream &os, const Key &k)
{
    return os << k.label;
}

class KeySyntax : public testing::TestWithParam<Key> {};

TEST_P(KeySyntax, WholeAtItsLastByteAndNotBefore)
{
    EXPECT_EQ(where_it_fails(GetParam().bytes), 0U) << shown(GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeySyntax,
    testing::Values(Key{"letter", "k"}, Key{"enter", "\r"}, Key{"backspace", "\x7f"},
                    Key{"arrow_up", "\x1b[A"}, Key{"F1", "\x1bOP"}, Key{"F5", "\x1b[15~"},
                    Key{"ctrl_arrow", "\x1b[1;5C"}, Key{"linux_console_F1", "\x1b[[A"},
                    Key{"e_acute", "\xc3\xa9"}, Key{"euro", "\xe2\x82\xac"},
                    Key{"emoji", "\xf0\x9f\x98\x80"},
                    // Alt sends ESC before whatever the key sends
                    Key{"alt_x", "\x1bx"}, Key{"alt_arrow_up", "\x1b\x1b[A"},
                    Key{"alt_F1", "\x1b\x1bOP"}, Key{"alt_e_acute", "\x1b\xc3\xa9"},
                    // SS3 with parameters: konsole's and VTE's Shift+F1
                    Key{"shift_F1_konsole", "\x1bO2P"}, Key{"shift_F1_vte", "\x1bO1;2P"},
                    // VT52's keypad in application mode
                    Key{"vt52_keypad_1", "\x1b?q"},
                    // 8-bit CSI and SS3, one byte each
                    Key{"arrow_up_8bit", "\x9b"
                                         "A"},
                    Key{"F5_8bit", "\x9b"
                                   "15~"},
                    Key{"F1_8bit", "\x8fP"}, Key{"keypad_1_8bit", "\x8fq"},
                    Key{"shift_F1_8bit", "\x8f"
                                         "2P"},
                    // rxvt's Shift and Ctrl with editing keys
                    Key{"shift_delete_rxvt", "\x1b[3$"}, Key{"shift_F11_rxvt", "\x1b[23$"},
                    Key{"ctrl_delete_rxvt", "\x1b[3^"}, Key{"ctrl_shift_delete_rxvt", "\x1b[3@"}),
    [](const testing::TestParamInfo<Key> &info) { return std::string(info.param.label); });

// The Escape key sends ESC alone, which is also how every longer key
// begins: only the time in which nothing more comes tells the two apart.
TEST(KeySyntax, EscapeAloneWaitsForMore)
{
    for (const std::string key : {"\x1b", "\x1b\x1b", "\x1bO", "\x1b[", "\x9b"})
        EXPECT_TRUE(key_incomplete(reinterpret_cast<const unsigned char *>(key.data()), key.size()))
            << shown(key);
}

TEST(KeySyntax, EveryKeyOfCommonTerminalsInTerminfo)
{
    std::size_t checked = 0;
    for (const char *type : common_terminal_types) {
        const std::set<std::string> keys = terminfo_keys(type);
        if (keys.empty())
            GTEST_SKIP() << "infocmp does not know " << type << " (ncurses-bin, ncurses-term)";
        for (const std::string &key : keys) {
            EXPECT_EQ(where_it_fails(key), 0U) << type << ": " << shown(key);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0U);
}

TEST(KeySyntax, TerminfoStringsReadAsTheirBytes)
{
    EXPECT_EQ(terminfo_bytes("\\EOA"), "\x1bOA");
    EXPECT_EQ(terminfo_bytes("\\E[1;2P"), "\x1b[1;2P");
    EXPECT_EQ(terminfo_bytes("^?"), "\x7f");
    EXPECT_EQ(terminfo_bytes("^H"), "\b");
    EXPECT_EQ(terminfo_bytes("\\233A"), "\x9b"
                                        "A");
    EXPECT_EQ(terminfo_bytes("\\217P"), "\x8fP");
    EXPECT_EQ(terminfo_bytes("\\E[23$"), "\x1b[23$");
    EXPECT_EQ(terminfo_bytes("\\,\\:\\\\\\^"), ",:\\^");
}

} // namespace
