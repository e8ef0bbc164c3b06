// The UTF-8 input filter: decoding, the CP932 forms, the ASCII forms of narrow characters and
// the wide test.
#include "text/utf8_filter.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/utf8.h"

namespace lumeko {

namespace {

struct Range {
    char32_t first, last;
};

// East Asian Width W and F (Unicode 15), ranges merged where the gaps are unassigned.
constexpr Range kWideRanges[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x16FF0, 0x16FF1}, {0x17000, 0x18CD5}, {0x18D00, 0x18D08}, {0x1AFF0, 0x1B2FB},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A},
    {0x1F200, 0x1F202}, {0x1F210, 0x1F23B}, {0x1F240, 0x1F248}, {0x1F250, 0x1F251},
    {0x1F260, 0x1F265}, {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C},
    {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0},
    {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC},
    {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A},
    {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5},
    {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF},
    {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0},
    {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Latin-1 letters U+00C0-U+00FF and Latin Extended-A U+0100-U+017F without their marks; '?'
// where the form has two letters (kTwoLetters).
constexpr char kLatinLetters[] =
    "AAAAAA?CEEEEIIII" "DNOOOOO?OUUUUY??" "aaaaaa?ceeeeiiii" "dnooooo?ouuuuy?y"
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" "GgGgHhHhIiIiIiIi" "Ii??JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo" "Oo??RrRrRrSsSsSs" "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzs";

struct Form {
    char32_t codePoint;
    const char* ascii;
};

// Sorted by code point.
constexpr Form kForms[] = {
    {0x00A0, " "},   {0x00A1, "!"},   {0x00A9, "(C)"}, {0x00AA, "a"},   {0x00AB, "<<"},
    {0x00AD, "-"},   {0x00AE, "(R)"}, {0x00AF, "-"},   {0x00B2, "2"},   {0x00B3, "3"},
    {0x00B5, "u"},   {0x00B7, "."},   {0x00B8, ","},   {0x00B9, "1"},   {0x00BA, "o"},
    {0x00BB, ">>"},  {0x00BC, "1/4"}, {0x00BD, "1/2"}, {0x00BE, "3/4"}, {0x00BF, "?"},
    {0x00C6, "AE"},  {0x00DE, "TH"},  {0x00DF, "ss"},  {0x00E6, "ae"},  {0x00FE, "th"},
    {0x0132, "IJ"},  {0x0133, "ij"},  {0x0152, "OE"},  {0x0153, "oe"},  {0x02BC, "'"},
    {0x02C6, "^"},   {0x02DC, "~"},   {0x2002, " "},   {0x2003, " "},   {0x2004, " "},
    {0x2005, " "},   {0x2006, " "},   {0x2007, " "},   {0x2008, " "},   {0x2009, " "},
    {0x200A, " "},   {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},   {0x201A, ","},
    {0x201E, ",,"},  {0x2022, "*"},   {0x2039, "<"},   {0x203A, ">"},   {0x2044, "/"},
    {0x20AC, "EUR"}, {0x2122, "TM"},  {0x2215, "/"},   {0x2264, "<="},  {0x2265, ">="},
};

// The user-defined code, or "〓", for a wide character; the ASCII form, or "〓", for a narrow
// one. Returns the bytes written.
size_t PutUnmapped(char32_t cp, UserCharTable* table, uint8_t* out, size_t room,
                   TextProblems& problems, int64_t offset) {
    if (IsWideCodePoint(cp) && table) {
        if (uint16_t code = table->CodeFor(cp)) {
            out[0] = static_cast<uint8_t>(code >> 8);
            out[1] = static_cast<uint8_t>(code);
            return 2;
        }
    }
    ++problems.unprintable;
    if (problems.firstOffset < 0) problems.firstOffset = offset;
    if (!IsWideCodePoint(cp)) {
        if (const char* ascii = AsciiFormOf(cp)) {
            size_t n = std::min(std::strlen(ascii), room);
            std::memcpy(out, ascii, n);
            return n;
        }
    }
    out[0] = kGetaLead;
    out[1] = kGetaTrail;
    return 2;
}

size_t PutMalformed(uint8_t* out, TextProblems& problems, int64_t offset) {
    ++problems.malformed;
    if (problems.firstOffset < 0) problems.firstOffset = offset;
    out[0] = kGetaLead;
    out[1] = kGetaTrail;
    return 2;
}

// A complete character: its CP932 form, or what stands for it.
inline size_t PutCodePoint(char32_t cp, const uint16_t* bmp, UserCharTable* table, uint8_t* out,
                           size_t room, TextProblems& problems, int64_t offset) {
    uint16_t v = cp < 0x10000 ? bmp[cp] : 0;
    if (v >= 0x100) {
        out[0] = static_cast<uint8_t>(v >> 8);
        out[1] = static_cast<uint8_t>(v);
        return 2;
    }
    if (v != 0 || cp == 0) {
        out[0] = static_cast<uint8_t>(v);
        return 1;
    }
    return PutUnmapped(cp, table, out, room, problems, offset);
}

// The most bytes one step of DecodeUtf8Into writes: a sixteen-byte store.
constexpr ptrdiff_t kStepOutput = 16;

// The ASCII letters of kLatinLetters, one NUL-terminated string each.
struct LatinForms {
    char letters[sizeof kLatinLetters][2] = {};
    LatinForms() {
        for (size_t k = 0; k + 1 < sizeof kLatinLetters; ++k) letters[k][0] = kLatinLetters[k];
    }
};

// The double-byte CP932 forms of the code points that take three UTF-8 bytes, indexed by code
// point and stored lead byte first in memory order, so that a character is one load and one
// two-byte store. 0 for everything the general steps must see: overlong forms (below U+0800),
// surrogates, single-byte forms, characters CP932 lacks and the byte-order mark.
struct ThreeBytePairs {
    std::unique_ptr<uint16_t[]> pairs = std::make_unique<uint16_t[]>(0x10000);
    ThreeBytePairs() {
        const uint16_t* bmp = Cp932BmpTable();
        for (char32_t cp = 0x800; cp < 0x10000; ++cp) {
            const uint16_t v = bmp[cp];
            if (v < 0x100 || cp == 0xFEFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
            const uint8_t bytes[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
            std::memcpy(&pairs[cp], bytes, 2);
        }
    }
};

const uint16_t* ThreeBytePairTable() {
    static const ThreeBytePairs table;
    return table.pairs.get();
}

// The code point of a three-byte sequence whose shape the caller has checked.
inline unsigned ThreeByteCodePoint(const uint8_t* p) {
    return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
}

// Takes, from p on, the ASCII bytes and the three-byte characters with a double-byte form,
// which are most of Japanese text, writing their CP932 bytes at out; stops at the first byte
// that needs the general steps, at end, or when the room before outEnd runs short. No sequence
// is held on entry or on return. The sixteen-byte stores below write no further than outEnd,
// and when outEnd leaves two bytes per input byte they never stop early.
inline const uint8_t* TakeCommonRun(const uint8_t* p, const uint8_t* const end, uint8_t*& out,
                                    uint8_t* const outEnd, const uint16_t* pairs) {
    uint8_t* o = out;
#if defined(__SSE2__)
    // Sixteen bytes at a time: an ASCII run is copied whole and cut where it ends; a run of
    // three-byte characters is checked five characters at a time by the shape of its bytes.
    const __m128i leadMask = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i leadBits = _mm_set1_epi8(static_cast<char>(0xE0));
    const __m128i trailMask = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i trailBits = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i payload = _mm_setr_epi8(0x0F, 0x3F, 0x3F, 0x0F, 0x3F, 0x3F, 0x0F, 0x3F, 0x3F, 0x0F,
                                          0x3F, 0x3F, 0x0F, 0x3F, 0x3F, 0);
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    while (end - p >= 16 && outEnd - o >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
        if ((high & 1u) == 0) {
            // ASCII first: all sixteen are stored, those before the first other byte count.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
            const int ascii = high == 0 ? 16 : __builtin_ctz(high);
            o += ascii;
            p += ascii;
            continue;
        }
        // Leads 0xE0-0xEF at 0, 3, 6, 9, 12 and trail bytes between them: up to five characters.
        const unsigned leads = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, leadMask), leadBits)));
        const unsigned trails = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, trailMask), trailBits)));
        const unsigned misfit = ~((leads & 0x1249u) | (trails & 0x6DB6u)) & 0x7FFFu;
        // The five code points at once: the payload bits of each byte, and of the byte one and
        // two places on, so that each character's three parts meet in one 16-bit lane (the
        // characters at even byte places in the low bytes of lanes 0, 3 and 6, those at odd
        // places in the high bytes of lanes 1 and 4).
        const __m128i bits = _mm_and_si128(v, payload);
        const __m128i next = _mm_srli_si128(bits, 1);
        const __m128i after = _mm_srli_si128(bits, 2);
        const __m128i even = _mm_or_si128(
            _mm_or_si128(_mm_slli_epi16(bits, 12), _mm_slli_epi16(_mm_and_si128(next, lowBytes), 6)),
            _mm_and_si128(after, lowBytes));
        const __m128i odd = _mm_or_si128(
            _mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(bits, 8), 12),
                         _mm_slli_epi16(_mm_srli_epi16(next, 8), 6)),
            _mm_srli_epi16(after, 8));
        // Each step below is a branch the processor predicts, not a count it must wait for:
        // the place of the next sixteen bytes does not hang on the table look-ups.
        if (misfit == 0) {
            const uint16_t f0 = pairs[_mm_extract_epi16(even, 0)], f1 = pairs[_mm_extract_epi16(odd, 1)],
                           f2 = pairs[_mm_extract_epi16(even, 3)], f3 = pairs[_mm_extract_epi16(odd, 4)],
                           f4 = pairs[_mm_extract_epi16(even, 6)];
            if (f0 != 0 && f1 != 0 && f2 != 0 && f3 != 0 && f4 != 0) {
                const uint64_t four = f0 | uint64_t{f1} << 16 | uint64_t{f2} << 32 | uint64_t{f3} << 48;
                std::memcpy(o, &four, 8);
                std::memcpy(o + 8, &f4, 2);
                o += 10;
                p += 15;
                continue;
            }
        }
        const int chars = misfit == 0 ? 5 : __builtin_ctz(misfit) / 3;
        int k = 0;
        for (; k < chars; ++k) {
            const uint16_t pair = pairs[ThreeByteCodePoint(p + 3 * k)];
            if (pair == 0) break;
            std::memcpy(o, &pair, 2);
            o += 2;
        }
        p += 3 * k;
        if (k < chars || chars == 0) {
            out = o;
            return p;
        }
    }
#endif
    // The last bytes (every byte without SSE2), a character at a time.
    while (p != end && outEnd - o >= 2) {
        if (*p < 0x80) {
            while (end - p >= 8 && outEnd - o >= 8) {
                uint64_t eight;
                std::memcpy(&eight, p, 8);
                if (eight & 0x8080808080808080ull) break;
                std::memcpy(o, p, 8);
                o += 8;
                p += 8;
            }
            while (p != end && o != outEnd && *p < 0x80) *o++ = *p++;
            continue;
        }
        if (end - p < 3 || (p[0] & 0xF0) != 0xE0 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
            break;
        const uint16_t pair = pairs[ThreeByteCodePoint(p)];
        if (pair == 0) break;
        std::memcpy(o, &pair, 2);
        o += 2;
        p += 3;
    }
    out = o;
    return p;
}

}  // namespace

bool IsWideCodePoint(char32_t cp) {
    if (cp < kWideRanges[0].first) return false;
    auto it = std::upper_bound(std::begin(kWideRanges), std::end(kWideRanges), cp,
                               [](char32_t v, const Range& r) { return v < r.first; });
    return it != std::begin(kWideRanges) && cp <= std::prev(it)->last;
}

const char* AsciiFormOf(char32_t cp) {
    auto it = std::lower_bound(std::begin(kForms), std::end(kForms), cp,
                               [](const Form& f, char32_t v) { return f.codePoint < v; });
    if (it != std::end(kForms) && it->codePoint == cp) return it->ascii;
    if (cp >= 0x00C0 && cp <= 0x017F) {
        static const LatinForms forms;
        size_t i = cp - 0x00C0;
        return kLatinLetters[i] == '?' ? nullptr : forms.letters[i];
    }
    // Combining marks over a letter already printed in its ASCII form.
    if (cp >= 0x0300 && cp <= 0x036F) return "";
    return nullptr;
}

size_t DecodeUtf8Into(Utf8Decoder& d, UserCharTable* table, const uint8_t* in, size_t count,
                      bool atEnd, uint8_t* out, size_t room, size_t& taken) {
    const uint16_t* bmp = Cp932BmpTable();
    const uint16_t* pairs = ThreeBytePairTable();
    uint8_t* o = out;
    const uint8_t* p = in;
    const uint8_t* const end = in ? in + count : in;
    uint8_t* const outEnd = out + room;
    // A step below writes at most kStepOutput bytes. Short of that room it stops, unless the
    // room holds two bytes for every byte still to come (held ones included), as it always does
    // for DecodeUtf8.
    auto roomy = [&] {
        return outEnd - o >= kStepOutput || outEnd - o >= 2 * ((end - p) + d.heldCount);
    };
    const int64_t base = d.offset;
    auto offsetOf = [&](const uint8_t* at) { return base + (at - in); };
    // The room every character's output has: two bytes per byte of its sequence.
    while (p != end && roomy()) {
        if (d.heldCount == 0) {
            p = TakeCommonRun(p, end, o, outEnd, pairs);
            if (p == end || !roomy()) break;
            const uint8_t b = *p;
            // ASCII never comes this far: the common run above takes it.
            int length = Utf8SequenceLength(b);
            if (length < 2) {
                o += PutMalformed(o, d.problems, offsetOf(p));
                ++p;
                continue;
            }
            d.held[0] = b;
            d.heldCount = 1;
            d.needed = length;
            ++p;
            continue;
        }
        uint8_t b = *p;
        bool fits = d.heldCount == 1 ? Utf8SecondByteFits(d.held[0], b) : (b & 0xC0) == 0x80;
        if (!fits) {
            // The bytes held are malformed, one mark each; b starts afresh.
            int64_t at = offsetOf(p) - d.heldCount;
            for (int i = 0; i < d.heldCount; ++i) o += PutMalformed(o, d.problems, at + i);
            d.heldCount = 0;
            continue;
        }
        d.held[d.heldCount++] = b;
        ++p;
        if (d.heldCount < d.needed) continue;
        char32_t cp = d.held[0] & (0x7F >> d.needed);
        for (int i = 1; i < d.needed; ++i) cp = (cp << 6) | (d.held[i] & 0x3F);
        const int64_t at = offsetOf(p) - d.needed;
        const size_t charRoom = 2 * static_cast<size_t>(d.needed);
        d.heldCount = 0;
        if (cp == 0xFEFF && at == 0) continue;  // the byte-order mark
        o += PutCodePoint(cp, bmp, table, o, charRoom, d.problems, at);
    }
    taken = static_cast<size_t>(p - in);
    d.offset = base + static_cast<int64_t>(taken);
    if (atEnd && p == end && d.heldCount > 0 && roomy()) {
        int64_t at = d.offset - d.heldCount;
        for (int i = 0; i < d.heldCount; ++i) o += PutMalformed(o, d.problems, at + i);
        d.heldCount = 0;
    }
    return static_cast<size_t>(o - out);
}

size_t DecodeUtf8(Utf8Decoder& d, UserCharTable* table, const uint8_t* in, size_t count,
                  bool atEnd, uint8_t* out) {
    size_t taken = 0;
    return DecodeUtf8Into(d, table, in, count, atEnd, out, MaxUtf8Output(count), taken);
}

}  // namespace lumeko
