// Sixteen single bytes widened at once into units of one cell, for the decoders' common case
// of printable ASCII (platform/text_char.h).
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include "platform/text_char.h"

namespace lumeko {

// Writes the sixteen bytes of v to out as units of one cell, each byte the value of its unit.
// The caller has made sure they are characters of one cell as they stand (printable ASCII).
[[gnu::always_inline]] inline void StoreOneCellUnits16(__m128i v, TextChar* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i cell = _mm_set1_epi32(static_cast<int>(MakeChar(0, 1)));
    const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_unpacklo_epi16(lo, zero), cell));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_or_si128(_mm_unpackhi_epi16(lo, zero), cell));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_or_si128(_mm_unpacklo_epi16(hi, zero), cell));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_or_si128(_mm_unpackhi_epi16(hi, zero), cell));
}

}  // namespace lumeko
#endif
