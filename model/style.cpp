// Defaults and the change test of the style record.
#include "model/style.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <string>

#include "model/style_fields.h"
#include "platform/codec.h"

namespace lumeko {

// Supplies the default style values, tells whether the working copy differs from the saved one,
// puts codes outside their range back to defaults, and reads and writes the fixed text fields. The
// change test walks kStyleFields and kFontFields and reads both copies by byte offset, so a value
// takes part in it through its table row. FullText and SetFullText reach the same rows from a
// member pointer and pass the work on to FullTextAt and SetFullTextAt.
const char kDefaultFaceName[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";

StyleFont StyleValues::DefaultStyleFont() {
    StyleFont f{};
    f.lfHeight = -13;
    f.lfWeight = 400;
    f.lfItalic = 0;
    f.lfCharSet = kShiftJisCharSet;
    f.lfQuality = 0;
    f.lfPitchAndFamily = 17;
    // sizeof counts the array's NUL, so nine bytes of name and their terminator are copied.
    std::memcpy(f.lfFaceName, kDefaultFaceName, sizeof kDefaultFaceName);
    return f;
}

// Slot 3 gets the name "STYLE3". A printer name longer than 127 bytes is cut by SetFixedText.
StyleValues DefaultStyleValues(int slot, std::string_view printerName) {
    StyleValues v;
    SetFixedText(v.StyleName, "STYLE" + std::to_string(slot));
    SetFixedText(v.PrinterName, printerName);
    return v;
}

namespace {

// The offset carries no type, so T must be the type of the member there. Copying the bytes avoids
// reading the record through a pointer of another type.
template <typename T>
T ValueAt(const void* record, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}

// The view ends at the first NUL or at size, so leftover bytes behind the NUL do not count as a
// difference.
std::string_view TextAt(const void* record, size_t offset, size_t size) {
    const char* text = static_cast<const char*>(record) + offset;
    return std::string_view(text, strnlen(text, size));
}

// A font member without a row in kFontFields is not compared, so a difference there does not mark
// the style as changed.
bool FontDiffers(const StyleFont& a, const StyleFont& b) {
    for (size_t i = 0; i < kFontFieldCount; ++i) {
        const FontField& f = kFontFields[i];
        switch (f.kind) {
            case FontFieldKind::Int32:
                if (ValueAt<int32_t>(&a, f.offset) != ValueAt<int32_t>(&b, f.offset)) return true;
                break;
            case FontFieldKind::Int8:
                if (ValueAt<uint8_t>(&a, f.offset) != ValueAt<uint8_t>(&b, f.offset)) return true;
                break;
            case FontFieldKind::FaceName:
                if (TextAt(&a, f.offset, kFaceNameSize) != TextAt(&b, f.offset, kFaceNameSize)) return true;
                break;
        }
    }
    return false;
}

}  // namespace

// Every value of the field table and of the three fonts; the user paper's length and width only
// count while the working copy has a user-defined paper.
bool StyleChanged(const Style& style) {
    const StyleValues& w = style.work;
    const StyleValues& s = style.saved;
    for (size_t i = 0; i < kStyleFieldCount; ++i) {
        const StyleField& f = kStyleFields[i];
        // A change to or from the user paper is still found, because PaperSize has its own row in
        // the table.
        if ((f.offset == offsetof(StyleValues, PaperLength) ||
             f.offset == offsetof(StyleValues, PaperWidth)) && w.PaperSize != kPaperUser)
            continue;
        switch (f.kind) {
            case FieldKind::Int32:
                if (ValueAt<int32_t>(&w, f.offset) != ValueAt<int32_t>(&s, f.offset)) return true;
                break;
            case FieldKind::Int16:
                if (ValueAt<int16_t>(&w, f.offset) != ValueAt<int16_t>(&s, f.offset)) return true;
                break;
            case FieldKind::Text:
                if (TextAt(&w, f.offset, kStyleTextSize) != TextAt(&s, f.offset, kStyleTextSize)) return true;
                // The same CP932 field ("?" for what it lacks) may stand for different texts.
                if (f.fullOffset != 0 && StoredFullTextAt(w, f) != StoredFullTextAt(s, f)) return true;
                break;
        }
    }
    // The fonts have no rows in kStyleFields, so the loop above has not looked at them.
    return FontDiffers(w.TextFont, s.TextFont) || FontDiffers(w.HeaderFont, s.HeaderFont) ||
           FontDiffers(w.FooterFont, s.FooterFont);
}

// Works in place. A Dangumi of 4 is above its last code 3 and becomes 0; an InputEncoding of 9 is
// above 7 and becomes 2, detection.
int NormalizeStyleCodes(StyleValues& v) {
    const StyleValues defaults;
    struct Code {
        // A member pointer lets one entry address the same field in both v and defaults.
        int32_t StyleValues::*field;
        // The highest valid code, itself included; the lowest is 0. A new code for a field needs
        // this raised, or it is replaced by the default.
        int32_t last;
    };
    static constexpr Code kCodes[] = {
        {&StyleValues::EvenPageMargin, 2}, {&StyleValues::Dangumi, 3},
        {&StyleValues::Fukurotoji, 2},     {&StyleValues::DoubleSide, 2},
        {&StyleValues::HeaderKeisen, 2},   {&StyleValues::FooterKeisen, 2},
        {&StyleValues::LineNumber, 2},     {&StyleValues::InputEncoding, kInputEncodingLast},
        {&StyleValues::LineBreakRules, 1},
    };
    int replaced = 0;
    for (const Code& c : kCodes) {
        if (v.*c.field < 0 || v.*c.field > c.last) {
            v.*c.field = defaults.*c.field;
            ++replaced;
        }
    }
    // PaperOrient stands apart because it is a 16-bit field and its codes start at 1, neither of
    // which fits Code.
    if (v.PaperOrient != 1 && v.PaperOrient != 2) {
        v.PaperOrient = defaults.PaperOrient;
        ++replaced;
    }
    return replaced;
}

void SetFixedText(char* field, int size, std::string_view text) {
    // With a size of 0, size - 1 would turn into a huge unsigned limit for the copy.
    if (size <= 0) return;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(field, text.data(), n);
    // At least one byte is left to clear, which is the terminator: 200 bytes of text into a field
    // of 128 give n = 127 and one zero.
    std::memset(field + n, 0, size - n);
}

namespace {

// The pointer must lie inside this same values object, since its distance from the start is what
// is looked up. A text member without a table row ends the program here.
const StyleField& FieldOf(const StyleValues& values, const void* field) {
    const size_t offset = static_cast<size_t>(static_cast<const char*>(field) -
                                              reinterpret_cast<const char*>(&values));
    for (size_t i = 0; i < kStyleFieldCount; ++i)
        if (kStyleFields[i].offset == offset) return kStyleFields[i];
    // Every text field of the record is in the table.
    std::abort();
}

}  // namespace

std::string FullText(const StyleValues& values, char const (StyleValues::*field)[kStyleTextSize]) {
    return FullTextAt(values, FieldOf(values, values.*field));
}

// The result tells the caller what was lost. PrinterName and PrinterOptions have no full text, so
// they can give Replaced where the typed texts give Whole.
TextKept SetFullText(StyleValues& values, char (StyleValues::*field)[kStyleTextSize],
                     std::string_view utf8) {
    return SetFullTextAt(values, FieldOf(values, values.*field), utf8);
}

}  // namespace lumeko
