// Defaults and the change test of the style record.
#include "settings/style.h"

#include <algorithm>
#include <string>

namespace lumeko {

// Builds the default style values, tells whether a style's working copy differs from its saved
// one, and replaces codes that are out of range. The change test goes from texts through 32-bit
// values and paper to fonts and stops at the first difference. SetFixedText fills the fixed-size
// text fields that the defaults and the change test rely on.
const char kDefaultFaceName[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";

StyleFont StyleValues::DefaultStyleFont() {
    StyleFont f{};
    f.lfHeight = -13;
    f.lfWeight = 400;
    f.lfItalic = 0;
    f.lfCharSet = kShiftJisCharSet;
    f.lfQuality = 0;
    f.lfPitchAndFamily = 17;
    // sizeof counts the closing zero, so 10 bytes are copied for the 9-byte name. memcpy checks no
    // bounds, so a longer default name must still fit lfFaceName.
    std::memcpy(f.lfFaceName, kDefaultFaceName, sizeof kDefaultFaceName);
    return f;
}

StyleValues DefaultStyleValues(int slot, std::string_view printerName) {
    StyleValues v;
    // Slot 3 gives "STYLE3". The other fields keep the values StyleValues initialises itself with.
    SetFixedText(v.StyleName, "STYLE" + std::to_string(slot));
    SetFixedText(v.PrinterName, printerName);
    return v;
}

namespace {

template <int N>
bool TextDiffers(const char (&a)[N], const char (&b)[N]) {
    // Both arrays share one N, so comparing fields of different sizes does not compile.
    return FixedText(a) != FixedText(b);
}

bool FontDiffers(const StyleFont& a, const StyleFont& b) {
    // Members are compared one by one, so a member added to StyleFont counts as a change only once
    // it is listed here.
    return a.lfHeight != b.lfHeight || a.lfWeight != b.lfWeight || a.lfItalic != b.lfItalic ||
           a.lfCharSet != b.lfCharSet || a.lfQuality != b.lfQuality ||
           a.lfPitchAndFamily != b.lfPitchAndFamily || TextDiffers(a.lfFaceName, b.lfFaceName);
}

// Every 32-bit value of the Layout and Header groups, in table order.
constexpr int32_t StyleValues::*kCompared32[] = {
    &StyleValues::Width,          &StyleValues::Length,           &StyleValues::LetterSpace,
    &StyleValues::LineSpace,      &StyleValues::TabStop,          &StyleValues::TopMargin,
    &StyleValues::LeftMargin,     &StyleValues::EvenPageMargin,   &StyleValues::Dangumi,
    &StyleValues::Fukurotoji,     &StyleValues::DankanMargin,     &StyleValues::DoubleSide,
    &StyleValues::HoseiTopMargin, &StyleValues::HoseiLeftMargin,  &StyleValues::HeaderPrint,
    &StyleValues::FooterPrint,    &StyleValues::HeaderMargin,     &StyleValues::FooterMargin,
    &StyleValues::HeaderKeisen,   &StyleValues::FooterKeisen,     &StyleValues::HeaderKeisenWidth,
    &StyleValues::FooterKeisenWidth, &StyleValues::EvenPageHeader, &StyleValues::LineNumber,
    &StyleValues::Kinsoku,        &StyleValues::WordWrapping,     &StyleValues::Justification,
    &StyleValues::TextBorder,     &StyleValues::TextBorderMargin, &StyleValues::TextBorderWidth,
    &StyleValues::TextBorderRound, &StyleValues::KeisenRenzoku,   &StyleValues::KeisenThinWidth,
    &StyleValues::KeisenThickWidth, &StyleValues::SkipCtrlZ,      &StyleValues::KanjiTransform,
    &StyleValues::CGIDecode,      &StyleValues::InputEncoding,  &StyleValues::LineBreakRules,
};

}  // namespace

bool StyleChanged(const Style& style) {
    const StyleValues& w = style.work;
    const StyleValues& s = style.saved;
    if (TextDiffers(w.StyleName, s.StyleName) || TextDiffers(w.Extension, s.Extension) ||
        TextDiffers(w.HeaderForm, s.HeaderForm) || TextDiffers(w.FooterForm, s.FooterForm) ||
        TextDiffers(w.FormFeedString, s.FormFeedString) ||
        TextDiffers(w.PrinterName, s.PrinterName))
        return true;
    // A new 32-bit field goes unnoticed by the change test until its member pointer is in the
    // table.
    for (auto field : kCompared32)
        if (w.*field != s.*field) return true;
    if (w.PaperOrient != s.PaperOrient || w.PaperSize != s.PaperSize || w.PaperBin != s.PaperBin)
        return true;
    // The sizes are known to be equal here, so testing one side is enough. Length and width count
    // only for the user-defined size; under another size, differing leftovers are no change.
    if (w.PaperSize == kUserPaperSize &&
        (w.PaperLength != s.PaperLength || w.PaperWidth != s.PaperWidth))
        return true;
    return FontDiffers(w.TextFont, s.TextFont) || FontDiffers(w.HeaderFont, s.HeaderFont) ||
           FontDiffers(w.FooterFont, s.FooterFont);
}

// Returns how many fields were replaced, so 0 means v was left as it was.
int NormalizeStyleCodes(StyleValues& v) {
    const StyleValues defaults;
    struct Code {
        int32_t StyleValues::*field;
        int32_t last;
    };
    static constexpr Code kCodes[] = {
        {&StyleValues::EvenPageMargin, 2}, {&StyleValues::Dangumi, 3},
        {&StyleValues::Fukurotoji, 2},     {&StyleValues::DoubleSide, 2},
        {&StyleValues::HeaderKeisen, 2},   {&StyleValues::FooterKeisen, 2},
        {&StyleValues::LineNumber, 2},     {&StyleValues::InputEncoding, 2},
        {&StyleValues::LineBreakRules, 1},
    };
    int replaced = 0;
    for (const Code& c : kCodes) {
        // Valid codes run from 0 to last inclusive. A bad one returns to its default instead of
        // being clamped: DoubleSide 5 is above 2, so it takes the default and adds 1 to the count.
        if (v.*c.field < 0 || v.*c.field > c.last) {
            v.*c.field = defaults.*c.field;
            ++replaced;
        }
    }
    // Orientation starts at 1, so 0 is invalid here and the zero-based table cannot cover it.
    if (v.PaperOrient != 1 && v.PaperOrient != 2) {
        v.PaperOrient = defaults.PaperOrient;
        ++replaced;
    }
    return replaced;
}

void SetFixedText(char* field, int size, std::string_view text) {
    // With size 0, size - 1 would turn into a huge size_t and the copy would overrun the field.
    if (size <= 0) return;
    // One byte is kept for the closing zero: with size 8, a 10-byte text is cut to 7.
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(field, text.data(), n);
    // Zeroing the whole tail ends the text and also wipes what a longer earlier text left behind.
    std::memset(field + n, 0, size - n);
}

}  // namespace lumeko
