// A device context that draws nothing and records every operation in device coordinates, with
// a deterministic font, so that the page engine can be tested and inspected without a window.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/device.h"

namespace lumeko {

// One recorded operation. Which fields carry meaning depends on the kind (see FormatOp).
struct RecordedOp {
    enum class Kind { StartDoc, StartPage, EndPage, EndDoc, AbortDoc, Text, Line, Rect, RoundRect };
    Kind kind = Kind::Text;
    int v[6] = {};           // Text: x y; Line: x1 y1 x2 y2; Rect: l t r b; RoundRect: l t r b ew eh
    std::string text;        // StartDoc: the document name; Text: the characters' bytes (CharsToBytes)
    std::u32string chars;    // Text: the characters
    uint8_t charSet = kShiftJisCharSet;  // Text: the selected font's character set (how it lists)
    int fontHeight = 0;      // Text: the selected font's device height, as the font was made
    int penWidth = 0;        // Line, Rect, RoundRect: the selected pen's width (0: default pen)
    Brush brush = Brush::White;  // Rect, RoundRect: the brush they were filled with (not listed)
    bool justified = false;  // Text: justification was set for the call
    int justifyExtra = 0;
    int justifyBreaks = 0;
    bool operator==(const RecordedOp&) const = default;
};

// The listing form of one operation, as lumeko-inspect draw prints it:
//   StartDoc "NAME" | StartPage | EndPage | EndDoc | AbortDoc
//   Text X Y H "TEXT"[ justify EXTRA BREAKS]   (TEXT as QuoteChars writes the characters)
//   Line X1 Y1 X2 Y2 W | Rect L T R B W | RoundRect L T R B EW EH W
std::string FormatOp(const RecordedOp& op);
// All operations, one line each, every line ending in "\n".
std::string FormatRecording(const std::vector<RecordedOp>& ops);

// The recording device. Its font: a font made with device height h (a = |h|) gives every
// character of one cell a width of a / 2, every character of two cells a width of a and a
// character without cells none; the height of any text, also the empty one, is a. The device's own font (nothing selected) has height 0.
// Justification widens the blanks of the text calls that follow it; the blanks a TextOut draws
// use up the remainder that goes to the first ones, a TextExtent leaves it alone.
class RecordingDevice final : public DeviceContext {
public:
    explicit RecordingDevice(int dpiX = 600, int dpiY = 600, int horzSizeMM = 210,
                             int vertSizeMM = 297);
    ~RecordingDevice() override;
    RecordingDevice(const RecordingDevice&) = delete;
    RecordingDevice& operator=(const RecordingDevice&) = delete;

    void SetResolution(int dpiX, int dpiY) { dpiX_ = dpiX, dpiY_ = dpiY; }
    void SetSize(int horzSizeMM, int vertSizeMM) { horzMM_ = horzSizeMM, vertMM_ = vertSizeMM; }
    // What StartDoc returns (> 0 success, as the spooler does); for tests of failing jobs.
    void SetStartDocResult(int result) { startDocResult_ = result; }
    // Whether the device stands for a printer that writes a job into one file.
    void SetOneFilePerJob(bool one) { oneFilePerJob_ = one; }
    bool OneFilePerJob() const override { return oneFilePerJob_; }
    // Texts that the device takes for characters no font has: the text calls that meet one
    // count it.
    void SetUndrawable(std::vector<TextString> texts) { undrawable_ = std::move(texts); }
    size_t UndrawableChars() const override { return met_.size(); }
    void ForgetUndrawableChars() override { met_.clear(); }
    void NoteText(TextView text) override { NoteUndrawable(text); }
    bool NotesText() const override { return !undrawable_.empty(); }

    // The operations recorded so far. Several devices may share one log (ShareLog), so that a
    // test sees the documents of a printer context that was replaced in between.
    const std::vector<RecordedOp>& Ops() const { return *log_; }
    std::vector<std::string> Lines() const;  // FormatOp of each operation
    std::string Listing() const { return FormatRecording(*log_); }
    void Clear() { log_->clear(); }
    std::shared_ptr<std::vector<RecordedOp>> Log() const { return log_; }
    void ShareLog(std::shared_ptr<std::vector<RecordedOp>> log) { log_ = std::move(log); }

    // Resource bookkeeping, to catch leaks and misuse in tests: fonts and pens made by this
    // device that still exist, and how often a font or pen was destroyed while selected (the
    // device then falls back to its own).
    int LiveFonts() const;
    int LivePens() const;
    int Misuses() const;
    // The justification currently set (extra, breaks), (0, 0) when off.
    std::pair<int, int> Justification() const { return {justifyExtra_, justifyBreaks_}; }
    // The clipping rectangle, none when the whole device may be drawn on.
    struct ClipBox { int left, top, right, bottom; };
    std::optional<ClipBox> Clip() const { return clip_; }
    Brush SelectedBrush() const { return brush_; }
    DevicePen* SelectedPen() const;

    int DpiX() const override { return dpiX_; }
    int DpiY() const override { return dpiY_; }
    int HorzSizeMM() const override { return horzMM_; }
    int VertSizeMM() const override { return vertMM_; }

    Extent TextExtent(TextView text) override;
    // Its fonts draw every character but those given here (none unless a test says so).

    std::unique_ptr<DeviceFont> CreateFont(const LogFont& lf) override;
    DeviceFont* SelectFont(DeviceFont* font) override;
    DeviceFont* SelectedFont() const override;

    std::unique_ptr<DevicePen> CreatePen(int width) override;
    DevicePen* SelectPen(DevicePen* pen) override;
    Brush SelectBrush(Brush brush) override;

    void TextOut(int x, int y, TextView text) override;
    void SetTextJustification(int extra, int breaks) override;

    void Line(int x1, int y1, int x2, int y2) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                   int ellipseHeight) override;

    void SetClipRect(int left, int top, int right, int bottom) override;
    void ClearClip() override;

    int StartDoc(std::string_view name) override;
    int StartPage() override;
    int EndPage() override;
    int EndDoc() override;
    int AbortDoc() override;

    struct Tracker;  // shared with the fonts and pens, which may outlive the device

private:
    RecordedOp& Add(RecordedOp::Kind kind);
    int PenWidth() const;

    int dpiX_, dpiY_, horzMM_, vertMM_;
    int startDocResult_ = 1;
    bool oneFilePerJob_ = false;
    std::shared_ptr<std::vector<RecordedOp>> log_;
    std::shared_ptr<Tracker> tracker_;
    Brush brush_ = Brush::White;
    int justifyExtra_ = 0;
    int justifyBreaks_ = 0;
    int justifyUsed_ = 0;  // blanks drawn since the justification was set
    std::optional<ClipBox> clip_;
    std::vector<TextString> undrawable_;
    std::set<TextString> met_;
    void NoteUndrawable(TextView text);
};

// The extent of characters in the recording device's font of device height `height`, with
// `extra` units spread over `breaks` blanks (0, 0: none): every blank gets extra / breaks, the
// first |extra mod breaks| blanks since the justification was set one unit more, of which
// `used` went to the blanks of earlier text calls. Shared with the device so that tests and
// tools can compute expected positions the same way.
Extent RecordingTextExtent(TextView text, int height, int extra = 0, int breaks = 0, int used = 0);
// The blanks of the characters that justification widens.
int RecordingBlankCount(TextView text);

}  // namespace lumeko
