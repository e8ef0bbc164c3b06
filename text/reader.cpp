// The text reader and its input filters: block reads, the UTF-8 filter, the end-of-file mark,
// CR LF line ends, URL decoding and the JIS/EUC to Shift-JIS decoder, with push-back in front of
// them all.
#include "text/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// UTF-8 is read in blocks whose CP932 form always fits the buffer.
constexpr int kUtf8BlockSize = static_cast<int>(kReaderBlockSize / 2 - 4);
constexpr int kUtf8RawSize = 16384;
// The buffer is topped up from the next raw block while this much of it is free.
constexpr size_t kUtf8MinRoom = 64;
static_assert(MaxUtf8Output(kUtf8BlockSize) <= kReaderBlockSize);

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
    if (r.firstProblemLine == 0 && r.utf8.problems.firstOffset >= 0)
        r.firstProblemLine = r.seekable ? LineAtOffset(r.file, r.utf8.problems.firstOffset) : 1;
}

// Reads the next block into the buffer; false at the end of the file or on a read error,
// both of which end the text.
bool FillBuffer(TextReader& r) {
    if (r.file < 0) return false;
    int size = kReaderBlockSize;
    if (size > r.blockSize) size = r.blockSize < 1 ? 1 : r.blockSize;
    if (r.utf8Blocks) {
        // The UTF-8 bytes of a block become the buffer's CP932 bytes; a block may give none
        // (a byte-order mark, a character that goes on in the next block). Tests read in small
        // blocks; otherwise the file is read 16 KiB at a time and decoded until the buffer is
        // nearly full, so that row assembly scans runs as long as Shift-JIS text gives it.
        const bool small = size < kUtf8BlockSize;
        const int rawSize = small ? size : kUtf8RawSize;
        size_t filled = 0;
        bool begun = false, lastAtEnd = false;
        int64_t start = 0;
        size_t totalTaken = 0;
        Utf8Decoder before;
        for (;;) {
            bool atEnd = false;
            if (r.utf8RawNext == r.utf8RawEnd) {
                if (r.utf8Raw.size() < static_cast<size_t>(rawSize)) r.utf8Raw.resize(rawSize);
                ssize_t n = ReadBlock(r, r.utf8Raw.data(), rawSize);
                atEnd = n <= 0;
                r.utf8RawNext = 0;
                r.utf8RawEnd = atEnd ? 0 : static_cast<size_t>(n);
            }
            const uint8_t* const raw = r.utf8Raw.data() + r.utf8RawNext;
            if (!begun) {
                // Where this buffer's UTF-8 bytes begin and the decoder before them: a page
                // checkpoint decodes the same bytes again to make the same buffer.
                begun = true;
                start = r.fileOffset - static_cast<int64_t>(r.utf8RawEnd - r.utf8RawNext);
                before = r.utf8;
            }
            size_t taken = std::min<size_t>(r.utf8RawEnd - r.utf8RawNext, size);
            if (small)
                filled += DecodeUtf8(r.utf8, r.userChars.get(), raw, taken, atEnd, r.buffer + filled);
            else
                filled += DecodeUtf8Into(r.utf8, r.userChars.get(), raw, r.utf8RawEnd - r.utf8RawNext,
                                         atEnd, r.buffer + filled, kReaderBlockSize - filled, taken);
            r.utf8RawNext += taken;
            totalTaken += taken;
            lastAtEnd = atEnd;
            NoteFirstProblem(r);
            // Done at the end, when a small block gave something, when the buffer is full
            // (bytes are left over), or nearly so.
            if (atEnd || (small && filled > 0) || r.utf8RawNext != r.utf8RawEnd ||
                (!small && kReaderBlockSize - filled < kUtf8MinRoom))
                break;
        }
        if (filled == 0) return false;
        r.position = 0;
        r.filled = static_cast<int>(filled);
        r.utf8BlockStart = start;
        r.utf8BlockTake = static_cast<int>(totalTaken);
        r.utf8BlockAtEnd = lastAtEnd;
        r.utf8BlockDecoder = before;
        return true;
    }
    ssize_t n = ReadBlock(r, r.buffer, size);
    if (n <= 0) return false;
    r.position = 0;
    r.filled = static_cast<int>(n);
    return true;
}

int RawByte(TextReader& r) {
    if (r.rawAheadCount > 0) return r.rawAhead[--r.rawAheadCount];
    if (r.inputExhausted) return kNoChar;
    if (r.position == r.filled) {
        r.position = r.filled = 0;
        if (!FillBuffer(r)) {
            r.inputExhausted = true;
            return kNoChar;
        }
    }
    return r.buffer[r.position++];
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

// The filters the encoding needs, over those the style chose.
void ChooseEncoding(TextReader& reader, const StyleValues& style, int fd) {
    reader.encoding = TextEncoding::Unknown;
    bool utf8 = false;
    switch (style.InputEncoding) {
        case kInputEncodingUtf8:
            reader.encoding = TextEncoding::Utf8;
            utf8 = true;
            break;
        case kInputEncodingDetect:
            reader.encoding = DetectedEncoding(reader, fd);
            switch (reader.encoding) {
                case TextEncoding::Utf8: utf8 = true; break;
                case TextEncoding::ShiftJis: reader.kanjiTransform = false; break;
                case TextEncoding::EucJp:
                case TextEncoding::Iso2022Jp: reader.kanjiTransform = true; break;
                case TextEncoding::Ascii:
                case TextEncoding::Unknown: break;  // as the filters say
            }
            break;
        default:
            break;
    }
    if (utf8) {
        reader.kanjiTransform = false;
        reader.utf8Blocks = !reader.cgiDecode;
        reader.utf8Stream = reader.cgiDecode;
    }
    reader.byteWise = reader.kanjiTransform || reader.utf8Stream;
}

}  // namespace

bool ResetReader(TextReader& reader, const char* path, const StyleValues& style) {
    Close(reader);
    reader.skipCtrlZ = style.SkipCtrlZ != 0;
    reader.kanjiTransform = style.KanjiTransform != 0;
    reader.cgiDecode = style.CGIDecode != 0;
    reader.utf8Blocks = reader.utf8Stream = false;
    reader.byteWise = reader.kanjiTransform;
    reader.encoding = TextEncoding::Unknown;
    reader.utf8 = Utf8Decoder{};
    reader.utf8RawNext = reader.utf8RawEnd = 0;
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
    reader.inputExhausted = false;
    reader.EndOfText = false;
    // The user-defined codes belong to one document: another file starts afresh.
    if (!reader.userChars) reader.userChars = std::make_shared<UserCharTable>();
    if (reader.userChars->document != path) {
        reader.userChars->Clear();
        reader.userChars->document = path;
    }
    ChooseEncoding(reader, style, fd);

    std::memset(reader.special, 0, sizeof reader.special);
    if (reader.byteWise) {
        std::memset(reader.special, 1, sizeof reader.special);
    } else {
        reader.special[0x0D] = 1;
        if (!reader.skipCtrlZ) reader.special[0x1A] = 1;
        if (reader.cgiDecode) reader.special['&'] = reader.special['+'] = reader.special['%'] = 1;
    }
    return true;
}

ReaderMark MarkReader(const TextReader& reader) {
    ReaderMark mark;
    if (reader.utf8Blocks && reader.filled > 0) {
        mark.utf8Block = true;
        mark.rawOffset = reader.utf8BlockStart;
        mark.utf8BlockTake = reader.utf8BlockTake;
        mark.utf8BlockAtEnd = reader.utf8BlockAtEnd;
        mark.utf8 = reader.utf8BlockDecoder;
        mark.position = reader.position;
    } else {
        // The bytes of the buffer from position on, and the UTF-8 bytes read ahead and not yet
        // decoded, are still unread in the file's terms.
        mark.rawOffset = reader.fileOffset - static_cast<int64_t>(reader.utf8RawEnd - reader.utf8RawNext) -
                         (reader.filled - reader.position);
        mark.utf8 = reader.utf8;
    }
    mark.decoder = reader.decoder;
    std::memcpy(mark.utf8Pending, reader.utf8Pending, sizeof mark.utf8Pending);
    mark.utf8PendingCount = static_cast<uint8_t>(reader.utf8PendingCount);
    mark.utf8PendingNext = static_cast<uint8_t>(reader.utf8PendingNext);
    std::memcpy(mark.rawAhead, reader.rawAhead, sizeof mark.rawAhead);
    mark.rawAheadCount = static_cast<uint8_t>(reader.rawAheadCount);
    mark.inputExhausted = reader.inputExhausted;
    mark.endOfText = reader.EndOfText;
    return mark;
}

bool ResumeReader(TextReader& reader, const ReaderMark& mark, std::span<const uint8_t> pushBack) {
    if (reader.file < 0 || !reader.seekable) return false;
    struct stat info;
    if (::fstat(reader.file, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (mark.utf8Block && !reader.utf8Blocks) return false;
    const int64_t offsetBefore = reader.fileOffset;
    reader.fileOffset = mark.rawOffset;
    reader.utf8RawNext = reader.utf8RawEnd = 0;
    reader.utf8 = mark.utf8;
    reader.position = reader.filled = 0;
    if (mark.utf8Block) {
        // The same UTF-8 bytes decoded from the same decoder give the same buffer.
        const size_t take = static_cast<size_t>(mark.utf8BlockTake);
        if (reader.utf8Raw.size() < take) reader.utf8Raw.resize(take);
        size_t got = 0;
        while (got < take) {
            ssize_t n = ReadBlock(reader, reader.utf8Raw.data() + got, static_cast<int>(take - got));
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        // The bytes of one fill give at most a buffer; decoded with the buffer's room they are
        // taken whole, or the mark does not fit this reader and the pass starts afresh.
        size_t taken = 0;
        const size_t out = got == take ? DecodeUtf8Into(reader.utf8, reader.userChars.get(),
                                                        reader.utf8Raw.data(), take,
                                                        mark.utf8BlockAtEnd, reader.buffer,
                                                        kReaderBlockSize, taken)
                                       : 0;
        if (got != take || taken != take || out < static_cast<size_t>(mark.position)) {
            reader.fileOffset = offsetBefore;
            reader.utf8 = Utf8Decoder{};
            return false;
        }
        reader.filled = static_cast<int>(out);
        reader.position = mark.position;
        reader.utf8BlockStart = mark.rawOffset;
        reader.utf8BlockTake = mark.utf8BlockTake;
        reader.utf8BlockAtEnd = mark.utf8BlockAtEnd;
        reader.utf8BlockDecoder = mark.utf8;
    }
    reader.fastLimit = 0;  // the first read goes through the filters (and refills the buffer)
    reader.pushBack.assign(pushBack.begin(), pushBack.end());
    std::memcpy(reader.utf8Pending, mark.utf8Pending, sizeof reader.utf8Pending);
    reader.utf8PendingCount = mark.utf8PendingCount;
    reader.utf8PendingNext = mark.utf8PendingNext;
    std::memcpy(reader.rawAhead, mark.rawAhead, sizeof reader.rawAhead);
    reader.rawAheadCount = mark.rawAheadCount;
    reader.inputExhausted = mark.inputExhausted;
    reader.EndOfText = mark.endOfText;
    reader.decoder = mark.decoder;
    return true;
}

void Close(TextReader& reader) {
    reader.file.Reset();
    reader.filled = 0;
    reader.position = 0;
    reader.fastLimit = 0;
    reader.fileOffset = 0;
    reader.seekable = true;
    reader.pushBack.clear();
    reader.rawAheadCount = 0;
    reader.inputExhausted = true;
    reader.EndOfText = false;
    reader.decoder = KanjiDecoder{};
    reader.utf8PendingCount = reader.utf8PendingNext = 0;
}

namespace {

// The first of the bytes a decoded character gave; the others come next.
int QueueDecoded(TextReader& r, const uint8_t* bytes, size_t count) {
    r.utf8PendingCount = static_cast<int>(count - 1);
    r.utf8PendingNext = 0;
    std::memcpy(r.utf8Pending, bytes + 1, count - 1);
    return bytes[0];
}

int ReadThroughFilters(TextReader& r) {
    if (!r.pushBack.empty()) {
        uint8_t b = r.pushBack.back();
        r.pushBack.pop_back();
        return b;
    }
    if (r.kanjiTransform && r.decoder.pendingSecond >= 0) {
        int b = r.decoder.pendingSecond;
        r.decoder.pendingSecond = -1;
        return b;
    }
    if (r.utf8PendingNext < r.utf8PendingCount) return r.utf8Pending[r.utf8PendingNext++];
    for (;;) {
        int b = RawByte(r);
        if (b < 0 && r.utf8Stream) {
            // The bytes of a UTF-8 character cut by the end of the text.
            uint8_t out[MaxUtf8Output(0)];
            size_t n = DecodeUtf8(r.utf8, r.userChars.get(), nullptr, 0, true, out);
            NoteFirstProblem(r);
            if (n > 0) return QueueDecoded(r, out, n);
        }
        if (b < 0) {
            // A character the decoder holds incomplete (an EUC lead byte, a half-read escape)
            // has no Shift-JIS form and ends with the text.
            r.EndOfText = true;
            return kNoChar;
        }
        if (b == 0x1A && !r.skipCtrlZ) {
            // The end-of-file mark: nothing after it is read.
            r.inputExhausted = true;
            r.rawAheadCount = 0;
            r.EndOfText = true;
            return kNoChar;
        }
        if (b == 0x0D) {
            int next = RawByte(r);
            if (next == 0x0A) return 0x0A;
            ReturnRawByte(r, next);
            return 0x0D;
        }
        if (r.cgiDecode) {
            if (b == '&') return 0x0A;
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
                        if (b == 0x0D) continue;  // %0D%0A is one line end
                        if (b == 0x0A) return 0x0A;
                    }
                }
            }
        }
        if (r.utf8Stream) {
            uint8_t one = static_cast<uint8_t>(b);
            uint8_t out[MaxUtf8Output(1)];
            size_t n = DecodeUtf8(r.utf8, r.userChars.get(), &one, 1, false, out);
            NoteFirstProblem(r);
            if (n == 0) continue;  // the character goes on
            return QueueDecoded(r, out, n);
        }
        if (!r.kanjiTransform) return b;
        int out = DecodeKanji(r.decoder, static_cast<uint8_t>(b));
        if (out >= 0) return out;
    }
}

}  // namespace

int ReadCharFiltered(TextReader& r) {
    int c = ReadThroughFilters(r);
    // Let ReadChar take the following bytes straight from the buffer again once nothing is
    // waiting in front of them; never after the end of the text, whose buffer may still hold
    // the bytes after an end-of-file mark.
    r.fastLimit = r.pushBack.empty() && r.rawAheadCount == 0 && !r.inputExhausted ? r.filled : 0;
    return c;
}

}  // namespace lumeko
