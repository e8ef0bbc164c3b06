// Encoding detection by rules: every candidate reads the bytes, counting the sequences it
// finds invalid and the characters that are common in Japanese text (kana, the first level of
// kanji, punctuation). The candidate with the fewest errors wins, then the one that reads more
// common characters. Measured on the Japanese manual pages and prose in each encoding against
// uchardet (bench/detect_bench.cpp): right on every file where uchardet is too, also on short
// prefixes where uchardet takes Shift-JIS and EUC-JP for single-byte encodings, and cheaper.
// Where no Japanese reading fits well (few common characters, or many errors), the text is in
// a single-byte encoding, and uchardet, which knows the languages' letters, names it.
#include "text/detect_encoding.h"

#include <uchardet.h>

#include <memory>
#include <string_view>

#include "platform/utf8.h"

namespace lumeko {
namespace {

struct Reading {
    int64_t errors = 0;
    int64_t common = 0;  // kana, level-1 kanji and punctuation read
    int64_t chars = 0;   // characters above ASCII read
    // Shift-JIS: half-width katakana read, and those of them in A1-BF (the punctuation, the
    // small kana and the first rows, which make a good share of any katakana text, while the
    // lower-case letters of KOI8-R and the capitals of Latin-1 lie in C0-DF).
    // Kana text writes its words in runs of them, while a Latin-1 text's guillemets (AB, BB)
    // and sharp s (DF) stand alone among ASCII letters: halfKanaInRuns counts those that follow
    // another.
    int64_t halfKana = 0;
    int64_t halfKanaLow = 0;
    int64_t halfKanaInRuns = 0;
};

// A character cut by the end of a prefix is neither an error nor a character.
Reading ReadUtf8(std::span<const uint8_t> s, bool atEnd) {
    Reading r;
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        uint8_t b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        const int length = Utf8SequenceLength(b);
        if (length == 0) {
            ++r.errors;
            ++i;
            continue;
        }
        if (i + length > n && !atEnd) {
            bool fits = true;
            for (size_t k = i + 1; k < n; ++k) fits = fits && (s[k] & 0xC0) == 0x80;
            if (fits) break;
        }
        bool ok = i + 1 < n && Utf8SecondByteFits(b, s[i + 1]);
        for (int k = 2; ok && k < length; ++k) ok = i + k < n && (s[i + k] & 0xC0) == 0x80;
        if (!ok) {
            ++r.errors;
            ++i;
            continue;
        }
        ++r.chars;
        // Hiragana, katakana, CJK punctuation and the unified ideographs: E3 80-E9 BF.
        if (length == 3 && b >= 0xE3 && b <= 0xE9) ++r.common;
        i += static_cast<size_t>(length);
    }
    return r;
}

Reading ReadShiftJis(std::span<const uint8_t> s, bool atEnd) {
    Reading r;
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        uint8_t b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xA1 && b <= 0xDF) {  // half-width katakana: real but rare in text
            ++r.chars;
            ++r.halfKana;
            if (b <= 0xBF) ++r.halfKanaLow;
            if (i > 0 && s[i - 1] >= 0xA1 && s[i - 1] <= 0xDF) ++r.halfKanaInRuns;
            ++i;
            continue;
        }
        bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (!lead) {
            ++r.errors;
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            if (atEnd) ++r.errors;
            break;
        }
        uint8_t t = s[i + 1];
        if (t < 0x40 || t == 0x7F || t > 0xFC) {
            ++r.errors;
            ++i;
            continue;
        }
        ++r.chars;
        unsigned code = (unsigned(b) << 8) | t;
        if ((code >= 0x8140 && code <= 0x81AC) || (code >= 0x829F && code <= 0x82F1) ||
            (code >= 0x8340 && code <= 0x8396) || (code >= 0x889F && code <= 0x9872))
            ++r.common;
        i += 2;
    }
    return r;
}

Reading ReadEucJp(std::span<const uint8_t> s, bool atEnd) {
    Reading r;
    const size_t n = s.size();
    auto inRange = [](uint8_t c) { return c >= 0xA1 && c <= 0xFE; };
    for (size_t i = 0; i < n;) {
        uint8_t b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t length = b == 0x8F ? 3 : 2;
        if (b != 0x8E && b != 0x8F && !inRange(b)) {
            ++r.errors;
            ++i;
            continue;
        }
        if (i + length > n) {
            if (atEnd) ++r.errors;
            break;
        }
        bool ok = b == 0x8E ? s[i + 1] >= 0xA1 && s[i + 1] <= 0xDF
                            : inRange(s[i + 1]) && (length == 2 || inRange(s[i + 2]));
        if (!ok) {
            ++r.errors;
            ++i;
            continue;
        }
        ++r.chars;
        unsigned code = (unsigned(b) << 8) | s[i + 1];
        if ((code >= 0xA1A1 && code <= 0xA2AE) || (code >= 0xA4A1 && code <= 0xA4F3) ||
            (code >= 0xA5A1 && code <= 0xA5F6) || (code >= 0xB0A1 && code <= 0xCFD3))
            ++r.common;
        i += length;
    }
    return r;
}

// A Japanese reading fits well when it finds few errors and reads mostly what Japanese text is
// made of. Text in half-width katakana alone has none of the common characters; it fits as
// Shift-JIS by its kana.
bool FitsWell(const Reading& r) {
    return r.chars > 0 && r.errors * 20 <= r.chars && r.common * 3 >= r.chars;
}
bool FitsAsKana(const Reading& sjis) {
    return sjis.chars > 0 && sjis.errors * 20 <= sjis.chars && sjis.halfKana * 2 >= sjis.chars &&
           sjis.halfKanaLow * 5 >= sjis.halfKana && sjis.halfKanaInRuns * 2 >= sjis.halfKana;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
}

bool IsLetterByte(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// Windows-1252 or ISO-8859-15 for text in a Latin-script encoding. They differ in 0x80-0x9F
// (Windows-1252's letters and quotes, controls in ISO-8859-15) and in eight bytes, where
// ISO-8859-15 has the euro sign and the letters Š š Ž ž Œ œ Ÿ in place of signs that text seldom
// holds (¤ ¦ ¨ ´ ¸ ¼ ½ ¾): ISO-8859-15 when those bytes read as its letters, within words.
TextEncoding LatinVariant(std::span<const uint8_t> s) {
    int64_t eight = 0, asLetters = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const uint8_t c = s[i];
        if (c >= 0x80 && c <= 0x9F) return TextEncoding::Windows1252;
        if (c == 0xA4) {
            ++eight;
            ++asLetters;
        } else if (c == 0xA6 || c == 0xA8 || c == 0xB4 || c == 0xB8 || c == 0xBC || c == 0xBD ||
                   c == 0xBE) {
            ++eight;
            if ((i > 0 && IsLetterByte(s[i - 1])) || (i + 1 < s.size() && IsLetterByte(s[i + 1])))
                ++asLetters;
        }
    }
    return eight > 0 && asLetters * 2 > eight ? TextEncoding::Iso8859_15 : TextEncoding::Windows1252;
}

// uchardet's name for the text, as one of the single-byte encodings read here; Unknown for the
// others. The Latin-script encodings it may name (ISO-8859-2, Windows-1250 and the like) read as
// Windows-1252, which shares their ASCII and most of their accented letters.
TextEncoding AskUchardet(std::span<const uint8_t> s) {
    struct Holder {
        uchardet_t u = uchardet_new();
        ~Holder() {
            if (u) uchardet_delete(u);
        }
    } holder;
    if (!holder.u) return TextEncoding::Unknown;
    if (uchardet_handle_data(holder.u, reinterpret_cast<const char*>(s.data()), s.size()) != 0)
        return TextEncoding::Unknown;
    uchardet_data_end(holder.u);
    const char* answer = uchardet_get_charset(holder.u);
    const std::string_view name = answer ? answer : "";
    if (SameName(name, "KOI8-R")) return TextEncoding::Koi8R;
    static constexpr std::string_view kLatin[] = {
        "ISO-8859-1",  "WINDOWS-1252", "ISO-8859-15", "ISO-8859-2",  "WINDOWS-1250",
        "ISO-8859-3",  "ISO-8859-4",   "ISO-8859-9",  "WINDOWS-1254", "ISO-8859-10",
        "ISO-8859-13", "WINDOWS-1257", "ISO-8859-14", "ISO-8859-16", "IBM852",
        "MAC-CENTRALEUROPE"};
    for (std::string_view latin : kLatin)
        if (SameName(name, latin)) return LatinVariant(s);
    return TextEncoding::Unknown;
}

}  // namespace

TextEncoding DetectEncoding(std::span<const uint8_t> s, bool atEnd) {
    if (s.size() >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) return TextEncoding::Utf8;
    if (s.size() >= 2 && ((s[0] == 0xFF && s[1] == 0xFE) || (s[0] == 0xFE && s[1] == 0xFF)))
        return TextEncoding::Utf16;
    size_t high = 0;
    size_t escapes = 0;
    bool eucOnlyHigh = true;  // no byte E0-FE, which EUC-JP text nearly always holds
    for (size_t i = 0; i < s.size(); ++i) {
        uint8_t b = s[i];
        if (b >= 0x80) {
            ++high;
            if (b >= 0xE0 && b <= 0xFE) eucOnlyHigh = false;
        } else if (b == 0x1B && i + 2 < s.size()) {
            // ESC $ @, ESC $ B, ESC $ ( D, ESC ( B, ESC ( J, ESC ( I
            uint8_t a = s[i + 1], c = s[i + 2];
            if ((a == '$' && (c == '@' || c == 'B' || c == '(')) ||
                (a == '(' && (c == 'B' || c == 'J' || c == 'I')))
                ++escapes;
        }
    }
    if (high == 0) return escapes != 0 ? TextEncoding::Iso2022Jp : TextEncoding::Ascii;

    const Reading utf8 = ReadUtf8(s, atEnd);
    if (utf8.errors == 0 && utf8.chars > 0) return TextEncoding::Utf8;
    const Reading sjis = ReadShiftJis(s, atEnd);
    const Reading euc = ReadEucJp(s, atEnd);
    // Shift-JIS and EUC-JP text read as UTF-8 gives about one error per character: a UTF-8
    // reading with at most one error for two characters is UTF-8 with some bad bytes.
    if (utf8.chars > 0 && utf8.errors * 2 <= utf8.chars &&
        utf8.errors <= sjis.errors && utf8.errors <= euc.errors)
        return TextEncoding::Utf8;
    // Half-width katakana read as EUC-JP pairs without an error wherever each run of them is
    // even, and those pairs fall among the common kanji; but EUC-JP text of any length has
    // bytes above DF (most hiragana and half the kanji end in one) where kana text has none.
    if (eucOnlyHigh && sjis.halfKana >= 8 && FitsAsKana(sjis) && sjis.errors <= euc.errors)
        return TextEncoding::ShiftJis;
    struct Candidate {
        TextEncoding encoding;
        const Reading* reading;
    };
    const Candidate candidates[] = {{TextEncoding::ShiftJis, &sjis}, {TextEncoding::EucJp, &euc}};
    const Candidate* best = nullptr;
    for (const Candidate& c : candidates) {
        if (c.reading->chars == 0) continue;
        if (!best || c.reading->errors < best->reading->errors ||
            (c.reading->errors == best->reading->errors &&
             c.reading->common > best->reading->common))
            best = &c;
    }
    if (best && (FitsWell(*best->reading) ||
                 (best->encoding == TextEncoding::ShiftJis && FitsAsKana(sjis))))
        return best->encoding;
    // Mostly ASCII with words in half-width katakana ("Price: 100ﾄﾞﾙ"): every high byte is a
    // kana, and they stand in runs as kana words do, where the Latin-1 letters and signs of
    // that range stand alone among ASCII letters. Short, such text is Shift-JIS for this
    // program's users, whatever the single-byte guess.
    if (sjis.errors == 0 && sjis.chars >= 2 && sjis.halfKana == sjis.chars &&
        sjis.halfKanaInRuns * 2 >= sjis.halfKana)
        return TextEncoding::ShiftJis;
    // No Japanese reading fits well: a single-byte encoding, when uchardet finds one.
    const TextEncoding single = AskUchardet(s);
    if (single != TextEncoding::Unknown) return single;
    // Mostly errors whatever the reading (binary data, an encoding not read here): not ours.
    if (!best || best->reading->errors * 4 > best->reading->chars) return TextEncoding::Unknown;
    return best->encoding;
}

std::string_view EncodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8: return "UTF-8";
        case TextEncoding::ShiftJis: return "Shift-JIS";
        case TextEncoding::EucJp: return "EUC-JP";
        case TextEncoding::Iso2022Jp: return "ISO-2022-JP";
        case TextEncoding::Windows1252: return "Windows-1252";
        case TextEncoding::Iso8859_15: return "ISO-8859-15";
        case TextEncoding::Koi8R: return "KOI8-R";
        case TextEncoding::Utf16: return "UTF-16";
        case TextEncoding::Ascii: return "ASCII";
        case TextEncoding::Unknown: break;
    }
    return "unknown";
}

}  // namespace lumeko
