// The reader's plain-byte cursor and its read sizes: what the cursor offers next to ReadChar,
// and how many bytes each read asks of the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/codec_chars.h"
#include "testsupport/reader_fixture.h"
#include "text/reader.h"

namespace lumeko {
namespace {

class ReaderCursorTest : public test::ReaderFileTest {
protected:
    ReaderCursorTest() : ReaderFileTest("lumeko-cursor") {}

    bool Open(const std::string& bytes, const StyleValues& style = StyleValues{}) {
        return ResetReader(reader_, WriteFile(bytes).c_str(), style);
    }
    std::string Cursor() const {
        PlainCursor c = BeginPlain(reader_);
        return CharsToCp932(TextView(c.next, static_cast<size_t>(c.end - c.next)));
    }
};

TEST_F(ReaderCursorTest, OffersTheBufferedCharacters) {
    ASSERT_TRUE(Open("ab\r\ncd"));
    EXPECT_EQ(Cursor(), "");  // nothing read yet
    EXPECT_EQ(ReadChar(reader_), static_cast<int>(AsciiChar('a')));
    // CR LF became one line feed as the block was decoded; CP932 text is decoded a line at a
    // time.
    ASSERT_EQ(Cursor(), "b\n");
    EndPlain(reader_, BeginPlain(reader_).next + 1);
    EXPECT_EQ(ReadChar(reader_), '\n');
    EXPECT_EQ(Cursor(), "");
    EXPECT_EQ(ReadChar(reader_), static_cast<int>(AsciiChar('c')));
    EXPECT_EQ(Cursor(), "d");
    UnreadChar(reader_, AsciiChar('x'));
    EXPECT_EQ(Cursor(), "");  // a pushed character comes first
    EXPECT_EQ(ReadChar(reader_), static_cast<int>(AsciiChar('x')));
    EXPECT_EQ(Cursor(), "d");
    EndPlain(reader_, BeginPlain(reader_).end);
    EXPECT_EQ(ReadChar(reader_), kNoChar);
    EXPECT_TRUE(reader_.EndOfText);
    EXPECT_EQ(Cursor(), "");

    // Through the JIS/EUC decoder too, the characters decoded are offered.
    StyleValues kanji;
    kanji.KanjiTransform = 1;
    ASSERT_TRUE(Open("a\xA4\xA2" "c", kanji));
    EXPECT_EQ(ReadChar(reader_), static_cast<int>(AsciiChar('a')));
    EXPECT_EQ(Cursor(), "\x82\xA0" "c");
}

// CP932 text without byte filters offers its undecoded bytes between lines; a mark taken after
// bytes were taken that way puts another reader after them.
TEST_F(ReaderCursorTest, OffersTheBytesBetweenLines) {
    auto bytes = [&] {
        const ByteCursor c = BeginBytes(reader_);
        return std::string(reinterpret_cast<const char*>(c.next), static_cast<size_t>(c.end - c.next));
    };
    const std::string path = WriteFile("ab\ncd\r\n\x82\xa0" "f\ng");
    ASSERT_TRUE(ResetReader(reader_, path.c_str(), StyleValues{}));
    EXPECT_EQ(bytes(), "");  // nothing read yet
    EXPECT_EQ(ReadChar(reader_), static_cast<int>(AsciiChar('a')));
    EXPECT_EQ(bytes(), "");  // decoded characters wait
    EndPlain(reader_, BeginPlain(reader_).end);
    EXPECT_EQ(bytes(), "cd\r\n\x82\xa0" "f\ng");
    UnreadChar(reader_, AsciiChar('x'));
    EXPECT_EQ(bytes(), "");  // a pushed character comes first
    EXPECT_EQ(ReadChar(reader_), static_cast<int>(AsciiChar('x')));
    const ByteCursor line = BeginBytes(reader_);
    EndBytes(reader_, line.next + 4);  // "cd\r\n"
    const ReaderMark mark = MarkReader(reader_);
    EXPECT_EQ(CharsToCp932(DrainChars()), "\x82\xa0" "f\ng");

    TextReader other;
    ASSERT_TRUE(ResetReader(other, path.c_str(), StyleValues{}));
    ASSERT_TRUE(ResumeReader(other, mark, {}));
    TextString rest;
    for (;;) {
        const int c = ReadChar(other);
        if (other.EndOfText) break;
        rest += static_cast<TextChar>(c);
    }
    EXPECT_EQ(CharsToCp932(rest), "\x82\xa0" "f\ng");
    Close(other);

    // UTF-8 text too; the byte filters and other encodings decode every byte first.
    StyleValues utf8;
    utf8.InputEncoding = kInputEncodingUtf8;
    StyleValues cgi;
    cgi.CGIDecode = 1;
    StyleValues latin1;
    latin1.InputEncoding = kInputEncodingWindows1252;
    const StyleValues* styles[] = {&utf8, &cgi, &latin1};
    for (const StyleValues* style : styles) {
        ASSERT_TRUE(ResetReader(reader_, path.c_str(), *style));
        EXPECT_EQ(ReadChar(reader_), static_cast<int>(AsciiChar('a')));
        EndPlain(reader_, BeginPlain(reader_).next + 2);  // "b\n"
        EXPECT_EQ(bytes(), style == &utf8 ? std::string("cd\r\n\x82\xa0" "f\ng") : std::string());
        EXPECT_EQ(ReadChar(reader_), static_cast<int>(AsciiChar('c')));
    }
}

TEST_F(ReaderCursorTest, ReadsWholeBlocksOrTheSizeAskedFor) {
    std::string text;
    for (int i = 0; i < 3 * kReaderBlockSize; ++i) text += static_cast<char>('a' + i % 26);
    ASSERT_TRUE(Open(text));
    EXPECT_EQ(ReadChar(reader_), static_cast<int>(AsciiChar('a')));
    EXPECT_EQ(reader_.filled, kReaderBlockSize);
    // One read took the whole file (reads are of up to kReaderReadSize bytes).
    EXPECT_EQ(reader_.fileOffset, 3 * kReaderBlockSize);
    EndPlain(reader_, BeginPlain(reader_).end);
    EXPECT_EQ(ReadChar(reader_), static_cast<int>(AsciiChar(static_cast<uint8_t>(text[kReaderBlockSize]))));
    EXPECT_EQ(reader_.filled, kReaderBlockSize);

    reader_.blockSize = 3;
    ASSERT_TRUE(Open(text));  // the size asked for stays over a reset
    TextString out;
    for (;;) {
        const int c = ReadChar(reader_);
        if (reader_.EndOfText) break;
        EXPECT_LE(reader_.filled, 3);
        out += static_cast<TextChar>(c);
        PlainCursor run = BeginPlain(reader_);
        out.append(run.next, run.end);
        EndPlain(reader_, run.end);
    }
    EXPECT_EQ(CharsToCp932(out), text);
}

}  // namespace
}  // namespace lumeko
