// The recording device: operations kept as a list in device coordinates, fonts with widths
// that follow from their height alone.
#include "platform/recording_device.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/codec_chars.h"
#include "platform/quote.h"
#include "platform/saturate.h"

namespace lumeko {

// Fonts and pens report their end here, so that the device can tell leaks and fonts destroyed
// while selected; held shared because a font may outlive the device that made it.
struct RecordingDevice::Tracker {
    int liveFonts = 0;
    int livePens = 0;
    int misuses = 0;
    // Both pointers are non-owning, and null stands for the device's own font or pen. They live
    // here and not in the device so that a font or pen can clear them from its destructor.
    DeviceFont* selectedFont = nullptr;
    DevicePen* selectedPen = nullptr;
};

namespace {


class RecordingFont final : public DeviceFont {
public:
    RecordingFont(const LogFont& lf, std::shared_ptr<RecordingDevice::Tracker> tracker)
        : lf_(lf), tracker_(std::move(tracker)) {
        // The parameter has been moved from by now, so the count must go through the member.
        ++tracker_->liveFonts;
    }
    ~RecordingFont() override;
    const LogFont& Record() const override { return lf_; }

private:
    LogFont lf_;
    // Shared ownership keeps the counters valid in the destructor even when the device went first.
    std::shared_ptr<RecordingDevice::Tracker> tracker_;
};

class RecordingPen final : public DevicePen {
public:
    RecordingPen(int width, std::shared_ptr<RecordingDevice::Tracker> tracker)
        : width_(width), tracker_(std::move(tracker)) {
        ++tracker_->livePens;
    }
    ~RecordingPen() override;
    int Width() const override { return width_; }

private:
    int width_;
    std::shared_ptr<RecordingDevice::Tracker> tracker_;
};

}  // namespace

// A selected font or pen that goes away would leave the device drawing with a dangling
// object; the device falls back to its own and counts the misuse instead.
RecordingFont::~RecordingFont() {
    --tracker_->liveFonts;
    if (tracker_->selectedFont == this) {
        ++tracker_->misuses;
        tracker_->selectedFont = nullptr;
    }
}

// Works as for fonts; once the pointer is null, PenWidth() reports 0 for the shapes that follow.
RecordingPen::~RecordingPen() {
    --tracker_->livePens;
    if (tracker_->selectedPen == this) {
        ++tracker_->misuses;
        tracker_->selectedPen = nullptr;
    }
}

// Sums the cell widths, then adds the share of the justification that falls on this text's blanks.
// With height 20, "a b c" and 7 over 2: 5 * 10 = 50, base 3 for two blanks is 6, the remainder
// adds 1, total 57.
Extent RecordingTextExtent(TextView text, int height, int extra, int breaks, int used) {
    // Widened before taking the absolute value, since the lowest int has no positive counterpart
    // in int.
    int64_t a = std::llabs(static_cast<int64_t>(height));
    int64_t cx = 0;
    int64_t blanks = 0;
    for (TextChar c : text) {
        const int cells = CharCells(c);
        // The halving truncates per character, not on the sum: at height 33 two one-cell
        // characters give 16 + 16 = 32, not 33.
        cx += cells == 2 ? a : cells == 1 ? a / 2 : 0;
        if (c == kBlankChar) ++blanks;
    }
    // A positive `breaks` is required for the division below.
    if (breaks > 0 && extra != 0 && blanks > 0) {
        // Every blank gets extra / breaks; the first |extra mod breaks| blanks since the
        // justification was set (`used` of them drawn already) one unit more, in the
        // direction of extra.
        int64_t base = extra / breaks;
        // Division truncates towards zero and the remainder keeps the sign of `extra`: -7 over 2
        // gives base -3 and remainder -1. Its magnitude counts blanks here, and the sign returns
        // when the width is adjusted.
        int64_t rest = std::llabs(static_cast<int64_t>(extra % breaks));
        // Zero or negative once earlier calls have drawn enough blanks to use the remainder up.
        int64_t left = rest - (used > 0 ? used : 0);
        // The smaller of this text's blanks and the units left. With 8 over 3 (base 2, remainder
        // 2) and one blank already drawn, three blanks get 3 * 2 + 1 = 7.
        int64_t more = left <= 0 ? 0 : (blanks < left ? blanks : left);
        // The share is per blank and not capped at `extra`: 7 over 2 with three blanks adds 3 * 3
        // + 1 = 10.
        cx += base * blanks + (extra < 0 ? -1 : 1) * more;
    }
    return Extent{ClampToInt(cx), ClampToInt(a)};
}

// Counts by the same test as RecordingTextExtent, so that the blanks a TextOut uses up match those
// a measurement widens. The count stops at the largest int.
int RecordingBlankCount(TextView text) {
    int blanks = 0;
    for (TextChar c : text)
        if (c == kBlankChar && blanks < std::numeric_limits<int>::max()) ++blanks;
    return blanks;
}

std::string FormatOp(const RecordedOp& op) {
    // Writes the first `count` entries of v, each with a leading space, so the result can follow
    // the operation's name directly. `count` must not exceed the six entries of v.
    auto ints = [&](int count) {
        std::string s;
        for (int i = 0; i < count; ++i) {
            s += ' ';
            s += std::to_string(op.v[i]);
        }
        return s;
    };
    switch (op.kind) {
        case RecordedOp::Kind::StartDoc: return "StartDoc " + Quote(op.text);
        case RecordedOp::Kind::StartPage: return "StartPage";
        case RecordedOp::Kind::EndPage: return "EndPage";
        case RecordedOp::Kind::EndDoc: return "EndDoc";
        case RecordedOp::Kind::AbortDoc: return "AbortDoc";
        case RecordedOp::Kind::Text: {
            // The listing is built from the characters and their character set; op.text is not
            // used for this kind.
            std::string s = "Text" + ints(2) + " " + std::to_string(op.fontHeight) + " " +
                            QuoteChars(op.chars, op.charSet);
            if (op.justified)
                s += " justify " + std::to_string(op.justifyExtra) + " " +
                     std::to_string(op.justifyBreaks);
            return s;
        }
        case RecordedOp::Kind::Line: return "Line" + ints(4) + " " + std::to_string(op.penWidth);
        case RecordedOp::Kind::Rect: return "Rect" + ints(4) + " " + std::to_string(op.penWidth);
        case RecordedOp::Kind::RoundRect:
            return "RoundRect" + ints(6) + " " + std::to_string(op.penWidth);
    }
    // Reached only by a kind outside the enumeration, since every enumerator returns above.
    return "";
}

std::string FormatRecording(const std::vector<RecordedOp>& ops) {
    std::string out;
    for (const RecordedOp& op : ops) {
        out += FormatOp(op);
        out += '\n';
    }
    return out;
}

RecordingDevice::RecordingDevice(int dpiX, int dpiY, int horzSizeMM, int vertSizeMM)
    : dpiX_(dpiX),
      dpiY_(dpiY),
      horzMM_(horzSizeMM),
      vertMM_(vertSizeMM),
      log_(std::make_shared<std::vector<RecordedOp>>()),
      tracker_(std::make_shared<Tracker>()) {}

// Fonts and pens that outlive the device must not report a misuse against it.
RecordingDevice::~RecordingDevice() {
    // With both pointers null, the destructors of surviving fonts and pens only lower the live
    // counts.
    tracker_->selectedFont = nullptr;
    tracker_->selectedPen = nullptr;
}

std::vector<std::string> RecordingDevice::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(log_->size());
    for (const RecordedOp& op : *log_) lines.push_back(FormatOp(op));
    return lines;
}

int RecordingDevice::LiveFonts() const { return tracker_->liveFonts; }
int RecordingDevice::LivePens() const { return tracker_->livePens; }
int RecordingDevice::Misuses() const { return tracker_->misuses; }

// Passes the blanks used so far without changing them, so a text measured just before it is drawn
// gets the width that drawing will have.
Extent RecordingDevice::TextExtent(TextView text) {
    DeviceFont* font = tracker_->selectedFont;
    return RecordingTextExtent(text, font ? font->Record().lfHeight : 0, justifyExtra_,
                               justifyBreaks_, justifyUsed_);
}

int64_t RecordingDevice::CountUndrawable(TextView text) {
    int64_t count = 0;
    for (TextChar c : text)
        if (missing_.find(CharValue(c)) != std::u32string::npos) ++count;
    return count;
}

// The caller owns the font; it takes effect only once SelectFont is given it.
std::unique_ptr<DeviceFont> RecordingDevice::CreateFont(const LogFont& lf) {
    return std::make_unique<RecordingFont>(lf, tracker_);
}

// Returns the previous selection so that the caller can restore it; null goes back to the device's
// own font. Ownership stays with the caller.
DeviceFont* RecordingDevice::SelectFont(DeviceFont* font) {
    DeviceFont* previous = tracker_->selectedFont;
    tracker_->selectedFont = font;
    return previous;
}

DeviceFont* RecordingDevice::SelectedFont() const { return tracker_->selectedFont; }

std::unique_ptr<DevicePen> RecordingDevice::CreatePen(int width) {
    return std::make_unique<RecordingPen>(width, tracker_);
}

DevicePen* RecordingDevice::SelectPen(DevicePen* pen) {
    DevicePen* previous = tracker_->selectedPen;
    tracker_->selectedPen = pen;
    return previous;
}

Brush RecordingDevice::SelectBrush(Brush brush) {
    Brush previous = brush_;
    brush_ = brush;
    return previous;
}

// The reference points into the log's vector and holds only until the next operation is added, so
// each caller fills it in at once.
RecordedOp& RecordingDevice::Add(RecordedOp::Kind kind) {
    log_->emplace_back();
    log_->back().kind = kind;
    return log_->back();
}

// Copied into each shape as it is drawn, so the record stays right after the pen is changed or
// destroyed.
int RecordingDevice::PenWidth() const {
    return tracker_->selectedPen ? tracker_->selectedPen->Width() : 0;
}

DevicePen* RecordingDevice::SelectedPen() const { return tracker_->selectedPen; }

void RecordingDevice::TextOut(int x, int y, TextView text) {
    RecordedOp& op = Add(RecordedOp::Kind::Text);
    op.v[0] = x;
    op.v[1] = y;
    // The operation keeps its own copy, as the view's characters may not outlast the call.
    op.chars = TextString(text);
    // The device's own font lists its text as CP932, as most text is.
    op.charSet = tracker_->selectedFont ? tracker_->selectedFont->Record().lfCharSet : kShiftJisCharSet;
    op.text = CharsToBytes(text, op.charSet);
    op.fontHeight = tracker_->selectedFont ? tracker_->selectedFont->Record().lfHeight : 0;
    if (justifyExtra_ != 0 && justifyBreaks_ > 0) {
        op.justified = true;
        op.justifyExtra = justifyExtra_;
        op.justifyBreaks = justifyBreaks_;
        // The blanks drawn use the remainder of the justification up; measuring does not.
        int64_t used = static_cast<int64_t>(justifyUsed_) + RecordingBlankCount(text);
        // After 7 over 2, drawing one blank makes this 1, which uses up the remainder of 1; later
        // blanks then get 3 each. The sum is formed in 64 bits so that it cannot overflow before
        // it is clamped.
        justifyUsed_ = ClampToInt(used);
    }
}

// Setting the same values again also restarts the remainder: with 7 over 2 the next blank gets 4
// units again.
void RecordingDevice::SetTextJustification(int extra, int breaks) {
    // No extra space, or no blanks to spread it over, is the same as switching it off.
    justifyUsed_ = 0;
    if (extra == 0 || breaks <= 0) {
        justifyExtra_ = 0;
        justifyBreaks_ = 0;
        return;
    }
    justifyExtra_ = extra;
    justifyBreaks_ = breaks;
}

void RecordingDevice::Line(int x1, int y1, int x2, int y2) {
    RecordedOp& op = Add(RecordedOp::Kind::Line);
    // The order must match the one in which FormatOp lists v; corners are kept as given, without
    // sorting.
    op.v[0] = x1, op.v[1] = y1, op.v[2] = x2, op.v[3] = y2;
    op.penWidth = PenWidth();
}

void RecordingDevice::Rectangle(int left, int top, int right, int bottom) {
    RecordedOp& op = Add(RecordedOp::Kind::Rect);
    op.v[0] = left, op.v[1] = top, op.v[2] = right, op.v[3] = bottom;
    op.penWidth = PenWidth();
    // Kept with the operation because the listing does not show it; tests read it through Ops().
    op.brush = brush_;
}

void RecordingDevice::RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                                int ellipseHeight) {
    RecordedOp& op = Add(RecordedOp::Kind::RoundRect);
    op.v[0] = left, op.v[1] = top, op.v[2] = right, op.v[3] = bottom;
    op.v[4] = ellipseWidth, op.v[5] = ellipseHeight;
    op.penWidth = PenWidth();
    op.brush = brush_;
}

// Only kept for Clip() to report: the drawing calls do not consult it, so operations outside the
// rectangle are still recorded, and the log gets no entry for the clip itself.
void RecordingDevice::SetClipRect(int left, int top, int right, int bottom) {
    clip_ = ClipBox{left, top, right, bottom};
}

void RecordingDevice::ClearClip() { clip_.reset(); }

// The start is logged before the result is returned, so a job set to fail still appears in the
// log.
int RecordingDevice::StartDoc(std::string_view name) {
    Add(RecordedOp::Kind::StartDoc).text = std::string(name);
    return startDocResult_;
}

// This and the calls below succeed whatever came before; the order of document and page calls is
// recorded, not checked.
int RecordingDevice::StartPage() {
    Add(RecordedOp::Kind::StartPage);
    return 1;
}

int RecordingDevice::EndPage() {
    Add(RecordedOp::Kind::EndPage);
    return 1;
}

int RecordingDevice::EndDoc() {
    Add(RecordedOp::Kind::EndDoc);
    return 1;
}

// Adds an entry and leaves the aborted document's earlier operations in the log.
int RecordingDevice::AbortDoc() {
    Add(RecordedOp::Kind::AbortDoc);
    return 1;
}

}  // namespace lumeko
