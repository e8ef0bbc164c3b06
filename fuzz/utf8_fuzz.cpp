// libFuzzer target: the UTF-8 filter, encoding detection, the decoders of the other encodings
// and the reader reading arbitrary bytes under each encoding choice. Built only with -DLUMEKO_FUZZ=ON and clang; scripts/fuzz.sh
// builds it into build-fuzz and runs it for a fixed number of inputs.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/default_flags.h"
#include "platform/codec.h"
#include "platform/text_char.h"
#include "text/charsets.h"
#include "text/detect_encoding.h"
#include "text/reader.h"
#include "text/utf8_filter.h"

namespace {

using namespace lumeko;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "utf8_filter_fuzz: %s\n", what);
        std::abort();
    }
}

// The decoder in pieces of a size taken from the input: every call stays within its bound and
// the whole never loses track of a byte (every input byte is in a character or a raw byte).
void FuzzDecoder(const uint8_t* data, size_t size, size_t piece) {
    Utf8Decoder d;
    std::vector<TextChar> out;
    out.reserve(size);
    // Exactly the room the bound promises, in a heap block of its own so that any write beyond
    // it is caught: one block for the whole pieces, one of its own for a shorter last piece
    // and for the end.
    std::vector<TextChar> wholePiece(MaxUtf8Chars(piece));
    for (size_t at = 0;; at += piece) {
        const bool atEnd = at >= size;
        const size_t n = atEnd ? 0 : std::min(piece, size - at);
        const size_t room = MaxUtf8Chars(n);
        std::vector<TextChar> shorter(n == piece ? 0 : room);
        std::vector<TextChar>& block = n == piece ? wholePiece : shorter;
        size_t got = DecodeUtf8(d, atEnd ? nullptr : data + at, n, atEnd, block.data());
        Check(got <= room, "output beyond its bound");
        out.insert(out.end(), block.begin(), block.begin() + got);
        if (atEnd) break;
    }
    Check(d.heldCount == 0, "bytes held after the end");
    Check(d.problems.malformed <= static_cast<int64_t>(size), "more malformed bytes than bytes");
    Check(out.size() <= size, "more characters than bytes");
    // Every character is a code point (no surrogate) or a raw byte, with at most two cells.
    for (TextChar c : out) {
        const char32_t v = CharValue(c);
        Check(v <= 0x10FFFF ? !(v >= 0xD800 && v <= 0xDFFF) : IsRawByte(v), "not a character");
        Check(CharCells(c) <= 2, "more than two cells");
    }
}

// The reader over the bytes as a file, with push-back now and then. The file is one in memory
// for the run, emptied and written again for each input.
void FuzzReader(const uint8_t* data, size_t size, uint8_t flags) {
    static const int fd = memfd_create("lumeko-fuzz", MFD_CLOEXEC);
    if (fd < 0) return;
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    Check(ftruncate(fd, 0) == 0, "the text file could not be emptied");
    for (size_t at = 0; at < size;) {
        ssize_t n = pwrite(fd, data + at, size - at, static_cast<off_t>(at));
        Check(n > 0, "the text file could not be written");
        at += static_cast<size_t>(n);
    }
    StyleValues style;
    style.InputEncoding = flags % 3;
    style.CGIDecode = (flags >> 2) & 1;
    style.KanjiTransform = (flags >> 3) & 1;
    style.SkipCtrlZ = (flags >> 4) & 1;
    TextReader reader;
    reader.blockSize = 1 + (flags >> 5) * 97;
    if (ResetReader(reader, path.c_str(), style)) {
        size_t delivered = 0;
        for (size_t steps = 0; steps < 8 * size + 64; ++steps) {
            int c = ReadChar(reader);
            if (reader.EndOfText) break;
            Check(c >= 0, "a character out of range");
            if (++delivered % 7 == 0) {
                UnreadChar(reader, static_cast<TextChar>(c));
                Check(ReadChar(reader) == c, "a pushed character came back changed");
            }
            PlainCursor cursor = BeginPlain(reader);
            Check(cursor.next <= cursor.end, "a cursor running backwards");
        }
        Close(reader);
    }
}

// The decoders of the other encodings in blocks and with little room: each call within its
// bounds, every character a code point or a raw byte, and the same text however it is cut.
void FuzzCharsets(const uint8_t* data, size_t size, size_t block, size_t room) {
    std::vector<char32_t> out(room);
    for (TextEncoding e : {TextEncoding::EucJp, TextEncoding::Windows1252, TextEncoding::Iso8859_15,
                           TextEncoding::Koi8R, TextEncoding::Utf16}) {
        const std::u32string whole =
            DecodeAll(e, std::string_view(reinterpret_cast<const char*>(data), size));
        // The characters of the pieces, compared with the whole text's as they come.
        size_t matched = 0;
        DecoderState state;
        for (size_t at = 0;;) {
            const size_t end = std::min(size, at + block);
            std::span<const uint8_t> in(data + at, end - at);
            const bool last = end == size;
            do {
                const DecodeResult r = DecodeText(e, state, in, out, last);
                Check(r.consumed <= in.size() && r.produced <= out.size(), "decoder out of bounds");
                Check(r.consumed > 0 || r.produced > 0 || in.empty(), "decoder made no progress");
                for (size_t i = 0; i < r.produced; ++i, ++matched)
                    Check(matched < whole.size() && CharValue(out[i]) == whole[matched],
                          "decoder depends on where the blocks end");
                in = in.subspan(r.consumed);
                if (in.empty() && !(last && state.heldCount > 0)) break;
            } while (true);
            at = end;
            if (last) break;
        }
        Check(matched == whole.size(), "decoder depends on where the blocks end");
        for (char32_t c : whole) Check(c <= 0x10FFFF || IsRawByte(c), "decoder made no character");
    }
}

}  // namespace

// A kilobyte crosses every block size the reader is given and holds every sequence the
// decoders know many times over; the cost of an input grows with its length.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    lumeko::fuzz::DefaultFlags(argc, argv, {"-max_len=1024"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    ++data;
    --size;
    std::span<const uint8_t> bytes(data, size);
    DetectEncoding(bytes, true);
    DetectEncoding(bytes, false);
    FuzzDecoder(data, size, 1 + flags % 17);
    FuzzDecoder(data, size, size + 1);
    FuzzReader(data, size, flags);
    FuzzCharsets(data, size, 1 + flags % 7, kMaxCharsPerStep + flags % 5);
    return 0;
}
