// What the page benchmarks share: where the Shift-JIS corpus is, and a context on a recording
// printer of A4 at 600 dpi.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/geometry.h"
#include "job/context.h"
#include "platform/recording_device.h"

namespace lumeko::bench {

// $LUMEKO_CORPUS, else bench/corpus/ja-sjis.txt.
inline std::string CorpusPath() {
    if (const char* env = std::getenv("LUMEKO_CORPUS")) return env;
    // Beside this file (the benchmarks include it as "bench/..." from the source folder, which
    // is on the include path as an absolute path).
    return (std::filesystem::path(__FILE__).parent_path() / "corpus" / "ja-sjis.txt").string();
}

// A text in single quotes for the shell.
inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The recording printer with the text font of the style as it stands.
inline void UseRecordingPrinter(Context& c) {
    c.device.PrinterDpiX = c.device.PrinterDpiY = 600;
    c.device.PaperWidthMM = 210;
    c.device.PaperHeightMM = 297;
    ReplacePrinterContext(c.device, std::make_unique<RecordingDevice>(600, 600, 210, 297));
    SelectPrinterTextFont(c.device, c.style.work);
}

}  // namespace lumeko::bench
