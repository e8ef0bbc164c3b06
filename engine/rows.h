// Row assembly: builds one printed row at a time from the text reader, with the line-number
// prefix, tabs, backspaces, Japanese line-breaking rules (kinsoku), word wrapping and the fit
// of proportional rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/device.h"
#include "platform/text_char.h"
#include "model/style.h"
#include "text/reader.h"

namespace lumeko {

// How a row ended.
enum class RowEnd : uint8_t { LineFeed, FormFeed, EndOfText, Full };

constexpr int kRowReserve = 400;    // characters reserved for a row; longer rows grow the buffer
constexpr int kLinePrefixSize = 6;  // "1234: " or "12345:"

// The style values the rows of a pass need, derived from the style once per pass.
struct RowRules {
    bool singleByte;      // a single-byte text font: the rules take each character by its byte
    bool dropOrCount;     // word wrapping or justification: count gaps, drop blanks after breaks
    bool proportional;    // justification with a variable-pitch font: fit by measuring
    bool kinsoku;
    bool wordWrapping;
    int width;            // cells per row, at least 1
    int tabStop;          // 0: tabs vanish
    int lineNumber;
    bool jlreq;           // kinsoku by the JLREQ classes, with push-out
    const uint8_t* classes;
};

// The rules of the style a pass's rows were last built under. Empty at the start of a pass
// (ResetRowPass) and in a copy of a row (a page checkpoint), so that they are derived again
// from the style the next row is built under.
struct RowRulesCache {
    const StyleValues* style = nullptr;
    RowRules rules{};
    RowRulesCache() = default;
    RowRulesCache(const RowRulesCache&) {}
    RowRulesCache& operator=(const RowRulesCache&) {
        style = nullptr;
        return *this;
    }
};

// The row being built and the counters of the pass it belongs to. One instance per pass; the
// buffer is reused from row to row, so building rows allocates nothing once it is large enough.
struct RowState {
    // The row's characters, line-number prefix included, at [0, length), with a zero at
    // [length]. The string's size is its capacity, not the row's length. While the row's text
    // is still bytes (pendingBytes), they hold the prefix alone: read them through RowText.
    std::u32string buffer = std::u32string(kRowReserve, U'\0');
    int length = 0;
    // A row of CP932 text taken whole from the reader's bytes (a line with no control
    // character, narrower than the row) keeps its text as those bytes, in the reader's buffer,
    // until something asks for its characters (RowText decodes them after the prefix). They
    // stay there until the reader is next read: take the row's text before that.
    // A UTF-8 line of printable ASCII and CJK characters of two cells is kept the same way
    // (pendingUtf8: the bytes are UTF-8, not CP932).
    const uint8_t* pendingBytes = nullptr;
    int pendingSize = 0;
    bool pendingUtf8 = false;
    int width = 0;       // cells of the text (prefix not counted), as the characters give them
    int gaps = 0;        // blanks justification may widen (counted with word wrap or justification)
    bool endedByLineFeed = false;
    RowEnd endKind = RowEnd::EndOfText;
    bool dropLeadingBlanks = false;
    bool newLogicalLine = true;
    bool fitSeen = false;
    int fitLength = 0;  // proportional rows: the length last measured narrower than the target
    int textStart = 0;  // characters of line-number prefix at the start of the buffer (0 or 6)
    // The row was ended before its width by the JLREQ rules (push-out): justification spreads
    // the space it leaves between its characters.
    bool pushedOut = false;

    // The pass counters, reset to 1 at the start of every pass.
    int32_t logicalLineNumber = 1;
    int32_t printedRowNumber = 1;

    RowRulesCache rules;
};

// Start of a pass: new logical line set, the carried-over states cleared, both counters 1.
void ResetRowPass(RowState& row);

// Empties the row before it is built: length, width and gaps 0, fit seen cleared.
void ClearRow(RowState& row);

// Builds the next row from the reader (AssembleRow empties the row first). targetWidth is the
// drawn width a proportional row must stay below (device units, prefix included); it and the
// measurer are used only with Justification on and a variable-pitch text font.
//
// Every character the reader delivers ends up in exactly one row or is dropped by a rule
// (control characters, blanks at a break, backspaced characters). A row never ends empty while
// text remains: a character that cannot be placed on an empty row by the breaking rules stays
// on that row. A Width below 1 counts as 1, so every character is a row of its own; a TabStop
// of 0 or below drops tabs. A character of no cells (a combining mark) stays with the
// character before it: no break comes between them.
void AssembleRow(RowState& row, TextReader& reader, const StyleValues& style,
                 TextMeasurer& measurer, int targetWidth);

// The same rows as AssembleRow, every character taken through ReadChar one at a time
// (AssembleRow scans the reader's buffer in place). The reference the faster way is tested
// against.
void AssembleRowByteWise(RowState& row, TextReader& reader, const StyleValues& style,
                         TextMeasurer& measurer, int targetWidth);

// Whether rows are fitted by measuring them on the device: justification with a variable-pitch
// text font. In every other case rows depend on the style and the text alone.
inline bool RowsAreProportional(const StyleValues& style) {
    return style.Justification != 0 && (style.TextFont.lfPitchAndFamily & 3) == 2;
}

// Decodes a row's pending bytes into its buffer (see RowState::pendingBytes).
void DecodePendingText(const RowState& row);

// The whole row, prefix included.
inline TextView RowText(const RowState& row) {
    if (row.pendingBytes != nullptr) DecodePendingText(row);
    return TextView(row.buffer.data(), static_cast<size_t>(row.length));
}
// The row's text without its line-number prefix (what the form-feed string is compared with).
inline TextView RowBody(const RowState& row) {
    return RowText(row).substr(static_cast<size_t>(row.textStart));
}

// The line-number prefix of a number: up to four digits right-aligned in four places and
// ": ", five digits and ":"; a larger number keeps its five lowest digits. Writes 6 characters.
void FormatLinePrefix(int32_t number, char out[kLinePrefixSize]);

}  // namespace lumeko
