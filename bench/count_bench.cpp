// Speed of a counting pass: CountPages over the Japanese corpus (bench/corpus/ja-sjis.txt, made
// by bench/make-corpus.sh) on the recording printer, in bytes per second, with the peak
// resident memory to show that it stays flat however long the file is.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_corpus.h"
#include "job/composer.h"
#include "job/context.h"
#include "platform/recording_device.h"

namespace {

using namespace lumeko;
using bench::CorpusPath;

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void CountCorpus(benchmark::State& state, bool breaking) {
    const std::string path = CorpusPath();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        state.SkipWithError(("no corpus at " + path + "; run bench/make-corpus.sh").c_str());
        return;
    }
    Context c;
    c.style.work = DefaultStyleValues(0, "Rec");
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

BENCHMARK(BM_CountPages)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CountPagesKinsokuWordWrap)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
