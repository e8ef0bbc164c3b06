// The reader with the decoders of text/charsets.h: the encodings the style names or detection
// finds reach row assembly as their own characters with the engine's cells, across block
// boundaries, with the line ends, the end-of-file mark, URL decoding and page marks; the
// JIS/EUC filter keeps its CP932 results.
#include <gtest/gtest.h>

#include <string>

#include "platform/codec.h"
#include "platform/codec_chars.h"
#include "testsupport/convert_text.h"
#include "testsupport/reader_fixture.h"
#include "text/reader.h"

namespace lumeko {
namespace {

std::string Convert(const std::string& utf8, const char* to) { return test::ConvertUtf8To(utf8, to); }

class ReaderCharsetsTest : public test::ReaderFileTest {
protected:
    ReaderCharsetsTest() : ReaderFileTest("lumeko-charsets") {}

    TextString Read(const std::string& path, const StyleValues& style, int blockSize) {
        reader_.blockSize = blockSize;
        EXPECT_TRUE(ResetReader(reader_, path.c_str(), style));
        return DrainChars();
    }
    static StyleValues With(int32_t encoding, bool kanji = false, bool cgi = false) {
        StyleValues s;
        s.InputEncoding = encoding;
        s.KanjiTransform = kanji;
        s.CGIDecode = cgi;
        return s;
    }
};

TEST_F(ReaderCharsetsTest, EachEncodingReachesRowsAsItsCharacters) {
    const std::string latin = "Café à l'œil: ß, Å, ö, ç, ï; 10 €, 5 ¥, \\ ~";
    const std::string russian = "Привет, мир! Съешь же ещё этих мягких французских булок.";
    // 𠀋 is in JIS X 0213 only; 丂 and á are JIS X 0212 (EUC-JP's 0x8F).
    const std::string japanese = "日本語のテキスト、ｶﾀｶﾅ、丂と á も。";
    struct Case {
        const char* name;
        std::string bytes;
        StyleValues style;
        std::string utf8;  // what is read, as UTF-8
        TextEncoding encoding;
    } cases[] = {
        {"Latin-1 by name", Convert("Café à l'oeil: ß, Å, ö, ç, ï; 10 ¥ ±", "ISO-8859-1"),
         With(kInputEncodingWindows1252), "Café à l'oeil: ß, Å, ö, ç, ï; 10 ¥ ±", TextEncoding::Windows1252},
        {"Windows-1252 detected", Convert(latin, "CP1252"), With(kInputEncodingDetect), latin,
         TextEncoding::Windows1252},
        {"ISO-8859-15 by name", Convert("10 € œ Š", "ISO-8859-15"), With(kInputEncodingIso8859_15),
         "10 € œ Š", TextEncoding::Iso8859_15},
        {"KOI8-R detected", Convert(russian, "KOI8-R"), With(kInputEncodingDetect), russian,
         TextEncoding::Koi8R},
        {"EUC-JP with JIS X 0212 detected", Convert(japanese, "EUC-JP"), With(kInputEncodingDetect),
         japanese, TextEncoding::EucJp},
        {"EUC-JP by name, the JIS/EUC filter set aside", Convert(japanese, "EUC-JP"),
         With(kInputEncodingEucJp, true), japanese, TextEncoding::EucJp},
        {"UTF-16 with its mark, lines ending CR LF", Convert("\uFEFFあ😀\r\né\r", "UTF-16LE"),
         With(kInputEncodingDetect), "あ😀\né\r", TextEncoding::Utf16},
        {"UTF-16 big-endian by name", Convert("\uFEFF𩸽x", "UTF-16BE"), With(kInputEncodingUtf16),
         "𩸽x", TextEncoding::Utf16},
        {"the end-of-file mark ends the text", Convert("ab\x1A" "cd", "KOI8-R"),
         With(kInputEncodingKoi8R), "ab", TextEncoding::Koi8R},
        {"URL decoding before the decoder", "%E9t%E9+%A4%A2&x", With(kInputEncodingWindows1252, false, true),
         "été ¤¢\nx", TextEncoding::Windows1252},
        {"URL-escaped EUC-JP", "%A4%A2%8F%B0%A1", With(kInputEncodingEucJp, false, true), "あ丂",
         TextEncoding::EucJp},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFile(c.bytes);
        const TextString expected = Utf8ToChars(c.utf8);
        for (int block : {kReaderBlockSize, 1, 2, 3, 5}) {
            EXPECT_EQ(CharsToUtf8(Read(path, c.style, block)), c.utf8) << c.name << ", blocks of " << block;
            // Each character with the cells the engine gives it (Utf8ToChars is the engine's
            // reading of the same characters).
            reader_.blockSize = block;
            ASSERT_TRUE(ResetReader(reader_, path.c_str(), c.style));
            const TextString got = DrainChars();
            ASSERT_EQ(got.size(), expected.size()) << c.name;
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(CharCells(got[i]), CharCells(expected[i])) << c.name << " at " << i;
            EXPECT_EQ(reader_.encoding, c.encoding) << c.name;
        }
    }
}

TEST_F(ReaderCharsetsTest, TheJisEucFilterKeepsItsCp932Bytes) {
    // The filter (InputEncoding as the filters say) still gives what it gave: CP932 bytes, the
    // NEC code of row 13 and the JIS X 0212 bytes as before; detection's EUC-JP reading gives
    // the same units for everything CP932 holds (0xADFA is NEC's ∵ of row 13).
    const std::string euc = Convert("日本語 ∵ ｱ", "EUC-JP") + "\xAD\xFA";
    const std::string path = WriteFile(euc);
    const TextString filtered = Read(path, With(kInputEncodingFilters, true), kReaderBlockSize);
    EXPECT_EQ(CharsToCp932(filtered), Utf8ToCp932("日本語 ∵ ｱ") + "\x87\x9A");
    EXPECT_EQ(Read(path, With(kInputEncodingDetect), kReaderBlockSize), filtered);
    EXPECT_EQ(Read(path, With(kInputEncodingEucJp), 3), filtered);
}

TEST_F(ReaderCharsetsTest, BytesWithoutMeaningAreCountedWithTheirFirstLine) {
    struct Case {
        const char* name;
        std::string bytes;
        StyleValues style;
        int64_t malformed;
        int32_t line;
    } cases[] = {
        {"EUC-JP: a pair cut by a line end, a byte no character begins", "ok\n\xA4\xA2\n\xA4\nx\xFF\n",
         With(kInputEncodingEucJp), 2, 3},
        {"Windows-1252: its unassigned bytes", "a\nb\nc\x81\x8D\n", With(kInputEncodingWindows1252), 2, 3},
        // The line of the file as it stands, which URL decoding does not change.
        {"through URL decoding", "a&b%0Ac\nd%8F", With(kInputEncodingEucJp, false, true), 1, 2},
        {"clean text", "caf\xE9\n", With(kInputEncodingWindows1252), 0, 0},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFile(c.bytes);
        for (int block : {kReaderBlockSize, 1, 3}) {
            Read(path, c.style, block);
            EXPECT_EQ(reader_.decode.utf8.problems.malformed, c.malformed) << c.name << " in " << block;
            EXPECT_EQ(reader_.firstProblemLine, c.line) << c.name << " in " << block;
        }
    }
}

TEST_F(ReaderCharsetsTest, AMarkResumesInTheMiddleOfACharacter) {
    // UTF-16 and EUC-JP characters cut by the block's end: a mark taken there gives the same
    // characters again.
    std::string utf8;
    for (int i = 0; i < 40; ++i) utf8 += i % 5 == 0 ? "\r\n" : i % 2 ? "丂" : "é";
    for (const auto& [encoding, bytes] :
         {std::pair{kInputEncodingUtf16, Convert("\uFEFF" + utf8, "UTF-16LE")},
          std::pair{kInputEncodingEucJp, Convert(utf8, "EUC-JP")}}) {
        const std::string path = WriteFile(bytes);
        const StyleValues style = With(encoding);
        const TextString all = Read(path, style, 7);
        for (size_t at = 0; at < all.size(); at += 3) {
            reader_.blockSize = 7;
            ASSERT_TRUE(ResetReader(reader_, path.c_str(), style));
            for (size_t i = 0; i < at; ++i) ReadChar(reader_);
            const ReaderMark mark = MarkReader(reader_);
            TextReader other;
            other.blockSize = 7;
            ASSERT_TRUE(ResetReader(other, path.c_str(), style));
            ASSERT_TRUE(ResumeReader(other, mark, {}));
            TextString rest;
            for (int c; (c = ReadChar(other)) != kNoChar;) rest += static_cast<TextChar>(c);
            Close(other);
            EXPECT_EQ(rest, all.substr(at)) << encoding << " from " << at;
        }
    }
}

}  // namespace
}  // namespace lumeko
