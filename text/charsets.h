// Decoders of the encodings read beside CP932 and UTF-8: EUC-JP (JIS X 0208, half-width
// katakana and JIS X 0212), Windows-1252 (which also reads ISO-8859-1 text), ISO-8859-15,
// KOI8-R and UTF-16. Each is a pure function from a block of bytes to the engine's units
// (platform/text_char.h: each character with the cells it takes), with a small state carried
// from block to block; the work itself is table lookups, in the engine's CP932 and Windows-1252
// tables and in tables built once from glibc's converters.
//
// A reader keeps one DecoderState per text and calls DecodeText on each block it reads, with
// atEnd on the last one (an empty block will do); DecodeAll does a whole text in one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/text_char.h"
#include "text/detect_encoding.h"

namespace lumeko {

// What a decoder carries from one block to the next. Zero-initialised at the start of a text.
struct DecoderState {
    // The first bytes of a character that the end of the last block cut (at most three: the
    // longest characters are EUC-JP's three bytes and UTF-16's surrogate pair of four).
    uint8_t held[3] = {};
    uint8_t heldCount = 0;
    // UTF-16: whether the place of the byte-order mark has been read, and the byte order it
    // gave (little-endian when the text has none, as Windows writes it).
    bool started = false;
    bool bigEndian = false;
};

// At most this many characters come out of one step (an EUC-JP sequence of three bytes that
// JIS X 0212 leaves unassigned gives its three bytes back as raw bytes).
constexpr size_t kMaxCharsPerStep = 3;

struct DecodeResult {
    size_t consumed = 0;  // bytes of `in` taken (into characters or into the state)
    size_t produced = 0;  // characters written to `out`
};

// Whether DecodeText reads the encoding (UTF-8, Shift-JIS, ISO-2022-JP and ASCII go through the
// reader's own filters).
bool DecodesItself(TextEncoding encoding);

// Decodes `in` into `out`, as units (UnicodeChar's for a code point, one cell for a raw byte;
// a JIS X 0208 character as the CP932 code JIS-to-Shift-JIS conversion gives, as the JIS/EUC
// filter reads it). Every whole character comes out, and the first bytes of one that the
// end of `in` cuts go into the state, to be finished by the next block; with atEnd (the text
// ends with `in`, which may then be empty) they come out as raw bytes instead. A byte that no
// character of the encoding begins, or that breaks a sequence, comes out as RawByte(b) and the
// bytes after it are read again; a sequence of a form the encoding has but no character assigned
// comes out as its raw bytes. UTF-16 reads in units of two bytes: a byte-order mark at the
// start sets the byte order and gives no character, a unit that begins no character (half of a
// surrogate pair alone) gives its two raw bytes, an odd last byte one. Stops early only when
// `out` has room for fewer than kMaxCharsPerStep more characters. Encodings that DecodesItself
// refuses take nothing.
DecodeResult DecodeText(TextEncoding encoding, DecoderState& state, std::span<const uint8_t> in,
                        std::span<char32_t> out, bool atEnd);

// The tables behind the decoders: the character of a JIS X 0208 code
// (row and cell 1-94, as CP932 reads it after JIS-to-Shift-JIS conversion, so that EUC-JP
// decodes as the JIS/EUC filter and CP932 do) and of a JIS X 0212 code; the character of a
// two-byte CP932 code. 0 when the code has none.
char32_t Jis0208Char(int row, int cell);
char32_t Jis0212Char(int row, int cell);
char32_t Cp932PairCodePoint(uint8_t lead, uint8_t trail);

// Decodes a whole text (tests, short texts): its code points and raw bytes, without cells.
std::u32string DecodeAll(TextEncoding encoding, std::string_view bytes);

// The InputEncoding codes that name one encoding (kInputEncodingUtf8, kInputEncodingEucJp,
// kInputEncodingWindows1252 ...), and that encoding; nothing for the filters and detection.
std::optional<TextEncoding> ChosenEncoding(int32_t inputEncoding);

// The InputEncoding code of a name as `lumeko-inspect --encoding` takes it ("sjis", "utf-8",
// "detect", "euc-jp", "latin1", "windows-1252", "iso-8859-15", "koi8-r", "utf-16"; without
// regard to case), or nothing.
std::optional<int32_t> InputEncodingByName(std::string_view name);

// The names InputEncodingByName takes, one per code, for usage texts: "sjis|utf-8|detect|...".
std::string_view InputEncodingNames();

}  // namespace lumeko
