// A text reader over files written into a temporary folder, closed and removed after each
// test, and the read of everything the reader hands on until the end of the text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/codec_chars.h"
#include "testsupport/test_support.h"
#include "text/reader.h"

namespace lumeko::test {

class ReaderFileTest : public ::testing::Test {
protected:
    explicit ReaderFileTest(std::string_view folderPrefix) : dir_(folderPrefix) {}

    void SetUp() override { ASSERT_FALSE(dir_.Path().empty()); }
    void TearDown() override { Close(reader_); }

    std::filesystem::path DirPath() const { return dir_.Path(); }

    std::string WriteFile(const std::string& bytes, const std::string& name = "text.txt") {
        return dir_.Write(name, bytes);
    }

    // Every character until the end of the text, as CP932 bytes (characters CP932 lacks as
    // "?"); the end stays the end.
    std::string Drain() { return CharsToCp932(DrainChars()); }

    // The same as characters.
    TextString DrainChars() {
        TextString out;
        for (;;) {
            int c = ReadChar(reader_);
            if (reader_.EndOfText) {
                EXPECT_EQ(c, kNoChar);
                EXPECT_EQ(ReadChar(reader_), kNoChar) << "the end of the text is final";
                EXPECT_TRUE(reader_.EndOfText);
                break;
            }
            EXPECT_GE(c, 0);
            out += static_cast<TextChar>(c);
            if (out.size() > 1'000'000) break;  // a reader that never ends
        }
        return out;
    }

    TempDir dir_;
    TextReader reader_;
};

}  // namespace lumeko::test
