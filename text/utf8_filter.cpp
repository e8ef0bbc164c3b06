// The UTF-8 input filter: a run of ASCII and of three-byte characters, most of Japanese text,
// is taken by the common steps; everything else byte by byte.
#include "text/utf8_filter.h"

#include <cstring>


#include "platform/codec_chars.h"
#include "platform/widen_ascii.h"
#include "platform/utf8.h"

namespace lumeko {
namespace {

inline TextChar Malformed(TextProblems& problems, uint8_t b, int64_t offset) {
    ++problems.malformed;
    if (problems.firstOffset < 0) problems.firstOffset = offset;
    return MakeChar(RawByte(b), 1);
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
                StoreOneCellUnits16(v, o);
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
    const TextChar* bmp = UnicodeCharTable();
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
