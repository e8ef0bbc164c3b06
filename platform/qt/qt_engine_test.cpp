// The row output and keisen drawing of the page engine on the PDF printer, against the same
// calls on the recording device: the Qt path puts text and lines where the engine meant them.
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "engine/draw_row.h"
#include "engine/geometry.h"
#include "engine/keisen.h"
#include "platform/qt/qt_device.h"
#include "testsupport/qt_test_support.h"
#include "platform/recording_device.h"

namespace lumeko {
namespace {

using test::Font;
using test::Sjis;

// Passes every call to the Qt device and writes what was drawn into a recording device's log,
// so that the Qt run's calls can be set beside the recording run's.
class TeeDevice final : public DeviceContext {
public:
    explicit TeeDevice(DeviceContext& inner) : inner_(inner) {}
    RecordingDevice& Log() { return log_; }

    int DpiX() const override { return inner_.DpiX(); }
    int DpiY() const override { return inner_.DpiY(); }
    int HorzSizeMM() const override { return inner_.HorzSizeMM(); }
    int VertSizeMM() const override { return inner_.VertSizeMM(); }
    Extent TextExtent(TextView text) override { return inner_.TextExtent(text); }
    std::unique_ptr<DeviceFont> CreateFont(const LogFont& lf) override { return inner_.CreateFont(lf); }
    DeviceFont* SelectFont(DeviceFont* font) override { return inner_.SelectFont(font); }
    DeviceFont* SelectedFont() const override { return inner_.SelectedFont(); }
    std::unique_ptr<DevicePen> CreatePen(int width) override {
        return std::make_unique<Pen>(inner_.CreatePen(width), log_.CreatePen(width));
    }
    DevicePen* SelectPen(DevicePen* pen) override {
        auto* p = static_cast<Pen*>(pen);
        log_.SelectPen(p ? p->log.get() : nullptr);
        inner_.SelectPen(p ? p->inner.get() : nullptr);
        DevicePen* previous = pen_;
        pen_ = pen;
        return previous;
    }
    Brush SelectBrush(Brush brush) override {
        log_.SelectBrush(brush);
        return inner_.SelectBrush(brush);
    }
    void TextOut(int x, int y, TextView bytes) override {
        log_.TextOut(x, y, bytes);
        inner_.TextOut(x, y, bytes);
    }
    void SetTextJustification(int extra, int breaks) override {
        log_.SetTextJustification(extra, breaks);
        inner_.SetTextJustification(extra, breaks);
    }
    void Line(int x1, int y1, int x2, int y2) override {
        log_.Line(x1, y1, x2, y2);
        inner_.Line(x1, y1, x2, y2);
    }
    void Rectangle(int l, int t, int r, int b) override { inner_.Rectangle(l, t, r, b); }
    void RoundRect(int l, int t, int r, int b, int w, int h) override { inner_.RoundRect(l, t, r, b, w, h); }
    void SetClipRect(int l, int t, int r, int b) override { inner_.SetClipRect(l, t, r, b); }
    void ClearClip() override { inner_.ClearClip(); }
    int StartDoc(std::string_view name) override { return inner_.StartDoc(name); }
    int StartPage() override { return inner_.StartPage(); }
    int EndPage() override { return inner_.EndPage(); }
    int EndDoc() override { return inner_.EndDoc(); }
    int AbortDoc() override { return inner_.AbortDoc(); }

private:
    struct Pen final : DevicePen {
        Pen(std::unique_ptr<DevicePen> i, std::unique_ptr<DevicePen> l)
            : inner(std::move(i)), log(std::move(l)) {}
        int Width() const override { return inner->Width(); }
        std::unique_ptr<DevicePen> inner, log;
    };
    DeviceContext& inner_;
    RecordingDevice log_;
    DevicePen* pen_ = nullptr;
};

struct PageRun {
    std::vector<RecordedOp> ops;
    std::vector<int> rowTops;
    int cellHeight = 0;
};

constexpr int kLeft = 600, kTop = 600;

// Three kinds of rows on one sheet: a justified row, a letter-spaced row and three keisen
// rows, as a printing pass draws them.
PageRun DrawSheet(DeviceContext& dc, RecordingDevice& log) {
    PageRun run;
    StyleValues style;
    style.TextFont = Font("ＭＳ 明朝", -100);  // 12 points at 600 dpi; half-width cells of 50
    style.TextFont.lfPitchAndFamily = 17;
    style.Width = 40;
    style.LineSpace = 20;  // 2 mm
    DeviceState device;
    device.PrinterDpiX = device.PrinterDpiY = 600;
    auto font = dc.CreateFont(style.TextFont);
    FontSelection sel(dc, font.get());
    run.cellHeight = CellHeight(dc, style);
    DrawPosition pos;
    pos.ColumnX = kLeft;
    pos.RowY = kTop;
    auto row = [&](const StyleValues& s, std::string bytes, int gaps, bool lineFeed) {
        run.rowTops.push_back(pos.RowY);
        const TextString chars = BytesToChars(bytes, s.TextFont.lfCharSet);
        RowView view{chars, gaps, lineFeed};
        DrawRow(dc, s, device, pos, view, LinePitch(dc, s, device), true);
    };
    StyleValues justified = style;
    justified.Justification = 1;
    row(justified, "alpha beta gamma", 2, false);
    StyleValues spaced = style;
    spaced.LetterSpace = 10;
    row(spaced, Sjis("日本 abc"), 0, true);
    StyleValues keisen = spaced;
    keisen.KeisenRenzoku = 1;
    row(keisen, Sjis("┌─┬━┐"), 0, true);
    row(keisen, Sjis("│あ┃い│"), 0, true);
    row(keisen, Sjis("└─┸━┘"), 0, true);
    run.ops = log.Ops();
    return run;
}

QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class QtEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureApp();
        ASSERT_TRUE(dir_.isValid());
    }
    QTemporaryDir dir_;
};

TEST_F(QtEngineTest, RowsAndKeisenOnThePdfPrinterMatchTheRecordingDevice) {
    RecordingDevice recording;
    PageRun expected = DrawSheet(recording, recording);

    PrinterDeviceSettings settings;
    settings.outputFile = dir_.filePath("rows.pdf").toStdString();
    auto printer = MakePrinterDevice(settings);
    ASSERT_NE(printer, nullptr);
    ASSERT_EQ(printer->StartDoc("rows"), 1);
    ASSERT_EQ(printer->StartPage(), 1);
    TeeDevice tee(*printer);
    PageRun actual = DrawSheet(tee, tee.Log());
    ASSERT_EQ(printer->EndPage(), 1);
    ASSERT_EQ(printer->EndDoc(), 1);

    // IPA Mincho has the recording font's widths (half-width 0.5 em, full-width 1 em), so
    // every x is the same; its cell is 1.1 em high against the recording font's 1 em, so each
    // y is the same place of its own row: top, middle, or bottom through the line spacing.
    ASSERT_EQ(expected.cellHeight, 100);
    ASSERT_EQ(actual.cellHeight, 110);
    const int lineSpace = 47;  // 2 mm at 600 dpi
    auto place = [](const PageRun& run, int y, int lineSpace) {
        for (size_t r = run.rowTops.size(); r-- > 0;) {
            int dy = y - run.rowTops[r];
            if (dy == 0) return std::to_string(r) + " top";
            if (dy == run.cellHeight / 2) return std::to_string(r) + " middle";
            if (dy == run.cellHeight + lineSpace) return std::to_string(r) + " bottom";
        }
        return std::string("elsewhere ") + std::to_string(y);
    };
    ASSERT_EQ(actual.ops.size(), expected.ops.size());
    for (size_t i = 0; i < expected.ops.size(); ++i) {
        const RecordedOp& e = expected.ops[i];
        const RecordedOp& a = actual.ops[i];
        SCOPED_TRACE(FormatOp(e) + " / " + FormatOp(a));
        ASSERT_EQ(a.kind, e.kind);
        EXPECT_EQ(a.text, e.text);
        EXPECT_EQ(a.justifyExtra, e.justifyExtra);
        EXPECT_EQ(a.penWidth, e.penWidth);
        EXPECT_EQ(a.v[0], e.v[0]);
        EXPECT_EQ(place(actual, a.v[1], lineSpace), place(expected, e.v[1], lineSpace));
        if (e.kind == RecordedOp::Kind::Line) {
            EXPECT_EQ(a.v[2], e.v[2]);
            EXPECT_EQ(place(actual, a.v[3], lineSpace), place(expected, e.v[3], lineSpace));
        }
    }

    // What the PDF holds. Justified row: "gamma" ends at the right edge of the 40-cell line.
    const QString pdf = dir_.filePath("rows.pdf");
    const double pt = 72.0 / 600;
    QString html = RunTool("pdftotext", {"-bbox", pdf, "-"});
    // The first word starting and the first ending with `text`: its left and right edges.
    auto edge = [&](const QString& text, bool starting) {
        QRegularExpression re(
            QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"[^>]*>(%1[^<]*|[^<]*%1)</word>)re")
                .arg(QRegularExpression::escape(text)));
        for (auto it = re.globalMatch(html); it.hasNext();) {
            auto m = it.next();
            if (starting && m.captured(3).startsWith(text)) return m.captured(1).toDouble();
            if (!starting && m.captured(3).endsWith(text)) return m.captured(2).toDouble();
        }
        return -1.0;
    };
    EXPECT_NEAR(edge("alpha", true), kLeft * pt, 0.3);
    EXPECT_NEAR(edge("beta", true), (kLeft + 6 * 50 + 600) * pt, 0.3);  // 1200 extra over 2
    EXPECT_NEAR(edge("gamma", false), (kLeft + 40 * 50) * pt, 0.3);
    // Letter-spaced row: each character 10 dots after the one before ends (20 after a
    // full-width one).
    EXPECT_NEAR(edge(QString::fromUtf8("日"), true), kLeft * pt, 0.3);
    EXPECT_NEAR(edge(QString::fromUtf8("本"), true), (kLeft + 120) * pt, 0.3);
    EXPECT_NEAR(edge("ab", true), (kLeft + 240 + 60) * pt, 0.3);
    EXPECT_NEAR(edge("c", false), (kLeft + 300 + 3 * 60 - 10) * pt, 0.3);
    EXPECT_NEAR(edge(QString::fromUtf8("あ"), true), (kLeft + 120) * pt, 0.3);

    // The keisen, rendered at the printer's 600 dpi round the frame: its lines are unbroken
    // across the cells, the letter spacing and the line spacing.
    const int top = actual.rowTops[2], bottom = actual.rowTops[4];
    const int cropX = 500, cropY = top - 100;
    ASSERT_TRUE(RunTool("pdftoppm", {"-r", "600", "-gray", "-singlefile", "-x",
                                     QString::number(cropX), "-y", QString::number(cropY), "-W",
                                     "800", "-H", QString::number(bottom - top + 400), pdf,
                                     dir_.filePath("rows")})
                    .isEmpty());
    QImage page(dir_.filePath("rows.pgm"));
    ASSERT_FALSE(page.isNull());
    // A one-dot line between two pixel rows shows as two grey rows: look at the darkest pixel
    // next to the point.
    auto ink = [&](int xDots, int yDots) {
        int darkest = 255;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                int px = xDots - cropX + dx, py = yDots - cropY + dy;
                if (px >= 0 && py >= 0 && px < page.width() && py < page.height())
                    darkest = std::min(darkest, qGray(page.pixel(px, py)));
            }
        return darkest < 200;
    };
    const int cell = 120;  // a full-width cell and its two letter spacings
    const int middleTop = top + 55, middleBottom = bottom + 55;
    const int left = kLeft + 50, right = kLeft + 4 * cell + 50;  // the corners' centres
    for (int x = left; x <= right; ++x) {
        ASSERT_TRUE(ink(x, middleTop)) << x;
        ASSERT_TRUE(ink(x, middleBottom)) << x;
    }
    for (int y = middleTop; y <= middleBottom; ++y) {
        ASSERT_TRUE(ink(left, y)) << y;
        ASSERT_TRUE(ink(kLeft + 2 * cell + 50, y)) << y;  // ┬ ┃ ┸
        ASSERT_TRUE(ink(right, y)) << y;
    }
    // Nothing outside the frame's corners, and the cells between stay clear.
    EXPECT_FALSE(ink(left - 12, middleTop - 12));
    EXPECT_FALSE(ink(kLeft + cell + cell / 2, middleTop + 40));
}

}  // namespace
}  // namespace lumeko
