// Row assembly: reads characters from the text reader into one row, and decides where the row
// ends by the width, the kinsoku rules, word wrapping and the measured width of proportional
// rows. Every decision to move characters to the next row pushes them back into the reader.
#include "engine/rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/codec.h"

namespace lumeko {
namespace {

constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kHyphen = 0x2D;
constexpr uint8_t kKinsokuLead = 0x81;  // the lead byte of every double-byte kinsoku character


using ByteTable = std::array<bool, 256>;

constexpr ByteTable MakeLeadTable() {
    ByteTable t{};
    for (int c = 0; c < 256; ++c) t[c] = IsSjisLeadByte(static_cast<uint8_t>(c));
    return t;
}

constexpr ByteTable kLeadBytes = MakeLeadTable();

constexpr bool IsLeadByte(uint8_t c) { return kLeadBytes[c]; }

constexpr ByteTable MakeTable(std::initializer_list<uint8_t> bytes) {
    ByteTable t{};
    for (uint8_t b : bytes) t[b] = true;
    return t;
}

// Characters that must not end a row (opening brackets): single bytes, and the second bytes of
// double-byte characters with lead byte 0x81.
constexpr ByteTable kLineEndSingle = MakeTable({0x28, 0x3C, 0x5B, 0x7B, 0xA2});
constexpr ByteTable kLineEndDouble = MakeTable(
    {0x65, 0x67, 0x69, 0x6B, 0x6D, 0x6F, 0x71, 0x73, 0x75, 0x77, 0x79, 0x83});
// Characters that must not begin a row (closing marks and punctuation).
constexpr ByteTable kLineStartSingle = MakeTable(
    {0x21, 0x29, 0x2C, 0x2E, 0x3E, 0x3F, 0x5D, 0x7D, 0xA1, 0xA3, 0xA4});
constexpr ByteTable kLineStartDouble = MakeTable({0x41, 0x42, 0x43, 0x44, 0x48, 0x49, 0x66, 0x68,
                                                  0x6A, 0x6C, 0x6E, 0x70, 0x72, 0x74, 0x76, 0x78,
                                                  0x7A, 0x84});

// The character classes of the Requirements for Japanese Text Layout (W3C JLREQ) in CP932, with
// the marks of the tables above. Not at the start of a line: closing brackets, hyphens,
// dividing punctuation, middle dots, full stops, commas, iteration marks, the prolonged sound
// mark and small kana. Sorted.
constexpr uint16_t kJlreqNoStartDouble[] = {
    0x8141, 0x8142, 0x8143, 0x8144, 0x8145, 0x8146, 0x8147, 0x8148, 0x8149,  // 、。，．・：；？！
    0x8152, 0x8153, 0x8154, 0x8155, 0x8158,                                  // ヽヾゝゞ々
    0x815B, 0x815D, 0x8160,                                                  // ー‐～
    0x8166, 0x8168, 0x816A, 0x816C, 0x816E, 0x8170, 0x8172, 0x8174, 0x8176,  // ’”）〕］｝〉》」
    0x8178, 0x817A, 0x8184,                                                  // 』】＞
    0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5,  // ぁぃぅぇぉっゃゅょ
    0x82EC,                                                                  // ゎ
    0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387,  // ァィゥェォッャュョ
    0x838E, 0x8395, 0x8396,                                                  // ヮヵヶ
    0x8781,                                                                  // 〟
};
// Not at the end of a line: opening brackets.
constexpr uint16_t kJlreqNoEndDouble[] = {0x8165, 0x8167, 0x8169, 0x816B, 0x816D, 0x816F, 0x8171,
                                          0x8173, 0x8175, 0x8177, 0x8179, 0x8183, 0x8780};
// Half-width: the seed's marks, ':', ';', and the half-width middle dot, small kana and
// prolonged sound mark.
constexpr ByteTable kJlreqNoStartSingle = MakeTable({0x21, 0x29, 0x2C, 0x2E, 0x3A, 0x3B, 0x3E,
                                                     0x3F, 0x5D, 0x7D, 0xA1, 0xA3, 0xA4, 0xA5,
                                                     0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD,
                                                     0xAE, 0xAF, 0xB0});
// Inseparable: no break between two of them (――, ……, ‥‥).
constexpr uint16_t kJlreqInseparable[] = {0x815C, 0x8163, 0x8164};
// The most a tab expands to: the rest of its row and this many rows more, and never more than
// this many blanks.
constexpr int kTabRows = 128;
constexpr int kMaxTabBlanks = 4096;
// Proportional rows: the full-row fit starts at most this many cells into the row, and a row
// of narrow characters grows at most this many cells beyond that, so that no target or Width
// makes one row read and measure more than a few thousand characters.
constexpr int kMaxFitCells = 1024;

// The style values one row needs, taken once per row.
struct RowRules {
    bool shiftJis;        // lead bytes start double-byte characters
    bool dropOrCount;     // word wrapping or justification: count gaps, drop blanks after breaks
    bool proportional;    // justification with a variable-pitch font: fit by measuring
    bool kinsoku;
    bool wordWrapping;
    int width;            // cells per row, at least 1
    int tabStop;          // 0: tabs vanish
    int lineNumber;
    bool jlreq;           // kinsoku by the JLREQ classes, with push-out
};

[[gnu::always_inline]] inline RowRules RulesOf(const StyleValues& style) {
    RowRules r;
    r.shiftJis = style.TextFont.lfCharSet == kShiftJisCharSet;
    r.dropOrCount = style.WordWrapping != 0 || style.Justification != 0;
    r.proportional = RowsAreProportional(style);
    r.kinsoku = style.Kinsoku != 0;
    r.wordWrapping = style.WordWrapping != 0;
    // A row narrower than one cell cannot hold anything; such a row holds one character.
    r.width = style.Width < 1 ? 1 : style.Width;
    if (r.proportional && r.width > kMaxFitCells) r.width = kMaxFitCells;
    r.tabStop = style.TabStop < 0 ? 0 : style.TabStop;
    r.lineNumber = style.LineNumber;
    r.jlreq = style.LineBreakRules == kLineBreakJlreq;
    return r;
}

int32_t Next(int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n) + 1u); }

[[gnu::noinline]] void Grow(RowState& row) {
    size_t size = row.buffer.size() < kRowReserve ? kRowReserve : row.buffer.size() * 2;
    row.buffer.resize(size, '\0');
}

inline void EmptyRow(RowState& row) {
    if (row.buffer.size() < kRowReserve) [[unlikely]] row.buffer.resize(kRowReserve, '\0');
    row.length = 0;
    row.buffer[0] = '\0';
    row.width = 0;
    row.gaps = 0;
    row.fitSeen = false;  // fitLength counts only once a fit has been seen
    row.textStart = 0;
    row.pushedOut = false;
    row.settled = 0;
}

inline void PutByte(RowState& row, uint8_t c) {
    if (static_cast<size_t>(row.length) + 1 >= row.buffer.size()) Grow(row);
    char* p = row.buffer.data();
    p[row.length++] = static_cast<char>(c);
    p[row.length] = '\0';
}

inline void DropLastByte(RowState& row) {
    row.buffer[static_cast<size_t>(--row.length)] = '\0';
    if (row.settled > row.length) row.settled = row.length;
}

inline uint8_t ByteAt(const RowState& row, int i) {
    return static_cast<uint8_t>(row.buffer[static_cast<size_t>(i)]);
}

// True when the byte at index i of the row's text is the second byte of a double-byte
// character. A byte outside the lead range always ends a character, and so does a lead-range
// byte standing alone as a character of one cell (the row's settled mark lies after the last of
// those), so the parity of the run of lead-range bytes just before i, back to whichever comes
// first, tells whether i is paired with the byte before it.
bool IsSecondByteAt(const RowState& row, int i) {
    const int floor = row.settled > row.textStart ? row.settled : row.textStart;
    int run = 0;
    for (int k = i - 1; k >= floor && IsLeadByte(ByteAt(row, k)); --k) ++run;
    return (run & 1) != 0;
}

// Bytes of the row's last character: 0 when the text is empty, 1 or 2.
int LastCharSize(const RowState& row, const RowRules& rules) {
    if (row.length <= row.textStart) return 0;
    if (!rules.shiftJis || row.pendingLead >= 0) return 1;
    return IsSecondByteAt(row, row.length - 1) ? 2 : 1;
}

// Takes the row's last character off and pushes it back into the reader (second byte first,
// so that the lead byte comes back first).
void PushBackLastChar(RowState& row, TextReader& reader, const RowRules& rules) {
    int size = LastCharSize(row, rules);
    if (size == 0) return;
    for (int i = 0; i < size; ++i) {
        uint8_t b = ByteAt(row, row.length - 1);
        DropLastByte(row);
        UnreadChar(reader, b);
        if (size == 1 && b == kBlank && rules.dropOrCount && row.gaps > 0) --row.gaps;
    }
    if (row.pendingLead >= 0) {
        row.pendingLead = -1;  // a lead byte alone was never counted
    } else {
        row.width -= size;
        if (row.width < 0) row.width = 0;
    }
    row.lastDouble = LastCharSize(row, rules) == 2;
}

// A lead byte whose second byte will not come (a line end, form feed, tab or the end of the
// text came first) stays in the row as a character of one cell, so it is neither lost nor
// paired with a byte of the next row.
void AbandonLead(RowState& row) {
    if (row.pendingLead < 0) return;
    row.pendingLead = -1;
    row.lastDouble = false;
    ++row.width;
    row.settled = row.length;
}

void EndAtLineFeed(RowState& row) {
    AbandonLead(row);
    row.endedByLineFeed = true;
    row.logicalLineNumber = Next(row.logicalLineNumber);
    row.newLogicalLine = true;
    row.dropLeadingBlanks = false;
    row.endKind = RowEnd::LineFeed;
}

[[gnu::noinline]] void WriteNumberPrefix(RowState& row, const RowRules& rules) {
    char prefix[kLinePrefixSize];
    if (rules.lineNumber == 2) {
        FormatLinePrefix(row.printedRowNumber, prefix);
        row.printedRowNumber = Next(row.printedRowNumber);
    } else if (row.newLogicalLine) {
        FormatLinePrefix(row.logicalLineNumber, prefix);
    } else {
        std::memset(prefix, ' ', sizeof prefix);
    }
    for (char c : prefix) PutByte(row, static_cast<uint8_t>(c));
}

inline void WritePrefix(RowState& row, const RowRules& rules) {
    if (rules.lineNumber != 0) WriteNumberPrefix(row, rules);
    row.textStart = row.length;
    row.newLogicalLine = false;
}

void Backspace(RowState& row, const RowRules& rules) {
    if (row.length <= row.textStart) return;
    if (row.pendingLead >= 0) {
        // The lead byte was not counted yet; taking it off leaves nothing to pair.
        DropLastByte(row);
        row.pendingLead = -1;
        return;
    }
    // Taking the second byte of a double-byte character leaves its lead byte, a character of
    // one cell from now on.
    const bool secondByte = LastCharSize(row, rules) == 2;
    uint8_t b = ByteAt(row, row.length - 1);
    DropLastByte(row);
    if (secondByte) row.settled = row.length;
    if (row.width > 0) --row.width;
    if (b == kBlank && rules.dropOrCount && row.gaps > 0) --row.gaps;
    row.lastDouble = LastCharSize(row, rules) == 2;
}

// Proportional fit of a full row: true when the row is done, false to read on. The row becomes
// the longest one narrower than the target (its first character stays however wide it is: an
// empty row would leave it in front of the reader for ever). Drawn widths grow with the text,
// so the longest fitting row is found by halving between the last length known to fit and the
// row's length, a few measurements instead of one per character taken off.
bool FitProportional(RowState& row, TextReader& reader, const RowRules& rules,
                     TextMeasurer& measurer, int targetWidth) {
    if (row.pendingLead >= 0) return false;  // measure once the character is complete
    const std::string_view text = RowText(row);
    if (measurer.TextExtent(text).cx < targetWidth) {
        row.fitSeen = true;
        row.fitLength = row.length;
        // A row of characters that measure nothing would grow for ever: it ends here.
        return row.width >= rules.width + kMaxFitCells;
    }
    // The ends of characters after the first one (or after the last fitting length) and before
    // the row's end, which is too wide.
    int lo = row.fitSeen ? row.fitLength : row.textStart + 1;
    if (!row.fitSeen && rules.shiftJis && lo < row.length && IsSecondByteAt(row, lo)) ++lo;
    static thread_local std::vector<int> ends;
    ends.clear();
    for (int p = lo + 1; p < row.length; ++p)
        if (!rules.shiftJis || !IsSecondByteAt(row, p)) ends.push_back(p);
    int keep = lo;
    size_t first = 0, last = ends.size();  // the answer is in ends[first, last) or is keep
    while (first < last) {
        const size_t mid = first + (last - first) / 2;
        if (measurer.TextExtent(text.substr(0, static_cast<size_t>(ends[mid]))).cx < targetWidth) {
            keep = ends[mid];
            first = mid + 1;
        } else {
            last = mid;
        }
    }
    while (row.length > keep) PushBackLastChar(row, reader, rules);
    return true;
}

bool LastCharMustNotEndRow(const RowState& row, const RowRules& rules) {
    int size = LastCharSize(row, rules);
    if (size == 1) return kLineEndSingle[ByteAt(row, row.length - 1)];
    if (size == 2)
        return ByteAt(row, row.length - 2) == kKinsokuLead && kLineEndDouble[ByteAt(row, row.length - 1)];
    return false;
}

// Word wrap of a full row whose next character is not a line feed: moves the last word's part
// that stands on the row to the next row when it is short enough. The character after the row
// is still in the reader.
void WrapWord(RowState& row, TextReader& reader, const RowRules& rules) {
    int g = ReadChar(reader);
    if (reader.EndOfText) return;
    if (rules.shiftJis && IsLeadByte(static_cast<uint8_t>(g))) {  // a break before a double-byte
        UnreadChar(reader, static_cast<uint8_t>(g));                // character is always allowed
        return;
    }
    if (g == kBlank) return;  // the blank at the break is dropped
    UnreadChar(reader, static_cast<uint8_t>(g));

    // Look back over the row for a blank, a hyphen or a double-byte character; the n - 1 bytes
    // after it are the word's part on this row. Parts of Width / 2 - 1 bytes or more stay, and
    // the word is cut at the width.
    const int limit = rules.width / 2;
    int keep = -1;        // the row keeps [0, keep)
    int tailStart = row.length;
    bool dropBlank = false;
    for (int n = 1;; ++n) {
        if (n >= limit || tailStart <= row.textStart) return;
        int i = tailStart - 1;
        uint8_t b = ByteAt(row, i);
        if (b == kHyphen) {
            keep = tailStart;
            break;
        }
        if (rules.shiftJis && IsSecondByteAt(row, i)) {
            keep = tailStart;
            break;
        }
        if (b == kBlank) {
            // A blank that begins the text would leave the row empty: cut the word instead.
            if (i == row.textStart) return;
            keep = i;
            dropBlank = true;
            break;
        }
        tailStart = i;
    }
    for (int i = row.length - 1; i >= tailStart; --i) UnreadChar(reader, ByteAt(row, i));
    row.width -= row.length - tailStart;  // the moved bytes are single-byte characters
    if (dropBlank) {
        --row.width;
        if (row.gaps > 0) --row.gaps;
    }
    row.length = keep;
    row.buffer[static_cast<size_t>(keep)] = '\0';
    if (row.settled > row.length) row.settled = row.length;
    row.lastDouble = LastCharSize(row, rules) == 2;
}

// ---- Kinsoku by the JLREQ classes ----------------------------------------------------------

// One character: its bytes (one or two) and its code (lead byte high for two bytes).
struct Character {
    uint8_t bytes[2] = {};
    int size = 0;  // 0: none
    uint16_t Code() const { return size == 2 ? static_cast<uint16_t>(bytes[0] << 8 | bytes[1]) : bytes[0]; }
};

bool InSorted(const uint16_t* first, const uint16_t* last, uint16_t code) {
    const uint16_t* at = std::lower_bound(first, last, code);
    return at != last && *at == code;
}

bool JlreqNoStart(const Character& c) {
    if (c.size == 1) return kJlreqNoStartSingle[c.bytes[0]];
    return c.size == 2 && InSorted(std::begin(kJlreqNoStartDouble), std::end(kJlreqNoStartDouble), c.Code());
}

bool JlreqNoEnd(const Character& c) {
    if (c.size == 1) return kLineEndSingle[c.bytes[0]];
    return c.size == 2 && InSorted(std::begin(kJlreqNoEndDouble), std::end(kJlreqNoEndDouble), c.Code());
}

bool JlreqInseparable(const Character& c) {
    return c.size == 2 && InSorted(std::begin(kJlreqInseparable), std::end(kJlreqInseparable), c.Code());
}

// The row's character that ends at byte index end (after textStart), and where it starts.
Character CharBefore(const RowState& row, const RowRules& rules, int end, int& start) {
    Character c;
    bool pair = rules.shiftJis && end - 2 >= row.textStart && IsSecondByteAt(row, end - 1);
    c.size = pair ? 2 : 1;
    start = end - c.size;
    for (int i = 0; i < c.size; ++i) c.bytes[i] = ByteAt(row, start + i);
    return c;
}

Character ReadCharacter(TextReader& reader, const RowRules& rules) {
    Character c;
    int b = ReadChar(reader);
    if (reader.EndOfText) return c;
    c.bytes[0] = static_cast<uint8_t>(b);
    c.size = 1;
    if (rules.shiftJis && IsLeadByte(c.bytes[0])) {
        int second = ReadChar(reader);
        if (reader.EndOfText) return c;
        c.bytes[1] = static_cast<uint8_t>(second);
        c.size = 2;
    }
    return c;
}

void UnreadCharacter(TextReader& reader, const Character& c) {
    for (int i = c.size - 1; i >= 0; --i) UnreadChar(reader, c.bytes[i]);
}

// Where the run of the row's characters of a class that ends at `end` begins, no further back
// than the text's start.
template <typename Class>
int RunStart(const RowState& row, const RowRules& rules, int end, Class inClass) {
    int start = 0;
    while (end > row.textStart && inClass(CharBefore(row, rules, end, start))) end = start;
    return end;
}

// Puts a character read after the full row on it: it hangs beyond the width.
void HangCharacter(RowState& row, const Character& c) {
    for (int i = 0; i < c.size; ++i) PutByte(row, c.bytes[i]);
    row.width += c.size;
    if (c.size != 0) row.lastDouble = c.size == 2;
}

// Moves the row's bytes from `cut` on back to the reader; they begin the next row.
void MoveTailToNextRow(RowState& row, TextReader& reader, const RowRules& rules, int cut) {
    for (int i = row.length - 1; i >= cut; --i) {
        uint8_t b = ByteAt(row, i);
        UnreadChar(reader, b);
        // Every character takes as many cells as bytes.
        --row.width;
        if (b == kBlank && rules.dropOrCount && row.gaps > 0 && !IsSecondByteAt(row, i)) --row.gaps;
    }
    if (row.width < 0) row.width = 0;
    row.length = cut;
    row.buffer[static_cast<size_t>(cut)] = '\0';
    row.lastDouble = LastCharSize(row, rules) == 2;
}

// Kinsoku of a full row by the JLREQ classes. Opening brackets at its end begin the next row;
// one character that must not begin a row hangs beyond the width; when more would have to
// hang, or the row would part two inseparable characters, the row ends earlier: the closing
// run and the character before it begin the next row (push-out). Returns true when the row
// ended here (no word wrap follows), false to go on as after the seed's rules.
bool ApplyJlreq(RowState& row, TextReader& reader, const RowRules& rules) {
    int start = 0;
    if (row.length > row.textStart && JlreqNoEnd(CharBefore(row, rules, row.length, start))) {
        int cut = RunStart(row, rules, row.length, JlreqNoEnd);
        // A row of opening brackets alone keeps its first one.
        if (cut <= row.textStart) {
            const bool pair = rules.shiftJis && IsLeadByte(ByteAt(row, row.textStart)) &&
                              row.length - row.textStart >= 2;
            cut = row.textStart + (pair ? 2 : 1);
        }
        if (cut >= row.length) return true;
        MoveTailToNextRow(row, reader, rules, cut);
        row.pushedOut = true;
        return true;
    }
    if (row.length <= row.textStart) return false;

    const Character next = ReadCharacter(reader, rules);
    if (next.size == 0) return false;
    const Character last = CharBefore(row, rules, row.length, start);
    const bool inseparable = JlreqInseparable(next) && next.Code() == last.Code();
    if (!inseparable && !JlreqNoStart(next)) {
        UnreadCharacter(reader, next);
        return false;
    }
    if (!inseparable) {
        const Character after = ReadCharacter(reader, rules);
        const bool runGoesOn = after.size != 0 && JlreqNoStart(after);
        UnreadCharacter(reader, after);
        if (!runGoesOn) {
            HangCharacter(row, next);  // one closing character
            return false;
        }
    }
    UnreadCharacter(reader, next);

    // Push-out: where the next row begins.
    int cut = row.length;
    if (inseparable) {
        CharBefore(row, rules, cut, cut);
    } else {
        // Closing characters at the row's end stay with the run, and the character before them
        // goes with it too.
        cut = RunStart(row, rules, cut, JlreqNoStart);
        if (cut > row.textStart) CharBefore(row, rules, cut, cut);
    }
    // The row must not end in an opening bracket either.
    cut = RunStart(row, rules, cut, JlreqNoEnd);
    if (cut <= row.textStart) {
        // Nothing would be left: the row keeps its characters, and one closing mark hangs.
        if (!inseparable) HangCharacter(row, ReadCharacter(reader, rules));
        return false;
    }
    MoveTailToNextRow(row, reader, rules, cut);
    row.pushedOut = true;
    return true;
}

// A full row: fits it (proportional) or keeps a double-byte character within the width, then
// applies kinsoku and word wrapping. Returns false when the row is to read on.
bool EndFullRow(RowState& row, TextReader& reader, const RowRules& rules, TextMeasurer& measurer,
                int targetWidth) {
    if (rules.proportional) {
        if (!FitProportional(row, reader, rules, measurer, targetWidth)) return false;
    } else if (row.lastDouble && row.width == rules.width + 1 &&
               row.length - 2 > row.textStart) {
        // The character began in the last cell: it begins the next row, unless it is the row's
        // only character (a row one cell wide), which would leave the row empty.
        PushBackLastChar(row, reader, rules);
    }
    row.endKind = RowEnd::Full;

    if (rules.kinsoku && rules.jlreq) {
        if (ApplyJlreq(row, reader, rules)) return true;
    } else if (rules.kinsoku) {
        // An opening bracket begins the next row, unless it is all the row holds.
        if (LastCharMustNotEndRow(row, rules) &&
            row.length - LastCharSize(row, rules) > row.textStart) {
            PushBackLastChar(row, reader, rules);
            return true;
        }
        // One closing mark may hang beyond the width.
        int c = ReadChar(reader);
        if (reader.EndOfText) return true;
        if (rules.shiftJis && c == kKinsokuLead) {
            int second = ReadChar(reader);
            if (reader.EndOfText) {
                UnreadChar(reader, kKinsokuLead);
                return true;
            }
            if (kLineStartDouble[second]) {
                PutByte(row, kKinsokuLead);
                PutByte(row, static_cast<uint8_t>(second));
                row.width += 2;
                row.lastDouble = true;
            } else {
                UnreadChar(reader, static_cast<uint8_t>(second));
                UnreadChar(reader, kKinsokuLead);
            }
        } else if (kLineStartSingle[c]) {
            PutByte(row, static_cast<uint8_t>(c));
            row.width += 1;
            row.lastDouble = false;
        } else {
            UnreadChar(reader, static_cast<uint8_t>(c));
        }
    }

    // A line feed right after the full row ends this row, so that no empty row follows.
    int next = ReadChar(reader);
    if (reader.EndOfText) return true;
    if (next == kLineFeed) {
        EndAtLineFeed(row);
        return true;
    }
    UnreadChar(reader, static_cast<uint8_t>(next));

    if (rules.wordWrapping && row.length > row.textStart &&
        ByteAt(row, row.length - 1) != kHyphen)
        WrapWord(row, reader, rules);
    row.dropLeadingBlanks = true;
    return true;
}

// How the character loop takes a printable byte: as a character of its own, as a blank that
// is counted (and dropped after a break) under word wrapping or justification, or as the lead
// byte of a double-byte character.
enum class ByteClass : uint8_t { Single, Blank, Lead };
using ByteClasses = std::array<ByteClass, 256>;

constexpr ByteClasses MakeClasses(bool shiftJis, bool blanks) {
    ByteClasses t{};
    for (int c = 0; c < 256; ++c) {
        t[c] = ByteClass::Single;
        if (blanks && c == kBlank) t[c] = ByteClass::Blank;
        if (shiftJis && IsLeadByte(static_cast<uint8_t>(c))) t[c] = ByteClass::Lead;
    }
    return t;
}

// By [Shift-JIS text font][word wrapping or justification].
constexpr ByteClasses kByteClasses[2][2] = {
    {MakeClasses(false, false), MakeClasses(false, true)},
    {MakeClasses(true, false), MakeClasses(true, true)},
};

// How the plain-byte path (bytes straight from the reader's buffer) takes a byte: as a single,
// as a counted blank, as a lead byte (with the byte after it), or not at all: control bytes and
// the bytes a reader filter changes (the URL signs while URL decoding) go the byte-wise way.
// (The order lets one comparison pass the common second bytes, which are neither.)
enum PlainClass : uint8_t { kPlainStop, kPlainBlank, kPlainSingle, kPlainLead };
using PlainClasses = std::array<uint8_t, 256>;

constexpr PlainClasses MakePlainClasses(bool shiftJis, bool blanks, bool urlSigns) {
    PlainClasses t{};
    for (int c = 0; c < 256; ++c) {
        switch (kByteClasses[shiftJis][blanks][c]) {
        case ByteClass::Single: t[c] = kPlainSingle; break;
        case ByteClass::Blank: t[c] = kPlainBlank; break;
        case ByteClass::Lead: t[c] = kPlainLead; break;
        }
        if (c < 0x20 || (urlSigns && (c == '&' || c == '+' || c == '%'))) t[c] = kPlainStop;
    }
    return t;
}

// By [Shift-JIS text font][word wrapping or justification][URL decoding].
constexpr PlainClasses kPlainClasses[2][2][2] = {
    {{MakePlainClasses(false, false, false), MakePlainClasses(false, false, true)},
     {MakePlainClasses(false, true, false), MakePlainClasses(false, true, true)}},
    {{MakePlainClasses(true, false, false), MakePlainClasses(true, false, true)},
     {MakePlainClasses(true, true, false), MakePlainClasses(true, true, true)}},
};

// Control bytes the row does not print and that change nothing.
constexpr bool IsIgnoredControl(uint8_t c) {
    return c != kLineFeed && c != kFormFeed && c != kTab && c != kBackspace;
}

// The counters of the row while characters are taken in.
struct RowCounters {
    int length;
    int width;
    int gaps;
    int pendingLead;
    bool lastDouble;
    bool dropLeadingBlanks;
};

constexpr int kStopFull = 0x100;  // the row is full (or a fitted row takes another character)
constexpr int kCellsPerStep = 4096;

// The first byte below 0x20 in [p, end) (end when there is none), and the blanks before it.
struct ControlScan {
    const uint8_t* stop;
    int blanks;
};

// A row's text is mostly a run of printable bytes up to the line feed: found sixteen bytes at a
// time, and its blanks counted the same way, where the bytes need not be told apart otherwise.
template <bool kCountBlanks>
ControlScan ScanToControl(const uint8_t* p, const uint8_t* const end) {
    int blanks = 0;
#if defined(__SSE2__)
    if (end - p >= 16) {
        const __m128i top = _mm_set1_epi8(0x1F);
        const __m128i blank = _mm_set1_epi8(static_cast<char>(kBlank));
        const __m128i one = _mm_set1_epi8(1);
        const __m128i zero = _mm_setzero_si128();
        __m128i sums = zero;
        const uint8_t* const last = end - 16;
        unsigned skip = 0;  // bytes of the vector at q already looked at
        for (const uint8_t* q = p;;) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            // v <= 0x1F, unsigned: the minimum with 0x1F is v itself.
            // (The bytes of the last vector that were looked at already hold no control byte.)
            const unsigned controls =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, top), v)));
            const __m128i blanksAt = _mm_cmpeq_epi8(v, blank);
            if (controls != 0 || skip != 0) {
                // The vector holding the first control byte, or the last one, which overlaps
                // bytes already counted.
                const int at = controls != 0 ? std::countr_zero(controls) : 16;
                if (kCountBlanks) {
                    // The blanks at the places from skip to the control byte.
                    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
                    const __m128i wanted =
                        _mm_andnot_si128(_mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(skip))),
                                         _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(at))));
                    sums = _mm_add_epi64(
                        sums, _mm_sad_epu8(_mm_and_si128(_mm_and_si128(blanksAt, wanted), one), zero));
                    const __m128i hi = _mm_unpackhi_epi64(sums, sums);
                    blanks = _mm_cvtsi128_si32(_mm_add_epi64(sums, hi));
                }
                return {controls != 0 ? q + at : end, blanks};
            }
            if (kCountBlanks) sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(blanksAt, one), zero));
            q += 16;
            if (q > last) {
                if (q == end) {
                    if (kCountBlanks) {
                        const __m128i hi = _mm_unpackhi_epi64(sums, sums);
                        blanks = _mm_cvtsi128_si32(_mm_add_epi64(sums, hi));
                    }
                    return {end, blanks};
                }
                // The last sixteen bytes, of which the first ones have been looked at.
                skip = static_cast<unsigned>(q - last);
                q = last;
            }
        }
    }
#endif
    for (; p != end && *p >= 0x20; ++p)
        if (kCountBlanks) blanks += *p == kBlank;
    return {p, blanks};
}

// Lead-range bytes just before q, back to start at most. A byte outside the lead range ends a
// character, so when start begins one, an odd count means that the byte before q is a lead
// byte still waiting for its second byte.
inline int LeadRun(const uint8_t* start, const uint8_t* q) {
    int run = 0;
    while (q != start && kLeadBytes[*--q]) ++run;
    return run;
}

// The row counters that TakePlainCharacters keeps in locals, for the plain-run helpers below
// (references to those locals, so that after inlining they stay in registers).
struct RowTally {
    int& length;
    int& width;
    int& gaps;
    bool& lastDouble;
    bool& dropLeadingBlanks;
};

// The plain run from start (before `room` cells are taken) without URL decoding: kStopFull
// when the row is then full, kLineFeed when the run's line feed was taken with it, else 0.
[[gnu::always_inline]] inline int TakeScannedRun(char* buf, RowTally t, TextReader& reader,
                                                 const PlainClasses& plain, const PlainCursor& cursor,
                                                 const uint8_t* const start, int room,
                                                 bool countBlanks, bool leads) {
    // Without URL decoding the run holds no byte to stop at but control bytes, and
    // the characters before the first of them (within the room) are all taken,
    // their boundaries told by the lead-range bytes at the end alone: those pair
    // up from the first of them, so an odd one out is a lead byte whose second
    // byte lies beyond. Before a control byte, the byte-wise way settles it; at
    // the room's end, its second byte completes the row.
    const uint8_t* const scanEnd = cursor.end - start > room ? start + room : cursor.end;
    const ControlScan scan = countBlanks ? ScanToControl<true>(start, scanEnd)
                                         : ScanToControl<false>(start, scanEnd);
    const uint8_t* taken = scan.stop;
    int blanks = scan.blanks;
    if (leads && (LeadRun(start, taken) & 1) != 0) {
        if (taken == scanEnd && taken != cursor.end && plain[*taken] != kPlainStop) {
            blanks += plain[*taken] == kPlainBlank;
            ++taken;
        } else {
            --taken;
        }
    }
    const size_t count = static_cast<size_t>(taken - start);
    if (count != 0) {
        std::memcpy(buf + t.length, start, count);
        t.length += static_cast<int>(count);
        t.width += static_cast<int>(count);
        t.gaps += blanks;
        t.lastDouble = leads && count >= 2 && (LeadRun(start, taken - 1) & 1) != 0;
        t.dropLeadingBlanks = false;
        if (static_cast<int>(count) >= room) {
            EndPlain(reader, taken);
            return kStopFull;
        }
    }
    // The line feed that ends most rows is taken here too (the reader never
    // changes it; after a lone lead byte, taken is that lead byte).
    if (taken != cursor.end && *taken == kLineFeed) {
        EndPlain(reader, taken + 1);
        return kLineFeed;
    }
    EndPlain(reader, taken);
    return 0;
}

// The plain run from start while URL decoding, byte by byte: kStopFull when the row is then
// full, else 0.
[[gnu::always_inline]] inline int TakeUrlRun(char* buf, RowTally t, TextReader& reader,
                                             const PlainClasses& plain, const PlainCursor& cursor,
                                             const uint8_t* p, const uint8_t* const start, int room) {
    // While URL decoding, byte by byte. The byte after a lead byte must lie in this run:
    // short of the room, the scan stops one byte early and leaves a last single byte to
    // the byte-wise way.
    const uint8_t* const bound = cursor.end - start > room ? start + room : cursor.end - 1;
    bool last2 = t.lastDouble;
    while (p < bound) {
        const uint8_t kind = plain[*p];
        if (kind == kPlainLead) {
            // The byte after it belongs to the character, unless it needs the
            // byte-wise way (a control byte, a URL sign).
            const uint8_t second = plain[p[1]];
            if (second <= kPlainBlank) [[unlikely]] {
                if (second == kPlainStop) break;
                ++t.gaps;
            }
            p += 2;
            last2 = true;
        } else if (kind == kPlainSingle) {
            ++p;
            last2 = false;
        } else if (kind == kPlainBlank) {
            ++t.gaps;
            ++p;
            last2 = false;
        } else {
            break;
        }
    }
    const size_t taken = static_cast<size_t>(p - start);
    if (taken != 0) {
        std::memcpy(buf + t.length, start, taken);
        t.length += static_cast<int>(taken);
        t.width += static_cast<int>(taken);
        t.lastDouble = last2;
        t.dropLeadingBlanks = false;
    }
    EndPlain(reader, p);
    if (static_cast<int>(taken) >= room) return kStopFull;
    return 0;
}

// Takes the plain run in front of the reader: kStopFull when the row is then full, kLineFeed
// when the run's line feed was taken with it, else 0.
[[gnu::always_inline]] inline int TakePlainRun(char* buf, RowTally t, TextReader& reader,
                                               const PlainClasses& plain, int limit,
                                               bool scanControls, bool countBlanks, bool leads) {
    PlainCursor cursor = BeginPlain(reader);
    const uint8_t* p = cursor.next;
    if (p == cursor.end) return 0;
    // Blanks after a break are dropped before anything is taken; from the first byte taken
    // on, the row's bytes are a copy of the buffer's, and since every character takes as many
    // cells as bytes, the cells are counted by the pointer.
    if (t.dropLeadingBlanks && plain[kBlank] == kPlainBlank)
        while (p != cursor.end && *p == kBlank) ++p;
    const uint8_t* const start = p;
    // The row is full once this many cells are taken; at least one character is taken, as by
    // the byte-wise way, which looks at the width after a character.
    const int room = limit - t.width > 1 ? limit - t.width : 1;
    if (scanControls)
        return TakeScannedRun(buf, t, reader, plain, cursor, start, room, countBlanks, leads);
    return TakeUrlRun(buf, t, reader, plain, cursor, p, start, room);
}

// Takes printable characters from the reader into the row's bytes until something other than
// counting has to happen: the row reaches `limit` cells (kStopFull), or a read gives the end of
// the text or a control byte, which is returned for the caller to handle; pendingLead is then
// the lead byte just put into the row when that result came in place of its second byte. The
// caller makes room for the bytes of `limit` cells first (a character takes at least one cell
// and at most two bytes; dropped blanks take neither), so the loop need not look at the room.
//
// This is the loop that runs once per character of every pass: the counters live in locals
// (the row's bytes are chars, and a store through a char pointer could otherwise alias them and
// force a reload after every byte), and a double-byte character is taken whole.
//
// With kPlain, the bytes that the reader would deliver unchanged straight from its buffer are
// scanned in place first (PlainCursor), with nothing stored until the run ends; only what that
// scan stops at (a control byte, a URL sign, the end of the block, push-back) is read with
// ReadChar. Both ways give the same rows.
template <bool kPlain>
[[gnu::always_inline]] inline int TakePlainCharacters(char* buf, RowCounters& row,
                                                      TextReader& reader,
                                                      const ByteClasses& classes,
                                                      const PlainClasses& plain, int limit) {
    int length = row.length;
    int width = row.width;
    int gaps = row.gaps;
    bool lastDouble = row.lastDouble;
    bool dropLeadingBlanks = row.dropLeadingBlanks;
    int stop;
    // Without URL decoding, the bytes a plain run stops at are exactly the control bytes.
    const bool scanControls = plain['%'] != kPlainStop;
    const bool countBlanks = plain[kBlank] == kPlainBlank;
    const bool leads = plain[0x81] == kPlainLead;
    for (;;) {
        if constexpr (kPlain) {
            stop = TakePlainRun(buf, RowTally{length, width, gaps, lastDouble, dropLeadingBlanks},
                                reader, plain, limit, scanControls, countBlanks, leads);
            if (stop != 0) break;
        }
        int ch = ReadChar(reader);
        if (ch < 0x20) [[unlikely]] {  // the end of the text (kNoChar) or a control byte
            stop = ch;
            break;
        }
        uint8_t c = static_cast<uint8_t>(ch);
        ByteClass kind = classes[c];
        if (kind == ByteClass::Single) [[likely]] {
            buf[length++] = static_cast<char>(c);
            dropLeadingBlanks = false;
            lastDouble = false;
            ++width;
        } else if (kind == ByteClass::Lead) {
            // The second byte belongs to the character whatever it is; control bytes that are
            // not printed are passed over, as between any two bytes.
            int second;
            do {
                second = ReadChar(reader);
            } while (second >= 0 && second < 0x20 && IsIgnoredControl(static_cast<uint8_t>(second)));
            buf[length++] = static_cast<char>(c);
            dropLeadingBlanks = false;
            if (second < 0x20) [[unlikely]] {
                // The end of the text, a line end, form feed, tab or backspace came before the
                // second byte: the caller settles the lone lead byte with that event.
                row.pendingLead = c;
                stop = second;
                break;
            }
            buf[length++] = static_cast<char>(second);
            if (second == kBlank && classes[kBlank] == ByteClass::Blank) ++gaps;
            lastDouble = true;
            width += 2;
        } else {  // a blank while blanks are counted and dropped after breaks
            if (dropLeadingBlanks) continue;
            buf[length++] = static_cast<char>(c);
            ++gaps;
            lastDouble = false;
            ++width;
        }
        if (width >= limit) [[unlikely]] {
            stop = kStopFull;
            break;
        }
    }
    row.length = length;
    row.width = width;
    row.gaps = gaps;
    row.lastDouble = lastDouble;
    row.dropLeadingBlanks = dropLeadingBlanks;
    return stop;
}

// The end of the text or a control byte in the character loop. Returns true when it ends the
// row.
bool ControlByte(RowState& row, TextReader& reader, const RowRules& rules, int ch) {
    if (ch == kNoChar || reader.EndOfText) {
        AbandonLead(row);
        row.endKind = RowEnd::EndOfText;
        return true;
    }
    switch (ch) {
    case kLineFeed:
        EndAtLineFeed(row);
        return true;
    case kFormFeed: {
        AbandonLead(row);
        int next = ReadChar(reader);
        if (!reader.EndOfText) {
            if (next == kLineFeed) {
                row.logicalLineNumber = Next(row.logicalLineNumber);
                // Whether the text ends here, so that the pass knows this row is the last.
                int after = ReadChar(reader);
                if (!reader.EndOfText) UnreadChar(reader, static_cast<uint8_t>(after));
            } else {
                UnreadChar(reader, static_cast<uint8_t>(next));
            }
        }
        row.newLogicalLine = true;
        row.endKind = RowEnd::FormFeed;
        return true;
    }
    case kTab:
        AbandonLead(row);
        if (rules.tabStop > 0) {
            int64_t n = rules.tabStop - row.width % rules.tabStop;
            // A tab stop far beyond the row would fill row after row with blanks: one tab
            // reaches the end of its row and at most kTabRows rows more, and never more than
            // kMaxTabBlanks blanks, so that no setting makes a tab cost more than a few rows.
            const int64_t rowRoom = rules.width > row.width ? int64_t{rules.width} - row.width : 0;
            n = std::min({n, rowRoom + int64_t{kTabRows} * rules.width, int64_t{kMaxTabBlanks}});
            for (; n > 0; --n) UnreadChar(reader, kBlank);
        }
        return false;
    case kBackspace:
        Backspace(row, rules);
        return false;
    default:
        return false;  // other control bytes are not printed
    }
}

}  // namespace

void FormatLinePrefix(int32_t number, char out[kLinePrefixSize]) {
    uint32_t magnitude = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (count > 5) count = 5;  // the five lowest digits
    std::memset(out, ' ', kLinePrefixSize);
    if (count == 5) {
        for (int i = 0; i < 5; ++i) out[i] = digits[4 - i];
        out[5] = ':';
    } else {
        for (int i = 0; i < count; ++i) out[3 - i] = digits[i];
        out[4] = ':';
    }
}

void ResetRowPass(RowState& row) {
    ClearRow(row);
    row.endedByLineFeed = false;
    row.endKind = RowEnd::EndOfText;
    row.pendingLead = -1;
    row.lastDouble = false;
    row.dropLeadingBlanks = false;
    row.newLogicalLine = true;
    row.logicalLineNumber = 1;
    row.printedRowNumber = 1;
}

void ClearRow(RowState& row) { EmptyRow(row); }

namespace {

template <bool kPlain>
void AssembleRowWith(RowState& row, TextReader& reader, const StyleValues& style,
                     TextMeasurer& measurer, int targetWidth) {
    const RowRules rules = RulesOf(style);
    EmptyRow(row);
    row.endedByLineFeed = false;
    // A lead byte never waits across rows: every way a row ends settles it.
    row.pendingLead = -1;
    WritePrefix(row, rules);

    const ByteClasses& classes = kByteClasses[rules.shiftJis][rules.dropOrCount];
    const PlainClasses& plain = kPlainClasses[rules.shiftJis][rules.dropOrCount][reader.cgiDecode];
    for (;;) {
        // Once a proportional row has been measured narrower than the target, every further
        // character is measured, even when taking characters off brought it below the width.
        // Wide rows are taken in steps, so that the room made for them stays bounded.
        int limit = row.fitSeen ? 0 : rules.width;
        if (limit - row.width > kCellsPerStep) limit = row.width + kCellsPerStep;
        int cells = limit > row.width ? limit - row.width : 1;
        size_t needed = static_cast<size_t>(row.length) + 2 * static_cast<size_t>(cells) + 2;
        while (row.buffer.size() < needed) Grow(row);
        RowCounters counters{row.length, row.width, row.gaps, -1, row.lastDouble,
                             row.dropLeadingBlanks};
        int stop = TakePlainCharacters<kPlain>(row.buffer.data(), counters, reader, classes, plain,
                                              limit);
        row.length = counters.length;
        row.buffer[static_cast<size_t>(row.length)] = '\0';
        row.width = counters.width;
        row.gaps = counters.gaps;
        row.pendingLead = counters.pendingLead;
        row.lastDouble = counters.lastDouble;
        row.dropLeadingBlanks = counters.dropLeadingBlanks;
        if (stop == kLineFeed) {  // the common end of a row
            EndAtLineFeed(row);
            return;
        }
        if (stop != kStopFull && ControlByte(row, reader, rules, stop)) return;
        // A tab or backspace may have settled a lone lead byte that fills the row.
        if (row.width < rules.width && !row.fitSeen) continue;
        if (EndFullRow(row, reader, rules, measurer, targetWidth)) return;
    }
}

}  // namespace

void AssembleRow(RowState& row, TextReader& reader, const StyleValues& style,
                 TextMeasurer& measurer, int targetWidth) {
    AssembleRowWith<true>(row, reader, style, measurer, targetWidth);
}

void AssembleRowByteWise(RowState& row, TextReader& reader, const StyleValues& style,
                         TextMeasurer& measurer, int targetWidth) {
    AssembleRowWith<false>(row, reader, style, measurer, targetWidth);
}

}  // namespace lumeko
