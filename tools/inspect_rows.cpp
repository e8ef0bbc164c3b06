// lumeko-inspect rows: the rows a counting pass builds from a file, one line each with how the
// row ended, its width in cells, its gaps and its bytes.
#include <cstdio>
#include <string>

#include "engine/geometry.h"
#include "engine/rows.h"
#include "platform/codec_chars.h"
#include "platform/recording_device.h"
#include "text/reader.h"
#include "tools/inspect.h"

namespace lumeko::inspect {
namespace {

const char* EndName(RowEnd end) {
    switch (end) {
    case RowEnd::LineFeed: return "LF";
    case RowEnd::FormFeed: return "FF";
    case RowEnd::EndOfText: return "EOT";
    case RowEnd::Full: return "FULL";
    }
    return "?";
}

int RunRows(Options& options) {
    if (options.args.size() != 1) return UsageError("rows: expected one FILE");
    Style style;
    if (!BuildStyle(options, style)) return 2;
    const StyleValues& values = style.work;
    SpooledInput input;  // a pipe or FIFO is read once, as the other commands read it
    if (!OpenInput(options.args[0], input)) return 1;
    const std::string& path = input.Path();

    TextReader reader;
    if (!ResetReader(reader, path.c_str(), values)) {
        std::fprintf(stderr, "lumeko-inspect: rows: cannot open %s\n", path.c_str());
        return 1;
    }

    // Proportional rows are measured as on the printer, with the recording device's font
    // (single-byte characters half as wide as the font is high, double-byte characters as
    // wide), made at the text font's printer height.
    DeviceState device;
    device.PrinterDpiX = options.dpiX;
    device.PrinterDpiY = options.dpiY;
    device.ScreenDpiY = options.screenDpi;
    RecordingDevice dc(options.dpiX, options.dpiY, options.paperW, options.paperH);
    LogFont lf = values.TextFont;
    lf.lfHeight = PrinterTextFontHeight(device, values);
    std::unique_ptr<DeviceFont> font = dc.CreateFont(lf);
    int status = 0;
    {
        FontSelection selected(dc, font.get());
        int targetWidth = LineWidth(dc, values, device, values.Width, values.LetterSpace);

        RowState row;
        ResetRowPass(row);
        std::string line;
        for (;;) {
            AssembleRow(row, reader, values, dc, targetWidth);
            // As in a counting pass: the text has ended and the row holds no character.
            if (reader.EndOfText && row.width == 0) break;
            line = EndName(row.endKind);
            line += ' ';
            line += std::to_string(row.width);
            line += ' ';
            line += std::to_string(row.gaps);
            line += ' ';
            line += QuoteChars(RowText(row), values.TextFont.lfCharSet);
            line += '\n';
            if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) {
                status = 1;
                break;
            }
        }
    }
    Close(reader);
    if (std::fflush(stdout) != 0) status = 1;
    return status;
}

}  // namespace

LUMEKO_INSPECT_COMMAND("rows", "rows [--set NAME=VALUE]... FILE", RunRows);

}  // namespace lumeko::inspect
