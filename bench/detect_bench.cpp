// Encoding detection measured on real files: the rules of text/detect_encoding.cpp against
// uchardet (when built with it), their accuracy per encoding and their cost per file in
// microseconds, both on the same prefix the reader gives detection.
//
// usage: detect_bench [CORPUS-DIR [PREFIX-BYTES]]
//   CORPUS-DIR    default bench/corpus/detect, see make-detect-corpus.sh
//   PREFIX-BYTES  a shorter prefix than the reader's, to see how each copes with little text
// The folder holds one folder per encoding: utf-8, utf-8-bom, shift-jis, euc-jp, iso-2022-jp.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#if LUMEKO_WITH_UCHARDET
#include <uchardet.h>
#endif

#include "text/detect_encoding.h"

namespace {

using namespace lumeko;
namespace fs = std::filesystem;

struct Sample {
    std::string expected;  // the folder's name
    std::vector<uint8_t> prefix;
    bool whole = false;
    bool ascii = true;
};

// The names both detectors' answers are compared by.
std::string Folded(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "shift_jis" || name == "shift-jis" || name == "cp932") return "shift-jis";
    return name;
}

std::string RulesAnswer(const Sample& s) {
    TextEncoding e = DetectEncoding(s.prefix, s.whole);
    return Folded(std::string(EncodingName(e)));
}

#if LUMEKO_WITH_UCHARDET
std::string UchardetAnswer(uchardet_t u, const Sample& s) {
    uchardet_reset(u);
    uchardet_handle_data(u, reinterpret_cast<const char*>(s.prefix.data()), s.prefix.size());
    uchardet_data_end(u);
    return Folded(uchardet_get_charset(u));
}
#endif

// Right when it names the encoding; a file without any byte above 0x7F is right as ASCII too.
bool Right(const Sample& s, const std::string& answer) {
    std::string expected = s.expected == "utf-8-bom" ? "utf-8" : s.expected;
    return answer == expected || (s.ascii && answer == "ascii");
}

template <typename Fn>
void Measure(const char* name, const std::vector<Sample>& samples, Fn detect) {
    std::map<std::string, std::pair<int, int>> byEncoding;  // right, all
    std::map<std::string, int> wrongAnswers;
    for (const Sample& s : samples) {
        std::string answer = detect(s);
        auto& [right, all] = byEncoding[s.expected];
        ++all;
        if (Right(s, answer)) {
            ++right;
        } else {
            ++wrongAnswers[s.expected + " as " + answer];
        }
    }
    const int rounds = 5;
    auto start = std::chrono::steady_clock::now();
    size_t sink = 0;
    for (int r = 0; r < rounds; ++r)
        for (const Sample& s : samples) sink += detect(s).size();
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                (double(rounds) * samples.size());
    std::printf("%s: %.1f us per file (%zu)\n", name, us, sink % 2);
    for (const auto& [encoding, counts] : byEncoding)
        std::printf("  %-12s %4d of %4d right\n", encoding.c_str(), counts.first, counts.second);
    for (const auto& [what, count] : wrongAnswers) std::printf("  wrong: %s (%d)\n", what.c_str(), count);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(LUMEKO_SOURCE_DIR) / "bench/corpus/detect";
    size_t prefixSize = kDetectPrefixSize;
    if (argc > 2) prefixSize = std::min<size_t>(std::stoul(argv[2]), kDetectPrefixSize);
    std::vector<Sample> samples;
    for (const char* encoding : {"utf-8", "utf-8-bom", "shift-jis", "euc-jp", "iso-2022-jp"}) {
        if (!fs::is_directory(dir / encoding)) continue;
        for (const auto& entry : fs::directory_iterator(dir / encoding)) {
            std::ifstream in(entry.path(), std::ios::binary);
            Sample s;
            s.expected = encoding;
            s.prefix.resize(prefixSize + 1);
            in.read(reinterpret_cast<char*>(s.prefix.data()), static_cast<std::streamsize>(s.prefix.size()));
            size_t got = static_cast<size_t>(in.gcount());
            s.whole = got <= prefixSize;
            s.prefix.resize(std::min(got, prefixSize));
            for (uint8_t b : s.prefix) s.ascii = s.ascii && b < 0x80 && b != 0x1B;
            samples.push_back(std::move(s));
        }
    }
    if (samples.empty()) {
        std::fprintf(stderr, "detect_bench: no corpus in %s (run bench/make-detect-corpus.sh)\n",
                     dir.c_str());
        return 1;
    }
    std::printf("%zu files, prefixes of at most %zu bytes\n", samples.size(), prefixSize);
    Measure("rules", samples, [](const Sample& s) { return RulesAnswer(s); });
#if LUMEKO_WITH_UCHARDET
    uchardet_t u = uchardet_new();
    Measure("uchardet", samples, [u](const Sample& s) { return UchardetAnswer(u, s); });
    uchardet_delete(u);
#endif
    return 0;
}
