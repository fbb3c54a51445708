// libFuzzer harness for the key syntax: whatever bytes a terminal sends,
// key_incomplete reads only the bytes it is given, gives the same answer
// every time, lets every key complete, and reads the 8-bit controls and the
// Alt prefix as the pause relies on.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/key_syntax.hpp"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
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
