// The decoders of the encodings read beside CP932 and UTF-8. JIS X 0208 and half-width
// katakana come from the engine's CP932 tables (platform/codec_chars.h), Windows-1252 from its
// byte table; the other tables come from glibc's converters once, at first use. Decoding is
// then lookups and a little state per block, straight into the engine's units.
#include "text/charsets.h"

#include <iconv.h>

#include <array>
#include <cctype>
#include <vector>

#include "model/style.h"
#include "platform/codec.h"
#include "platform/codec_chars.h"

namespace lumeko {
namespace {

// The one character iconv makes of `bytes` in `from`, or 0 when it makes none or more than one.
char32_t ConvertOne(iconv_t cd, const uint8_t* bytes, size_t size) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    size_t srcLeft = size;
    unsigned char out[8];
    char* dst = reinterpret_cast<char*>(out);
    size_t dstLeft = sizeof out;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0)
        return 0;
    if (sizeof out - dstLeft != 4) return 0;
    return char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 |
           char32_t(out[3]) << 24;
}

// An iconv descriptor from `from` to UTF-32LE for building a table, closed with the scope.
class TableSource {
public:
    explicit TableSource(const char* from) : cd_(iconv_open("UTF-32LE", from)) {}
    ~TableSource() {
        if (Ok()) iconv_close(cd_);
    }
    TableSource(const TableSource&) = delete;
    TableSource& operator=(const TableSource&) = delete;
    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    char32_t One(std::initializer_list<uint8_t> bytes) const {
        return Ok() ? ConvertOne(cd_, bytes.begin(), bytes.size()) : 0;
    }

private:
    iconv_t cd_;
};

// A byte that no character of the encoding takes, as the engine keeps it.
constexpr TextChar RawUnit(uint8_t b) { return MakeChar(RawByte(b), 1); }

// A single-byte encoding: the unit of each byte, a raw byte where the encoding assigns none.
using ByteTable = std::array<TextChar, 256>;

ByteTable MakeByteTable(const char* from) {
    ByteTable table{};
    TableSource source(from);
    for (int b = 0; b < 256; ++b) {
        const uint8_t byte = uint8_t(b);
        const char32_t c = b < 0x80 ? char32_t(b) : source.One({byte});
        table[b] = b < 0x80 ? AsciiChar(byte) : c != 0 ? UnicodeChar(c) : RawUnit(byte);
    }
    return table;
}

// Windows-1252 by the codec's table; the five bytes it leaves unassigned (which Windows reads as
// the C1 controls of the same values) are raw bytes here.
ByteTable Windows1252Table() {
    ByteTable table{};
    for (int b = 0; b < 256; ++b) {
        const uint8_t byte = uint8_t(b);
        const char32_t c = Cp1252CodePoint(byte);
        table[b] = b < 0x80 ? AsciiChar(byte) : c >= 0x80 && c < 0xA0 ? RawUnit(byte) : UnicodeChar(c);
    }
    return table;
}

const ByteTable& ByteTableOf(TextEncoding encoding) {
    static const ByteTable windows1252 = Windows1252Table();
    static const ByteTable iso8859_15 = MakeByteTable("ISO-8859-15");
    static const ByteTable koi8r = MakeByteTable("KOI8-R");
    switch (encoding) {
        case TextEncoding::Iso8859_15: return iso8859_15;
        case TextEncoding::Koi8R: return koi8r;
        default: return windows1252;
    }
}

bool IsSingleByte(TextEncoding e) {
    return e == TextEncoding::Windows1252 || e == TextEncoding::Iso8859_15 ||
           e == TextEncoding::Koi8R;
}

// The CP932 unit of a JIS X 0208 code (row and cell 1-94) by JIS-to-Shift-JIS conversion: two
// rows to one lead byte; odd rows take the trail bytes 40-9E (7F skipped), even rows 9F-FC. The
// unit keeps which of CP932's duplicate codes it is, as the JIS/EUC filter's bytes give it; 0
// for a code outside the rows and cells.
TextChar Jis0208Unit(int row, int cell) {
    if (row < 1 || row > 94 || cell < 1 || cell > 94) return 0;
    const int j1 = row + 0x20, j2 = cell + 0x20;
    int lead = (j1 - 0x21) / 2 + 0x81;
    if (lead >= 0xA0) lead += 0x40;
    const int trail = (j1 & 1) ? j2 + (j2 >= 0x60 ? 0x20 : 0x1F) : j2 + 0x7E;
    return Cp932PairChar(uint8_t(lead), uint8_t(trail));
}

// The units of JIS X 0208 by row and cell (0 where CP932 has no character), for EUC-JP's common
// case of a pair.
struct Jis0208Table {
    std::vector<TextChar> units = std::vector<TextChar>(94 * 94);
    Jis0208Table() {
        for (int row = 1; row <= 94; ++row)
            for (int cell = 1; cell <= 94; ++cell) {
                const TextChar c = Jis0208Unit(row, cell);
                units[(row - 1) * 94 + (cell - 1)] = IsRawPair(CharValue(c)) ? 0 : c;
            }
    }
};

const Jis0208Table& Jis0208() {
    static const Jis0208Table table;
    return table;
}

struct Jis0212Table {
    std::vector<char32_t> codes = std::vector<char32_t>(94 * 94);
    Jis0212Table() {
        TableSource source("EUC-JP");
        for (int row = 1; row <= 94; ++row)
            for (int cell = 1; cell <= 94; ++cell)
                codes[(row - 1) * 94 + (cell - 1)] =
                    source.One({0x8F, uint8_t(0xA0 + row), uint8_t(0xA0 + cell)});
    }
};


// The result of reading one character at p: how many bytes it took (0: the bytes end before
// it does and more may come) and the characters it gave.
struct Step {
    size_t consumed = 0;
    size_t produced = 0;
};

// Gives the `count` bytes at p back as raw bytes.
Step Raw(const uint8_t* p, size_t count, TextChar* out) {
    for (size_t i = 0; i < count; ++i) out[i] = RawUnit(p[i]);
    return {count, count};
}

constexpr bool InEucRange(uint8_t c) { return c >= 0xA1 && c <= 0xFE; }

Step EucJpStep(const uint8_t* p, size_t n, bool atEnd, TextChar* out) {
    const uint8_t b = p[0];
    if (b < 0x80) {
        out[0] = AsciiChar(b);
        return {1, 1};
    }
    const size_t length = b == 0x8F ? 3 : 2;
    if (b != 0x8E && b != 0x8F && !InEucRange(b)) return Raw(p, 1, out);
    // The bytes there are must fit before the end decides anything.
    for (size_t k = 1; k < length && k < n; ++k) {
        const bool fits = b == 0x8E ? p[k] >= 0xA1 && p[k] <= 0xDF : InEucRange(p[k]);
        if (!fits) return Raw(p, 1, out);
    }
    if (n < length) return atEnd ? Raw(p, 1, out) : Step{};
    TextChar c;
    if (b == 0x8E) {
        c = Cp932SingleChar(p[1]);
    } else if (b == 0x8F) {
        const char32_t cp = Jis0212Char(p[1] - 0xA0, p[2] - 0xA0);
        c = cp != 0 ? UnicodeChar(cp) : 0;
    } else {
        c = Jis0208().units[(b - 0xA1) * 94 + (p[1] - 0xA1)];
    }
    if (c == 0) return Raw(p, length, out);
    out[0] = c;
    return {length, 1};
}

Step Utf16Step(DecoderState& state, const uint8_t* p, size_t n, bool atEnd, TextChar* out) {
    if (!state.started) {
        if (n < 2 && !atEnd) return {};
        state.started = true;
        if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
            state.bigEndian = p[0] == 0xFE;
            return {2, 0};
        }
    }
    auto unit = [&](size_t at) -> char32_t {
        return state.bigEndian ? char32_t(p[at]) << 8 | p[at + 1] : char32_t(p[at + 1]) << 8 | p[at];
    };
    if (n < 2) return atEnd ? Raw(p, 1, out) : Step{};
    const char32_t u = unit(0);
    if (u >= 0xDC00 && u <= 0xDFFF) return Raw(p, 2, out);  // a second half with no first
    if (u < 0xD800 || u > 0xDBFF) {
        out[0] = UnicodeChar(u);
        return {2, 1};
    }
    if (n < 4) return atEnd ? Raw(p, 2, out) : Step{};
    const char32_t low = unit(2);
    if (low < 0xDC00 || low > 0xDFFF) return Raw(p, 2, out);  // the next unit is read again
    out[0] = UnicodeChar(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
    return {4, 1};
}

Step OneStep(TextEncoding encoding, DecoderState& state, const uint8_t* p, size_t n, bool atEnd,
             TextChar* out) {
    if (encoding == TextEncoding::EucJp) return EucJpStep(p, n, atEnd, out);
    if (encoding == TextEncoding::Utf16) return Utf16Step(state, p, n, atEnd, out);
    out[0] = ByteTableOf(encoding)[p[0]];
    return {1, 1};
}

}  // namespace

bool DecodesItself(TextEncoding encoding) {
    return encoding == TextEncoding::EucJp || encoding == TextEncoding::Utf16 ||
           IsSingleByte(encoding);
}

DecodeResult DecodeText(TextEncoding encoding, DecoderState& state, std::span<const uint8_t> in,
                        std::span<TextChar> out, bool atEnd) {
    DecodeResult r;
    if (!DecodesItself(encoding)) return r;
    auto room = [&] { return out.size() - r.produced >= kMaxCharsPerStep; };

    // First the character the last block cut, from the held bytes and the first of these.
    while (state.heldCount > 0 && room()) {
        uint8_t joined[7];
        size_t n = state.heldCount;
        std::copy(state.held, state.held + n, joined);
        const size_t taken = std::min<size_t>(in.size() - r.consumed, 4);
        std::copy(in.data() + r.consumed, in.data() + r.consumed + taken, joined + n);
        const bool end = atEnd && r.consumed + taken == in.size();
        const Step s = OneStep(encoding, state, joined, n + taken, end, out.data() + r.produced);
        if (s.consumed == 0) {  // still cut: these bytes (fewer than four) join the held ones
            std::copy(joined + n, joined + n + taken, state.held + n);
            state.heldCount = static_cast<uint8_t>(n + taken);
            r.consumed += taken;
            return r;
        }
        r.produced += s.produced;
        if (s.consumed >= n) {
            r.consumed += s.consumed - n;
            state.heldCount = 0;
        } else {  // the held bytes began no character: the rest of them are read again
            std::copy(state.held + s.consumed, state.held + n, state.held);
            state.heldCount = static_cast<uint8_t>(n - s.consumed);
        }
    }
    if (state.heldCount > 0) return r;

    const uint8_t* p = in.data();
    const size_t size = in.size();
    if (encoding == TextEncoding::EucJp) {
        // ASCII and JIS X 0208 pairs without a step call each; the rest by the steps.
        const TextChar* const units = Jis0208().units.data();
        while (r.consumed < size && room()) {
            const uint8_t b = p[r.consumed];
            if (b < 0x80) {
                out[r.produced++] = AsciiChar(b);
                ++r.consumed;
                continue;
            }
            if (InEucRange(b) && r.consumed + 1 < size && InEucRange(p[r.consumed + 1])) {
                const TextChar c = units[(b - 0xA1) * 94 + (p[r.consumed + 1] - 0xA1)];
                if (c != 0) {
                    out[r.produced++] = c;
                    r.consumed += 2;
                    continue;
                }
            }
            const Step st = EucJpStep(p + r.consumed, size - r.consumed, atEnd, out.data() + r.produced);
            if (st.consumed == 0) {  // cut by the block's end: held for the next block
                std::copy(p + r.consumed, p + size, state.held);
                state.heldCount = static_cast<uint8_t>(size - r.consumed);
                r.consumed = size;
                break;
            }
            r.consumed += st.consumed;
            r.produced += st.produced;
        }
        return r;
    }
    if (IsSingleByte(encoding)) {  // the common case without a step call per byte
        const ByteTable& table = ByteTableOf(encoding);
        const size_t n = std::min(size, out.size());
        for (size_t i = 0; i < n; ++i) out[i] = table[p[i]];
        r.consumed = r.produced = n;
        return r;
    }
    while (r.consumed < size && room()) {
        const Step s = OneStep(encoding, state, p + r.consumed, size - r.consumed, atEnd,
                               out.data() + r.produced);
        if (s.consumed == 0) {  // cut by the block's end: held for the next block
            const size_t rest = size - r.consumed;
            std::copy(p + r.consumed, p + size, state.held);
            state.heldCount = static_cast<uint8_t>(rest);
            r.consumed = size;
            break;
        }
        r.consumed += s.consumed;
        r.produced += s.produced;
    }
    return r;
}

std::u32string DecodeAll(TextEncoding encoding, std::string_view bytes) {
    std::u32string text;
    DecoderState state;
    std::span<const uint8_t> in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    TextChar buffer[256];
    while (!in.empty()) {
        const DecodeResult r = DecodeText(encoding, state, in, buffer, true);
        if (r.consumed == 0 && r.produced == 0) break;  // an encoding it does not read
        for (size_t i = 0; i < r.produced; ++i) text.push_back(CharValue(buffer[i]));
        in = in.subspan(r.consumed);
    }
    return text;
}

char32_t Cp932PairCodePoint(uint8_t lead, uint8_t trail) {
    if (!IsSjisTrailByte(trail)) return 0;
    const char32_t v = CharValue(Cp932PairChar(lead, trail));
    return IsRawPair(v) ? 0 : v;
}

char32_t Jis0208Char(int row, int cell) {
    if (row < 1 || row > 94 || cell < 1 || cell > 94) return 0;
    return CharValue(Jis0208().units[(row - 1) * 94 + (cell - 1)]);
}

char32_t Jis0212Char(int row, int cell) {
    static const Jis0212Table table;
    if (row < 1 || row > 94 || cell < 1 || cell > 94) return 0;
    return table.codes[(row - 1) * 94 + (cell - 1)];
}

std::optional<TextEncoding> ChosenEncoding(int32_t inputEncoding) {
    switch (inputEncoding) {
        case kInputEncodingUtf8: return TextEncoding::Utf8;
        case kInputEncodingEucJp: return TextEncoding::EucJp;
        case kInputEncodingWindows1252: return TextEncoding::Windows1252;
        case kInputEncodingIso8859_15: return TextEncoding::Iso8859_15;
        case kInputEncodingKoi8R: return TextEncoding::Koi8R;
        case kInputEncodingUtf16: return TextEncoding::Utf16;
        default: return std::nullopt;
    }
}

namespace {

struct NamedCode {
    std::string_view name;
    int32_t code;
};

// The first name of each code is the one the usage text shows.
constexpr NamedCode kEncodingNames[] = {
    {"sjis", kInputEncodingFilters},
    {"filters", kInputEncodingFilters},
    {"shift-jis", kInputEncodingFilters},
    {"cp932", kInputEncodingFilters},
    {"utf-8", kInputEncodingUtf8},
    {"utf8", kInputEncodingUtf8},
    {"detect", kInputEncodingDetect},
    {"euc-jp", kInputEncodingEucJp},
    {"eucjp", kInputEncodingEucJp},
    {"latin1", kInputEncodingWindows1252},
    {"iso-8859-1", kInputEncodingWindows1252},
    {"windows-1252", kInputEncodingWindows1252},
    {"cp1252", kInputEncodingWindows1252},
    {"iso-8859-15", kInputEncodingIso8859_15},
    {"latin9", kInputEncodingIso8859_15},
    {"koi8-r", kInputEncodingKoi8R},
    {"utf-16", kInputEncodingUtf16},
    {"utf16", kInputEncodingUtf16},
};

}  // namespace

std::optional<int32_t> InputEncodingByName(std::string_view name) {
    for (const NamedCode& n : kEncodingNames) {
        if (n.name.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; same && i < name.size(); ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) == n.name[i];
        if (same) return n.code;
    }
    return std::nullopt;
}

std::string_view InputEncodingNames() {
    return "sjis|utf-8|detect|euc-jp|latin1|iso-8859-15|koi8-r|utf-16";
}

}  // namespace lumeko
