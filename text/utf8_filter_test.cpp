// The UTF-8 filter on its own: every character as itself with its cells, malformed bytes one
// raw byte each, sequences cut between calls, and the counts.
#include "text/utf8_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codec_chars.h"
#include "testsupport/utf8_decoded.h"

namespace lumeko {
namespace {

using test::Decoded;
using test::TakeProblems;

// Decodes the input in pieces of `piece` bytes (0: at once).
Decoded Decode(std::string_view in, size_t piece = 0) {
    // One decoder serves the whole input, because it carries the bytes of a cut sequence and the
    // input offset from call to call. A fresh one for each Decode starts the offset at 0, which is
    // where a byte-order mark is dropped.
    Utf8Decoder d;
    Decoded r;
    // The step is never zero, even for an empty input; then the loop does not run and only the
    // closing call does.
    if (piece == 0) piece = in.size() ? in.size() : 1;
    for (size_t at = 0; at < in.size(); at += piece) {
        size_t n = std::min(piece, in.size() - at);
        // A call can give more characters than it takes bytes. With "\xC3(" byte by byte, the
        // second call takes one byte and gives two characters: the held 0xC3 as a raw byte, then
        // "(".
        std::vector<TextChar> out(MaxUtf8Chars(n));
        // atEnd stays false even for the last piece, so a sequence cut by the end is still held
        // when the loop is done.
        size_t got = DecodeUtf8(d, reinterpret_cast<const uint8_t*>(in.data()) + at, n, false, out.data());
        r.chars.append(out.data(), got);
    }
    TextChar tail[MaxUtf8Chars(0)];
    // The arguments are evaluated before append runs, so tail is filled by the time it is read.
    // For "a\xE3\x81" this call gives the two held bytes as raw bytes.
    r.chars.append(tail, DecodeUtf8(d, nullptr, 0, true, tail));
    // Taken after the closing call, since that call may still add malformed bytes.
    TakeProblems(r, d);
    return r;
}

TextString U(std::initializer_list<std::pair<char32_t, int>> chars) {
    TextString s;
    // Control characters go in as the bare code, so the cell count given for them is not used.
    for (auto [c, cells] : chars) s += c < 0x20 ? c : MakeChar(c, cells);
    return s;
}
TextChar Raw(uint8_t b) { return MakeChar(RawByte(b), 1); }

TEST(Utf8Filter, DecodesEveryCharacterAsItself) {
    struct Case {
        const char* name;
        // A literal is split after a hex escape when a hex digit follows, as in "a\xFF" "b";
        // joined, the escape would take the b as one more digit.
        std::string in;
        // The numbers after the characters are unprintable, malformed and the first malformed
        // offset, so 0, 2, 1 means two bad bytes, the first at offset 1.
        Decoded out;
    } cases[] = {
        {"ASCII", "ab c\r\n", {U({{'a', 1}, {'b', 1}, {' ', 1}, {'c', 1}, {'\r', 0}, {'\n', 0}})}},
        {"kana and kanji", "あ漢", {U({{U'あ', 2}, {U'漢', 2}})}},
        {"half-width katakana", "ｱ", {U({{U'ｱ', 1}})}},
        {"a byte-order mark at the start is dropped", "\xEF\xBB\xBF" "a", {U({{'a', 1}})}},
        {"one later is a character of no cells", "a\xEF\xBB\xBF", {U({{'a', 1}, {0xFEFF, 0}})}},
        {"the wave dash stays itself", "～〜", {U({{U'～', 2}, {U'〜', 2}})}},
        {"yen sign and overline", "¥‾", {U({{U'¥', 1}, {U'‾', 1}})}},
        {"accented letters", "café", {U({{'c', 1}, {'a', 1}, {'f', 1}, {U'é', 1}})}},
        {"ligatures, sharp s, euro", "Æß€", {U({{U'Æ', 1}, {U'ß', 1}, {U'€', 1}})}},
        {"a combining mark takes no cells", "e\xCC\x81", {U({{'e', 1}, {0x301, 0}})}},
        {"Greek in and out of CP932", "αά", {U({{U'α', 2}, {U'ά', 2}})}},
        {"Hangul and an emoji", "가😀", {U({{U'가', 2}, {U'😀', 2}})}},
        {"an invalid byte", "a\xFF" "b", {TextString{MakeChar('a', 1), Raw(0xFF), MakeChar('b', 1)}, 0, 1, 1}},
        {"a lead byte before ASCII", "\xC3(", {TextString{Raw(0xC3), MakeChar('(', 1)}, 0, 1, 0}},
        {"a sequence cut by the end", "a\xE3\x81", {TextString{MakeChar('a', 1), Raw(0xE3), Raw(0x81)}, 0, 2, 1}},
        {"an overlong form", "\xC0\xAF", {TextString{Raw(0xC0), Raw(0xAF)}, 0, 2, 0}},
        {"a surrogate", "\xED\xA0\x80", {TextString{Raw(0xED), Raw(0xA0), Raw(0x80)}, 0, 3, 0}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {TextString{Raw(0xF4), Raw(0x90), Raw(0x80), Raw(0x80)}, 0, 4, 0}},
        {"a continuation byte alone", "\x80", {TextString{Raw(0x80)}, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.in), c.out) << c.name;
        // The same in pieces of one and two bytes.
        EXPECT_EQ(Decode(c.in, 1), c.out) << c.name << ", byte by byte";
        // Pieces of two can end one sequence and begin the next: "あ漢" comes as E3 81, 82 E6, BC
        // A2.
        EXPECT_EQ(Decode(c.in, 2), c.out) << c.name << ", two bytes at a time";
    }
}

}  // namespace
}  // namespace lumeko
