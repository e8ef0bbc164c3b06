// Row assembly over a large Shift-JIS corpus (Japanese manual pages, see make-corpus.sh) with
// kinsoku and word wrapping, in bytes per second; the reader alone is measured beside it, so
// that the two costs can be told apart.
//
// The corpus: the first argument that is not a benchmark flag, else $LUMEKO_CORPUS, else
// bench/corpus/ja-sjis.txt beside this file; a missing corpus is built by make-corpus.sh.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "engine/rows.h"
#include "model/style.h"
#include "text/reader.h"

namespace {

using namespace lumeko;
using bench::ShellQuote;

std::string gCorpus;
int64_t gCorpusSize = 0;
// The same text in UTF-8 (made beside the corpus on first use), for the UTF-8 filter.
std::string gCorpusUtf8;

// Never called: the corpus is printed in a fixed-pitch font.
class NoMeasurer final : public TextMeasurer {
public:
    Extent TextExtent(TextView) override { return {}; }
};

StyleValues BenchStyle(bool rules) {
    StyleValues style = DefaultStyleValues(0, "");
    style.Width = 80;
    style.Kinsoku = rules ? 1 : 0;
    style.WordWrapping = rules ? 1 : 0;
    return style;
}

// One counting pass's worth of rows; returns the number of rows.
int64_t AssemblePass(const StyleValues& style, TextReader& reader, RowState& row,
                     TextMeasurer& measurer, const std::string& corpus = gCorpus) {
    if (!ResetReader(reader, corpus.c_str(), style)) return -1;
    ResetRowPass(row);
    int64_t rows = 0;
    for (;;) {
        AssembleRow(row, reader, style, measurer, 0);
        if (reader.EndOfText && row.width == 0) break;
        benchmark::DoNotOptimize(row.buffer.data());
        ++rows;
    }
    Close(reader);
    return rows;
}

// Rows of the corpus under the style, again and again; the bytes counted are always the
// Shift-JIS corpus's, so that the rates of the UTF-8 text compare as rows per second.
void RowsBench(benchmark::State& state, const StyleValues& style, const std::string& corpus) {
    TextReader reader;
    RowState row;
    NoMeasurer measurer;
    int64_t rows = 0;
    for (auto _ : state) {
        rows = AssemblePass(style, reader, row, measurer, corpus);
        if (rows < 0) {
            state.SkipWithError(("cannot open " + corpus).c_str());
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * gCorpusSize);
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_RowsKinsokuWordWrap(benchmark::State& state) { RowsBench(state, BenchStyle(true), gCorpus); }

// The same rows from the UTF-8 text, chosen or detected.
StyleValues Utf8Style(int32_t encoding) {
    StyleValues style = BenchStyle(true);
    style.InputEncoding = encoding;
    return style;
}
void BM_RowsKinsokuWordWrapUtf8(benchmark::State& state) {
    RowsBench(state, Utf8Style(kInputEncodingUtf8), gCorpusUtf8);
}
void BM_RowsKinsokuWordWrapUtf8Detected(benchmark::State& state) {
    RowsBench(state, Utf8Style(kInputEncodingDetect), gCorpusUtf8);
}
void BM_RowsPlain(benchmark::State& state) { RowsBench(state, BenchStyle(false), gCorpus); }
void BM_RowsPlainUtf8(benchmark::State& state) {
    StyleValues style = BenchStyle(false);
    style.InputEncoding = kInputEncodingUtf8;
    RowsBench(state, style, gCorpusUtf8);
}

// The reader alone: every byte through ReadChar, nothing pushed back.
void BM_ReaderOnly(benchmark::State& state) {
    StyleValues style = BenchStyle(true);
    TextReader reader;
    for (auto _ : state) {
        if (!ResetReader(reader, gCorpus.c_str(), style)) {
            state.SkipWithError("cannot open the corpus");
            return;
        }
        unsigned sum = 0;
        for (;;) {
            int c = ReadChar(reader);
            if (reader.EndOfText) break;
            sum += static_cast<unsigned>(c);
        }
        benchmark::DoNotOptimize(sum);
        Close(reader);
    }
    state.SetBytesProcessed(state.iterations() * gCorpusSize);
}

// The reader through the plain-run cursor, the way the row builder takes most characters.
void ReaderPlainCursorBench(benchmark::State& state, const StyleValues& style, const std::string& corpus) {
    TextReader reader;
    for (auto _ : state) {
        if (!ResetReader(reader, corpus.c_str(), style)) {
            state.SkipWithError(("cannot open " + corpus).c_str());
            return;
        }
        unsigned sum = 0;
        for (;;) {
            PlainCursor cursor = BeginPlain(reader);
            for (const TextChar* p = cursor.next; p != cursor.end; ++p) sum += *p;
            EndPlain(reader, cursor.end);
            int c = ReadChar(reader);
            if (reader.EndOfText) break;
            sum += static_cast<unsigned>(c);
        }
        benchmark::DoNotOptimize(sum);
        Close(reader);
    }
    state.SetBytesProcessed(state.iterations() * gCorpusSize);
}

// The cost of the reader's blocks and filters without the per-byte call.
void BM_ReaderPlainCursor(benchmark::State& state) {
    ReaderPlainCursorBench(state, BenchStyle(true), gCorpus);
}

// The same over the UTF-8 text: the UTF-8 filter's cost beside the Shift-JIS figure above (the
// bytes counted are again the Shift-JIS corpus's).
void BM_ReaderPlainCursorUtf8(benchmark::State& state) {
    ReaderPlainCursorBench(state, Utf8Style(kInputEncodingUtf8), gCorpusUtf8);
}

// Rates are per second of the process's CPU time, which other work on the machine disturbs less
// than the wall clock.
BENCHMARK(BM_RowsKinsokuWordWrap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsKinsokuWordWrapUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsKinsokuWordWrapUtf8Detected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsPlainUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderPlainCursor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderPlainCursorUtf8)->Unit(benchmark::kMillisecond);

// Finds the corpus, building the default one when it is missing. False after a message.
bool PrepareCorpus(std::string path) {
    std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
    if (path.empty()) path = (here / "corpus" / "ja-sjis.txt").string();
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        std::string command = ShellQuote((here / "make-corpus.sh").string()) + " " + ShellQuote(path);
        std::fprintf(stderr, "rows_bench: building the corpus: %s\n", command.c_str());
        if (std::system(command.c_str()) != 0 || ::stat(path.c_str(), &info) != 0) {
            std::fprintf(stderr, "rows_bench: could not build the corpus at %s\n", path.c_str());
            return false;
        }
    }
    gCorpus = path;
    gCorpusSize = static_cast<int64_t>(info.st_size);
    gCorpusUtf8 = path + ".utf8";
    if (::stat(gCorpusUtf8.c_str(), &info) != 0) {
        std::string command = "iconv -f CP932 -t UTF-8 " + ShellQuote(path) + " > " + ShellQuote(gCorpusUtf8);
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "rows_bench: no UTF-8 corpus\n");
    }
    std::fprintf(stderr, "rows_bench: corpus %s, %lld bytes\n", path.c_str(),
                 static_cast<long long>(gCorpusSize));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The corpus path is the one argument that is not a flag of the benchmark library.
    std::vector<char*> args;
    std::string corpus;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && argv[i][0] != '-' && corpus.empty())
            corpus = argv[i];
        else
            args.push_back(argv[i]);
    }
    if (corpus.empty()) {
        if (const char* env = std::getenv("LUMEKO_CORPUS")) corpus = env;
    }
    if (!PrepareCorpus(corpus)) return 1;
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
