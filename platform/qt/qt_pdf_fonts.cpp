// Fonts for the PDF writer, taken from the faces Qt loaded.
#include "platform/qt/qt_pdf_fonts.h"

#include <cstdint>
#include <vector>

#include <QGlyphRun>
#include <QTextLayout>

namespace lumeko {
namespace {

// Big-endian, as sfnt files store numbers. It overwrites bytes in place, so out must already reach
// at + 2; bits of v above the low 16 are dropped.
void Put16(std::string& out, size_t at, uint32_t v) {
    out[at] = static_cast<char>((v >> 8) & 0xFF);
    out[at + 1] = static_cast<char>(v & 0xFF);
}
void Put32(std::string& out, size_t at, uint32_t v) {
    Put16(out, at, v >> 16);
    Put16(out, at + 2, v & 0xFFFF);
}

}  // namespace

// Builds a new font file in memory from the tables the raw font hands out: header, directory, then
// table data. The result is null for an invalid font or one without TrueType outlines, such as a
// CFF font, which has no glyf or loca.
std::shared_ptr<const std::string> SfntOf(const QRawFont& raw) {
    if (!raw.isValid()) return nullptr;
    // What a viewer needs of a TrueType font, and the names; tags in the sorted order the
    // table directory wants.
    static const char* const kTags[] = {"OS/2", "cmap", "glyf", "head", "hhea",
                                        "hmtx", "loca", "maxp", "name", "post"};
    struct Table {
        const char* tag;
        QByteArray data;
    };
    std::vector<Table> tables;
    for (const char* tag : kTags) {
        QByteArray data = raw.fontTable(tag);
        // Absent tables get no directory entry, so count covers only what was found.
        if (!data.isEmpty()) tables.push_back({tag, std::move(data)});
    }
    auto has = [&](const char* tag) {
        for (const Table& t : tables)
            if (qstrcmp(t.tag, tag) == 0) return true;
        return false;
    };
    if (!has("glyf") || !has("loca") || !has("head") || !has("hmtx") || !has("maxp")) return nullptr;

    const size_t count = tables.size();
    size_t size = 12 + 16 * count;
    // Each table is padded to four bytes: 5 bytes take 8. The string starts zero-filled, so the
    // padding needs no writing.
    for (const Table& t : tables) size += (static_cast<size_t>(t.data.size()) + 3) & ~size_t(3);
    auto out = std::make_shared<std::string>(size, '\0');
    Put32(*out, 0, 0x00010000);
    Put16(*out, 4, static_cast<uint32_t>(count));
    // The largest power of two not above count, and its log2. Ten tables give 8 and 3, so the
    // fields hold 128, 3 and 32.
    uint32_t searchRange = 1, selector = 0;
    while (searchRange * 2 <= count) searchRange *= 2, ++selector;
    Put16(*out, 6, searchRange * 16);
    Put16(*out, 8, selector);
    Put16(*out, 10, static_cast<uint32_t>(count * 16 - searchRange * 16));
    size_t at = 12 + 16 * count;
    for (size_t i = 0; i < count; ++i) {
        const Table& t = tables[i];
        size_t entry = 12 + 16 * i;
        for (int k = 0; k < 4; ++k) (*out)[entry + k] = t.tag[k];
        // Sums big-endian 32-bit words modulo 2^32; a short last word counts as if zero-padded.
        uint32_t sum = 0;
        for (qsizetype k = 0; k < t.data.size(); ++k)
            sum += static_cast<uint32_t>(static_cast<unsigned char>(t.data[k])) << (8 * (3 - (k & 3)));
        Put32(*out, entry + 4, sum);
        Put32(*out, entry + 8, static_cast<uint32_t>(at));
        // The unpadded length, though at advances by the padded one.
        Put32(*out, entry + 12, static_cast<uint32_t>(t.data.size()));
        out->replace(at, static_cast<size_t>(t.data.size()), t.data.constData(),
                     static_cast<size_t>(t.data.size()));
        at += (static_cast<size_t>(t.data.size()) + 3) & ~size_t(3);
    }
    return out;
}

// Lets Qt's text layout pick a substitute face when font lacks the character.
FallbackGlyph FallbackFor(const QFont& font, char32_t code) {
    QString text = QString::fromUcs4(&code, 1);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        QList<quint32> glyphs = run.glyphIndexes();
        // Glyph 0 is the missing-glyph box. An index means something only in its own run's face,
        // so both are returned together.
        if (!glyphs.isEmpty() && glyphs[0] != 0) return {run.rawFont(), glyphs[0]};
    }
    return {};
}

}  // namespace lumeko
