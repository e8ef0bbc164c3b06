// Finding a document's encoding from the start of the file: UTF-8, Shift-JIS, EUC-JP or
// ISO-2022-JP, or plain ASCII (which every one of them reads the same).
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
};

// How much of a file detection looks at.
constexpr size_t kDetectPrefixSize = 32 * 1024;

// The encoding of text that begins with `bytes`. atEnd tells that the bytes are the whole
// file, so that a character cut at their end is an error rather than the prefix's end.
TextEncoding DetectEncoding(std::span<const uint8_t> bytes, bool atEnd);

// "UTF-8", "Shift-JIS", "EUC-JP", "ISO-2022-JP", "ASCII", "unknown".
std::string_view EncodingName(TextEncoding encoding);

}  // namespace lumeko
