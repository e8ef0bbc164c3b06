// The PDF printer device on the Japanese corpus (bench/corpus/ja-sjis.txt, made by
// bench/make-corpus.sh): the first 1 MiB in 80-cell rows, 66 to an A4 page at 600 dpi, each row
// one text call in "ＭＳ 明朝" at 10 points, as the engine prints it. Reports pages per second and
// bytes per page
// - OneFace: every character from the style's face (IPAMincho);
// - WithFallback: one character in twenty is a user-defined code standing for a character the
//   face lacks (𩸽, Hangul, ㍿, a chess king), drawn from another installed face.
//
// usage: pdf_printer_app_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "bench/bench_corpus.h"
#include "platform/codec.h"
#include "platform/qt/qt_device.h"
#include "platform/spooled_input.h"
#include "platform/codec_chars.h"

namespace {

using namespace lumeko;

constexpr int kRowsPerPage = 66;
constexpr int kCells = 80;
constexpr int kEm = 84;  // 10 points at 600 dpi

// The rows of the corpus as characters; with `fallback`, every twentieth double-byte character
// replaced by one the Japanese faces lack.
std::vector<TextString> Rows(bool fallback) {
    std::ifstream in(bench::CorpusPath(), std::ios::binary);
    std::string bytes(1 << 20, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    const char32_t codes[] = {U'\U00029E3D', U'한', U'글', U'\u337F', U'\u2654'};
    std::vector<TextString> rows;
    TextString row;
    int cells = 0, doubles = 0;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r') {
            ++i;
            continue;
        }
        if (b == '\n') {
            rows.push_back(row);
            row.clear();
            cells = 0;
            ++i;
            continue;
        }
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        const int width = lead && i + 1 < bytes.size() ? 2 : 1;
        if (cells + width > kCells) {
            rows.push_back(row);
            row.clear();
            cells = 0;
        }
        if (width == 2 && fallback && ++doubles % 20 == 0) {
            row += WithCells(UnicodeChar(codes[static_cast<size_t>(doubles / 20) % std::size(codes)]), 2);
        } else {
            row += Cp932ToChars(std::string_view(bytes).substr(i, static_cast<size_t>(width)));
        }
        cells += width;
        i += static_cast<size_t>(width);
    }
    if (!row.empty()) rows.push_back(row);
    return rows;
}

void Print(benchmark::State& state, bool fallback) {
    const std::vector<TextString> rows = Rows(fallback);
    if (rows.empty()) {
        state.SkipWithError("no corpus (bench/make-corpus.sh)");
        return;
    }
    const std::string path = TemporaryFolder() + "/lumeko-bench-printer.pdf";
    PrinterDeviceSettings s;
    s.outputFile = path;
    auto dc = MakePrinterDevice(s);
    LogFont lf;
    lf.lfHeight = -kEm;
    lf.lfWeight = 400;
    lf.lfCharSet = kShiftJisCharSet;
    Utf8ToCp932("ＭＳ 明朝").copy(lf.lfFaceName, sizeof lf.lfFaceName - 1);
    auto font = dc->CreateFont(lf);
    int pages = 0;
    for (auto _ : state) {
        dc->StartDoc("bench");
        pages = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i % kRowsPerPage == 0) {
                dc->StartPage();
                ++pages;
            }
            FontSelection sel(*dc, font.get());
            dc->TextOut(300, 300 + static_cast<int>(i % kRowsPerPage) * 100, rows[i]);
        }
        dc->EndDoc();
    }
    struct stat st {};
    ::stat(path.c_str(), &st);
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes/page"] = pages ? double(st.st_size) / pages : 0;
    ::unlink(path.c_str());
}

void BM_OneFace(benchmark::State& state) { Print(state, false); }
void BM_WithFallback(benchmark::State& state) { Print(state, true); }

BENCHMARK(BM_OneFace)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_WithFallback)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
