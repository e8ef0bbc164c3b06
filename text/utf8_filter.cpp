// The UTF-8 input filter: a run of ASCII and of three-byte characters, most of Japanese text,
// is taken by the common steps; everything else byte by byte.
#include "text/utf8_filter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/codec_chars.h"
#include "platform/utf8.h"

namespace lumeko {
namespace {

inline TextChar Malformed(TextProblems& problems, uint8_t b, int64_t offset) {
    ++problems.malformed;
    if (problems.firstOffset < 0) problems.firstOffset = offset;
    return MakeChar(RawByte(b), 1);
}

// The units of the Basic Multilingual Plane, once per process.
const TextChar* BmpChars() {
    static const TextChar* const table = [] {
        static TextChar chars[0x10000];
        for (char32_t cp = 0; cp < 0x10000; ++cp) chars[cp] = UnicodeChar(cp);
        return chars;
    }();
    return table;
}

// Takes, from p on, ASCII bytes and well-formed three-byte characters (no surrogates), writing
// their units at o; stops at the first byte that needs the general steps or at end.
inline const uint8_t* TakeCommonRun(const uint8_t* p, const uint8_t* const end, TextChar*& out,
                                    const TextChar* bmp) {
    TextChar* o = out;
    while (p != end) {
        const uint8_t b = *p;
        if (b < 0x80) {
#if defined(__SSE2__)
            // An ASCII byte may begin a run: sixteen bytes at a time, widened to units of one
            // cell (controls stay bare, so a run stops before them).
            while (end - p >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const __m128i controls = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));  // and bytes >= 0x80
                if (_mm_movemask_epi8(controls) != 0) break;
                const __m128i zero = _mm_setzero_si128();
                const __m128i cell = _mm_set1_epi32(static_cast<int>(MakeChar(0, 1)));
                const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_or_si128(_mm_unpacklo_epi16(lo, zero), cell));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 4), _mm_or_si128(_mm_unpackhi_epi16(lo, zero), cell));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_or_si128(_mm_unpacklo_epi16(hi, zero), cell));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 12), _mm_or_si128(_mm_unpackhi_epi16(hi, zero), cell));
                o += 16;
                p += 16;
            }
            if (p == end) break;
            if (*p >= 0x80) continue;
#endif
            *o++ = AsciiChar(*p);
            ++p;
            continue;
        }
        if ((b & 0xF0) != 0xE0 || end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) break;
        const unsigned cp = (b & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF) break;
        *o++ = bmp[cp];
        p += 3;
    }
    out = o;
    return p;
}

}  // namespace

size_t DecodeUtf8(Utf8Decoder& d, const uint8_t* in, size_t count, bool atEnd, TextChar* out) {
    const TextChar* bmp = BmpChars();
    TextChar* o = out;
    const uint8_t* p = in;
    const uint8_t* const end = in ? in + count : in;
    const int64_t base = d.offset;
    auto offsetOf = [&](const uint8_t* at) { return base + (at - in); };
    while (p != end) {
        if (d.heldCount == 0) {
            p = TakeCommonRun(p, end, o, bmp);
            if (p == end) break;
            const uint8_t b = *p;
            const int length = Utf8SequenceLength(b);
            if (length < 2) {
                *o++ = Malformed(d.problems, b, offsetOf(p));
                ++p;
                continue;
            }
            d.held[0] = b;
            d.heldCount = 1;
            d.needed = length;
            ++p;
            continue;
        }
        const uint8_t b = *p;
        const bool fits = d.heldCount == 1 ? Utf8SecondByteFits(d.held[0], b) : (b & 0xC0) == 0x80;
        if (!fits) {
            // The bytes held are malformed, each on its own; b starts afresh.
            const int64_t at = offsetOf(p) - d.heldCount;
            for (int i = 0; i < d.heldCount; ++i) *o++ = Malformed(d.problems, d.held[i], at + i);
            d.heldCount = 0;
            continue;
        }
        d.held[d.heldCount++] = b;
        ++p;
        if (d.heldCount < d.needed) continue;
        char32_t cp = d.held[0] & (0x7F >> d.needed);
        for (int i = 1; i < d.needed; ++i) cp = (cp << 6) | (d.held[i] & 0x3F);
        const int64_t at = offsetOf(p) - d.needed;
        d.heldCount = 0;
        if (cp == 0xFEFF && at == 0) continue;  // the byte-order mark
        *o++ = cp < 0x10000 ? bmp[cp] : UnicodeChar(cp);
    }
    d.offset = base + static_cast<int64_t>(p - in);
    if (atEnd && d.heldCount > 0) {
        const int64_t at = d.offset - d.heldCount;
        for (int i = 0; i < d.heldCount; ++i) *o++ = Malformed(d.problems, d.held[i], at + i);
        d.heldCount = 0;
    }
    return static_cast<size_t>(o - out);
}

}  // namespace lumeko
