// The fuzz targets' own defaults for libFuzzer's flags, chiefly -max_len, the longest input
// worth making: without it libFuzzer grows inputs to 4096 bytes or more, although the engine
// target reads at most 512 of them, and the decoders' cost grows with every byte. A flag given
// on the command line wins; the workers of -jobs inherit the command line with the defaults in
// it. Called from LLVMFuzzerInitialize, which libFuzzer calls before it reads its flags.
#pragma once

#include <cstring>
#include <initializer_list>
#include <vector>

namespace lumeko::fuzz {

// Adds each "-name=value" of `flags` whose name the command line does not give.
inline void DefaultFlags(int* argc, char*** argv, std::initializer_list<const char*> flags) {
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    for (const char* flag : flags) {
        const char* equals = std::strchr(flag, '=');
        const size_t nameLength = equals ? static_cast<size_t>(equals - flag) + 1 : std::strlen(flag);
        bool given = false;
        for (int i = 1; i < *argc && !given; ++i)
            given = std::strncmp((*argv)[i], flag, nameLength) == 0;
        if (!given) args.push_back(const_cast<char*>(flag));
    }
    if (static_cast<int>(args.size()) == *argc) return;
    *argc = static_cast<int>(args.size());
    args.push_back(nullptr);  // argv ends in a null pointer
    *argv = args.data();
}

}  // namespace lumeko::fuzz
