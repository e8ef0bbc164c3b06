// lumeko-inspect count: the counting pass over a file on the recording printer, with the
// totals and the captured body references.
#include <cstdio>
#include <memory>

#include "platform/codec_chars.h"
#include "tools/inspect_pass.h"

namespace lumeko::inspect {
namespace {

struct RecorderSize {
    int dpiX, dpiY, widthMM, heightMM;
};

std::unique_ptr<DeviceContext> MakeRecorder(void* data, const PrinterSettings&) {
    const auto* size = static_cast<const RecorderSize*>(data);
    return std::make_unique<RecordingDevice>(size->dpiX, size->dpiY, size->widthMM, size->heightMM);
}

int RunCount(Options& options) {
    if (options.args.size() != 1) return UsageError("count needs one FILE");
    SpooledInput input;  // a pipe or FIFO is read once; every pass reads the copy
    if (!OpenInput(options.args[0], input)) return 1;
    const std::string path = input.Path();
    RecorderSize size{options.dpiX, options.dpiY, options.paperW, options.paperH};
    ToolPrinterService service("Recorder", MakeRecorder, &size);
    Context context;
    if (!PrepareContext(options, context, MakeRecorder(&size, {}), service, path)) return 2;
    if (!CheckReadable(path)) return 1;
    CountDocument(context);
    std::printf("sheets %d\npages %d\nlines %d\n", context.shell.PageCount,
                context.composer.LogicalPageCount, context.shell.LineCount);
    for (int i = 0; i < kBodyReferenceCount; ++i) {
        const BodyReference& ref = context.options.HeaderMacro[i];
        if (ref.Keyword[0] == '\0') continue;
        std::printf("ref %c %s\n", 'A' + i,
                    QuoteChars(CapturedText(ref), context.style.work.TextFont.lfCharSet).c_str());
    }
    if (options.showEncoding) {
        // What the text was read as: detected, chosen, or the filters' Shift-JIS or JIS/EUC.
        std::string_view name = EncodingName(context.reader.encoding);
        if (context.reader.encoding == TextEncoding::Unknown)
            name = context.style.work.KanjiTransform != 0 ? "JIS/EUC" : "Shift-JIS";
        std::printf("encoding %.*s\n", static_cast<int>(name.size()), name.data());
    }
    return 0;
}

}  // namespace

LUMEKO_INSPECT_COMMAND("count", "count [--set NAME=VALUE]... [--encoding sjis|utf-8|detect|euc-jp|latin1|iso-8859-15|koi8-r|utf-16] [--macro L=KEYWORD,POSKEY,POSREF,LENREF,LSFLAG]... FILE",
                       RunCount);

}  // namespace lumeko::inspect
