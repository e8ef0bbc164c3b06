// Device state, the conversions between style units and device units for the printer and the
// preview, the character cell, the text and header/footer fonts at device size, and the
// derived bottom and right margins.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device.h"
#include "platform/printers.h"
#include "platform/ui.h"
#include "model/style.h"

namespace lumeko {

// The printer text font: the font selected into the printer device context and the font it
// replaced there, so that it can be put back before the font is made again or deleted.
struct PrinterFontHolder {
    DeviceContext* dc = nullptr;  // the context the font is selected into
    std::unique_ptr<DeviceFont> font;
    DeviceFont* replaced = nullptr;
};

// The one description of the output device. Part of the program's context, always in the
// printer's mode; the printer setup fills the printer values, the main window the screen
// value. A preview paint measures and draws with a copy of it in the preview's mode, at the
// zoom of the paint (PreviewDevice).
struct DeviceState {
    // Replace PrinterDC through ReplacePrinterContext, which first takes the text font out.
    std::unique_ptr<DeviceContext> PrinterDC;
    std::string DeviceName;  // at most 63 bytes
    int32_t PrinterDpiX = 300;
    int32_t PrinterDpiY = 300;
    int32_t PaperWidthMM = 0;
    int32_t PaperHeightMM = 0;
    int32_t ScreenDpiY = 96;  // the unit of the font heights stored in a style
    // Empty in the printer's mode; in the preview's mode the zoom of the paint in progress, in
    // preview pixels per 2 mm. The zoom itself is kept in the application state (ScaleNumber).
    std::optional<int32_t> PreviewScale;
    // Header (0) and footer (1) font heights in device units, for the printer (0) and the
    // preview (1); refreshed by MeasureHeaderFooterFont only.
    int32_t HeaderFooterHeightCache[2][2] = {};
    PrinterFontHolder PrinterTextFont;

    DeviceState() = default;
    DeviceState(DeviceState&&) = default;
    DeviceState& operator=(DeviceState&&) = delete;
    // Puts the font the text font replaced back into PrinterDC before both go.
    ~DeviceState();

    bool PreviewMode() const { return PreviewScale.has_value(); }
};

// The device as a preview paint at `scale` sees it: the printer's values (resolution, paper,
// name, screen resolution, the measured header and footer heights) in the preview's mode,
// without the printer device context and its font, which stay with `printer`.
DeviceState PreviewDevice(const DeviceState& printer, int32_t scale);

// Deletes the printer text font, after selecting back what it replaced (when it is still in
// the current PrinterDC), then installs the new printer device context (which may be none).
void ReplacePrinterContext(DeviceState& device, std::unique_ptr<DeviceContext> dc);
// Takes the printer text font out of PrinterDC and deletes it.
void ReleasePrinterTextFont(DeviceState& device);

// Style units to device units: printer dots from the printer resolution, or preview pixels at
// PreviewScale / 2 pixels per millimetre in the preview's mode. Divisions truncate toward
// zero; results beyond the int range are clamped.
int MmToDeviceX(const DeviceState& device, int mm);
int MmToDeviceY(const DeviceState& device, int mm);
int TenthMmToDeviceY(const DeviceState& device, int tenths);
// Printer dots to millimetres (in both modes the printer's resolution); checks the resolution
// first.
int DeviceToMmX(DeviceState& device, Ui& ui, int dots);
int DeviceToMmY(DeviceState& device, Ui& ui, int dots);

// A printer reporting a resolution of 0 (or less) gets the message "プリンタの解像度が不正です"
// once and 300 x 300 dots per inch from then on.
void CheckPrinterResolution(DeviceState& device, Ui& ui);
extern const char kBadResolutionMessage[];  // CP932

// The 64-byte measuring samples (CP932 for the Shift-JIS one).
extern const char kShiftJisSample[];
extern const char kSingleByteSample[];

// One half-width cell of the font selected in dc: the sample matching TextFont's character
// set measured over its 64 bytes, cx / 64 and cy.
int CellWidth(TextMeasurer& dc, const StyleValues& style);
int CellHeight(TextMeasurer& dc, const StyleValues& style);
// The width of a row of `cells` half-width cells (six more with LineNumber); letter spacing
// in printer dots after every cell but the last, only when printing and not justifying.
int LineWidth(TextMeasurer& dc, const StyleValues& style, const DeviceState& device, int cells,
              int letterSpace);
// The distance from one row to the next: CellHeight + LineSpace.
int LinePitch(TextMeasurer& dc, const StyleValues& style, const DeviceState& device);

// Font heights in device units from a height stored in the style (screen units), for the
// current mode, without rounding: the header and footer fonts are made with this.
int DeviceFontHeight(const DeviceState& device, int storedHeight);
// The text font's height on the printer (rounded to even toward negative heights) and in the
// preview at the zoom of the preview's mode (rounded to even toward positive heights).
int PrinterTextFontHeight(const DeviceState& device, const StyleValues& style);
int PreviewTextFontHeight(const DeviceState& device, const StyleValues& style);

// Makes TextFont at printer size and selects it into PrinterDC, putting back and deleting the
// one made before. Does nothing without a PrinterDC. The style's record is left unchanged.
void SelectPrinterTextFont(DeviceState& device, const StyleValues& style);
// TextFont at preview size (the device in the preview's mode), made on dc; the preview
// painter selects and deletes it.
std::unique_ptr<DeviceFont> MakePreviewTextFont(DeviceContext& dc, const StyleValues& style,
                                                const DeviceState& device);

// Measures the header (which 0) or footer (any other value) font at the current mode's size on
// dc, stores the height in the cache slot of the mode and returns it.
int MeasureHeaderFooterFont(DeviceContext& dc, const StyleValues& style, DeviceState& device,
                            int which);
// The cached height for the current mode; no measuring.
int HeaderFooterHeight(const DeviceState& device, int which);

// The bottom margin in millimetres that the other values leave (may be negative): top margin,
// lines per column, line spacing in tenths of a millimetre, gap between stacked halves.
int ComputeBottomMargin(TextMeasurer& dc, const StyleValues& style, DeviceState& device, Ui& ui,
                        int top, int lines, int lineSpace, int gap);
// The right margin in millimetres: left margin, characters per line, letter spacing in dots,
// column setting as in Dangumi, gap between columns in millimetres.
int ComputeRightMargin(TextMeasurer& dc, const StyleValues& style, DeviceState& device, Ui& ui,
                       int left, int width, int letterSpace, int cols, int gap);

// Both derived margins of the style's own values, right then bottom, as the preview's even
// sheets and the print job's mirrored margins use them.
struct DerivedMargins {
    int right = 0;
    int bottom = 0;
};
DerivedMargins ComputeStyleMargins(TextMeasurer& dc, const StyleValues& style, DeviceState& device,
                                   Ui& ui);

// Fit to paper: the largest text font (and, in proportion to it, letter and line spacing) at
// which the style's characters per line and lines per page fit on the paper of PrinterDC.
// The text keeps its top and left margins; the margins it leaves opposite them must be at
// least as wide (the page looks balanced), or, where no size leaves that much, at least 0.
// Sizes are the stored heights the record can hold; the sign of lfHeight (character or cell
// height) is kept. On success the style's TextFont, LetterSpace and LineSpace are changed and
// the printer fonts made again for them; without a PrinterDC, or when even the smallest size
// does not fit, nothing changes. Returns whether it fitted.
bool FitStyleToPaper(DeviceState& device, Ui& ui, StyleValues& style);

// The printer fonts of the style made again: the text font selected into PrinterDC and the
// header and footer heights measured on it. Does nothing without a PrinterDC.
void RebuildStyleFonts(DeviceState& device, const StyleValues& style);

// Makes a printer device context: reads the printer's `devices` profile entry (at most 63
// bytes, "" when missing), splits it at commas into driver and port (further parts ignored)
// and lets the printer service make the context from them, the device name and the settings
// record. None when the service cannot.
std::unique_ptr<DeviceContext> CreatePrinterContext(PrinterService& printers,
                                                    std::string_view deviceName,
                                                    const PrinterSettings& settings);

}  // namespace lumeko
