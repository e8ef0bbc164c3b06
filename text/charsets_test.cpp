// The decoders of EUC-JP, the single-byte encodings and UTF-16: characters of each, the bytes
// no character takes, and the same result however the text is cut into blocks.
#include "text/charsets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/style.h"
#include "platform/codec_chars.h"

namespace lumeko {
namespace {

// Compares what the decoders give with character sequences written out by hand. One table of texts
// feeds two tests: the first decodes each text whole through DecodeAll, the second cuts it into
// blocks and carries a DecoderState from call to call, so a new row is checked both ways. The
// remaining tests cover what that table does not hold: cells, refused encodings, the lookup tables
// and the names of input encodings. Each decoding needs a new DecoderState, since bytes held from
// one text would run into the next.
struct Case {
    const char* name;
    TextEncoding encoding;
    std::string bytes;
    std::u32string chars;
};

constexpr char32_t R(uint8_t b) { return RawByte(b); }

// Bytes holding a NUL need an explicit length, as the constructor from a plain literal stops at
// the first one. A literal is split where a letter after an escape would be read as another hex
// digit, as in "\xA4" "A". The UTF-16 pair 67 D8 3D DE gives units D867 and DE3D: 0x10000 + (0x67
// << 10) + 0x23D = U+29E3D.
const Case kCases[] = {
    {"Windows-1252 letters and signs", TextEncoding::Windows1252,
     "caf\xE9 \x80 \x93x\x94 \xDF\xC5\xF6", U"café € “x” ßÅö"},
    {"Windows-1252: the five bytes it leaves unassigned", TextEncoding::Windows1252,
     "a\x81\x8D\x8F\x90\x9D", std::u32string{U'a', R(0x81), R(0x8D), R(0x8F), R(0x90), R(0x9D)}},
    {"Windows-1252 keeps NUL and the controls", TextEncoding::Windows1252,
     std::string("\0\t\x1A", 3), std::u32string{0, U'\t', 0x1A}},
    {"ISO-8859-15: the euro sign and its letters", TextEncoding::Iso8859_15,
     "\xA4 \xBD\xA6\xA8\xB4\xB8\xBC\xBE \xE9", U"€ œŠšŽžŒŸ é"},
    {"ISO-8859-15 reads 0x80-0x9F as controls", TextEncoding::Iso8859_15, "\x80\x9F",
     U"\u0080\u009F"},
    {"KOI8-R", TextEncoding::Koi8R, "\xF0\xD2\xC9\xD7\xC5\xD4, \xED\xC9\xD2!", U"Привет, Мир!"},
    {"KOI8-R box drawing", TextEncoding::Koi8R, "\x80\x81", U"─│"},
    {"EUC-JP: JIS X 0208, half-width katakana, JIS X 0212", TextEncoding::EucJp,
     "\xA4\xA2\xB0\xA1 \x8E\xB1\x8E\xDF \x8F\xB0\xA1\x8F\xAB\xA1", U"あ亜 ｱﾟ 丂á"},
    {"EUC-JP reads JIS X 0208 as CP932 does", TextEncoding::EucJp, "\xA1\xC0\xA1\xC1",
     U"＼～"},
    {"EUC-JP: a byte that breaks a pair is read again", TextEncoding::EucJp,
     "\xA4" "A\x8E\xA0\x8F\xB0" "B", std::u32string{R(0xA4), U'A', R(0x8E), R(0xA0), R(0x8F), R(0xB0), U'B'}},
    {"EUC-JP: a code JIS X 0212 leaves unassigned gives its bytes back", TextEncoding::EucJp,
     "\x8F\xA1\xA1x", std::u32string{R(0x8F), R(0xA1), R(0xA1), U'x'}},
    {"EUC-JP: bytes no character begins", TextEncoding::EucJp, "\x80\xA0\xFF",
     std::u32string{R(0x80), R(0xA0), R(0xFF)}},
    {"EUC-JP: a character cut by the end of the text", TextEncoding::EucJp, "a\x8F\xB0",
     std::u32string{U'a', R(0x8F), R(0xB0)}},
    {"UTF-16 little-endian with its mark", TextEncoding::Utf16,
     std::string("\xFF\xFE" "A\0\x42\x30\x67\xD8\x3D\xDE", 10), U"Aあ𩸽"},
    {"UTF-16 big-endian with its mark", TextEncoding::Utf16,
     std::string("\xFE\xFF\0A\x30\x42\xD8\x67\xDE\x3D", 10), U"Aあ𩸽"},
    {"UTF-16 without a mark is little-endian", TextEncoding::Utf16, std::string("A\0\xE9\0", 4),
     U"Aé"},
    {"UTF-16: a mark later on is a character", TextEncoding::Utf16,
     std::string("\xFF\xFE\xFF\xFE", 4), U"\uFEFF"},
    {"UTF-16: lone halves of a pair and an odd last byte", TextEncoding::Utf16,
     std::string("\xFF\xFE\x67\xD8" "A\0\x3D\xDE" "B", 9),
     std::u32string{R(0x67), R(0xD8), U'A', R(0x3D), R(0xDE), R(0x42)}},
    {"UTF-16: a first half at the end", TextEncoding::Utf16, std::string("\xFF\xFE\x67\xD8", 4),
     std::u32string{R(0x67), R(0xD8)}},
    {"empty", TextEncoding::Utf16, "", U""},
};

// The span only points into the string. A temporary, as in Bytes("abc"), lasts to the end of the
// full expression, which is long enough for a call that takes the span as an argument.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The characters of units, without their cells.
void AppendValues(std::u32string& text, const TextChar* units, size_t count) {
    for (size_t i = 0; i < count; ++i) text.push_back(CharValue(units[i]));
}

// Decodes in blocks of `block` bytes with an output of `room` characters.
std::u32string InBlocks(TextEncoding encoding, const std::string& bytes, size_t block, size_t room) {
    std::u32string text;
    DecoderState state;
    // Reused by every call, so its characters are appended to the text before the next call
    // overwrites them. With room below kMaxCharsPerStep the decoder could stop before its first
    // character.
    std::vector<char32_t> out(room);
    std::span<const uint8_t> all = Bytes(bytes);
    size_t at = 0;
    // The test comes after the body so that an empty text still gets one call, with atEnd set.
    do {
        const size_t end = std::min(all.size(), at + block);
        std::span<const uint8_t> in = all.subspan(at, end - at);
        // The block that reaches the end carries atEnd itself. Ten bytes in blocks of four go as
        // 0-4, 4-8 and 8-10, and only the third is last.
        const bool last = end == all.size();
        // Goes round again when the output filled up before the block was used; the next call gets
        // only the bytes not yet taken.
        do {
            const DecodeResult r = DecodeText(encoding, state, in, out, last);
            AppendValues(text, out.data(), r.produced);
            in = in.subspan(r.consumed);
            // Without progress the same call would repeat for ever.
            if (r.consumed == 0 && r.produced == 0) break;
        } while (!in.empty());
        // Moves on by the whole block, because the first bytes of a cut character are already in
        // the state and must not be passed twice.
        at = end;
    } while (at < all.size());
    return text;
}

TEST(Charsets, DecodeEachEncoding) {
    for (const Case& c : kCases) EXPECT_EQ(DecodeAll(c.encoding, c.bytes), c.chars) << c.name;
}

TEST(Charsets, TheSameWhereverTheBlocksEnd) {
    for (const Case& c : kCases) {
        // The longest character has four bytes, so these sizes cut within characters as well as
        // beyond the longest one.
        for (size_t block = 1; block <= 5; ++block) {
            EXPECT_EQ(InBlocks(c.encoding, c.bytes, block, 64), c.chars) << c.name << " in " << block;
            // With room for exactly three, a single character leaves space for two, below the
            // limit, so the decoder has to stop and resume.
            EXPECT_EQ(InBlocks(c.encoding, c.bytes, block, kMaxCharsPerStep), c.chars)
                << c.name << " in " << block << " with little room";
        }
        // Two blocks, cut at each place.
        for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            // Both ends are among the cuts. For "a\x8F\xB0" cut at 3, the first call gives the
            // letter and holds two bytes, and the second, with an empty block, gives them back
            // raw.
            DecoderState state;
            std::u32string text;
            char32_t out[64];
            std::span<const uint8_t> all = Bytes(c.bytes);
            DecodeResult r = DecodeText(c.encoding, state, all.first(cut), out, false);
            EXPECT_EQ(r.consumed, cut) << c.name;  // what it cannot finish, it holds
            AppendValues(text, out, r.produced);
            r = DecodeText(c.encoding, state, all.subspan(cut), out, true);
            // Bytes held from the first block were counted there, so this call reports only its
            // own.
            EXPECT_EQ(r.consumed, c.bytes.size() - cut) << c.name;
            AppendValues(text, out, r.produced);
            EXPECT_EQ(text, c.chars) << c.name << " cut at " << cut;
        }
    }
}

// The units carry the cells the engine lays them out with: a character CP932 has keeps its
// CP932 width (JIS X 0208 and Cyrillic two, half-width katakana one), the others by their
// East Asian Width; a JIS X 0208 character is the CP932 code the JIS/EUC filter gives for it.
TEST(Charsets, UnitsCarryTheEnginesCells) {
    // The vectors are compared whole, so a row also fixes how many units come out. The EUC-JP row
    // splits into a, A4 A2, 8E B1, 8F B0 A1 and 8F AB A1: five units.
    struct Cells {
        const char* name;
        TextEncoding encoding;
        std::string bytes;
        std::vector<int> cells;
    } cases[] = {
        {"EUC-JP", TextEncoding::EucJp, "a\xA4\xA2\x8E\xB1\x8F\xB0\xA1\x8F\xAB\xA1", {1, 2, 1, 2, 1}},
        {"Windows-1252: letters one cell, the degree sign as CP932 has it", TextEncoding::Windows1252,
         "\xE9\xB0\x80\x81", {1, 2, 1, 1}},
        {"KOI8-R: Cyrillic as CP932 has it, box drawing as CP932 has it", TextEncoding::Koi8R,
         "\xF0\x80", {2, 2}},
        {"UTF-16: Hangul and an astral ideograph wide, a combining mark none", TextEncoding::Utf16,
         std::string("\xFF\xFE\x00\xAC\x67\xD8\x3D\xDE\x01\x03", 10), {2, 2, 0}},
    };
    for (const Cells& c : cases) {
        DecoderState state;
        TextChar out[64];
        const DecodeResult r = DecodeText(c.encoding, state, Bytes(c.bytes), out, true);
        std::vector<int> cells;
        for (size_t i = 0; i < r.produced; ++i) cells.push_back(CharCells(out[i]));
        EXPECT_EQ(cells, c.cells) << c.name;
    }
    // EUC-JP's row 13 ∵ is CP932's NEC code 0x879A, not the first code 0x81E6.
    DecoderState state;
    TextChar because[4];
    // AD FA is row 0xAD - 0xA0 = 13, cell 0xFA - 0xA0 = 90. An assertion that stops the test,
    // since because[0] is read next.
    ASSERT_EQ(DecodeText(TextEncoding::EucJp, state, Bytes("\xAD\xFA"), because, true).produced, 1u);
    char bytes[2];
    ASSERT_EQ(EncodeCp932Char(because[0], bytes), 2);
    EXPECT_EQ(std::string(bytes, 2), "\x87\x9A");
}

TEST(Charsets, EncodingsReadElsewhereAreLeftAlone) {
    // These five and the five in kCases are the encodings EncodingName lists; a new one belongs in
    // one of the two places.
    for (TextEncoding e : {TextEncoding::Utf8, TextEncoding::ShiftJis, TextEncoding::Iso2022Jp,
                           TextEncoding::Ascii, TextEncoding::Unknown}) {
        EXPECT_FALSE(DecodesItself(e));
        DecoderState state;
        char32_t out[8];
        const DecodeResult r = DecodeText(e, state, Bytes("abc"), out, true);
        // Nothing taken and nothing written is how a refusal shows, so a caller's loop must end on
        // it.
        EXPECT_EQ(r.consumed, 0u);
        EXPECT_EQ(r.produced, 0u);
    }
}

TEST(Charsets, TheJisTablesAgreeWithCp932) {
    EXPECT_EQ(Cp932PairCodePoint(0x82, 0xA0), U'あ');
    // Row 4, cell 2 converts to 0x82A0, the pair looked up just above.
    EXPECT_EQ(Jis0208Char(4, 2), U'あ');
    EXPECT_EQ(Jis0208Char(16, 1), U'亜');           // 0x8840 in CP932
    EXPECT_EQ(Jis0208Char(1, 29), U'\u2015');       // 0x815C: the horizontal bar, as CP932 has it
    EXPECT_EQ(Cp932PairCodePoint(0x87, 0x40), U'①');     // NEC's row 13
    EXPECT_EQ(Jis0208Char(13, 1), U'①');
    EXPECT_EQ(Jis0212Char(16, 1), U'丂');
    EXPECT_EQ(Jis0212Char(1, 1), 0u);
    // Rows run from 1 to 94, so 0 and 95 test the bounds on both sides.
    EXPECT_EQ(Jis0208Char(0, 1), 0u);
    EXPECT_EQ(Jis0208Char(95, 1), 0u);
    // 0x7F is never a second byte in CP932, and 0xA0 below never a first one.
    EXPECT_EQ(Cp932PairCodePoint(0x82, 0x7F), 0u);
    EXPECT_EQ(Cp932PairCodePoint(0xA0, 0x40), 0u);
}

TEST(Charsets, InputEncodingNames) {
    struct Name {
        const char* name;
        std::optional<int32_t> code;
    } names[] = {
        {"sjis", kInputEncodingFilters},     {"UTF-8", kInputEncodingUtf8},
        {"detect", kInputEncodingDetect},    {"euc-jp", kInputEncodingEucJp},
        {"Latin1", kInputEncodingWindows1252}, {"iso-8859-1", kInputEncodingWindows1252},
        {"windows-1252", kInputEncodingWindows1252}, {"ISO-8859-15", kInputEncodingIso8859_15},
        {"koi8-r", kInputEncodingKoi8R},     {"utf-16", kInputEncodingUtf16},
        {"koi8", std::nullopt},              {"", std::nullopt},
        {"utf-8 ", std::nullopt},
    };
    // Names match whole apart from case: a shortened "koi8", an empty name and a trailing space
    // are all refused.
    for (const Name& n : names) EXPECT_EQ(InputEncodingByName(n.name), n.code) << n.name;
    EXPECT_EQ(ChosenEncoding(kInputEncodingKoi8R), TextEncoding::Koi8R);
    EXPECT_EQ(ChosenEncoding(kInputEncodingUtf8), TextEncoding::Utf8);
    EXPECT_EQ(ChosenEncoding(kInputEncodingDetect), std::nullopt);
    EXPECT_EQ(ChosenEncoding(kInputEncodingFilters), std::nullopt);
    // Every code has a name in the usage text that reads back as it.
    std::string_view all = InputEncodingNames();
    int codes = 0;
    for (size_t at = 0; at <= all.size();) {
        // After the last name find gives npos, which min turns into the size; at then becomes size
        // + 1 and ends the loop.
        size_t bar = std::min(all.find('|', at), all.size());
        // The running count is the expected code, so the usage text must list its names in code
        // order, from 0 without gaps.
        EXPECT_EQ(InputEncodingByName(all.substr(at, bar - at)), codes) << all.substr(at, bar - at);
        ++codes;
        at = bar + 1;
    }
    EXPECT_EQ(codes, kInputEncodingLast + 1);
}

}  // namespace
}  // namespace lumeko
