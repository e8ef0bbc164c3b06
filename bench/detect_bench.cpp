// Encoding detection measured on real files: the rules of text/detect_encoding.cpp against
// uchardet (when built with it), their accuracy per encoding and their cost per file in
// microseconds, both on the same prefix the reader gives detection.
//
// usage: detect_bench [CORPUS-DIR [PREFIX-BYTES]]
//   CORPUS-DIR    default bench/corpus/detect, see make-detect-corpus.sh
//   PREFIX-BYTES  a shorter prefix than the reader's, to see how each copes with little text
// The folder holds one folder per encoding (see make-detect-corpus.sh); a file is read right when
// the answer names its encoding, or an encoding that reads its bytes as the same characters
// (Windows-1252, ISO-8859-1 and ISO-8859-15 differ in a few bytes only; a file without a byte
// above 0x7F is right as ASCII).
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
    if (name == "utf-16le" || name == "utf-16be") return "utf-16";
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

// The bytes two of the Latin encodings read differently: 0x80-0x9F (letters and signs in
// Windows-1252, controls in the ISO ones), and the eight that ISO-8859-15 changed.
bool LatinReadsAlike(const Sample& s, const std::string& a, const std::string& b) {
    auto latin = [](const std::string& n) {
        return n == "windows-1252" || n == "iso-8859-1" || n == "iso-8859-15";
    };
    if (!latin(a) || !latin(b)) return false;
    const bool c1Differs = a == "windows-1252" || b == "windows-1252";
    const bool eightDiffer = a == "iso-8859-15" || b == "iso-8859-15";
    for (uint8_t c : s.prefix) {
        if (c1Differs && c >= 0x80 && c <= 0x9F) return false;
        if (eightDiffer && (c == 0xA4 || c == 0xA6 || c == 0xA8 || c == 0xB4 || c == 0xB8 ||
                            c == 0xBC || c == 0xBD || c == 0xBE))
            return false;
    }
    return true;
}

bool Right(const Sample& s, const std::string& answer) {
    std::string expected = s.expected;
    if (expected == "utf-8-bom") expected = "utf-8";
    if (expected == "shift-jis-kana") expected = "shift-jis";
    return answer == expected || (s.ascii && answer == "ascii") ||
           LatinReadsAlike(s, expected, answer);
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
        std::printf("  %-14s %4d of %4d right\n", encoding.c_str(), counts.first, counts.second);
    for (const auto& [what, count] : wrongAnswers) std::printf("  wrong: %s (%d)\n", what.c_str(), count);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(LUMEKO_SOURCE_DIR) / "bench/corpus/detect";
    size_t prefixSize = kDetectPrefixSize;
    if (argc > 2) prefixSize = std::min<size_t>(std::stoul(argv[2]), kDetectPrefixSize);
    std::vector<Sample> samples;
    for (const char* encoding : {"utf-8", "utf-8-bom", "shift-jis", "shift-jis-kana", "euc-jp",
                                 "iso-2022-jp", "windows-1252", "iso-8859-15", "koi8-r", "utf-16"}) {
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
