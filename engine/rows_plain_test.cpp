// Row assembly: the rows built by scanning plain runs of the reader's buffer in place are the
// rows built by taking every byte through ReadChar, for random texts, settings, filters and
// read sizes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/rows.h"
#include "platform/codec_chars.h"

namespace lumeko {
namespace {

// Widths by byte: 'i' 1, 'W' 3, other single bytes 2, a double-byte character 4.
class ByteMeasurer final : public TextMeasurer {
public:
    Extent TextExtent(TextView chars) override {
        const std::string cp932 = CharsToCp932(chars);
        const std::string_view bytes = cp932;
        int cx = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < bytes.size()) {
                cx += 4;
                ++i;
            } else {
                cx += c == 'i' ? 1 : c == 'W' ? 3 : 2;
            }
        }
        return {cx, 4};
    }
};

struct RowRecord {
    TextString text;
    int textStart;
    int width;
    int gaps;
    RowEnd end;
    bool endedByLineFeed;
    bool dropLeadingBlanks;
    bool newLogicalLine;
    bool fitSeen;
    int32_t logicalLineNumber;
    int32_t printedRowNumber;
    bool endOfText;
    bool operator==(const RowRecord&) const = default;
};

std::ostream& operator<<(std::ostream& os, const RowRecord& r) {
    os << "end " << static_cast<int>(r.end) << " width " << r.width << " gaps " << r.gaps
       << " lf " << r.endedByLineFeed << " line " << r.logicalLineNumber << " row "
       << r.printedRowNumber << " eot " << r.endOfText << " start " << r.textStart << " drop "
       << r.dropLeadingBlanks << " new " << r.newLogicalLine << " fit " << r.fitSeen << " ";
    return os << QuoteChars(r.text, kShiftJisCharSet);
}

using Assemble = void (*)(RowState&, TextReader&, const StyleValues&, TextMeasurer&, int);

// One pass over the file: every row and the state it leaves, until the text has ended and a row
// has no width.
std::vector<RowRecord> Pass(Assemble assemble, const std::string& path, const StyleValues& style,
                            int blockSize, int targetWidth) {
    ByteMeasurer measurer;
    TextReader reader;
    reader.blockSize = blockSize;
    EXPECT_TRUE(ResetReader(reader, path.c_str(), style));
    RowState row;
    ResetRowPass(row);
    std::vector<RowRecord> rows;
    for (int n = 0; n < 200000; ++n) {
        assemble(row, reader, style, measurer, targetWidth);
        rows.push_back({TextString(RowText(row)), row.textStart, row.width, row.gaps,
                        row.endKind, row.endedByLineFeed,
                        row.dropLeadingBlanks, row.newLogicalLine, row.fitSeen,
                        row.logicalLineNumber, row.printedRowNumber, reader.EndOfText});
        if (reader.EndOfText && row.width == 0) break;
    }
    Close(reader);
    return rows;
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::path(testing::TempDir()) / "rows-plain-XXXXXX");
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    std::string Write(const std::string& bytes) {
        std::string file = (path_ / "text.txt").string();
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    bool Ok() const { return !path_.empty(); }

private:
    std::filesystem::path path_;
};

// Pieces that exercise every turn of the row builder and of the filters: letters of different
// measured widths, blanks, hyphens, kinsoku brackets and marks (single and double byte), lead
// bytes with ordinary, blank, control and filtered second bytes, line ends in every form, form
// feeds, tabs, backspaces, the end-of-file mark, escapes and URL signs.
const std::vector<std::string>& Pieces() {
    static const std::vector<std::string> pieces = {
        "a", "b", "W", "i", "word", "-", " ", " ", "  ", "\n", "\r\n", "\r", "\f", "\f\n", "\t",
        "\b", "\x1a", "\x1b", "\x1b$B", "\x1b(B", "\x1b(I", "(", ")", ".", "!", "[", "\xa2",
        "\xa1", "\xb1", "&", "+", "%41", "%0D%0A", "%4G", "%",
        "\x82\xa0",  // あ
        "\x82\x9f",  // ぁ
        "\x81\x42",  // 。
        "\x81\x76",  // 」
        "\x81\x75",  // 「
        "\x81\x69",  // （
        "\x8a\xbf",  // 漢
        "\xe0\x40", "\x81", "\x81 ", "\x81\n", "\x81\r\n", "\x81\t", "\x81\b", "\x81\x1b",
        "\x81&", "\x81+", "\x81%41", "\xa4\xa2", "\xfc\xfc",
    };
    return pieces;
}

StyleValues RandomStyle(std::mt19937& random) {
    StyleValues style = DefaultStyleValues(0, "");
    const int widths[] = {-1, 0, 1, 2, 3, 4, 5, 7, 10, 13, 20, 40, 80};
    style.Width = widths[random() % std::size(widths)];
    style.TabStop = static_cast<int>(random() % 10);
    style.Kinsoku = static_cast<int>(random() % 2);
    style.WordWrapping = static_cast<int>(random() % 2);
    style.Justification = static_cast<int>(random() % 4 == 0);
    style.LineNumber = static_cast<int>(random() % 3);
    if (random() % 2) style.TextFont.lfPitchAndFamily = 2;
    if (random() % 5 == 0) style.TextFont.lfCharSet = 0;
    style.SkipCtrlZ = static_cast<int>(random() % 2);
    style.CGIDecode = static_cast<int>(random() % 3 == 0);
    style.KanjiTransform = static_cast<int>(random() % 8 == 0);
    return style;
}

TEST(RowsPlainRuns, GiveTheRowsOfTheByteWiseWay) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::vector<std::string>& pieces = Pieces();
    std::mt19937 random(20261220);
    for (int round = 0; round < 600; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 120);
        for (int i = 0; i < count; ++i) {
            if (random() % 10 == 0)
                text += static_cast<char>(random() % 256);  // any byte at all
            else
                text += pieces[random() % pieces.size()];
        }
        const StyleValues style = RandomStyle(random);
        // Small reads put block boundaries between any two bytes, also inside a character.
        const int blockSizes[] = {1, 2, 3, 5, 16, kReaderBlockSize};
        const int blockSize = blockSizes[random() % std::size(blockSizes)];
        const int target = static_cast<int>(random() % 40);
        const std::string path = dir.Write(text);

        const auto expected = Pass(AssembleRowByteWise, path, style, blockSize, target);
        const auto rows = Pass(AssembleRow, path, style, blockSize, target);
        ASSERT_EQ(rows.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(rows[i], expected[i]) << "round " << round << " row " << i;
    }
}

// The same for UTF-8 text: characters of every width (combining marks of none among them),
// bytes that are no UTF-8, and the breaking marks in their Unicode forms.
TEST(RowsPlainRuns, GiveTheRowsOfTheByteWiseWayForUtf8) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    static const std::vector<std::string> pieces = {
        "a", "W", "i", "word", "-", " ", "  ", "\n", "\r\n", "\f", "\t", "\b", "\x1a", "(", ".",
        "あ", "ぁ", "。", "」", "「", "漢", "……", "――", "ｱ", "é", "e\xCC\x81", "\xCC\x81", "ά", "ѓ",
        "한", "𩸽", "😀", "€", "¥", "\xFF", "\xE3\x81", "\xC3", "\xEF\xBB\xBF",
        // Characters of U+3000-U+9FFF that do not take two cells, and a lead byte cut short.
        "\u302A", "\u3099", "\u303F", "\u3248", "\u4DC0", "\xE5\x80", "漢字かな", "漢字かな漢字かな",
    };
    std::mt19937 random(1812);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 120);
        for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
        StyleValues style = RandomStyle(random);
        style.InputEncoding = kInputEncodingUtf8;
        style.TextFont.lfCharSet = kShiftJisCharSet;
        style.LineBreakRules = static_cast<int>(random() % 2);
        const int blockSizes[] = {1, 2, 3, 5, 16, kReaderBlockSize};
        const int blockSize = blockSizes[random() % std::size(blockSizes)];
        const int target = static_cast<int>(random() % 40);
        const std::string path = dir.Write(text);
        const auto expected = Pass(AssembleRowByteWise, path, style, blockSize, target);
        const auto rows = Pass(AssembleRow, path, style, blockSize, target);
        ASSERT_EQ(rows.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(rows[i], expected[i]) << "round " << round << " row " << i;
    }
}

// Every character from U+3000 to U+9FFF (where most Japanese text lives), at every place in a
// group of sixteen bytes, in lines that fit the row and lines that just do not, between ASCII,
// the odd few that take other than two cells among them.
TEST(RowsPlainRuns, GiveTheRowsOfTheByteWiseWayForEveryCjkCharacter) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::string text;
    const auto put = [&text](char32_t cp) {
        text += static_cast<char>(0xE0 | cp >> 12);
        text += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    };
    int line = 0;
    for (char32_t cp = 0x3000; cp < 0xA000; cp += 7, ++line) {
        text.append(static_cast<size_t>(line % 17), 'a');
        for (char32_t k = cp; k < cp + 7 && k < 0xA000; ++k) put(k);
        text += line % 3 == 0 ? "\r\n" : " b\n";
    }
    for (int width : {17, 20, 40}) {
        StyleValues style = DefaultStyleValues(0, "");
        style.InputEncoding = kInputEncodingUtf8;
        style.Width = width;
        style.WordWrapping = width == 20;
        const std::string path = dir.Write(text);
        const auto expected = Pass(AssembleRowByteWise, path, style, kReaderBlockSize, 0);
        const auto rows = Pass(AssembleRow, path, style, kReaderBlockSize, 0);
        ASSERT_EQ(rows.size(), expected.size()) << "width " << width;
        for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], expected[i]) << "width " << width << " row " << i;
    }
}

// Long texts cross the reader's full-size blocks, and a wide row takes its bytes in several
// plain runs.
TEST(RowsPlainRuns, GiveTheRowsOfTheByteWiseWayAcrossLargeBlocks) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::vector<std::string>& pieces = Pieces();
    std::mt19937 random(7);
    for (int round = 0; round < 3; ++round) {
        std::string text;
        while (text.size() < 3 * static_cast<size_t>(kReaderBlockSize) + 1000) {
            // Mostly Japanese and Latin text with line ends, like a real file.
            const unsigned pick = random() % 10;
            text += pick < 4 ? std::string("\x8a\xbf\x82\xa0")
                  : pick < 7 ? std::string("text ")
                  : pick < 8 ? std::string("\r\n")
                             : pieces[random() % pieces.size()];
        }
        StyleValues style = RandomStyle(random);
        style.KanjiTransform = 0;
        style.Width = round == 2 ? 5000 : 80;
        const std::string path = dir.Write(text);
        const auto expected = Pass(AssembleRowByteWise, path, style, kReaderBlockSize, 30);
        const auto rows = Pass(AssembleRow, path, style, kReaderBlockSize, 30);
        ASSERT_EQ(rows.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(rows[i], expected[i]) << "round " << round << " row " << i;
    }
}

// Rows taken whole from the bytes end where the character-wise way ends them: a double-byte
// character in the last cell, a lead byte before a line end or before a CR and a letter, line
// ends in both forms right after a full row, a row one cell wide, at every width up to the line.
TEST(RowsPlainRuns, FullRowsFromTheBytesEndAsCharacterWise) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string cases[] = {
        "abc\x82\xa0" "def\n",   "ab\x82\xa0\x82\xa0\n", "abcd\x81\n" "ef\n", "abcd\x81\r\nef",
        "abcd\x81\rA\n",          "abcd\x81\x01" "A\n",   "abcd\r\nef\r\n",  "abcd\rxy\n",
        "\x82\xa0\x82\xa0\x82\xa0", "abcd\x0c" "ef\n",  "abcd\x1a" "ef\n",  "\x8a\xbf" "a\x8a\xbf\x8a\xbf\tb\n",
        "ab cd ef gh-ij\n", " abc\x81\x75" "def\x81\x76\x81\x42" "gh\n", "\x81\x63\x81\x63\x81\x63\x81\x63\n",
        "abc \x81 de\n",
    };
    for (const std::string& text : cases) {
        const std::string path = dir.Write(text + text);
        for (int width = 1; width <= 9; ++width) {
            StyleValues style = DefaultStyleValues(0, "");
            style.Width = width;
            for (int variant = 0; variant < 6; ++variant) {
                // Plain rows, and the breaking rules after the row: kinsoku (both tables), word
                // wrapping, justification.
                style.LineNumber = variant % 2;
                style.Kinsoku = variant >= 2;
                style.LineBreakRules = variant >= 4 ? kLineBreakJlreq : 0;
                style.WordWrapping = variant == 3 || variant == 4;
                style.Justification = variant == 5;
                const auto expected = Pass(AssembleRowByteWise, path, style, kReaderBlockSize, 0);
                const auto rows = Pass(AssembleRow, path, style, kReaderBlockSize, 0);
                ASSERT_EQ(rows.size(), expected.size()) << QuoteChars(Cp932ToChars(text), 128) << " width " << width;
                for (size_t i = 0; i < rows.size(); ++i)
                    ASSERT_EQ(rows[i], expected[i]) << QuoteChars(Cp932ToChars(text), 128) << " width " << width << " row " << i;
            }
        }
    }
}

// The same for full rows of UTF-8 text: a wide character in the last cell, before a line end,
// a lone CR, a control byte, a mark of no cells or a character of another kind.
TEST(RowsPlainRuns, FullUtf8RowsFromTheBytesEndAsCharacterWise) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string cases[] = {
        "abcあdef\n", "abあいう\n", "abcdあ\nef\n", "abcdあ\r\nef", "abcdあ\rA\n", "abcd\x01" "A\n",
        "あいうえお", "abcde\xCC\x81" "f\n", "abcdあ\u3099い\n", "abcdeé\n", "abcd\fef\n", "あ a\tb\n",
        "abcdef\xE3\x81",
    };
    for (const std::string& text : cases) {
        const std::string path = dir.Write(text + text);
        for (int width = 1; width <= 9; ++width) {
            StyleValues style = DefaultStyleValues(0, "");
            style.InputEncoding = kInputEncodingUtf8;
            style.Width = width;
            for (int variant = 0; variant < 3; ++variant) {
                style.LineNumber = variant % 2;
                style.Kinsoku = variant == 2;
                const auto expected = Pass(AssembleRowByteWise, path, style, kReaderBlockSize, 0);
                const auto rows = Pass(AssembleRow, path, style, kReaderBlockSize, 0);
                ASSERT_EQ(rows.size(), expected.size()) << text << " width " << width;
                for (size_t i = 0; i < rows.size(); ++i)
                    ASSERT_EQ(rows[i], expected[i]) << text << " width " << width << " row " << i;
            }
        }
    }
}

// A reader marked after any row of a pass and resumed in another reader (as a page checkpoint
// does) gives the rows after it again: also where rows were taken straight from the bytes.
TEST(RowsPlainRuns, GoOnFromAMarkAfterAnyRow) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::vector<std::string>& pieces = Pieces();
    std::mt19937 random(2027);
    ByteMeasurer measurer;
    for (int round = 0; round < 150; ++round) {
        // Every third round UTF-8 text, with bytes that are no UTF-8 among the pieces.
        const bool utf8 = round % 3 == 0;
        static const std::vector<std::string> utf8Pieces = {
            "a", " ", "\n", "\r\n", "\t", "\b", "\f", "「", "あ", "é", "e\xCC\x81", "𩸽", "\xFF", "\xE3\x81", "\xEF\xBB\xBF",
        };
        const std::vector<std::string>& from = utf8 ? utf8Pieces : pieces;
        std::string text;
        const int count = static_cast<int>(random() % 200);
        for (int i = 0; i < count; ++i)
            text += random() % 3 == 0 ? std::string(utf8 ? "漢あ word\n" : "\x8a\xbf\x82\xa0 word\n")
                                      : from[random() % from.size()];
        StyleValues style = RandomStyle(random);
        if (random() % 2) style.KanjiTransform = style.CGIDecode = 0;  // the bytes are scanned
        if (utf8) {
            style.InputEncoding = kInputEncodingUtf8;
            style.TextFont.lfCharSet = kShiftJisCharSet;
        }
        const std::string path = dir.Write(text);

        struct Stop {
            ReaderMark mark;
            TextString pushed;
            RowState row;
        };
        std::vector<Stop> stops;
        std::vector<TextString> texts;
        TextReader reader;
        ASSERT_TRUE(ResetReader(reader, path.c_str(), style));
        RowState row;
        ResetRowPass(row);
        for (int n = 0; n < 100000; ++n) {
            const std::span<const TextChar> pushed = PushedBack(reader);
            // (A mark taken once an end-of-file mark has ended the text is not resumed.)
            if (!reader.decode.ended)
                stops.push_back({MarkReader(reader), TextString(pushed.begin(), pushed.end()), row});
            texts.push_back({});
            AssembleRow(row, reader, style, measurer, 30);
            texts.back() = TextString(RowText(row));
            if (reader.EndOfText && row.width == 0) break;
        }
        Close(reader);

        const size_t at = random() % stops.size();
        TextReader resumed;
        ASSERT_TRUE(ResetReader(resumed, path.c_str(), style));
        ASSERT_TRUE(ResumeReader(resumed, stops[at].mark, stops[at].pushed)) << "round " << round;
        RowState again = stops[at].row;
        for (size_t i = at; i < texts.size(); ++i) {
            AssembleRow(again, resumed, style, measurer, 30);
            ASSERT_EQ(QuoteChars(RowText(again), kShiftJisCharSet), QuoteChars(texts[i], kShiftJisCharSet))
                << "round " << round << " from row " << at << " row " << i;
        }
        AssembleRow(again, resumed, style, measurer, 30);
        EXPECT_TRUE(resumed.EndOfText && again.width == 0) << "round " << round;
        // The problems the UTF-8 decoder counted, and where the first was, come out the same.
        EXPECT_EQ(resumed.decode.utf8.problems.malformed, reader.decode.utf8.problems.malformed) << "round " << round;
        EXPECT_EQ(resumed.decode.utf8.problems.firstOffset, reader.decode.utf8.problems.firstOffset) << "round " << round;
        Close(resumed);
    }
}

}  // namespace
}  // namespace lumeko
