// The UTF-8 filter's block decoding against a plain byte-at-a-time decoding written here: random
// mixes of ASCII runs, Japanese runs, characters CP932 lacks, malformed bytes and byte-order
// marks, decoded whole, in small pieces and through the reader in small blocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/style.h"
#include "platform/codec_chars.h"
#include "testsupport/test_support.h"
#include "testsupport/utf8_decoded.h"
#include "text/reader.h"
#include "text/utf8_filter.h"

namespace lumeko {
namespace {

using test::Decoded;
using test::TakeProblems;

// One byte at a time, as the filter is described: a byte that cannot go on the sequence held
// makes each held byte a raw byte and starts afresh; a byte-order mark is dropped at the start
// only.
class SimpleDecoder {
public:
    void Byte(uint8_t b) {
        for (;;) {
            if (held_.empty()) {
                if (b < 0x80) {
                    out_.chars += AsciiChar(b);
                } else if (Length(b) == 0) {
                    Mark(offset_, b);
                } else {
                    held_.push_back(b);
                }
                break;
            }
            if (!Fits(b)) {
                for (size_t i = 0; i < held_.size(); ++i) Mark(offset_ - held_.size() + i, held_[i]);
                held_.clear();
                continue;  // b starts afresh
            }
            held_.push_back(b);
            if (held_.size() == Length(held_[0])) Complete();
            break;
        }
        ++offset_;
    }

    Decoded Finish() {
        for (size_t i = 0; i < held_.size(); ++i) Mark(offset_ - held_.size() + i, held_[i]);
        held_.clear();
        return out_;
    }

private:
    static size_t Length(uint8_t lead) {
        if (lead >= 0xC2 && lead <= 0xDF) return 2;
        if (lead >= 0xE0 && lead <= 0xEF) return 3;
        if (lead >= 0xF0 && lead <= 0xF4) return 4;
        return 0;
    }

    bool Fits(uint8_t b) const {
        if ((b & 0xC0) != 0x80) return false;
        if (held_.size() > 1) return true;
        switch (held_[0]) {
            case 0xE0: return b >= 0xA0;  // no overlong forms
            case 0xED: return b <= 0x9F;  // no surrogates
            case 0xF0: return b >= 0x90;
            case 0xF4: return b <= 0x8F;  // nothing beyond U+10FFFF
            default: return true;
        }
    }

    void Problem(int64_t at) {
        if (out_.firstOffset < 0) out_.firstOffset = at;
    }

    void Mark(int64_t at, uint8_t b) {
        ++out_.malformed;
        Problem(at);
        out_.chars += MakeChar(RawByte(b), 1);
    }

    void Complete() {
        const size_t n = held_.size();
        char32_t cp = held_[0] & (0x7F >> n);
        for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (held_[i] & 0x3F);
        const int64_t at = offset_ + 1 - static_cast<int64_t>(n);
        held_.clear();
        if (cp == 0xFEFF && at == 0) return;
        out_.chars += UnicodeChar(cp);
    }

    std::vector<uint8_t> held_;
    int64_t offset_ = 0;
    Decoded out_;
};

Decoded Simple(const std::string& in) {
    SimpleDecoder d;
    for (unsigned char c : in) d.Byte(c);
    return d.Finish();
}

// The filter in pieces whose sizes come from sizes (cycled; empty: all at once).
Decoded Blocks(const std::string& in, const std::vector<size_t>& sizes) {
    Utf8Decoder d;
    Decoded r;
    const auto* bytes = reinterpret_cast<const uint8_t*>(in.data());
    size_t at = 0;
    for (size_t k = 0;; ++k) {
        const size_t n = std::min(sizes.empty() ? in.size() : sizes[k % sizes.size()], in.size() - at);
        const bool atEnd = at + n == in.size();
        std::vector<TextChar> out(MaxUtf8Chars(n));
        const size_t got = DecodeUtf8(d, bytes + at, n, atEnd, out.data());
        EXPECT_LE(got, out.size());
        r.chars.append(out.data(), got);
        at += n;
        if (atEnd) break;
    }
    TakeProblems(r, d);
    return r;
}

// Random text in the shapes that matter to the decoder: runs long enough for the wide steps and
// short ones that end inside them, and every kind of character and fault between them.
std::string RandomText(std::mt19937& rng, size_t pieces) {
    static const char* const kJapanese[] = {"あ", "い", "う", "ん", "ア", "ヴ", "ー", "日", "本", "語",
                                            "漢", "字", "、", "。", "「", "」", "～", "−", "‖", "Ａ",
                                            "ｚ", "￥", "〜", "㈱", "①", "髙", "﨑"};
    static const char* const kOthers[] = {
        "ｱ", "ﾟ",          // half-width katakana: single-byte forms
        "㐂", "龦", "😀", "𩸽",  // wide characters CP932 lacks
        "€", "‑", "\xEE\x80\x80", "\xEF\xBB\xBF",  // narrow ones, a byte-order mark inside
        "e\xCC\x81", "ά", "가",  // a combining mark, Greek CP932 lacks, Hangul
        "é", "§", "Ω", "¼", "Ж", "\xF0\x90\x8D\x88",  // two- and four-byte characters
        "\x80", "\xBF", "\xC0\xAF", "\xC1", "\xF5", "\xFF", "\xFE",  // bytes never valid
        "\xE3\x81", "\xE3", "\xF0\x9F\x98", "\xC3",  // sequences cut short
        "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x80\x80\x80",  // out of range
    };
    std::string s;
    if (rng() % 3 == 0) s += "\xEF\xBB\xBF";
    for (size_t i = 0; i < pieces; ++i) {
        switch (rng() % 4) {
            case 0:
            case 1: {  // Japanese, most often a few characters, now and then a long run
                const size_t n = rng() % 4 == 0 ? 1 + rng() % 40 : 1 + rng() % 8;
                for (size_t k = 0; k < n; ++k) s += kJapanese[rng() % std::size(kJapanese)];
                break;
            }
            case 2: {  // ASCII, control bytes and NUL included (no CR: the reader joins CR LF)
                const size_t n = rng() % 4 == 0 ? 1 + rng() % 40 : 1 + rng() % 6;
                for (size_t k = 0; k < n; ++k) {
                    const unsigned r = rng() % 40;
                    s += r == 0 ? '\0' : r == 1 ? '\t' : r == 2 ? '\x1A' : r < 6 ? '\n'
                                                                           : static_cast<char>(0x20 + rng() % 0x5F);
                }
                break;
            }
            default:
                s += kOthers[rng() % std::size(kOthers)];
                break;
        }
    }
    return s;
}

TEST(Utf8FilterRandomTest, BlockDecodingMatchesByteAtATime) {
    std::mt19937 rng(20261220);
    for (int round = 0; round < 400; ++round) {
        const std::string text = RandomText(rng, 1 + rng() % 120);
        const Decoded expected = Simple(text);
        EXPECT_EQ(Blocks(text, {}), expected) << "round " << round << ", at once";
        EXPECT_EQ(Blocks(text, {1}), expected) << "round " << round << ", byte by byte";
        std::vector<size_t> sizes;
        for (int k = 0; k < 8; ++k) sizes.push_back(1 + rng() % 48);
        EXPECT_EQ(Blocks(text, sizes), expected) << "round " << round << ", small pieces";
    }
}

TEST(Utf8FilterRandomTest, ReaderInSmallBlocksMatchesByteAtATime) {
    test::TempDir dir("lumeko-utf8-random");
    StyleValues style;
    style.InputEncoding = kInputEncodingUtf8;
    style.SkipCtrlZ = 1;  // 0x1A is text here, not the end
    std::mt19937 rng(1955);
    for (int round = 0; round < 150; ++round) {
        // Now and then a text longer than the blocks the file is read in.
        const std::string text = RandomText(rng, round % 10 == 0 ? 4000 : 1 + rng() % 400);
        const std::string path = dir.Write("text.txt", text);
        const Decoded expected = Simple(text);
        for (int block : {kReaderBlockSize, 1 + static_cast<int>(rng() % 3), 4 + static_cast<int>(rng() % 60)}) {
            TextReader reader;
            reader.blockSize = block;
            ASSERT_TRUE(ResetReader(reader, path.c_str(), style));
            TextString got;
            for (;;) {
                int c = ReadChar(reader);
                if (reader.EndOfText) break;
                got += static_cast<TextChar>(c);
                // Now and then a character goes back and comes again, as row assembly does.
                if (got.size() % 13 == 0) {
                    UnreadChar(reader, static_cast<TextChar>(c));
                    ASSERT_EQ(ReadChar(reader), c);
                }
            }
            Close(reader);
            EXPECT_EQ(got, expected.chars) << "round " << round << ", blocks of " << block;
            EXPECT_EQ(reader.decode.utf8.problems.malformed, expected.malformed) << "round " << round;
            EXPECT_EQ(reader.decode.utf8.problems.unprintable, expected.unprintable) << "round " << round;
            EXPECT_EQ(reader.decode.utf8.problems.firstOffset, expected.firstOffset) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace lumeko
