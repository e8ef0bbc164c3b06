// Characters (TextChar units) to and from the encodings: CP932 pairs and bytes as units with
// their cells and the duplicate code they came from, the cells of any Unicode character, the
// text the devices draw, and the listing form of the tools.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_char.h"

namespace lumeko {

// CP932 text. A byte alone: ASCII as itself (controls without cells; 0x5C and 0x7E marked as
// the JIS X 0201 forms, see IsJisRomanForm), half-width katakana as U+FF61-U+FF9F, any other byte (0x80, 0xA0, 0xFD-0xFF, a lead byte whose second byte did not
// come) as a raw byte of one cell.
TextChar Cp932SingleChar(uint8_t byte);
// A lead byte and the byte after it (0x20 or above): the character of two cells CP932 has
// there, with the duplicate code it is; a raw pair when CP932 has none.
TextChar Cp932PairChar(uint8_t lead, uint8_t second);

// The tables behind Cp932SingleChar and Cp932PairChar, for decoders that take many bytes at a
// time: the unit of each single byte, and the unit of each lead byte (by Cp932LeadRow) and the
// byte after it, 256 a row.
const TextChar* Cp932SingleTable();
const TextChar* Cp932PairTable();
constexpr int Cp932LeadRow(uint8_t lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }

// The CP932 bytes of a character (one or two, written at out): a character CP932 has (also
// under the code point JIS and EUC-JP text converted to Unicode writes it with, and the yen
// sign and overline of 0x5C and 0x7E), a raw byte or a raw pair; the duplicate code the
// character came from when it came from one. 0 when CP932 has no form.
int EncodeCp932Char(TextChar c, char out[2]);
// The CP932 code of a code point (lead byte high for two bytes), 0 for none; U+0000 is 0.
uint16_t Cp932CodeOf(char32_t codePoint);

// A CP932 text (a stored field: a format, a name) as characters: a lead byte takes the byte
// after it when that is 0x20 or above, as the row builder pairs them.
TextString Cp932ToChars(std::string_view cp932);
// The CP932 form of characters; a character without one becomes "?".
std::string CharsToCp932(TextView chars);

// Bytes of a font's character set as characters: CP932 text for 128 (Cp932ToChars), else every
// byte a Windows-1252 character of its own.
TextString BytesToChars(std::string_view bytes, uint8_t charSet);

// The bytes of characters in the encoding of a font's character set (CP932 for 128, else
// Windows-1252); a character without a form there becomes "?".
std::string CharsToBytes(TextView chars, uint8_t charSet);

// Windows-1252 text: every byte one character of one cell (the five unassigned bytes as the
// C1 controls, as Windows' own table has them), controls without cells.
TextChar Cp1252Char(uint8_t byte);

// Unicode text. The cells of a code point: a character CP932 has keeps its CP932 width (two
// cells for a double-byte code); any other takes 2 for East Asian Width W and F and for the
// letters of Greek and Cyrillic (wide in CP932), 0 for combining marks and format characters,
// else 1; controls below U+0020 take none.
int UnicodeCells(char32_t codePoint);
TextChar UnicodeChar(char32_t codePoint);
// The table behind UnicodeChar for the Basic Multilingual Plane, by code point, for decoders
// that take many characters at a time (a surrogate code point gives U+FFFD).
const TextChar* UnicodeCharTable();
// UTF-8 as characters; a byte that starts no whole sequence becomes a raw byte.
TextString Utf8ToChars(std::string_view utf8);
// UTF-8 of characters; raw bytes and pairs become U+FFFD.
std::string CharsToUtf8(TextView chars);

// The text the devices draw for characters, in UTF-16: code points as themselves (beyond the
// Basic Multilingual Plane as surrogate pairs), raw bytes as U+FFFD, a raw pair as U+FFFD and,
// when its second byte is not a CP932 trail byte, that byte's own character after it, as CP932
// drawing always gave them.
std::u16string CharsToUtf16(TextView chars);

// Whether CP932 lacks the character (no CP932 form at all, raw forms aside).
bool IsBeyondCp932(TextChar c);

// The listing form of lumeko-inspect and the recording device: a quoted text of the
// characters' bytes as Quote writes bytes (CP932, or Windows-1252 when charSet is not 128),
// each character without a form there as \u{XXXX} (upper-case hex, at least four digits); the
// yen sign and the overline too, which CP932 would write as the backslash and the tilde.
std::string QuoteChars(TextView chars, uint8_t charSet);

}  // namespace lumeko
