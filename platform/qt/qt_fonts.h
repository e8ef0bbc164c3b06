// Fonts for the Qt backends: a style's font record resolved through fontconfig to the installed
// face it prints with and the faces that have the characters it lacks (the same for the preview
// and every printer), the characters of a text call, and the fonts of the user interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QFont>
#include <QRawFont>
#include <QString>

#include "platform/logfont.h"
#include "platform/pdf/pdf_writer.h"
#include "platform/text_char.h"

class QPaintDevice;
class QFontDialog;
struct hb_font_t;

namespace lumeko {



// One face of an installed font file, as every device draws it and the PDF writer embeds it.
// Faces are loaded once and kept for the life of the program.
struct FaceFile {
    std::string family;  // fontconfig's first name for it (UTF-8)
    std::string path;
    int index = 0;        // the face in a collection
    std::string format;   // as fontconfig names it: "TrueType", "CFF", "Type 1", ...
    int weight = 400;     // OpenType weight of the face
    bool slanted = false; // an italic or oblique face
    pdf::FontBytes bytes;  // the face as a font file of its own (mapped)
    QByteArray data;       // the same bytes for Qt (not a copy)
    // Qt's font of the file, loaded at its first use (the one time the font database is asked
    // about it); every size is that font scaled (RawFontAt).
    mutable QRawFont raw;
    mutable bool rawLoaded = false;
    mutable int backslash = -1;  // DrawsBackslash: -1 not yet known, else 0 or 1
    mutable std::shared_ptr<hb_font_t> metrics;  // the font's own metrics (GlyphAdvance)
};

// A glyph's advance at a whole pixel size in whole pixels, from the font's own metrics table,
// as Qt gives it with design metrics (FreeType's linear advance to 1/64 pixel, rounded), but
// without loading the glyph.
int GlyphAdvance(const FaceFile& face, uint32_t glyph, int pixelSize);

// Whether the face's glyph for U+005C is a backslash (a stroke from the top left to the bottom
// right), not a yen sign.
bool DrawsBackslash(const FaceFile& face);

// The face at a pixel size, hinted as the devices draw (not at all); invalid when Qt cannot
// read the file.
QRawFont RawFontAt(const FaceFile& face, double pixelSize);

// The faces one font record draws with. The face is the record's preference resolved by
// fontconfig: the Windows Japanese faces as the IPA fonts when installed, else the installed
// face of the same kind (Mincho or serif, Gothic or sans, fixed or proportional) for Japanese
// when the character set is Shift-JIS; any other face by its name, with fontconfig's choice
// when it is not installed. A character the face lacks comes from the first face of
// fontconfig's sorted list for the record (its language first) that has it; colour-only faces
// and formats the printers cannot embed are never used.
class FaceChain {
public:
    virtual ~FaceChain() = default;
    // The face; nullptr when the record names an installed face that cannot be used (Refused
    // says which and why), or when no installed face can be used at all.
    virtual const FaceFile* Primary() const = 0;
    // The face the record names, and why it cannot be printed with ("" when it can): a family
    // that is installed only in formats the printers cannot embed, e.g. "Nimbus Mono PS (Type 1)".
    virtual const std::string& Refused() const = 0;
    // The face that draws a character the primary face lacks; nullptr when no face has it.
    virtual const FaceFile* FallbackFor(char32_t code) const = 0;
    // The face that draws U+005C as the backslash it is (the Japanese faces draw it as JIS X
    // 0201's yen sign, which Shift-JIS text means by it): the face itself when its glyph is a
    // backslash, else the first of fontconfig's sorted list whose glyph is; nullptr for none.
    virtual const FaceFile* BackslashFace() const = 0;
    // What the record asks for beyond the face: a bold or italic face the file is not gets
    // made up by the devices (emboldened, leaned).
    virtual bool WantsBold() const = 0;
    virtual bool WantsItalic() const = 0;
};

// The faces of a record (its height plays no part). Shared: the same record gives the same
// chain, on every device, as long as fontconfig's configuration is the same.
std::shared_ptr<const FaceChain> ResolveFaces(const LogFont& lf);

// The characters of a text call as the devices lay them out, with the cells each takes: code
// points as themselves, a raw byte as the byte it is (ASCII drawn as itself, any other as the
// placeholder), a raw pair as its lead byte (and its second byte after it when that is no
// trail byte). `out` is filled, its storage kept.
struct DrawnChar {
    char32_t code = 0;
    uint8_t cells = 1;
    // Shift-JIS's 0x5C or 0x7E (IsJisRomanForm): drawn with the face's own glyph for the code,
    // the yen sign and overline of the Japanese faces. Any other backslash is drawn as one.
    bool jisRoman = false;
};
void CharsToDraw(TextView text, std::vector<DrawnChar>& out);

// The family the font record prints with (the resolved face's; for the font dialog).
QString FamilyForFace(const LogFont& lf);

// The reverse for the font chooser: the Windows face (CP932 bytes) an IPA family stands for,
// or the family's name in CP932 when it is not one of the four.
std::string FaceForFamily(const QString& family);

// A QFont for lf on `device` (nullptr: no device), for showing the font in the user interface:
// the resolved family; lfHeight in device pixels (negative the character height, positive the
// cell height, 0 a default of 12 pixels; sizes within 1..10000); weight, italic, underline and
// strike-out as stored.
QFont MakeQFont(const LogFont& lf, const QPaintDevice* device);

// Whether a family can be printed with: fontconfig lists a face of it that the devices draw
// and the PDF writer embeds (TrueType, or OpenType with CFF outlines; not colour-only).
bool IsPrintableFamily(const QString& family);

// Hides the families that cannot be printed with from a font dialog's list of families.
void KeepPrintableFamilies(QFontDialog& dialog);

// The user interface's font: the desktop's font (the platform theme's) followed by the
// installed Japanese sans-serif face for the characters it lacks.
QFont UiFont(const QFont& desktop);

}  // namespace lumeko
