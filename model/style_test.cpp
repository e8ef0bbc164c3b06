// The style record's defaults, change test and code treatment.
#include "model/style.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/style_fields.h"

namespace lumeko {
namespace {

// Gives a style as it stands just after loading: work and saved hold the same values, so
// StyleChanged starts out false and a later true can come only from the edit the test makes.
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
    // The face name is spelled out as bytes because the field is compared byte for byte, and the
    // same name typed into this UTF-8 source would be different bytes.
    EXPECT_STREQ(s.work.TextFont.lfFaceName, "\x82\x6c\x82\x72 \x96\xbe\x92\xa9");
    EXPECT_FALSE(StyleChanged(s));
}

TEST(Style, UserPaperLengthsCountOnlyForUserPaper) {
    Style s = Loaded();
    s.work.PaperLength = 2000;
    s.work.PaperWidth = 1000;
    // PaperSize is still the default 9 on both sides, so the differing length and width do not
    // count.
    EXPECT_FALSE(StyleChanged(s));
    s.work.PaperSize = kPaperUser;
    // Both sides get the user size; were only work given it, the size itself would differ and the
    // test would pass without the lengths being compared.
    s.saved.PaperSize = kPaperUser;
    EXPECT_TRUE(StyleChanged(s));
}

TEST(Style, FontFieldsOutsideTheStyleAreIgnored) {
    Style s = Loaded();
    s.work.TextFont.lfWidth = 12;
    s.work.HeaderFont.lfUnderline = 1;
    s.work.FooterFont.lfOutPrecision = 3;
    EXPECT_FALSE(StyleChanged(s));
    // One byte of the face name is enough, which also shows that the footer font takes part in the
    // comparison and was not skipped as a whole above.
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
        // A fresh style for each case keeps the changes apart; with a shared one, the first
        // difference would make all the later cases pass.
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
    // The result counts the codes that were replaced: the four out of range, not Kinsoku.
    // PaperOrient goes back to 1 because 0 is itself out of range for it.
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
        // insert(...).second is false when the element was already there. The names catch a
        // repeated name, the offsets one place in the record listed under two names.
        EXPECT_TRUE(names.insert(kStyleFields[i].name).second) << kStyleFields[i].name;
        EXPECT_TRUE(offsets.insert(kStyleFields[i].offset).second) << kStyleFields[i].name;
    }
}

TEST(Style, FixedTextIsCutToTheField) {
    char field[kStyleTextSize];
    SetFixedText(field, std::string(200, 'n'));
    // The field has 128 bytes and the last is kept for the NUL, so 127 of the 200 characters
    // remain.
    EXPECT_EQ(FixedText(field).size(), 127u);
    SetFixedText(field, "abc");
    EXPECT_EQ(FixedText(field), "abc");
    EXPECT_EQ(field[127], '\0');
}

// A typed text keeps every character: the CP932 field has its CP932 form ("?" for what CP932
// lacks) and the full text stands beside it where the field cannot hold it.
TEST(Style, TypedTextsKeepEveryCharacter) {
    // Whole means nothing typed was lost, even where the field shows "?", since the full text
    // keeps the character. The cut is measured in CP932 bytes: 50 + 3 + 100 characters become 50 +
    // 3 + 74 = 127, each euro sign counting as the one byte of its "?", and the full text ends at
    // the same character. After 126 single bytes a two-byte character would need 128, so it is
    // dropped whole. Literals are split after a hex escape because a following "b" would be read
    // as another hex digit.
    struct Case {
        const char* name;
        std::string typed;
        std::string field;      // CP932
        std::string fullText;   // what FullText gives back
        bool besideIt;          // whether a full text is stored beside the field
        TextKept kept;
    } cases[] = {
        {"CP932 text", "ヘッダ %p / %P", "\x83\x77\x83\x62\x83\x5F %p / %P", "ヘッダ %p / %P", false,
         TextKept::Whole},
        {"letters CP932 lacks", "© 2026 Café € ß", "? 2026 Caf? ? ?", "© 2026 Café € ß", true,
         TextKept::Whole},
        {"the yen sign and the overline, which CP932 writes as 5C and 7E", "¥100‾", "\\100~",
         "¥100‾", true, TextKept::Whole},
        {"a backslash stays one", "C:\\dir", "C:\\dir", "C:\\dir", false, TextKept::Whole},
        {"a character beyond the Basic Multilingual Plane", "𩸽の煮付け", "?\x82\xCC\x8E\xCF\x95\x74\x82\xAF",
         "𩸽の煮付け", true, TextKept::Whole},
        {"a malformed byte", "a\xFF" "b", "a?b", "a\xEF\xBF\xBD" "b", true, TextKept::Whole},
        {"too long", std::string(200, 'n'), std::string(127, 'n'), std::string(127, 'n'), false,
         TextKept::Cut},
        {"too long, with characters CP932 lacks", std::string(50, 'a') + "€€€" + std::string(100, 'b'),
         std::string(50, 'a') + "???" + std::string(74, 'b'),
         std::string(50, 'a') + "€€€" + std::string(74, 'b'), true, TextKept::Cut},
        {"a two-byte character is not split", std::string(126, 'n') + "あ", std::string(126, 'n'),
         std::string(126, 'n'), false, TextKept::Cut},
        {"empty", "", "", "", false, TextKept::Whole},
    };
    for (const Case& c : cases) {
        // The pointer to member runs each case over the five texts that have a full text beside
        // them; PrinterName keeps none and is tested separately below.
        for (char(StyleValues::*field)[kStyleTextSize] :
             {&StyleValues::StyleName, &StyleValues::Extension, &StyleValues::HeaderForm,
              &StyleValues::FooterForm, &StyleValues::FormFeedString}) {
            StyleValues v;
            EXPECT_EQ(SetFullText(v, field, c.typed), c.kept) << c.name;
            EXPECT_EQ(FixedText(v.*field), c.field) << c.name;
            EXPECT_EQ(FullText(v, field), c.fullText) << c.name;
        }
        StyleValues v;
        SetFullText(v, &StyleValues::HeaderForm, c.typed);
        // An empty HeaderFormFull means the field alone gives the text back, as for plain CP932
        // text or a text that was merely cut.
        EXPECT_EQ(FixedText(v.HeaderFormFull).empty(), !c.besideIt) << c.name;
    }
}

TEST(Style, AFullTextCountsOnlyWhileItGivesTheField) {
    StyleValues v;
    SetFullText(v, &StyleValues::HeaderForm, "€ %p");
    // A peer that reads and writes the CP932 field only changed it: the field wins.
    SetFixedText(v.HeaderForm, "page %p");
    // The older full text "€ %p" converts to "? %p", which is no longer what the field holds, so
    // it is passed over.
    EXPECT_EQ(FullText(v, &StyleValues::HeaderForm), "page %p");
    // A field that keeps no full text says what it lost.
    EXPECT_EQ(SetFullText(v, &StyleValues::PrinterName, "Drucker für €"), TextKept::Replaced);
    EXPECT_EQ(FullText(v, &StyleValues::PrinterName), "Drucker f?r ?");
    // Read from the store: taken only when it gives the field as stored.
    const StyleField& header = *FindStyleField("HeaderForm");
    // This is the CP932 form of "€ %p", so that text can be adopted below, while "x %p" converts
    // to itself and does not match.
    SetFixedText(v.HeaderForm, "? %p");
    EXPECT_FALSE(AdoptFullTextAt(v, header, "x %p"));
    // The "€ %p" set at the start would match this field again, so getting "? %p" requires that a
    // refused adoption leaves no older full text in force.
    EXPECT_EQ(FullText(v, &StyleValues::HeaderForm), "? %p");
    EXPECT_TRUE(AdoptFullTextAt(v, header, "€ %p"));
    EXPECT_EQ(FullText(v, &StyleValues::HeaderForm), "€ %p");
    EXPECT_EQ(StoredFullTextAt(v, header), "€ %p");
}

TEST(Style, TextsThatShareTheirCp932FormDiffer) {
    Style style;
    SetFullText(style.work, &StyleValues::FooterForm, "€");
    SetFullText(style.saved, &StyleValues::FooterForm, "©");
    // Both fields hold "?", so the change found next can come only from the full texts.
    EXPECT_STREQ(style.work.FooterForm, style.saved.FooterForm);
    EXPECT_TRUE(StyleChanged(style));
    SetFullText(style.saved, &StyleValues::FooterForm, "€");
    EXPECT_FALSE(StyleChanged(style));
}

TEST(Style, SetFromTextSaysWhatAFieldCouldNotKeep) {
    StyleValues v;
    EXPECT_EQ(SetStyleValueFromText(v, "HeaderForm", "© %f"), "");
    EXPECT_EQ(FullText(v, &StyleValues::HeaderForm), "© %f");
    // The header could keep the sign in its full text and reported success; the printer name has
    // nowhere to keep it, so a reason comes back.
    EXPECT_NE(SetStyleValueFromText(v, "PrinterName", "©"), "");
    // 128 characters are one more than the 127 the field can hold beside its NUL, the shortest
    // text that is cut.
    EXPECT_NE(SetStyleValueFromText(v, "FooterForm", std::string(128, 'x')), "");
}

}  // namespace
}  // namespace lumeko
