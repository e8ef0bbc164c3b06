// The device-context interface: what the page engine measures and draws on, whatever the
// target (printer, PDF file, preview widget, image, or the recording device of the tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/logfont.h"
#include "platform/text_char.h"

namespace lumeko {

struct Extent {
    int cx = 0;
    int cy = 0;
    bool operator==(const Extent&) const = default;
};

// Measures characters in the font currently selected. The row builder needs only this.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The extent of the characters as one text call would draw them.
    virtual Extent TextExtent(TextView text) = 0;
};

// A font made for one device. Released by destroying it; a font must not be destroyed while
// it is selected (select the previous one back first, as FontSelection does).
class DeviceFont {
public:
    virtual ~DeviceFont() = default;
    // The record the font was made from; lfHeight is the device height it was made with.
    virtual const LogFont& Record() const = 0;
    // Why the font cannot print, naming its face: the face is installed only in a form the
    // devices can neither draw nor embed (e.g. "Nimbus Mono PS (Type 1)"); "" when it can.
    virtual std::string Unusable() const { return {}; }
};

// A solid black pen of a width in device units (0 draws the thinnest line the device has).
class DevicePen {
public:
    virtual ~DevicePen() = default;
    virtual int Width() const = 0;
};

enum class Brush { White, LightGrey, Black, Hollow };

class DeviceContext : public TextMeasurer {
public:
    // Resolution in dots per inch (LOGPIXELSX, LOGPIXELSY) and printable size in millimetres
    // (HORZSIZE, VERTSIZE).
    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;
    virtual int HorzSizeMM() const = 0;
    virtual int VertSizeMM() const = 0;

    // Fonts: lf.lfHeight is the device height (negative: character height, positive: cell
    // height). Select returns the font that was selected before (nullptr: the device's own).
    virtual std::unique_ptr<DeviceFont> CreateFont(const LogFont& lf) = 0;
    virtual DeviceFont* SelectFont(DeviceFont* font) = 0;
    virtual DeviceFont* SelectedFont() const = 0;

    // Pens and brushes; Select returns the one selected before (nullptr: the default pen of
    // width 0).
    virtual std::unique_ptr<DevicePen> CreatePen(int width) = 0;
    virtual DevicePen* SelectPen(DevicePen* pen) = 0;
    virtual Brush SelectBrush(Brush brush) = 0;

    // Characters at a point: (x, y) is the top-left corner of the first character's cell. Each
    // character is drawn as itself (raw bytes and pairs as the CP932 text they stand for); a
    // character of two cells that CP932 lacks takes the advance of a full-width character.
    virtual void TextOut(int x, int y, TextView text) = 0;
    // Spreads extra device units over the blanks (U+0020) of the following text calls, the
    // first (extra mod breaks) blanks getting one unit more; (0, 0) turns it off.
    virtual void SetTextJustification(int extra, int breaks) = 0;

    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                           int ellipseHeight) = 0;

    // Clipping to a rectangle, and back to the whole device.
    virtual void SetClipRect(int left, int top, int right, int bottom) = 0;
    virtual void ClearClip() = 0;

    // Print documents; each returns > 0 on success and <= 0 on failure, as the print spooler
    // does. Devices that are not printers accept them and do nothing.
    virtual int StartDoc(std::string_view name) = 0;
    virtual int StartPage() = 0;
    virtual int EndPage() = 0;
    virtual int EndDoc() = 0;
    virtual int AbortDoc() = 0;
    // Whether a job's documents land in one file with no paper to turn or sort (the built-in
    // PDF printer): the print job then writes its copies and both sides into one document,
    // pages in reading order. Paper printers and other devices say false.
    virtual bool OneFilePerJob() const { return false; }

    // Characters that no installed font has, met by the text calls (measured or drawn) since
    // the last ForgetUndrawableChars: how many different ones. The devices draw them as a
    // placeholder; the job tells the user once per document. Devices without fonts have none.
    virtual size_t UndrawableChars() const { return 0; }
    virtual void ForgetUndrawableChars() {}
    // The characters of a text the engine lays out without drawing it (the counting pass), as
    // a text call in the selected font would meet them: only counted, never drawn.
    virtual void NoteText(TextView) {}
    // Whether NoteText takes anything from the text, so that a pass that draws nothing may
    // leave it out (and the characters of its rows undecoded) when not.
    virtual bool NotesText() const { return true; }
};

// A device that passes every call on to another: the base of a device that watches or adds
// to some of the calls, which overrides only those.
class ForwardingDevice : public DeviceContext {
public:
    explicit ForwardingDevice(DeviceContext& inner) : inner_(inner) {}

    Extent TextExtent(TextView text) override { return inner_.TextExtent(text); }
    int DpiX() const override { return inner_.DpiX(); }
    int DpiY() const override { return inner_.DpiY(); }
    int HorzSizeMM() const override { return inner_.HorzSizeMM(); }
    int VertSizeMM() const override { return inner_.VertSizeMM(); }
    std::unique_ptr<DeviceFont> CreateFont(const LogFont& lf) override { return inner_.CreateFont(lf); }
    DeviceFont* SelectFont(DeviceFont* font) override { return inner_.SelectFont(font); }
    DeviceFont* SelectedFont() const override { return inner_.SelectedFont(); }
    std::unique_ptr<DevicePen> CreatePen(int width) override { return inner_.CreatePen(width); }
    DevicePen* SelectPen(DevicePen* pen) override { return inner_.SelectPen(pen); }
    Brush SelectBrush(Brush brush) override { return inner_.SelectBrush(brush); }
    void TextOut(int x, int y, TextView text) override { inner_.TextOut(x, y, text); }
    void SetTextJustification(int extra, int breaks) override { inner_.SetTextJustification(extra, breaks); }
    void Line(int x1, int y1, int x2, int y2) override { inner_.Line(x1, y1, x2, y2); }
    void Rectangle(int l, int t, int r, int b) override { inner_.Rectangle(l, t, r, b); }
    void RoundRect(int l, int t, int r, int b, int w, int h) override { inner_.RoundRect(l, t, r, b, w, h); }
    void SetClipRect(int l, int t, int r, int b) override { inner_.SetClipRect(l, t, r, b); }
    void ClearClip() override { inner_.ClearClip(); }
    int StartDoc(std::string_view name) override { return inner_.StartDoc(name); }
    int StartPage() override { return inner_.StartPage(); }
    int EndPage() override { return inner_.EndPage(); }
    int EndDoc() override { return inner_.EndDoc(); }
    int AbortDoc() override { return inner_.AbortDoc(); }
    bool OneFilePerJob() const override { return inner_.OneFilePerJob(); }
    size_t UndrawableChars() const override { return inner_.UndrawableChars(); }
    void ForgetUndrawableChars() override { inner_.ForgetUndrawableChars(); }
    void NoteText(TextView text) override { inner_.NoteText(text); }
    bool NotesText() const override { return inner_.NotesText(); }

protected:
    DeviceContext& Inner() const { return inner_; }

private:
    DeviceContext& inner_;
};

// Selects a font for the length of a scope and restores the previous one.
class FontSelection {
public:
    FontSelection(DeviceContext& dc, DeviceFont* font) : dc_(dc), previous_(dc.SelectFont(font)) {}
    ~FontSelection() { dc_.SelectFont(previous_); }
    FontSelection(const FontSelection&) = delete;
    FontSelection& operator=(const FontSelection&) = delete;

private:
    DeviceContext& dc_;
    DeviceFont* previous_;
};

// Selects a pen for the length of a scope and restores the previous one.
class PenSelection {
public:
    PenSelection(DeviceContext& dc, DevicePen* pen) : dc_(dc), previous_(dc.SelectPen(pen)) {}
    ~PenSelection() { dc_.SelectPen(previous_); }
    PenSelection(const PenSelection&) = delete;
    PenSelection& operator=(const PenSelection&) = delete;

private:
    DeviceContext& dc_;
    DevicePen* previous_;
};

// Selects a brush for the length of a scope and restores the previous one.
class BrushSelection {
public:
    BrushSelection(DeviceContext& dc, Brush brush) : dc_(dc), previous_(dc.SelectBrush(brush)) {}
    ~BrushSelection() { dc_.SelectBrush(previous_); }
    BrushSelection(const BrushSelection&) = delete;
    BrushSelection& operator=(const BrushSelection&) = delete;

private:
    DeviceContext& dc_;
    Brush previous_;
};

// Product of the first two arguments divided by the third, rounded to the nearest integer
// (halves away from zero); -1 when the divisor is 0, as the Win32 operation of that name.
int MulDiv(int number, int numerator, int denominator);

}  // namespace lumeko
