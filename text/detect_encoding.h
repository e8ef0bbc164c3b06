// Finding a document's encoding from the start of the file: UTF-8, Shift-JIS, EUC-JP or
// ISO-2022-JP by the program's own rules, UTF-16 by its byte-order mark, the single-byte
// encodings (Windows-1252, ISO-8859-15, KOI8-R) with uchardet's help where no Japanese reading
// fits; or plain ASCII (which every one of them reads the same).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lumeko {

enum class TextEncoding : uint8_t {
    Unknown,    // none of them fits well: the style's filters decide
    Ascii,      // no byte above 0x7F and no escape sequence
    ShiftJis,
    EucJp,
    Iso2022Jp,
    Utf8,
    Windows1252,  // also read for ISO-8859-1, which it extends
    Iso8859_15,
    Koi8R,
    Utf16,        // with a byte-order mark (little-endian without one, as Windows writes it)
};

// How much of a file detection looks at.
constexpr size_t kDetectPrefixSize = 32 * 1024;

// The encoding of text that begins with `bytes`. atEnd tells that the bytes are the whole
// file, so that a character cut at their end is an error rather than the prefix's end.
TextEncoding DetectEncoding(std::span<const uint8_t> bytes, bool atEnd);

// "UTF-8", "Shift-JIS", "EUC-JP", "ISO-2022-JP", "Windows-1252", "ISO-8859-15", "KOI8-R",
// "UTF-16", "ASCII", "unknown".
std::string_view EncodingName(TextEncoding encoding);

}  // namespace lumeko
