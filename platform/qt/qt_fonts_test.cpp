// Fonts as a desktop has them, each test under a private fontconfig configuration: which face
// a style's font resolves to, what the PDF embeds (pdffonts), what it gives back (pdftotext),
// where its ink lies (pdftoppm), and what no installed face has.
#include <cstdlib>
#include <fstream>

#include <map>

#include <QFile>
#include <QFontDialog>
#include <QListView>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/codec_chars.h"
#include "platform/qt/qt_device.h"
#include "platform/pdf/pdf_writer.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_pdf_fonts.h"
#include "testsupport/qt_test_support.h"

namespace lumeko {
namespace {

using test::Font;
using test::RunTool;
using test::ToolRun;
using test::PrivateFonts;
using test::Sjis;

constexpr const char* kNotoCjk = "/usr/share/fonts/opentype/noto";
constexpr const char* kIpa[] = {"/usr/share/fonts/opentype/ipafont-mincho", "/usr/share/fonts/opentype/ipafont-gothic"};
constexpr const char* kUrwOpenType = "/usr/share/fonts/opentype/urw-base35";
constexpr const char* kUrwType1 = "/usr/share/fonts/X11/Type1";
constexpr const char* kColourEmoji = "/usr/share/fonts/truetype/noto";
constexpr const char* kSymbola = "/usr/share/fonts/truetype/ancient-scripts";

std::string FamilyOf(const LogFont& lf) {
    const FaceFile* face = ResolveFaces(lf)->Primary();
    return face ? face->family : std::string();
}

class QtFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureApp();
        ASSERT_TRUE(dir_.isValid());
    }
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

    // One line of text at 600 dpi on a 100 x 20 mm sheet, drawn with `lf` (its height in
    // dots) at (100, 100): as a PDF file, rendered back, and on the image device.
    struct Printed {
        QString fonts, text;
        QImage pdf, image;
        size_t undrawable = 0;
        std::string unusable;
    };
    Printed Print(const LogFont& lf, const std::string& bytes) {
        return Print(lf, BytesToChars(bytes, lf.lfCharSet));
    }
    Printed Print(const LogFont& lf, const TextString& text) {
        Printed p;
        PrinterDeviceSettings s;
        s.outputFile = Path("fonts.pdf");
        s.paperSize = 256;
        s.paperWidth = 1000;
        s.paperLength = 200;
        auto draw = [&](DeviceContext& dc) {
            auto font = dc.CreateFont(lf);
            p.unusable = font->Unusable();
            FontSelection sel(dc, font.get());
            dc.TextOut(100, 100, text);
        };
        {
            auto dc = MakePrinterDevice(s);
            EXPECT_EQ(dc->StartDoc("fonts"), 1);
            draw(*dc);
            p.undrawable = dc->UndrawableChars();
            EXPECT_EQ(dc->EndDoc(), 1);
        }
        p.image = test::WhiteImage(2362, 472);
        {
            auto dc = MakeImageDevice(p.image, 600);
            draw(*dc);
        }
        const QString pdf = QString::fromStdString(Path("fonts.pdf"));
        // LUMEKO_KEEP_FONT_PRINTS=/some/name keeps the last PDF and image to look at.
        if (const char* keep = std::getenv("LUMEKO_KEEP_FONT_PRINTS")) {
            QFile::remove(QString(keep) + ".pdf");
            QFile::copy(pdf, QString(keep) + ".pdf");
            p.image.save(QString(keep) + ".png");
        }
        p.fonts = RunTool("pdffonts", {pdf}).out;
        p.text = RunTool("pdftotext", {"-enc", "UTF-8", pdf, "-"}).out.trimmed();
        EXPECT_EQ(RunTool("pdftoppm", {"-r", "600", "-gray", "-singlefile", pdf,
                                       QString::fromStdString(Path("fonts"))}).exitCode, 0);
        p.pdf = QImage(QString::fromStdString(Path("fonts.pgm")));
        return p;
    }

    QTemporaryDir dir_;
};

// The stored Windows faces land on the installed Japanese face of the same kind, whichever set
// is installed; never on a Latin face.
TEST_F(QtFontsTest, WindowsFacesResolveToTheInstalledJapaneseFaceOfTheirKind) {
    struct Case {
        std::initializer_list<const char*> folders;
        const char* face;
        const char* family;  // a pattern
    } cases[] = {
        {{kIpa[0], kIpa[1]}, "ＭＳ 明朝", "^IPAMincho$"},
        {{kIpa[0], kIpa[1]}, "ＭＳ Ｐゴシック", "^IPAPGothic$"},
        {{kNotoCjk}, "ＭＳ 明朝", "^Noto Serif CJK JP$"},
        {{kNotoCjk}, "ＭＳ ゴシック", "^Noto Sans (Mono )?CJK JP$"},
        {{kNotoCjk}, "ＭＳ Ｐゴシック", "^Noto Sans CJK JP$"},
        {{kNotoCjk, kUrwOpenType}, "ＭＳ 明朝", "^Noto Serif CJK JP$"},
        {{kNotoCjk, kUrwOpenType}, "", "^Noto Serif CJK JP$"},
        {{kNotoCjk, kUrwOpenType}, "Nimbus Mono PS", "^Nimbus Mono PS$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        PrivateFonts fonts(c.folders);
        if (!fonts.Missing().empty()) GTEST_SKIP() << fonts.Missing() << " is not installed (scripts/setup.sh --test)";
        ASSERT_TRUE(fonts.Ok());
        const std::string family = FamilyOf(Font(c.face, -40));
        EXPECT_TRUE(QString::fromStdString(family).contains(QRegularExpression(c.family))) << family;
        EXPECT_EQ(FamilyForFace(Font(c.face, -40)).toStdString(), family);
    }
}

// Only Noto CJK (OpenType with CFF outlines, in collections): Japanese text prints in Noto,
// embedded as its own CFF subset, extracting exactly, with ink where the preview has it.
TEST_F(QtFontsTest, OnlyNotoCjkPrintsJapaneseInNoto) {
    PrivateFonts fonts({kNotoCjk});
    if (!fonts.Missing().empty()) GTEST_SKIP() << fonts.Missing() << " is not installed (scripts/setup.sh --test)";
    ASSERT_TRUE(fonts.Ok());
    const std::string text = "日本語のテキスト、かなとカナ。ABC";
    Printed p = Print(Font("ＭＳ 明朝", -100), Sjis(text));
    EXPECT_TRUE(p.fonts.contains(QRegularExpression(R"([A-Z]{6}\+NotoSerifCJKjp-Regular\s+CID Type 0C( \(OT\))?\s+\S+\s+yes yes yes)")))
        << p.fonts.toStdString();
    EXPECT_EQ(p.text.toStdString(), text);
    EXPECT_EQ(p.undrawable, 0u);
    const QRect area(0, 0, 2362, 472);
    const QRect expected = test::InkBox(p.image, area), actual = test::InkBox(p.pdf, area);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_NEAR(actual.left(), expected.left(), 3);
    EXPECT_NEAR(actual.right(), expected.right(), 3);
    EXPECT_NEAR(actual.top(), expected.top(), 3);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), 3);
    // Every full-width cell of the PDF has ink: 15 characters of 100 dots from x = 100.
    for (int i = 0; i < 15; ++i)
        EXPECT_GT(test::InkCount(p.pdf, QRect(100 + 100 * i, 100, 100, 120)), 50) << "cell " << i;
    EXPECT_EQ(RunTool("qpdf", {"--check", QString::fromStdString(Path("fonts.pdf"))}).exitCode, 0);
}

TEST_F(QtFontsTest, OnlyIpaPrintsInIpaAsTrueType) {
    PrivateFonts fonts({kIpa[0], kIpa[1]});
    if (!fonts.Missing().empty()) GTEST_SKIP() << fonts.Missing() << " is not installed (scripts/setup.sh --test)";
    ASSERT_TRUE(fonts.Ok());
    Printed p = Print(Font("ＭＳ ゴシック", -100), Sjis("日本語"));
    EXPECT_TRUE(p.fonts.contains(QRegularExpression(R"([A-Z]{6}\+IPAGothic\s+CID TrueType\s+\S+\s+yes yes yes)")))
        << p.fonts.toStdString();
    EXPECT_EQ(p.text.toStdString(), "日本語");
}

// A Latin face with CFF outlines chosen in the style prints its text in that face.
TEST_F(QtFontsTest, CffLatinFacePrintsItsText) {
    PrivateFonts fonts({kUrwOpenType, kIpa[0]});
    if (!fonts.Missing().empty()) GTEST_SKIP() << fonts.Missing() << " is not installed (scripts/setup.sh --test)";
    ASSERT_TRUE(fonts.Ok());
    Printed p = Print(Font("Nimbus Mono PS", -100, 0), "Hello, CFF world");
    EXPECT_TRUE(p.fonts.contains(QRegularExpression(R"([A-Z]{6}\+NimbusMonoPS-Regular\s+CID Type 0C)"))) << p.fonts.toStdString();
    EXPECT_EQ(p.text.toStdString(), "Hello, CFF world");
    EXPECT_GT(test::InkCount(p.pdf, QRect(0, 0, 2362, 472)), 2000);
    EXPECT_TRUE(p.unusable.empty());
}

// A face installed only as Type 1 is refused, by name and format, and nothing is drawn with a
// face it did not ask for.
TEST_F(QtFontsTest, TypeOneOnlyFaceIsRefusedByName) {
    PrivateFonts fonts({kUrwType1, kIpa[0]});
    if (!fonts.Missing().empty()) GTEST_SKIP() << fonts.Missing() << " is not installed (scripts/setup.sh --test)";
    ASSERT_TRUE(fonts.Ok());
    auto chain = ResolveFaces(Font("Nimbus Mono PS", -100, 0));
    EXPECT_EQ(chain->Primary(), nullptr);
    EXPECT_EQ(chain->Refused(), "Nimbus Mono PS (Type 1)");
    EXPECT_FALSE(IsPrintableFamily(QStringLiteral("Nimbus Mono PS")));
    EXPECT_TRUE(IsPrintableFamily(QStringLiteral("IPAMincho")));
    QImage image = test::WhiteImage(10, 10);
    auto dc = MakeImageDevice(image, 96);
    EXPECT_EQ(dc->CreateFont(Font("Nimbus Mono PS", -10, 0))->Unusable(), "Nimbus Mono PS (Type 1)");
    EXPECT_EQ(dc->CreateFont(Font("IPAMincho", -10))->Unusable(), "");
}

// A mixed line: CP932 text, 𩸽 (beyond the BMP), Hangul, ㍿, a chess king and an emoji,
// each drawn by a face that has it, the same in the image and in the PDF, and extracting as
// itself.
TEST_F(QtFontsTest, MixedTextTakesEachCharacterFromAFaceThatHasIt) {
    PrivateFonts fonts({kIpa[0], kNotoCjk, kSymbola, kColourEmoji});
    if (!fonts.Missing().empty()) GTEST_SKIP() << fonts.Missing() << " is not installed (scripts/setup.sh --test)";
    ASSERT_TRUE(fonts.Ok());
    TextString text = Cp932ToChars(Sjis("漢字"));
    for (char32_t c : {U'\U00029E3D', U'한', U'글', U'\u337F', U'\u2654', U'\U0001F600'})
        text += WithCells(UnicodeChar(c), 2);
    Printed p = Print(Font("ＭＳ 明朝", -100), text);
    EXPECT_EQ(p.text.toStdString(), "漢字𩸽한글㍿♔😀");
    EXPECT_EQ(p.undrawable, 0u);
    EXPECT_TRUE(p.fonts.contains(QStringLiteral("IPAMincho")));
    EXPECT_TRUE(p.fonts.contains(QStringLiteral("NotoSerifCJK")));
    EXPECT_TRUE(p.fonts.contains(QStringLiteral("Symbola")));
    EXPECT_FALSE(p.fonts.contains(QStringLiteral("Emoji"))) << "colour emoji are never embedded";
    // Eight full-width cells from x = 100: ink in each, in both, in about the same box.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const QRect cell(100 + 100 * i, 90, 100, 130);
        const QRect expected = test::InkBox(p.image, cell), actual = test::InkBox(p.pdf, cell);
        ASSERT_FALSE(expected.isEmpty());
        ASSERT_FALSE(actual.isEmpty());
        EXPECT_NEAR(actual.left(), expected.left(), 3);
        EXPECT_NEAR(actual.right(), expected.right(), 3);
        EXPECT_NEAR(actual.top(), expected.top(), 3);
        EXPECT_NEAR(actual.bottom(), expected.bottom(), 3);
    }
}

// A backslash of text that means one (UTF-8) is drawn as a backslash where the style's face
// draws U+005C as the yen sign (the IPA fonts), from the first face of the list whose glyph is
// a backslash; Shift-JIS's 0x5C keeps the face's yen sign. Both extract as the backslash, on
// the PDF printer and the image device alike. A face whose glyph is a backslash draws both.
TEST_F(QtFontsTest, BackslashIsDrawnAsOneWhereShiftJisMeansTheYenSign) {
    // How far the ink of a cell leans: the middle of its bottom fifth less that of its top
    // fifth, in widths of its ink (a backslash about 0.8, a yen sign about 0).
    auto lean = [](const QImage& image, QRect cell) {
        const QRect box = test::InkBox(image, cell);
        if (box.isEmpty()) return -9.0;
        auto middle = [&](int top, int bottom) {
            double sum = 0;
            int n = 0;
            for (int y = top; y <= bottom; ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (test::Ink(image, x, y)) sum += x, ++n;
            return n ? (sum / n - box.left()) / box.width() : 0.0;
        };
        const int fifth = std::max(1, box.height() / 5);
        return middle(box.bottom() - fifth, box.bottom()) - middle(box.top(), box.top() + fifth);
    };
    struct Case {
        std::initializer_list<const char*> folders;
        const char* face;
        bool yenFace;  // the face draws U+005C as the yen sign
    } cases[] = {
        {{kIpa[0], kIpa[1], kNotoCjk}, "ＭＳ 明朝", true},
        {{kIpa[0], kIpa[1], kNotoCjk}, "ＭＳ ゴシック", true},
        {{kIpa[0], kIpa[1], kNotoCjk}, "ＭＳ Ｐゴシック", true},
        {{kNotoCjk}, "ＭＳ 明朝", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        PrivateFonts fonts(c.folders);
        if (!fonts.Missing().empty()) GTEST_SKIP() << fonts.Missing() << " is not installed (scripts/setup.sh --test)";
        ASSERT_TRUE(fonts.Ok());
        const LogFont lf = Font(c.face, -100);
        const std::shared_ptr<const FaceChain> chain = ResolveFaces(lf);
        ASSERT_NE(chain->Primary(), nullptr);
        EXPECT_EQ(DrawsBackslash(*chain->Primary()), !c.yenFace);
        ASSERT_NE(chain->BackslashFace(), nullptr);
        EXPECT_TRUE(DrawsBackslash(*chain->BackslashFace()));
        EXPECT_EQ(chain->BackslashFace() == chain->Primary(), !c.yenFace);

        // Two backslashes four blanks apart, the first from UTF-8, the second from Shift-JIS,
        // from x = 100 (the second starts beyond x = 200 in every face).
        TextString text = Utf8ToChars("\\    ");
        text += Cp932ToChars("\\");
        Printed p = Print(lf, text);
        EXPECT_EQ(p.text.simplified().remove(QLatin1Char(' ')).toStdString(), "\\\\");
        for (const QImage* image : {&p.image, &p.pdf}) {
            SCOPED_TRACE(image == &p.pdf ? "pdf" : "image");
            EXPECT_GT(lean(*image, QRect(100, 90, 90, 130)), 0.4);
            if (c.yenFace)
                EXPECT_LT(std::abs(lean(*image, QRect(200, 90, 250, 130))), 0.15);
            else
                EXPECT_GT(lean(*image, QRect(200, 90, 250, 130)), 0.4);
        }
    }
}

// What no installed face has is drawn as a visible placeholder and counted, once for each
// different character; a colour-only emoji face does not count as having its emoji.
TEST_F(QtFontsTest, CharactersNoFaceHasAreDrawnAsAPlaceholderAndCounted) {
    PrivateFonts fonts({kIpa[0], kColourEmoji});
    if (!fonts.Missing().empty()) GTEST_SKIP() << fonts.Missing() << " is not installed (scripts/setup.sh --test)";
    ASSERT_TRUE(fonts.Ok());
    TextString text = Cp932ToChars(Sjis("字"));
    for (char32_t c : {U'\U0001F600', U'\U0001F600', U'\U000E02EF' /* unassigned */})
        text += WithCells(UnicodeChar(c), 2);
    Printed p = Print(Font("ＭＳ 明朝", -100), text);
    EXPECT_EQ(p.undrawable, 2u);
    EXPECT_FALSE(p.fonts.contains(QStringLiteral("Emoji")));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QRect cell(100 + 100 * i, 90, 100, 130);
        EXPECT_GT(test::InkCount(p.image, cell), 100);
        EXPECT_GT(test::InkCount(p.pdf, cell), 100);
    }
    // The placeholders extract as the characters they stand for.
    EXPECT_EQ(p.text.toStdString(), "字😀😀\U000E02EF");
    // The counting pass's rows are counted the same way without being drawn, each time the
    // count starts afresh.
    QImage image = test::WhiteImage(10, 10);
    auto dc = MakeImageDevice(image, 600);
    auto font = dc->CreateFont(Font("ＭＳ 明朝", -100));
    FontSelection sel(*dc, font.get());
    for (int pass = 0; pass < 2; ++pass) {
        dc->ForgetUndrawableChars();
        dc->NoteText(Cp932ToChars(Sjis("字と字")));
        EXPECT_EQ(dc->UndrawableChars(), 0u);
        dc->NoteText(text + Cp932ToChars(Sjis("字")));
        EXPECT_EQ(dc->UndrawableChars(), 2u);
    }
}

// A face of a TrueType collection is taken out as a font file of its own that the PDF writer
// embeds: a collection of two faces made from the IPA Mincho file (both sharing its tables).
TEST_F(QtFontsTest, FaceOfATrueTypeCollectionIsAFontOfItsOwn) {
    auto ttf = ReadFace("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 0);
    ASSERT_TRUE(ttf);
    ASSERT_EQ(pdf::OutlinesOf(*ttf), pdf::Outlines::TrueType);
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
    };
    // "ttcf", version 1.0, two faces at 20 and at 20 + the directory's size; the tables after.
    const uint32_t count = (uint8_t((*ttf)[4]) << 8) | uint8_t((*ttf)[5]);
    const uint32_t directory = 12 + 16 * count;
    const uint32_t shift = 20 + 2 * directory;
    std::string ttc = "ttcf" + be32(0x00010000) + be32(2) + be32(20) + be32(20 + directory);
    for (int face = 0; face < 2; ++face) {
        std::string dir(ttf->substr(0, directory));
        for (uint32_t i = 0; i < count; ++i) {
            const size_t at = 12 + 16 * i + 8;
            uint32_t offset = 0;
            for (int k = 0; k < 4; ++k) offset = offset << 8 | uint8_t(dir[at + k]);
            dir.replace(at, 4, be32(offset - directory + shift));
        }
        ttc += dir;
    }
    ttc += ttf->substr(directory);
    for (int face : {0, 1}) {
        auto extracted = FaceOfCollection(ttc, face);
        ASSERT_TRUE(extracted) << face;
        EXPECT_EQ(pdf::OutlinesOf(*extracted), pdf::Outlines::TrueType);
        EXPECT_EQ(*extracted, *ttf) << "the same tables in the same order";
    }
    EXPECT_FALSE(FaceOfCollection(ttc, 2));
    EXPECT_FALSE(FaceOfCollection(ttc.substr(0, 40), 1));
    EXPECT_FALSE(FaceOfCollection(*ttf, 0)) << "not a collection";

    // Read from a file, a face is mapped: its own directory in front of the collection, with
    // every table where the collection has it (the same bytes, and the same checksums).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/two.ttc";
    {
        std::ofstream out(path, std::ios::binary);
        out << ttc;
    }
    auto tables = [](std::string_view sfnt) {
        std::map<std::string, std::pair<std::string_view, std::string_view>> byTag;  // sum, data
        auto get32 = [&](size_t at) {
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k) v = v << 8 | uint8_t(sfnt[at + k]);
            return v;
        };
        const size_t count = (uint8_t(sfnt[4]) << 8) | uint8_t(sfnt[5]);
        for (size_t i = 0; i < count; ++i) {
            const size_t entry = 12 + 16 * i;
            byTag[std::string(sfnt.substr(entry, 4))] = {sfnt.substr(entry + 4, 4),
                                                         sfnt.substr(get32(entry + 8), get32(entry + 12))};
        }
        return byTag;
    };
    for (int face : {0, 1}) {
        auto mapped = ReadFace(path, face);
        ASSERT_TRUE(mapped) << face;
        EXPECT_EQ(pdf::OutlinesOf(*mapped), pdf::Outlines::TrueType);
        EXPECT_EQ(tables(*mapped), tables(*ttf)) << face;
        QRawFont raw(QByteArray::fromRawData(mapped->data(), qsizetype(mapped->size())), 50);
        EXPECT_TRUE(raw.isValid()) << face;
    }
    EXPECT_FALSE(ReadFace(path, 2));
    EXPECT_FALSE(ReadFace(path, -1));
    EXPECT_FALSE(ReadFace(dir.path().toStdString() + "/none.ttc", 0));
}

// A glyph's advance read from the font's own metrics is the one Qt gives with design metrics,
// for TrueType and CFF outlines alike, at sizes the devices use.
TEST_F(QtFontsTest, GlyphAdvancesFromTheFontsMetricsAreQtsDesignAdvances) {
    struct Case {
        const char* path;
        int index;
    } cases[] = {
        {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 0},
        {"/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", 0},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 1},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FaceFile face;
        face.bytes = ReadFace(c.path, c.index);
        if (!face.bytes) GTEST_SKIP() << c.path << " is not installed (scripts/setup.sh --test)";
        face.data = QByteArray::fromRawData(face.bytes->data(), qsizetype(face.bytes->size()));
        for (int px : {8, 13, 42, 50, 84, 117, 333}) {
            QRawFont raw(face.data, px, QFont::PreferNoHinting);
            ASSERT_TRUE(raw.isValid());
            const quint32 glyphs = quint32(raw.fontTable("maxp").size() >= 6
                                               ? (uint8_t(raw.fontTable("maxp")[4]) << 8) | uint8_t(raw.fontTable("maxp")[5])
                                               : 0);
            ASSERT_GT(glyphs, 100u);
            for (quint32 g = 0; g < glyphs; g += glyphs / 300 + 1) {
                QPointF advance;
                ASSERT_TRUE(raw.advancesForGlyphIndexes(&g, &advance, 1, QRawFont::UseDesignMetrics));
                ASSERT_EQ(GlyphAdvance(face, g, px), std::lround(advance.x())) << "glyph " << g << " at " << px;
            }
        }
    }
}

// The font dialog offers only what prints: colour-only emoji faces are hidden, TrueType and
// OpenType/CFF families are offered.
TEST_F(QtFontsTest, FontDialogOffersOnlyPrintableFamilies) {
    QFontDialog dialog;
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    KeepPrintableFamilies(dialog);
    QListView* families = nullptr;
    for (QListView* list : dialog.findChildren<QListView*>())
        if (list->model() && !list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                   QStringLiteral("IPAMincho"), 1, Qt::MatchExactly).isEmpty())
            families = list;
    ASSERT_NE(families, nullptr);
    std::map<QString, bool> shown;
    for (int row = 0; row < families->model()->rowCount(); ++row)
        shown[families->model()->index(row, 0).data().toString()] = !families->isRowHidden(row);
    EXPECT_TRUE(shown[QStringLiteral("IPAMincho")]);
    // Qt names a family two foundries make "Family [Foundry]": the face stored is the family's.
    for (const auto& [family, visible] : shown) {
        if (!family.startsWith(QStringLiteral("Nimbus Mono PS"))) continue;
        EXPECT_TRUE(visible) << family.toStdString();
        EXPECT_EQ(FaceForFamily(family), "Nimbus Mono PS");
    }
    if (shown.count(QStringLiteral("Noto Color Emoji"))) EXPECT_FALSE(shown[QStringLiteral("Noto Color Emoji")]);
}

// The user interface's font is the desktop's, followed by a Japanese face.
TEST_F(QtFontsTest, UiFontIsTheDesktopsWithAJapaneseFallback) {
    QFont desktop(QStringLiteral("DejaVu Sans"), 11);
    QFont ui = UiFont(desktop);
    ASSERT_GE(ui.families().size(), 2);
    EXPECT_EQ(ui.families().front(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(ui.pointSize(), 11);
    EXPECT_TRUE(ui.families().contains(QStringLiteral("IPAPGothic")) || ui.families().contains(QStringLiteral("IPAGothic")) ||
                ui.families().contains(QStringLiteral("Noto Sans CJK JP")))
        << ui.families().join(u',').toStdString();
}

}  // namespace
}  // namespace lumeko
