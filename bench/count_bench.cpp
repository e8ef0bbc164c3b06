// Speed of a counting pass: CountPages over the Japanese corpus (bench/corpus/ja-sjis.txt, made
// by bench/make-corpus.sh) on the recording printer, in bytes per second, with the peak
// resident memory to show that it stays flat however long the file is. The same text in UTF-8
// and EUC-JP (made beside the corpus on first use) is counted too; their rates count the
// Shift-JIS corpus's bytes, so that they compare as passes per second.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_corpus.h"
#include "job/composer.h"
#include "job/context.h"
#include "platform/recording_device.h"

namespace {

using namespace lumeko;
using bench::CorpusPath;
using bench::ShellQuote;

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The corpus in another encoding beside it (iconv; what the encoding lacks is left out), made
// once; empty when it cannot be made.
std::string CorpusIn(const char* suffix, const char* encoding) {
    const std::string path = CorpusPath();
    const std::string converted = path + suffix;
    std::error_code ec;
    if (std::filesystem::exists(converted, ec)) return converted;
    const std::string command = std::string("iconv -c -f CP932 -t ") + encoding + " " + ShellQuote(path) +
                                " > " + ShellQuote(converted);
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "count_bench: no %s corpus\n", encoding);
    return std::filesystem::exists(converted, ec) ? converted : std::string();
}

void CountCorpus(benchmark::State& state, bool breaking, int32_t inputEncoding = kInputEncodingDetect,
                 std::string path = CorpusPath()) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(CorpusPath(), ec);
    if (ec || path.empty()) {
        state.SkipWithError(("no corpus at " + CorpusPath() + "; run bench/make-corpus.sh").c_str());
        return;
    }
    Context c;
    c.style.work = DefaultStyleValues(0, "Rec");
    c.style.work.InputEncoding = inputEncoding;
    if (breaking) {
        c.style.work.Kinsoku = 1;
        c.style.work.WordWrapping = 1;
    }
    bench::UseRecordingPrinter(c);
    c.shell.CurrentFile = path;
    const long rssBefore = PeakRssKiB();
    for (auto _ : state) {
        CountPages(c, path);
        benchmark::DoNotOptimize(c.shell.PageCount);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.counters["sheets"] = c.shell.PageCount;
    state.counters["lines"] = c.shell.LineCount;
    state.counters["peak_rss_growth_KiB"] = static_cast<double>(PeakRssKiB() - rssBefore);
}

void BM_CountPages(benchmark::State& state) { CountCorpus(state, false); }
void BM_CountPagesKinsokuWordWrap(benchmark::State& state) { CountCorpus(state, true); }
void BM_CountPagesUtf8(benchmark::State& state) {
    CountCorpus(state, false, kInputEncodingUtf8, CorpusIn(".utf8", "UTF-8"));
}
void BM_CountPagesKinsokuWordWrapUtf8(benchmark::State& state) {
    CountCorpus(state, true, kInputEncodingUtf8, CorpusIn(".utf8", "UTF-8"));
}
void BM_CountPagesEucJpDetected(benchmark::State& state) {
    CountCorpus(state, false, kInputEncodingDetect, CorpusIn(".eucjp", "EUC-JP"));
}

BENCHMARK(BM_CountPages)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CountPagesKinsokuWordWrap)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CountPagesUtf8)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CountPagesKinsokuWordWrapUtf8)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CountPagesEucJpDetected)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
