// Writes every key that terminfo gives the common terminal types into
// DIRECTORY, a file each: the key syntax fuzzer's seed corpus.
//
// usage: write_seeds DIRECTORY

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "../terminfo.hpp"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: write_seeds DIRECTORY\n", stderr);
        return 2;
    }
    std::set<std::string> keys;
    for (const char *type : common_terminal_types) {
        const std::set<std::string> more = terminfo_keys(type);
        keys.insert(more.begin(), more.end());
    }
    int count = 0;
    for (const std::string &key : keys) {
        std::ofstream(std::string(argv[1]) + "/key-" + std::to_string(++count), std::ios::binary)
            << key;
    }
    std::printf("%d keys of terminfo in %s\n", count, argv[1]);
    return count > 0 ? 0 : 1;
}
