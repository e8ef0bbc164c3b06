// The text reader: one text file, read in blocks through the input filters (UTF-8 to CP932,
// end-of-file mark, CR LF collapsing, URL decoding, JIS/EUC to Shift-JIS), one byte at a time or
// as runs of plain bytes, with push-back for the row builder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "model/style.h"
#include "platform/user_chars.h"
#include "text/detect_encoding.h"
#include "text/file_stamp.h"
#include "text/utf8_filter.h"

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

// The file is read in blocks of this size. Row assembly scans the buffer in place (BeginPlain),
// so the block size costs only the system calls, which stay well inside the row builder's
// budget.
constexpr int kReaderBlockSize = 2048;
constexpr int kNoChar = -1;
constexpr int kPushBackReserve = 128;

// The reader's file descriptor, closed when its owner goes. A copy gets its own descriptor
// (dup) on the same open file; since the reader reads at an offset of its own, a copied reader
// (a page checkpoint) goes on from the same place without disturbing the original.
class ReaderFile {
public:
    ReaderFile() = default;
    ReaderFile(const ReaderFile& other);
    ReaderFile(ReaderFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ReaderFile& operator=(const ReaderFile& other);
    ReaderFile& operator=(ReaderFile&& other) noexcept;
    ~ReaderFile() { Reset(); }

    operator int() const { return fd_; }  // -1 when closed
    void Reset(int fd = -1);               // closes the descriptor held, then holds fd

private:
    int fd_ = -1;
};

struct TextReader {
    ReaderFile file;  // file descriptor, -1 when closed
    uint8_t buffer[kReaderBlockSize];
    // The most bytes asked for per read, 1 to kReaderBlockSize (kept by ResetReader and Close).
    // Tests make it small so that short texts cross many block boundaries.
    int blockSize = kReaderBlockSize;
    int filled = 0;
    int position = 0;  // the next byte; equal to filled when the next raw read refills
    // ReadChar takes bytes straight from the buffer below this index: filled while nothing is
    // pushed back or returned to the raw input, else 0.
    int fastLimit = 0;
    int64_t fileOffset = 0;   // where the next block is read from
    bool seekable = true;     // false for pipes, which are read in order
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
    // Bytes that need more than a copy from the buffer under the filters in force (CR, the end-
    // of-file mark, the URL signs; every byte while converting Kanji). Filled at reset.
    uint8_t special[256] = {};

    // The encoding the text is read in: the style's choice, or what detection found at the
    // start of the file (TextEncoding::Unknown when the filters decide).
    TextEncoding encoding = TextEncoding::Unknown;
    // UTF-8 text: decoded block by block before everything else (utf8Blocks), or, while URL
    // decoding, byte by byte after it (utf8Stream), so that escaped UTF-8 is decoded too.
    bool utf8Blocks = false;
    bool utf8Stream = false;
    // Every byte goes through ReadChar (converting Kanji, or decoding UTF-8 after the URL
    // signs): no plain runs.
    bool byteWise = false;
    Utf8Decoder utf8;
    // UTF-8 bytes read from the file and not yet decoded: the file is read in large blocks,
    // decoded a buffer's worth at a time.
    std::vector<uint8_t> utf8Raw;
    size_t utf8RawNext = 0;
    size_t utf8RawEnd = 0;
    // Bytes a character decoded after URL decoding gave beyond its first.
    uint8_t utf8Pending[8] = {};
    int utf8PendingCount = 0;
    int utf8PendingNext = 0;
    // The document's user-defined codes; shared by the copies of the reader and kept from pass
    // to pass, so that every pass gives a character the same code. Made by the first reset.
    std::shared_ptr<UserCharTable> userChars;
    // The line of the first problem the UTF-8 filter met (problems.firstOffset), 0 for none.
    int32_t firstProblemLine = 0;
    // Where the CP932 bytes of the buffer came from while decoding UTF-8 blocks: the file offset
    // and count of the UTF-8 bytes decoded into it, whether the file had ended, and the decoder
    // as it was before them, so that a mark can have the same buffer decoded again.
    // What detection found for the file it last looked at, known by its identity, size and
    // modification time, so that the passes over an unchanged file (every preview paint) do not
    // read and weigh its start again.
    struct DetectedFile {
        FileStamp file{.size = -1};  // a size no file has: nothing detected yet
        TextEncoding encoding = TextEncoding::Unknown;
    } detected;
    int64_t utf8BlockStart = 0;
    int utf8BlockTake = 0;
    bool utf8BlockAtEnd = false;
    Utf8Decoder utf8BlockDecoder;
};

// Opens the file (existing files only, read access) and empties every buffer; takes the
// filter values SkipCtrlZ, KanjiTransform, CGIDecode and InputEncoding from the style (with
// detection, the start of the file decides between UTF-8, Shift-JIS and the JIS/EUC decoder).
// Returns true on success. A reader that was open is closed first. What the UTF-8 filter met
// (utf8.problems, firstProblemLine) and the encoding stay after Close, for the caller to tell.
bool ResetReader(TextReader& reader, const char* path, const StyleValues& style);

// Everything ReadChar does beyond taking a plain byte from the buffer.
int ReadCharFiltered(TextReader& reader);

// One byte 0-255, or kNoChar with EndOfText set when nothing is left. The common case (nothing
// pushed back, a byte in the buffer that no filter touches) stays inline: the row builder calls
// this for every byte of every pass.
inline int ReadChar(TextReader& reader) {
    // The index is never negative; comparing unsigned tells the compiler so (it warns about
    // a negative index on inlined paths it cannot rule out otherwise).
    if (static_cast<unsigned>(reader.position) < static_cast<unsigned>(reader.fastLimit)) {
        uint8_t b = reader.buffer[static_cast<unsigned>(reader.position)];
        if (!reader.special[b]) {
            ++reader.position;
            return b;
        }
    }
    return ReadCharFiltered(reader);
}

// Pushes a delivered byte back in front of the stream; it comes back unfiltered. Clears
// EndOfText.
inline void UnreadChar(TextReader& reader, uint8_t byte) {
    reader.pushBack.push_back(byte);
    reader.fastLimit = 0;
    reader.EndOfText = false;
}

// The bytes that the next ReadChar calls would deliver one by one from the buffer, unchanged:
// no push-back before them, no filter touching them. Lets a caller scan a run of plain text
// with a cursor of its own; it then takes the bytes it used with TakePlainRun. Empty when the
// next byte needs ReadChar (the buffer is used up, or a filter or the push-back comes first).
inline std::span<const uint8_t> PlainRun(const TextReader& reader) {
    int end = reader.position;
    while (end < reader.fastLimit && !reader.special[reader.buffer[end]]) ++end;
    return {reader.buffer + reader.position, static_cast<size_t>(end - reader.position)};
}

// Takes the first count bytes of the PlainRun as delivered (count at most its size).
inline void TakePlainRun(TextReader& reader, size_t count) {
    reader.position += static_cast<int>(count);
}

// A cursor over the bytes that ReadChar would next take straight from the buffer: nothing is
// pushed back or returned to the raw input before them and no decoder runs. Of these bytes,
// those marked in reader.special (CR, the end-of-file mark, the URL signs, all below 0x20 but
// '&', '+' and '%' while URL decoding) still need ReadChar; every other byte in [next, end) is
// delivered unchanged. Unlike PlainRun nothing is scanned: the caller stops at the special
// bytes itself, while it looks at each byte anyway. Empty when the next byte needs ReadChar.
struct PlainCursor {
    const uint8_t* next;
    const uint8_t* end;
};

inline PlainCursor BeginPlain(const TextReader& reader) {
    const uint8_t* next = reader.buffer + reader.position;
    int limit = reader.byteWise ? 0 : reader.fastLimit;
    return {next, reader.position < limit ? reader.buffer + limit : next};
}

// Takes the bytes before `next` (a position within the cursor BeginPlain gave, no bytes having
// been read or pushed back since) as delivered.
inline void EndPlain(TextReader& reader, const uint8_t* next) {
    reader.position = static_cast<int>(next - reader.buffer);
}

// Where a reader stands, without its buffer: the file offset of the first raw byte not yet
// taken from the file, and the small state in front of it. The bytes pushed back are not part
// of it (the caller keeps them, see PushedBack), so that many marks can share one store.
// While UTF-8 is decoded block by block, the buffer holds CP932 bytes that no file offset
// names: the mark then holds the block the buffer was decoded from (its offset, its length and
// the decoder before it) and the place in the decoded bytes.
struct ReaderMark {
    int64_t rawOffset = 0;  // the first raw byte not yet taken, or the start of the UTF-8 block
    KanjiDecoder decoder;
    Utf8Decoder utf8;
    int32_t utf8BlockTake = 0;
    int32_t position = 0;  // the next byte of the decoded block
    uint8_t utf8Pending[8] = {};
    uint8_t utf8PendingCount = 0;
    uint8_t utf8PendingNext = 0;
    uint8_t rawAhead[4] = {};
    uint8_t rawAheadCount = 0;
    bool utf8Block = false;
    bool utf8BlockAtEnd = false;
    bool inputExhausted = false;
    bool endOfText = false;
};

ReaderMark MarkReader(const TextReader& reader);

// The bytes pushed back, in the order they were pushed.
inline std::span<const uint8_t> PushedBack(const TextReader& reader) { return reader.pushBack; }

// Puts a reader that ResetReader has just opened on the same file (same filters) where the
// mark was taken, with these pushed-back bytes; the buffer refills from the mark's offset at
// the next read. False, with the reader unchanged, when the file cannot be read at an offset
// (a pipe).
bool ResumeReader(TextReader& reader, const ReaderMark& mark, std::span<const uint8_t> pushBack);

// Closes the file; safe to call on a closed reader. A closed reader delivers nothing.
void Close(TextReader& reader);

// The Shift-JIS pair of a JIS X 0208 pair, each byte cut to 8 bits.
void JisToSjis(uint8_t j1, uint8_t j2, uint8_t& s1, uint8_t& s2);

}  // namespace lumeko
