// Fonts for the Qt backends: font records resolved through fontconfig, faces loaded once, the
// characters of a text call, and the user interface's font.
#include "platform/qt/qt_fonts.h"

#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QListView>
#include <QPaintDevice>
#include <QPainterPath>

#include "platform/codec.h"
#include "platform/pdf/pdf_writer.h"
#include "platform/qt/qt_pdf_fonts.h"
#include "platform/codec_chars.h"
#include "platform/utf8.h"

namespace lumeko {
namespace {

// The faces, chains and fallbacks found so far are shared by every thread that measures (the
// window paints while a document is counted on a thread of its own): one lock guards them.
std::recursive_mutex& FontsLock() {
    static std::recursive_mutex lock;
    return lock;
}

// The Windows Japanese faces and the IPA fonts that stand for them: the same widths (fixed
// and proportional) and styles, so that stored styles print with the layout they were made
// for; where the IPA font is not installed, the installed face of the same kind. The Latin
// names are accepted too, as English systems wrote them.
struct FaceMapping {
    const char* windowsFace;  // UTF-8
    const char* latinFace;
    const char* family;
    const char* kind;  // the generic family fontconfig resolves when the IPA font is missing
};
constexpr FaceMapping kFaceMappings[] = {
    {"ＭＳ 明朝", "MS Mincho", "IPAMincho", "serif"},
    {"ＭＳ ゴシック", "MS Gothic", "IPAGothic", "monospace"},
    {"ＭＳ Ｐ明朝", "MS PMincho", "IPAPMincho", "serif"},
    {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "sans-serif"},
};

std::string FaceUtf8(const LogFont& lf) {
    const char* face = lf.lfFaceName;
    return Cp932ToUtf8(std::string_view(face, strnlen(face, sizeof lf.lfFaceName)));
}

bool IsFixedPitch(const LogFont& lf) { return (lf.lfPitchAndFamily & 3) == 1; }

const FaceMapping* WindowsFace(const std::string& face) {
    for (const FaceMapping& m : kFaceMappings)
        if (face == m.windowsFace ||
            QString::fromUtf8(face).compare(QString::fromUtf8(m.latinFace), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

bool Contains(const std::string& text, const char* part) {
    return QString::fromUtf8(text).contains(QString::fromUtf8(part), Qt::CaseInsensitive);
}

// The kind of face a record asks for, as fontconfig's generic families: from a Windows face,
// from the words of the face's name, from the record's family bits, from its pitch.
const char* GenericFamily(const LogFont& lf, const std::string& face) {
    if (const FaceMapping* m = WindowsFace(face)) return m->kind;
    if (Contains(face, "明朝") || Contains(face, "Mincho") || Contains(face, "Serif")) return "serif";
    if (Contains(face, "ゴシック") || Contains(face, "Gothic"))
        return IsFixedPitch(lf) ? "monospace" : "sans-serif";
    if (Contains(face, "Mono")) return "monospace";
    if (Contains(face, "Sans")) return "sans-serif";
    switch (lf.lfPitchAndFamily & 0xF0) {
        case 0x10: return "serif";       // FF_ROMAN
        case 0x20: return "sans-serif";  // FF_SWISS
        case 0x30: return "monospace";   // FF_MODERN
        case 0x40: return "cursive";     // FF_SCRIPT
        case 0x50: return "fantasy";     // FF_DECORATIVE
        default: break;
    }
    return IsFixedPitch(lf) ? "monospace" : "serif";
}

// The languages a record's text is in, for fontconfig: its character set's, else the
// user's, with Japanese after them (this program's texts are Japanese more often than not).
std::vector<std::string> Languages(const LogFont& lf) {
    switch (lf.lfCharSet) {
        case kShiftJisCharSet: return {"ja"};
        case 129: return {"ko", "ja"};     // HANGUL_CHARSET
        case 134: return {"zh-cn", "ja"};  // GB2312_CHARSET
        case 136: return {"zh-tw", "ja"};  // CHINESEBIG5_CHARSET
        default: break;
    }
    std::vector<std::string> langs;
    if (FcStrSet* defaults = FcGetDefaultLangs()) {
        FcStrList* list = FcStrListCreate(defaults);
        while (FcChar8* lang = FcStrListNext(list)) langs.emplace_back(reinterpret_cast<const char*>(lang));
        FcStrListDone(list);
        FcStrSetDestroy(defaults);
    }
    if (std::find(langs.begin(), langs.end(), "ja") == langs.end()) langs.emplace_back("ja");
    return langs;
}

std::string StringOf(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    return FcPatternGetString(p, object, 0, &s) == FcResultMatch && s ? reinterpret_cast<const char*>(s)
                                                                      : std::string();
}
int IntOf(FcPattern* p, const char* object, int fallback) {
    int v = 0;
    return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}
bool BoolOf(FcPattern* p, const char* object, bool fallback) {
    FcBool v = FcFalse;
    return FcPatternGetBool(p, object, 0, &v) == FcResultMatch ? v != FcFalse : fallback;
}

// Whether fontconfig's description of a face is one the devices can draw and the PDF writer
// embed: outlines of TrueType or CFF, not colour-only, not a variable font's instance (the
// file would give its default instance, not the one asked for).
bool UsableByDescription(FcPattern* p) {
    const std::string format = StringOf(p, FC_FONTFORMAT);
    if (format != "TrueType" && format != "CFF") return false;
    if (!BoolOf(p, FC_OUTLINE, true) || BoolOf(p, FC_COLOR, false) || BoolOf(p, FC_VARIABLE, false))
        return false;
    return (IntOf(p, FC_INDEX, 0) >> 16) == 0 && !StringOf(p, FC_FILE).empty();
}

// Every face loaded so far, by file and index: loaded once, kept while the program runs (the
// devices and the PDF documents hold on to their bytes).
const FaceFile* LoadFace(FcPattern* p) {
    static auto& faces = *new std::map<std::pair<std::string, int>, std::unique_ptr<FaceFile>>;
    const std::string path = StringOf(p, FC_FILE);
    const int index = IntOf(p, FC_INDEX, 0);
    auto found = faces.find({path, index});
    if (found != faces.end()) return found->second.get();
    auto face = std::make_unique<FaceFile>();
    face->family = StringOf(p, FC_FAMILY);
    face->path = path;
    face->index = index;
    face->format = StringOf(p, FC_FONTFORMAT);
    face->weight = FcWeightToOpenType(IntOf(p, FC_WEIGHT, FC_WEIGHT_REGULAR));
    face->slanted = IntOf(p, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    pdf::FontBytes bytes = ReadFace(path, index);
    // What fontconfig calls CFF may still be CFF2, which no PDF can hold.
    if (bytes && pdf::OutlinesOf(*bytes) != pdf::Outlines::Other) {
        face->bytes = bytes;
        face->data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
    }
    return faces.emplace(std::make_pair(path, index), std::move(face)).first->second.get();
}

// The configuration in force, held so that a test's private one stays distinct from the next.
FcConfig* CurrentConfig() {
    FcConfig* config = FcConfigGetCurrent();
    static std::vector<FcConfig*> held;
    if (std::find(held.begin(), held.end(), config) == held.end()) {
        FcConfigReference(config);
        held.push_back(config);
    }
    return config;
}

class FontconfigChain final : public FaceChain {
public:
    FontconfigChain(FcConfig* config, const LogFont& lf) {
        const std::string face = FaceUtf8(lf);
        wantsBold_ = lf.lfWeight >= 600;
        wantsItalic_ = lf.lfItalic != 0;

        FcPattern* pattern = FcPatternCreate();
        std::string named = face;
        if (const FaceMapping* m = WindowsFace(face)) {
            named = m->family;
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(m->family));
        }
        if (!face.empty())
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(GenericFamily(lf, face)));
        for (const std::string& lang : Languages(lf))
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
        const int weight = lf.lfWeight <= 0 ? 400 : std::clamp<int>(lf.lfWeight, 1, 1000);
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pattern, FC_SLANT, wantsItalic_ ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        sorted_ = FcFontSort(config, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);

        if (!named.empty()) refused_ = RefusalOf(config, named);
        if (!sorted_) return;
        for (int i = 0; i < sorted_->nfont; ++i) {
            FcPattern* p = sorted_->fonts[i];
            if (!UsableByDescription(p)) continue;
            FcCharSet* charset = nullptr;
            FcPatternGetCharSet(p, FC_CHARSET, 0, &charset);
            candidates_.push_back({p, charset});
        }
        // The face: the best match that can be used, unless the named face is installed and
        // cannot be.
        // The face named, when installed; else, for Japanese text, the best face that writes
        // Japanese (never a Latin face that fontconfig's aliases put first); else the best.
        if (refused_.empty()) {
            const bool japanese = lf.lfCharSet == kShiftJisCharSet;
            for (int pass = 0; pass < 3 && !primary_; ++pass) {
                for (size_t i = 0; i < candidates_.size() && !primary_; ++i) {
                    FcPattern* p = candidates_[i].pattern;
                    if (pass == 0 && !HasFamily(p, named)) continue;
                    if (pass == 1 && (!japanese || !WritesJapanese(p))) continue;
                    const FaceFile* f = LoadFace(p);
                    if (f->bytes) {
                        primary_ = f;
                        primaryAt_ = i;
                    }
                }
            }
        }
        if (!primary_ && refused_.empty())
            refused_ = (face.empty() ? std::string(GenericFamily(lf, face)) : face) + " (no installed font can be used)";
    }
    ~FontconfigChain() override {
        if (sorted_) FcFontSetDestroy(sorted_);
    }

    const FaceFile* Primary() const override { return primary_; }
    const std::string& Refused() const override { return refused_; }
    bool WantsBold() const override { return wantsBold_; }
    bool WantsItalic() const override { return wantsItalic_; }

    const FaceFile* FallbackFor(char32_t code) const override {
        std::lock_guard<std::recursive_mutex> hold(FontsLock());
        auto found = fallbacks_.find(code);
        if (found != fallbacks_.end()) return found->second;
        const FaceFile* face = nullptr;
        for (size_t i = 0; i < candidates_.size() && !face; ++i) {
            if (primary_ && i == primaryAt_) continue;
            const Candidate& c = candidates_[i];
            if (!c.charset || !FcCharSetHasChar(c.charset, code)) continue;
            const FaceFile* f = LoadFace(c.pattern);
            if (f->bytes) face = f;
        }
        fallbacks_.emplace(code, face);
        return face;
    }

    const FaceFile* BackslashFace() const override {
        if (backslashKnown_) return backslash_;
        backslashKnown_ = true;
        if (primary_ && DrawsBackslash(*primary_)) return backslash_ = primary_;
        for (size_t i = 0; i < candidates_.size(); ++i) {
            if (primary_ && i == primaryAt_) continue;
            const Candidate& c = candidates_[i];
            if (!c.charset || !FcCharSetHasChar(c.charset, U'\\')) continue;
            const FaceFile* f = LoadFace(c.pattern);
            if (f->bytes && DrawsBackslash(*f)) return backslash_ = f;
        }
        return nullptr;
    }

private:
    static bool HasFamily(FcPattern* p, const std::string& family) {
        if (family.empty()) return false;
        const QString wanted = QString::fromStdString(family);
        FcChar8* name = nullptr;
        for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &name) == FcResultMatch; ++k)
            if (QString::fromUtf8(reinterpret_cast<const char*>(name)).compare(wanted, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    static bool WritesJapanese(FcPattern* p) {
        FcLangSet* langs = nullptr;
        return FcPatternGetLangSet(p, FC_LANG, 0, &langs) == FcResultMatch && langs &&
               FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
    }

    // "FAMILY (FORMAT)" when the family is installed and none of its faces can be used.
    static std::string RefusalOf(FcConfig* config, const std::string& family) {
        FcPattern* p = FcPatternCreate();
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_OUTLINE,
                                           FC_COLOR, FC_VARIABLE, FC_WEIGHT, FC_SLANT, nullptr);
        FcFontSet* set = FcFontList(config, p, os);
        FcObjectSetDestroy(os);
        FcPatternDestroy(p);
        std::string refusal;
        if (set && set->nfont > 0) {
            bool usable = false;
            std::string formats;
            for (int i = 0; i < set->nfont && !usable; ++i) {
                FcPattern* f = set->fonts[i];
                if (UsableByDescription(f) && LoadFace(f)->bytes) usable = true;
                std::string format = BoolOf(f, FC_COLOR, false) ? "colour bitmaps" : StringOf(f, FC_FONTFORMAT);
                if (format.empty()) format = "?";
                if (formats.find(format) == std::string::npos) formats += (formats.empty() ? "" : ", ") + format;
            }
            if (!usable) refusal = StringOf(set->fonts[0], FC_FAMILY) + " (" + formats + ")";
        }
        if (set) FcFontSetDestroy(set);
        return refusal;
    }

    struct Candidate {
        FcPattern* pattern;
        FcCharSet* charset;
    };
    FcFontSet* sorted_ = nullptr;
    std::vector<Candidate> candidates_;
    const FaceFile* primary_ = nullptr;
    size_t primaryAt_ = 0;
    std::string refused_;
    bool wantsBold_ = false;
    bool wantsItalic_ = false;
    mutable std::unordered_map<char32_t, const FaceFile*> fallbacks_;
    mutable const FaceFile* backslash_ = nullptr;
    mutable bool backslashKnown_ = false;
};

int CellHeight(const QFont& font, const QPaintDevice* device) {
    QFontMetrics metrics = device ? QFontMetrics(font, device) : QFontMetrics(font);
    return metrics.ascent() + metrics.descent();
}

// Qt names a family that two foundries make "Family [Foundry]"; fontconfig knows it as Family.
QString WithoutFoundry(QString family) {
    if (qsizetype bracket = family.indexOf(QLatin1String(" [")); bracket > 0 && family.endsWith(QLatin1Char(']')))
        family.truncate(bracket);
    return family;
}

// Heights beyond this are clamped: a character of 10000 dots is larger than any sheet at
// 600 dpi, and the font engine's metrics overflow not far above (near 18000 pixels).
constexpr int kMaxPixelSize = 10000;
constexpr int kDefaultPixelSize = 12;

}  // namespace

std::shared_ptr<const FaceChain> ResolveFaces(const LogFont& lf) {
    std::lock_guard<std::recursive_mutex> hold(FontsLock());
    FcConfig* config = CurrentConfig();
    // The record without its height, and the configuration it was resolved in.
    LogFont key = lf;
    key.lfHeight = key.lfWidth = key.lfEscapement = key.lfOrientation = 0;
    key.lfUnderline = key.lfStrikeOut = 0;
    std::string k(reinterpret_cast<const char*>(&config), sizeof config);
    k.append(reinterpret_cast<const char*>(&key), sizeof key);
    static auto& chains = *new std::map<std::string, std::shared_ptr<const FaceChain>>;
    auto found = chains.find(k);
    if (found != chains.end()) return found->second;
    auto chain = std::make_shared<const FontconfigChain>(config, lf);
    chains.emplace(std::move(k), chain);
    return chain;
}

void CharsToDraw(TextView text, std::vector<DrawnChar>& out) {
    out.clear();
    out.reserve(text.size());
    for (const TextChar c : text) {
        const char32_t v = CharValue(c);
        const auto cells = static_cast<uint8_t>(CharCells(c));
        if (!IsRawPair(v)) [[likely]] {
            out.push_back({v, cells, CharVariant(c) != 0 && IsJisRomanForm(c)});
            continue;
        }
        // A lead byte and a byte CP932 has no character for: the lead byte as the byte it is;
        // a second byte that is no trail byte is a character of its own after it.
        const uint8_t second = RawPairSecond(v);
        if (IsSjisTrailByte(second)) {
            out.push_back({RawByte(RawPairLead(v)), cells});
        } else {
            out.push_back({RawByte(RawPairLead(v)), 1});
            const TextChar alone = Cp932SingleChar(second);
            out.push_back({CharValue(alone), static_cast<uint8_t>(CharCells(alone)), IsJisRomanForm(alone)});
        }
    }
}

QRawFont RawFontAt(const FaceFile& face, double pixelSize) {
    if (!face.rawLoaded) {
        face.rawLoaded = true;
        if (!face.data.isEmpty()) face.raw = QRawFont(face.data, pixelSize, QFont::PreferNoHinting);
    }
    QRawFont raw = face.raw;
    if (raw.isValid() && raw.pixelSize() != pixelSize) raw.setPixelSize(pixelSize);
    return raw;
}

int GlyphAdvance(const FaceFile& face, uint32_t glyph, int pixelSize) {
    if (!face.metrics) {
        if (!face.bytes) return 0;
        hb_blob_t* blob = hb_blob_create(face.bytes->data(), static_cast<unsigned>(face.bytes->size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* hbFace = hb_face_create(blob, 0);
        hb_blob_destroy(blob);
        face.metrics = std::shared_ptr<hb_font_t>(hb_font_create(hbFace), hb_font_destroy);
        hb_face_destroy(hbFace);
    }
    const int64_t upem = hb_face_get_upem(hb_font_get_face(face.metrics.get()));
    if (upem <= 0 || pixelSize <= 0) return 0;
    const int64_t units = hb_font_get_glyph_h_advance(face.metrics.get(), glyph);
    // FreeType's scale (16.16, rounded), the advance scaled by it (16.16 pixels, rounded), then
    // Qt's 26.6 of it (truncated), rounded to whole pixels.
    auto divRound = [](int64_t a, int64_t b) {
        const int64_t q = (std::abs(a) + b / 2) / b;
        return a < 0 ? -q : q;
    };
    const int64_t scale = divRound(int64_t(pixelSize) * 64 * 65536, upem);
    const int64_t linear = divRound(units * scale, 64);
    const int64_t fixed = linear >= 0 ? linear >> 10 : -((-linear) >> 10);
    const int64_t whole = fixed >= 0 ? (fixed + 32) >> 6 : -((-fixed + 32) >> 6);
    return static_cast<int>(whole);
}

bool DrawsBackslash(const FaceFile& face) {
    if (face.backslash >= 0) return face.backslash != 0;
    face.backslash = 0;
    const QRawFont raw = RawFontAt(face, 1000);
    if (!raw.isValid()) return false;
    const QChar backslash(u'\\');
    quint32 glyph = 0;
    int count = 1;
    if (!raw.glyphIndexesForChars(&backslash, 1, &glyph, &count) || count != 1 || glyph == 0) return false;
    // The outline's points in its top and bottom fifth: a backslash has them at the left and
    // at the right; a yen sign has its arms at both sides above and its stem in the middle.
    const QPainterPath path = raw.pathForGlyph(glyph);
    const QRectF box = path.boundingRect();
    if (path.isEmpty() || box.width() <= 0 || box.height() <= 0) return false;
    double top = 0, bottom = 0;
    int tops = 0, bottoms = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const double x = (e.x - box.left()) / box.width(), y = (e.y - box.top()) / box.height();
        if (y < 0.2) {
            top += x;
            ++tops;
        } else if (y > 0.8) {
            bottom += x;
            ++bottoms;
        }
    }
    if (tops == 0 || bottoms == 0) return false;
    face.backslash = top / tops < 0.4 && bottom / bottoms > 0.6 ? 1 : 0;
    return face.backslash != 0;
}

QString FamilyForFace(const LogFont& lf) {
    if (const FaceFile* face = ResolveFaces(lf)->Primary()) return QString::fromStdString(face->family);
    const std::string face = FaceUtf8(lf);
    if (const FaceMapping* m = WindowsFace(face)) return QString::fromUtf8(m->family);
    if (!face.empty()) return QString::fromStdString(face);
    return QString::fromUtf8(GenericFamily(lf, face));
}

std::string FaceForFamily(const QString& qtFamily) {
    const QString family = WithoutFoundry(qtFamily);
    for (const FaceMapping& m : kFaceMappings) {
        if (family.compare(QString::fromUtf8(m.family), Qt::CaseInsensitive) == 0)
            return Utf8ToCp932(m.windowsFace);
    }
    return Utf8ToCp932(family.toStdString());
}

QFont MakeQFont(const LogFont& lf, const QPaintDevice* device) {
    QFont font(FamilyForFace(lf));
    font.setStyleHint(IsFixedPitch(lf) ? QFont::Monospace : QFont::Serif, QFont::PreferOutline);
    font.setFixedPitch(IsFixedPitch(lf));
    int weight = lf.lfWeight <= 0 ? 400 : std::min<int>(lf.lfWeight, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);

    int64_t height = lf.lfHeight;
    if (height == 0) {
        font.setPixelSize(kDefaultPixelSize);
    } else if (height < 0) {
        font.setPixelSize(static_cast<int>(std::min<int64_t>(-height, kMaxPixelSize)));
    } else {
        // The cell height: the pixel size whose ascent + descent comes nearest without
        // exceeding it.
        int cell = static_cast<int>(std::min<int64_t>(height, kMaxPixelSize));
        font.setPixelSize(cell);
        int measured = CellHeight(font, device);
        int size = measured > 0 ? std::max(1, static_cast<int>(int64_t(cell) * cell / measured)) : cell;
        font.setPixelSize(size);
        while (size < kMaxPixelSize && CellHeight(font, device) < cell) {
            font.setPixelSize(size + 1);
            if (CellHeight(font, device) > cell) {
                font.setPixelSize(size);
                break;
            }
            ++size;
        }
        while (size > 1 && CellHeight(font, device) > cell) font.setPixelSize(--size);
    }
    return font;
}

bool IsPrintableFamily(const QString& family) {
    std::lock_guard<std::recursive_mutex> hold(FontsLock());
    FcConfig* config = CurrentConfig();
    static std::map<std::pair<FcConfig*, QString>, bool> known;
    const QString name = WithoutFoundry(family);
    auto found = known.find({config, name});
    if (found != known.end()) return found->second;
    const std::string utf8 = name.toStdString();
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_OUTLINE, FC_COLOR,
                                       FC_VARIABLE, nullptr);
    FcFontSet* set = FcFontList(config, p, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(p);
    bool printable = false;
    for (int i = 0; set && i < set->nfont && !printable; ++i)
        printable = UsableByDescription(set->fonts[i]);
    if (set) FcFontSetDestroy(set);
    known.emplace(std::make_pair(config, name), printable);
    return printable;
}

void KeepPrintableFamilies(QFontDialog& dialog) {
    // The dialog's first list is its families; it fills the list again when the writing
    // system changes, and the rows are hidden again each time.
    QListView* families = nullptr;
    const QStringList installed = QFontDatabase::families();
    for (QListView* list : dialog.findChildren<QListView*>()) {
        QAbstractItemModel* model = list->model();
        if (model && model->rowCount() > 0 && installed.contains(model->index(0, 0).data().toString())) {
            families = list;
            break;
        }
    }
    if (!families) return;
    auto hide = [families] {
        QAbstractItemModel* model = families->model();
        for (int row = 0; row < model->rowCount(); ++row)
            families->setRowHidden(row, !IsPrintableFamily(model->index(row, 0).data().toString()));
    };
    QObject::connect(families->model(), &QAbstractItemModel::modelReset, families, hide);
    hide();
}

QFont UiFont(const QFont& desktop) {
    QFont font = desktop;
    LogFont gothic;
    gothic.lfCharSet = kShiftJisCharSet;
    gothic.lfPitchAndFamily = 0x22;  // variable pitch, FF_SWISS: the Japanese sans-serif face
    QStringList families = desktop.families();
    if (families.isEmpty()) families << desktop.family();
    if (const FaceFile* japanese = ResolveFaces(gothic)->Primary()) {
        const QString family = QString::fromStdString(japanese->family);
        if (!families.contains(family)) families << family;
    }
    font.setFamilies(families);
    return font;
}

}  // namespace lumeko
