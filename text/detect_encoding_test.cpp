// Encoding detection on small texts in each encoding, made with the system's iconv.
#include "text/detect_encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace lumeko {
namespace {

// Returns the text in the encoding named by `to`. iconv moves both pointers on and lowers both
// counts as it works, so outLeft ends as the unused part of the buffer, and the last resize cuts
// that off. A failed expectation is recorded but does not stop the function.
std::string Convert(const std::string& utf8, const char* to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
    // Four bytes for each UTF-8 byte, plus 16 so that a short text still has room for escape
    // sequences.
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = out.data();
    size_t outLeft = out.size();
    // iconv returns -1 on an error and otherwise a count of inexact conversions, so only an error
    // fails here.
    EXPECT_NE(iconv(cd, &in, &inLeft, &o, &outLeft), static_cast<size_t>(-1)) << to;
    // A null input makes iconv write what returns the output to its initial state: for
    // ISO-2022-JP, the escape back to ASCII after a text ending in kanji. It has to come before
    // outLeft is used for the length.
    iconv(cd, nullptr, nullptr, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// The length comes from the string's size, so the zero bytes in UTF-16 text are passed on too.
TextEncoding Detect(const std::string& bytes, bool atEnd = true) {
    return DetectEncoding(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), atEnd);
}

const std::string kProse =
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
    "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\n";

// The bad bytes in the UTF-8 case are of two kinds: 0xFF occurs in no UTF-8 text, and 0xC3 needs a
// continuation byte but meets a parenthesis.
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
        {"half-width katakana in even runs, which EUC-JP reads without an error",
         Convert("ｶﾀｶﾅ ﾃｷｽﾄ ﾃﾞｽ｡ ｼﾝﾌﾞﾝﾉ ﾃｽﾄﾃﾞｽ\n", "CP932"), TextEncoding::ShiftJis},
        {"EUC-JP with JIS X 0212", Convert("森鷗外の『舞姫』と丂、高橋さん。\n", "EUC-JP"),
         TextEncoding::EucJp},
        {"ASCII with a word in half-width katakana", Convert("Price: 100ﾄﾞﾙ\n", "CP932"),
         TextEncoding::ShiftJis},
        {"ASCII with kana words", Convert("Status: ｵﾝﾗｲﾝ, Mode: ﾃｽﾄ\n", "CP932"), TextEncoding::ShiftJis},
    };
    for (const Case& c : cases) EXPECT_EQ(Detect(c.bytes), c.expected) << c.name;
}

// The œ and € tell the two Western encodings apart: they are 0x9C and 0x80 in Windows-1252, but
// 0xBD and 0xA4 in ISO-8859-15.
const std::string kFrench =
    "Le cœur a ses raisons que la raison ne connaît point. À la fenêtre, l'élève écrit "
    "« déjà vu » pour 20 €.\n";
// In ISO-8859-1 the guillemets are 0xAB and 0xBB, inside Shift-JIS's half-width katakana range of
// 0xA1 to 0xDF.
const std::string kGerman =
    "Die Größe der Straße ändert sich. «Bitte», sagte er, «die Datei wird überschrieben». "
    "Schöne Grüße aus München.\n";
const std::string kRussian = "Привет, мир! Это простой текст на русском языке.\n";

// The UTF-16LE and UTF-16BE converters write no byte-order mark, so those cases put one in front.
TEST(DetectEncoding, FindsTheSingleByteEncodingsAndUtf16) {
    // A hexadecimal escape runs on through every hex digit after it, so a literal is split where a
    // letter from A to F follows, as in "\xDF" "e".
    const std::string latin1Text = "caf\xE9 na\xEFve \xE0 la r\xE9sum\xE9, \xE9l\xE8ve\n";
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding expected;
    } cases[] = {
        {"Latin-1", latin1Text, TextEncoding::Windows1252},
        {"Latin-1 letters that Shift-JIS reads as pairs",
         "\xE9l\xE8ve \xE0 l'\xE9cole, \xE9t\xE9 apr\xE8s \xE9t\xE9\n", TextEncoding::Windows1252},
        {"Windows-1252 with its quotes and the euro sign",
         Convert("«" + kFrench + "» “quoted” – €", "WINDOWS-1252"), TextEncoding::Windows1252},
        {"German in Latin-1 with guillemets, which Shift-JIS reads as half-width katakana",
         Convert(kGerman + kGerman, "ISO-8859-1"), TextEncoding::Windows1252},
        {"ISO-8859-15: œ and the euro sign", Convert(kFrench + kFrench, "ISO-8859-15"),
         TextEncoding::Iso8859_15},
        {"KOI8-R", Convert(kRussian + kRussian, "KOI8-R"), TextEncoding::Koi8R},
        {"Latin-1 signs and letters alone among ASCII", "25 \xB0" "C, 5 \xA3, Stra\xDF" "e, \xC0 bient\xF4t\n",
         TextEncoding::Windows1252},
        {"UTF-16 little-endian", "\xFF\xFE" + Convert(kProse, "UTF-16LE"), TextEncoding::Utf16},
        {"UTF-16 big-endian", "\xFE\xFF" + Convert(kRussian, "UTF-16BE"), TextEncoding::Utf16},
    };
    for (const Case& c : cases) EXPECT_EQ(Detect(c.bytes), c.expected) << c.name;
    // Cut anywhere, the start of a single-byte text is found the same.
    const std::string koi8 = Convert(kRussian + kRussian, "KOI8-R");
    // The text is one sentence twice, so half of it is exactly one copy.
    EXPECT_EQ(Detect(koi8.substr(0, koi8.size() / 2), false), TextEncoding::Koi8R);
}

TEST(DetectEncoding, APrefixMayEndInsideACharacter) {
    const std::string sjis = Convert(kProse, "CP932");
    const std::string euc = Convert(kProse, "EUC-JP");
    for (size_t cut = 1; cut < 6; ++cut) {
        // The text ends in three-byte characters and a line feed. Three to seven bytes go: cuts 1,
        // 3 and 4 end inside a character, 2 and 5 between two.
        EXPECT_EQ(Detect(kProse.substr(0, kProse.size() - 2 - cut), false), TextEncoding::Utf8) << cut;
        // Here two to six bytes go from two-byte characters and the line feed, so odd cuts split a
        // character and even ones do not; the same holds for EUC-JP.
        EXPECT_EQ(Detect(sjis.substr(0, sjis.size() - 1 - cut), false), TextEncoding::ShiftJis) << cut;
        EXPECT_EQ(Detect(euc.substr(0, euc.size() - 1 - cut), false), TextEncoding::EucJp) << cut;
    }
}

}  // namespace
}  // namespace lumeko
