// libFuzzer harness for the key syntax: whatever bytes a terminal sends,
// key_incomplete reads only the bytes it is given, gives the same answer
// every time, lets every key complete, and reads the 8-bit controls and the
// Alt prefix as the pause relies on. And from outside the syntax: every key
// that terminfo gives common terminals, with Alt or without, and with any
// parameters in place of its own, and every character as the C library
// writes it in UTF-8, is unfinished before its last byte and whole at it.

#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/key_syntax.hpp"
#include "tests/terminfo.hpp"

namespace {

// The answer for `bytes`, from a buffer of exactly their length, so that the
// address sanitizer sees any read past them.
bool incomplete(const std::vector<unsigned char> &bytes)
{
    const std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size()]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    const bool first = key_incomplete(exact.get(), bytes.size());
    if (key_incomplete(exact.get(), bytes.size()) != first)
        std::abort(); // not the same answer twice
    return first;
}

// Unfinished at every proper prefix, whole at the last byte.
void expect_whole_at_its_end(const std::vector<unsigned char> &key)
{
    for (std::size_t length = 1; length <= key.size(); ++length) {
        const std::vector<unsigned char> prefix(key.begin(),
                                                key.begin() + static_cast<std::ptrdiff_t>(length));
        if (incomplete(prefix) != (length < key.size())) {
            std::fprintf(stderr, "key of %zu bytes judged %s at byte %zu\n", key.size(),
                         length < key.size() ? "whole" : "unfinished", length);
            std::abort();
        }
    }
}

std::vector<std::vector<unsigned char>> terminfo_keys_of_common_terminals;

bool parameter(unsigned char c)
{
    return c >= 0x30 && c <= 0x3f;
}

// A key of terminfo's, with Alt or not, and its parameters (the bytes from
// 0x30 to 0x3f between CSI or SS3 and the final byte) replaced by those the
// fuzzer gives: a key of the same kind, as a terminal sends it with other
// modifiers or numbers.
void check_terminfo_key(const uint8_t *data, size_t size)
{
    if (size < 2 || terminfo_keys_of_common_terminals.empty())
        return;
    const std::vector<unsigned char> &key =
        terminfo_keys_of_common_terminals[data[0] % terminfo_keys_of_common_terminals.size()];
    const bool alt = (data[1] & 1) != 0;
    std::vector<unsigned char> parameters;
    for (size_t i = 2; i < size; ++i) {
        if (parameter(data[i]))
            parameters.push_back(data[i]);
    }
    // Where the parameters of an escape sequence begin and end.
    std::size_t begin = key.size();
    if (key.size() >= 3 && key[0] == 0x1b && (key[1] == '[' || key[1] == 'O') && key[2] != '[')
        begin = 2;
    else if (key.size() >= 2 && (key[0] == 0x9b || key[0] == 0x8f))
        begin = 1;
    std::size_t end = begin;
    while (end < key.size() && parameter(key[end]))
        ++end;
    std::vector<unsigned char> varied(alt ? 1 : 0, 0x1b);
    varied.insert(varied.end(), key.begin(), key.begin() + static_cast<std::ptrdiff_t>(begin));
    if (end < key.size()) {
        varied.insert(varied.end(), parameters.begin(), parameters.end());
        varied.insert(varied.end(), key.begin() + static_cast<std::ptrdiff_t>(end), key.end());
    } else {
        varied.insert(varied.end(), key.begin() + static_cast<std::ptrdiff_t>(begin), key.end());
    }
    expect_whole_at_its_end(varied);
}

// A character beyond ASCII, in the bytes that the C library's UTF-8 gives it.
void check_character(const uint8_t *data, size_t size)
{
    if (size < 3)
        return;
    const uint32_t code =
        ((uint32_t{data[0]} << 16) | (uint32_t{data[1]} << 8) | data[2]) % 0x110000;
    if (code < 0x80 || (code >= 0xd800 && code <= 0xdfff))
        return;
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(code), &state);
    if (length == static_cast<size_t>(-1))
        std::abort();
    expect_whole_at_its_end(std::vector<unsigned char>(bytes, bytes + length));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/)
{
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        std::fputs("key_syntax_fuzz: no C.UTF-8 locale to write characters with\n", stderr);
        std::abort();
    }
    std::set<std::string> keys;
    for (const char *type : common_terminal_types) {
        const std::set<std::string> more = terminfo_keys(type);
        keys.insert(more.begin(), more.end());
    }
    // The terminal turns these into signals; the pause never reads them.
    for (const char *signal_key : {"\x03", "\x1a", "\x1c"})
        keys.erase(signal_key);
    if (keys.empty()) {
        std::fputs("key_syntax_fuzz: infocmp knows none of the common terminal types\n", stderr);
        std::abort();
    }
    for (const std::string &key : keys) {
        terminfo_keys_of_common_terminals.emplace_back(key.begin(), key.end());
        expect_whole_at_its_end(terminfo_keys_of_common_terminals.back());
        std::vector<unsigned char> with_alt{0x1b};
        with_alt.insert(with_alt.end(), key.begin(), key.end());
        expect_whole_at_its_end(with_alt);
    }
    std::fprintf(stderr, "key_syntax_fuzz: %zu keys of terminfo, each whole at its last byte\n",
                 keys.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    check_terminfo_key(data, size);
    check_character(data, size);
    for (size_t length = 1; length <= size; ++length) {
        std::vector<unsigned char> key(data, data + length);
        bool still = incomplete(key);

        // An incomplete key completes within three more bytes: 'A' is a
        // final byte of every escape sequence and a byte of any character.
        for (int more = 0; still && more < 3; ++more) {
            key.push_back('A');
            still = incomplete(key);
        }
        if (still)
            std::abort();

        const std::vector<unsigned char> prefix(data, data + length);
        // The 8-bit CSI and SS3 are ESC [ and ESC O.
        if (prefix[0] == 0x9b || prefix[0] == 0x8f) {
            const unsigned char introducer = prefix[0] == 0x9b ? '[' : 'O';
            std::vector<unsigned char> seven_bit{0x1b, introducer};
            seven_bit.insert(seven_bit.end(), prefix.begin() + 1, prefix.end());
            if (incomplete(seven_bit) != incomplete(prefix))
                std::abort();
        }
        // Alt before a key (ESC, then the key's bytes) changes nothing, but
        // for the bytes that make ESC the start of a sequence of its own.
        if (prefix[0] != '[' && prefix[0] != 'O' && prefix[0] != '?') {
            std::vector<unsigned char> with_alt{0x1b};
            with_alt.insert(with_alt.end(), prefix.begin(), prefix.end());
            if (incomplete(with_alt) != incomplete(prefix))
                std::abort();
        }
    }
    return 0;
}
