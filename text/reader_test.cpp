// Tests of the text reader: what the row builder receives from given file bytes under each
// filter, across block boundaries, with push-back, and from bad or missing files.
#include "text/reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/codec.h"
#include "platform/codec_chars.h"
#include "testsupport/reader_fixture.h"

namespace lumeko {
namespace {

enum Filter : unsigned { kPlain = 0, kSkipCtrlZ = 1, kKanji = 2, kCgi = 4 };

// The filters alone decide (no encoding detection), as for styles of the seed's settings.
StyleValues StyleWith(unsigned filters) {
    StyleValues style;
    style.InputEncoding = kInputEncodingFilters;
    style.SkipCtrlZ = (filters & kSkipCtrlZ) ? 1 : 0;
    style.KanjiTransform = (filters & kKanji) ? 1 : 0;
    style.CGIDecode = (filters & kCgi) ? 1 : 0;
    return style;
}

class ReaderTest : public test::ReaderFileTest {
protected:
    ReaderTest() : ReaderFileTest("lumeko-reader") {}

    // Opens the bytes as a file and reads until the end of the text.
    std::string ReadAll(const std::string& bytes, unsigned filters) {
        EXPECT_TRUE(ResetReader(reader_, WriteFile(bytes).c_str(), StyleWith(filters)));
        return Drain();
    }
};

std::string Hex(const std::string& s) {
    std::string out;
    char b[4];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

struct Case {
    const char* what;
    std::string input;
    unsigned filters;
    std::string expected;
};

std::string Bytes(const char* s, size_t n) { return std::string(s, n); }

// The units of an ASCII character and of a CP932 pair, as the reader hands them on.
int A(char c) { return static_cast<int>(AsciiChar(static_cast<uint8_t>(c))); }
int P(uint8_t lead, uint8_t second) { return static_cast<int>(Cp932PairChar(lead, second)); }

const Case kCases[] = {
    // Line ends and the end-of-file mark.
    {"empty file", "", kPlain, ""},
    {"CR LF is one line feed, a lone CR stays", "A\r\r\nB", kPlain, "A\r\nB"},
    {"LF alone", "A\nB\n", kPlain, "A\nB\n"},
    {"CR before a byte is followed by that byte", "A\rBC", kPlain, "A\rBC"},
    {"CR CR", "\r\r", kPlain, "\r\r"},
    {"CR at the end of the file", "A\r", kPlain, "A\r"},
    {"Ctrl+Z ends the text", "AB\x1A" "CD", kPlain, "AB"},
    {"Ctrl+Z skipped travels on", "AB\x1A" "CD", kSkipCtrlZ, "AB\x1A" "CD"},
    {"Ctrl+Z after a lone CR", "\r\x1A" "X", kPlain, "\r"},
    {"Ctrl+Z first", "\x1A" "ABC", kPlain, ""},
    {"NUL bytes are text", Bytes("A\0B\0", 4), kPlain, Bytes("A\0B\0", 4)},
    {"binary bytes pass", "\x01\x7F\x80\xFF\x1B", kPlain, "\x01\x7F\x80\xFF\x1B"},
    {"lead byte at the end", "A\x82", kPlain, "A\x82"},
    {"control bytes between a lead byte and its second byte are passed over",
     "\x82\x01\x1B\xA0\x82\n", kPlain, "\x82\xA0\x82\n"},
    {"URL signs untouched without decoding", "a+b&c%41", kPlain, "a+b&c%41"},

    // URL decoding.
    {"plus is a blank", "a+b", kCgi, "a b"},
    {"ampersand splits fields", "x=1&y=2", kCgi, "x=1\ny=2"},
    {"escapes of letters", "%41%42", kCgi, "AB"},
    {"lower-case hex digits", "%82%a0", kCgi, "\x82\xA0"},
    {"escaped CR LF is one line feed", "a%0D%0Ab", kCgi, "a\nb"},
    {"escaped CR alone is dropped", "a%0db", kCgi, "ab"},
    {"escaped plus, ampersand and percent are plain", "%2B%26%25", kCgi, "+&%"},
    {"escaped Ctrl+Z is no end mark", "%1A!", kCgi, "\x1A!"},
    {"real CR LF still collapses", "a\r\nb", kCgi, "a\nb"},
    {"second character no digit", "%4G", kCgi, "%4G"},
    {"first character no digit", "%G1", kCgi, "%G1"},
    {"percent before an escape", "%%41", kCgi, "%A"},
    {"percent before a plus", "%+", kCgi, "% "},
    {"percent before an ampersand", "%&x", kCgi, "%\nx"},
    {"percent at the end", "a%", kCgi, "a%"},
    {"one digit, then the end", "%4", kCgi, "%4"},
    {"percent before CR LF", "%\r\nx", kCgi, "%\nx"},
    {"digit then end mark", "%4\x1A" "Z", kCgi, "%4"},
    {"digit then end mark skipped", "%4\x1A" "Z", kCgi | kSkipCtrlZ, "%4\x1AZ"},

    // JIS and EUC-JP to Shift-JIS.
    {"JIS kanji then ASCII", "\x1B$B\x24\x22\x1B(BA", kKanji, "\x82\xA0" "A"},
    {"JIS kanji with a CR LF inside", "\x1B$B\x30\x21\r\n\x30\x21", kKanji,
     "\x88\x9F\n\x88\x9F"},
    {"EUC pair", "\xA4\xA2", kKanji, "\x82\xA0"},
    {"EUC half-width katakana", "\x8E\xB1", kKanji, "\xB1"},
    {"JIS katakana", "\x1B(I\x31\x5F", kKanji, "\xB1\xDF"},
    {"JIS katakana takes control bytes as text", "\x1B(I\x31\n", kKanji, "\xB1\x8A"},
    {"unknown escape gives its byte", "\x1BxA", kKanji, "xA"},
    {"ASCII and control bytes pass", "a\tb\x0C", kKanji, "a\tb\x0C"},
    {"ESC at the end", "A\x1B", kKanji, "A"},
    {"ESC $ at the end", "A\x1B$", kKanji, "A"},
    {"ESC ( at the end", "A\x1B(", kKanji, "A"},
    {"EUC lead byte at the end", "A\xA4", kKanji, "A"},
    {"JIS first byte at the end", "\x1B$B\x24", kKanji, ""},
    // 0x8F (JIS X 0212) is dropped, the byte after it passes, the third starts a new pair.
    {"EUC three-byte sequence", "\x8F\xB0\xA1\xA2", kKanji, "\xB0\x81\x41"},
    // Shift-JIS taken as EUC: garbled, but defined (0x82 0xA0 is the EUC pair 0x02 0x20).
    {"Shift-JIS under conversion", "\x82\xA0\x93\xFA", kKanji, "\x72\x9E\x7A\x9A"},
    {"EUC lead byte before ASCII", "\xA4" "A", kKanji, "\x82\x3F"},
    {"URL-encoded EUC", "%A4%A2+", kKanji | kCgi, "\x82\xA0 "},
};

TEST_F(ReaderTest, DeliversFilteredBytes) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Hex(ReadAll(c.input, c.filters)), Hex(c.expected));
    }
}

TEST_F(ReaderTest, JisToSjis) {
    struct Pair {
        uint8_t j1, j2, s1, s2;
    };
    const Pair pairs[] = {
        {0x24, 0x22, 0x82, 0xA0},  // あ
        {0x21, 0x21, 0x81, 0x40},  // ideographic space
        {0x21, 0x60, 0x81, 0x80},  // the trail byte skips 0x7F
        {0x30, 0x21, 0x88, 0x9F},  // 亜: even row
        {0x5F, 0x21, 0xE0, 0x40},  // the lead byte skips 0xA0-0xDF
        {0x7E, 0x7E, 0xEF, 0xFC},
        {0x00, 0x00, 0x71, 0x7D},  // below the JIS range: truncation toward zero
        {0xFF, 0xFF, 0x30, 0x1F},  // cut to 8 bits
    };
    for (const Pair& p : pairs) {
        uint8_t s1 = 0, s2 = 0;
        JisToSjis(p.j1, p.j2, s1, s2);
        EXPECT_EQ(s1, p.s1) << std::hex << int(p.j1) << " " << int(p.j2);
        EXPECT_EQ(s2, p.s2) << std::hex << int(p.j1) << " " << int(p.j2);
    }
}

TEST_F(ReaderTest, EveryByteValueSurvivesManyBlocks) {
    std::string input;
    bool afterLead = false;  // the last byte is a lead byte waiting for its second byte
    for (int i = 0; i < 5 * kReaderBlockSize + 17; ++i) {
        char c = static_cast<char>(i * 7 % 256);
        if (c == '\r') c = 'r';
        // A control byte the row builder passes over is passed over between a lead byte and
        // its second byte (see the cases above); here every byte is to come through.
        const uint8_t b = static_cast<uint8_t>(c);
        if (afterLead && b < 0x20 && b != '\n' && b != '\t' && b != '\f' && b != '\b') c = 'c';
        afterLead = !afterLead && IsSjisLeadByte(static_cast<uint8_t>(c));
        input += c;
    }
    EXPECT_EQ(ReadAll(input, kSkipCtrlZ), input);
}

TEST_F(ReaderTest, ReadsInBlocks) {
    ASSERT_TRUE(ResetReader(reader_, WriteFile(std::string(5000, 'x')).c_str(), StyleWith(0)));
    EXPECT_EQ(ReadChar(reader_), A('x'));
    EXPECT_EQ(reader_.filled, kReaderBlockSize);
    // The file is read in pieces of kReaderReadSize bytes and decoded a block at a time.
    EXPECT_EQ(reader_.fileOffset, 5000);
}

TEST_F(ReaderTest, FiltersAcrossTheBlockBoundary) {
    const std::string a(kReaderBlockSize - 1, 'a');  // the next byte is the block's last
    const std::string b(kReaderBlockSize - 2, 'b');
    EXPECT_EQ(ReadAll(a + "\r\nz", 0), a + "\nz");
    EXPECT_EQ(ReadAll(a + "\rz", 0), a + "\rz");
    EXPECT_EQ(ReadAll(a + "\r", 0), a + "\r");  // the file ends with the block
    EXPECT_EQ(ReadAll(a + "\r\r\n", 0), a + "\r\n");
    EXPECT_EQ(ReadAll(b + "%41z", kCgi), b + "Az");
    EXPECT_EQ(ReadAll(b + "%4Gz", kCgi), b + "%4Gz");
    EXPECT_EQ(ReadAll(a + "\xA4\xA2", kKanji), a + "\x82\xA0");
    EXPECT_EQ(ReadAll(a + "\x1A" "z", 0), a);
}

TEST_F(ReaderTest, PushedBytesComeBackFirstInReverseOrder) {
    ASSERT_TRUE(ResetReader(reader_, WriteFile("AB").c_str(), StyleWith(0)));
    EXPECT_EQ(ReadChar(reader_), A('A'));
    UnreadChar(reader_, A('y'));
    UnreadChar(reader_, A('x'));
    EXPECT_EQ(ReadChar(reader_), A('x'));
    EXPECT_EQ(ReadChar(reader_), A('y'));
    EXPECT_EQ(ReadChar(reader_), A('B'));
    EXPECT_EQ(ReadChar(reader_), kNoChar);
    EXPECT_TRUE(reader_.EndOfText);
    // After the end of the file pushed characters are still delivered, then the end again.
    UnreadChar(reader_, A('B'));
    EXPECT_FALSE(reader_.EndOfText);
    EXPECT_EQ(ReadChar(reader_), A('B'));
    EXPECT_FALSE(reader_.EndOfText);
    EXPECT_EQ(ReadChar(reader_), kNoChar);
    EXPECT_TRUE(reader_.EndOfText);
}

TEST_F(ReaderTest, PushBackGrowsBeyond128Bytes) {
    ASSERT_TRUE(ResetReader(reader_, WriteFile("\x82\xA0Z").c_str(), StyleWith(0)));
    EXPECT_GE(reader_.pushBack.capacity(), 128u);
    EXPECT_EQ(ReadChar(reader_), P(0x82, 0xA0));
    // A long row of blanks for a wide tab, then a double-byte character, pushed back at once.
    const int blanks = 300;
    UnreadChar(reader_, P(0x82, 0xA0));
    for (int i = 0; i < blanks; ++i) UnreadChar(reader_, Cp932SingleChar(static_cast<uint8_t>(i % 256)));
    for (int i = blanks - 1; i >= 0; --i)
        ASSERT_EQ(ReadChar(reader_), static_cast<int>(Cp932SingleChar(static_cast<uint8_t>(i % 256)))) << i;
    EXPECT_EQ(ReadChar(reader_), P(0x82, 0xA0));
    EXPECT_EQ(ReadChar(reader_), A('Z'));
    EXPECT_EQ(ReadChar(reader_), kNoChar);
}

TEST_F(ReaderTest, PushedBytesAreNotFilteredAgain) {
    ASSERT_TRUE(
        ResetReader(reader_, WriteFile("%2B&x").c_str(), StyleWith(kCgi | kKanji)));
    EXPECT_EQ(ReadChar(reader_), A('+'));  // decoded from %2B
    UnreadChar(reader_, A('+'));
    EXPECT_EQ(ReadChar(reader_), A('+'));  // not made a blank
    const uint8_t raw[] = {'%', '&', '\r', 0x1A, 0x1B, 0xA4};
    for (uint8_t b : raw) UnreadChar(reader_, Cp932SingleChar(b));
    for (int i = 5; i >= 0; --i) EXPECT_EQ(ReadChar(reader_), static_cast<int>(Cp932SingleChar(raw[i])));
    EXPECT_FALSE(reader_.EndOfText);
    // The decoder saw none of them: the ESC and 0xA4 left it in its plain state.
    EXPECT_EQ(ReadChar(reader_), A('\n'));
    EXPECT_EQ(ReadChar(reader_), A('x'));
    EXPECT_EQ(ReadChar(reader_), kNoChar);
}

TEST_F(ReaderTest, PushBackAroundAConvertedCharacter) {
    ASSERT_TRUE(ResetReader(reader_, WriteFile("\xA4\xA2Z").c_str(), StyleWith(kKanji)));
    // The converted character comes as one; pushed back at a line break, it comes back
    // unchanged.
    EXPECT_EQ(ReadChar(reader_), P(0x82, 0xA0));
    UnreadChar(reader_, P(0x82, 0xA0));
    EXPECT_EQ(ReadChar(reader_), P(0x82, 0xA0));
    EXPECT_EQ(ReadChar(reader_), A('Z'));
    EXPECT_EQ(ReadChar(reader_), kNoChar);
}

TEST_F(ReaderTest, PushBackBeforeBytesReturnedToTheInput) {
    ASSERT_TRUE(ResetReader(reader_, WriteFile("%4Gz\rq").c_str(), StyleWith(kCgi)));
    EXPECT_EQ(ReadChar(reader_), A('%'));  // '4' and 'G' went back to the input
    UnreadChar(reader_, A('%'));
    EXPECT_EQ(ReadChar(reader_), A('%'));
    EXPECT_EQ(ReadChar(reader_), A('4'));
    EXPECT_EQ(ReadChar(reader_), A('G'));
    EXPECT_EQ(ReadChar(reader_), A('z'));
    EXPECT_EQ(ReadChar(reader_), A('\r'));  // 'q' went back to the input
    UnreadChar(reader_, A('\r'));
    EXPECT_EQ(ReadChar(reader_), A('\r'));
    EXPECT_EQ(ReadChar(reader_), A('q'));
    EXPECT_EQ(ReadChar(reader_), kNoChar);
}

std::string RunText(const TextReader& reader) {
    const PlainCursor run = BeginPlain(reader);
    return CharsToCp932(TextView(run.next, static_cast<size_t>(run.end - run.next)));
}

// The filters run as a block is decoded: the cursor offers the block's characters as the
// filters left them, and nothing of a pushed-back character or after the end of the text.
TEST_F(ReaderTest, PlainRunsOfferTheDecodedCharacters) {
    ASSERT_TRUE(ResetReader(reader_, WriteFile("ab+cd\r\nef\x1A" "gh").c_str(), StyleWith(kCgi)));
    EXPECT_EQ(RunText(reader_), "");  // nothing read yet: the first ReadChar fills the buffer
    EXPECT_EQ(ReadChar(reader_), A('a'));
    EXPECT_EQ(RunText(reader_), "b cd\nef");
    EndPlain(reader_, BeginPlain(reader_).next + 1);
    EXPECT_EQ(ReadChar(reader_), A(' '));
    EXPECT_EQ(RunText(reader_), "cd\nef");
    UnreadChar(reader_, A(' '));
    EXPECT_EQ(RunText(reader_), "");  // the pushed character comes first
    EXPECT_EQ(ReadChar(reader_), A(' '));
    EXPECT_EQ(RunText(reader_), "cd\nef");
    EndPlain(reader_, BeginPlain(reader_).end);
    EXPECT_EQ(ReadChar(reader_), kNoChar);  // the end-of-file mark
    EXPECT_EQ(RunText(reader_), "");        // and nothing after it
}

TEST_F(ReaderTest, PlainRunsEndWithTheBlock) {
    const std::string a(kReaderBlockSize + 10, 'a');
    ASSERT_TRUE(ResetReader(reader_, WriteFile(a).c_str(), StyleWith(kPlain)));
    TextString out(1, static_cast<TextChar>(ReadChar(reader_)));
    for (;;) {
        const PlainCursor run = BeginPlain(reader_);
        EXPECT_LE(run.end - run.next, kReaderBlockSize);
        out.append(run.next, run.end);
        EndPlain(reader_, run.end);
        int c = ReadChar(reader_);
        if (reader_.EndOfText) break;
        out += static_cast<TextChar>(c);
    }
    EXPECT_EQ(CharsToCp932(out), a);
}

TEST_F(ReaderTest, FilesThatCannotBeOpened) {
    const StyleValues style;
    EXPECT_FALSE(ResetReader(reader_, (DirPath() / "missing.txt").c_str(), style));
    EXPECT_EQ(ReadChar(reader_), kNoChar);
    EXPECT_TRUE(reader_.EndOfText);
    EXPECT_FALSE(ResetReader(reader_, dir_.Path().c_str(), style));  // a folder
    EXPECT_EQ(ReadChar(reader_), kNoChar);
    EXPECT_FALSE(ResetReader(reader_, "", style));
    EXPECT_FALSE(ResetReader(reader_, nullptr, style));
    EXPECT_EQ(ReadChar(reader_), kNoChar);
    EXPECT_TRUE(reader_.EndOfText);
}

TEST_F(ReaderTest, NeverOpenedAndClosedReadersDeliverNothing) {
    TextReader fresh;
    EXPECT_EQ(ReadChar(fresh), kNoChar);
    EXPECT_TRUE(fresh.EndOfText);
    Close(fresh);  // closing a closed reader is harmless

    ASSERT_TRUE(ResetReader(reader_, WriteFile("ABC").c_str(), StyleWith(kKanji)));
    EXPECT_EQ(ReadChar(reader_), A('A'));
    UnreadChar(reader_, A('A'));
    Close(reader_);
    EXPECT_EQ(static_cast<int>(reader_.file), -1);
    EXPECT_EQ(ReadChar(reader_), kNoChar);
    EXPECT_TRUE(reader_.EndOfText);
}

TEST_F(ReaderTest, ResetStartsEveryPassAfresh) {
    const std::string path = WriteFile("\x1B$B\x24\x22\x24");  // ends inside Kanji, half a pair
    const StyleValues kanji = StyleWith(kKanji);
    ASSERT_TRUE(ResetReader(reader_, path.c_str(), kanji));
    EXPECT_EQ(Drain(), "\x82\xA0");
    UnreadChar(reader_, A('q'));
    // A new pass: the push-back is gone and the decoder is back to ASCII and Normal.
    const std::string other = WriteFile("\xA4\xA2" "a", "other.txt");
    ASSERT_TRUE(ResetReader(reader_, other.c_str(), kanji));
    EXPECT_EQ(Drain(), "\x82\xA0" "a");
    // The filters are the new style's.
    ASSERT_TRUE(ResetReader(reader_, path.c_str(), StyleWith(kPlain)));
    EXPECT_EQ(Drain(), "\x1B$B\x24\x22\x24");
}

TEST_F(ReaderTest, ACopyReadsOnFromTheSamePlace) {
    std::string input;
    for (int i = 0; i < 3 * kReaderBlockSize; ++i) input += static_cast<char>('a' + i % 26);
    ASSERT_TRUE(ResetReader(reader_, WriteFile(input).c_str(), StyleWith(0)));
    for (int i = 0; i < kReaderBlockSize + 5; ++i) ReadChar(reader_);
    UnreadChar(reader_, A('!'));
    TextReader copy = reader_;
    const std::string rest = "!" + input.substr(kReaderBlockSize + 5);
    EXPECT_EQ(Drain(), rest);
    EXPECT_EQ(Drain(), "");
    TextString fromCopy;
    for (int c = ReadChar(copy); !copy.EndOfText; c = ReadChar(copy))
        fromCopy += static_cast<TextChar>(c);
    EXPECT_EQ(CharsToCp932(fromCopy), rest);
}

}  // namespace
}  // namespace lumeko
