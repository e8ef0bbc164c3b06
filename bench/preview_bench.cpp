// Speed of the preview over the Japanese corpus (bench/corpus/ja-sjis.txt, made by
// bench/make-corpus.sh) on the recording devices: the count alone, the count followed by the
// preview of the last sheet (what opening a document and going to its end costs), a page turn
// to a random sheet, and the last sheet composed from the file's start for comparison. The
// counters give the sheets and the size of the page checkpoints per sheet.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench/bench_corpus.h"
#include "job/checkpoints.h"
#include "job/context.h"
#include "job/passes.h"
#include "platform/recording_device.h"

namespace {

using namespace lumeko;
using bench::CorpusPath;

// A context with the default style, a header with page numbers, on the recording printer.
bool Prepare(benchmark::State& state, Context& c) {
    const std::string path = CorpusPath();
    std::error_code ec;
    (void)std::filesystem::file_size(path, ec);
    if (ec) {
        state.SkipWithError(("no corpus at " + path + "; run bench/make-corpus.sh").c_str());
        return false;
    }
    c.style.work = DefaultStyleValues(0, "Rec");
    c.style.work.HeaderPrint = 1;
    SetFixedText(c.style.work.HeaderForm, "%f|%p / %P|%Y-%m-%d");
    bench::UseRecordingPrinter(c);
    c.shell.CurrentFile = path;
    return true;
}

void Report(benchmark::State& state, const Context& c) {
    state.counters["sheets"] = c.shell.PageCount;
    if (!c.checkpoints.sheets.empty())
        state.counters["checkpoint_bytes_per_sheet"] =
            static_cast<double>(CheckpointBytes(c.checkpoints)) /
            static_cast<double>(c.checkpoints.sheets.size());
}

void BM_Count(benchmark::State& state) {
    Context c;
    if (!Prepare(state, c)) return;
    for (auto _ : state) {
        CountDocument(c);
        benchmark::DoNotOptimize(c.shell.PageCount);
    }
    Report(state, c);
}

void BM_CountThenPreviewLastSheet(benchmark::State& state) {
    Context c;
    if (!Prepare(state, c)) return;
    RecordingDevice screen(96, 96, 210, 297);
    for (auto _ : state) {
        CountDocument(c);
        screen.Clear();
        PaintPreviewSheet(c, screen, c.shell.PageCount);
        benchmark::DoNotOptimize(screen.Ops().size());
    }
    Report(state, c);
}

void BM_PageTurn(benchmark::State& state) {
    Context c;
    if (!Prepare(state, c)) return;
    CountDocument(c);
    RecordingDevice screen(96, 96, 210, 297);
    std::mt19937 random(1);
    for (auto _ : state) {
        const int sheet = 1 + static_cast<int>(random() % static_cast<unsigned>(c.shell.PageCount));
        screen.Clear();
        PaintPreviewSheet(c, screen, sheet);
        benchmark::DoNotOptimize(screen.Ops().size());
    }
    Report(state, c);
}

// The last sheet as every paint composed it before the checkpoints: from the file's start.
void BM_PreviewLastSheetFromStart(benchmark::State& state) {
    Context c;
    if (!Prepare(state, c)) return;
    CountDocument(c);
    Report(state, c);
    DropCheckpoints(c.checkpoints);
    RecordingDevice screen(96, 96, 210, 297);
    for (auto _ : state) {
        screen.Clear();
        PaintPreviewSheet(c, screen, c.shell.PageCount);
        benchmark::DoNotOptimize(screen.Ops().size());
    }
}

BENCHMARK(BM_Count)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CountThenPreviewLastSheet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PageTurn)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PreviewLastSheetFromStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
