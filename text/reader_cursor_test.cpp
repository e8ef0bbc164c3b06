// The reader's plain-byte cursor and its read sizes: what the cursor offers next to ReadChar,
// and how many bytes each read asks of the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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
        return std::string(c.next, c.end);
    }
};

TEST_F(ReaderCursorTest, OffersTheBufferedBytesThatNeedNoReadChar) {
    ASSERT_TRUE(Open("ab\r\ncd"));
    EXPECT_EQ(Cursor(), "");  // nothing read yet
    EXPECT_EQ(ReadChar(reader_), 'a');
    // The CR is offered too: a special byte, which the caller leaves to ReadChar.
    ASSERT_EQ(Cursor(), "b\r\ncd");
    EndPlain(reader_, BeginPlain(reader_).next + 1);
    EXPECT_EQ(ReadChar(reader_), '\n');  // CR LF, filtered by ReadChar
    EXPECT_EQ(Cursor(), "cd");
    UnreadChar(reader_, 'x');
    EXPECT_EQ(Cursor(), "");  // a pushed byte comes first
    EXPECT_EQ(ReadChar(reader_), 'x');
    EXPECT_EQ(Cursor(), "cd");
    EndPlain(reader_, BeginPlain(reader_).end);
    EXPECT_EQ(ReadChar(reader_), kNoChar);
    EXPECT_TRUE(reader_.EndOfText);
    EXPECT_EQ(Cursor(), "");

    StyleValues kanji;
    kanji.KanjiTransform = 1;
    ASSERT_TRUE(Open("abc", kanji));
    EXPECT_EQ(ReadChar(reader_), 'a');
    EXPECT_EQ(Cursor(), "") << "the decoder sees every byte";
}

TEST_F(ReaderCursorTest, ReadsWholeBlocksOrTheSizeAskedFor) {
    std::string text;
    for (int i = 0; i < 3 * kReaderBlockSize; ++i) text += static_cast<char>('a' + i % 26);
    ASSERT_TRUE(Open(text));
    EXPECT_EQ(ReadChar(reader_), 'a');
    EXPECT_EQ(reader_.filled, kReaderBlockSize);
    EndPlain(reader_, BeginPlain(reader_).end);
    EXPECT_EQ(ReadChar(reader_), text[kReaderBlockSize]);
    EXPECT_EQ(reader_.filled, kReaderBlockSize);

    reader_.blockSize = 3;
    ASSERT_TRUE(Open(text));  // the size asked for stays over a reset
    std::string out;
    for (;;) {
        const int c = ReadChar(reader_);
        if (reader_.EndOfText) break;
        EXPECT_LE(reader_.filled, 3);
        out += static_cast<char>(c);
        PlainCursor run = BeginPlain(reader_);
        out.append(run.next, run.end);
        EndPlain(reader_, run.end);
    }
    EXPECT_EQ(out, text);
}

}  // namespace
}  // namespace lumeko
