// The reader with the UTF-8 filter and with detection: what reaches row assembly, across block
// boundaries and with the other filters, the user-defined codes of a document and the first
// line of a problem.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/codec.h"
#include "platform/codec_chars.h"
#include "testsupport/convert_text.h"
#include "testsupport/reader_fixture.h"
#include "text/reader.h"

namespace lumeko {
namespace {

// Expected texts are written as UTF-8 literals and turned into CP932 here, because Drain hands
// back CP932 bytes.
std::string J(std::string_view utf8) { return Utf8ToCp932(utf8); }

std::string Convert(const std::string& utf8, const char* to) { return test::ConvertUtf8To(utf8, to); }

class ReaderUtf8Test : public test::ReaderFileTest {
protected:
    ReaderUtf8Test() : ReaderFileTest("lumeko-utf8") {}

    // Sets the block size before the reset, as the size stays with the reader from one file to the
    // next; leaving the argument out brings back the full size. The check is EXPECT_TRUE because
    // gtest's ASSERT macros return void and cannot be used in a function with a result. The reader
    // stays open afterwards, so a test can look at its counts.
    std::string Read(const std::string& path, const StyleValues& style, int blockSize = kReaderBlockSize) {
        reader_.blockSize = blockSize;
        EXPECT_TRUE(ResetReader(reader_, path.c_str(), style));
        return Drain();
    }
    static StyleValues With(int32_t encoding, bool kanji = false, bool cgi = false, bool skipCtrlZ = false) {
        StyleValues s;
        s.InputEncoding = encoding;
        s.KanjiTransform = kanji;
        s.CGIDecode = cgi;
        s.SkipCtrlZ = skipCtrlZ;
        return s;
    }
};

TEST_F(ReaderUtf8Test, Utf8ReachesRowsAsCp932WithTheOtherFilters) {
    struct Case {
        const char* name;
        std::string input;
        StyleValues style;
        std::string expected;
    } cases[] = {
        {"text and CR LF", "日本語\r\nab\rc", With(kInputEncodingUtf8), J("日本語") + "\nab\rc"},
        {"byte-order mark", "\xEF\xBB\xBF" "あ", With(kInputEncodingUtf8), J("あ")},
        {"the end-of-file mark ends the text", "あ\x1Aい", With(kInputEncodingUtf8), J("あ")},
        {"unless skipped", "あ\x1Aい", With(kInputEncodingUtf8, false, false, true), J("あ") + "\x1A" + J("い")},
        {"the JIS/EUC filter gives way to UTF-8", "あ", With(kInputEncodingUtf8, true), J("あ")},
        {"URL-escaped UTF-8", "%E3%81%82+a&b%0A", With(kInputEncodingUtf8, false, true), J("あ") + " a\nb\n"},
        {"URL-escaped UTF-8 cut by the end", "a%E3%81", With(kInputEncodingUtf8, false, true), "a\xE3\x81"},
        {"detected UTF-8", "漢字", With(kInputEncodingDetect), J("漢字")},
        {"detected EUC-JP without the filter", Convert("日本語のテキスト", "EUC-JP"), With(kInputEncodingDetect), J("日本語のテキスト")},
        {"detected ISO-2022-JP", Convert("日本語のテキスト", "ISO-2022-JP"), With(kInputEncodingDetect), J("日本語のテキスト")},
        {"detected Shift-JIS despite the filter", J("日本語のテキスト"), With(kInputEncodingDetect, true), J("日本語のテキスト")},
        {"ASCII keeps the filters", "\x1B$B$\"\x1B(B", With(kInputEncodingDetect), J("あ")},
        {"as the filters say: UTF-8 bytes pass", "あ", With(kInputEncodingFilters), "\xE3\x81\x82"},
    };
    // Each input is written once and read five times. The small sizes can put a block end inside a
    // character, a percent escape or a CR LF pair, and the text must not change. The detected
    // cases show too that the encoding found does not depend on the block size.
    for (const Case& c : cases) {
        const std::string path = WriteFile(c.input);
        for (int block : {kReaderBlockSize, 1, 2, 3, 5})
            EXPECT_EQ(Read(path, c.style, block), c.expected) << c.name << ", blocks of " << block;
    }
}

TEST_F(ReaderUtf8Test, ALongFileCrossesEveryBlockBoundary) {
    std::string utf8, expected;
    for (int i = 0; i < 3000; ++i) {
        // Units of one, two and three bytes are mixed so that block ends fall at varying places
        // within them: i = 0 gives CR LF, 1 and 2 give あ, 3 gives a, and 7 gives CR LF again.
        utf8 += i % 7 == 0 ? "\r\n" : i % 3 ? "あ" : "a";
        expected += i % 7 == 0 ? "\n" : i % 3 ? J("あ") : "a";
    }
    EXPECT_EQ(Read(WriteFile(utf8), With(kInputEncodingUtf8)), expected);
}

TEST_F(ReaderUtf8Test, CharactersBeyondCp932ComeAsThemselves) {
    const std::string path = WriteFile("😀𩸽é\xCC\x81\xFF");
    for (int block : {kReaderBlockSize, 1, 2, 3}) {
        reader_.blockSize = block;
        ASSERT_TRUE(ResetReader(reader_, path.c_str(), With(kInputEncodingUtf8)));
        // Compared as units, not as CP932 bytes, so that the cell count is checked with the code:
        // two for the emoji and the rare kanji, one for é, none for the combining accent. CC 81
        // decodes to 0x301; FF can begin no sequence and becomes a raw byte of one cell.
        EXPECT_EQ(DrainChars(), (TextString{MakeChar(U'\U0001F600', 2), MakeChar(U'\U00029E3D', 2),
                                            MakeChar(U'é', 1), MakeChar(0x301, 0), MakeChar(RawByte(0xFF), 1)}))
            << block;
    }
}

TEST_F(ReaderUtf8Test, ProblemsAreCountedWithTheirFirstLine) {
    const std::string path = WriteFile("ok\nstill ok\ncaf\xC3\xA9 \xFF\n\xFF\n");
    for (int block : {kReaderBlockSize, 1, 4}) {
        Read(path, With(kInputEncodingUtf8), block);
        // The counts, the line and the encoding are read after closing, so Close has to leave them
        // in place.
        Close(reader_);
        // The é prints as itself; the two bytes that are no UTF-8 are counted.
        EXPECT_EQ(reader_.decode.utf8.problems.unprintable, 0) << block;
        EXPECT_EQ(reader_.decode.utf8.problems.malformed, 2) << block;
        EXPECT_EQ(reader_.firstProblemLine, 3) << block;
        EXPECT_EQ(reader_.encoding, TextEncoding::Utf8);
    }
    Read(WriteFile("clean\n", "clean.txt"), With(kInputEncodingUtf8));
    EXPECT_FALSE(reader_.decode.utf8.problems.Any());
    EXPECT_EQ(reader_.firstProblemLine, 0);
}

TEST_F(ReaderUtf8Test, PlainRunsCoverTheDecodedBlock) {
    const std::string path = WriteFile("あいう\nabc");
    ASSERT_TRUE(ResetReader(reader_, path.c_str(), With(kInputEncodingUtf8)));
    EXPECT_EQ(ReadChar(reader_), static_cast<int>(MakeChar(U'あ', 2)));
    PlainCursor cursor = BeginPlain(reader_);
    // Decoded a line at a time; the bytes after the line wait for row assembly (BeginBytes).
    EXPECT_EQ(CharsToUtf8(TextView(cursor.next, static_cast<size_t>(cursor.end - cursor.next))), "いう\n");
    // The run has to be taken first: BeginBytes offers nothing while decoded characters still
    // wait.
    EndPlain(reader_, cursor.end);
    const ByteCursor bytes = BeginBytes(reader_);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.next), static_cast<size_t>(bytes.end - bytes.next)), "abc");
    // After URL decoding too: the bytes go through the filters one by one, then are decoded.
    ASSERT_TRUE(ResetReader(reader_, path.c_str(), With(kInputEncodingUtf8, false, true)));
    EXPECT_EQ(ReadChar(reader_), static_cast<int>(MakeChar(U'あ', 2)));
    // The cursor is fetched again because the old one points into the run of the earlier pass.
    // This time the run goes on past the line feed to the end of the text, where the first pass
    // stopped after three units.
    cursor = BeginPlain(reader_);
    EXPECT_EQ(CharsToUtf8(TextView(cursor.next, static_cast<size_t>(cursor.end - cursor.next))), "いう\nabc");
}

}  // namespace
}  // namespace lumeko
