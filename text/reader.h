// The text reader: one text file, read in 2048-byte blocks through the input filters (end-of-
// file mark, CR LF collapsing, URL decoding, JIS/EUC to Shift-JIS), one byte at a time, with
// push-back for the row builder.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "settings/style.h"

namespace lumeko {

enum class EscapeState : uint8_t { Normal, SecondByte, AfterEsc, AfterEscDollar, AfterEscParen };
enum class CodeSet : uint8_t { Kanji, Kana, Ascii };

struct KanjiDecoder {
    EscapeState escapeState = EscapeState::Normal;
    CodeSet codeSet = CodeSet::Ascii;
    uint8_t heldFirst = 0;
    int pendingSecond = -1;  // -1: none
    bool singleShift = false;
};

constexpr int kReaderBlockSize = 2048;
constexpr int kNoChar = -1;

struct TextReader {
    int file = -1;  // file descriptor, -1 when closed
    uint8_t buffer[kReaderBlockSize];
    int filled = 0;
    int position = 0;
    // Bytes pushed back, returned last-in first-out. Starts with room for 128 and grows, so a
    // push is never lost.
    std::vector<uint8_t> pushBack;
    // Raw bytes returned to the raw input (the byte after a lone CR, the bytes after a percent
    // sign that is no escape), last-in first-out; they are filtered when read again.
    uint8_t rawAhead[4] = {};
    int rawAheadCount = 0;
    bool inputExhausted = false;
    bool EndOfText = false;
    KanjiDecoder decoder;
    // The filters of the style, taken at reset.
    bool skipCtrlZ = false;
    bool kanjiTransform = false;
    bool cgiDecode = false;
};

// Opens the file (existing files only, read access) and empties every buffer; takes the
// filter values SkipCtrlZ, KanjiTransform and CGIDecode from the style. Returns true on success.
// A reader that was open is closed first.
bool ResetReader(TextReader& reader, const char* path, const StyleValues& style);

// One byte 0-255, or kNoChar with EndOfText set when nothing is left.
int ReadChar(TextReader& reader);

// Pushes a delivered byte back in front of the stream; it comes back unfiltered. Clears
// EndOfText.
void UnreadChar(TextReader& reader, uint8_t byte);

// Closes the file; safe to call on a closed reader.
void Close(TextReader& reader);

// The Shift-JIS pair of a JIS X 0208 pair, each byte cut to 8 bits.
void JisToSjis(uint8_t j1, uint8_t j2, uint8_t& s1, uint8_t& s2);

}  // namespace lumeko
