// Keys as the terminfo database describes them: read with infocmp, an
// authority that no one here wrote.

#include "terminfo.hpp"

#include <sstream>

#include "process.hpp"

std::string terminfo_bytes(const std::string &text)
{
    const std::string escapes = "Eenlrtbfs", meanings = "\x1b\x1b\n\n\r\t\b\f ";
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i++];
        if (i == text.size() || (c != '^' && c != '\\')) {
            out += c;
        } else if (c == '^') {
            const char next = text[i++];
            out += next == '?' ? '\x7f' : static_cast<char>(next & 0x1f);
        } else if (text[i] >= '0' && text[i] <= '7') {
            int value = 0; // up to three octal digits; \0 stands for \200
            for (int digits = 0; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7';
                 ++digits)
                value = value * 8 + (text[i++] - '0');
            out += static_cast<char>(value == 0 ? 0x80 : value);
        } else {
            const char next = text[i++];
            const std::size_t at = escapes.find(next);
            out += at == std::string::npos ? next : meanings[at];
        }
    }
    return out;
}

std::set<std::string> terminfo_keys(const std::string &type)
{
    std::set<std::string> keys;
    std::istringstream entries(run({"infocmp", "-1", "-x", type}, "").out);
    std::string entry;
    while (std::getline(entries, entry)) {
        const std::size_t equals = entry.find('=');
        const std::size_t end = entry.rfind(',');
        // "\tkcuu1=\EOA,": a string capability whose name starts with k.
        // kmous is not a key but the start of a mouse report.
        if (entry.size() < 2 || entry[0] != '\t' || entry[1] != 'k' ||
            equals == std::string::npos || end == std::string::npos || end < equals ||
            entry.compare(1, equals - 1, "kmous") == 0)
            continue;
        keys.insert(terminfo_bytes(entry.substr(equals + 1, end - equals - 1)));
    }
    return keys;
}
