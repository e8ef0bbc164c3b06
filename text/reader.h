// The text reader: one text file, read in blocks through the input filters (end-of-file mark,
// CR LF collapsing, URL decoding, JIS/EUC to Shift-JIS) and decoded into characters (CP932,
// Windows-1252 or UTF-8, or any encoding text/charsets.h decodes), one character at a time or
// scanned in place, with push-back for the row builder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/style.h"
#include "platform/text_char.h"
#include "text/charsets.h"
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

// The file is read in pieces of kReaderReadSize bytes (a few system calls for a big file) and
// decoded into characters kReaderBlockSize bytes at most at a time (CP932 text a line at a
// time, see BeginBytes). Row assembly scans the characters in place (BeginPlain).
constexpr int kReaderBlockSize = 4096;
constexpr int kReaderReadSize = 256 * 1024;
// Characters decoded from one block: every byte gives at most one character, and the few a
// decoder holds from the block before may come out beside them.
constexpr int kReaderCharCapacity = kReaderBlockSize + 16;
constexpr int kNoChar = -1;
constexpr int kPushBackReserve = 128;

// How the bytes the filters give become characters. One case per decoder: a further encoding
// is a further case of DecodeBytes (reader.cpp), a block of bytes in, characters out.
enum class CharDecoder : uint8_t {
    Cp932,   // Shift-JIS (also JIS and EUC-JP through the decoder below) for a CP932 text font
    Cp1252,  // any other text font: every byte a character of one cell
    Utf8,
    Charset,  // the reader's encoding by its decoder of text/charsets.h (EUC-JP, Latin-1 ...)
};

// What a decoder keeps between blocks, and the line ends and the end-of-file mark, which come
// after decoding (a CR waiting for the byte after it). Small and plain, so that a page
// checkpoint can hold it.
struct DecodeState {
    int16_t lead = -1;  // a CP932 lead byte waiting for its second byte
    bool carriageReturn = false;  // a CR whose next character has not come
    bool ended = false;  // an end-of-file mark was met: nothing after it is read
    Utf8Decoder utf8;
    DecoderState charset;
};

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
    // The characters decoded from the last block, [0, filled); position is the next one.
    TextChar chars[kReaderCharCapacity];
    int filled = 0;
    int position = 0;
    // ReadChar takes characters straight from chars below this index: filled while nothing
    // is pushed back, else 0.
    int fastLimit = 0;
    // The file's bytes: the piece last read, [0, rawFilled), of which [0, rawPosition) have
    // been decoded (or taken by the filters that take them one at a time). Made as large as
    // the reads need on first use.
    std::vector<uint8_t> raw;
    int rawFilled = 0;
    int rawPosition = 0;
    // The most bytes decoded at a time, 1 to kReaderBlockSize (kept by ResetReader and Close);
    // below kReaderBlockSize also the most asked for per read. Tests make it small so that
    // short texts cross many block boundaries.
    int blockSize = kReaderBlockSize;
    int64_t fileOffset = 0;   // where the next block is read from
    bool seekable = true;     // false for pipes, which are read in order
    // Characters pushed back, returned last-in first-out. Starts with room for 128 and grows,
    // so a push is never lost.
    std::vector<TextChar> pushBack;
    // Raw bytes returned to the raw input (the byte after a lone CR, the bytes after a percent
    // sign that is no escape), last-in first-out; they are filtered when read again.
    uint8_t rawAhead[4] = {};
    int rawAheadCount = 0;
    bool inputExhausted = false;
    bool EndOfText = false;
    KanjiDecoder decoder;
    DecodeState decode;
    CharDecoder charDecoder = CharDecoder::Cp932;
    // The filters of the style, taken at reset.
    bool skipCtrlZ = false;
    bool kanjiTransform = false;
    bool cgiDecode = false;
    // The bytes go through the filters one at a time before decoding (URL decoding, the
    // JIS/EUC decoder); otherwise each block is decoded whole.
    bool byteFilters = false;
    // CP932 or UTF-8 text without byte filters: decoded a line at a time, so that row assembly
    // can take the common line straight from the bytes (BeginBytes).
    bool byteScan = false;
    // Bytes were taken through EndBytes since the last decoded block: the fill start below
    // no longer tells where the reader stands (MarkReader takes the place from the reader).
    bool bytesTaken = false;

    // The encoding the text is read in: the style's choice, or what detection found at the
    // start of the file (TextEncoding::Unknown when the filters decide).
    TextEncoding encoding = TextEncoding::Unknown;
    // The line of the first problem the UTF-8 filter met (problems.firstOffset), 0 for none.
    int32_t firstProblemLine = 0;
    // What detection found for the file it last looked at, known by its identity, size and
    // modification time, so that the passes over an unchanged file (every preview paint) do not
    // read and weigh its start again.
    struct DetectedFile {
        FileStamp file{.size = -1};  // a size no file has: nothing detected yet
        TextEncoding encoding = TextEncoding::Unknown;
    } detected;
    // The document the user was last told about (TellTextProblems), so that each document is
    // told once.
    std::string toldDocument;

    // Where the characters of the buffer came from: the state of the filters and decoder before
    // them, the file offset of the first byte they took and how many bytes the block took, so
    // that a mark can have the same characters decoded again.
    struct FillStart {
        int64_t rawOffset = 0;
        int32_t taken = 0;
        bool atEnd = false;
        DecodeState decode;
        KanjiDecoder decoder;
        uint8_t rawAhead[4] = {};
        uint8_t rawAheadCount = 0;
    } fillStart;
};

// Opens the file (existing files only, read access) and empties every buffer; takes the
// filter values SkipCtrlZ, KanjiTransform, CGIDecode and InputEncoding from the style (with
// detection, the start of the file decides between UTF-8, Shift-JIS, the JIS decoder and the
// decoders of text/charsets.h), and decodes Shift-JIS and the filters' output as CP932 when the
// text font's character set is 128, else Windows-1252 (every other encoding as itself, the
// JIS/EUC filter then left out). Returns true on success. A reader that was open is closed first. What the
// UTF-8 filter met (decode.utf8.problems, firstProblemLine) and the encoding stay after Close,
// for the caller to tell.
bool ResetReader(TextReader& reader, const char* path, const StyleValues& style);

// Everything ReadChar does beyond taking a character from the buffer: push-back, refills.
int ReadCharFiltered(TextReader& reader);

// One character, or kNoChar with EndOfText set when nothing is left. Characters are below
// 2^31, so a result below 0x20 is a control character or the end of the text. The common case
// (nothing pushed back, a character in the buffer) stays inline: the row builder calls this
// for every character of every pass.
inline int ReadChar(TextReader& reader) {
    // The index is never negative; comparing unsigned tells the compiler so.
    if (static_cast<unsigned>(reader.position) < static_cast<unsigned>(reader.fastLimit))
        return static_cast<int>(reader.chars[static_cast<unsigned>(reader.position++)]);
    return ReadCharFiltered(reader);
}

// Pushes a delivered character back in front of the stream; it comes back as it was. Clears
// EndOfText.
inline void UnreadChar(TextReader& reader, TextChar c) {
    reader.pushBack.push_back(c);
    reader.fastLimit = 0;
    reader.EndOfText = false;
}

// A cursor over the characters that ReadChar would next take straight from the buffer:
// nothing is pushed back before them. Every character in [next, end) is delivered as it
// stands; control characters (below 0x20) among them are the caller's to handle. Empty when
// the next character needs ReadChar.
struct PlainCursor {
    const TextChar* next;
    const TextChar* end;
};

inline PlainCursor BeginPlain(const TextReader& reader) {
    const TextChar* next = reader.chars + reader.position;
    return {next, reader.position < reader.fastLimit ? reader.chars + reader.fastLimit : next};
}

// Takes the characters before `next` (a position within the cursor BeginPlain gave, nothing
// having been read or pushed back since) as delivered.
inline void EndPlain(TextReader& reader, const TextChar* next) {
    reader.position = static_cast<int>(next - reader.chars);
}

// The undecoded bytes in front of the reader, when the next character would be decoded from
// them (a reader of CP932 or UTF-8 text without byte filters, nothing pushed back, no decoded
// character waiting, no lead byte, part of a sequence or CR held, no end-of-file mark met);
// empty otherwise. A caller that takes UTF-8 bytes counts them (decode.utf8.offset). The
// bytes end where the piece read ends, not where the text does. A caller that takes a line of
// them (no control byte before its line feed, or its CR LF) takes the characters the reader
// would have given for it, the line feed included, and gives the place after it to EndBytes.
struct ByteCursor {
    const uint8_t* next;
    const uint8_t* end;
};

inline ByteCursor BeginBytes(const TextReader& reader) {
    if (!reader.byteScan || reader.position != reader.filled || !reader.pushBack.empty() ||
        reader.decode.lead >= 0 || reader.decode.carriageReturn || reader.decode.ended ||
        reader.decode.utf8.heldCount != 0)
        return {nullptr, nullptr};
    const uint8_t* base = reader.raw.data();
    return {base + reader.rawPosition, base + reader.rawFilled};
}

// Takes the bytes before `next` (within the cursor BeginBytes gave, nothing read since).
inline void EndBytes(TextReader& reader, const uint8_t* next) {
    reader.rawPosition = static_cast<int>(next - reader.raw.data());
    reader.bytesTaken = true;
}

// Where a reader stands, without its buffer: the block the buffer was decoded from (where it
// began in the file, how many bytes it took, the filters and decoder before it) and the place
// in its characters. The characters pushed back are not part of it (the caller keeps them, see
// PushedBack), so that many marks can share one store.
struct ReaderMark {
    TextReader::FillStart fill;
    int32_t position = 0;
    int32_t filled = 0;
    bool inputExhausted = false;
    bool endOfText = false;
};

ReaderMark MarkReader(const TextReader& reader);

// The characters pushed back, in the order they were pushed.
inline std::span<const TextChar> PushedBack(const TextReader& reader) { return reader.pushBack; }

// Puts a reader that ResetReader has just opened on the same file (same filters) where the
// mark was taken, with these pushed-back characters. False, with the reader as ResetReader
// left it, when the file cannot be read at an offset (a pipe) or no longer gives the same
// characters there.
bool ResumeReader(TextReader& reader, const ReaderMark& mark, std::span<const TextChar> pushBack);

// Closes the file; safe to call on a closed reader. A closed reader delivers nothing.
void Close(TextReader& reader);

// The Shift-JIS pair of a JIS X 0208 pair, each byte cut to 8 bits.
void JisToSjis(uint8_t j1, uint8_t j2, uint8_t& s1, uint8_t& s2);

}  // namespace lumeko
