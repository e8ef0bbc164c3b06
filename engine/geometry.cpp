// Device geometry: unit conversions for printer and preview, the character cell, fonts at
// device size, derived margins and the printer resolution check.
#include "engine/geometry.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/codec_chars.h"
#include "platform/saturate.h"

namespace lumeko {

// "プリンタの解像度が不正です" in CP932.
const char kBadResolutionMessage[] =
    "\x83\x76\x83\x8a\x83\x93\x83\x5e\x82\xcc\x89\xf0\x91\x9c\x93\x78\x82\xaa\x95\x73\x90\xb3"
    "\x82\xc5\x82\xb7";

// "漢字" sixteen times: 32 full-width characters in 64 bytes.
const char kShiftJisSample[] =
    "\x8a\xbf\x8e\x9a\x8a\xbf\x8e\x9a\x8a\xbf\x8e\x9a\x8a\xbf\x8e\x9a"
    "\x8a\xbf\x8e\x9a\x8a\xbf\x8e\x9a\x8a\xbf\x8e\x9a\x8a\xbf\x8e\x9a"
    "\x8a\xbf\x8e\x9a\x8a\xbf\x8e\x9a\x8a\xbf\x8e\x9a\x8a\xbf\x8e\x9a"
    "\x8a\xbf\x8e\x9a\x8a\xbf\x8e\x9a\x8a\xbf\x8e\x9a\x8a\xbf\x8e\x9a";
const char kSingleByteSample[] =
    "!?-+*/()ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz:;,.";

// MeasureSample reads exactly kSampleLength bytes of each sample, so each array has to hold 64
// bytes and the terminator. A sample of another length would be cut or read past its end.
static_assert(sizeof(kShiftJisSample) == 65 && sizeof(kSingleByteSample) == 65);

namespace {

// Bytes in a sample and also the cells CellWidth divides by. One number serves both because a
// full-width character takes two bytes and two cells.
constexpr int kSampleLength = 64;
constexpr int kFallbackDpi = 300;

// The samples as characters: 32 full-width characters, or 64 single ones; 64 cells each.
Extent MeasureSample(TextMeasurer& dc, const StyleValues& style) {
    static const TextString shiftJis = Cp932ToChars(std::string_view(kShiftJisSample, kSampleLength));
    static const TextString singleByte = AsciiChars(std::string_view(kSingleByteSample, kSampleLength));
    return dc.TextExtent(style.TextFont.lfCharSet == kShiftJisCharSet ? shiftJis : singleByte);
}

// x * 10 / 254 (millimetres to inches) with the division truncating as in C, for any product
// of two 32-bit values: x * 10 could leave the 64-bit range, x / 127 * 5 plus the rest's share
// cannot.
int64_t TenOver254(int64_t x) { return x / 127 * 5 + x % 127 * 5 / 127; }

// For 10 mm at 600 dpi, x is 6000: 6000 / 127 * 5 gives 235, the rest of 31 adds 31 * 5 / 127 = 1,
// so the result is 236 dots.
int PrinterMmToDots(int mm, int dpi) {
    return ClampToInt(TenOver254(static_cast<int64_t>(mm) * dpi));
}

int PreviewMmToPixels(int mm, int scale) {
    return ClampToInt(static_cast<int64_t>(mm) * scale / 2);
}

// The preview's font scale: PreviewScale pixels per 2 mm, as points (1/72 inch) scaled by
// PreviewScale x 75 / 400.
int PreviewFontScale(const DeviceState& device) {
    // Without a preview scale this is 0, so heights computed from it are 0 too. At scale 3 it is
    // 225, and -12 points become -12 * 225 / 400 = -6.75, which MulDiv rounds to -7.
    return ClampToInt(static_cast<int64_t>(device.PreviewScale.value_or(0)) * 75);
}

int PointsFromStored(const DeviceState& device, int storedHeight) {
    // The height is rounded to whole points here, before any scaling to the device, so
    // neighbouring stored heights can come out the same. At 96 dpi both -18 (-13.5) and -19
    // (-14.25) give -14 points.
    return MulDiv(storedHeight, 72, device.ScreenDpiY);
}

int ModeSlot(const DeviceState& device) { return device.PreviewMode() ? 1 : 0; }
int WhichSlot(int which) { return which == 0 ? 0 : 1; }

}  // namespace

// The font has to leave the context here, while both still exist. Members are destroyed in reverse
// order of declaration, so PrinterTextFont would otherwise be deleted while still selected into
// PrinterDC. After a move the source holds no font, and the release leaves the context alone.
DeviceState::~DeviceState() { ReleasePrinterTextFont(*this); }

DeviceState PreviewDevice(const DeviceState& printer, int32_t scale) {
    DeviceState preview;
    preview.DeviceName = printer.DeviceName;
    preview.PrinterDpiX = printer.PrinterDpiX;
    preview.PrinterDpiY = printer.PrinterDpiY;
    preview.PaperWidthMM = printer.PaperWidthMM;
    preview.PaperHeightMM = printer.PaperHeightMM;
    preview.ScreenDpiY = printer.ScreenDpiY;
    preview.PreviewScale = scale;
    // Both mode slots are copied, so the preview can read its own heights without measuring.
    // Heights measured on the copy do not come back to `printer`.
    std::memcpy(preview.HeaderFooterHeightCache, printer.HeaderFooterHeightCache,
                sizeof preview.HeaderFooterHeightCache);
    return preview;
}

void ReleasePrinterTextFont(DeviceState& device) {
    PrinterFontHolder& holder = device.PrinterTextFont;
    // Only put the old font back into the context the text font was selected into; a context
    // that has been replaced meanwhile is gone.
    if (holder.font && holder.dc != nullptr && holder.dc == device.PrinterDC.get() &&
        holder.dc->SelectedFont() == holder.font.get())
        holder.dc->SelectFont(holder.replaced);
    // The font is deleted only after it has been deselected above. Clearing all three fields makes
    // a second call harmless.
    holder.font.reset();
    holder.dc = nullptr;
    holder.replaced = nullptr;
}

void ReplacePrinterContext(DeviceState& device, std::unique_ptr<DeviceContext> dc) {
    // This must come before the assignment: the release compares the holder's context with the
    // current PrinterDC, and the assignment destroys the old context.
    ReleasePrinterTextFont(device);
    device.PrinterDC = std::move(dc);
}

int MmToDeviceX(const DeviceState& device, int mm) {
    return device.PreviewMode() ? PreviewMmToPixels(mm, *device.PreviewScale)
                                : PrinterMmToDots(mm, device.PrinterDpiX);
}

int MmToDeviceY(const DeviceState& device, int mm) {
    return device.PreviewMode() ? PreviewMmToPixels(mm, *device.PreviewScale)
                                : PrinterMmToDots(mm, device.PrinterDpiY);
}

int TenthMmToDeviceY(const DeviceState& device, int tenths) {
    // Tenths are converted as if they were millimetres, which gives ten times the result and keeps
    // one more digit for rounding. 5 tenths at 600 dpi give 118, and (118 + 5) / 10 = 12 dots.
    int64_t tenfold = device.PreviewMode()
                          ? static_cast<int64_t>(tenths) * *device.PreviewScale / 2
                          : TenOver254(static_cast<int64_t>(tenths) * device.PrinterDpiY);
    return ClampToInt((tenfold + 5) / 10);
}

void CheckPrinterResolution(DeviceState& device, Ui& ui) {
    // A resolution below 1 cannot be divided by; the user learns of it once, then the common
    // laser-printer resolution stands in.
    if (device.PrinterDpiX > 0 && device.PrinterDpiY > 0) return;
    ShowError(ui, UiTextCp932("lumeko::Engine", "プリンタの解像度が不正です"));
    // Both axes are replaced even when only one is bad, so 0 x 600 becomes 300 x 300. The values
    // are positive afterwards, which keeps later checks silent.
    device.PrinterDpiX = kFallbackDpi;
    device.PrinterDpiY = kFallbackDpi;
}

int DeviceToMmX(DeviceState& device, Ui& ui, int dots) {
    CheckPrinterResolution(device, ui);
    // Dividing by the resolution and then by 10 avoids forming resolution * 10, which could
    // overflow an int. 1000 dots at 600 dpi: 254000 / 600 = 423, / 10 = 42 mm.
    return ClampToInt(static_cast<int64_t>(dots) * 254 / device.PrinterDpiX / 10);
}

int DeviceToMmY(DeviceState& device, Ui& ui, int dots) {
    CheckPrinterResolution(device, ui);
    return ClampToInt(static_cast<int64_t>(dots) * 254 / device.PrinterDpiY / 10);
}

int CellWidth(TextMeasurer& dc, const StyleValues& style) {
    // The division truncates, and for a proportional font the result is an average. A sample 550
    // units wide gives cells of 8.
    return MeasureSample(dc, style).cx / kSampleLength;
}

int CellHeight(TextMeasurer& dc, const StyleValues& style) { return MeasureSample(dc, style).cy; }

int LineWidth(TextMeasurer& dc, const StyleValues& style, const DeviceState& device, int cells,
              int letterSpace) {
    // Widened before the addition so that a cell count near the int limit cannot overflow. With
    // LineNumber, 40 cells become 46; at cell width 17 and letter spacing 5 the printed row is 46
    // * 17 + 45 * 5 = 1007 dots.
    int64_t c = static_cast<int64_t>(cells) + (style.LineNumber != 0 ? 6 : 0);
    int64_t width = c * CellWidth(dc, style);
    // Letter spacing is printer dots; the preview leaves it out, justification replaces it.
    if (!device.PreviewMode() && style.Justification == 0) width += letterSpace * (c - 1);
    return ClampToInt(width);
}

int LinePitch(TextMeasurer& dc, const StyleValues& style, const DeviceState& device) {
    return ClampToInt(static_cast<int64_t>(CellHeight(dc, style)) +
                      TenthMmToDeviceY(device, style.LineSpace));
}

int DeviceFontHeight(const DeviceState& device, int storedHeight) {
    // Goes through whole points in both modes. A stored -16 at 96 dpi is -12 points, which is -100
    // on a 600 dpi printer.
    int points = PointsFromStored(device, storedHeight);
    return device.PreviewMode() ? MulDiv(points, PreviewFontScale(device), 400)
                                : MulDiv(points, device.PrinterDpiY, 72);
}

int PrinterTextFontHeight(const DeviceState& device, const StyleValues& style) {
    // Uses the printer resolution directly instead of DeviceFontHeight, so the result is the same
    // in both modes.
    int h = MulDiv(PointsFromStored(device, style.TextFont.lfHeight), device.PrinterDpiY, 72);
    // Even heights only, rounded toward negative heights (an odd value is never INT_MIN).
    if (h % 2 != 0) h -= 1;
    return h;
}

int PreviewTextFontHeight(const DeviceState& device, const StyleValues& style) {
    int h = MulDiv(PointsFromStored(device, style.TextFont.lfHeight), PreviewFontScale(device),
                   400);
    // Even heights only, rounded toward positive heights.
    if (h % 2 != 0) h = h == std::numeric_limits<int>::max() ? h - 1 : h + 1;
    return h;
}

void SelectPrinterTextFont(DeviceState& device, const StyleValues& style) {
    // Releasing first puts the context's own font back, so `replaced` below records that font and
    // not the text font made earlier, which is deleted here.
    ReleasePrinterTextFont(device);
    DeviceContext* dc = device.PrinterDC.get();
    if (dc == nullptr) return;
    LogFont lf = style.TextFont;
    lf.lfHeight = PrinterTextFontHeight(device, style);
    PrinterFontHolder& holder = device.PrinterTextFont;
    holder.font = dc->CreateFont(lf);
    // When the font cannot be made, the context keeps the font it had and the holder stays empty.
    if (!holder.font) return;
    holder.dc = dc;
    holder.replaced = dc->SelectFont(holder.font.get());
}

std::unique_ptr<DeviceFont> MakePreviewTextFont(DeviceContext& dc, const StyleValues& style,
                                                const DeviceState& device) {
    LogFont lf = style.TextFont;
    lf.lfHeight = PreviewTextFontHeight(device, style);
    return dc.CreateFont(lf);
}

int MeasureHeaderFooterFont(DeviceContext& dc, const StyleValues& style, DeviceState& device,
                            int which) {
    LogFont lf = WhichSlot(which) == 0 ? style.HeaderFont : style.FooterFont;
    lf.lfHeight = DeviceFontHeight(device, lf.lfHeight);
    // Stays 0 when the font cannot be made. The 0 is cached as well, and the margins then reserve
    // no height for that line.
    int height = 0;
    std::unique_ptr<DeviceFont> font = dc.CreateFont(lf);
    if (font) {
        // Declared after `font`, so the selection ends before the font is deleted.
        FontSelection selection(dc, font.get());
        static const TextString a = AsciiChars("a");
        height = dc.TextExtent(a).cy;
    }
    device.HeaderFooterHeightCache[WhichSlot(which)][ModeSlot(device)] = height;
    return height;
}

int HeaderFooterHeight(const DeviceState& device, int which) {
    return device.HeaderFooterHeightCache[WhichSlot(which)][ModeSlot(device)];
}

int ComputeBottomMargin(TextMeasurer& dc, const StyleValues& style, DeviceState& device, Ui& ui,
                        int top, int lines, int lineSpace, int gap) {
    // Rows and the spacings between them, in device units: 40 rows of 50 dots with spacings of 47
    // make 2000 + 39 * 47 = 3833 dots. The header and footer heights come from the cache, so they
    // must have been measured for the current mode. Flag counts any nonzero switch as 1.
    int64_t h = SatAdd(static_cast<int64_t>(lines) * CellHeight(dc, style),
                       (static_cast<int64_t>(lines) - 1) * TenthMmToDeviceY(device, lineSpace)) +
                Flag(style.FooterPrint) * HeaderFooterHeight(device, 1) +
                Flag(style.HeaderPrint) * HeaderFooterHeight(device, 0);
    // The style's margins are already in millimetres, so they are added only after the conversion.
    // The border margin counts twice, above and below the text.
    int64_t t = DeviceToMmY(device, ui, ClampToInt(h)) +
                2 * static_cast<int64_t>(style.TextBorderMargin) * Flag(style.TextBorder) +
                static_cast<int64_t>(style.HeaderMargin) * Flag(style.HeaderPrint) +
                static_cast<int64_t>(style.FooterMargin) * Flag(style.FooterPrint);
    // Two halves stacked on the sheet: the text height twice, with the gap between them.
    if (style.Fukurotoji == 2) t = gap + 2 * t;
    // A negative result is kept, since it tells the caller by how much the text overruns the
    // sheet; FitStyleToPaper depends on that.
    return ClampToInt(device.PaperHeightMM - static_cast<int64_t>(top) - t);
}

int ComputeRightMargin(TextMeasurer& dc, const StyleValues& style, DeviceState& device, Ui& ui,
                       int left, int width, int letterSpace, int cols, int gap) {
    // Halves side by side leave no room for columns; otherwise cols + 1 columns stand side by
    // side, each with its own text border.
    int64_t k = style.Fukurotoji == 2 ? 0 : cols;
    int64_t lineWidth = LineWidth(dc, style, device, width, letterSpace);
    // The columns are converted together, so the truncation happens once. With cols 2, three
    // columns of 1000 dots at 600 dpi take 127 mm. On 210 mm paper with left margin 10, gap 5 and
    // border margin 5, the right margin is 210 - 10 - 127 - 2 * 5 - 6 * 5 = 33.
    int64_t w = DeviceToMmX(device, ui, ClampToInt((k + 1) * lineWidth));
    int64_t result = SatSub(device.PaperWidthMM - static_cast<int64_t>(left) - w - k * gap,
                            SatMul(2 * (k + 1) * Flag(style.TextBorder), style.TextBorderMargin));
    return ClampToInt(result);
}

DerivedMargins ComputeStyleMargins(TextMeasurer& dc, const StyleValues& s, DeviceState& device,
                                   Ui& ui) {
    DerivedMargins m;
    // The cells are measured with the font selected in `dc`, so the text font must be selected
    // before this call. DankanMargin serves both as the gap between columns and as the gap between
    // stacked halves.
    m.right = ComputeRightMargin(dc, s, device, ui, s.LeftMargin, s.Width, s.LetterSpace,
                                 s.Dangumi, s.DankanMargin);
    m.bottom = ComputeBottomMargin(dc, s, device, ui, s.TopMargin, s.Length, s.LineSpace,
                                   s.DankanMargin);
    return m;
}

void RebuildStyleFonts(DeviceState& device, const StyleValues& style) {
    if (!device.PrinterDC) return;
    SelectPrinterTextFont(device, style);
    MeasureHeaderFooterFont(*device.PrinterDC, style, device, 0);
    MeasureHeaderFooterFont(*device.PrinterDC, style, device, 1);
}

bool FitStyleToPaper(DeviceState& device, Ui& ui, StyleValues& style) {
    if (!device.PrinterDC) return false;
    // Each trial is scaled from this copy, so rounding does not build up from one size to the
    // next. The caller's style stays untouched until a size has been found.
    const StyleValues original = style;
    // A height of 0 is replaced by 13 because the size is a divisor below. The 64-bit value keeps
    // abs defined for the smallest 32-bit height.
    const int64_t originalSize = original.TextFont.lfHeight == 0 ? 13 : std::abs(int64_t{original.TextFont.lfHeight});
    const int32_t sign = original.TextFont.lfHeight > 0 ? 1 : -1;
    // The style at stored size `size` (screen units), its spacing scaled from the original's.
    auto sized = [&](int64_t size) {
        StyleValues s = original;
        s.TextFont.lfHeight = static_cast<int32_t>(sign * size);
        s.LetterSpace = ClampToInt(int64_t{original.LetterSpace} * size / originalSize);
        // Spacing truncates: a LineSpace of 20 at size 40 becomes 20 * 15 / 40 = 7 at size 15.
        s.LineSpace = ClampToInt(int64_t{original.LineSpace} * size / originalSize);
        return s;
    };
    // Each trial leaves its font selected in PrinterDC, so both ways out of the function after the
    // search rebuild the fonts. Header and footer fonts do not depend on the size tried, so their
    // cached heights are reused.
    auto fits = [&](int64_t size, bool balanced) {
        const StyleValues s = sized(size);
        SelectPrinterTextFont(device, s);
        const DerivedMargins m = ComputeStyleMargins(*device.PrinterDC, s, device, ui);
        // A negative left margin still demands at least 0 here, so the text cannot run past the
        // right edge.
        const int wantRight = balanced ? std::max(0, s.LeftMargin) : 0;
        const int wantBottom = balanced ? std::max(0, s.TopMargin) : 0;
        return m.right >= wantRight && m.bottom >= wantBottom;
    };
    // The largest stored size that fits: a larger font never needs less room.
    constexpr int64_t kLargest = 4000;  // about 3000 points
    std::optional<int64_t> best;
    for (bool balanced : {true, false}) {
        // The search needs a lower bound that fits. If size 1 fails the balanced test, the loop
        // moves on to the weaker one.
        if (!fits(1, balanced)) continue;
        int64_t low = 1, high = kLargest;
        if (fits(high, balanced)) {
            low = high;
        } else {
            // Here `low` fits and `high` does not, and each step keeps it so; when they are
            // neighbours, `low` is the largest size that fits. From 1 and 4000 the first trial is
            // 2000.
            while (high - low > 1) {
                const int64_t mid = low + (high - low) / 2;
                (fits(mid, balanced) ? low : high) = mid;
            }
        }
        best = low;
        // A balanced size is taken even if the weaker test would allow a larger one.
        break;
    }
    if (!best) {
        // `style` was never written, but the trials changed the font in PrinterDC, so the
        // original's fonts are made again.
        RebuildStyleFonts(device, original);
        return false;
    }
    style = sized(*best);
    RebuildStyleFonts(device, style);
    return true;
}

std::unique_ptr<DeviceContext> CreatePrinterContext(PrinterService& printers,
                                                    std::string_view deviceName,
                                                    const PrinterSettings& settings) {
    std::string entry = printers.GetProfileString(kDevicesSection, deviceName, "", 64);
    std::vector<std::string> parts = SplitCommas(entry);
    // A missing part becomes an empty string, and the service is still asked. An entry
    // "winspool,LPT1:,15,45" gives driver "winspool" and port "LPT1:".
    std::string driver = parts.size() > 0 ? parts[0] : std::string();
    std::string port = parts.size() > 1 ? parts[1] : std::string();
    return printers.CreateDC(driver, deviceName, port, settings);
}

}  // namespace lumeko
