// The printer device on the built-in PDF printer, read back with poppler: sheet geometry,
// pages, extractable text at the measured places, justification, lines, embedded subset
// fonts, and the document calls' results.
#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/qt/qt_device.h"
#include "testsupport/qt_test_support.h"
#include "testsupport/test_print_system.h"

namespace lumeko {
namespace {

using test::Font;
using test::Sjis;
using test::T;

QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;  // points
};

std::vector<Word> Words(const QString& pdf, int page) {
    QString html = RunTool("pdftotext", {"-bbox", "-f", QString::number(page), "-l",
                                     QString::number(page), pdf, "-"});
    std::vector<Word> words;
    QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = re.globalMatch(html); it.hasNext();) {
        auto m = it.next();
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

const Word* Find(const std::vector<Word>& words, const QString& text, double nearYpt = -1) {
    for (const Word& w : words)
        if (w.text == text && (nearYpt < 0 || (w.yMin <= nearYpt + 30 && w.yMax >= nearYpt)))
            return &w;
    return nullptr;
}

class QtPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureApp();
        ASSERT_TRUE(dir_.isValid());
    }
    QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    PrinterDeviceSettings Pdf(const char* name) const {
        PrinterDeviceSettings s;
        s.outputFile = Path(name).toStdString();
        return s;
    }
    QTemporaryDir dir_;
};

TEST_F(QtPrinterTest, PdfSheetGeometryFollowsPaperOrientationAndResolution) {
    struct Case {
        int paper, width, length, orientation, resolution;
        int dpi, horzMM, vertMM;
        int backPaper, backWidth, backLength;  // as read back from the QPrinter
    } cases[] = {
        {9, 0, 0, 1, 600, 600, 210, 297, 9, 0, 0},              // A4
        {9, 0, 0, 2, 600, 600, 297, 210, 9, 0, 0},              // A4 landscape
        {11, 0, 0, 1, 300, 300, 148, 210, 11, 0, 0},            // A5
        {13, 0, 0, 1, 600, 600, 182, 257, 13, 0, 0},            // B5 (JIS)
        {256, 1000, 1500, 1, 600, 600, 100, 150, 256, 1000, 1500},  // user size, tenths of mm
        {0, 0, 0, 7, 0, 600, 210, 297, 9, 0, 0},    // nothing usable: A4 portrait, 600 dpi
        {256, -5, 1500, 1, -1, 600, 210, 297, 9, 0, 0},        // a negative user size: A4
        {9999, 0, 0, 1, 100000, 600, 210, 297, 9, 0, 0},  // an unknown number, absurd dpi
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paper << " " << c.orientation << " " << c.resolution);
        PrinterDeviceSettings s = Pdf("g.pdf");
        s.paperSize = c.paper;
        s.paperWidth = c.width;
        s.paperLength = c.length;
        s.orientation = c.orientation;
        s.resolution = c.resolution;
        auto dc = MakePrinterDevice(s);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(dc->DpiX(), c.dpi);
        EXPECT_EQ(dc->DpiY(), c.dpi);
        EXPECT_EQ(dc->HorzSizeMM(), c.horzMM);
        EXPECT_EQ(dc->VertSizeMM(), c.vertMM);
        // The PDF printer has no QPrinter of its own; a PDF QPrinter set up as a print dialog's
        // is gives the same sheet, and reads back as the settings.
        EXPECT_EQ(PrinterOf(*dc), nullptr);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        ConfigurePrinter(printer, s);
        EXPECT_EQ(printer.logicalDpiX(), c.dpi);
        EXPECT_EQ(printer.logicalDpiY(), c.dpi);
        EXPECT_EQ(printer.widthMM(), c.horzMM);
        EXPECT_EQ(printer.heightMM(), c.vertMM);
        PrinterDeviceSettings back = ReadPrinterSettings(printer);
        EXPECT_EQ(back.printerName, "PDF");
        EXPECT_EQ(back.resolution, c.dpi);
        EXPECT_EQ(back.paperSize, c.backPaper);
        EXPECT_EQ(back.paperWidth, c.backWidth);
        EXPECT_EQ(back.paperLength, c.backLength);
        EXPECT_EQ(back.orientation, c.orientation == 2 ? 2 : 1);
    }
}

// Two sheets at 600 dpi: Japanese text, a plain and a justified Latin row and a line, read
// back from the PDF at the places the device measured.
TEST_F(QtPrinterTest, PdfKeepsTextAtMeasuredPlacesAndLinesWhereDrawn) {
    auto dc = MakePrinterDevice(Pdf("doc.pdf"));
    ASSERT_NE(dc, nullptr);
    auto mincho = dc->CreateFont(Font("ＭＳ 明朝", -100));  // 12 points at 600 dpi
    auto gothic = dc->CreateFont(Font("ＭＳ Ｐゴシック", -100));
    const std::string latin = "alpha beta gamma";
    int prefix1, prefix2;
    {
        FontSelection sel(*dc, gothic.get());
        prefix1 = dc->TextExtent(T("alpha ")).cx;  // measured before the document, as a count does
        prefix2 = dc->TextExtent(T("alpha beta ")).cx;
    }
    ASSERT_EQ(dc->StartDoc("/tmp/some folder/doc.txt"), 1);
    ASSERT_EQ(dc->StartPage(), 1);
    {
        FontSelection sel(*dc, mincho.get());
        EXPECT_EQ(dc->TextExtent(T(Sjis("日本語の印刷"))), (Extent{600, 110}));
        dc->TextOut(600, 600, T(Sjis("日本語の印刷")));
    }
    {
        FontSelection sel(*dc, gothic.get());
        EXPECT_EQ(dc->TextExtent(T("alpha ")).cx, prefix1);
        dc->TextOut(600, 900, T(latin));
        dc->SetTextJustification(600, 2);  // 300 dots (36 points) to each blank
        EXPECT_EQ(dc->TextExtent(T(latin)).cx, dc->TextExtent(T("alpha beta gamma")).cx);
        dc->TextOut(600, 1200, T(latin));
        dc->SetTextJustification(0, 0);
    }
    auto pen = dc->CreatePen(12);
    {
        PenSelection sel(*dc, pen.get());
        dc->Line(600, 2400, 4200, 2400);  // 1 to 7 inches across, 4 inches down
    }
    EXPECT_EQ(dc->EndPage(), 1);
    ASSERT_EQ(dc->StartPage(), 1);
    {
        FontSelection sel(*dc, gothic.get());
        dc->TextOut(600, 600, T("Page two"));
    }
    EXPECT_EQ(dc->EndPage(), 1);
    ASSERT_EQ(dc->EndDoc(), 1);
    dc.reset();

    const QString pdf = Path("doc.pdf");
    QString info = RunTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+2\n)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page size:\s+595(\.\d+)? x 84[12](\.\d+)? pts \(A4\))")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Title:\s+/tmp/some folder/doc.txt)")));

    const double pt = 72.0 / 600;  // points per dot
    auto words = Words(pdf, 1);
    const Word* japanese = Find(words, QString::fromUtf8("日本語の印刷"));
    ASSERT_NE(japanese, nullptr);
    EXPECT_NEAR(japanese->xMin, 600 * pt, 0.3);
    EXPECT_NEAR(japanese->xMax, 1200 * pt, 0.3);
    // Plain row: words where the measured prefixes put them.
    const double plainY = 900 * pt, wideY = 1200 * pt;
    ASSERT_NE(Find(words, "gamma", plainY), nullptr);
    EXPECT_NEAR(Find(words, "alpha", plainY)->xMin, 600 * pt, 0.3);
    EXPECT_NEAR(Find(words, "beta", plainY)->xMin, (600 + prefix1) * pt, 0.3);
    EXPECT_NEAR(Find(words, "gamma", plainY)->xMin, (600 + prefix2) * pt, 0.3);
    // Justified row: the first blank widened by 300 dots, both by 600.
    ASSERT_NE(Find(words, "gamma", wideY), nullptr);
    EXPECT_NEAR(Find(words, "alpha", wideY)->xMin, 600 * pt, 0.3);
    EXPECT_NEAR(Find(words, "beta", wideY)->xMin, (600 + prefix1 + 300) * pt, 0.3);
    EXPECT_NEAR(Find(words, "gamma", wideY)->xMin, (600 + prefix2 + 600) * pt, 0.3);
    auto page2 = Words(pdf, 2);
    EXPECT_NE(Find(page2, "two"), nullptr);

    // The line, rendered at 60 dpi (a tenth of a dot per pixel): row 240 from 60 to 420.
    ASSERT_TRUE(RunTool("pdftoppm", {"-r", "60", "-gray", "-f", "1", "-l", "1", "-singlefile", pdf,
                                 Path("page")}).isEmpty());
    QImage page(Path("page.pgm"));
    ASSERT_FALSE(page.isNull());
    for (int x = 62; x < 418; ++x) ASSERT_LT(qGray(page.pixel(x, 240)), 128) << x;
    EXPECT_GT(qGray(page.pixel(56, 240)), 128);
    EXPECT_GT(qGray(page.pixel(424, 240)), 128);
    EXPECT_GT(qGray(page.pixel(240, 236)), 128);
    EXPECT_GT(qGray(page.pixel(240, 244)), 128);

    // Fonts are embedded with a Unicode map (Qt does not tag its subsets by name, but a
    // file holding two Japanese fonts stays small only when they are subsets).
    QString fonts = RunTool("pdffonts", {pdf});
    EXPECT_TRUE(fonts.contains(QRegularExpression(R"(IPAMincho\s+CID TrueType.*yes\s+\w+\s+yes)")))
        << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QRegularExpression(R"(IPAPGothic\s+CID TrueType.*yes\s+\w+\s+yes)")));
    EXPECT_LT(QFileInfo(pdf).size(), 60 * 1024);
}

// A full sheet of Japanese text (60 rows of 40 characters, 400 different kanji) stays text:
// no images, every row extractable, and the fonts' subsets keep the file small.
// Characters CP932 lacks draw as themselves, two cells wide where the engine gave them two,
// and the PDF's text is those characters.
TEST_F(QtPrinterTest, CharactersBeyondCp932DrawAsThemselves) {
    auto dc = MakePrinterDevice(Pdf("chars.pdf"));
    ASSERT_NE(dc, nullptr);
    auto mincho = dc->CreateFont(Font("ＭＳ 明朝", -100));
    ASSERT_EQ(dc->StartDoc("chars.txt"), 1);
    ASSERT_EQ(dc->StartPage(), 1);
    {
        FontSelection sel(*dc, mincho.get());
        const int cell2 = dc->TextExtent(T(Sjis("森"))).cx;
        EXPECT_EQ(dc->TextExtent(Utf8ToChars("鷗")).cx, cell2);  // JIS X 0213, not in CP932
        EXPECT_EQ(dc->TextExtent(Utf8ToChars("😀")).cx, cell2) << "an emoji from another font, two cells";
        EXPECT_EQ(dc->TextExtent(Utf8ToChars("森鷗剝森")).cx, 4 * cell2);
        dc->TextOut(600, 600, Utf8ToChars("森鷗剝外"));
    }
    EXPECT_EQ(dc->EndPage(), 1);
    ASSERT_EQ(dc->EndDoc(), 1);
    dc.reset();
    const QString text = RunTool("pdftotext", {Path("chars.pdf"), "-"});
    EXPECT_TRUE(text.contains(QString::fromUtf8("森鷗剝外"))) << text.toStdString();
}

// What no installed font draws is counted; what some font draws is not.
TEST_F(QtPrinterTest, CountsTheCharactersNoFontDraws) {
    auto dc = MakePrinterDevice(Pdf("count.pdf"));
    ASSERT_NE(dc, nullptr);
    auto mincho = dc->CreateFont(Font("ＭＳ 明朝", -100));
    FontSelection sel(*dc, mincho.get());
    dc->NoteText(Utf8ToChars("森鷗é"));
    EXPECT_EQ(dc->UndrawableChars(), 0u);
    // A private-use character of plane 16, which no font here has, twice: one character.
    dc->NoteText(Utf8ToChars("森\U0010FFFDa\U0010FFFD"));
    EXPECT_EQ(dc->UndrawableChars(), 1u);
}

// A character the face lacks, drawn from another font, shows in every document of a device,
// not only in its first: each document embeds the fonts it draws with.
TEST_F(QtPrinterTest, FallbackCharactersDrawInEveryDocumentOfADevice) {
    auto dc = MakePrinterDevice(Pdf("again.pdf"));
    ASSERT_NE(dc, nullptr);
    auto mincho = dc->CreateFont(Font("ＭＳ 明朝", -100));
    for (int doc = 1; doc <= 2; ++doc) {
        ASSERT_EQ(dc->StartDoc("again.txt"), 1);
        ASSERT_EQ(dc->StartPage(), 1);
        {
            FontSelection sel(*dc, mincho.get());
            dc->TextOut(600, 600, Utf8ToChars("森\u2654"));  // the white chess king, which the IPA fonts lack
        }
        EXPECT_EQ(dc->EndPage(), 1);
        ASSERT_EQ(dc->EndDoc(), 1);
        const QString text = RunTool("pdftotext", {Path("again.pdf"), "-"});
        EXPECT_TRUE(text.contains(QString::fromUtf8("森\u2654")))
            << "document " << doc << ": " << text.toStdString();
    }
}

TEST_F(QtPrinterTest, FullSheetOfTextStaysSmallVectorText) {
    std::vector<std::string> kanji;
    for (int lead = 0x89; kanji.size() < 400; ++lead)
        for (int second = 0x40; second <= 0xFC && kanji.size() < 400; ++second)
            if (second != 0x7F) kanji.push_back(std::string{char(lead), char(second)});
    auto dc = MakePrinterDevice(Pdf("full.pdf"));
    auto font = dc->CreateFont(Font("ＭＳ 明朝", -100));
    ASSERT_EQ(dc->StartDoc("full"), 1);
    ASSERT_EQ(dc->StartPage(), 1);
    {
        FontSelection sel(*dc, font.get());
        for (int row = 0; row < 60; ++row) {
            std::string bytes;
            for (int i = 0; i < 40; ++i) bytes += kanji[(row * 40 + i) % 400];
            dc->TextOut(400, 300 + row * 110, T(bytes));
        }
    }
    EXPECT_EQ(dc->EndPage(), 1);
    ASSERT_EQ(dc->EndDoc(), 1);
    const QString pdf = Path("full.pdf");
    QString images = RunTool("pdfimages", {"-list", pdf});
    EXPECT_EQ(images.count(QLatin1Char('\n')), 2) << images.toStdString();  // the header only
    QString text = RunTool("pdftotext", {pdf, "-"});
    EXPECT_EQ(text.count(QString::fromUtf8(Cp932ToUtf8(kanji[0]))), 6);
    EXPECT_EQ(text.count(QString::fromUtf8(Cp932ToUtf8(kanji[399]))), 6);
    EXPECT_LT(QFileInfo(pdf).size(), 300 * 1024);
}

TEST_F(QtPrinterTest, DocumentCallsReportTheirResults) {
    {
        auto dc = MakePrinterDevice(Pdf("calls.pdf"));
        EXPECT_EQ(dc->StartPage(), -1);  // no document yet
        EXPECT_EQ(dc->EndPage(), -1);
        EXPECT_EQ(dc->EndDoc(), -1);
        EXPECT_EQ(dc->AbortDoc(), -1);
        dc->TextOut(0, 0, T("ignored"));  // nothing to draw on: nothing happens
        dc->Line(0, 0, 10, 10);
        ASSERT_EQ(dc->StartDoc("calls"), 1);
        EXPECT_EQ(dc->StartDoc("again"), -1);
        EXPECT_EQ(dc->StartPage(), 1);
        EXPECT_TRUE(QFile::exists(Path("calls.pdf")));
        EXPECT_EQ(dc->AbortDoc(), 1);  // an aborted document leaves no file
        EXPECT_FALSE(QFile::exists(Path("calls.pdf")));
        // The device can run the next document.
        ASSERT_EQ(dc->StartDoc("calls"), 1);
        EXPECT_EQ(dc->StartPage(), 1);
        EXPECT_EQ(dc->EndPage(), 1);
        EXPECT_EQ(dc->EndDoc(), 1);
        EXPECT_TRUE(QFile::exists(Path("calls.pdf")));
    }
    {
        // A document left open when the device goes is dropped.
        auto dc = MakePrinterDevice(Pdf("left.pdf"));
        ASSERT_EQ(dc->StartDoc("left"), 1);
        EXPECT_EQ(dc->StartPage(), 1);
    }
    EXPECT_FALSE(QFile::exists(Path("left.pdf")));

    // Without a fixed file the device asks for one per document name.
    PrinterDeviceSettings s;
    std::vector<std::string> asked;
    s.pdfOutputFor = [&](std::string_view name, std::string* error) {
        asked.emplace_back(name);
        if (asked.size() == 1) return Path("named.pdf").toStdString();
        if (error) *error = "folder is full";
        return std::string();
    };
    auto dc = MakePrinterDevice(s);
    ASSERT_EQ(dc->StartDoc("/home/u/notes.txt"), 1);
    EXPECT_EQ(dc->StartPage(), 1);
    EXPECT_EQ(dc->EndDoc(), 1);
    EXPECT_TRUE(QFile::exists(Path("named.pdf")));
    EXPECT_EQ(PrinterError(*dc), "");
    EXPECT_EQ(dc->StartDoc("second"), -1);  // no file for it
    EXPECT_EQ(PrinterError(*dc), "folder is full");
    EXPECT_EQ(asked, (std::vector<std::string>{"/home/u/notes.txt", "second"}));

    auto nowhere = MakePrinterDevice(PrinterDeviceSettings{});  // neither file nor callback
    EXPECT_EQ(nowhere->StartDoc("x"), -1);
    EXPECT_FALSE(PrinterError(*nowhere).empty());
    PrinterDeviceSettings bad = Pdf("no such folder/x.pdf");
    auto unwritable = MakePrinterDevice(bad);
    EXPECT_EQ(unwritable->StartDoc("x"), -1);
    EXPECT_NE(PrinterError(*unwritable).find("no such folder/x.pdf"), std::string::npos);
    EXPECT_EQ(unwritable->EndDoc(), -1);

    std::string error;
    PrinterDeviceSettings queue;
    queue.printerName = "lumeko-no-such-queue";
    EXPECT_EQ(MakePrinterDevice(queue, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// A CUPS queue (the test print system's, which stores each job's data in a folder): the job arrives once, at EndDoc, with its pages and copy count; an aborted
// job never reaches the queue.
TEST_F(QtPrinterTest, CupsQueueGetsFinishedJobsOnly) {
    const QString queue = QString::fromLatin1(test::kTestQueue);
    if (test::CaptureFolder().empty() || QPrinterInfo::printerInfo(queue).isNull())
        GTEST_SKIP() << "the test print system is not running (scripts/start-services.sh)";
    QDir capture(QString::fromStdString(test::CaptureFolder()));
    const QString tag = QStringLiteral("qtdev%1").arg(QDateTime::currentMSecsSinceEpoch());
    auto jobFile = [&](const QString& title) {
        for (const QString& name : capture.entryList(QDir::Files))
            if (name.endsWith(QStringLiteral("-") + title)) return capture.filePath(name);
        return QString();
    };
    auto waitForJob = [&](const QString& title) {
        for (int i = 0; i < 300 && jobFile(title).isEmpty(); ++i) QThread::msleep(100);
        return jobFile(title);
    };

    PrinterDeviceSettings s;
    s.printerName = queue.toStdString();
    s.copies = 2;
    s.resolution = 300;
    auto dc = MakePrinterDevice(s);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->DpiX(), 300);
    EXPECT_GT(dc->HorzSizeMM(), 150);
    EXPECT_LE(dc->HorzSizeMM(), 210);
    auto font = dc->CreateFont(Font("ＭＳ ゴシック", -50));
    auto print = [&](const QString& title, int pages, bool abort) {
        if (dc->StartDoc(title.toStdString()) <= 0) return -1;
        FontSelection sel(*dc, font.get());
        for (int p = 0; p < pages; ++p) {
            dc->StartPage();
            dc->TextOut(300, 300, T(Sjis("Lumeko 印刷 ") + std::to_string(p + 1)));
            dc->EndPage();
        }
        return abort ? dc->AbortDoc() : dc->EndDoc();
    };
    ASSERT_EQ(print(tag + QStringLiteral("-dropped"), 1, true), 1);
    ASSERT_EQ(print(tag + QStringLiteral("-kept"), 2, false), 1) << PrinterError(*dc);
    QString kept = waitForJob(tag + QStringLiteral("-kept"));
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(QFileInfo(kept).fileName().contains(QStringLiteral("-copies2-")));
    QString info = RunTool("pdfinfo", {kept});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+2\n)"))) << info.toStdString();
    EXPECT_TRUE(RunTool("pdftotext", {kept, "-"}).contains(QString::fromUtf8("Lumeko 印刷 2")));
    // Jobs are stored in order: the dropped one, had it been sent, would be there by now.
    EXPECT_TRUE(jobFile(tag + QStringLiteral("-dropped")).isEmpty());
    QFile::remove(kept);
}

// Every user of the print server sees the queue's job titles: a job carries the document's
// file name, not the folders of its path, in its title and in the document it sends.
TEST_F(QtPrinterTest, CupsJobIsTitledWithTheFileNameOnly) {
    const QString queue = QString::fromLatin1(test::kTestQueue);
    if (test::CaptureFolder().empty() || QPrinterInfo::printerInfo(queue).isNull())
        GTEST_SKIP() << "the test print system is not running (scripts/start-services.sh)";
    QDir capture(QString::fromStdString(test::CaptureFolder()));
    const QString name = QStringLiteral("title%1.txt").arg(QDateTime::currentMSecsSinceEpoch());
    PrinterDeviceSettings s;
    s.printerName = queue.toStdString();
    auto dc = MakePrinterDevice(s);
    ASSERT_NE(dc, nullptr);
    const std::string path = "/home/someone/private-folder/" + name.toStdString();
    ASSERT_EQ(dc->StartDoc(path), 1);
    dc->StartPage();
    dc->EndPage();
    ASSERT_EQ(dc->EndDoc(), 1) << PrinterError(*dc);
    // The capture backend names each job file "job<id>-copies<n>-<title>", the title's other
    // characters (the slashes of a path) made "_".
    QString job;
    for (int i = 0; i < 300 && job.isEmpty(); ++i) {
        for (const QString& file : capture.entryList(QDir::Files))
            if (file.contains(name)) job = capture.filePath(file);
        if (job.isEmpty()) QThread::msleep(100);
    }
    ASSERT_FALSE(job.isEmpty());
    EXPECT_TRUE(QFileInfo(job).fileName().endsWith(QStringLiteral("-") + name)) << job.toStdString();
    EXPECT_FALSE(job.contains(QStringLiteral("private"))) << job.toStdString();
    QString info = RunTool("pdfinfo", {job});
    EXPECT_FALSE(info.contains(QStringLiteral("private-folder"))) << info.toStdString();
    QFile::remove(job);
}

}  // namespace
}  // namespace lumeko
