// Tests of the recording device: its deterministic font, justification, the listing format
// and the bookkeeping of fonts and pens.
#include "platform/recording_device.h"

#include <gtest/gtest.h>

#include "platform/codec_chars.h"
#include "platform/quote.h"

namespace lumeko {
namespace {

// CP932 text as the characters a row holds.
TextString T(std::string_view cp932) { return Cp932ToChars(cp932); }

LogFont Font(int height, uint8_t charSet) {
    LogFont lf;
    lf.lfHeight = height;
    lf.lfCharSet = charSet;
    return lf;
}

TEST(RecordingDeviceTest, FontWidthsFollowFromTheHeight) {
    struct Case {
        int height;
        uint8_t charSet;
        std::string_view text;
        Extent expected;
    } cases[] = {
        {-34, 128, "ab", {34, 34}},
        {34, 128, "ab", {34, 34}},                   // cell height gives the same widths
        {-33, 128, "ab", {32, 33}},                  // a / 2 truncated per character
        {-34, 128, "\x8a\xbf", {34, 34}},            // one double-byte character
        {-34, 128, "\x8a\xbf" "a", {51, 34}},
        {-34, 128, "a\x8a", {34, 34}},               // a lead byte without a follower is single
        {-34, 128, "\x84\x20", {34, 34}},            // the byte after a lead is never a blank
        {-34, 0, "\x8a\xbf", {34, 34}},              // not Shift-JIS: two single bytes
        {-34, 128, "", {0, 34}},
        {0, 128, "abc", {0, 0}},
    };
    for (const Case& c : cases) {
        RecordingDevice dc;
        auto font = dc.CreateFont(Font(c.height, c.charSet));
        FontSelection selection(dc, font.get());
        EXPECT_EQ(dc.TextExtent(BytesToChars(c.text, c.charSet)), c.expected) << c.height << " " << Quote(c.text);
    }
    RecordingDevice dc;  // the device's own font
    EXPECT_EQ(dc.TextExtent(T("abc")), (Extent{0, 0}));
}

TEST(RecordingDeviceTest, JustificationWidensTheBlanksOfEveryFollowingCall) {
    RecordingDevice dc;
    auto font = dc.CreateFont(Font(20, 0));  // 10 units per character
    FontSelection selection(dc, font.get());
    struct Case {
        int extra, breaks;
        std::string_view text;
        int width;
    } cases[] = {
        {7, 2, "a b c", 50 + 4 + 3},         // the first 7 mod 2 blanks get one unit more
        {7, 2, "a b c d", 70 + 4 + 3 + 3},   // more blanks than breaks: each gets its share
        {8, 3, "a b c d", 70 + 3 + 3 + 2},
        {-7, 2, "a b c", 50 - 4 - 3},        // a narrowing spreads the same way
        {7, 2, "abc", 30},                   // no blank, nothing to widen
        {5, 0, "a b", 30},                   // no breaks: off, never a division by zero
        {0, 0, "a b", 30},
    };
    for (const Case& c : cases) {
        dc.SetTextJustification(c.extra, c.breaks);
        EXPECT_EQ(dc.TextExtent(T(c.text)).cx, c.width) << c.extra << "/" << c.breaks << " " << c.text;
        EXPECT_EQ(dc.TextExtent(T(c.text)).cx, c.width) << "a measurement leaves the state alone";
    }
}

TEST(RecordingDeviceTest, JustificationRemainderGoesToTheFirstBlanksDrawnAfterIt) {
    RecordingDevice dc;
    auto font = dc.CreateFont(Font(20, 128));  // 10 units per half-width character
    FontSelection selection(dc, font.get());
    dc.SetTextJustification(7, 2);  // 3 to every blank, the first one more
    EXPECT_EQ(dc.TextExtent(T("ab cd ef")).cx, 80 + 4 + 3);
    dc.TextOut(0, 0, T("\x84\x20" "b cd"));  // its one blank takes the extra unit
    EXPECT_EQ(dc.TextExtent(T(" ef")).cx, 30 + 3);
    dc.TextOut(0, 0, T(" ef"));
    EXPECT_EQ(dc.TextExtent(T(" ef")).cx, 30 + 3);  // only the even share is left
    dc.SetTextJustification(7, 2);  // setting it again starts afresh
    EXPECT_EQ(dc.TextExtent(T(" ef")).cx, 30 + 4);
    dc.SetTextJustification(-3, 2);  // compressing: -2 for the first blank, -1 after it
    dc.TextOut(0, 0, T("a b"));
    EXPECT_EQ(dc.TextExtent(T("a b c")).cx, 50 - 1 - 1);
    dc.SetTextJustification(0, 0);
    dc.TextOut(0, 0, T("a b"));
    EXPECT_EQ(dc.TextExtent(T("a b")).cx, 30);
}

TEST(RecordingDeviceTest, ListsOperationsInTheInspectFormat) {
    RecordingDevice dc;
    auto font = dc.CreateFont(Font(-34, 128));
    auto pen = dc.CreatePen(3);
    EXPECT_EQ(dc.StartDoc("C:\\a \"b\".txt"), 1);
    dc.StartPage();
    {
        FontSelection fontSelection(dc, font.get());
        dc.TextOut(10, 20, T("a\x8a\xbf\x7f"));
        dc.SetTextJustification(12, 5);
        dc.TextOut(-1, 0, T("x y"));
        dc.SetTextJustification(0, 5);
        dc.TextOut(0, 0, T("z"));
    }
    dc.TextOut(0, 0, T(""));
    dc.Line(1, 2, 3, 4);
    {
        PenSelection penSelection(dc, pen.get());
        BrushSelection brushSelection(dc, Brush::LightGrey);
        dc.Rectangle(5, 6, 7, 8);
        dc.RoundRect(9, 10, 11, 12, 13, 14);
    }
    dc.EndPage();
    dc.EndDoc();
    EXPECT_EQ(dc.Listing(),
              "StartDoc \"C:\\\\a \\\"b\\\".txt\"\n"
              "StartPage\n"
              "Text 10 20 -34 \"a\\x8a\\xbf\\x7f\"\n"
              "Text -1 0 -34 \"x y\" justify 12 5\n"
              "Text 0 0 -34 \"z\"\n"
              "Text 0 0 0 \"\"\n"
              "Line 1 2 3 4 0\n"
              "Rect 5 6 7 8 3\n"
              "RoundRect 9 10 11 12 13 14 3\n"
              "EndPage\n"
              "EndDoc\n");
    EXPECT_EQ(dc.Ops()[7].brush, Brush::LightGrey);
    EXPECT_EQ(dc.SelectedBrush(), Brush::White);
}

TEST(RecordingDeviceTest, ReportsLeaksAndObjectsDestroyedWhileSelected) {
    RecordingDevice dc;
    {
        auto font = dc.CreateFont(Font(-20, 0));
        auto pen = dc.CreatePen(2);
        EXPECT_EQ(dc.LiveFonts(), 1);
        EXPECT_EQ(dc.LivePens(), 1);
        dc.SelectFont(font.get());
        dc.SelectPen(pen.get());
    }
    EXPECT_EQ(dc.LiveFonts(), 0);
    EXPECT_EQ(dc.LivePens(), 0);
    EXPECT_EQ(dc.Misuses(), 2);
    EXPECT_EQ(dc.SelectedFont(), nullptr);
    EXPECT_EQ(dc.TextExtent(T("ab")), (Extent{0, 0}));  // back to the device's own font
    dc.Line(0, 0, 1, 1);
    EXPECT_EQ(dc.Lines().back(), "Line 0 0 1 1 0");

    // A font that outlives its device is harmless.
    std::unique_ptr<DeviceFont> survivor;
    {
        RecordingDevice shortLived;
        survivor = shortLived.CreateFont(Font(-20, 0));
        shortLived.SelectFont(survivor.get());
    }
    survivor.reset();
}

TEST(RecordingDeviceTest, SharedLogKeepsTheDocumentsOfReplacedDevices) {
    auto first = std::make_unique<RecordingDevice>();
    auto log = first->Log();
    first->StartDoc("one");
    first->EndDoc();
    first.reset();
    RecordingDevice second;
    second.ShareLog(log);
    second.SetStartDocResult(0);
    EXPECT_EQ(second.StartDoc("two"), 0);
    EXPECT_EQ(FormatRecording(*log), "StartDoc \"one\"\nEndDoc\nStartDoc \"two\"\n");
}

TEST(QuoteTest, EscapesQuotesBackslashesAndNonPrintingBytes) {
    EXPECT_EQ(Quote(std::string_view("a\"\\\x00\x1f ~\x7f\xff", 9)),
              "\"a\\\"\\\\\\x00\\x1f ~\\x7f\\xff\"");
    EXPECT_EQ(Quote(""), "\"\"");
}

}  // namespace
}  // namespace lumeko
