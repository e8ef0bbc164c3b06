// The style record's defaults, change test and code treatment.
#include "model/style.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/style_fields.h"

namespace lumeko {
namespace {

Style Loaded(int slot = 0) {
    Style s;
    s.work = DefaultStyleValues(slot, "PDF,lumeko,PDF");
    s.saved = s.work;
    return s;
}

TEST(Style, NeverSavedSlotHasDefaultsAndIsUnchanged) {
    Style s = Loaded(7);
    EXPECT_EQ(FixedText(s.work.StyleName), "STYLE7");
    EXPECT_EQ(FixedText(s.work.PrinterName), "PDF,lumeko,PDF");
    EXPECT_EQ(s.work.Width, 80);
    EXPECT_EQ(s.work.Length, 60);
    EXPECT_EQ(s.work.TabStop, 8);
    EXPECT_EQ(s.work.DankanMargin, 5);
    EXPECT_EQ(s.work.TextBorderWidth, 2);
    EXPECT_EQ(s.work.KeisenThickWidth, 3);
    EXPECT_EQ(s.work.PaperSize, 9);
    EXPECT_EQ(s.work.PaperLength, 999);
    EXPECT_EQ(s.work.HeaderFont.lfHeight, -13);
    EXPECT_EQ(s.work.FooterFont.lfCharSet, 128);
    EXPECT_EQ(s.work.TextFont.lfPitchAndFamily, 17);
    EXPECT_STREQ(s.work.TextFont.lfFaceName, "\x82\x6c\x82\x72 \x96\xbe\x92\xa9");
    EXPECT_FALSE(StyleChanged(s));
}

TEST(Style, UserPaperLengthsCountOnlyForUserPaper) {
    Style s = Loaded();
    s.work.PaperLength = 2000;
    s.work.PaperWidth = 1000;
    EXPECT_FALSE(StyleChanged(s));
    s.work.PaperSize = kPaperUser;
    s.saved.PaperSize = kPaperUser;
    EXPECT_TRUE(StyleChanged(s));
}

TEST(Style, FontFieldsOutsideTheStyleAreIgnored) {
    Style s = Loaded();
    s.work.TextFont.lfWidth = 12;
    s.work.HeaderFont.lfUnderline = 1;
    s.work.FooterFont.lfOutPrecision = 3;
    EXPECT_FALSE(StyleChanged(s));
    s.work.FooterFont.lfFaceName[0] = 'X';
    EXPECT_TRUE(StyleChanged(s));
}

TEST(Style, TextsCompareUpToTheirTerminator) {
    Style s = Loaded();
    s.work.HeaderForm[5] = 'x';  // after the NUL at byte 0
    EXPECT_FALSE(StyleChanged(s));
    s.work.HeaderForm[0] = 'x';
    EXPECT_TRUE(StyleChanged(s));
}

TEST(Style, EveryComparedValueCounts) {
    struct Case {
        const char* name;
        void (*change)(StyleValues&);
    };
    const Case cases[] = {
        {"Width", [](StyleValues& v) { v.Width = 81; }},
        {"CGIDecode", [](StyleValues& v) { v.CGIDecode = 1; }},
        {"HoseiLeftMargin", [](StyleValues& v) { v.HoseiLeftMargin = -1; }},
        {"PaperBin", [](StyleValues& v) { v.PaperBin = 7; }},
        {"PrinterName", [](StyleValues& v) { v.PrinterName[0] = 'Q'; }},
        {"FormFeedString", [](StyleValues& v) { v.FormFeedString[0] = '-'; }},
        {"lfWeight", [](StyleValues& v) { v.TextFont.lfWeight = 700; }},
        {"lfQuality", [](StyleValues& v) { v.HeaderFont.lfQuality = 2; }},
    };
    for (const Case& c : cases) {
        Style s = Loaded();
        c.change(s.work);
        EXPECT_TRUE(StyleChanged(s)) << c.name;
    }
}

TEST(Style, OutOfRangeCodesFallBackToDefaults) {
    StyleValues v;
    v.Dangumi = 5;
    v.EvenPageMargin = 3;
    v.LineNumber = -1;
    v.PaperOrient = 0;
    v.Kinsoku = 7;  // a flag: any non-zero value is on, kept
    EXPECT_EQ(NormalizeStyleCodes(v), 4);
    EXPECT_EQ(v.Dangumi, 0);
    EXPECT_EQ(v.EvenPageMargin, 0);
    EXPECT_EQ(v.LineNumber, 0);
    EXPECT_EQ(v.PaperOrient, 1);
    EXPECT_EQ(v.Kinsoku, 7);
}

// The store, the inspect tool and the dialogs walk the table: a value listed twice is read,
// written and printed twice.
TEST(Style, TheFieldTableListsEachValueOnce) {
    std::set<std::string> names;
    std::set<size_t> offsets;
    for (size_t i = 0; i < kStyleFieldCount; ++i) {
        EXPECT_TRUE(names.insert(kStyleFields[i].name).second) << kStyleFields[i].name;
        EXPECT_TRUE(offsets.insert(kStyleFields[i].offset).second) << kStyleFields[i].name;
    }
}

TEST(Style, FixedTextIsCutToTheField) {
    char field[kStyleTextSize];
    SetFixedText(field, std::string(200, 'n'));
    EXPECT_EQ(FixedText(field).size(), 127u);
    SetFixedText(field, "abc");
    EXPECT_EQ(FixedText(field), "abc");
    EXPECT_EQ(field[127], '\0');
}

}  // namespace
}  // namespace lumeko
