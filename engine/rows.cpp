// Row assembly: reads characters from the text reader into one row, and decides where the row
// ends by the width, the kinsoku rules, word wrapping and the measured width of proportional
// rows. Every decision to move characters to the next row pushes them back into the reader.
#include "engine/rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/codec.h"
#include "platform/codec_chars.h"
#include "platform/widen_ascii.h"

namespace lumeko {
namespace {

constexpr TextChar kLineFeed = 0x0A;
constexpr TextChar kFormFeed = 0x0C;
constexpr TextChar kTab = 0x09;
constexpr TextChar kBackspace = 0x08;

// The classes of the breaking rules, one bit each.
enum : uint8_t {
    kNoEnd = 1,             // the short table: must not end a row (opening brackets)
    kNoStart = 2,           // the short table: must not begin a row (closing marks)
    kJlreqNoStart = 4,      // JLREQ: not at the start of a line
    kJlreqNoEnd = 8,        // JLREQ: not at the end of a line
    kJlreqInseparable = 16, // JLREQ: no break between two of the same
};

// The tables are written as CP932 codes, single bytes and double-byte codes (lead byte high),
// which is how they were first drawn up; the characters they stand for are found through the
// codec, so that Unicode text breaks where the same text in CP932 does.
struct CodeClass {
    uint16_t code;
    uint8_t classes;
};

// Characters that must not end a row (opening brackets) and that must not begin one (closing
// marks and punctuation).
constexpr uint8_t kLineEndSingle[] = {0x28, 0x3C, 0x5B, 0x7B, 0xA2};
constexpr uint16_t kLineEndDouble[] = {0x8165, 0x8167, 0x8169, 0x816B, 0x816D, 0x816F,
                                       0x8171, 0x8173, 0x8175, 0x8177, 0x8179, 0x8183};
constexpr uint8_t kLineStartSingle[] = {0x21, 0x29, 0x2C, 0x2E, 0x3E, 0x3F, 0x5D, 0x7D, 0xA1, 0xA3, 0xA4};
constexpr uint16_t kLineStartDouble[] = {0x8141, 0x8142, 0x8143, 0x8144, 0x8148, 0x8149,
                                         0x8166, 0x8168, 0x816A, 0x816C, 0x816E, 0x8170,
                                         0x8172, 0x8174, 0x8176, 0x8178, 0x817A, 0x8184};

// The character classes of the Requirements for Japanese Text Layout (W3C JLREQ) in CP932, with
// the marks of the tables above. Not at the start of a line: closing brackets, hyphens,
// dividing punctuation, middle dots, full stops, commas, iteration marks, the prolonged sound
// mark and small kana.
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
// Half-width: the short table's marks, ':', ';', and the half-width middle dot, small kana and
// prolonged sound mark.
constexpr uint8_t kJlreqNoStartSingle[] = {0x21, 0x29, 0x2C, 0x2E, 0x3A, 0x3B, 0x3E, 0x3F,
                                           0x5D, 0x7D, 0xA1, 0xA3, 0xA4, 0xA5, 0xA7, 0xA8,
                                           0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0};
// Inseparable: no break between two of them (――, ……, ‥‥).
constexpr uint16_t kJlreqInseparableDouble[] = {0x815C, 0x8163, 0x8164};

// The classes by CP932 code (single bytes 0-255, double-byte codes as they stand).
struct CodeClasses {
    uint8_t single[256] = {};
    std::vector<CodeClass> doubles;  // sorted
    void Add(uint16_t code, uint8_t c) {
        if (code < 0x100) {
            single[code] |= c;
            return;
        }
        auto it = std::lower_bound(doubles.begin(), doubles.end(), code,
                                   [](const CodeClass& a, uint16_t v) { return a.code < v; });
        if (it != doubles.end() && it->code == code)
            it->classes |= c;
        else
            doubles.insert(it, {code, c});
    }
    CodeClasses() {
        for (uint8_t b : kLineEndSingle) Add(b, kNoEnd | kJlreqNoEnd);
        for (uint16_t c : kLineEndDouble) Add(c, kNoEnd);
        for (uint8_t b : kLineStartSingle) Add(b, kNoStart);
        for (uint16_t c : kLineStartDouble) Add(c, kNoStart);
        for (uint16_t c : kJlreqNoStartDouble) Add(c, kJlreqNoStart);
        for (uint16_t c : kJlreqNoEndDouble) Add(c, kJlreqNoEnd);
        for (uint8_t b : kJlreqNoStartSingle) Add(b, kJlreqNoStart);
        for (uint16_t c : kJlreqInseparableDouble) Add(c, kJlreqInseparable);
    }
};

const CodeClasses& Codes() {
    static const CodeClasses codes;
    return codes;
}

// The classes of the characters of the Basic Multilingual Plane, through their CP932 form
// (also the forms JIS and EUC-JP text converted to Unicode gives them).
const uint8_t* CharClasses() {
    static const std::unique_ptr<uint8_t[]> table = [] {
        auto t = std::make_unique<uint8_t[]>(0x10000);
        const CodeClasses& codes = Codes();
        for (char32_t cp = 0x20; cp < 0x10000; ++cp) {
            const uint16_t code = Cp932CodeOf(cp);
            if (code == 0) continue;
            if (code < 0x100) {
                t[cp] = codes.single[code];
            } else {
                auto it = std::lower_bound(codes.doubles.begin(), codes.doubles.end(), code,
                                           [](const CodeClass& a, uint16_t v) { return a.code < v; });
                if (it != codes.doubles.end() && it->code == code) t[cp] = it->classes;
            }
        }
        return t;
    }();
    return table.get();
}

// The most a tab expands to: the rest of its row and this many rows more, and never more than
// this many blanks.
constexpr int kTabRows = 128;
constexpr int kMaxTabBlanks = 4096;
// Proportional rows: the full-row fit starts at most this many cells into the row, and a row
// of narrow characters grows at most this many cells beyond that, so that no target or Width
// makes one row read and measure more than a few thousand characters.
constexpr int kMaxFitCells = 1024;
// The characters of one character: the character and the marks of no cells after it.
constexpr int kMaxCharUnits = 8;

[[gnu::always_inline]] inline RowRules RulesOf(const StyleValues& style) {
    RowRules r;
    r.singleByte = style.TextFont.lfCharSet != kShiftJisCharSet;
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
    r.classes = r.kinsoku && !r.singleByte ? CharClasses() : nullptr;
    return r;
}

// The classes of a character under the row's rules.
uint8_t ClassesOf(const RowRules& rules, TextChar c) {
    const char32_t v = CharValue(c);
    if (rules.singleByte) return v < 0x100 ? Codes().single[v] : 0;
    return v < 0x10000 ? rules.classes[v] : 0;
}

int32_t Next(int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n) + 1u); }

[[gnu::noinline]] void Grow(RowState& row) {
    size_t size = row.buffer.size() < kRowReserve ? kRowReserve : row.buffer.size() * 2;
    row.buffer.resize(size, U'\0');
}

inline void EmptyRow(RowState& row) {
    if (row.buffer.size() < kRowReserve) [[unlikely]] row.buffer.resize(kRowReserve, U'\0');
    row.length = 0;
    row.buffer[0] = U'\0';
    row.width = 0;
    row.gaps = 0;
    row.fitSeen = false;  // fitLength counts only once a fit has been seen
    row.textStart = 0;
    row.pushedOut = false;
    row.pendingBytes = nullptr;
}

inline void PutChar(RowState& row, TextChar c) {
    if (static_cast<size_t>(row.length) + 1 >= row.buffer.size()) Grow(row);
    TextChar* p = row.buffer.data();
    p[row.length++] = c;
    p[row.length] = U'\0';
}

inline void SetLength(RowState& row, int length) {
    row.length = length;
    row.buffer[static_cast<size_t>(length)] = U'\0';
}

inline TextChar CharAt(const RowState& row, int i) { return row.buffer[static_cast<size_t>(i)]; }

// Where the row's character that ends at `end` begins: marks of no cells belong to the
// character before them. Not before the text's start.
int CharStart(const RowState& row, int end) {
    int k = end - 1;
    while (k > row.textStart && CharCells(CharAt(row, k)) == 0) --k;
    return k < row.textStart ? row.textStart : k;
}

// The cells of the row's last character, 0 when the text is empty.
int LastCharCells(const RowState& row) {
    if (row.length <= row.textStart) return 0;
    return CharCells(CharAt(row, CharStart(row, row.length)));
}

// A blank the row counts as a gap: the blank, and (as Shift-JIS text always counted it) a
// blank taken as the second byte of a lead byte.
inline bool IsCountedBlank(TextChar c) {
    return c == kBlankChar || (c & ~TextChar{0xFF00}) == MakeChar(kRawPairBase | 0x20, 2);
}

// Moves the row's characters from `cut` on back to the reader; they begin the next row.
void MoveTailToNextRow(RowState& row, TextReader& reader, const RowRules& rules, int cut) {
    for (int i = row.length - 1; i >= cut; --i) {
        const TextChar c = CharAt(row, i);
        UnreadChar(reader, c);
        row.width -= CharCells(c);
        if (rules.dropOrCount && row.gaps > 0 && IsCountedBlank(c)) --row.gaps;
    }
    if (row.width < 0) row.width = 0;
    SetLength(row, cut);
}

// Takes the row's last character off and pushes it back into the reader.
void PushBackLastChar(RowState& row, TextReader& reader, const RowRules& rules) {
    if (row.length <= row.textStart) return;
    MoveTailToNextRow(row, reader, rules, CharStart(row, row.length));
}

void EndAtLineFeed(RowState& row) {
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
    for (char c : prefix) PutChar(row, AsciiChar(static_cast<uint8_t>(c)));
}

inline void WritePrefix(RowState& row, const RowRules& rules) {
    if (rules.lineNumber != 0) WriteNumberPrefix(row, rules);
    row.textStart = row.length;
    row.newLogicalLine = false;
}

// A backspace takes the row's last character off. A CP932 character of two bytes loses its
// second byte only: its lead byte stays as a character of one cell, as Shift-JIS text always
// printed it.
void Backspace(RowState& row, const RowRules& rules) {
    if (row.length <= row.textStart) return;
    const TextChar c = CharAt(row, row.length - 1);
    char bytes[2];
    if (CharCells(c) == 2 && EncodeCp932Char(c, bytes) == 2) {
        row.buffer[static_cast<size_t>(row.length - 1)] = Cp932SingleChar(static_cast<uint8_t>(bytes[0]));
        --row.width;
    } else {
        SetLength(row, row.length - 1);
        row.width -= CharCells(c);
    }
    if (row.width < 0) row.width = 0;
    if (rules.dropOrCount && row.gaps > 0 && IsCountedBlank(c)) --row.gaps;
}

// Proportional fit of a full row: true when the row is done, false to read on. The row becomes
// the longest one narrower than the target (its first character stays however wide it is: an
// empty row would leave it in front of the reader for ever). Drawn widths grow with the text,
// so the longest fitting row is found by halving between the last length known to fit and the
// row's length, a few measurements instead of one per character taken off.
bool FitProportional(RowState& row, TextReader& reader, const RowRules& rules,
                     TextMeasurer& measurer, int targetWidth) {
    const TextView text = RowText(row);
    if (measurer.TextExtent(text).cx < targetWidth) {
        row.fitSeen = true;
        row.fitLength = row.length;
        // A row of characters that measure nothing would grow for ever: it ends here.
        return row.width >= rules.width + kMaxFitCells;
    }
    // The ends of characters after the first one (or after the last fitting length) and before
    // the row's end, which is too wide.
    int lo = row.fitSeen ? row.fitLength : row.textStart + 1;
    while (!row.fitSeen && lo < row.length && CharCells(CharAt(row, lo)) == 0) ++lo;
    static thread_local std::vector<int> ends;
    ends.clear();
    for (int p = lo + 1; p < row.length; ++p)
        if (CharCells(CharAt(row, p)) != 0) ends.push_back(p);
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
    if (keep < row.length) MoveTailToNextRow(row, reader, rules, keep);
    return true;
}

// Whether word wrapping may break before the character: a character of two cells, or a lone
// lead byte of CP932 text (which Shift-JIS text always took for the start of one).
bool BreaksBefore(const RowRules& rules, TextChar c) {
    if (CharCells(c) == 2) return true;
    const char32_t v = CharValue(c);
    return !rules.singleByte && IsRawByte(v) && IsSjisLeadByte(RawByteValue(v));
}

// Word wrap of a full row whose next character is not a line feed: moves the last word's part
// that stands on the row to the next row when it is short enough. The character after the row
// is still in the reader.
void WrapWord(RowState& row, TextReader& reader, const RowRules& rules) {
    int g = ReadChar(reader);
    if (reader.EndOfText) return;
    const TextChar next = static_cast<TextChar>(g);
    if (BreaksBefore(rules, next)) {  // a break before a double-byte character is always allowed
        UnreadChar(reader, next);
        return;
    }
    if (next == kBlankChar) return;  // the blank at the break is dropped
    UnreadChar(reader, next);

    // Look back over the row for a blank, a hyphen or a character of two cells; the n - 1
    // characters after it are the word's part on this row. Parts of Width / 2 - 1 characters
    // or more stay, and the word is cut at the width. Marks of no cells go with the character
    // before them.
    const int limit = rules.width / 2;
    int keep = -1;        // the row keeps [0, keep)
    int tailStart = row.length;
    bool dropBlank = false;
    for (int n = 1;; ++n) {
        if (n >= limit || tailStart <= row.textStart) return;
        const int i = CharStart(row, tailStart);
        const TextChar c = CharAt(row, i);
        if (c == kHyphenChar || CharCells(c) == 2) {
            keep = tailStart;
            break;
        }
        if (c == kBlankChar) {
            // A blank that begins the text would leave the row empty: cut the word instead.
            if (i == row.textStart) return;
            keep = i;
            dropBlank = true;
            break;
        }
        tailStart = i;
    }
    MoveTailToNextRow(row, reader, rules, tailStart);
    if (dropBlank) {
        --row.width;
        if (row.gaps > 0) --row.gaps;
        SetLength(row, keep);
    }
}

// ---- Kinsoku by the JLREQ classes ----------------------------------------------------------

// One character: its unit and the marks of no cells after it, as read from the reader.
struct Character {
    TextChar units[kMaxCharUnits] = {};
    int size = 0;  // 0: none
    TextChar Base() const { return units[0]; }
};

bool JlreqNoStart(const RowRules& rules, const Character& c) {
    return c.size != 0 && (ClassesOf(rules, c.Base()) & kJlreqNoStart) != 0;
}
bool JlreqNoEnd(const RowRules& rules, TextChar c) { return (ClassesOf(rules, c) & kJlreqNoEnd) != 0; }
bool JlreqInseparable(const RowRules& rules, TextChar c) {
    return (ClassesOf(rules, c) & kJlreqInseparable) != 0;
}

Character ReadCharacter(TextReader& reader) {
    Character c;
    int b = ReadChar(reader);
    if (reader.EndOfText) return c;
    c.units[c.size++] = static_cast<TextChar>(b);
    if (static_cast<TextChar>(b) < 0x20) return c;
    while (c.size < kMaxCharUnits) {
        int m = ReadChar(reader);
        if (reader.EndOfText) break;
        if (m < 0x20 || CharCells(static_cast<TextChar>(m)) != 0) {
            UnreadChar(reader, static_cast<TextChar>(m));
            break;
        }
        c.units[c.size++] = static_cast<TextChar>(m);
    }
    return c;
}

void UnreadCharacter(TextReader& reader, const Character& c) {
    for (int i = c.size - 1; i >= 0; --i) UnreadChar(reader, c.units[i]);
}

// Puts a character read after the full row on it: it hangs beyond the width.
void HangCharacter(RowState& row, const Character& c) {
    for (int i = 0; i < c.size; ++i) {
        PutChar(row, c.units[i]);
        row.width += CharCells(c.units[i]);
    }
}

// Where the run of the row's characters of a class that ends at `end` begins, no further back
// than the text's start.
template <typename Class>
int RunStart(const RowState& row, int end, Class inClass) {
    while (end > row.textStart) {
        const int start = CharStart(row, end);
        if (!inClass(CharAt(row, start))) break;
        end = start;
    }
    return end;
}

// A cut between two of the same inseparable characters moves back before the first of them.
int KeepInseparable(const RowState& row, const RowRules& rules, int cut) {
    while (cut > row.textStart && cut < row.length) {
        const TextChar at = CharAt(row, cut);
        const int before = CharStart(row, cut);
        if (!JlreqInseparable(rules, at) || CharValue(CharAt(row, before)) != CharValue(at)) break;
        cut = before;
    }
    return cut;
}

// The row must not end in an opening bracket: the run of them at its end begins the next row,
// unless nothing would be left. True when something moved.
bool MoveOpeningRun(RowState& row, TextReader& reader, const RowRules& rules) {
    if (row.length <= row.textStart || !JlreqNoEnd(rules, CharAt(row, CharStart(row, row.length))))
        return false;
    const int cut = RunStart(row, row.length, [&](TextChar c) { return JlreqNoEnd(rules, c); });
    if (cut <= row.textStart) return false;
    MoveTailToNextRow(row, reader, rules, cut);
    return true;
}

// Kinsoku of a full row by the JLREQ classes. Opening brackets at its end begin the next row;
// one character that must not begin a row hangs beyond the width; when more would have to
// hang, or the row would part two inseparable characters, the row ends earlier: the closing
// run and the character before it begin the next row (push-out). Returns true when the row
// ended here (no word wrap follows), false to go on as after the short table's rules.
bool ApplyJlreq(RowState& row, TextReader& reader, const RowRules& rules) {
    const auto noEnd = [&](TextChar c) { return JlreqNoEnd(rules, c); };
    const auto noStart = [&](TextChar c) { return (ClassesOf(rules, c) & kJlreqNoStart) != 0; };
    if (row.length > row.textStart && noEnd(CharAt(row, CharStart(row, row.length)))) {
        int cut = RunStart(row, row.length, noEnd);
        // A row of opening brackets alone keeps its first one.
        if (cut <= row.textStart) {
            cut = row.textStart + 1;
            while (cut < row.length && CharCells(CharAt(row, cut)) == 0) ++cut;
        }
        if (cut >= row.length) return true;
        MoveTailToNextRow(row, reader, rules, cut);
        row.pushedOut = true;
        return true;
    }
    if (row.length <= row.textStart) return false;

    const Character next = ReadCharacter(reader);
    if (next.size == 0) return false;
    const TextChar last = CharAt(row, CharStart(row, row.length));
    const bool inseparable = JlreqInseparable(rules, next.Base()) && CharValue(next.Base()) == CharValue(last);
    if (!inseparable && !JlreqNoStart(rules, next)) {
        UnreadCharacter(reader, next);
        return false;
    }
    if (!inseparable) {
        const Character after = ReadCharacter(reader);
        const bool runGoesOn = JlreqNoStart(rules, after);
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
        cut = CharStart(row, cut);
    } else {
        // Closing characters at the row's end stay with the run, and the character before them
        // goes with it too.
        cut = RunStart(row, cut, noStart);
        if (cut > row.textStart) cut = CharStart(row, cut);
    }
    // Never between two inseparable characters, and the row must not end in an opening
    // bracket either.
    cut = KeepInseparable(row, rules, cut);
    cut = RunStart(row, cut, noEnd);
    if (cut <= row.textStart) {
        // Nothing would be left: the row keeps its characters, and one closing mark hangs.
        if (!inseparable) HangCharacter(row, ReadCharacter(reader));
        return false;
    }
    MoveTailToNextRow(row, reader, rules, cut);
    row.pushedOut = true;
    return true;
}

// Marks of no cells that follow a full row stay on it, with the character they belong to.
void TakeTrailingMarks(RowState& row, TextReader& reader) {
    for (;;) {
        int m = ReadChar(reader);
        if (reader.EndOfText) return;
        if (m < 0x20 || CharCells(static_cast<TextChar>(m)) != 0) {
            UnreadChar(reader, static_cast<TextChar>(m));
            return;
        }
        PutChar(row, static_cast<TextChar>(m));
    }
}

// A full row: fits it (proportional) or keeps a double-byte character within the width, then
// applies kinsoku and word wrapping. Returns false when the row is to read on.
bool EndFullRow(RowState& row, TextReader& reader, const RowRules& rules, TextMeasurer& measurer,
                int targetWidth) {
    TakeTrailingMarks(row, reader);
    if (rules.proportional) {
        if (!FitProportional(row, reader, rules, measurer, targetWidth)) return false;
    } else if (LastCharCells(row) == 2 && row.width == rules.width + 1 &&
               CharStart(row, row.length) > row.textStart) {
        // The character began in the last cell: it begins the next row, unless it is the row's
        // only character (a row one cell wide), which would leave the row empty.
        PushBackLastChar(row, reader, rules);
    }
    row.endKind = RowEnd::Full;

    if (rules.kinsoku && rules.jlreq) {
        if (ApplyJlreq(row, reader, rules)) return true;
    } else if (rules.kinsoku) {
        // An opening bracket begins the next row, unless it is all the row holds.
        if (row.length > row.textStart && (ClassesOf(rules, CharAt(row, CharStart(row, row.length))) & kNoEnd) &&
            CharStart(row, row.length) > row.textStart) {
            PushBackLastChar(row, reader, rules);
            return true;
        }
        // One closing mark may hang beyond the width.
        const Character c = ReadCharacter(reader);
        if (c.size == 0) return true;
        if (c.Base() >= 0x20 && (ClassesOf(rules, c.Base()) & kNoStart))
            HangCharacter(row, c);
        else
            UnreadCharacter(reader, c);
    }

    // A line feed right after the full row ends this row, so that no empty row follows.
    int next = ReadChar(reader);
    if (reader.EndOfText) return true;
    if (next == static_cast<int>(kLineFeed)) {
        EndAtLineFeed(row);
        return true;
    }
    UnreadChar(reader, static_cast<TextChar>(next));

    if (rules.wordWrapping && row.length > row.textStart &&
        CharAt(row, CharStart(row, row.length)) != kHyphenChar) {
        WrapWord(row, reader, rules);
        // JLREQ: the break word wrapping chose must not leave an opening bracket at the row's
        // end either.
        if (rules.kinsoku && rules.jlreq) MoveOpeningRun(row, reader, rules);
    }
    row.dropLeadingBlanks = true;
    return true;
}

// The counters of the row while characters are taken in.
struct RowCounters {
    int length;
    int width;
    int gaps;
    bool dropLeadingBlanks;
};

constexpr int kStopFull = 0x100;  // the row is full (or a fitted row takes another character)
constexpr int kGoOn = -2;         // the scan of a run stopped at nothing
constexpr int kCellsPerStep = 4096;

#if defined(__SSE2__)
// Takes groups of four characters from p on while none of them is a control character and the
// row has room for their most cells (two a character) without reaching `limit` or `room`:
// neither can end the row, so they are copied without a look at each, the cells and (when
// blanks count) the blanks among them added up. Not for a row that still drops leading blanks.
[[gnu::always_inline]] inline void TakeQuads(const TextChar*& p, const TextChar* end, TextChar* buf,
                                             int& length, int& width, int& gaps, int limit, int room,
                                             bool countBlanks, bool& dropLeadingBlanks) {
    const int quads = std::min({(limit - width - 1) / 8, (room - length - 1) / 4,
                                static_cast<int>((end - p) / 4)});
    if (quads <= 0) return;
    const __m128i control = _mm_set1_epi32(0x20);
    const __m128i blank = _mm_set1_epi32(static_cast<int>(kBlankChar));
    const __m128i pairMask = _mm_set1_epi32(~0xFF00);
    const __m128i pairBlank = _mm_set1_epi32(static_cast<int>(MakeChar(kRawPairBase | 0x20, 2)));
    const __m128i three = _mm_set1_epi32(3);
    __m128i cells = _mm_setzero_si128();
    int taken = 0;
    for (; taken < quads; ++taken) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(_mm_cmplt_epi32(v, control)) != 0) break;
        if (countBlanks) {
            const __m128i blanks = _mm_or_si128(_mm_cmpeq_epi32(v, blank),
                                                _mm_cmpeq_epi32(_mm_and_si128(v, pairMask), pairBlank));
            // The blanks of the four by their mask (no popcount instruction is assumed).
            static constexpr uint8_t kBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
            gaps += kBits[_mm_movemask_ps(_mm_castsi128_ps(blanks))];
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(buf + length), v);
        cells = _mm_add_epi32(cells, _mm_and_si128(_mm_srli_epi32(v, kCharWidthShift), three));
        length += 4;
        p += 4;
    }
    if (taken == 0) return;
    cells = _mm_add_epi32(cells, _mm_shuffle_epi32(cells, 0x4E));
    cells = _mm_add_epi32(cells, _mm_shuffle_epi32(cells, 0xB1));
    width += _mm_cvtsi128_si32(cells);
    dropLeadingBlanks = false;
}
#endif

// Takes printable characters from the reader into the row until something other than counting
// has to happen: the row reaches `limit` cells or its room (kStopFull), or a read gives the end
// of the text or a control character, which is returned for the caller to handle. The caller
// makes room for the characters of `limit` cells first; only marks of no cells can fill the
// room before the cells.
//
// This is the loop that runs once per character of every pass: the counters live in locals.
// With kPlain, the characters the reader holds in its buffer are scanned in place (PlainCursor)
// and only what that scan stops at (a control character, the end of the block, push-back) is
// read with ReadChar. Both ways give the same rows.
template <bool kPlain>
[[gnu::always_inline]] inline int TakePlainCharacters(TextChar* buf, int room, RowCounters& row,
                                                      TextReader& reader, bool countBlanks, int limit) {
    int length = row.length;
    int width = row.width;
    int gaps = row.gaps;
    bool dropLeadingBlanks = row.dropLeadingBlanks;
    int stop;
    for (;;) {
        if constexpr (kPlain) {
            const PlainCursor cursor = BeginPlain(reader);
            const TextChar* p = cursor.next;
            if (p != cursor.end) {
                stop = kGoOn;
                // Groups of four where nothing can happen, then a few characters one by one
                // (the end of the row, a blank to drop, a control character), and again.
                while (stop == kGoOn && p != cursor.end) {
#if defined(__SSE2__)
                    if (!(countBlanks && dropLeadingBlanks))
                        TakeQuads(p, cursor.end, buf, length, width, gaps, limit, room, countBlanks,
                                  dropLeadingBlanks);
#endif
                    const TextChar* const scalarEnd = cursor.end - p > 8 ? p + 8 : cursor.end;
                    if (countBlanks) {
                        for (; p != scalarEnd; ++p) {
                            const TextChar c = *p;
                            if (c < 0x20) [[unlikely]] {
                                stop = static_cast<int>(c);
                                ++p;
                                break;
                            }
                            if (IsCountedBlank(c)) [[unlikely]] {
                                if (c == kBlankChar && dropLeadingBlanks) continue;
                                ++gaps;
                                if (c != kBlankChar) dropLeadingBlanks = false;
                            } else {
                                dropLeadingBlanks = false;
                            }
                            buf[length++] = c;
                            width += CharCells(c);
                            if (width >= limit || length >= room) [[unlikely]] {
                                stop = kStopFull;
                                ++p;
                                break;
                            }
                        }
                    } else {
                        const int before = length;
                        for (; p != scalarEnd; ++p) {
                            const TextChar c = *p;
                            if (c < 0x20) [[unlikely]] {
                                stop = static_cast<int>(c);
                                ++p;
                                break;
                            }
                            buf[length++] = c;
                            width += CharCells(c);
                            if (width >= limit || length >= room) [[unlikely]] {
                                stop = kStopFull;
                                ++p;
                                break;
                            }
                        }
                        if (length != before) dropLeadingBlanks = false;
                    }
                }
                EndPlain(reader, p);
                if (stop != kGoOn) break;
                continue;
            }
        }
        const int ch = ReadChar(reader);
        if (ch < 0x20) [[unlikely]] {  // the end of the text (kNoChar) or a control character
            stop = ch;
            break;
        }
        const TextChar c = static_cast<TextChar>(ch);
        if (countBlanks && IsCountedBlank(c)) {
            if (c == kBlankChar && dropLeadingBlanks) continue;
            ++gaps;
            if (c != kBlankChar) dropLeadingBlanks = false;
        } else {
            dropLeadingBlanks = false;
        }
        buf[length++] = c;
        width += CharCells(c);
        if (width >= limit || length >= room) [[unlikely]] {
            stop = kStopFull;
            break;
        }
    }
    row.length = length;
    row.width = width;
    row.gaps = gaps;
    row.dropLeadingBlanks = dropLeadingBlanks;
    return stop;
}

// Control characters the row does not print and that change nothing.
constexpr bool IsIgnoredControl(int c) {
    return c >= 0 && c < 0x20 && c != 0x0A && c != 0x0C && c != 0x09 && c != 0x08;
}

// The end of the text or a control character in the character loop. Returns true when it
// ends the row.
bool ControlChar(RowState& row, TextReader& reader, const RowRules& rules, int ch) {
    if (ch == kNoChar || reader.EndOfText) {
        row.endKind = RowEnd::EndOfText;
        return true;
    }
    switch (static_cast<TextChar>(ch)) {
    case kLineFeed:
        EndAtLineFeed(row);
        return true;
    case kFormFeed: {
        // Whether the text ends here, so that the pass knows this row is the last: control
        // characters that print nothing are passed over on the way.
        auto nextPrinted = [&] {
            int c;
            do c = ReadChar(reader);
            while (!reader.EndOfText && IsIgnoredControl(c));
            return c;
        };
        int next = nextPrinted();
        if (!reader.EndOfText) {
            if (next == static_cast<int>(kLineFeed)) {
                row.logicalLineNumber = Next(row.logicalLineNumber);
                int after = nextPrinted();
                if (!reader.EndOfText) UnreadChar(reader, static_cast<TextChar>(after));
            } else {
                UnreadChar(reader, static_cast<TextChar>(next));
            }
        }
        row.newLogicalLine = true;
        row.endKind = RowEnd::FormFeed;
        return true;
    }
    case kTab:
        if (rules.tabStop > 0) {
            int64_t n = rules.tabStop - row.width % rules.tabStop;
            // A tab stop far beyond the row would fill row after row with blanks: one tab
            // reaches the end of its row and at most kTabRows rows more, and never more than
            // kMaxTabBlanks blanks, so that no setting makes a tab cost more than a few rows.
            const int64_t rowRoom = rules.width > row.width ? int64_t{rules.width} - row.width : 0;
            n = std::min({n, rowRoom + int64_t{kTabRows} * rules.width, int64_t{kMaxTabBlanks}});
            for (; n > 0; --n) UnreadChar(reader, kBlankChar);
        }
        return false;
    case kBackspace:
        Backspace(row, rules);
        return false;
    default:
        return false;  // other control characters are not printed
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

namespace {

// The bytes of a UTF-8 row taken whole (TakeWholeUtf8Line): printable ASCII and well-formed
// sequences of three bytes, decoded as the reader decodes them.
void DecodePendingUtf8(RowState& row, const uint8_t* bytes, int size) {
    const TextChar* const bmp = UnicodeCharTable();
    TextChar* o = row.buffer.data() + row.length;
    const uint8_t* b = bytes;
    const uint8_t* const end = bytes + size;
    while (b != end) {
        const uint8_t c = *b;
        if (c < 0x80) {
#if defined(__SSE2__)
            if (end - b >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
                if (_mm_movemask_epi8(v) == 0) {
                    StoreOneCellUnits16(v, o);
                    o += 16;
                    b += 16;
                    continue;
                }
            }
#endif
            *o++ = AsciiChar(c);
            ++b;
        } else {
            *o++ = bmp[(c & 0x0Fu) << 12 | (b[1] & 0x3Fu) << 6 | (b[2] & 0x3Fu)];
            b += 3;
        }
    }
    row.length = static_cast<int>(o - row.buffer.data());
    *o = U'\0';
}

}  // namespace

void DecodePendingText(const RowState& constRow) {
    // The text is part of the row's value, decoded when first asked for: no row is ever made
    // const, so the row may be written here.
    RowState& row = const_cast<RowState&>(constRow);
    const uint8_t* const bytes = row.pendingBytes;
    const int size = row.pendingSize;
    row.pendingBytes = nullptr;
    while (row.buffer.size() < static_cast<size_t>(row.length) + static_cast<size_t>(size) + 1) Grow(row);
    if (row.pendingUtf8) {
        DecodePendingUtf8(row, bytes, size);
        return;
    }
    // As the reader decodes them: the bytes hold no control byte, so a lead byte takes the
    // byte after it, and a lead byte at the end (before the line feed) is a character alone.
    const TextChar* const singles = Cp932SingleTable();
    const TextChar* const pairs = Cp932PairTable();
    TextChar* o = row.buffer.data() + row.length;
    int i = 0;
    while (i < size) {
        const uint8_t b = bytes[i];
        if (IsSjisLeadByte(b) && i + 1 < size) {
            *o++ = pairs[Cp932LeadRow(b) * 256 + bytes[i + 1]];
            i += 2;
        } else {
            *o++ = singles[b];
            ++i;
        }
    }
    row.length = static_cast<int>(o - row.buffer.data());
    *o = U'\0';
}

void ResetRowPass(RowState& row) {
    ClearRow(row);
    row.rules.style = nullptr;
    row.endedByLineFeed = false;
    row.endKind = RowEnd::EndOfText;
    row.dropLeadingBlanks = false;
    row.newLogicalLine = true;
    row.logicalLineNumber = 1;
    row.printedRowNumber = 1;
}

void ClearRow(RowState& row) { EmptyRow(row); }

namespace {

// The first byte below 0x20 among [p, end), and the blanks (0x20) before it; end when there is
// none. Sixteen bytes at a time where SSE2 is there.
struct LineScan {
    const uint8_t* stop;
    int blanks;
};

[[gnu::always_inline]] inline LineScan ScanLine(const uint8_t* p, const uint8_t* end, bool countBlanks) {
    int blanks = 0;
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi8(0x1F);
    const __m128i blank = _mm_set1_epi8(0x20);
    const __m128i one = _mm_set1_epi8(1);
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;  // the blanks, in two 64-bit halves
    auto total = [&] { return _mm_cvtsi128_si32(_mm_add_epi64(sums, _mm_unpackhi_epi64(sums, sums))); };
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bytes up to 0x1F, unsigned: the minimum with 0x1F leaves them as they are.
        const unsigned controls =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, top), v)));
        __m128i blanksAt = _mm_and_si128(_mm_cmpeq_epi8(v, blank), one);
        if (controls != 0) {
            const int at = __builtin_ctz(controls);
            if (countBlanks) {
                const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
                blanksAt = _mm_and_si128(blanksAt, _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(at))));
                sums = _mm_add_epi64(sums, _mm_sad_epu8(blanksAt, zero));
            }
            return {p + at, countBlanks ? total() : 0};
        }
        if (countBlanks) sums = _mm_add_epi64(sums, _mm_sad_epu8(blanksAt, zero));
        p += 16;
    }
    if (countBlanks) blanks = total();
#endif
    for (; p != end; ++p) {
        if (*p < 0x20) break;
        blanks += *p == 0x20;
    }
    return {p, countBlanks ? blanks : 0};
}

// The common line of CP932 text, taken whole from the reader's bytes: no control byte before
// its line feed (or CR LF), and narrower than the row, so that nothing but the line feed can
// end it and its width is its bytes (a double-byte character takes two cells, any other byte
// one). Its text stays bytes until asked for (RowState::pendingBytes). False, with nothing
// taken, for any other line; the characters then take the usual way.
bool TakeWholeUtf8Line(RowState& row, TextReader& reader, const RowRules& rules, ByteCursor bytes);

// A full row of CP932 text without kinsoku, word wrapping or justification, taken from the
// bytes when the row's Width bytes hold no control byte: its characters fill the row (a
// double-byte character that begins in the last cell begins the next row, unless the row holds
// nothing else), and a line feed right after it ends it, as EndFullRow has it. False, with
// nothing taken, where the bytes in the buffer do not tell (they end too soon, a control byte
// other than a line end follows).
bool TakeFullRow(RowState& row, TextReader& reader, const RowRules& rules, ByteCursor bytes) {
    const uint8_t* const p = bytes.next;
    const int64_t avail = bytes.end - p;
    const int w = rules.width;
    if (avail <= w) return false;
    // Whether a character begins in the last cell: every byte below the width is 0x20 or
    // above, so a lead byte takes the byte after it. A character begins after a byte that is
    // no lead byte (a character of one byte, or the second byte of a pair), so the lead bytes
    // that run up to the last cell pair off from the first of them: an odd run ends in a lead
    // byte that begins a character.
    int run = 0;
    while (run < w && IsSjisLeadByte(p[w - 1 - run])) ++run;
    int e = w;
    if (run % 2 == 1) {
        // A lead byte that may take a byte after control bytes the reader passes over (a CR
        // among them) is left to the usual way.
        if (p[w] >= 0x20)
            e = w + 1;
        else if (p[w] != 0x0A)
            return false;
    }
    if (e == w + 1 && e > 2) e -= 2;  // the last character began in the last cell
    int cells = e;                     // a byte a cell
    const uint8_t* after = p + e;
    bool lineFeed = false;
    if (after[0] == 0x0A) {
        lineFeed = true;
        ++after;
    } else if (after[0] == 0x0D) {
        if (avail - e < 2) return false;
        if (after[1] == 0x0A) {
            lineFeed = true;
            after += 2;
        }
    } else if (after[0] < 0x20) {
        return false;
    }
    row.pendingBytes = p;
    row.pendingSize = e;
    row.pendingUtf8 = false;
    row.width = cells;
    EndBytes(reader, after);
    row.endKind = RowEnd::Full;
    if (lineFeed)
        EndAtLineFeed(row);
    else
        row.dropLeadingBlanks = true;
    return true;
}

// The last byte of the line feed (LF, or CR LF) that starts at `q`, or nullptr where none does.
const uint8_t* LineFeedAt(const uint8_t* q, const uint8_t* end) {
    if (*q == 0x0D) return end - q >= 2 && q[1] == 0x0A ? q + 1 : nullptr;
    return *q == 0x0A ? q : nullptr;
}

// The row becomes the line's `size` bytes from `p`, decoded only when asked for; false where
// it cannot: blanks that a break left at the start of the row are dropped on the usual way.
bool KeepAsBytes(RowState& row, const RowRules& rules, const uint8_t* p, int size, bool utf8, int cells,
                 int blanks) {
    if (rules.dropOrCount && row.dropLeadingBlanks && size > 0 && *p == 0x20) return false;
    row.pendingBytes = size > 0 ? p : nullptr;
    row.pendingSize = size;
    row.pendingUtf8 = utf8;
    row.width = cells;
    row.gaps = blanks;
    return true;
}

bool TakeWholeLine(RowState& row, TextReader& reader, const RowRules& rules) {
    const ByteCursor bytes = BeginBytes(reader);
    const uint8_t* const p = bytes.next;
    if (p == bytes.end || rules.proportional) return false;
    if (reader.charDecoder == CharDecoder::Utf8) return TakeWholeUtf8Line(row, reader, rules, bytes);
    // One more byte than the row may take, for its line feed.
    const uint8_t* const scanEnd = bytes.end - p > rules.width ? p + rules.width : bytes.end;
    const LineScan scan = ScanLine(p, scanEnd, rules.dropOrCount);
    const uint8_t* q = scan.stop;
    if (q == scanEnd) {
        return scanEnd - p == rules.width && !rules.kinsoku && !rules.dropOrCount &&
               TakeFullRow(row, reader, rules, bytes);
    }
    q = LineFeedAt(q, bytes.end);
    if (!q) return false;
    const int size = static_cast<int>(scan.stop - p);
    if (!KeepAsBytes(row, rules, p, size, false, size, scan.blanks)) return false;
    EndBytes(reader, q + 1);
    EndAtLineFeed(row);
    return true;
}

// A character of three bytes that the common UTF-8 line may hold: lead byte E3-E9 (U+3000 to
// U+9FFF: kana, CJK punctuation and ideographs) and two cells, which all of them take but the
// few below (marks of no cells, U+303F, U+3248-U+324F and the hexagrams U+4DC0-U+4DFF).
inline bool IsWideUtf8Char(const TextChar* bmp, const uint8_t* b) {
    if (static_cast<uint8_t>(b[0] - 0xE3) > 6 || (b[1] & 0xC0) != 0x80 || (b[2] & 0xC0) != 0x80) return false;
    return CharCells(bmp[(b[0] & 0x0Fu) << 12 | (b[1] & 0x3Fu) << 6 | (b[2] & 0x3Fu)]) == 2;
}

// What the scan of a UTF-8 line found: the first byte below 0x20 (stop), and before it the
// blanks and the cells, when the bytes before it are all printable ASCII and wide characters
// (IsWideUtf8Char); kNotSimple when some other byte comes first, kTooWide when the cells reach
// the width.
struct Utf8LineScan {
    enum Result : uint8_t { kSimple, kNotSimple, kTooWide } result;
    const uint8_t* stop;
    int blanks;
    int cells;
};

// The set bits of a 16-bit mask, by table: a machine without the popcnt instruction would
// otherwise take a library call for each.
inline int Bits16(unsigned mask) {
    static constexpr auto kBits = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(i)));
        return t;
    }();
    return kBits[mask & 0xFF] + kBits[mask >> 8 & 0xFF];
}

Utf8LineScan ScanSimpleUtf8Line(const uint8_t* p, const uint8_t* end, int width, bool countBlanks) {
    const TextChar* const bmp = UnicodeCharTable();
    int blanks = 0;
    int cells = 0;
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi8(0x1F);
    const __m128i blank = _mm_set1_epi8(0x20);
    const __m128i leadFirst = _mm_set1_epi8(static_cast<char>(0xE3));
    const __m128i six = _mm_set1_epi8(6);
    const __m128i contBits = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i cont = _mm_set1_epi8(static_cast<char>(0x80));
    auto eq = [](__m128i a, int b) { return _mm_cmpeq_epi8(a, _mm_set1_epi8(static_cast<char>(b))); };
    // Bytes from lo to lo + span.
    auto within = [](__m128i a, int lo, int span) {
        const __m128i t = _mm_sub_epi8(a, _mm_set1_epi8(static_cast<char>(lo)));
        return _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(static_cast<char>(span))), t);
    };
    // Sixteen bytes at a time, and the two after them for the characters that begin among
    // them. A group ends before a character it does not hold whole, which begins the next one.
    while (end - p >= 18) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned controls =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, top), v)));
        int n = controls != 0 ? __builtin_ctz(controls) : 16;
        unsigned window = (1u << n) - 1;
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v)) & window;
        unsigned leads = 0;
        if (high != 0) {
            const __m128i t = _mm_sub_epi8(v, leadFirst);
            leads = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, six), t))) & window;
            const unsigned conts =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, contBits), cont))) & window;
            if ((high & ~(leads | conts)) != 0) return {Utf8LineScan::kNotSimple, p, 0, 0};
            unsigned expected = leads << 1 | leads << 2;
            if (controls != 0) {
                if ((expected & ~window) != 0) return {Utf8LineScan::kNotSimple, p, 0, 0};
            } else if ((leads >> 14) != 0) {
                // A character that goes on past the group begins the next one.
                n = (leads & 0x4000u) != 0 ? 14 : 15;
                window = (1u << n) - 1;
                leads &= window;
                expected &= window;
            }
            if ((conts & window) != expected) return {Utf8LineScan::kNotSimple, p, 0, 0};
            // The characters of U+3000-U+9FFF that do not take two cells.
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
            const __m128i e3 = eq(v, 0xE3);
            const __m128i odd = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(_mm_and_si128(e3, eq(v1, 0x80)),
                                           _mm_or_si128(within(v2, 0xAA, 3), eq(v2, 0xBF))),
                             _mm_and_si128(_mm_and_si128(e3, eq(v1, 0x82)), within(v2, 0x99, 1))),
                _mm_or_si128(_mm_and_si128(_mm_and_si128(e3, eq(v1, 0x89)), within(v2, 0x88, 7)),
                             _mm_and_si128(eq(v, 0xE4), eq(v1, 0xB7))));
            if ((static_cast<unsigned>(_mm_movemask_epi8(odd)) & leads) != 0)
                return {Utf8LineScan::kNotSimple, p, 0, 0};
        }
        // A byte a cell, but three bytes for the two cells of a wide character.
        cells += n - (leads != 0 ? Bits16(leads) : 0);
        if (countBlanks)
            blanks += Bits16(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank))) & window);
        if (cells >= width) return {Utf8LineScan::kTooWide, p, 0, 0};
        if (controls != 0) return {Utf8LineScan::kSimple, p + n, blanks, cells};
        p += n;
    }
#endif
    while (p != end) {
        const uint8_t c = *p;
        if (c < 0x20) break;
        if (c < 0x80) {
            blanks += countBlanks && c == 0x20;
            ++cells;
            ++p;
        } else if (end - p >= 3 && IsWideUtf8Char(bmp, p)) {
            cells += 2;
            p += 3;
        } else {
            return {Utf8LineScan::kNotSimple, p, 0, 0};
        }
        if (cells >= width) return {Utf8LineScan::kTooWide, p, 0, 0};
    }
    return {Utf8LineScan::kSimple, p, blanks, cells};
}

// A full row of UTF-8 text without kinsoku, word wrapping or justification, taken from the
// bytes when its characters are printable ASCII and wide characters (IsWideUtf8Char) up to the
// width, as TakeFullRow takes one of CP932 text: a wide character that begins in the last cell
// begins the next row, unless the row holds nothing else, and a line feed right after the row
// ends it. False, with nothing taken, for any other row, and where the character after the row
// might be a mark of no cells that would join it.
bool TakeFullUtf8Row(RowState& row, TextReader& reader, const RowRules& rules, ByteCursor bytes) {
    const TextChar* const bmp = UnicodeCharTable();
    const uint8_t* const p = bytes.next;
    const uint8_t* const end = bytes.end;
    const int w = rules.width;
    const uint8_t* b = p;
    const uint8_t* last = p;  // where the last character taken begins
    int cells = 0;
    while (cells < w) {
        if (b == end) return false;
        last = b;
        if (*b >= 0x20 && *b < 0x80) {
            ++b;
            ++cells;
        } else if (end - b >= 3 && IsWideUtf8Char(bmp, b)) {
            b += 3;
            cells += 2;
        } else {
            return false;
        }
    }
    if (cells == w + 1 && last != p) {  // the last character began in the last cell
        b = last;
        cells = w - 1;
    }
    if (b == end) return false;
    const uint8_t* after = b;
    bool lineFeed = false;
    if (*b == 0x0A) {
        lineFeed = true;
        ++after;
    } else if (*b == 0x0D) {
        if (end - b < 2) return false;
        if (b[1] == 0x0A) {
            lineFeed = true;
            after += 2;
        }
    } else if (*b < 0x20 || (*b >= 0x80 && !(end - b >= 3 && IsWideUtf8Char(bmp, b)))) {
        return false;
    }
    row.pendingBytes = p;
    row.pendingSize = static_cast<int>(b - p);
    row.pendingUtf8 = true;
    row.width = cells;
    reader.decode.utf8.offset += after - p;
    EndBytes(reader, after);
    row.endKind = RowEnd::Full;
    if (lineFeed)
        EndAtLineFeed(row);
    else
        row.dropLeadingBlanks = true;
    return true;
}

// The same for UTF-8 text. A line of printable ASCII and wide characters (IsWideUtf8Char)
// narrower than the row is one row kept as bytes, like CP932's; its width is a cell for each
// byte below 0x80 and two for each lead byte. A line of ASCII and other well-formed sequences
// of two and three bytes (no byte-order mark) is decoded straight into the row, as the reader
// would decode it; its width is the cells of its characters. Any other line is left to the
// usual way.
bool TakeWholeUtf8Line(RowState& row, TextReader& reader, const RowRules& rules, ByteCursor bytes) {
    const uint8_t* const p = bytes.next;
    // A character takes at most three bytes for one cell or more (marks of no cells aside):
    // a line that fits is found within three bytes a cell.
    const int64_t most = int64_t{rules.width} * 3;
    const uint8_t* const scanEnd = bytes.end - p > most ? p + most : bytes.end;
    const Utf8LineScan simple = ScanSimpleUtf8Line(p, scanEnd, rules.width, rules.dropOrCount);
    if (simple.result == Utf8LineScan::kTooWide)
        return !rules.kinsoku && !rules.dropOrCount && TakeFullUtf8Row(row, reader, rules, bytes);
    if (simple.result == Utf8LineScan::kSimple) {
        const uint8_t* q = simple.stop;
        if (q == scanEnd) return false;
        q = LineFeedAt(q, bytes.end);
        if (!q) return false;
        const int size = static_cast<int>(simple.stop - p);
        if (!KeepAsBytes(row, rules, p, size, true, simple.cells, simple.blanks)) return false;
        reader.decode.utf8.offset += (q + 1) - p;
        EndBytes(reader, q + 1);
        EndAtLineFeed(row);
        return true;
    }
    const LineScan scan = ScanLine(p, scanEnd, rules.dropOrCount);
    const uint8_t* q = scan.stop;
    if (q == scanEnd) return false;
    q = LineFeedAt(q, bytes.end);
    if (!q) return false;
    const int size = static_cast<int>(scan.stop - p);
    if (rules.dropOrCount && row.dropLeadingBlanks && size > 0 && *p == 0x20) return false;
    // Room for a character a byte and sixteen more (a whole group is stored at once).
    while (row.buffer.size() < static_cast<size_t>(row.length) + static_cast<size_t>(size) + 18) Grow(row);
    const TextChar* const bmp = UnicodeCharTable();
    TextChar* const start = row.buffer.data() + row.length;
    TextChar* o = start;
    int cells = 0;
    const uint8_t* b = p;
    const uint8_t* const end = scan.stop;
    while (b != end) {
        const uint8_t c = *b;
        if (c < 0x80) {
#if defined(__SSE2__)
            if (end - b >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
                if (_mm_movemask_epi8(v) == 0) {  // sixteen ASCII characters (no control among them)
                    StoreOneCellUnits16(v, o);
                    o += 16;
                    b += 16;
                    cells += 16;
                    continue;
                }
            }
#endif
            *o++ = AsciiChar(c);
            ++b;
            ++cells;
            continue;
        }
        char32_t cp;
        if (end - b >= 3) {
            // Three bytes and the one after them (at most the line's end, which is in the
            // buffer), little-endian.
            uint32_t w;
            std::memcpy(&w, b, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            w = __builtin_bswap32(w);
#endif
            if ((w & 0x00C0C0F0u) == 0x008080E0u) {
                cp = (w & 0x0Fu) << 12 | (w & 0x3F00u) >> 2 | (w >> 16 & 0x3Fu);
                // Too short a form, a surrogate, the byte-order mark: the reader's own steps.
                if (cp < 0x800 || cp - 0xD800 < 0x800 || cp == 0xFEFF) [[unlikely]] return false;
                b += 3;
            } else if ((w & 0xC0E0u) == 0x80C0u && c >= 0xC2) {
                cp = (w & 0x1Fu) << 6 | (w >> 8 & 0x3Fu);
                b += 2;
            } else {
                return false;
            }
        } else if (c >= 0xC2 && c <= 0xDF && end - b >= 2 && (b[1] & 0xC0) == 0x80) {
            cp = (c & 0x1Fu) << 6 | (b[1] & 0x3Fu);
            b += 2;
        } else {
            return false;
        }
        const TextChar unit = bmp[cp];
        *o++ = unit;
        cells += CharCells(unit);
    }
    if (cells >= rules.width) return false;
    row.length += static_cast<int>(o - start);
    row.buffer[static_cast<size_t>(row.length)] = U'\0';
    row.width = cells;
    row.gaps = scan.blanks;
    reader.decode.utf8.offset += (q + 1) - p;
    EndBytes(reader, q + 1);
    EndAtLineFeed(row);
    return true;
}

template <bool kPlain>
void AssembleRowWith(RowState& row, TextReader& reader, const StyleValues& style,
                     TextMeasurer& measurer, int targetWidth) {
    if (row.rules.style != &style) [[unlikely]] {
        row.rules.rules = RulesOf(style);
        row.rules.style = &style;
    }
    const RowRules& rules = row.rules.rules;
    EmptyRow(row);
    row.endedByLineFeed = false;
    WritePrefix(row, rules);
    if constexpr (kPlain) {
        if (TakeWholeLine(row, reader, rules)) return;
    }

    for (;;) {
        // Once a proportional row has been measured narrower than the target, every further
        // character is measured, even when taking characters off brought it below the width.
        // Wide rows are taken in steps, so that the room made for them stays bounded.
        int limit = row.fitSeen ? 0 : rules.width;
        if (limit - row.width > kCellsPerStep) limit = row.width + kCellsPerStep;
        const int cells = limit > row.width ? limit - row.width : 1;
        const size_t needed = static_cast<size_t>(row.length) + static_cast<size_t>(cells) + 2;
        while (row.buffer.size() < needed) Grow(row);
        // Marks of no cells take places without cells: a row of them ends at its room.
        const int room = static_cast<int>(row.buffer.size()) - 2;
        RowCounters counters{row.length, row.width, row.gaps, row.dropLeadingBlanks};
        const int stop = TakePlainCharacters<kPlain>(row.buffer.data(), room, counters, reader,
                                                    rules.dropOrCount, limit);
        row.length = counters.length;
        row.buffer[static_cast<size_t>(row.length)] = U'\0';
        row.width = counters.width;
        row.gaps = counters.gaps;
        row.dropLeadingBlanks = counters.dropLeadingBlanks;
        if (stop == static_cast<int>(kLineFeed)) {  // the common end of a row
            EndAtLineFeed(row);
            return;
        }
        if (stop != kStopFull && ControlChar(row, reader, rules, stop)) return;
        // A wide row taken in steps, or a row whose room ran out on marks of no cells.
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
