// The style value table and setting values from text.
#include "model/style_fields.h"

#include <charconv>
#include <cstring>
#include <strings.h>

#include "platform/codec.h"

namespace lumeko {

// Ties each style and font value to a name, a kind and a byte offset, and sets values from text
// through these tables. SetStyleValueFromText picks a font by prefix, looks the name up among the
// font values and then the style values, converts the text by the row's kind and writes at the
// row's offset. For texts, Typed turns a row into pointers to the CP932 field and its full text,
// which the functions of model/full_text.h work on. The change test in model/style.cpp reads the
// same tables, so a row added here takes part in both.
#define LUMEKO_FIELD(name, group, kind) \
    { #name, StyleGroup::group, FieldKind::kind, offsetof(StyleValues, name) }
// A text the user types, with its full text beside it.
#define LUMEKO_TYPED_TEXT(name, group)                                                  \
    {                                                                                   \
        #name, StyleGroup::group, FieldKind::Text, offsetof(StyleValues, name),         \
            offsetof(StyleValues, name##Full), #name "Utf8"                             \
    }

// The kind must match the member's declared type, since the code that reads and writes goes by
// kind and offset. The member's identifier is also its lookup name, so renaming a member changes
// the name accepted from text. Rows made with LUMEKO_FIELD name no full text, which Typed sees as
// a fullOffset of 0; that cannot be a real one, because StyleName lies at offset 0.
const StyleField kStyleFields[] = {
    LUMEKO_TYPED_TEXT(StyleName, Identity),
    LUMEKO_TYPED_TEXT(Extension, Identity),
    LUMEKO_FIELD(Width, Layout, Int32),
    LUMEKO_FIELD(Length, Layout, Int32),
    LUMEKO_FIELD(LetterSpace, Layout, Int32),
    LUMEKO_FIELD(LineSpace, Layout, Int32),
    LUMEKO_FIELD(TabStop, Layout, Int32),
    LUMEKO_FIELD(TopMargin, Layout, Int32),
    LUMEKO_FIELD(LeftMargin, Layout, Int32),
    LUMEKO_FIELD(EvenPageMargin, Layout, Int32),
    LUMEKO_FIELD(Dangumi, Layout, Int32),
    LUMEKO_FIELD(Fukurotoji, Layout, Int32),
    LUMEKO_FIELD(DankanMargin, Layout, Int32),
    LUMEKO_FIELD(DoubleSide, Layout, Int32),
    LUMEKO_FIELD(HoseiTopMargin, Layout, Int32),
    LUMEKO_FIELD(HoseiLeftMargin, Layout, Int32),
    LUMEKO_FIELD(HeaderPrint, Header, Int32),
    LUMEKO_FIELD(FooterPrint, Header, Int32),
    LUMEKO_TYPED_TEXT(HeaderForm, Header),
    LUMEKO_TYPED_TEXT(FooterForm, Header),
    LUMEKO_FIELD(HeaderMargin, Header, Int32),
    LUMEKO_FIELD(FooterMargin, Header, Int32),
    LUMEKO_FIELD(HeaderKeisen, Header, Int32),
    LUMEKO_FIELD(FooterKeisen, Header, Int32),
    LUMEKO_FIELD(HeaderKeisenWidth, Header, Int32),
    LUMEKO_FIELD(FooterKeisenWidth, Header, Int32),
    LUMEKO_FIELD(EvenPageHeader, Header, Int32),
    LUMEKO_FIELD(LineNumber, Header, Int32),
    LUMEKO_FIELD(Kinsoku, Header, Int32),
    LUMEKO_FIELD(WordWrapping, Header, Int32),
    LUMEKO_FIELD(Justification, Header, Int32),
    LUMEKO_FIELD(TextBorder, Header, Int32),
    LUMEKO_FIELD(TextBorderMargin, Header, Int32),
    LUMEKO_FIELD(TextBorderWidth, Header, Int32),
    LUMEKO_FIELD(TextBorderRound, Header, Int32),
    LUMEKO_FIELD(KeisenRenzoku, Header, Int32),
    LUMEKO_FIELD(KeisenThinWidth, Header, Int32),
    LUMEKO_FIELD(KeisenThickWidth, Header, Int32),
    LUMEKO_FIELD(SkipCtrlZ, Header, Int32),
    LUMEKO_FIELD(KanjiTransform, Header, Int32),
    LUMEKO_FIELD(CGIDecode, Header, Int32),
    LUMEKO_TYPED_TEXT(FormFeedString, Header),
    LUMEKO_FIELD(InputEncoding, Header, Int32),
    LUMEKO_FIELD(LineBreakRules, Header, Int32),
    LUMEKO_FIELD(PrinterName, Printer, Text),
    LUMEKO_FIELD(PaperOrient, Printer, Int16),
    LUMEKO_FIELD(PaperSize, Printer, Int16),
    LUMEKO_FIELD(PaperBin, Printer, Int16),
    LUMEKO_FIELD(PaperLength, Printer, Int16),
    LUMEKO_FIELD(PaperWidth, Printer, Int16),
    LUMEKO_FIELD(PrinterOptions, Printer, Text),
};
#undef LUMEKO_FIELD
#undef LUMEKO_TYPED_TEXT
const size_t kStyleFieldCount = sizeof kStyleFields / sizeof kStyleFields[0];

// Offsets count from the start of a LogFont, not of StyleValues, so one table serves the text,
// header and footer fonts.
const FontField kFontFields[] = {
    {"FontHeight", FontFieldKind::Int32, offsetof(LogFont, lfHeight)},
    {"FontWeight", FontFieldKind::Int32, offsetof(LogFont, lfWeight)},
    {"FontItalic", FontFieldKind::Int8, offsetof(LogFont, lfItalic)},
    {"FontCharSet", FontFieldKind::Int8, offsetof(LogFont, lfCharSet)},
    {"FontQuality", FontFieldKind::Int8, offsetof(LogFont, lfQuality)},
    {"FontPitchAndFamily", FontFieldKind::Int8, offsetof(LogFont, lfPitchAndFamily)},
    {"FontFaceName", FontFieldKind::FaceName, offsetof(LogFont, lfFaceName)},
};
const size_t kFontFieldCount = sizeof kFontFields / sizeof kFontFields[0];

namespace {

// The view need not end in a NUL, so the comparison is bounded by its size. Checking the lengths
// first keeps "Wid" from matching "Width".
bool SameName(std::string_view a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// Takes a decimal number that fills the whole text: "12x" and " 12" fail. The out value may be
// written even when the result is false, so callers use it only after true.
bool ParseInt(std::string_view text, long long min, long long max, long long& out) {
    // Also guards the look at the first character below.
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars does not accept a leading plus sign, so "+5" is read from the 5. A lone "+"
    // leaves nothing to parse and fails.
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    // out is wider than the 32-bit and 16-bit targets, so 2147483648 parses in full and is then
    // refused by max instead of wrapping.
    return ec == std::errc() && ptr == last && out >= min && out <= max;
}

// The result points into v and lasts no longer than it does. A null full tells the text functions
// that the field keeps no full text; they test it before using the size.
TypedField Typed(StyleValues& v, const StyleField& f) {
    char* full = f.fullOffset != 0 ? reinterpret_cast<char*>(&v) + f.fullOffset : nullptr;
    return {TextAt(v, f), kStyleTextSize, full, kFullTextSize};
}
ConstTypedField Typed(const StyleValues& v, const StyleField& f) {
    const char* full = f.fullOffset != 0 ? reinterpret_cast<const char*>(&v) + f.fullOffset : nullptr;
    return {TextAt(v, f), kStyleTextSize, full, kFullTextSize};
}

}  // namespace

// Gives the full text while it still matches the field, else the field converted from CP932.
std::string FullTextAt(const StyleValues& v, const StyleField& f) { return TypedText(Typed(v, f)); }

// The view points into v, so it must not be used after that text is set again. It is empty when
// there is no full text or the field has since been rewritten.
std::string_view StoredFullTextAt(const StyleValues& v, const StyleField& f) {
    return StoredTypedText(Typed(v, f));
}

// Replaces both texts together: one that CP932 holds exactly leaves the full text empty.
TextKept SetFullTextAt(StyleValues& v, const StyleField& f, std::string_view utf8) {
    return SetTypedText(Typed(v, f), utf8);
}

// Leaves the CP932 field as it is and checks the text against it, so the field must be loaded
// first. A refused text leaves the full text empty.
bool AdoptFullTextAt(StyleValues& v, const StyleField& f, std::string_view utf8) {
    return AdoptTypedText(Typed(v, f), utf8);
}

// Case does not matter, so "width" finds Width. The pointer is into the static table, or null for
// an unknown name.
const StyleField* FindStyleField(std::string_view name) {
    for (size_t i = 0; i < kStyleFieldCount; ++i)
        if (SameName(name, kStyleFields[i].name)) return &kStyleFields[i];
    return nullptr;
}

// Expects the bare name: "FontHeight" is found, "TextFont.FontHeight" is not until the caller
// strips the prefix.
const FontField* FindFontField(std::string_view name) {
    for (size_t i = 0; i < kFontFieldCount; ++i)
        if (SameName(name, kFontFields[i].name)) return &kFontFields[i];
    return nullptr;
}

// Returns an empty string on success, else the reason. A refused number leaves the old value, but
// a text that was cut or had characters replaced has been stored despite the message.
std::string SetStyleValueFromText(StyleValues& v, std::string_view name, std::string_view value) {
    std::string_view fontName = name;
    // A font value named without a prefix goes to the text font.
    StyleFont* font = &v.TextFont;
    struct Prefix {
        const char* text;
        StyleFont StyleValues::*font;
    };
    static const Prefix kPrefixes[] = {{"TextFont.", &StyleValues::TextFont},
                                       {"HeaderFont.", &StyleValues::HeaderFont},
                                       {"FooterFont.", &StyleValues::FooterFont}};
    bool prefixed = false;
    for (const Prefix& p : kPrefixes) {
        size_t n = std::strlen(p.text);
        // Something must follow the dot. "HeaderFont.FontWeight" drops 11 characters and looks up
        // "FontWeight", while "TextFont." alone counts as no prefix and ends as an unknown style
        // value.
        if (name.size() > n && strncasecmp(name.data(), p.text, n) == 0) {
            font = &(v.*p.font);
            fontName = name.substr(n);
            prefixed = true;
        }
    }
    if (const FontField* f = FindFontField(fontName)) {
        char* at = reinterpret_cast<char*>(font) + f->offset;
        long long n = 0;
        switch (f->kind) {
            case FontFieldKind::Int32:
                if (!ParseInt(value, INT32_MIN, INT32_MAX, n)) return "not a 32-bit integer";
                *reinterpret_cast<int32_t*>(at) = static_cast<int32_t>(n);
                return {};
            case FontFieldKind::Int8:
                // The target is an unsigned byte, so -1 and 256 are refused rather than wrapped.
                if (!ParseInt(value, 0, 255, n)) return "not an integer from 0 to 255";
                *reinterpret_cast<uint8_t*>(at) = static_cast<uint8_t>(n);
                return {};
            case FontFieldKind::FaceName:
                // A face name is kept in CP932 alone, up to 31 bytes.
                SetFixedText(at, kFaceNameSize, Utf8ToCp932(value));
                return {};
        }
    }
    // A name with a font prefix cannot be a style value, so stopping here gives the more exact
    // reason.
    if (prefixed) return "unknown font value";
    const StyleField* f = FindStyleField(name);
    if (!f) return "unknown style value";
    long long n = 0;
    switch (f->kind) {
        case FieldKind::Int32:
            if (!ParseInt(value, INT32_MIN, INT32_MAX, n)) return "not a 32-bit integer";
            Int32At(v, *f) = static_cast<int32_t>(n);
            return {};
        case FieldKind::Int16:
            // 40000 is refused here; the cast below would otherwise store a different number.
            if (!ParseInt(value, INT16_MIN, INT16_MAX, n)) return "not a 16-bit integer";
            Int16At(v, *f) = static_cast<int16_t>(n);
            return {};
        case FieldKind::Text:
            // Replaced comes from the rows without a full text, PrinterName and PrinterOptions. In
            // a typed text such as HeaderForm the same characters are kept beside the field and
            // count as Whole.
            switch (SetFullTextAt(v, *f, value)) {
                case TextKept::Whole: return {};
                case TextKept::Cut: return "cut to the field's 127 bytes of CP932";
                case TextKept::Replaced: return "holds characters that CP932 lacks";
            }
            return {};
    }
    // Reached only if a row's kind is none of those handled above.
    return "unknown style value";
}

}  // namespace lumeko
