// The UTF-8 input filter: UTF-8 text to the characters the engine lays out. Every character
// comes through as itself, with its cells; a byte that is not valid UTF-8 becomes a raw byte of
// one cell and is counted, so that the user can be told.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text_char.h"

namespace lumeko {

// What a document's text held that could not be printed as itself.
struct TextProblems {
    // Characters that were printed in another form. The decoders give every character as
    // itself; what a device could not draw (no installed font has it) is added here by the
    // pass that drew it.
    int64_t unprintable = 0;
    int64_t malformed = 0;      // bytes not valid in the document's encoding
    int64_t firstOffset = -1;   // the file offset of the first malformed byte, -1 for none
    bool Any() const { return unprintable != 0 || malformed != 0; }
};

struct Utf8Decoder {
    uint8_t held[4] = {};  // the bytes of a sequence not yet complete
    int heldCount = 0;
    int needed = 0;        // the sequence's length
    int64_t offset = 0;    // input bytes taken so far
    TextProblems problems;
};

// The most characters DecodeUtf8 gives for `count` input bytes (the bytes held from before
// may come out as raw bytes of their own).
constexpr size_t MaxUtf8Chars(size_t count) { return count + 4; }

// Decodes count bytes at in (in may be null when count is 0) into out, which must hold
// MaxUtf8Chars(count) characters, and returns the characters written. A sequence cut at the
// end of the bytes waits in the decoder for the next call; with atEnd set nothing more comes,
// and its bytes are malformed. A byte-order mark at the very start is dropped.
size_t DecodeUtf8(Utf8Decoder& decoder, const uint8_t* in, size_t count, bool atEnd, TextChar* out);

}  // namespace lumeko
