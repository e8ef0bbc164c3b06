// The style record: every print setting of the current style, as a working copy that the
// engine and the dialogs use and a saved copy as last loaded, with the change test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "model/full_text.h"
#include "platform/logfont.h"
#include "platform/paper.h"

namespace lumeko {

using StyleFont = LogFont;

constexpr int kStyleTextSize = 128;  // 127 bytes of CP932 text and a NUL
// The full text (UTF-8) kept beside a CP932 text field: as many characters as the field holds,
// up to four bytes each, and a NUL.
constexpr int kFullTextSize = FullTextSizeFor(kStyleTextSize);
constexpr int kFaceNameSize = 32;    // 31 bytes and a NUL

// One copy of the style's values. Field names are the names under which the store keeps them.
struct StyleValues {
    // Identity.
    char StyleName[kStyleTextSize] = {};
    char Extension[kStyleTextSize] = {};

    // Layout.
    int32_t Width = 80;
    int32_t Length = 60;
    int32_t LetterSpace = 0;
    int32_t LineSpace = 0;
    int32_t TabStop = 8;
    int32_t TopMargin = 10;
    int32_t LeftMargin = 10;
    int32_t EvenPageMargin = 0;
    int32_t Dangumi = 0;
    int32_t Fukurotoji = 0;
    int32_t DankanMargin = 5;
    int32_t DoubleSide = 0;
    int32_t HoseiTopMargin = 0;
    int32_t HoseiLeftMargin = 0;

    // Header, border and filter values.
    int32_t HeaderPrint = 0;
    int32_t FooterPrint = 0;
    char HeaderForm[kStyleTextSize] = {};
    char FooterForm[kStyleTextSize] = {};
    int32_t HeaderMargin = 10;
    int32_t FooterMargin = 10;
    int32_t HeaderKeisen = 0;
    int32_t FooterKeisen = 0;
    int32_t HeaderKeisenWidth = 1;
    int32_t FooterKeisenWidth = 1;
    int32_t EvenPageHeader = 0;
    int32_t LineNumber = 0;
    int32_t Kinsoku = 0;
    int32_t WordWrapping = 0;
    int32_t Justification = 0;
    int32_t TextBorder = 0;
    int32_t TextBorderMargin = 5;
    int32_t TextBorderWidth = 2;
    int32_t TextBorderRound = 0;
    int32_t KeisenRenzoku = 0;
    int32_t KeisenThinWidth = 1;
    int32_t KeisenThickWidth = 3;
    int32_t SkipCtrlZ = 0;
    int32_t KanjiTransform = 0;
    int32_t CGIDecode = 0;
    char FormFeedString[kStyleTextSize] = {};
    // How the text's encoding is chosen (kInputEncoding...): a style stored without it reads
    // as detect, unless its JIS/EUC filter is on, which keeps it as the filters say.
    int32_t InputEncoding = 2;
    // Which line-breaking rules kinsoku follows (kLineBreak...).
    int32_t LineBreakRules = 0;

    // Printer and paper (the printer settings record's 16-bit codes).
    char PrinterName[kStyleTextSize] = {};
    int16_t PaperOrient = 1;
    int16_t PaperSize = 9;
    int16_t PaperBin = 1;
    int16_t PaperLength = 999;
    int16_t PaperWidth = 999;
    // The printer's own choices from the printer setup (its duplex, colour, pages per sheet,
    // the queue's options) as the settings record's private part keeps them; empty: the
    // printer's defaults, as a style stored without it always printed.
    char PrinterOptions[kStyleTextSize] = {};

    // Fonts.
    StyleFont TextFont = DefaultStyleFont();
    StyleFont HeaderFont = DefaultStyleFont();
    StyleFont FooterFont = DefaultStyleFont();

    // The full text of each text field the user types, where CP932 cannot hold it (the field
    // then has "?" for what it lacks); empty while the field says it all. It counts only while
    // it still gives the field (a peer that rewrote the field leaves it behind): FullText reads
    // both, SetFullText writes both.
    char StyleNameFull[kFullTextSize] = {};
    char ExtensionFull[kFullTextSize] = {};
    char HeaderFormFull[kFullTextSize] = {};
    char FooterFormFull[kFullTextSize] = {};
    char FormFeedStringFull[kFullTextSize] = {};

    // The seven style fields of a font at their defaults, the other seven zero.
    static StyleFont DefaultStyleFont();
};

// The current style: both copies together.
struct Style {
    StyleValues work;
    StyleValues saved;
};


// InputEncoding: Shift-JIS, with the JIS/EUC and URL filters as the style has them; UTF-8;
// the encoding found at the start of each file; or one encoding read as it stands (EUC-JP with
// JIS X 0212, Windows-1252 for ISO-8859-1 text too, ISO-8859-15, KOI8-R, UTF-16 by its
// byte-order mark). The codes are stored: new ones go at the end.
constexpr int32_t kInputEncodingFilters = 0;
constexpr int32_t kInputEncodingUtf8 = 1;
constexpr int32_t kInputEncodingDetect = 2;
constexpr int32_t kInputEncodingEucJp = 3;
constexpr int32_t kInputEncodingWindows1252 = 4;
constexpr int32_t kInputEncodingIso8859_15 = 5;
constexpr int32_t kInputEncodingKoi8R = 6;
constexpr int32_t kInputEncodingUtf16 = 7;
constexpr int32_t kInputEncodingLast = kInputEncodingUtf16;
// The InputEncoding of a style that does not store one: the filters while its JIS/EUC filter
// is on (as styles read before the encoding could be chosen), else detection.
constexpr int32_t UnstoredInputEncoding(const StyleValues& v) {
    return v.KanjiTransform != 0 ? kInputEncodingFilters : kInputEncodingDetect;
}
// LineBreakRules: the short table of closing and opening marks, or the classes of the W3C
// Requirements for Japanese Text Layout with push-out.
constexpr int32_t kLineBreakTable = 0;
constexpr int32_t kLineBreakJlreq = 1;

// The default face name, "ＭＳ 明朝" in CP932.
extern const char kDefaultFaceName[];

// The values a slot that was never saved loads as: all defaults, StyleName "STYLE<slot>" and
// PrinterName the given printer entry.
StyleValues DefaultStyleValues(int slot, std::string_view printerName);

// True when a compared value differs between the working and the saved copy.
bool StyleChanged(const Style& style);

// Replaces each code value that lies outside its codes by the value's default, so that the
// dialogs always find a radio button or list entry for it and the engine never meets an
// unknown code. Flags, counts and lengths are left as stored. Returns how many were replaced.
int NormalizeStyleCodes(StyleValues& values);

// Copies text into a fixed field, cut to the field (size - 1 bytes) and NUL-terminated; the
// rest of the field is cleared.
void SetFixedText(char* field, int size, std::string_view text);
template <int N>
void SetFixedText(char (&field)[N], std::string_view text) {
    SetFixedText(field, N, text);
}

// The full text (UTF-8) of a CP932 text field of the style that the engine draws or compares
// (HeaderForm, FooterForm, FormFeedString, StyleName...). Every reader of such a text goes
// through here, so that a fuller text stored beside the field is read first where there is one.
std::string FullText(const StyleValues& values, char const (StyleValues::*field)[kStyleTextSize]);

// The text of a fixed field up to its NUL (or the whole field when it has none).
template <int N>
std::string_view FixedText(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

// The full text (UTF-8) of a CP932 text field of the style that the engine draws or compares
// (HeaderForm, FooterForm, FormFeedString, StyleName...). Every reader of such a text goes
// through here, so that a fuller text stored beside the field is read first where there is one.
std::string FullText(const StyleValues& values, char const (StyleValues::*field)[kStyleTextSize]);

// Sets a CP932 text field from the text the user gave (UTF-8): the field takes the CP932 form
// for peers that read it ("?" for a character CP932 lacks), and the full text goes beside it
// when the field keeps one and CP932 cannot hold it.
TextKept SetFullText(StyleValues& values, char (StyleValues::*field)[kStyleTextSize],
                     std::string_view utf8);

}  // namespace lumeko
