// The text reader and its input filters: block reads, the end-of-file mark, CR LF line ends,
// URL decoding and the JIS/EUC to Shift-JIS decoder, the decoders from bytes to characters, and
// push-back in front of them all.
#include "text/reader.h"

#include "platform/codec.h"
#include "platform/codec_chars.h"
#include "platform/widen_ascii.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>


namespace lumeko {

// ---------------------------------------------------------------------------------------------
// The file descriptor holder.

namespace {

int DupDescriptor(int fd) { return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0); }

}  // namespace

ReaderFile::ReaderFile(const ReaderFile& other) : fd_(DupDescriptor(other.fd_)) {}

ReaderFile& ReaderFile::operator=(const ReaderFile& other) {
    if (this != &other) Reset(DupDescriptor(other.fd_));
    return *this;
}

ReaderFile& ReaderFile::operator=(ReaderFile&& other) noexcept {
    if (this != &other) {
        Reset(other.fd_);
        other.fd_ = -1;
    }
    return *this;
}

void ReaderFile::Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

// ---------------------------------------------------------------------------------------------
// The raw byte source.

namespace {

// Reads up to size bytes of the file at the reader's place into to; the count, 0 at the end,
// -1 on a read error.
ssize_t ReadBlock(TextReader& r, uint8_t* to, int size) {
    for (;;) {
        ssize_t n = r.seekable ? ::pread(r.file, to, static_cast<size_t>(size), r.fileOffset)
                               : ::read(r.file, to, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == ESPIPE && r.seekable) {
            // A pipe or terminal: read it in order (a copy of such a reader shares its place).
            r.seekable = false;
            continue;
        }
        if (n > 0) r.fileOffset += n;
        return n;
    }
}

// The line (1-based, by line feeds) holding the file offset.
int32_t LineAtOffset(int fd, int64_t offset) {
    int64_t line = 1;
    uint8_t block[16384];
    for (int64_t at = 0; at < offset;) {
        size_t want = static_cast<size_t>(std::min<int64_t>(offset - at, sizeof block));
        ssize_t n = ::pread(fd, block, want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        line += std::count(block, block + n, uint8_t{0x0A});
        at += n;
    }
    return static_cast<int32_t>(std::min<int64_t>(line, INT32_MAX));
}

// Notes the line of the UTF-8 filter's first problem once it has met one.
void NoteFirstProblem(TextReader& r) {
    if (r.firstProblemLine == 0 && r.decode.utf8.problems.firstOffset >= 0)
        r.firstProblemLine = r.seekable ? LineAtOffset(r.file, r.decode.utf8.problems.firstOffset) : 1;
}

// The most bytes decoded at a time.
int ReadSize(const TextReader& r) {
    int size = kReaderBlockSize;
    if (size > r.blockSize) size = r.blockSize < 1 ? 1 : r.blockSize;
    return size;
}

// The most bytes asked for per read: large, unless a test made the blocks small.
int ReadAheadSize(const TextReader& r) {
    return r.blockSize < kReaderBlockSize ? ReadSize(r) : kReaderReadSize;
}

// The raw buffer with room for `size` bytes.
uint8_t* RawBuffer(TextReader& r, int size) {
    if (r.raw.size() < static_cast<size_t>(size)) r.raw.resize(static_cast<size_t>(size));
    return r.raw.data();
}

// The raw byte source of the byte filters.
int RawByte(TextReader& r) {
    if (r.rawAheadCount > 0) return r.rawAhead[--r.rawAheadCount];
    if (r.rawPosition == r.rawFilled) {
        r.rawPosition = r.rawFilled = 0;
        if (r.file < 0) return kNoChar;
        const int size = ReadAheadSize(r);
        ssize_t n = ReadBlock(r, RawBuffer(r, size), size);
        if (n <= 0) return kNoChar;
        r.rawFilled = static_cast<int>(n);
    }
    return r.raw[r.rawPosition++];
}

// At most two bytes are ever returned at once (the two after a percent sign), and a byte is
// only returned after one has been taken, so the four places never overflow.
void ReturnRawByte(TextReader& r, int b) {
    if (b >= 0 && r.rawAheadCount < static_cast<int>(sizeof r.rawAhead))
        r.rawAhead[r.rawAheadCount++] = static_cast<uint8_t>(b);
}

int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One step of the JIS/EUC decoder: a Shift-JIS byte, or kNoChar when it needs the next byte.
int DecodeKanji(KanjiDecoder& d, uint8_t b) {
    switch (d.escapeState) {
    case EscapeState::Normal:
        if (b == 0x1B) {
            d.escapeState = EscapeState::AfterEsc;
            return kNoChar;
        }
        switch (d.codeSet) {
        case CodeSet::Kana:
            return static_cast<uint8_t>(b + 0x80);
        case CodeSet::Kanji:
            d.heldFirst = b;
            d.escapeState = EscapeState::SecondByte;
            return kNoChar;
        case CodeSet::Ascii:
            if (d.singleShift) {
                // The byte after EUC 0x8E is a half-width katakana byte and keeps its value;
                // after 0x8F (JIS X 0212, which Shift-JIS cannot hold) the first byte passes
                // and the second starts a new pair.
                d.singleShift = false;
                return b;
            }
            if (b == 0x8E || b == 0x8F) {
                d.singleShift = true;
                return kNoChar;
            }
            if (b >= 0x80) {
                d.heldFirst = b;
                d.escapeState = EscapeState::SecondByte;
                return kNoChar;
            }
            return b;
        }
        return b;
    case EscapeState::SecondByte: {
        uint8_t j1 = d.heldFirst;
        uint8_t j2 = b;
        if (d.codeSet == CodeSet::Ascii) {  // an EUC pair
            j1 = static_cast<uint8_t>(j1 - 0x80);
            j2 = static_cast<uint8_t>(j2 - 0x80);
        }
        uint8_t s1 = 0;
        uint8_t s2 = 0;
        JisToSjis(j1, j2, s1, s2);
        d.escapeState = EscapeState::Normal;
        d.pendingSecond = s2;
        return s1;
    }
    case EscapeState::AfterEsc:
        if (b == 0x24) {
            d.escapeState = EscapeState::AfterEscDollar;
            return kNoChar;
        }
        if (b == 0x28) {
            d.escapeState = EscapeState::AfterEscParen;
            return kNoChar;
        }
        d.escapeState = EscapeState::Normal;
        return b;
    case EscapeState::AfterEscDollar:
        d.codeSet = CodeSet::Kanji;
        d.escapeState = EscapeState::Normal;
        return kNoChar;
    case EscapeState::AfterEscParen:
        d.codeSet = b == 0x49 ? CodeSet::Kana : CodeSet::Ascii;
        d.escapeState = EscapeState::Normal;
        return kNoChar;
    }
    return b;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The reader.

void JisToSjis(uint8_t j1, uint8_t j2, uint8_t& s1, uint8_t& s2) {
    int second = (j1 & 1) ? j2 + 0x1F : j2 + 0x7D;
    if (second >= 0x7F) ++second;
    // C++ division truncates toward zero, also for the negative values of bytes below 0x21.
    int first = (j1 - 0x21) / 2 + 0x81;
    if (first >= 0xA0) first += 0x40;
    s1 = static_cast<uint8_t>(first);
    s2 = static_cast<uint8_t>(second);
}

namespace {

// The encoding of the open file by its first bytes (read at its start, whatever the reader's
// place); Unknown when they cannot be read without taking them from a pipe.
TextEncoding DetectFileEncoding(int fd) {
    std::vector<uint8_t> prefix(kDetectPrefixSize + 1);
    ssize_t n;
    do {
        n = ::pread(fd, prefix.data(), prefix.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return TextEncoding::Unknown;
    const bool whole = static_cast<size_t>(n) <= kDetectPrefixSize;
    return DetectEncoding(std::span<const uint8_t>(prefix.data(), std::min<size_t>(n, kDetectPrefixSize)),
                          whole);
}

// DetectFileEncoding, taken from the last detection while the file is the same.
TextEncoding DetectedEncoding(TextReader& reader, int fd) {
    FileStamp now;
    if (!FileStampOf(fd, now)) return DetectFileEncoding(fd);
    if (now == reader.detected.file) return reader.detected.encoding;
    reader.detected = {now, DetectFileEncoding(fd)};
    return reader.detected.encoding;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Decoding: bytes to characters.

namespace {

constexpr uint8_t kLf = 0x0A, kCr = 0x0D, kEndMark = 0x1A;

// A control byte that the row builder acts on; the others it passes over.
constexpr bool IsActingControl(uint8_t b) { return b == 0x0A || b == 0x0C || b == 0x09 || b == 0x08; }

// The row of each lead byte in the pair table, -1 for a byte that is no lead byte.
constexpr std::array<int16_t, 256> kLeadRows = [] {
    std::array<int16_t, 256> rows{};
    for (int b = 0; b < 256; ++b)
        rows[static_cast<size_t>(b)] =
            IsSjisLeadByte(static_cast<uint8_t>(b)) ? static_cast<int16_t>(Cp932LeadRow(static_cast<uint8_t>(b))) : -1;
    return rows;
}();

// CP932 bytes. A lead byte takes the next byte of 0x20 or above as its second byte; control
// bytes the row builder passes over are passed over here too; a line feed, form feed, tab,
// backspace or the end-of-file mark (endMark) before the second byte leaves the lead byte a
// character of its own.
//
// The bytes go sixteen at a time: a window of printable ASCII is widened at once; any other
// window is taken a character at a time without a branch on what the character is (a single
// byte or a pair, chosen by look-up), since Japanese text mixes them too finely for any branch
// to be predicted. Only a lead byte before a control byte takes the general steps.
[[gnu::always_inline]] inline size_t DecodeCp932(DecodeState& d, const uint8_t* in, size_t count,
                                                 bool endMark, TextChar* out) {
    const TextChar* const singles = Cp932SingleTable();
    const TextChar* const pairs = Cp932PairTable();
    TextChar* o = out;
    const uint8_t* p = in;
    const uint8_t* const end = in + count;
    auto passedOver = [endMark](uint8_t b) {
        return b < 0x20 && !IsActingControl(b) && !(endMark && b == kEndMark);
    };
    // The general steps for the lead byte at p; false when its second byte is still to come
    // (the lead byte then waits in the decoder).
    auto leadByte = [&]() {
        const uint8_t b = *p;
        const uint8_t* q = p + 1;
        while (q != end && passedOver(*q)) ++q;
        if (q == end) {
            d.lead = b;
            p = end;
            return false;
        }
        if (*q >= 0x20) {
            *o++ = pairs[Cp932LeadRow(b) * 256 + *q];
            p = q + 1;
        } else {
            *o++ = singles[b];
            p = q;
        }
        return true;
    };
    if (d.lead >= 0) {
        const uint8_t lead = static_cast<uint8_t>(d.lead);
        while (p != end && passedOver(*p)) ++p;
        if (p == end) return 0;
        *o++ = *p >= 0x20 ? pairs[Cp932LeadRow(lead) * 256 + *p++] : singles[lead];
        d.lead = -1;
    }
#if defined(__SSE2__)
    // Windows of sixteen bytes with one more after them, so that a pair begun in the window
    // can be read whole.
    while (end - p >= 17) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bytes below 0x20 and from 0x80 on (negative as signed bytes), and the backslash and
        // tilde, which take their mark from the table.
        const __m128i special = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x5C)),
                                                          _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7E))));
        if (_mm_movemask_epi8(special) == 0) {
            StoreOneCellUnits16(v, o);
            o += 16;
            p += 16;
            continue;
        }
        const uint8_t* const stop = p + 16;
        while (p < stop) {
            const uint8_t b = p[0];
            const int row = kLeadRows[b];
            if (row < 0) {
                *o++ = singles[b];
                ++p;
                continue;
            }
            const uint8_t n = p[1];
            if (n < 0x20) [[unlikely]] {
                if (!leadByte()) return static_cast<size_t>(o - out);
                continue;
            }
            *o++ = pairs[row * 256 + n];
            p += 2;
        }
    }
#endif
    while (p != end) {
        const uint8_t b = *p;
        if (!IsSjisLeadByte(b)) {
            *o++ = singles[b];
            ++p;
            continue;
        }
        if (!leadByte()) break;
    }
    return static_cast<size_t>(o - out);
}

size_t DecodeCp1252(const uint8_t* in, size_t count, TextChar* out) {
    for (size_t i = 0; i < count; ++i) out[i] = Cp1252Char(in[i]);
    return count;
}

// Counts the bytes a decoder of text/charsets.h gave no meaning among the characters it just
// gave for `count` bytes, as the UTF-8 filter counts its malformed bytes, and notes the line of
// the first: the lines before the bytes and the line feeds before it among the characters.
void NoteRawBytes(TextReader& r, const TextChar* chars, size_t n, size_t count) {
    TextProblems& problems = r.decode.utf8.problems;
    for (size_t i = 0; i < n; ++i) {
        if (!IsRawByte(CharValue(chars[i]))) [[likely]]
            continue;
        ++problems.malformed;
        if (r.firstProblemLine != 0) continue;
        if (!r.seekable) {
            r.firstProblemLine = 1;
            continue;
        }
        // Through the byte filters the bytes came one at a time from the raw block; otherwise
        // they are the `count` bytes before the raw block's place.
        const int64_t start = r.fileOffset - (r.rawFilled - r.rawPosition) -
                              (r.byteFilters ? 0 : static_cast<int64_t>(count));
        const int64_t before = std::count(chars, chars + i, TextChar{kLf});
        r.firstProblemLine = static_cast<int32_t>(
            std::min<int64_t>(INT32_MAX, LineAtOffset(r.file, std::max<int64_t>(start, 0)) + before));
    }
}

// The characters of the bytes [in, in + count) by the reader's decoder, at out (room for
// count + 8); with atEnd nothing more comes, and what a decoder holds comes out.
size_t DecodeBytes(TextReader& r, const uint8_t* in, size_t count, bool atEnd, TextChar* out) {
    DecodeState& d = r.decode;
    size_t n = 0;
    switch (r.charDecoder) {
        case CharDecoder::Cp932:
            // Through the byte filters an end-of-file mark has already ended the text; one
            // that reaches the decoder is skipped.
            n = DecodeCp932(d, in, count, !r.byteFilters && !r.skipCtrlZ, out);
            if (atEnd && d.lead >= 0) {
                out[n++] = Cp932SingleChar(static_cast<uint8_t>(d.lead));
                d.lead = -1;
            }
            break;
        case CharDecoder::Cp1252:
            n = DecodeCp1252(in, count, out);
            break;
        case CharDecoder::Utf8:
            n = DecodeUtf8(d.utf8, in, count, atEnd, out);
            NoteFirstProblem(r);
            break;
        case CharDecoder::Charset: {
            // Room for every byte and what the decoder holds; it stops only for want of room.
            std::span<const uint8_t> bytes(in, count);
            std::span<TextChar> room(out, count + kMaxCharsPerStep + 1);
            const DecodeResult result = DecodeText(r.encoding, d.charset, bytes, room, atEnd);
            n = result.produced;
            NoteRawBytes(r, out, n, count);
            break;
        }
    }
    return n;
}

// Line ends and the end-of-file mark of decoded characters [from, from + count), in place: a
// CR LF pair is one line feed (a CR waits for the character after it, also across blocks), a
// lone CR stays, and an end-of-file mark ends the text. Returns the characters left.
size_t EndLinesAndText(TextReader& r, TextChar* from, size_t count, bool atEnd) {
    DecodeState& d = r.decode;
    TextChar* o = from;
    for (size_t i = 0; i < count; ++i) {
        const TextChar c = from[i];
        if (d.carriageReturn) {
            d.carriageReturn = false;
            if (c == kLf) {
                *o++ = kLf;
                continue;
            }
            *o++ = kCr;
        }
        if (c == kCr) {
            d.carriageReturn = true;
        } else if (c == kEndMark && !r.skipCtrlZ) {
            d.ended = true;
            return static_cast<size_t>(o - from);
        } else {
            *o++ = c;
        }
    }
    if (atEnd && d.carriageReturn) {
        d.carriageReturn = false;
        *o++ = kCr;
    }
    return static_cast<size_t>(o - from);
}

// Decodes one block of file bytes at out; the characters written.
size_t DecodeBlock(TextReader& r, const uint8_t* in, size_t count, bool atEnd, TextChar* out) {
    size_t n = DecodeBytes(r, in, count, atEnd, out);
    // Most blocks hold no CR and no end-of-file mark: their characters stand as decoded. (A
    // UTF-16 character may begin in the block before, so that its bytes do not show it.)
    if (r.decode.carriageReturn || r.encoding == TextEncoding::Utf16 ||
        std::memchr(in, kCr, count) != nullptr ||
        (!r.skipCtrlZ && std::memchr(in, kEndMark, count) != nullptr) || atEnd)
        n = EndLinesAndText(r, out, n, atEnd);
    return n;
}

// The next byte through the byte filters (end-of-file mark, line ends, URL decoding, the
// JIS/EUC decoder), kNoChar at the end of the text.
int FilteredByte(TextReader& r) {
    if (r.kanjiTransform && r.decoder.pendingSecond >= 0) {
        int b = r.decoder.pendingSecond;
        r.decoder.pendingSecond = -1;
        return b;
    }
    for (;;) {
        int b = RawByte(r);
        // A character the decoder holds incomplete (an EUC lead byte, a half-read escape) has
        // no Shift-JIS form and ends with the text.
        if (b < 0) return kNoChar;
        if (b == kEndMark && !r.skipCtrlZ) {
            // The end-of-file mark: nothing after it is read.
            r.rawAheadCount = 0;
            r.decode.ended = true;
            return kNoChar;
        }
        if (b == kCr) {
            int next = RawByte(r);
            if (next == kLf) return kLf;
            ReturnRawByte(r, next);
            return kCr;
        }
        if (r.cgiDecode) {
            if (b == '&') return kLf;
            if (b == '+') {
                b = 0x20;
            } else if (b == '%') {
                // A percent sign needs two hexadecimal digits. Without them the escape keeps
                // its text: the '%' is delivered as itself and the bytes read after it go back
                // to the input, to be read again as ordinary input ("%4G" gives '%', '4', 'G';
                // "%%41" gives '%', 'A'). The second byte is only read when the first is a
                // digit, so a '%' at the end of the file, or before an end-of-file mark, is
                // simply a '%'.
                int high = RawByte(r);
                int highValue = HexValue(high);
                if (highValue < 0) {
                    ReturnRawByte(r, high);
                } else {
                    int low = RawByte(r);
                    int lowValue = HexValue(low);
                    if (lowValue < 0) {
                        ReturnRawByte(r, low);
                        ReturnRawByte(r, high);
                    } else {
                        b = highValue * 16 + lowValue;
                        if (b == kCr) continue;  // %0D%0A is one line end
                        if (b == kLf) return kLf;
                    }
                }
            }
        }
        if (!r.kanjiTransform) return b;
        int out = DecodeKanji(r.decoder, static_cast<uint8_t>(b));
        if (out >= 0) return out;
    }
}

// The state a fill starting here starts from, to be taken again by a mark.
TextReader::FillStart FillStartHere(const TextReader& r) {
    TextReader::FillStart f;
    f.rawOffset = r.fileOffset - (r.rawFilled - r.rawPosition);
    f.taken = 0;
    f.atEnd = false;
    f.decode = r.decode;
    f.decoder = r.decoder;
    std::memcpy(f.rawAhead, r.rawAhead, sizeof f.rawAhead);
    f.rawAheadCount = static_cast<uint8_t>(r.rawAheadCount);
    return f;
}

void NoteFillStart(TextReader& r) {
    r.fillStart = FillStartHere(r);
    r.bytesTaken = false;
}

// Decodes the next characters into the buffer; false at the end of the text (the end of the
// file, a read error, an end-of-file mark).
bool FillChars(TextReader& r) {
    r.position = r.filled = 0;
    if (r.file < 0 || r.decode.ended) return false;
    NoteFillStart(r);
    size_t n = 0;
    if (r.byteFilters) {
        // One byte at a time, a block's worth of bytes at most: every byte gives at most two
        // characters (a lone lead byte and a control byte).
        // A decoder of text/charsets.h may give a few characters for one byte (the bytes it
        // held): room for them is kept.
        for (int k = 0; k < kReaderBlockSize / 2 - 4 && n + 8 <= kReaderCharCapacity; ++k) {
            const int b = FilteredByte(r);
            if (b < 0) {
                n += DecodeBytes(r, nullptr, 0, true, r.chars + n);
                r.fillStart.atEnd = true;
                break;
            }
            const uint8_t byte = static_cast<uint8_t>(b);
            n += DecodeBytes(r, &byte, 1, false, r.chars + n);
        }
    } else {
        // Blocks of the piece read; a block that gives no character (a byte-order mark, a
        // character going on in the next block) is followed by the next one. CP932 text is
        // decoded up to its next line feed, so that the line after it can be taken straight
        // from the bytes (BeginBytes).
        const int size = ReadSize(r);
        for (;;) {
            if (r.rawPosition == r.rawFilled) {
                r.rawPosition = r.rawFilled = 0;
                const int ahead = ReadAheadSize(r);
                const ssize_t got = ReadBlock(r, RawBuffer(r, ahead), ahead);
                if (got <= 0) {
                    n += DecodeBlock(r, r.raw.data(), 0, true, r.chars + n);
                    r.fillStart.atEnd = true;
                    break;
                }
                r.rawFilled = static_cast<int>(got);
            }
            const uint8_t* const from = r.raw.data() + r.rawPosition;
            size_t take = static_cast<size_t>(std::min(size, r.rawFilled - r.rawPosition));
            if (r.byteScan)
                if (const void* lf = std::memchr(from, kLf, take))
                    take = static_cast<size_t>(static_cast<const uint8_t*>(lf) - from) + 1;
            r.rawPosition += static_cast<int>(take);
            r.fillStart.taken += static_cast<int32_t>(take);
            n += DecodeBlock(r, from, take, false, r.chars + n);
            if (n > 0 || r.decode.ended) break;
        }
    }
    r.filled = static_cast<int>(n);
    return n > 0;
}

}  // namespace

namespace {

// The filters the encoding needs, over those the style chose, and the decoder of the text.
void ChooseEncoding(TextReader& reader, const StyleValues& style, int fd) {
    reader.encoding = TextEncoding::Unknown;
    if (style.InputEncoding == kInputEncodingDetect) {
        reader.encoding = DetectedEncoding(reader, fd);
        switch (reader.encoding) {
            case TextEncoding::ShiftJis: reader.kanjiTransform = false; break;
            case TextEncoding::Iso2022Jp: reader.kanjiTransform = true; break;
            default: break;  // ASCII and Unknown as the filters say; the others by their decoder
        }
    } else if (const std::optional<TextEncoding> chosen = ChosenEncoding(style.InputEncoding)) {
        reader.encoding = *chosen;
    }
    const bool utf8 = reader.encoding == TextEncoding::Utf8;
    const bool charset = DecodesItself(reader.encoding);
    // Their decoders read the bytes as they are in the file.
    if (utf8 || charset) reader.kanjiTransform = false;
    // Shift-JIS is CP932 text only for a CP932 text font; any other font takes every byte as
    // a character of its own.
    reader.charDecoder = utf8      ? CharDecoder::Utf8
                         : charset ? CharDecoder::Charset
                         : style.TextFont.lfCharSet == kShiftJisCharSet ? CharDecoder::Cp932
                                                                        : CharDecoder::Cp1252;
    reader.byteFilters = reader.kanjiTransform || reader.cgiDecode;
    reader.byteScan = (reader.charDecoder == CharDecoder::Cp932 || reader.charDecoder == CharDecoder::Utf8) &&
                      !reader.byteFilters;
}

}  // namespace

bool ResetReader(TextReader& reader, const char* path, const StyleValues& style) {
    Close(reader);
    reader.skipCtrlZ = style.SkipCtrlZ != 0;
    reader.kanjiTransform = style.KanjiTransform != 0;
    reader.cgiDecode = style.CGIDecode != 0;
    reader.byteFilters = false;
    reader.byteScan = false;
    reader.encoding = TextEncoding::Unknown;
    reader.decode = DecodeState{};
    reader.firstProblemLine = 0;
    reader.pushBack.reserve(kPushBackReserve);

    if (path == nullptr || *path == '\0') return false;
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    // A folder opens for reading on Linux but holds no text; refuse it like a missing file
    // instead of printing it as an empty document.
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return false;
    }
    reader.file.Reset(fd);
    // What the user was told belongs to one document: another one starts afresh.
    if (reader.toldDocument != path) reader.toldDocument.clear();
    reader.inputExhausted = false;
    reader.EndOfText = false;
    ChooseEncoding(reader, style, fd);
    NoteFillStart(reader);
    return true;
}

ReaderMark MarkReader(const TextReader& reader) {
    ReaderMark mark;
    if (reader.bytesTaken) {
        // Every character decoded has been taken, and lines after them straight from the
        // bytes: the reader stands where the next block would start.
        mark.fill = FillStartHere(reader);
        mark.position = mark.filled = 0;
    } else {
        mark.fill = reader.fillStart;
        mark.position = reader.position;
        mark.filled = reader.filled;
    }
    mark.inputExhausted = reader.inputExhausted;
    mark.endOfText = reader.EndOfText;
    return mark;
}

bool ResumeReader(TextReader& reader, const ReaderMark& mark, std::span<const TextChar> pushBack) {
    if (reader.file < 0 || !reader.seekable) return false;
    struct stat info;
    if (::fstat(reader.file, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const TextReader::FillStart& f = mark.fill;
    const DecodeState decodeBefore = reader.decode;
    const int64_t offsetBefore = reader.fileOffset;
    // The same bytes taken from the same state give the same characters.
    reader.fileOffset = f.rawOffset;
    reader.rawFilled = reader.rawPosition = 0;
    reader.decode = f.decode;
    reader.decoder = f.decoder;
    std::memcpy(reader.rawAhead, f.rawAhead, sizeof reader.rawAhead);
    reader.rawAheadCount = f.rawAheadCount;
    reader.fillStart = f;
    reader.bytesTaken = false;
    size_t n = 0;
    bool same = true;
    if (mark.filled > 0 || f.taken > 0 || f.atEnd) {
        if (reader.byteFilters) {
            same = FillChars(reader) || mark.filled == 0;
            n = static_cast<size_t>(reader.filled);
        } else {
            // The block's bytes again, in the pieces the reads gave them.
            const int size = ReadSize(reader);
            int64_t left = f.taken;
            while (same && left > 0) {
                const int want = static_cast<int>(std::min<int64_t>(left, size));
                uint8_t* const to = RawBuffer(reader, size);
                const ssize_t got = ReadBlock(reader, to, want);
                if (got != want) same = false;
                else n += DecodeBlock(reader, to, static_cast<size_t>(got), false, reader.chars + n);
                left -= want;
            }
            if (same && f.atEnd) n += DecodeBlock(reader, RawBuffer(reader, size), 0, true, reader.chars + n);
            reader.fillStart = f;
        }
    }
    if (!same || n != static_cast<size_t>(mark.filled) || mark.position > mark.filled) {
        reader.fileOffset = offsetBefore;
        reader.decode = decodeBefore;
        reader.decoder = KanjiDecoder{};
        reader.rawAheadCount = 0;
        reader.position = reader.filled = 0;
        NoteFillStart(reader);
        return false;
    }
    reader.filled = mark.filled;
    reader.position = mark.position;
    reader.fastLimit = 0;  // the first read goes through ReadCharFiltered
    reader.pushBack.assign(pushBack.begin(), pushBack.end());
    reader.inputExhausted = mark.inputExhausted;
    reader.EndOfText = mark.endOfText;
    return true;
}

void Close(TextReader& reader) {
    reader.file.Reset();
    reader.filled = 0;
    reader.position = 0;
    reader.fastLimit = 0;
    reader.rawFilled = reader.rawPosition = 0;
    reader.fileOffset = 0;
    reader.seekable = true;
    reader.pushBack.clear();
    reader.rawAheadCount = 0;
    reader.bytesTaken = false;
    reader.inputExhausted = true;
    reader.EndOfText = false;
    reader.decoder = KanjiDecoder{};
    reader.decode.lead = -1;
    reader.decode.carriageReturn = false;
    reader.decode.ended = false;
    reader.decode.utf8.heldCount = 0;
    reader.decode.charset = DecoderState{};
}

int ReadCharFiltered(TextReader& r) {
    if (!r.pushBack.empty()) {
        const TextChar c = r.pushBack.back();
        r.pushBack.pop_back();
        r.fastLimit = r.pushBack.empty() ? r.filled : 0;
        return static_cast<int>(c);
    }
    if (r.position >= r.filled) {
        // Never after the end of the text, whose last block may hold characters after an
        // end-of-file mark.
        if (r.inputExhausted || !FillChars(r)) {
            r.inputExhausted = true;
            r.fastLimit = 0;
            r.EndOfText = true;
            return kNoChar;
        }
    }
    r.fastLimit = r.filled;
    return static_cast<int>(r.chars[r.position++]);
}

}  // namespace lumeko
