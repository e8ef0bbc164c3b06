// A libFuzzer target over the reader, row assembly and the counting, printing and preview
// passes on recording devices. An input is a style record and a text: its first kStyleBytes
// bytes choose the style values (every value from its whole range, the ends of the 32-bit range
// included), the printer's resolution and paper and the print settings; the rest is the text,
// of at most kTextBytes. The fast row assembly is also checked against the byte-wise one on the
// same text.
//
// Each input is meant to be cheap, so that a run passes millions of them: the text stays short
// (every row, sheet and line-breaking rule shows in a few hundred bytes, and the proportional
// fitting's cost grows faster than the row), the print job's own count is the only count, the
// job mostly prints one copy, the text goes into one file in memory kept open for the run, and
// the measuring device lives for the run.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/default_flags.h"
#include "job/context.h"
#include "job/passes.h"
#include "model/style_fields.h"
#include "platform/recording_device.h"
#include "platform/spooled_input.h"
#include "testsupport/fake_printers.h"
#include "testsupport/test_support.h"

namespace lumeko {
namespace {

constexpr size_t kStyleBytes = 256;
constexpr size_t kTextBytes = 256;

// Reads the style part of an input; past its end every read is 0 (keep the default).
class Picker {
public:
    Picker(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

    // 0 keeps the value; otherwise an end of the range, a small or a medium value, or any.
    int32_t Int32(int32_t keep) {
        switch (Byte() % 10) {
            case 0: return keep;
            case 1: return std::numeric_limits<int32_t>::min();
            case 2: return std::numeric_limits<int32_t>::max();
            case 3: return 0;
            case 4: return 1;
            case 5: return -1;
            case 6: return static_cast<int8_t>(Byte());
            case 7: return Byte();
            case 8: return static_cast<int16_t>(Byte() | Byte() << 8);
            default: {
                uint32_t v = 0;
                for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
                return static_cast<int32_t>(v);
            }
        }
    }
    int16_t Int16(int16_t keep) {
        switch (Byte() % 6) {
            case 0: return keep;
            case 1: return std::numeric_limits<int16_t>::min();
            case 2: return std::numeric_limits<int16_t>::max();
            case 3: return static_cast<int16_t>(static_cast<int8_t>(Byte()));
            default: return static_cast<int16_t>(Byte() | Byte() << 8);
        }
    }
    uint8_t Int8(uint8_t keep) {
        uint8_t s = Byte();
        if (s % 4 == 0) return keep;
        if (s % 4 == 1) return 128;  // Shift-JIS
        return Byte();
    }
    // A short text: kept, or up to 15 bytes of the input.
    void Text(char* field, size_t size) {
        uint8_t s = Byte();
        if (s % 3 == 0) return;
        size_t n = (s >> 2) % 16;
        if (n >= size) n = size - 1;
        for (size_t i = 0; i < n; ++i) field[i] = static_cast<char>(Byte());
        field[n] = '\0';
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void PickFont(Picker& p, StyleFont& font) {
    for (size_t i = 0; i < kFontFieldCount; ++i) {
        const FontField& f = kFontFields[i];
        char* at = reinterpret_cast<char*>(&font) + f.offset;
        if (f.kind == FontFieldKind::Int32) {
            int32_t v;
            std::memcpy(&v, at, sizeof v);
            v = p.Int32(v);
            std::memcpy(at, &v, sizeof v);
        } else if (f.kind == FontFieldKind::Int8) {
            *reinterpret_cast<uint8_t*>(at) = p.Int8(*reinterpret_cast<uint8_t*>(at));
        }
    }
}

void PickStyle(Picker& p, StyleValues& s) {
    for (size_t i = 0; i < kStyleFieldCount; ++i) {
        const StyleField& f = kStyleFields[i];
        switch (f.kind) {
            case FieldKind::Int32: Int32At(s, f) = p.Int32(Int32At(s, f)); break;
            case FieldKind::Int16: Int16At(s, f) = p.Int16(Int16At(s, f)); break;
            case FieldKind::Text:
                // The printer name is the printer setup's, which the passes do not run.
                if (f.offset != offsetof(StyleValues, PrinterName)) p.Text(TextAt(s, f), kStyleTextSize);
                break;
        }
    }
    PickFont(p, s.TextFont);
    PickFont(p, s.HeaderFont);
    PickFont(p, s.FooterFont);
}

// Declines the paper turn or stops the job as the input says.
class Listener final : public ProgressListener {
public:
    bool declineTurn = false;
    int stopAfterRows = -1;
    void OnProgressCommand(Context& c, int command) override {
        if (command == kProgressTurnPaper && declineTurn) c.print.SecondPassWanted = 0;
        if (command == kProgressRowDone && stopAfterRows >= 0 && rows++ >= stopAfterRows)
            c.print.AbortPrinting = true;
    }

private:
    int rows = 0;
};

struct Row {
    RowEnd end;
    int width, gaps;
    TextString text;
    bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(const std::string& path, const StyleValues& style, DeviceContext& dc,
                      bool byteWise) {
    std::vector<Row> rows;
    TextReader reader;
    if (!ResetReader(reader, path.c_str(), style)) return rows;
    RowState row;
    ResetRowPass(row);
    for (;;) {
        if (byteWise)
            AssembleRowByteWise(row, reader, style, dc, 1000);
        else
            AssembleRow(row, reader, style, dc, 1000);
        if (reader.EndOfText && row.width == 0) break;
        rows.push_back({row.endKind, row.width, row.gaps, TextString(RowText(row))});
    }
    Close(reader);
    return rows;
}

// The input's text in the one file every pass reads, emptied and written again for each input.
// It lies in memory (/dev/shm) where there is such a folder: a disk's file system writes a file
// emptied and closed again at every input out to the disk.
const std::string& WriteText(const uint8_t* text, size_t size) {
    static const std::string path =
        (::access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : TemporaryFolder()) +
        "/lumeko-fuzz-" + std::to_string(::getpid()) + ".txt";
    static const int fd = [] {
        int made = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (made < 0) __builtin_trap();
        // The file goes with the run; the open descriptor keeps it until then.
        std::atexit([] { ::unlink(path.c_str()); });
        return made;
    }();
    if (::ftruncate(fd, 0) != 0) __builtin_trap();
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, text + done, size - done, static_cast<off_t>(done));
        if (n <= 0) __builtin_trap();
        done += static_cast<size_t>(n);
    }
    return path;
}

}  // namespace
}  // namespace lumeko

// Longer inputs add nothing: the target reads the style part and at most kTextBytes of text.
static_assert(lumeko::kStyleBytes + lumeko::kTextBytes == 512);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    lumeko::fuzz::DefaultFlags(argc, argv, {"-max_len=512"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumeko;
    Picker p(data, size < kStyleBytes ? size : kStyleBytes);
    const size_t textSize = size > kStyleBytes ? std::min(size - kStyleBytes, kTextBytes) : 0;
    const std::string& path = WriteText(data + kStyleBytes, textSize);

    FakePrinterService service;
    FakePrinterService::Printer printer;
    printer.name = "Fuzz";
    printer.dpiX = p.Int32(600);
    printer.dpiY = p.Int32(600);
    printer.horzMM = p.Int32(200);
    printer.vertMM = p.Int32(287);
    service.AddPrinter(printer);

    test::CountingUi ui;
    Context c;
    c.ui = &ui;
    c.style.work = DefaultStyleValues(0, "Fuzz");
    PickStyle(p, c.style.work);
    c.printers = &service;
    c.printerSettings.dmDeviceName = "Fuzz";
    c.device.DeviceName = "Fuzz";
    c.device.PrinterDpiX = p.Int32(600);
    c.device.PrinterDpiY = p.Int32(600);
    c.device.PaperWidthMM = p.Int32(210);
    c.device.PaperHeightMM = p.Int32(297);
    c.device.ScreenDpiY = p.Int32(96);
    c.app.ScaleNumber = 1 + p.Byte() % 8;
    ReplacePrinterContext(c.device, CreatePrinterContext(service, "Fuzz", c.printerSettings));
    if (!c.device.PrinterDC) return 0;
    RebuildStyleFonts(c.device, c.style.work);
    for (BodyReference& ref : c.options.HeaderMacro) {
        if (p.Byte() % 8 != 1) continue;
        p.Text(ref.Keyword, kKeywordSize);
        ref.PosKey = p.Int32(1);
        ref.PosRef = p.Int32(1);
        ref.LenRef = p.Int32(0);
        ref.LSflag = p.Int32(0);
    }
    c.UseFixedTime = true;
    c.FixedTime = static_cast<int64_t>(p.Int32(983750400)) * (p.Byte() % 2 ? 1 : 4096);
    c.shell.CurrentFile = path;
    c.shell.JumpLine = p.Int32(0);

    // The fast and the byte-wise row assembly give the same rows.
    {
        static RecordingDevice measurer(600, 600, 210, 297);
        measurer.Clear();
        if (Rows(path, c.style.work, measurer, false) != Rows(path, c.style.work, measurer, true))
            __builtin_trap();
    }

    // The print job counts the document first, as the count after every change does.
    c.print.RangeKind = p.Int32(0);
    c.print.FromPage = p.Int32(1);
    c.print.ToPage = p.Int32(1);
    c.print.PageNumberBase = p.Int32(1);
    // Each copy is a whole pass: mostly one, at times none or two.
    const uint8_t copies = p.Byte() % 8;
    c.print.Copies = copies == 0 ? 0 : copies == 1 ? 2 : 1;
    c.print.Collate = p.Byte() % 2 == 0;
    Listener listener;
    listener.declineTurn = p.Byte() % 2 != 0;
    listener.stopAfterRows = p.Byte() % 4 == 0 ? p.Byte() : -1;
    RunPrintJob(c, listener);

    if (c.device.PrinterDC) {
        RecordingDevice screen(96, 96, 210, 297);
        int sheet = p.Int32(1);
        PaintPreviewSheet(c, screen, sheet);
    }
    return 0;
}
