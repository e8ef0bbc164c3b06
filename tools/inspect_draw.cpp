// lumeko-inspect draw: every operation of one printing pass (both sides of a double-sided
// job), or of one preview paint, on the recording device, one per line.
#include <cstdio>
#include <memory>

#include "tools/inspect_pass.h"

namespace lumeko::inspect {
namespace {

// Every printer context the job makes records into one log, so that both documents of a
// double-sided job are listed.
struct SharedRecorder {
    int dpiX, dpiY, widthMM, heightMM;
    std::shared_ptr<std::vector<RecordedOp>> log = std::make_shared<std::vector<RecordedOp>>();
};

std::unique_ptr<DeviceContext> MakeSharedRecorder(void* data, const PrinterSettings&) {
    auto* shared = static_cast<SharedRecorder*>(data);
    auto dc = std::make_unique<RecordingDevice>(shared->dpiX, shared->dpiY, shared->widthMM,
                                                shared->heightMM);
    dc->ShareLog(shared->log);
    return dc;
}

int RunDraw(Options& options) {
    if (options.args.size() != 1) return UsageError("draw needs one FILE");
    if (options.scale < 1 || options.scale > 8) return UsageError("--scale must be 1 to 8");
    SpooledInput input;  // a pipe or FIFO is read once; every pass reads the copy
    if (!OpenInput(options.args[0], input)) return 1;
    const std::string path = input.Path();
    SharedRecorder recorder{options.dpiX, options.dpiY, options.paperW, options.paperH};
    ToolPrinterService service("Recorder", MakeSharedRecorder, &recorder);
    Context context;
    if (!PrepareContext(options, context, MakeSharedRecorder(&recorder, {}), service, path)) return 2;
    if (!CheckReadable(path)) return 1;
    ApplyPageOptions(options, context);

    if (options.previewPage) {
        // The shell counts when a document is opened; the paint then lays out up to its sheet.
        CountDocument(context);
        RecordingDevice window(options.screenDpi, options.screenDpi, options.paperW, options.paperH);
        PaintPreviewSheet(context, window, *options.previewPage);
        std::fputs(window.Listing().c_str(), stdout);
        return 0;
    }
    TurnAnswer answer(options.declineTurn);
    RunPrintJob(context, answer);
    std::fputs(FormatRecording(*recorder.log).c_str(), stdout);
    return 0;
}

}  // namespace

LUMEKO_INSPECT_COMMAND("draw",
                       "draw [--set NAME=VALUE]... [--range FROM,TO] [--base N] [--decline-turn] "
                       "[--preview PAGE [--scale S]] FILE",
                       RunDraw);

}  // namespace lumeko::inspect
