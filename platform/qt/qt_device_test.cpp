// The image and painter devices and the font mapping, on the real IPA fonts: where the ink of
// text and lines falls, measuring against drawing, justification, and bad values.
#include "platform/qt/qt_device.h"

#include <climits>

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/qt/qt_fonts.h"
#include "testsupport/qt_test_support.h"

namespace lumeko {
namespace {

using test::Font;
using test::InkBox;
using test::Sjis;
using test::T;
using test::WhiteImage;

class QtDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureApp(); }
};

TEST_F(QtDeviceTest, WindowsFacesResolveToTheIpaFonts) {
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"ＭＳ 明朝", "IPAMincho"},   {"ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"}, {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"IPAGothic", "IPAGothic"},    {"", "IPAMincho"},  // an empty Japanese face
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        QFont font = MakeQFont(Font(c.face, -40), nullptr);
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(c.family));
        if (c.face[0] && std::string_view(c.face) != c.family) {
            EXPECT_EQ(FaceForFamily(QString::fromUtf8(c.family)), Sjis(c.face));
        }
    }
}

// Each class of character draws as itself on the image device, in the cells the engine gives
// it: one cell half the font's height, two cells the full height, a combining mark none.
TEST_F(QtDeviceTest, EveryClassOfCharacterDrawsInItsCells) {
    struct Case {
        const char* what;
        const char* utf8;
        int cells;
    } cases[] = {
        {"ASCII", "A", 1},          {"a backslash", "\\", 1},  {"half-width katakana", "ｱ", 1},
        {"a kanji", "日", 2},       {"a Latin-1 letter", "é", 1},  {"Greek CP932 has", "α", 2},
        {"Greek CP932 lacks", "ά", 2}, {"Cyrillic CP932 lacks", "ѓ", 2}, {"Hangul", "한", 2},
        {"a kanji beyond CP932", "鷗", 2}, {"beyond the BMP", "𩸽", 2}, {"an emoji", "😀", 2},
        {"a letter and a combining mark", "e\xCC\x81", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = WhiteImage(300, 150);
        auto dc = MakeImageDevice(image, 600);
        auto font = dc->CreateFont(Font("ＭＳ ゴシック", -100));
        dc->SelectFont(font.get());
        const TextString chars = Utf8ToChars(c.utf8);
        EXPECT_EQ(dc->TextExtent(chars).cx, 50 * c.cells);
        dc->TextOut(10, 10, chars);
        dc->SelectFont(nullptr);
        dc.reset();
        EXPECT_FALSE(InkBox(image, image.rect()).isEmpty()) << "nothing drawn";
    }
}

TEST_F(QtDeviceTest, HeightsGiveCharacterOrCellHeight) {
    QImage image = WhiteImage(10, 10);
    auto dc = MakeImageDevice(image, 600);
    // IPA fonts: ascent 0.88 em, descent 0.22 em (Mincho) / 0.20 em (Gothic): a -100 font
    // (100-pixel characters) has a 110-pixel cell; a cell of 110 is a 100-pixel font.
    struct Case {
        const char* face;
        int height;
        int pixelSize;
        int cell;
    } cases[] = {
        {"ＭＳ 明朝", -100, 100, 110},
        {"ＭＳ 明朝", 110, 100, 110},
        {"ＭＳ ゴシック", -50, 50, 54},
        {"ＭＳ ゴシック", 54, 50, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.face << " " << c.height);
        auto font = dc->CreateFont(Font(c.face, c.height));
        FontSelection sel(*dc, font.get());
        EXPECT_EQ(MakeQFont(Font(c.face, c.height), &image).pixelSize(), c.pixelSize);
        EXPECT_EQ(dc->TextExtent(T(Sjis("日本"))), (Extent{2 * c.pixelSize, c.cell}));
        EXPECT_EQ(dc->SelectedFont()->Record().lfHeight, c.height);
    }
    // Odd cell heights: the nearest font whose cell does not exceed them.
    for (int cell : {1, 7, 23, 111, 999}) {
        SCOPED_TRACE(cell);
        auto font = dc->CreateFont(Font("ＭＳ 明朝", cell));
        FontSelection sel(*dc, font.get());
        int cy = dc->TextExtent(T("A")).cy;
        EXPECT_LE(cy, std::max(cell, 2));
        EXPECT_GE(cy, cell - 2);
    }
}

// The IPA fonts have no bold or italic faces: Qt makes them, and glyphs drawn through the
// device keep them.
TEST_F(QtDeviceTest, BoldAndItalicAreDrawn) {
    auto inkOf = [](int weight, uint8_t italic) {
        QImage image = WhiteImage(200, 60);
        auto dc = MakeImageDevice(image, 96);
        LogFont lf = Font("ＭＳ 明朝", -40);
        lf.lfWeight = weight;
        lf.lfItalic = italic;
        auto font = dc->CreateFont(lf);
        dc->SelectFont(font.get());
        dc->TextOut(5, 5, T(Sjis("日本語")));
        dc->SelectFont(nullptr);
        dc.reset();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += test::Ink(image, x, y);
        return std::pair<int, QImage>(count, image);
    };
    auto [normal, normalImage] = inkOf(400, 0);
    auto [bold, boldImage] = inkOf(700, 0);
    auto [italic, italicImage] = inkOf(400, 1);
    EXPECT_GT(bold, normal * 11 / 10);
    EXPECT_FALSE(italicImage == normalImage);
    EXPECT_NEAR(italic, normal, normal / 5);  // slanted, not thicker
}

TEST_F(QtDeviceTest, CharacterSetChoosesTheCodec) {
    EXPECT_EQ(BytesToText(Sjis("日本語ｱ"), kShiftJisCharSet), QString::fromUtf8("日本語ｱ"));
    EXPECT_EQ(BytesToText("\x80\xe9", 0), QString::fromUtf8("€é"));
    // The same two bytes are one character in CP932 and two in Windows-1252.
    EXPECT_EQ(BytesToText("\x93\xfa", kShiftJisCharSet).size(), 1);
    EXPECT_EQ(BytesToText("\x93\xfa", 0).size(), 2);
}

// A row of Japanese text and a row of ruled lines at 300 dpi: each character's ink lies in
// its own full-width cell below the given top, and lines across cells join.
TEST_F(QtDeviceTest, JapaneseTextAndRuledLinesLandInTheirCells) {
    QImage image = WhiteImage(400, 200);
    auto dc = MakeImageDevice(image, 300);
    ASSERT_EQ(dc->DpiX(), 300);
    EXPECT_EQ(dc->HorzSizeMM(), 34);  // 400 / 300 in = 33.9 mm
    const int x0 = 20, y0 = 10, em = 50;
    const std::string chars[] = {Sjis("日"), Sjis("本"), Sjis("語"), Sjis("印"), Sjis("刷")};
    auto font = dc->CreateFont(Font("ＭＳ 明朝", -em));
    {
        FontSelection sel(*dc, font.get());
        std::string row;
        for (const auto& c : chars) row += c;
        Extent extent = dc->TextExtent(T(row));
        EXPECT_EQ(extent, (Extent{5 * em, 55}));
        dc->TextOut(x0, y0, T(row));
    }
    // The row's ink lies within the five cells below the top; at every cell boundary there is
    // a clear column (the glyphs' side bearings), and every cell holds a whole glyph.
    const QRect rowArea(0, 0, 400, 90);
    QRect rowInk = InkBox(image, rowArea);
    EXPECT_TRUE(QRect(x0, y0, 5 * em, 55).contains(rowInk));
    auto clearColumn = [&](int x) { return InkBox(image, QRect(x, 0, 1, 90)).isEmpty(); };
    for (int i = 0; i <= 5; ++i) {
        SCOPED_TRACE(i);
        int boundary = x0 + i * em;
        bool clear = false;
        for (int x = boundary - 3; x <= boundary + 2; ++x) clear = clear || clearColumn(x);
        EXPECT_TRUE(clear);
        if (i == 5) break;
        QRect ink = InkBox(image, QRect(boundary, 0, em, 90));
        EXPECT_GT(ink.width(), em * 3 / 5);  // a glyph, not a stray pixel
        EXPECT_GT(ink.height(), em * 3 / 5);
    }
    // Ruled row below: a horizontal line through the middle of five cells, drawn cell by cell
    // as ruled characters are, and a vertical one through two rows of the first cell.
    const int y1 = 100, mid = y1 + 55 / 2;
    auto thick = dc->CreatePen(3);
    {
        PenSelection sel(*dc, thick.get());
        for (int i = 0; i < 5; ++i) dc->Line(x0 + i * em, mid, x0 + (i + 1) * em, mid);
        dc->Line(x0 + em / 2, y1, x0 + em / 2, y1 + 55);
        dc->Line(x0 + em / 2, y1 + 55, x0 + em / 2, y1 + 90);
    }
    for (int x = x0 + 1; x < x0 + 5 * em - 1; ++x) ASSERT_TRUE(test::Ink(image, x, mid)) << x;
    for (int y = y1 + 1; y < y1 + 89; ++y) ASSERT_TRUE(test::Ink(image, x0 + em / 2, y)) << y;
    QRect lineInk = InkBox(image, QRect(0, y1 - 20, 400, 130));
    EXPECT_LE(lineInk.top(), y1 + 1);
    EXPECT_GE(lineInk.top(), y1 - 2);
    EXPECT_LE(lineInk.left(), x0 + 1);
    EXPECT_GE(lineInk.right(), x0 + 5 * em - 2);
    EXPECT_LE(lineInk.right(), x0 + 5 * em + 2);
    EXPECT_LE(InkBox(image, QRect(x0 + em, mid - 5, 200, 11)).height(), 4);  // 3 dots thick
}

// Drawing a string at once and character by character (each at the measured width of what
// came before) gives the same pixels: measuring and drawing agree, for any font.
TEST_F(QtDeviceTest, CharacterByCharacterMatchesOneCall) {
    for (const char* face : {"ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝", "DejaVu Sans"}) {
        SCOPED_TRACE(face);
        QImage whole = WhiteImage(700, 60), pieces = WhiteImage(700, 60);
        auto a = MakeImageDevice(whole, 96);
        auto b = MakeImageDevice(pieces, 96);
        const std::string text = Sjis("Lumeko prints, wide/WWii: 日本語ｶﾅ。");
        auto fa = a->CreateFont(Font(face, -23));
        auto fb = b->CreateFont(Font(face, -23));
        a->SelectFont(fa.get());
        b->SelectFont(fb.get());
        a->TextOut(5, 5, T(text));
        int x = 5, sum = 0;
        for (size_t i = 0; i < text.size();) {
            size_t n = static_cast<unsigned char>(text[i]) >= 0x81 &&
                               static_cast<unsigned char>(text[i]) <= 0x9f
                           ? 2
                           : 1;
            std::string piece = text.substr(i, n);
            b->TextOut(x, 5, T(piece));
            x += b->TextExtent(T(piece)).cx;
            sum += b->TextExtent(T(piece)).cx;
            i += n;
        }
        EXPECT_EQ(a->TextExtent(T(text)).cx, sum);
        a.reset();
        b.reset();
        EXPECT_TRUE(whole == pieces);
    }
}

TEST_F(QtDeviceTest, JustificationWidensTheBlanksOfFollowingCalls) {
    QImage image = WhiteImage(10, 10);
    auto dc = MakeImageDevice(image, 96);
    auto font = dc->CreateFont(Font("ＭＳ ゴシック", -20));
    FontSelection sel(*dc, font.get());
    const int blank = dc->TextExtent(T(" ")).cx;
    const int word = dc->TextExtent(T("ab")).cx;
    ASSERT_EQ(blank, 10);  // half-width cells of a 20-pixel fixed font
    ASSERT_EQ(word, 20);
    dc->SetTextJustification(7, 2);  // 3 to every blank, the first one more
    EXPECT_EQ(dc->TextExtent(T("ab cd ef")).cx, 80 + 7);
    EXPECT_EQ(dc->TextExtent(T("ab cd")).cx, 50 + 4);
    dc->TextOut(0, 0, T("ab cd"));  // uses the first blank up
    EXPECT_EQ(dc->TextExtent(T(" ef")).cx, 30 + 3);
    dc->TextOut(0, 0, T(" ef"));
    EXPECT_EQ(dc->TextExtent(T(" ef")).cx, 30 + 3);  // the remainder is used up: the even share
    dc->SetTextJustification(-3, 2);  // compressing: -2 and -1
    EXPECT_EQ(dc->TextExtent(T("ab cd ef")).cx, 80 - 3);
    dc->SetTextJustification(0, 0);
    EXPECT_EQ(dc->TextExtent(T("ab cd ef")).cx, 80);
    dc->SetTextJustification(5, 0);  // no breaks: off
    EXPECT_EQ(dc->TextExtent(T("ab cd ef")).cx, 80);
    dc->SetTextJustification(5, -2);
    EXPECT_EQ(dc->TextExtent(T("ab cd ef")).cx, 80);
}

TEST_F(QtDeviceTest, JustifiedTextMovesTheWordsAfterEachBlank) {
    QImage plain = WhiteImage(300, 40), wide = WhiteImage(300, 40);
    auto a = MakeImageDevice(plain, 96);
    auto b = MakeImageDevice(wide, 96);
    auto fa = a->CreateFont(Font("ＭＳ ゴシック", -20));
    auto fb = b->CreateFont(Font("ＭＳ ゴシック", -20));
    a->SelectFont(fa.get());
    b->SelectFont(fb.get());
    a->TextOut(10, 5, T("ab cd ef"));
    b->SetTextJustification(31, 2);  // 16 and 15
    b->TextOut(10, 5, T("ab cd ef"));
    a.reset();
    b.reset();
    auto inkOf = [](const QImage& image, int from, int to) {
        return InkBox(image, QRect(from, 0, to - from, 40));
    };
    // Words start at 10, 40, 70 unjustified (10-pixel cells).
    QRect ab = inkOf(plain, 0, 35), cd = inkOf(plain, 35, 65), ef = inkOf(plain, 65, 100);
    EXPECT_EQ(inkOf(wide, 0, 35), ab);
    EXPECT_EQ(inkOf(wide, 35 + 16, 65 + 16), cd.translated(16, 0));
    EXPECT_EQ(inkOf(wide, 65 + 31, 100 + 31), ef.translated(31, 0));
}

TEST_F(QtDeviceTest, RectanglesFillWithTheBrushAndClipHolds) {
    QImage image = WhiteImage(200, 100);
    auto dc = MakeImageDevice(image, 96);
    auto pen = dc->CreatePen(1);
    dc->SelectPen(pen.get());
    {
        BrushSelection bs(*dc, Brush::LightGrey);
        dc->Rectangle(10, 10, 50, 50);
    }
    EXPECT_EQ(dc->SelectBrush(Brush::Hollow), Brush::White);  // restored
    dc->Rectangle(60, 10, 100, 50);
    dc->SelectBrush(Brush::Black);
    dc->RoundRect(110, 10, 150, 50, 20, 20);
    dc->SetClipRect(160, 0, 180, 100);
    dc->Line(150, 80, 199, 80);
    dc->ClearClip();
    dc->Line(150, 90, 199, 90);
    dc.reset();
    EXPECT_EQ(qGray(image.pixel(30, 30)), 192);
    EXPECT_TRUE(test::Ink(image, 10, 30));
    EXPECT_TRUE(test::Ink(image, 30, 10));
    EXPECT_EQ(qGray(image.pixel(80, 30)), 255);  // hollow
    EXPECT_TRUE(test::Ink(image, 60, 30));
    EXPECT_TRUE(test::Ink(image, 130, 30));      // black fill
    EXPECT_FALSE(test::Ink(image, 111, 11));     // rounded corner
    EXPECT_EQ(InkBox(image, QRect(140, 75, 60, 10)), QRect(160, 80, 20, 1));
    EXPECT_TRUE(test::Ink(image, 151, 90));
    EXPECT_TRUE(test::Ink(image, 198, 90));
}

// The preview paints through the widget's painter: the caller's clipping bounds everything
// and the painter is given back as it was.
TEST_F(QtDeviceTest, PainterDeviceKeepsTheCallersPainter) {
    QImage image = WhiteImage(100, 100);
    QPainter painter(&image);
    painter.setClipRect(QRect(0, 0, 50, 100));
    painter.setPen(QPen(Qt::red));
    {
        auto dc = MakePainterDevice(painter, 192, 96, 13, 26);
        EXPECT_EQ(dc->DpiX(), 192);
        EXPECT_EQ(dc->DpiY(), 96);
        EXPECT_EQ(dc->HorzSizeMM(), 13);
        EXPECT_EQ(dc->VertSizeMM(), 26);
        dc->SetClipRect(20, 0, 80, 100);
        dc->Line(0, 10, 99, 10);
        dc->ClearClip();
        dc->Line(0, 20, 99, 20);
    }
    EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
    EXPECT_EQ(painter.clipBoundingRect().toRect(), QRect(0, 0, 50, 100));
    painter.end();
    EXPECT_EQ(InkBox(image, QRect(0, 5, 100, 10)), QRect(20, 10, 30, 1));
    EXPECT_EQ(InkBox(image, QRect(0, 15, 100, 10)), QRect(0, 20, 50, 1));
}

TEST_F(QtDeviceTest, BadValuesGiveDefinedResults) {
    QImage null;
    auto dc = MakeImageDevice(null, 0);
    EXPECT_EQ(dc->DpiX(), 96);
    EXPECT_EQ(dc->HorzSizeMM(), 0);
    QImage image = WhiteImage(50, 50);
    auto real = MakeImageDevice(image, -300);
    EXPECT_EQ(real->DpiY(), 96);
    QPainter idle;  // never begun
    auto painterDc = MakePainterDevice(idle, -1, 0, -5, -5);
    EXPECT_EQ(painterDc->DpiX(), 96);
    EXPECT_EQ(painterDc->VertSizeMM(), 0);
    for (DeviceContext* d : {dc.get(), real.get(), painterDc.get()}) {
        for (int height : {0, 1, -1, INT_MAX, INT_MIN, 100000}) {
            SCOPED_TRACE(height);
            auto font = d->CreateFont(Font("ＭＳ 明朝", height));
            FontSelection sel(*d, font.get());
            Extent e = d->TextExtent(T(Sjis("日")));
            EXPECT_GE(e.cx, 0);
            EXPECT_GT(e.cy, 0);
            d->TextOut(-100000, INT_MAX / 2, T(Sjis("日本")));
            d->TextOut(0, 0, T("\x81"));  // a lone lead byte
            d->TextOut(0, 0, T(""));
        }
        auto pen = d->CreatePen(-5);
        EXPECT_EQ(pen->Width(), 0);
        PenSelection ps(*d, pen.get());
        d->SetTextJustification(INT_MAX, 1);
        d->TextOut(0, 0, T("a b"));
        d->SetTextJustification(INT_MIN, -1);
        d->Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
        d->Rectangle(40, 40, 10, 10);
        d->RoundRect(0, 0, 10, 10, -100, 1000000);
        d->SetClipRect(30, 30, 0, 0);
        d->ClearClip();
        EXPECT_EQ(d->StartDoc("x"), 1);
        EXPECT_EQ(d->StartPage(), 1);
        EXPECT_EQ(d->EndPage(), 1);
        EXPECT_EQ(d->EndDoc(), 1);
        EXPECT_EQ(d->SelectFont(nullptr), nullptr);
    }
    EXPECT_EQ(dc->TextExtent(T("")).cx, 0);
}

}  // namespace
}  // namespace lumeko
