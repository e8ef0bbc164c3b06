// A small PDF writer for the printers: pages of text runs, lines and rectangles in device units,
// TrueType and OpenType/CFF fonts embedded as CID subsets (HarfBuzz's subsetter) with an exact
// Unicode map, and page content compressed as it is written, so that memory stays flat however
// long the job.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumeko::pdf {

// What the document says about itself.
struct DocumentInfo {
    std::string title;      // UTF-8 (bytes that are not UTF-8 are shown as U+FFFD)
    std::string creator;    // UTF-8
    int64_t creationTime = 0;  // seconds since 1970, UTC
};

// The creation time for a document made now: SOURCE_DATE_EPOCH when it is set to a number (so
// that two runs of the same job give the same bytes), else the clock.
int64_t DocumentTime();

// One glyph of a text run: its glyph id in the font file, its place in device units from the
// run's origin, and the character it was drawn for (0: none), which text extraction gives back.
// `advance` (device units) is the room the character takes when it differs from the glyph's
// own width (a glyph centred in cells wider than it), so that extraction sees no gap; -1 for
// the glyph's own.
struct RunGlyph {
    uint32_t glyph = 0;
    int64_t x = 0;
    char32_t code = 0;
    int64_t advance = -1;
};

// The outlines a font file has, as far as the writer embeds them: TrueType (glyf) or CFF
// (OpenType's "CFF " table). Anything else (CFF2, bitmap-only or colour-only fonts, bytes that
// are not a font) is Other and cannot be embedded.
enum class Outlines { TrueType, Cff, Other };
Outlines OutlinesOf(std::string_view sfnt);

// The bytes of a font file, held for as long as anything reads them: a mapping of the file, or
// bytes in memory.
using FontBytes = std::shared_ptr<const std::string_view>;

// Bytes in memory as FontBytes (the string is kept with them).
FontBytes FontBytesOf(std::shared_ptr<const std::string> bytes);

// Brushes as the device has them: a grey level 0 (black) .. 255 (white), or none.
constexpr int kNoFill = -1;

class Writer {
public:
    // Writes to `fd`, which stays the caller's (it is neither closed nor removed here). Device
    // units are 1/dpi inch; y grows downwards from the top of the page. `level` is the deflate
    // level of page content and fonts (1 fastest .. 12 smallest).
    Writer(int fd, int dpi, DocumentInfo info, int level = 1);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // A font from the bytes of its font file (an sfnt with TrueType or CFF outlines, see
    // OutlinesOf); `name` is the name it is embedded under when the file has no PostScript
    // name. -1 when the bytes are not a font this writer can embed. The same bytes may be
    // added once and drawn with at any size; each font drawn with is one subset.
    int AddFont(FontBytes sfnt, std::string_view name);
    int AddFont(std::shared_ptr<const std::string> sfnt, std::string_view name) {
        return AddFont(FontBytesOf(std::move(sfnt)), name);
    }
    // The font's advance of a glyph in font units, and its units per em (0 for no font).
    int GlyphAdvance(int font, uint32_t glyph) const;
    int UnitsPerEm(int font) const;

    // A page of the given size in device units (fractions kept: a sheet is rarely a whole
    // number of dots).
    void BeginPage(double width, double height);
    // Text with its baseline starting at (x, y), `size` device units to the em. Glyph places
    // that differ from the font's own advances are kept exactly. The text of a page is one
    // text object, each run placed relative to the one before (it ends at the first line,
    // rectangle or clip). `slant` leans the glyphs to
    // the right by that much of their height (an italic face the font does not have), and
    // `stroke` > 0 outlines them with a line that wide in device units as well as filling
    // them (a bold face the font does not have).
    void Text(int font, double size, int64_t x, int64_t y, const RunGlyph* glyphs, size_t count,
              double slant = 0, double stroke = 0);
    // Solid black lines of a width in device units (0: the thinnest the viewer draws), with
    // round ends and joins.
    void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, double width);
    // A rectangle outlined by the pen (width < 0: no outline) and filled with a grey level
    // (kNoFill: not filled); corners rounded with radii rx, ry when they are > 0.
    void Rectangle(int64_t left, int64_t top, int64_t right, int64_t bottom, double width,
                   int fillGrey, double rx = 0, double ry = 0);
    // Drawing is clipped to the rectangle until ClearClip or the end of the page.
    void SetClip(int64_t left, int64_t top, int64_t right, int64_t bottom);
    void ClearClip();
    void EndPage();

    // Writes the fonts, the page tree and the cross-reference table. False when anything could
    // not be written (the reason in Error()).
    bool Finish();

    const std::string& Error() const { return error_; }
    int PageCount() const { return static_cast<int>(pageObjects_.size()); }

private:
    struct Font;

    // The drawing state as a new page or the end of a clip leaves it: the PDF defaults again.
    void ForgetGraphicsState();
    // Ends the page's text object, if one is open, before anything but text is drawn.
    void EndText();

    int NewObject();
    void BeginObject(int number);
    void EndObject();
    void PutObject(int number, std::string_view body);
    void FlushPacked();
    int EncodingObject();
    void WriteStream(int number, std::string_view dict, std::string_view data, bool compress);
    void Emit(std::string_view bytes);
    void Flush();
    void Fail(std::string why);
    void WriteFont(Font& font);
    int CffEncodingObject(const Font& font, const std::vector<uint32_t>& cidOfCode);
    void ApplyFill(int grey);
    void ApplyLineWidth(double width);
    void PathRect(double left, double top, double right, double bottom, double rx, double ry);

    int fd_;
    int dpi_;
    DocumentInfo info_;
    int level_;
    void* compressor_ = nullptr;
    std::string out_;          // bytes not yet written to fd_
    uint64_t offset_ = 0;      // bytes of the file before out_
    // Where each object is, by number: in the file (type 1, its offset) or in an object
    // stream (type 2, the stream's number and the index in it).
    struct XrefEntry {
        uint8_t type = 0;
        uint64_t field = 0;
        uint32_t index = 0;
    };
    static constexpr size_t kObjectsPerStream = 200;
    std::vector<XrefEntry> xref_;
    std::vector<int> packedNumbers_;
    std::vector<size_t> packedOffsets_;
    std::string packed_;
    int encoding_ = 0;
    std::vector<int> pageObjects_;
    std::vector<std::unique_ptr<Font>> fonts_;
    std::string error_;

    // The page being written.
    bool inPage_ = false;
    double pageWidth_ = 0, pageHeight_ = 0;
    std::string content_;
    std::string run_;  // the text run being written
    std::string compressed_;
    bool clipped_ = false;
    int fillGrey_ = 0;           // as set in the content (0 black at the start)
    double lineWidth_ = 1;       // as set in the content (1 at the start)
    int textFont_ = -1;          // font and size of the last Tf, -1 none
    double textSize_ = 0;
    int textRender_ = 0;         // the text rendering mode (0 fill, 2 fill and stroke)
    bool inText_ = false;        // a text object is open
    bool textPlaced_ = false;    // the text object's line matrix is set (at textX_, textY_)
    int64_t textX_ = 0, textY_ = 0;
};

}  // namespace lumeko::pdf
