// The UTF-8 input filter: UTF-8 text to the CP932 bytes the engine lays out. Characters CP932
// has become their CP932 codes; wide characters it lacks get user-defined codes of the
// document, drawn as themselves; narrow ones print in their ASCII form where they have one,
// else as "〓", as does every byte that is not valid UTF-8. Every such character and byte is
// counted, so that the user can be told.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/user_chars.h"

namespace lumeko {

// "〓" in CP932, the mark of a character that cannot be printed.
constexpr uint8_t kGetaLead = 0x81;
constexpr uint8_t kGetaTrail = 0xAC;

// What a document's text held that could not be printed as itself.
struct TextProblems {
    int64_t unprintable = 0;    // characters printed in another form (ASCII form or "〓")
    int64_t malformed = 0;      // bytes not valid in the document's encoding
    int64_t firstOffset = -1;   // the file offset of the first of them, -1 for none
    bool Any() const { return unprintable != 0 || malformed != 0; }
};

struct Utf8Decoder {
    uint8_t held[4] = {};  // the bytes of a sequence not yet complete
    int heldCount = 0;
    int needed = 0;        // the sequence's length
    int64_t offset = 0;    // input bytes taken so far
    TextProblems problems;
};

// The most output bytes DecodeUtf8 gives for `count` input bytes.
constexpr size_t MaxUtf8Output(size_t count) { return 2 * (count + 3); }

// Decodes count bytes at in (in may be null when count is 0) into out, which must hold
// MaxUtf8Output(count) bytes, and returns the bytes written. A sequence cut at the end of the
// bytes waits in the decoder for the next call; with atEnd set nothing more comes, and its
// bytes are malformed. A byte-order mark at the very start is dropped. Wide characters CP932
// lacks take codes from table (none: they print as "〓").
size_t DecodeUtf8(Utf8Decoder& decoder, UserCharTable* table, const uint8_t* in, size_t count,
                  bool atEnd, uint8_t* out);

// The same into room bytes at out, which may be too few for all count bytes: decoding stops
// while the room still holds what it gave, and taken tells how many input bytes it used (all
// of them when room is MaxUtf8Output(count)). A sequence begun is held in the decoder as above;
// atEnd counts only once every byte is taken. A room of 16 bytes or more always takes
// something; a smaller one only what surely fits (two bytes a byte).
size_t DecodeUtf8Into(Utf8Decoder& decoder, UserCharTable* table, const uint8_t* in, size_t count,
                      bool atEnd, uint8_t* out, size_t room, size_t& taken);

// East Asian Width W or F: a character that takes two cells.
bool IsWideCodePoint(char32_t codePoint);

// The ASCII form of a character that CP932 lacks ("e" for "é", "AE" for "Æ"), or null.
const char* AsciiFormOf(char32_t codePoint);

}  // namespace lumeko
