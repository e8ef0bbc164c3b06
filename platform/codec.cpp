// The codec over glibc iconv. Conversions run character by character where a character cannot
// be mapped, so that one bad byte costs one replacement and never the rest of the text.
#include "platform/codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/codec_chars.h"
#include "platform/utf8.h"

namespace lumeko {
namespace {

// One iconv descriptor per direction, opened once. iconv descriptors carry state, so each use
// resets it; the program is single-threaded but tests may not be, hence the lock.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts in; on a sequence that cannot be converted calls onBad(consumed input) and
    // skips `skip(in)` bytes.
    template <typename Skip, typename Bad>
    std::string Run(std::string_view in, Skip skip, Bad onBad) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        out.reserve(in.size() * 2 + 8);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[4096];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, dst - buffer);
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                // EILSEQ or EINVAL (cut short at the end): replace and skip.
                size_t n = skip(std::string_view(src, srcLeft));
                if (n == 0 || n > srcLeft) n = 1;
                onBad(out);
                src += n;
                srcLeft -= n;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        return out;
    }

private:
    iconv_t cd_;
    std::mutex mutex_;
};

Converter& FromCp932() {
    static Converter c("UTF-8", "CP932");
    return c;
}
Converter& ToCp932() {
    static Converter c("CP932", "UTF-8");
    return c;
}

// Length of the UTF-8 sequence at the start of s (1 for a byte that begins no whole one).
size_t Utf8Length(std::string_view s) { return DecodeUtf8Char(s).length; }

// Windows-1252 0x80-0x9F.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};


}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    // Skip a whole two-byte character when its lead byte is followed by a trail byte, so the
    // trail byte is not read again as a character of its own.
    auto skip = [](std::string_view s) -> size_t {
        unsigned char c = static_cast<unsigned char>(s[0]);
        if (IsSjisLeadByte(c) && s.size() >= 2 && IsSjisTrailByte(static_cast<unsigned char>(s[1])))
            return 2;
        return 1;
    };
    return FromCp932().Run(cp932, skip, [](std::string& out) { out += "\xEF\xBF\xBD"; });
}

std::string Utf8ToCp932(std::string_view utf8) {
    return ToCp932().Run(utf8, Utf8Length, [](std::string& out) { out += '?'; });
}

char32_t Cp1252CodePoint(uint8_t c) { return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c; }

int Cp1252Byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] == c) return 0x80 + k;
    return -1;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) AppendUtf8(out, Cp1252CodePoint(static_cast<uint8_t>(ch)));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const Utf8Char ch = DecodeUtf8Char(utf8.substr(i));
        i += ch.length;
        const int b = Cp1252Byte(ch.code);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::u16string Cp932ToUtf16(std::string_view cp932, std::string* byteCounts) {
    std::u16string out;
    out.reserve(cp932.size());
    if (byteCounts) {
        byteCounts->clear();
        byteCounts->reserve(cp932.size());
    }
    for (size_t i = 0; i < cp932.size();) {
        unsigned char c = static_cast<unsigned char>(cp932[i]);
        // A lead byte takes the next byte only when that one can be a trail byte; otherwise
        // the lead byte alone is the bad character and the next byte is read on its own.
        bool pair = IsSjisLeadByte(c) && i + 1 < cp932.size() &&
                    IsSjisTrailByte(static_cast<unsigned char>(cp932[i + 1]));
        size_t n = pair ? 2 : 1;
        char32_t u = 0xFFFD;
        if (c < 0x80) {
            u = c;  // CP932 keeps ASCII, the backslash and the tilde included
        } else if (c >= 0xA1 && c <= 0xDF) {
            u = 0xFF61 + (c - 0xA1);  // half-width katakana
        } else if (pair) {
            const char32_t v = CharValue(Cp932PairChar(c, static_cast<unsigned char>(cp932[i + 1])));
            u = IsRawPair(v) ? 0xFFFD : v;
        }
        // Every CP932 character lies in the Basic Multilingual Plane: one UTF-16 unit each.
        out += static_cast<char16_t>(u);
        if (byteCounts) *byteCounts += static_cast<char>(n);
        i += n;
    }
    return out;
}

}  // namespace lumeko
