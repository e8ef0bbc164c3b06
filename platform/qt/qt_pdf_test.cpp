// The PDF files of the printers, read back with poppler and qpdf: every CP932 character comes
// back as itself, ruled lines and frames land where the Qt image device puts them, the files
// are clean and reproducible, and the PDF printer writes exactly the file it reserved.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "engine/draw_row.h"
#include "engine/geometry.h"
#include "platform/qt/printer_service.h"
#include "platform/qt/qt_device.h"
#include "testsupport/qt_test_support.h"

namespace lumeko {
namespace {

using test::Font;
using test::RunTool;
using test::ToolRun;
using test::Sjis;
using test::T;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every character CP932 maps: ASCII, half-width katakana, and each double-byte code of
// JIS X 0208 and of the NEC and IBM extensions that has a Unicode mapping (user-defined codes
// and unassigned ones excluded).
std::vector<std::string> Cp932Characters() {
    std::vector<std::string> chars;
    for (int c = 0x21; c <= 0x7E; ++c) chars.push_back(std::string(1, char(c)));
    for (int c = 0xA1; c <= 0xDF; ++c) chars.push_back(std::string(1, char(c)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead <= 0xDF) continue;
        if (lead >= 0xF0 && lead <= 0xF9) continue;  // the user-defined area
        for (int second = 0x40; second <= 0xFC; ++second) {
            if (second == 0x7F) continue;
            std::string bytes{char(lead), char(second)};
            std::string utf8 = Cp932ToUtf8(bytes);
            if (utf8 != "\xEF\xBF\xBD\xEF\xBF\xBD" && utf8 != "\xEF\xBF\xBD") chars.push_back(bytes);
        }
    }
    return chars;
}

class QtPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureApp();
        ASSERT_TRUE(dir_.isValid());
    }
    std::string Path(const std::string& name) const {
        return dir_.path().toStdString() + "/" + name;
    }
    PrinterDeviceSettings Pdf(const std::string& name) const {
        PrinterDeviceSettings s;
        s.outputFile = Path(name);
        return s;
    }
    QTemporaryDir dir_;
};

// All of CP932 on a few pages of 40-cell rows: pdftotext gives every row back exactly, the
// font is embedded as a subset, and poppler and qpdf find nothing to complain about.
TEST_F(QtPdfTest, EveryCp932CharacterComesBackAsItself) {
    std::vector<std::string> chars = Cp932Characters();
    ASSERT_GT(chars.size(), 7500u);
    // Characters that share a glyph in the IPA fonts but not a code: the wave dash and the
    // full-width tilde, the horizontal bar and the em dash.
    std::vector<std::string> rows = {Sjis("～〜―—"), Sjis("〜～—―")};
    std::string row;
    int cells = 0;
    for (const std::string& c : chars) {
        int width = c.size() == 2 ? 2 : 1;
        if (cells + width > 40) {
            rows.push_back(row);
            row.clear();
            cells = 0;
        }
        row += c;
        cells += width;
    }
    rows.push_back(row);

    auto dc = MakePrinterDevice(Pdf("all.pdf"));
    ASSERT_NE(dc, nullptr);
    auto mincho = dc->CreateFont(Font("ＭＳ 明朝", -100));
    ASSERT_EQ(dc->StartDoc("all"), 1);
    const int rowsPerPage = 60;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i % rowsPerPage == 0) {
            ASSERT_EQ(dc->StartPage(), 1);
        }
        FontSelection sel(*dc, mincho.get());
        dc->TextOut(300, 300 + int(i % rowsPerPage) * 110, T(rows[i]));
        if (i % rowsPerPage == rowsPerPage - 1 || i + 1 == rows.size()) {
            ASSERT_EQ(dc->EndPage(), 1);
        }
    }
    ASSERT_EQ(dc->EndDoc(), 1);
    dc.reset();
    const QString pdf = QString::fromStdString(Path("all.pdf"));

    ToolRun text = RunTool("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    ASSERT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.err.isEmpty()) << text.err.toStdString();
    QStringList lines;
    for (QString line : text.out.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) lines << line.remove(QLatin1Char('\f'));
    ASSERT_EQ(lines.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        // The ideographic space is a blank to pdftotext's layout: compare without blanks at
        // the ends of the row.
        QString expected = QString::fromUtf8(Cp932ToUtf8(rows[i])).trimmed();
        QString actual = lines[qsizetype(i)].trimmed();
        ASSERT_EQ(actual.toStdString(), expected.toStdString()) << "row " << i;
    }

    ToolRun info = RunTool("pdfinfo", {pdf});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_TRUE(info.err.isEmpty()) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral(R"(Pages:\s+%1\n)")
                                                         .arg((rows.size() + rowsPerPage - 1) / rowsPerPage))));
    ToolRun fonts = RunTool("pdffonts", {pdf});
    EXPECT_TRUE(fonts.err.isEmpty()) << fonts.err.toStdString();
    EXPECT_TRUE(fonts.out.contains(
        QRegularExpression(R"([A-Z]{6}\+IPAMincho\s+CID TrueType\s+\S+\s+yes yes yes)")))
        << fonts.out.toStdString();
    ToolRun check = RunTool("qpdf", {"--check", pdf});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("No syntax or stream encoding errors")));
}

// Two runs of one document with the time fixed give the same bytes, and the document says
// what it is and when it was made.
TEST_F(QtPdfTest, SameDocumentWithFixedTimeGivesSameBytes) {
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);  // 2023-11-14 22:13:20 UTC
    auto print = [&](const std::string& name) {
        PrinterDeviceSettings s = Pdf(name);
        s.paperSize = 11;  // A5
        s.orientation = 2;
        auto dc = MakePrinterDevice(s);
        auto font = dc->CreateFont(Font("ＭＳ ゴシック", -80));
        auto pen = dc->CreatePen(3);
        EXPECT_EQ(dc->StartDoc("/home/u/日本語.txt"), 1);
        for (int page = 0; page < 2; ++page) {
            dc->StartPage();
            FontSelection sel(*dc, font.get());
            PenSelection penSel(*dc, pen.get());
            dc->TextOut(200, 200, T(Sjis("頁 ") + std::to_string(page + 1) + Sjis(" ～ 罫線")));
            dc->Line(200, 400, 2000, 400);
            BrushSelection brush(*dc, Brush::LightGrey);
            dc->RoundRect(200, 500, 1200, 900, 100, 100);
            dc->EndPage();
        }
        EXPECT_EQ(dc->EndDoc(), 1);
    };
    print("one.pdf");
    print("two.pdf");
    unsetenv("SOURCE_DATE_EPOCH");
    std::string one = ReadAll(Path("one.pdf")), two = ReadAll(Path("two.pdf"));
    ASSERT_GT(one.size(), 1000u);
    EXPECT_TRUE(one == two);

    ToolRun info = RunTool("pdfinfo", {"-isodates", QString::fromStdString(Path("one.pdf"))});
    EXPECT_TRUE(info.err.isEmpty()) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QString::fromUtf8("Title:           /home/u/日本語.txt\n"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("Creator:         Lumeko\n")));
    EXPECT_TRUE(info.out.contains(QStringLiteral("CreationDate:    2023-11-14T22:13:20Z"))) << info.out.toStdString();
    // A5 landscape: 210 x 148 mm.
    EXPECT_TRUE(info.out.contains(QRegularExpression(R"(Page size:\s+595(\.\d+)? x (419|420)(\.\d+)? pts)")))
        << info.out.toStdString();
    ToolRun check = RunTool("qpdf", {"--check", QString::fromStdString(Path("one.pdf"))});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
}

// Keisen rows and frames drawn by the engine's calls on the PDF printer and on the Qt image
// device at the same resolution: the rendered PDF has its lines on the same pixel rows and
// columns as the image.
TEST_F(QtPdfTest, RuledLinesAndFramesLandWhereTheQtDeviceDrawsThem) {
    const int dpi = 600, widthPx = 1417, heightPx = 945;  // 60 x 40 mm
    auto draw = [&](DeviceContext& dc) {
        StyleValues style;
        style.TextFont = Font("ＭＳ 明朝", -100);
        style.TextFont.lfPitchAndFamily = 17;
        style.Width = 40;
        style.LineSpace = 20;
        style.LetterSpace = 10;
        style.KeisenRenzoku = 1;
        style.KeisenThinWidth = 2;
        style.KeisenThickWidth = 7;
        DeviceState device;
        device.PrinterDpiX = device.PrinterDpiY = dpi;
        auto font = dc.CreateFont(style.TextFont);
        FontSelection sel(dc, font.get());
        DrawPosition pos;
        pos.ColumnX = 100;
        pos.RowY = 100;
        for (const char* row : {"┌─┬━┐", "│あ┃い│", "├─╋━┤", "└─┸━┘"}) {
            const TextString chars = Utf8ToChars(row);
            RowView view{chars, 0, true};
            DrawRow(dc, style, device, pos, view, LinePitch(dc, style, device), true);
        }
        // A frame as the border drawing makes it: a rule, a rectangle and a rounded one.
        auto pen = dc.CreatePen(5);
        PenSelection penSel(dc, pen.get());
        dc.Line(800, 120, 1350, 120);
        BrushSelection hollow(dc, Brush::Hollow);
        dc.Rectangle(800, 200, 1300, 500);
        dc.RoundRect(850, 600, 1350, 880, 120, 120);
    };

    QImage image = test::WhiteImage(widthPx, heightPx);
    {
        auto dc = MakeImageDevice(image, dpi);
        draw(*dc);
    }
    PrinterDeviceSettings s = Pdf("frames.pdf");
    s.paperSize = 256;
    s.paperWidth = 600;
    s.paperLength = 400;
    {
        auto dc = MakePrinterDevice(s);
        ASSERT_EQ(dc->StartDoc("frames"), 1);
        ASSERT_EQ(dc->StartPage(), 1);
        draw(*dc);
        ASSERT_EQ(dc->EndDoc(), 1);
    }
    ASSERT_EQ(RunTool("pdftoppm", {"-r", "600", "-gray", "-singlefile", QString::fromStdString(Path("frames.pdf")),
                               QString::fromStdString(Path("frames"))}).exitCode, 0);
    QImage pdf(QString::fromStdString(Path("frames.pgm")));
    ASSERT_FALSE(pdf.isNull());
    ASSERT_EQ(pdf.width(), widthPx);

    // Pixel rows (or columns) of an area where most pixels are ink: the lines crossing it.
    auto lineRows = [](const QImage& img, QRect area, bool rows) {
        std::vector<int> found;
        int from = rows ? area.top() : area.left(), to = rows ? area.bottom() : area.right();
        for (int i = from; i <= to; ++i) {
            int ink = 0, span = rows ? area.width() : area.height();
            for (int k = 0; k < span; ++k) {
                int x = rows ? area.left() + k : i, y = rows ? i : area.top() + k;
                ink += test::Ink(img, x, y);
            }
            if (ink * 10 >= span * 9) found.push_back(i);
        }
        return found;
    };
    struct Probe {
        const char* what;
        QRect area;
        bool rows;
    } probes[] = {
        {"keisen rows across the frame", QRect(200, 90, 300, 600), true},
        {"keisen columns down the frame", QRect(90, 200, 700, 40), false},
        {"the rule", QRect(900, 100, 300, 40), true},
        {"rectangle top and bottom", QRect(900, 180, 300, 340), true},
        {"rectangle sides", QRect(780, 300, 540, 100), false},
        {"rounded rectangle straight edges", QRect(1000, 580, 150, 320), true},
        {"rounded rectangle straight sides", QRect(830, 700, 540, 80), false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        std::vector<int> expected = lineRows(image, p.area, p.rows);
        std::vector<int> actual = lineRows(pdf, p.area, p.rows);
        ASSERT_FALSE(expected.empty());
        // Every line of the image is in the PDF within a pixel of its place, and no other.
        auto near = [](const std::vector<int>& in, int v) {
            for (int w : in)
                if (std::abs(w - v) <= 1) return true;
            return false;
        };
        for (int v : expected) EXPECT_TRUE(near(actual, v)) << "line at " << v << " missing";
        for (int v : actual) EXPECT_TRUE(near(expected, v)) << "extra line at " << v;
    }
    // The corner of the rounded rectangle is rounded in both: its bounding corner pixel is
    // clear.
    EXPECT_FALSE(test::Ink(image, 852, 602));
    EXPECT_FALSE(test::Ink(pdf, 852, 602));
}

// Bold and italic faces the IPA fonts lack come out as on the Qt image device (italic leaning
// as Qt leans it, bold as regular as the Qt devices draw it): the rendered PDF text covers the
// same box with about the same ink.
TEST_F(QtPdfTest, MadeUpBoldAndItalicCoverTheSameInkAsOnTheQtDevice) {
    const int dpi = 600, widthPx = 1417, heightPx = 472;  // 60 x 20 mm
    struct Case {
        const char* what;
        int weight;
        uint8_t italic;
    } cases[] = {{"regular", 400, 0}, {"bold", 700, 0}, {"italic", 400, 1}, {"bold italic", 700, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogFont lf = Font("ＭＳ 明朝", -150);
        lf.lfWeight = c.weight;
        lf.lfItalic = c.italic;
        auto draw = [&](DeviceContext& dc) {
            auto font = dc.CreateFont(lf);
            FontSelection sel(dc, font.get());
            dc.TextOut(100, 100, T(Sjis("明朝体 Mincho")));
        };
        QImage image = test::WhiteImage(widthPx, heightPx);
        {
            auto dc = MakeImageDevice(image, dpi);
            draw(*dc);
        }
        PrinterDeviceSettings s = Pdf("styles.pdf");
        s.paperSize = 256;
        s.paperWidth = 600;
        s.paperLength = 200;
        {
            auto dc = MakePrinterDevice(s);
            ASSERT_EQ(dc->StartDoc("styles"), 1);
            draw(*dc);
            ASSERT_EQ(dc->EndDoc(), 1);
        }
        ASSERT_EQ(RunTool("pdftoppm", {"-r", "600", "-gray", "-singlefile", QString::fromStdString(Path("styles.pdf")),
                                       QString::fromStdString(Path("styles"))}).exitCode, 0);
        QImage pdf(QString::fromStdString(Path("styles.pgm")));
        QRect area(0, 0, widthPx, heightPx);
        QRect expected = test::InkBox(image, area), actual = test::InkBox(pdf, area);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_NEAR(actual.left(), expected.left(), 3);
        EXPECT_NEAR(actual.right(), expected.right(), 3);
        EXPECT_NEAR(actual.top(), expected.top(), 3);
        EXPECT_NEAR(actual.bottom(), expected.bottom(), 3);
        // About as much ink as the image.
        auto ink = [&](const QImage& img) {
            int n = 0;
            for (int y = 0; y < heightPx; ++y)
                for (int x = 0; x < widthPx; ++x) n += test::Ink(img, x, y);
            return n;
        };
        double ratio = double(ink(pdf)) / ink(image);
        EXPECT_GT(ratio, 0.85);
        EXPECT_LT(ratio, 1.15);
    }
}

// The PDF printer's file for a document whose name is not UTF-8 (a Shift-JIS file name) is
// the file reserved by those bytes: a file named with U+FFFD for them, and what a link of
// that name points to, are never touched; a stopped job removes only its own file.
TEST_F(QtPdfTest, PdfPrinterWritesTheFileItReservedByItsBytes) {
    const std::string dir = dir_.path().toStdString();
    const std::string sjisName = "\x93\xfa\x96\x7b.txt";  // 日本.txt in Shift-JIS
    const std::string reserved = dir + "/" + sjisName + ".pdf";
    // What the name becomes when it is taken for UTF-8: each bad byte a U+FFFD.
    const std::string lossy = dir + "/" + QString::fromUtf8(sjisName.data(), qsizetype(sjisName.size())).toStdString() + ".pdf";
    ASSERT_NE(lossy, reserved);
    const std::string victim = dir + "/victim";
    { std::ofstream(victim) << "keep me"; }
    ASSERT_EQ(::symlink(victim.c_str(), lossy.c_str()), 0);

    QtPrinterService service;
    service.SetPdfOutputFolder(dir);
    PrinterSettings settings;
    settings.dmDeviceName = "PDF";
    auto dc = service.CreateDC("lumeko", "PDF", "PDF", settings);
    ASSERT_NE(dc, nullptr);
    auto font = dc->CreateFont(Font("ＭＳ 明朝", -100));
    ASSERT_EQ(dc->StartDoc("/somewhere/" + sjisName), 1) << PrinterError(*dc);
    ASSERT_EQ(dc->StartPage(), 1);
    {
        FontSelection sel(*dc, font.get());
        dc->TextOut(600, 600, T(Sjis("日本")));
    }
    ASSERT_EQ(dc->EndPage(), 1);
    ASSERT_EQ(dc->EndDoc(), 1) << PrinterError(*dc);

    EXPECT_EQ(ReadAll(reserved).substr(0, 5), "%PDF-");
    EXPECT_EQ(ReadAll(victim), "keep me");
    struct stat st {};
    ASSERT_EQ(::lstat(lossy.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // A second document of that name would get " (2)" once complete: while it is written
    // that name is free, and stopped, it leaves the first and the others as they were and
    // takes only its own temporary file with it.
    ASSERT_EQ(dc->StartDoc("/somewhere/" + sjisName), 1);
    const std::string second = dir + "/" + "\x93\xfa\x96\x7b.txt (2).pdf";
    EXPECT_NE(::lstat(second.c_str(), &st), 0);
    ASSERT_EQ(dc->StartPage(), 1);
    EXPECT_EQ(dc->AbortDoc(), 1);
    EXPECT_NE(::lstat(second.c_str(), &st), 0);
    EXPECT_EQ(ReadAll(reserved).substr(0, 5), "%PDF-");
    EXPECT_EQ(ReadAll(victim), "keep me");
    EXPECT_EQ(::lstat(lossy.c_str(), &st), 0);
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++entries;
    EXPECT_EQ(entries, 3u);  // the PDF, the victim and the link
    // The temporary folder cannot remove a name that is not UTF-8 itself.
    ::unlink(reserved.c_str());
}

}  // namespace
}  // namespace lumeko
