// Encoding detection on small texts in each encoding, made with the system's iconv.
#include "text/detect_encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace lumeko {
namespace {

// Checks DetectEncoding on Japanese text that Convert re-encodes from UTF-8 through iconv, and on
// byte strings written by hand. Detect passes the bytes on as a span, by default as a whole file,
// so a character cut at the end counts as an error. One test compares whole texts with the
// expected encoding; the other cuts the prose short and passes false for atEnd.
std::string Convert(const std::string& utf8, const char* to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
    // iconv cannot grow its output, so the room is set generously up front; the unused part is cut
    // off below.
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = out.data();
    size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &o, &outLeft), static_cast<size_t>(-1)) << to;
    // A null input makes iconv write the closing escape that a stateful encoding such as
    // ISO-2022-JP may still owe.
    iconv(cd, nullptr, nullptr, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

TextEncoding Detect(const std::string& bytes, bool atEnd = true) {
    return DetectEncoding(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), atEnd);
}

const std::string kProse =
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
    "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\n";

// Latin-1 must end as Unknown: its bytes read as Shift-JIS give three errors and two characters,
// and as EUC-JP no character.
TEST(DetectEncoding, FindsEachJapaneseEncoding) {
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding expected;
    } cases[] = {
        {"ASCII", "plain text\n", TextEncoding::Ascii},
        {"empty", "", TextEncoding::Ascii},
        {"UTF-8", kProse, TextEncoding::Utf8},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "abc", TextEncoding::Utf8},
        {"Shift-JIS", Convert(kProse, "CP932"), TextEncoding::ShiftJis},
        {"EUC-JP", Convert(kProse, "EUC-JP"), TextEncoding::EucJp},
        {"ISO-2022-JP", Convert(kProse, "ISO-2022-JP"), TextEncoding::Iso2022Jp},
        {"half-width katakana in Shift-JIS", Convert("ｱｲｳｴｵ カタカナ", "CP932"), TextEncoding::ShiftJis},
        {"a short Shift-JIS word", Convert("表示", "CP932"), TextEncoding::ShiftJis},
        {"a short EUC-JP word", Convert("日本語", "EUC-JP"), TextEncoding::EucJp},
        {"UTF-8 with a few bad bytes", kProse + "\xFF" + kProse + "\xC3(", TextEncoding::Utf8},
        {"Latin-1", "caf\xE9 na\xEFve \xE0 la r\xE9sum\xE9\n", TextEncoding::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(Detect(c.bytes), c.expected) << c.name;
}

TEST(DetectEncoding, APrefixMayEndInsideACharacter) {
    const std::string sjis = Convert(kProse, "CP932");
    const std::string euc = Convert(kProse, "EUC-JP");
    for (size_t cut = 1; cut < 6; ++cut) {
        // Without the line feed, cuts 1, 3 and 4 end inside a three-byte character, 2 and 5
        // between characters.
        EXPECT_EQ(Detect(kProse.substr(0, kProse.size() - 2 - cut), false), TextEncoding::Utf8) << cut;
        EXPECT_EQ(Detect(sjis.substr(0, sjis.size() - 1 - cut), false), TextEncoding::ShiftJis) << cut;
        EXPECT_EQ(Detect(euc.substr(0, euc.size() - 1 - cut), false), TextEncoding::EucJp) << cut;
    }
}

}  // namespace
}  // namespace lumeko
