// Time to paint the preview of the first and of the last sheet of the Japanese corpus
// (bench/corpus/ja-sjis.txt, made by bench/make-corpus.sh) on a real preview widget: every paint
// lays the file out from the count's start of the sheet shown. The first paint of the opened
// corpus: with the count before it (as the window once did) and with the count behind it in
// the background (as it does now), with the time until the total is known beside. And the layout dialog's live
// edits at the last sheet: each changes the layout, which the count's sheet starts no longer
// fit, so the sheet is composed either from the file's start (as without a kept start) or from
// where it began under the layout the dialog opened with. Run under a display (xvfb-run) for a
// real window; without one it runs offscreen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QFont>

#include "bench/bench_corpus.h"
#include "app/background_count.h"
#include "app/preview_view.h"
#include "job/composer.h"
#include "job/context.h"
#include "engine/geometry.h"
#include "platform/printers.h"
#include "platform/qt/qt_device.h"

namespace {

using namespace lumeko;
using bench::CorpusPath;

// The program's state after opening the corpus on the PDF printer: counted, zoom 2.
struct Fixture {
    Context context;
    std::unique_ptr<PreviewView> view;
    bool ready = false;

    Fixture() {
        const std::string path = CorpusPath();
        if (!std::filesystem::exists(path)) return;
        Context& c = context;
        c.style.work = DefaultStyleValues(0, "PDF");
        PrinterDeviceSettings pdf;
        pdf.outputFile = "/dev/null";
        ReplacePrinterContext(c.device, MakePrinterDevice(pdf));
        c.device.PrinterDpiX = c.device.PrinterDC->DpiX();
        c.device.PrinterDpiY = c.device.PrinterDC->DpiY();
        c.device.PaperWidthMM = 210;
        c.device.PaperHeightMM = 297;
        RebuildStyleFonts(c.device, c.style.work);
        c.shell.CurrentFile = path;
        CountPages(c, path);
        c.options.AutoResize = 1;
        view = std::make_unique<PreviewView>(c, [](int) {});
        view->show();
        ready = true;
    }
};

// Made at the first benchmark and gone before the application object.
std::unique_ptr<Fixture> shared;

Fixture& Shared() {
    if (!shared) shared = std::make_unique<Fixture>();
    return *shared;
}

void PaintSheet(benchmark::State& state, bool last) {
    Fixture& f = Shared();
    if (!f.ready) {
        state.SkipWithError(("no corpus at " + CorpusPath() + "; run bench/make-corpus.sh").c_str());
        return;
    }
    const int sheet = last ? f.context.shell.PageCount : 1;
    for (auto _ : state) {
        f.view->ShowPage(sheet);
        f.view->repaint();
        QApplication::processEvents();
    }
    state.counters["sheet"] = sheet;
    state.counters["sheets"] = f.context.shell.PageCount;
}

// Live edits of the width at the last sheet: 40 and 41 cells in turn.
void EditLayout(benchmark::State& state, bool fromEditStart) {
    Fixture& f = Shared();
    if (!f.ready) {
        state.SkipWithError(("no corpus at " + CorpusPath() + "; run bench/make-corpus.sh").c_str());
        return;
    }
    Context& c = f.context;
    CountPages(c, c.shell.CurrentFile);  // the opening layout's sheet starts
    const int sheet = c.shell.PageCount;
    f.view->ShowPage(sheet);
    if (fromEditStart) f.view->BeginLayoutEdit();
    // As the layout dialog edits: a draft of the style, shown by the preview.
    StyleValues draft = c.style.work;
    const int32_t width = draft.Width;
    f.view->ShowDraft(&draft);
    int step = 0;
    for (auto _ : state) {
        draft.Width = width + (++step % 2);
        f.view->Refresh();
        f.view->repaint();
        QApplication::processEvents();
    }
    f.view->ShowDraft(nullptr);
    f.view->EndLayoutEdit();
    CountPages(c, c.shell.CurrentFile);
    state.counters["sheet"] = sheet;
}

void BM_LayoutEditFromFileStart(benchmark::State& state) { EditLayout(state, false); }
void BM_LayoutEditFromSheetStart(benchmark::State& state) { EditLayout(state, true); }
BENCHMARK(BM_LayoutEditFromFileStart)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LayoutEditFromSheetStart)->Unit(benchmark::kMillisecond)->Iterations(20);

// The first paint of the opened corpus: the count first, then page 1 (countBehind false), or
// page 1 while the count runs on its own thread (true). The time until the count is known is
// the counter "counted_ms".
void FirstPaint(benchmark::State& state, bool countBehind) {
    Fixture& f = Shared();
    if (!f.ready) {
        state.SkipWithError(("no corpus at " + CorpusPath() + "; run bench/make-corpus.sh").c_str());
        return;
    }
    Context& c = f.context;
    BackgroundCount counter(c);
    double countedMs = 0;
    int64_t sheets = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (countBehind)
            counter.Start(false);
        else
            CountOnce(c);
        f.view->ShowPage(1);
        f.view->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        counter.Finish();
        countedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        sheets = c.shell.PageCount;
        state.ResumeTiming();
    }
    state.counters["counted_ms"] = countedMs / static_cast<double>(state.iterations());
    state.counters["sheets"] = static_cast<double>(sheets);
}

void BM_FirstPaintAfterCount(benchmark::State& state) { FirstPaint(state, false); }
void BM_FirstPaintBeforeCount(benchmark::State& state) { FirstPaint(state, true); }
BENCHMARK(BM_FirstPaintAfterCount)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstPaintBeforeCount)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PreviewFirstSheet(benchmark::State& state) { PaintSheet(state, false); }
void BM_PreviewLastSheet(benchmark::State& state) { PaintSheet(state, true); }
BENCHMARK(BM_PreviewFirstSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewLastSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("IPAGothic"), 10));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared.reset();
    return 0;
}
