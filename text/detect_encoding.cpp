// Encoding detection by rules: every candidate reads the bytes, counting the sequences it
// finds invalid and the characters that are common in Japanese text (kana, the first level of
// kanji, punctuation). The candidate with the fewest errors wins, then the one that reads more
// common characters. Measured on the Japanese manual pages and prose in each encoding against
// uchardet (bench/detect_bench.cpp): right on every file where uchardet is too, also on short
// prefixes where uchardet takes Shift-JIS and EUC-JP for single-byte encodings, and cheaper.
#include "text/detect_encoding.h"

#include "platform/utf8.h"

namespace lumeko {
namespace {

struct Reading {
    int64_t errors = 0;
    int64_t common = 0;  // kana, level-1 kanji and punctuation read
    int64_t chars = 0;   // characters above ASCII read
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

}  // namespace

TextEncoding DetectEncoding(std::span<const uint8_t> s, bool atEnd) {
    if (s.size() >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) return TextEncoding::Utf8;
    size_t high = 0;
    size_t escapes = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        uint8_t b = s[i];
        if (b >= 0x80) {
            ++high;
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
    // Mostly errors whatever the reading (a single-byte encoding, binary data): not ours.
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
