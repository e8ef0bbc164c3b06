// The PDF writer: objects go to the file as they are finished (pages at their end, fonts and
// the page tree at the end of the document), so only the page being drawn is held in memory.
#include "platform/pdf/pdf_writer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <tuple>
#include <utility>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <libdeflate.h>

#include "platform/utf8.h"
#include "platform/write_all.h"

namespace lumeko::pdf {
namespace {

// Pending output is handed to the file once it reaches this size, 1 MiB. Emit appends first and
// tests afterwards, so the buffer can go past it by the length of the last piece.
constexpr size_t kFlushAt = 1 << 20;
// Character codes: the first 127 characters of a font drawn (mostly the commonest: kana,
// blanks, punctuation) take one byte, the others two, 0x8000 and up. Page text then deflates
// to an eighth less than with two bytes for every character.
constexpr uint32_t kShortCodes = 128;
// The highest CID that still has a code: 128 + 0x7FFF = 32895, which CodeOf turns into 0x8000 +
// 32767 = 0xFFFF, the end of the two-byte range. It also fits the uint16_t in which CIDs are kept.
constexpr uint32_t kMaxCid = kShortCodes + 0x7FFF;

// Written both inside the encoding CMap and in that stream's dictionary; the two must name the
// same CMap.
constexpr char kEncodingName[] = "Lumeko-Short-H";
// Shared by the encoding CMap and each ToUnicode map. The first byte alone tells a reader the
// length of a code: up to 7F it stands alone, from 80 a second byte follows. CodeOf must stay
// within these ranges, or page text would be split at the wrong bytes.
constexpr char kCodeSpace[] = "2 begincodespacerange\n<00> <7F>\n<8000> <FFFF>\nendcodespacerange\n";

// The longest int64_t takes 20 characters with its sign, so the buffer cannot run out.
void AppendInt(std::string& out, int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// PDF numbers have no exponent: fixed notation, at most four decimals, no trailing zeros.
void AppendNum(std::string& out, double v) {
    // NaN and infinity have no PDF spelling, so they become 0 and the content stream stays
    // readable.
    if (!std::isfinite(v)) v = 0;
    double rounded = std::round(v);
    // The tolerance is half of the fourth decimal, so whatever would print as .0000 leaves here as
    // an integer: 2.00001 gives "2", and -0.00001 gives "0", not "-0". The upper bound keeps the
    // cast within int64_t.
    if (std::abs(v - rounded) < 5e-5 && std::abs(rounded) < 9e15) {
        AppendInt(out, static_cast<int64_t>(rounded));
        return;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    char* end = r.ptr;
    while (end > buf && end[-1] == '0') --end;
    // With the zeros gone a point may be left at the end and goes too. A scale of 0.12 is printed
    // as "0.1200" and comes out as "0.12".
    if (end > buf && end[-1] == '.') --end;
    out.append(buf, end);
}

// Writes the low 16 bits only, high digit first; callers pass UTF-16 units or two-byte character
// codes.
void AppendHex4(std::string& out, unsigned v) {
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(v >> 12) & 15];
    out += digits[(v >> 8) & 15];
    out += digits[(v >> 4) & 15];
    out += digits[v & 15];
}

// The character code that stands for a CID in page text: one byte below kShortCodes, else
// two bytes from 0x8000 up.
uint32_t CodeOf(uint32_t cid) { return cid < kShortCodes ? cid : 0x8000 + (cid - kShortCodes); }

// A CID's character code in hex, two digits or four as the code has bytes.
void AppendCode(std::string& out, uint32_t cid) {
    uint32_t code = CodeOf(cid);
    if (cid < kShortCodes) {
        // Codes here are below 0x80, so two digits hold them. The digit count matters in a CMap,
        // where <05> and <0005> are codes of different lengths.
        static const char digits[] = "0123456789ABCDEF";
        out += digits[code >> 4];
        out += digits[code & 15];
    } else {
        AppendHex4(out, code);
    }
}

// UTF-8 to UTF-16; a byte that does not begin a valid sequence stands for U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    while (!s.empty()) {
        // The loop ends only because each decoded character removes at least one byte; the decoder
        // must not report a length of 0 for a non-empty string.
        Utf8Char c = DecodeUtf8Char(s);
        s.remove_prefix(c.length);
        // Characters beyond the 16-bit range become a surrogate pair. U+1F600 leaves 0xF600 after
        // the subtraction, so the high half is D800 + 3D = D83D and the low half DC00 + 200 =
        // DE00.
        if (c.code >= 0x10000) {
            char32_t v = c.code - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(c.code);
        }
    }
    return out;
}

// A text string of the document information: UTF-16BE with its byte-order mark, in hex.
std::string TextString(std::string_view utf8) {
    // Hex digits need no escaping, so a title with brackets or backslashes cannot end the string
    // early.
    std::string out = "<FEFF";
    for (char16_t c : Utf8ToUtf16(utf8)) AppendHex4(out, c);
    out += '>';
    return out;
}

// Gives the date as a PDF string with its parentheses, in UTC as the closing Z says. A time that
// gmtime_r cannot express falls back to the start of 1970.
std::string PdfDate(int64_t t) {
    time_t tt = static_cast<time_t>(t);
    struct tm tm {};
    if (!gmtime_r(&tt, &tm)) return "(D:19700101000000Z)";
    char buf[40];
    std::snprintf(buf, sizeof buf, "(D:%04d%02d%02d%02d%02d%02dZ)", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// A name object's characters: the printable ASCII a name may hold without escapes.
std::string NameChars(std::string_view s) {
    std::string out;
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Bytes outside printable ASCII, blanks and PDF delimiters are dropped, not replaced: "MS
        // Gothic" becomes "MSGothic". A name made only of non-ASCII bytes ends up empty and takes
        // the fallback below, since a font needs some name.
        if (c > 0x20 && c < 0x7F && !std::strchr("()<>[]{}/%#", c)) out += ch;
    }
    return out.empty() ? std::string("Font") : out;
}

uint16_t Be16(const char* p) {
    return static_cast<uint16_t>((static_cast<unsigned char>(p[0]) << 8) | static_cast<unsigned char>(p[1]));
}
uint32_t Be32(const char* p) { return uint32_t{Be16(p)} << 16 | Be16(p + 2); }

// The tags of an sfnt's table directory (empty when the bytes are no single font file).
std::vector<uint32_t> TableTags(std::string_view sfnt) {
    std::vector<uint32_t> tags;
    if (sfnt.size() < 12) return tags;
    const uint32_t version = Be32(sfnt.data());
    if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565 /* true */)
        return tags;
    const size_t count = Be16(sfnt.data() + 4);
    if (sfnt.size() < 12 + 16 * count) return tags;
    for (size_t i = 0; i < count; ++i) tags.push_back(Be32(sfnt.data() + 12 + 16 * i));
    return tags;
}

// The CIDs of the glyphs of a CFF font program, by glyph index: its charset's for a CID-keyed
// font (whose glyphs a PDF selects by those CIDs), the glyph index itself for a name-keyed one.
// Empty when the program cannot be read.
class CffReader {
public:
    explicit CffReader(std::string_view cff) : d_(cff) {}

    std::vector<uint32_t> CidsByGlyph(bool* cidKeyedFont = nullptr) {
        if (d_.size() < 4) return {};
        size_t at = static_cast<uint8_t>(d_[2]);  // header size
        std::string_view topDicts;
        if (!Index(at, nullptr) || !Index(at, &topDicts)) return {};
        bool cidKeyed = false;
        int64_t charset = 0, charStrings = -1;
        std::vector<int64_t> operands;
        for (size_t i = 0; i < topDicts.size();) {
            uint8_t b = static_cast<uint8_t>(topDicts[i]);
            if (b <= 21) {
                int op = b;
                if (b == 12) {
                    if (i + 1 >= topDicts.size()) return {};
                    op = 1200 + static_cast<uint8_t>(topDicts[i + 1]);
                    i += 2;
                } else {
                    ++i;
                }
                if (op == 1230) cidKeyed = true;  // ROS
                if (op == 15 && !operands.empty()) charset = operands.back();
                if (op == 17 && !operands.empty()) charStrings = operands.back();
                operands.clear();
            } else if (!Operand(topDicts, i, operands)) {
                return {};
            }
        }
        if (charStrings < 0 || static_cast<size_t>(charStrings) >= d_.size()) return {};
        size_t glyphsAt = static_cast<size_t>(charStrings);
        const size_t glyphs = Count(glyphsAt);
        std::vector<uint32_t> cids(glyphs);
        for (size_t g = 0; g < glyphs; ++g) cids[g] = static_cast<uint32_t>(g);
        if (cidKeyedFont) *cidKeyedFont = cidKeyed;
        if (!cidKeyed) return cids;
        if (charset <= 2 || static_cast<size_t>(charset) >= d_.size()) return {};
        size_t c = static_cast<size_t>(charset);
        const uint8_t format = static_cast<uint8_t>(d_[c++]);
        size_t g = 1;
        while (g < glyphs) {
            if (format == 0) {
                if (c + 2 > d_.size()) return {};
                cids[g++] = Be16(d_.data() + c);
                c += 2;
            } else if (format == 1 || format == 2) {
                const size_t rangeSize = format == 1 ? 3 : 4;
                if (c + rangeSize > d_.size()) return {};
                uint32_t first = Be16(d_.data() + c);
                uint32_t left = format == 1 ? static_cast<uint8_t>(d_[c + 2]) : Be16(d_.data() + c + 2);
                c += rangeSize;
                for (uint32_t k = 0; k <= left && g < glyphs; ++k) cids[g++] = first + k;
            } else {
                return {};
            }
        }
        return cids;
    }

private:
    // The number of entries of the INDEX at `at` (0 when it cannot be read).
    size_t Count(size_t at) const { return at + 2 <= d_.size() ? Be16(d_.data() + at) : 0; }

    // Reads the INDEX at `at` and moves past it; its first entry in *first when asked.
    bool Index(size_t& at, std::string_view* first) const {
        if (at + 2 > d_.size()) return false;
        const size_t count = Be16(d_.data() + at);
        if (count == 0) {
            at += 2;
            return first == nullptr;
        }
        if (at + 3 > d_.size()) return false;
        const size_t offSize = static_cast<uint8_t>(d_[at + 2]);
        if (offSize < 1 || offSize > 4) return false;
        const size_t offsets = at + 3;
        if (offsets + (count + 1) * offSize > d_.size()) return false;
        auto offset = [&](size_t i) {
            size_t v = 0;
            for (size_t k = 0; k < offSize; ++k) v = v << 8 | static_cast<uint8_t>(d_[offsets + i * offSize + k]);
            return v;
        };
        const size_t base = offsets + (count + 1) * offSize - 1;
        const size_t end = base + offset(count);
        if (end > d_.size() || offset(0) < 1 || offset(1) < offset(0) || base + offset(1) > end) return false;
        if (first) *first = d_.substr(base + offset(0), offset(1) - offset(0));
        at = end;
        return true;
    }

    // One operand of a DICT (reals are kept as 0: no operator read here takes one).
    static bool Operand(std::string_view dict, size_t& i, std::vector<int64_t>& operands) {
        auto byte = [&](size_t k) { return static_cast<uint8_t>(dict[k]); };
        const uint8_t b = byte(i);
        if (b == 28) {
            if (i + 3 > dict.size()) return false;
            operands.push_back(static_cast<int16_t>(Be16(dict.data() + i + 1)));
            i += 3;
        } else if (b == 29) {
            if (i + 5 > dict.size()) return false;
            operands.push_back(static_cast<int32_t>(Be32(dict.data() + i + 1)));
            i += 5;
        } else if (b == 30) {
            for (++i; i < dict.size(); ++i)
                if ((byte(i) & 0x0F) == 0x0F || (byte(i) >> 4) == 0x0F) break;
            if (i >= dict.size()) return false;
            ++i;
            operands.push_back(0);
        } else if (b >= 32 && b <= 246) {
            operands.push_back(int64_t{b} - 139);
            ++i;
        } else if (b >= 247 && b <= 254) {
            if (i + 2 > dict.size()) return false;
            const int64_t w = byte(i + 1);
            operands.push_back(b <= 250 ? (int64_t{b} - 247) * 256 + w + 108 : -(int64_t{b} - 251) * 256 - w - 108);
            i += 2;
        } else {
            return false;  // reserved bytes: not a DICT this reader knows
        }
        return true;
    }

    std::string_view d_;
};

}  // namespace

Outlines OutlinesOf(std::string_view sfnt) {
    bool glyf = false, loca = false, cff = false;
    for (uint32_t tag : TableTags(sfnt)) {
        glyf |= tag == HB_TAG('g', 'l', 'y', 'f');
        loca |= tag == HB_TAG('l', 'o', 'c', 'a');
        cff |= tag == HB_TAG('C', 'F', 'F', ' ');
    }
    if (glyf && loca) return Outlines::TrueType;
    if (cff) return Outlines::Cff;
    return Outlines::Other;
}

int64_t DocumentTime() {
    if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH"); fixed && *fixed) {
        char* end = nullptr;
        // strtoll reports overflow through errno but does not clear it on success, so an old error
        // must be removed first. The whole value has to be a number: "123abc" leaves end on the
        // 'a' and the clock is used instead.
        errno = 0;
        long long v = std::strtoll(fixed, &end, 10);
        if (errno == 0 && end && *end == '\0' && v >= 0) return v;
    }
    return static_cast<int64_t>(std::time(nullptr));
}

FontBytes FontBytesOf(std::shared_ptr<const std::string> bytes) {
    if (!bytes) return nullptr;
    struct Held {
        std::shared_ptr<const std::string> string;
        std::string_view view;
    };
    auto held = std::make_shared<Held>(Held{bytes, *bytes});
    return FontBytes(held, &held->view);
}

struct Writer::Font {
    FontBytes bytes;
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    std::string name;
    unsigned upem = 1000;
    uint32_t glyphCount = 0;
    bool cff = false;  // CFF outlines (else TrueType)
    // Character codes (CIDs) are handed out as glyphs are drawn: one per glyph and character
    // it was drawn for, so that two characters drawn with one glyph each extract as themselves.
    struct Cid {
        uint32_t glyph;
        char32_t code;  // 0: none
        int width;      // the glyph's advance in thousandths of the em
        int asked;      // the width it was asked for, -1 for the glyph's own
    };
    std::vector<Cid> cids{Cid{0, 0, 0, 0}};
    std::vector<uint16_t> cidOfGlyph;  // the first CID of each glyph, 0 none
    // The further CIDs of a glyph, by (glyph, character, width).
    std::map<std::tuple<uint32_t, char32_t, int>, uint16_t> otherCids;
    int object = 0;  // the Type0 font object, once written

    // Runs before the members are released, so the font bytes are still there while the blob goes.
    // A font rejected by AddFont may still have a null hb_font_t, which HarfBuzz's destroy
    // functions accept.
    ~Font() {
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }

    // The CID of a glyph drawn for `code`, `width` thousandths of the em wide (-1: its own):
    // mostly the glyph's first, else one of its others or a new one.
    uint16_t CidFor(uint32_t glyph, char32_t code, int width = -1) {
        if (glyph >= glyphCount) [[unlikely]]
            glyph = 0;
        const uint16_t first = cidOfGlyph[glyph];
        if (first != 0 && cids[first].asked == width && cids[first].code == code) [[likely]]
            return first;
        return OtherCidFor(glyph, first, code, width);
    }

    [[gnu::noinline]] uint16_t OtherCidFor(uint32_t glyph, uint16_t first, char32_t code, int width) {
        if (first != 0) {
            auto found = otherCids.find(std::make_tuple(glyph, code, width));
            if (found != otherCids.end()) return found->second;
        }
        if (cids.size() > kMaxCid) return first;  // a full font keeps drawing, if not exactly
        uint16_t cid = static_cast<uint16_t>(cids.size());
        const int own = static_cast<int>(std::lround(hb_font_get_glyph_h_advance(font, glyph) * 1000.0 / upem));
        cids.push_back({glyph, code, width < 0 ? own : width, width});
        if (first == 0)
            cidOfGlyph[glyph] = cid;
        else
            otherCids.emplace(std::make_tuple(glyph, code, width), cid);
        return cid;
    }
};

Writer::Writer(int fd, int dpi, DocumentInfo info, int level)
    : fd_(fd), dpi_(dpi > 0 ? dpi : 600), info_(std::move(info)), level_(std::clamp(level, 1, 12)) {
    // Without a compressor the error is kept and Finish will return false; WriteStream meanwhile
    // stores data uncompressed, so the drawing calls need no check of their own.
    compressor_ = libdeflate_alloc_compressor(level_);
    if (!compressor_) Fail("out of memory");
    // These numbers are reserved before anything is written so that each page can name its parent
    // (2) and resources (3) at once, though both are written only in Finish. NewObject therefore
    // starts at 5.
    xref_.assign(5, XrefEntry{});  // 0 unused; 1 catalog, 2 page tree, 3 resources, 4 information
    out_.reserve(kFlushAt + 65536);
    content_.reserve(65536);
    // The four bytes above 127 in the second line mark the file as binary for tools that would
    // otherwise treat it as text.
    Emit("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
}

// Does not flush: whatever is still in the buffer is lost unless Finish was called.
Writer::~Writer() {
    if (compressor_) libdeflate_free_compressor(static_cast<libdeflate_compressor*>(compressor_));
}

void Writer::Fail(std::string why) {
    // The first error is kept, as later ones are often just its consequences.
    if (error_.empty()) error_ = std::move(why);
}

void Writer::Emit(std::string_view bytes) {
    out_.append(bytes);
    if (out_.size() >= kFlushAt) Flush();
}

void Writer::Flush() {
    if (error_.empty() && !WriteAll(fd_, out_.data(), out_.size()))
        Fail(std::string("cannot write the PDF file: ") + std::strerror(errno));
    // The offset moves on and the buffer is emptied even after a failed write. Object offsets stay
    // consistent and memory does not grow while the caller goes on drawing; the failure shows in
    // Finish and Error.
    offset_ += out_.size();
    out_.clear();
}

// Only reserves a number. The object's place is filled in later, by BeginObject for one written
// directly or by FlushPacked for a packed one.
int Writer::NewObject() {
    xref_.push_back(XrefEntry{});
    return static_cast<int>(xref_.size() - 1);
}

void Writer::BeginObject(int number) {
    // The position must be taken before the header is emitted: Emit may flush, and the
    // cross-reference has to point at the object number itself.
    xref_[static_cast<size_t>(number)] = {1, offset_ + out_.size(), 0};
    std::string head;
    AppendInt(head, number);
    head += " 0 obj\n";
    Emit(head);
}

void Writer::EndObject() { Emit("\nendobj\n"); }

// Queues an object for the next object stream, without the "obj" wrapper. Only for non-stream
// objects, because PDF does not allow a stream inside an object stream; those go through
// WriteStream. The newline keeps neighbouring bodies apart.
void Writer::PutObject(int number, std::string_view body) {
    packedNumbers_.push_back(number);
    packedOffsets_.push_back(packed_.size());
    packed_.append(body);
    packed_ += '\n';
    if (packedNumbers_.size() >= kObjectsPerStream) FlushPacked();
}

void Writer::FlushPacked() {
    if (packedNumbers_.empty()) return;
    // Dictionaries go into compressed object streams: pages, fonts and the page tree cost a
    // few bytes each instead of a line of text and a cross-reference entry.
    int stream = NewObject();
    // Pairs of object number and offset, the offsets counted from the first body. Objects 6 and 8
    // with a 50-byte first body give "6 0 8 51 ", the 51 including the newline, so /N is 2 and
    // /First is 9.
    std::string index;
    for (size_t i = 0; i < packedNumbers_.size(); ++i) {
        AppendInt(index, packedNumbers_[i]);
        index += ' ';
        AppendInt(index, static_cast<int64_t>(packedOffsets_[i]));
        index += ' ';
        xref_[static_cast<size_t>(packedNumbers_[i])] = {2, static_cast<uint64_t>(stream), static_cast<uint32_t>(i)};
    }
    std::string dict = "/Type /ObjStm /N ";
    AppendInt(dict, static_cast<int64_t>(packedNumbers_.size()));
    dict += " /First ";
    // Taken before the bodies are appended, while the index is still alone in the string.
    AppendInt(dict, static_cast<int64_t>(index.size()));
    index += packed_;
    WriteStream(stream, dict, index, true);
    packedNumbers_.clear();
    packedOffsets_.clear();
    packed_.clear();
}

// Writes a complete stream object straight to the output. It must not be called between
// BeginObject and EndObject of another object, but is fine while a dictionary is being put
// together in a local string.
void Writer::WriteStream(int number, std::string_view dict, std::string_view data, bool compress) {
    std::string_view body = data;
    if (compress && compressor_) {
        auto* c = static_cast<libdeflate_compressor*>(compressor_);
        // The bound is the most the compressed form can take, so the call has room for any input.
        // The buffer is a member and keeps its memory between pages; body points into it until the
        // Emit below.
        compressed_.resize(libdeflate_zlib_compress_bound(c, data.size()));
        size_t n = libdeflate_zlib_compress(c, data.data(), data.size(), compressed_.data(),
                                            compressed_.size());
        // Zero means the compressor gave no result; body then still refers to the raw data, and
        // the filter entry is left out to match.
        if (n == 0) {
            compress = false;
        } else {
            body = std::string_view(compressed_.data(), n);
        }
    } else {
        compress = false;
    }
    BeginObject(number);
    std::string head = "<< /Length ";
    AppendInt(head, static_cast<int64_t>(body.size()));
    if (compress) head += " /Filter /FlateDecode";
    if (!dict.empty()) {
        head += ' ';
        head += dict;
    }
    head += " >>\nstream\n";
    Emit(head);
    Emit(body);
    Emit("\nendstream");
    EndObject();
}

int Writer::AddFont(FontBytes sfnt, std::string_view name) {
    if (!sfnt || sfnt->size() < 12) return -1;
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i]->bytes->data() == sfnt->data()) return static_cast<int>(i);
    const Outlines outlines = OutlinesOf(*sfnt);
    if (outlines == Outlines::Other) return -1;
    auto font = std::make_unique<Font>();
    font->bytes = sfnt;
    font->cff = outlines == Outlines::Cff;
    font->blob = hb_blob_create(sfnt->data(), static_cast<unsigned>(sfnt->size()),
                                HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    font->face = hb_face_create(font->blob, 0);
    font->glyphCount = hb_face_get_glyph_count(font->face);
    font->upem = hb_face_get_upem(font->face);
    if (font->glyphCount == 0 || font->upem == 0) return -1;
    font->font = hb_font_create(font->face);
    font->cidOfGlyph.assign(font->glyphCount, 0);
    char ps[128];
    unsigned psLen = sizeof ps;
    if (hb_ot_name_get_utf8(font->face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &psLen,
                            ps) > 0)
        font->name = NameChars(std::string_view(ps, psLen));
    else
        font->name = NameChars(name);
    fonts_.push_back(std::move(font));
    return static_cast<int>(fonts_.size() - 1);
}

int Writer::GlyphAdvance(int font, uint32_t glyph) const {
    if (font < 0 || static_cast<size_t>(font) >= fonts_.size()) return 0;
    // HarfBuzz scales a new font to its units per em, and the scale is not changed here, so the
    // result is in font units.
    return hb_font_get_glyph_h_advance(fonts_[static_cast<size_t>(font)]->font, glyph);
}

int Writer::UnitsPerEm(int font) const {
    if (font < 0 || static_cast<size_t>(font) >= fonts_.size()) return 0;
    return static_cast<int>(fonts_[static_cast<size_t>(font)]->upem);
}

void Writer::BeginPage(double width, double height) {
    if (inPage_) EndPage();
    inPage_ = true;
    pageWidth_ = std::isfinite(width) ? std::max(1.0, width) : 1.0;
    pageHeight_ = std::isfinite(height) ? std::max(1.0, height) : 1.0;
    content_.clear();
    clipped_ = false;
    inText_ = false;
    ForgetGraphicsState();
    // Device units with y downwards; round ends and joins for every line, as the pens have.
    double scale = 72.0 / dpi_;
    AppendNum(content_, scale);
    content_ += " 0 0 ";
    AppendNum(content_, -scale);
    content_ += " 0 ";
    AppendNum(content_, pageHeight_ * scale);
    content_ += " cm 1 J 1 j\n";
}

// Rectangles and text share this one fill colour, which is why Text asks for black before each
// run.
void Writer::ApplyFill(int grey) {
    if (grey == fillGrey_) return;
    fillGrey_ = grey;
    AppendNum(content_, grey / 255.0);
    content_ += " g\n";
}

void Writer::ApplyLineWidth(double width) {
    if (width == lineWidth_) return;
    lineWidth_ = width;
    AppendNum(content_, width);
    content_ += " w\n";
}

void Writer::Text(int fontIndex, double size, int64_t x, int64_t y, const RunGlyph* glyphs,
                  size_t count, double slant, double stroke) {
    if (!inPage_ || count == 0 || fontIndex < 0 || static_cast<size_t>(fontIndex) >= fonts_.size() ||
        !(size > 0))
        return;
    Font& font = *fonts_[static_cast<size_t>(fontIndex)];
    ApplyFill(0);
    const int render = stroke > 0 ? 2 : 0;
    if (render == 2) ApplyLineWidth(stroke);
    if (!inText_) {
        content_ += "BT\n";
        inText_ = true;
        textPlaced_ = false;
    }
    if (render != textRender_) {
        content_ += render == 2 ? "2 Tr\n" : "0 Tr\n";
        textRender_ = render;
    }
    if (fontIndex != textFont_ || size != textSize_) {
        content_ += "/F";
        AppendInt(content_, fontIndex + 1);
        content_ += ' ';
        AppendNum(content_, size);
        content_ += " Tf\n";
        textFont_ = fontIndex;
        textSize_ = size;
    }
    // The run's origin: a move from the run before when the glyphs stand upright (the line
    // matrix flips y), else a text matrix of its own.
    if (textPlaced_ && slant == 0) {
        AppendInt(content_, x - textX_);
        content_ += ' ';
        AppendInt(content_, textY_ - y);
        content_ += " Td\n";
    } else {
        content_ += "1 0 ";
        if (slant != 0) {
            AppendNum(content_, slant);
            content_ += ' ';
        } else {
            content_ += "0 ";
        }
        content_ += "-1 ";
        AppendInt(content_, x);
        content_ += ' ';
        AppendInt(content_, y);
        content_ += " Tm\n";
    }
    // A leaned run's matrix is no base for a move: the next run sets its own.
    textPlaced_ = slant == 0;
    textX_ = x;
    textY_ = y;
    // One string for the run; a glyph whose place differs from where the previous glyph's
    // advance leaves the pen gets an adjustment in thousandths of the em before it. Written
    // straight into the page's content: a glyph takes at most an adjustment and two escaped
    // bytes.
    constexpr size_t kMostPerGlyph = 2 + 20 + 4;
    // Into a buffer of its own first (grown, never shrunk), since only its end tells whether
    // the run is one string or an array.
    if (run_.size() < 2 + count * kMostPerGlyph + 8) run_.resize(2 + count * kMostPerGlyph + 8);
    char* out = run_.data();
    *out++ = '[';
    *out++ = '(';
    auto put = [&out](char b) {
        if (b == '(' || b == ')' || b == '\\') [[unlikely]] {
            *out++ = '\\';
            *out++ = b;
        } else if (b == '\r') [[unlikely]] {
            *out++ = '\\';
            *out++ = 'r';
        } else {
            *out++ = b;
        }
    };
    bool adjusted = false;
    double pen = 0;
    const double unit = size / 1000.0;
    for (size_t i = 0; i < count; ++i) {
        const RunGlyph& g = glyphs[i];
        double diff = pen - double(g.x);
        if (std::abs(diff) > 1e-6) {
            int64_t adjust = std::llround(diff / unit);
            if (adjust != 0) {
                *out++ = ')';
                out = std::to_chars(out, out + 20, adjust).ptr;
                *out++ = '(';
                pen -= double(adjust) * unit;
                adjusted = true;
            }
        }
        const int width = g.advance >= 0 ? static_cast<int>(std::min<int64_t>(std::llround(double(g.advance) / unit), 1 << 20)) : -1;
        const uint16_t cid = font.CidFor(g.glyph, g.code, width);
        if (cid < kShortCodes) {
            put(static_cast<char>(cid));
        } else {
            const uint32_t code = CodeOf(cid);
            *out++ = static_cast<char>(code >> 8);  // 0x80 and up: never escaped
            put(static_cast<char>(code & 0xFF));
        }
        pen += font.cids[cid].width * unit;
    }
    const std::string_view run(run_.data(), static_cast<size_t>(out - run_.data()));
    if (adjusted) {
        content_ += run;
        content_ += ")] TJ\n";
    } else {
        content_ += run.substr(1);  // a single string: Tj
        content_ += ") Tj\n";
    }
}

void Writer::EndText() {
    if (!inText_) return;
    content_ += "ET\n";
    inText_ = false;
}

void Writer::Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, double width) {
    if (!inPage_) return;
    EndText();
    ApplyLineWidth(std::max(0.0, width));
    AppendInt(content_, x1);
    content_ += ' ';
    AppendInt(content_, y1);
    content_ += " m ";
    AppendInt(content_, x2);
    content_ += ' ';
    AppendInt(content_, y2);
    content_ += " l S\n";
}

// Appends a closed path without painting it; the caller adds the operator. Rectangle fills or
// strokes it, SetClip clips with it. Either radius at zero gives a plain rectangle. Otherwise the
// path runs from the left end of the top edge through the right, bottom and left sides.
void Writer::PathRect(double l, double t, double r, double b, double rx, double ry) {
    auto pt = [&](double x, double y) {
        AppendNum(content_, x);
        content_ += ' ';
        AppendNum(content_, y);
        content_ += ' ';
    };
    if (rx <= 0 || ry <= 0) {
        pt(l, t);
        pt(r - l, b - t);
        content_ += "re ";
        return;
    }
    // How far each control point lies from the start of the curve towards the corner, as a share
    // of the radius. With rx = 10 the top edge ends at r - 10 and the first control point is at
    // about r - 4.48.
    const double k = 0.5522847498;
    pt(l + rx, t);
    content_ += "m ";
    pt(r - rx, t);
    content_ += "l ";
    pt(r - rx + k * rx, t);
    pt(r, t + ry - k * ry);
    pt(r, t + ry);
    content_ += "c ";
    pt(r, b - ry);
    content_ += "l ";
    pt(r, b - ry + k * ry);
    pt(r - rx + k * rx, b);
    pt(r - rx, b);
    content_ += "c ";
    pt(l + rx, b);
    content_ += "l ";
    pt(l + rx - k * rx, b);
    pt(l, b - ry + k * ry);
    pt(l, b - ry);
    content_ += "c ";
    pt(l, t + ry);
    content_ += "l ";
    pt(l, t + ry - k * ry);
    pt(l + rx - k * rx, t);
    pt(l + rx, t);
    content_ += "c h ";
}

void Writer::Rectangle(int64_t left, int64_t top, int64_t right, int64_t bottom, double width,
                       int fillGrey, double rx, double ry) {
    if (!inPage_) return;
    EndText();
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    bool stroke = width >= 0;
    bool fill = fillGrey != kNoFill;
    if (!stroke && !fill) return;
    if (fill) ApplyFill(std::clamp(fillGrey, 0, 255));
    if (stroke) ApplyLineWidth(width);
    PathRect(double(left), double(top), double(right), double(bottom), rx, ry);
    content_ += fill && stroke ? "B\n" : fill ? "f\n" : "S\n";
}

void Writer::SetClip(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    if (!inPage_) return;
    EndText();
    ClearClip();
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    content_ += "q ";
    PathRect(double(left), double(top), double(right), double(bottom), 0, 0);
    content_ += "W n\n";
    clipped_ = true;
}

void Writer::ForgetGraphicsState() {
    fillGrey_ = 0;
    lineWidth_ = 1;
    textFont_ = -1;
    textSize_ = 0;
    textRender_ = 0;
}

void Writer::ClearClip() {
    if (!inPage_ || !clipped_) return;
    EndText();
    // Leaving the clipped state gives back the graphics state from before it.
    content_ += "Q\n";
    clipped_ = false;
    ForgetGraphicsState();
}

void Writer::EndPage() {
    if (!inPage_) return;
    EndText();
    ClearClip();
    inPage_ = false;
    int contents = NewObject();
    WriteStream(contents, "", content_, true);
    int page = NewObject();
    std::string dict = "<< /Type /Page /Parent 2 0 R /Resources 3 0 R /MediaBox [0 0 ";
    double scale = 72.0 / dpi_;
    AppendNum(dict, pageWidth_ * scale);
    dict += ' ';
    AppendNum(dict, pageHeight_ * scale);
    dict += "] /Contents ";
    AppendInt(dict, contents);
    dict += " 0 R >>";
    PutObject(page, dict);
    pageObjects_.push_back(page);
}

void Writer::WriteFont(Font& font) {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) return Fail("out of memory");
    hb_set_t* glyphSet = hb_subset_input_glyph_set(input);
    hb_set_add(glyphSet, 0);
    for (const Font::Cid& c : font.cids) hb_set_add(glyphSet, c.glyph);
    // Outlines and metrics are all a viewer needs: no hinting, no layout or vertical tables,
    // no names (the PDF names the font).
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                         HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('v', 'h', 'e', 'a'),
                         HB_TAG('v', 'm', 't', 'x'), HB_TAG('V', 'O', 'R', 'G'), HB_TAG('k', 'e', 'r', 'n'),
                         HB_TAG('n', 'a', 'm', 'e'), HB_TAG('g', 'a', 's', 'p'), HB_TAG('h', 'd', 'm', 'x'),
                         HB_TAG('L', 'T', 'S', 'H'), HB_TAG('V', 'D', 'M', 'X'), HB_TAG('D', 'S', 'I', 'G')})
        hb_set_add(drop, tag);
    // The subset is made from the font without its character map: a PDF selects glyphs by
    // their codes and maps them to text itself, and the subsetter would otherwise go through
    // every character the font has to keep the map of the few drawn.
    hb_face_t* source = hb_face_create_for_tables(
        [](hb_face_t*, hb_tag_t tag, void* whole) -> hb_blob_t* {
            if (tag == HB_TAG('c', 'm', 'a', 'p')) return hb_blob_get_empty();
            return hb_face_reference_table(static_cast<hb_face_t*>(whole), tag);
        },
        hb_face_reference(font.face), [](void* whole) { hb_face_destroy(static_cast<hb_face_t*>(whole)); });
    hb_face_set_upem(source, font.upem);
    hb_face_set_glyph_count(source, font.glyphCount);
    hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(source, input);
    hb_face_destroy(source);
    hb_subset_input_destroy(input);
    if (!plan) return Fail("cannot subset the font " + font.name);
    const hb_map_t* oldToNew = hb_subset_plan_old_to_new_glyph_mapping(plan);
    hb_face_t* subset = hb_subset_plan_execute_or_fail(plan);
    if (!subset) {
        hb_subset_plan_destroy(plan);
        return Fail("cannot subset the font " + font.name);
    }
    hb_blob_t* subsetBlob = hb_face_reference_blob(subset);
    unsigned subsetLength = 0;
    const char* subsetData = hb_blob_get_data(subsetBlob, &subsetLength);

    // What each code selects: a glyph of the subset (TrueType, through the CIDToGIDMap), or
    // the CID that the subset's CFF program gives that glyph (its charset).
    std::vector<uint32_t> newGlyphOfCode(font.cids.size(), 0);
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over the glyphs: the subset's tag
    for (size_t i = 0; i < font.cids.size(); ++i) {
        const Font::Cid& c = font.cids[i];
        hb_codepoint_t g = hb_map_get(oldToNew, c.glyph);
        newGlyphOfCode[i] = g == HB_MAP_VALUE_INVALID ? 0 : g;
        for (int s = 0; s < 32; s += 8) hash = (hash ^ ((c.glyph >> s) & 0xFF)) * 1099511628211ull;
    }
    std::vector<uint32_t> cidOfCode;
    std::string cidToGid;
    // A CID-keyed CFF program goes in as it is (CIDFontType0C), since viewers select its glyphs
    // by CID only in that form; a name-keyed one, whose CIDs are its glyph indexes, in its
    // OpenType file.
    hb_blob_t* cffTable = nullptr;
    bool cidKeyed = false;
    if (font.cff) {
        cffTable = hb_face_reference_table(subset, HB_TAG('C', 'F', 'F', ' '));
        unsigned cffLength = 0;
        const char* cffData = hb_blob_get_data(cffTable, &cffLength);
        std::vector<uint32_t> cidOfGlyph = CffReader(std::string_view(cffData, cffLength)).CidsByGlyph(&cidKeyed);
        if (cidOfGlyph.empty()) {
            hb_blob_destroy(cffTable);
            hb_blob_destroy(subsetBlob);
            hb_face_destroy(subset);
            hb_subset_plan_destroy(plan);
            return Fail("cannot read the CFF outlines of the font " + font.name);
        }
        cidOfCode.reserve(newGlyphOfCode.size());
        for (uint32_t g : newGlyphOfCode) cidOfCode.push_back(g < cidOfGlyph.size() ? cidOfGlyph[g] : 0);
    } else {
        cidToGid.reserve(font.cids.size() * 2);
        for (uint32_t g : newGlyphOfCode) {
            cidToGid += static_cast<char>(g >> 8);
            cidToGid += static_cast<char>(g & 0xFF);
        }
    }
    for (char ch : font.name) hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    std::string base;
    for (int i = 0; i < 6; ++i) {
        base += static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    base += '+';
    base += font.name;

    // Metrics for the descriptor, in thousandths of the em.
    auto em = [&](double v) { return static_cast<int64_t>(std::lround(v * 1000.0 / font.upem)); };
    hb_blob_t* head = hb_face_reference_table(font.face, HB_TAG('h', 'e', 'a', 'd'));
    unsigned headLength = 0;
    const char* headData = hb_blob_get_data(head, &headLength);
    int16_t bbox[4] = {0, 0, 1000, 1000};
    if (headLength >= 44)
        for (int i = 0; i < 4; ++i) bbox[i] = static_cast<int16_t>(Be16(headData + 36 + 2 * i));
    hb_blob_destroy(head);
    hb_position_t ascender = 0, descender = 0, capHeight = 0;
    hb_ot_metrics_get_position(font.font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender);
    hb_ot_metrics_get_position(font.font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descender);
    if (!hb_ot_metrics_get_position(font.font, HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight))
        capHeight = ascender;
    double italic = hb_style_get_value(font.font, HB_STYLE_TAG_SLANT_ANGLE);

    // A TrueType subset goes in as a TrueType file; a CFF one as its CFF program or as the
    // OpenType file it is (above).
    int fontFile = NewObject();
    {
        std::string dict;
        std::string_view program(subsetData, subsetLength);
        if (font.cff && cidKeyed) {
            dict = "/Subtype /CIDFontType0C";
            unsigned cffLength = 0;
            const char* cffData = hb_blob_get_data(cffTable, &cffLength);
            program = std::string_view(cffData, cffLength);
        } else if (font.cff) {
            dict = "/Subtype /OpenType";
        } else {
            dict = "/Length1 ";
            AppendInt(dict, subsetLength);
        }
        WriteStream(fontFile, dict, program, true);
    }
    if (cffTable) hb_blob_destroy(cffTable);
    hb_blob_destroy(subsetBlob);
    hb_face_destroy(subset);
    hb_subset_plan_destroy(plan);

    int map = 0;
    if (!font.cff) {
        map = NewObject();
        WriteStream(map, "", cidToGid, true);
    }

    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n";
    cmap += kCodeSpace;
    std::vector<size_t> mapped;
    for (size_t cid = 1; cid < font.cids.size(); ++cid)
        if (font.cids[cid].code != 0) mapped.push_back(cid);
    for (size_t i = 0; i < mapped.size(); i += 100) {
        size_t n = std::min<size_t>(100, mapped.size() - i);
        AppendInt(cmap, static_cast<int64_t>(n));
        cmap += " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            cmap += '<';
            AppendCode(cmap, static_cast<uint32_t>(mapped[k]));
            cmap += "> <";
            const char32_t code = font.cids[mapped[k]].code;
            if (code >= 0x10000) {
                AppendHex4(cmap, 0xD800 + ((code - 0x10000) >> 10));
                AppendHex4(cmap, 0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                AppendHex4(cmap, code);
            }
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    int toUnicode = NewObject();
    WriteStream(toUnicode, "", cmap, true);

    int descriptor = NewObject();
    std::string d = "<< /Type /FontDescriptor /FontName /" + base + " /Flags 4 /FontBBox [";
    for (int i = 0; i < 4; ++i) {
        if (i) d += ' ';
        AppendInt(d, em(bbox[i]));
    }
    d += "] /ItalicAngle ";
    AppendNum(d, italic);
    d += " /Ascent ";
    AppendInt(d, em(ascender));
    d += " /Descent ";
    AppendInt(d, em(descender));
    d += " /CapHeight ";
    AppendInt(d, em(capHeight));
    d += font.cff ? " /StemV 80 /FontFile3 " : " /StemV 80 /FontFile2 ";
    AppendInt(d, fontFile);
    d += " 0 R >>";
    PutObject(descriptor, d);

    int cidFont = NewObject();
    std::string c = "<< /Type /Font /Subtype /" + std::string(font.cff ? "CIDFontType0" : "CIDFontType2") +
                    " /BaseFont /" + base +
                    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                    " /FontDescriptor ";
    AppendInt(c, descriptor);
    c += " 0 R";
    if (!font.cff) {
        c += " /CIDToGIDMap ";
        AppendInt(c, map);
        c += " 0 R /DW 1000 /W [1 [";
        for (size_t cid = 1; cid < font.cids.size(); ++cid) {
            if (cid > 1) c += ' ';
            AppendInt(c, font.cids[cid].width);
        }
        c += "]]";
    } else {
        // Widths by the program's CIDs, a run of consecutive ones in one array.
        std::map<uint32_t, int> widths;
        for (size_t code = 1; code < font.cids.size(); ++code) widths.emplace(cidOfCode[code], font.cids[code].width);
        c += " /DW 1000 /W [";
        int64_t previous = -2;
        for (const auto& [cid, width] : widths) {
            if (int64_t{cid} != previous + 1) {
                if (previous >= 0) c += "] ";
                AppendInt(c, cid);
                c += " [";
            } else {
                c += ' ';
            }
            AppendInt(c, width);
            previous = cid;
        }
        if (previous >= 0) c += ']';
        c += ']';
    }
    c += " >>";
    PutObject(cidFont, c);

    font.object = NewObject();
    std::string t = "<< /Type /Font /Subtype /Type0 /BaseFont /" + base +
                    " /Encoding ";
    AppendInt(t, font.cff ? CffEncodingObject(font, cidOfCode) : EncodingObject());
    t += " 0 R /DescendantFonts [";
    AppendInt(t, cidFont);
    t += " 0 R] /ToUnicode ";
    AppendInt(t, toUnicode);
    t += " 0 R >>";
    PutObject(font.object, t);
}

// The encoding of every font: the one- and two-byte codes onto CIDs in order.
int Writer::EncodingObject() {
    // One encoding serves every font, since codes map to CIDs by the same rule in each; 0 means
    // not written yet.
    if (encoding_ != 0) return encoding_;
    encoding_ = NewObject();
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n";
    cmap += "/CMapName /";
    cmap += kEncodingName;
    cmap += " def\n/CMapType 1 def\n";
    cmap += kCodeSpace;
    // The counterpart of CodeOf: 00 to 7F are CIDs 0 to 127, and 8000 onwards continues at 128.
    cmap += "2 begincidrange\n<00> <7F> 0\n<8000> <FFFF> ";
    AppendInt(cmap, kShortCodes);
    cmap += "\nendcidrange\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    std::string dict = "/Type /CMap /CMapName /";
    dict += kEncodingName;
    dict += " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";
    WriteStream(encoding_, dict, cmap, true);
    return encoding_;
}

// The encoding of a CFF font: its one- and two-byte codes onto the CIDs its program gives the
// glyphs they were drawn with.
int Writer::CffEncodingObject(const Font& font, const std::vector<uint32_t>& cidOfCode) {
    const int object = NewObject();
    std::string name = "Lumeko-";
    AppendInt(name, object);
    name += "-H";
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n";
    cmap += "/CMapName /" + name + " def\n/CMapType 1 def\n";
    cmap += kCodeSpace;
    for (size_t i = 1; i < font.cids.size(); i += 100) {
        const size_t n = std::min<size_t>(100, font.cids.size() - i);
        AppendInt(cmap, static_cast<int64_t>(n));
        cmap += " begincidchar\n";
        for (size_t code = i; code < i + n; ++code) {
            cmap += '<';
            AppendCode(cmap, static_cast<uint32_t>(code));
            cmap += "> ";
            AppendInt(cmap, cidOfCode[code]);
            cmap += '\n';
        }
        cmap += "endcidchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    std::string dict = "/Type /CMap /CMapName /" + name +
                       " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";
    WriteStream(object, dict, cmap, true);
    return object;
}

// Call it once, after the last page. Fonts come first because the resources need their object
// numbers, and the packed objects must be flushed before the cross-reference is built, as their
// entries are set only then.
bool Writer::Finish() {
    if (inPage_) EndPage();
    for (auto& font : fonts_)
        if (font->cids.size() > 1) WriteFont(*font);

    std::string resources = "<< /ProcSet [/PDF /Text] /Font <<";
    for (size_t i = 0; i < fonts_.size(); ++i) {
        // The number keeps the font's index even when others are skipped, so the names used in the
        // pages still fit.
        if (fonts_[i]->object == 0) continue;
        resources += " /F";
        AppendInt(resources, static_cast<int64_t>(i + 1));
        resources += ' ';
        AppendInt(resources, fonts_[i]->object);
        resources += " 0 R";
    }
    resources += " >> >>";
    PutObject(3, resources);

    std::string pages = "<< /Type /Pages /Count ";
    AppendInt(pages, static_cast<int64_t>(pageObjects_.size()));
    pages += " /Kids [";
    for (size_t i = 0; i < pageObjects_.size(); ++i) {
        if (i) pages += ' ';
        AppendInt(pages, pageObjects_[i]);
        pages += " 0 R";
    }
    pages += "] >>";
    PutObject(2, pages);
    PutObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string date = PdfDate(info_.creationTime);
    PutObject(4, "<< /Title " + TextString(info_.title) + " /Creator " + TextString(info_.creator) +
                     " /Producer " + TextString("Lumeko") + " /CreationDate " + date +
                     " /ModDate " + date + " >>");
    FlushPacked();

    // The cross-reference stream: type, offset or object stream, generation or index.
    int xrefObject = NewObject();
    // The cross-reference stream lists itself, so its entry must exist before the table is built.
    // BeginObject later stores the same offset again, as nothing is emitted in between.
    xref_[static_cast<size_t>(xrefObject)] = {1, offset_ + out_.size(), 0};
    uint64_t xrefOffset = offset_ + out_.size();
    std::string table;
    table.reserve(xref_.size() * 8);
    for (size_t i = 0; i < xref_.size(); ++i) {
        // Entry 0 is the head of the free list, with generation 65535 as the format expects.
        XrefEntry e = i == 0 ? XrefEntry{0, 0, 65535} : xref_[i];
        table += static_cast<char>(e.type);
        // Each entry takes 1 + 5 + 2 bytes, high byte first, and must agree with /W below. Index 3
        // in object stream 12 is 02, 00 00 00 00 0C, 00 03.
        for (int shift = 32; shift >= 0; shift -= 8) table += static_cast<char>((e.field >> shift) & 0xFF);
        table += static_cast<char>((e.index >> 8) & 0xFF);
        table += static_cast<char>(e.index & 0xFF);
    }
    std::string dict = "/Type /XRef /W [1 5 2] /Size ";
    AppendInt(dict, static_cast<int64_t>(xref_.size()));
    dict += " /Root 1 0 R /Info 4 0 R";
    WriteStream(xrefObject, dict, table, true);
    std::string trailer = "startxref\n";
    AppendInt(trailer, static_cast<int64_t>(xrefOffset));
    trailer += "\n%%EOF\n";
    Emit(trailer);
    // The last bytes reach the file here, so the error can be judged only afterwards.
    Flush();
    return error_.empty();
}

}  // namespace lumeko::pdf
