// The filter dialog driven by its control numbers: what it shows, what OK writes and Cancel
// leaves, the keisen widths, the form-feed string's bound.
#include <string>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "dialogs/dialogs.h"
#include "testsupport/modal_script.h"
#include "testsupport/test_dialog_host.h"
#include "dialogs/updown_arrows.h"

namespace lumeko::test {
namespace {

// Check box number and the style value it edits.
struct FlagCase {
    int box;
    int32_t StyleValues::*value;
};
// The last row, 519, governs the width fields. The first test leaves it out when it flips the
// boxes, because unticking it would empty the widths under test.
const FlagCase kFlags[] = {
    {505, &StyleValues::Kinsoku},   {506, &StyleValues::WordWrapping},
    {507, &StyleValues::Justification}, {509, &StyleValues::SkipCtrlZ},
    {511, &StyleValues::KanjiTransform}, {512, &StyleValues::CGIDecode},
    {519, &StyleValues::KeisenRenzoku},
};

TEST(FilterDialog, ShowsTheStyleAndWritesEveryValueOnOk) {
    TestDialogHost host;
    // A reference into the host's style, so the checks after the dialog see what OK stored there,
    // and those inside the script see that nothing was stored early.
    StyleValues& work = host.context().style.work;
    SetFixedText(work.StyleName, Utf8ToCp932("帳票"));
    SetFixedText(work.FormFeedString, Utf8ToCp932("■改頁"));
    work.LineNumber = 2;
    work.Kinsoku = 1;
    work.CGIDecode = 1;
    work.KeisenRenzoku = 1;
    work.KeisenThinWidth = 2;
    work.KeisenThickWidth = 6;
    // The script has to be registered before RunFilterDialog, which does not return until the
    // dialog closes. For the same reason the script must end by closing it, here with control 1,
    // the OK button.
    OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QString("フィルタ [帳票]"));
        EXPECT_TRUE(Control<QRadioButton>(d, 504)->isChecked());
        for (const FlagCase& f : kFlags)
            EXPECT_EQ(Control<QCheckBox>(d, f.box)->isChecked(), work.*f.value == 1) << f.box;
        EXPECT_EQ(Control<QLineEdit>(d, 906)->text(), "2");
        EXPECT_EQ(Control<QLineEdit>(d, 911)->text(), "6");
        EXPECT_EQ(Control<QLineEdit>(d, 1039)->text(), "■改頁");
        // Flip every box, choose another line numbering, edit widths and the string.
        for (const FlagCase& f : kFlags)
            if (f.box != 519) ClickControl(d, f.box);
        // Button 504 stood for the value 2 above; 503 is the one before it and gives LineNumber 1.
        ClickControl(d, 503);
        // Up from 2 gives the thin width 3, and the next line takes the thick width from 6 down to
        // 5.
        StepArrows(d, 1025, true);
        StepArrows(d, 1029, false);
        Control<QLineEdit>(d, 1039)->setText("=====");
        // Nothing reaches the style before OK.
        EXPECT_EQ(work.LineNumber, 2);
        EXPECT_EQ(work.Kinsoku, 1);
        ClickControl(d, 1);
    });
    EXPECT_EQ(RunFilterDialog(host), 1);
    EXPECT_EQ(work.LineNumber, 1);
    EXPECT_EQ(work.Kinsoku, 0);
    EXPECT_EQ(work.WordWrapping, 1);
    EXPECT_EQ(work.Justification, 1);
    EXPECT_EQ(work.SkipCtrlZ, 1);
    EXPECT_EQ(work.KanjiTransform, 1);
    EXPECT_EQ(work.CGIDecode, 0);
    EXPECT_EQ(work.KeisenRenzoku, 1);
    EXPECT_EQ(work.KeisenThinWidth, 3);
    EXPECT_EQ(work.KeisenThickWidth, 5);
    EXPECT_EQ(FixedText(work.FormFeedString), "=====");
}

TEST(FilterDialog, TheEncodingAndLineBreakRulesShowAndWriteTheirChoice) {
    // Stored value -> shown index; an out-of-range value shows "detect", the load default.
    struct Case {
        int32_t encoding, rules;
        int shownEncoding, shownRules;
    };
    // The last row stores an encoding one past the last known and a rule of 5. The dialog shows
    // them as index 2, detect, and index 0, the table.
    const Case kCases[] = {
        {kInputEncodingFilters, kLineBreakTable, 0, 0},
        {kInputEncodingUtf8, kLineBreakJlreq, 1, 1},
        {kInputEncodingDetect, kLineBreakTable, 2, 0},
        {kInputEncodingEucJp, kLineBreakTable, 3, 0},
        {kInputEncodingWindows1252, kLineBreakTable, 4, 0},
        {kInputEncodingIso8859_15, kLineBreakTable, 5, 0},
        {kInputEncodingKoi8R, kLineBreakTable, 6, 0},
        {kInputEncodingUtf16, kLineBreakTable, 7, 0},
        {kInputEncodingLast + 1, 5, 2, 0},
    };
    for (const Case& c : kCases) {
        TestDialogHost host;
        StyleValues& work = host.context().style.work;
        work.InputEncoding = c.encoding;
        work.LineBreakRules = c.rules;
        OnNextDialog([&](QDialog* d) {
            auto* encoding = d->findChild<QComboBox*>("inputEncoding");
            auto* rules = d->findChild<QComboBox*>("lineBreakRule");
            // A failed ASSERT leaves the script's lambda, not the test body; it stands here so
            // that the null pointers are not used below.
            ASSERT_NE(encoding, nullptr);
            ASSERT_NE(rules, nullptr);
            EXPECT_TRUE(encoding->isEnabled() && rules->isEnabled());
            EXPECT_EQ(encoding->currentIndex(), c.shownEncoding) << c.encoding;
            EXPECT_EQ(rules->currentIndex(), c.shownRules) << c.rules;
            // Nothing reaches the style before OK.
            encoding->setCurrentIndex(1);
            rules->setCurrentIndex(1);
            // In the last row this also shows that opening the dialog does not itself correct an
            // out-of-range value; the style changes on OK.
            EXPECT_EQ(work.InputEncoding, c.encoding);
            ClickControl(d, 1);
        });
        EXPECT_EQ(RunFilterDialog(host), 1);
        // The script picks index 1 in both lists for every row, so the expected result is the same
        // whatever was stored before.
        EXPECT_EQ(work.InputEncoding, kInputEncodingUtf8);
        EXPECT_EQ(work.LineBreakRules, kLineBreakJlreq);
    }
}

TEST(FilterDialog, CancelAndTheCloseBoxChangeNothing) {
    // Closing the window ends in QDialog::reject just as the Cancel button does, so both rounds
    // expect a result of 0 and an untouched style.
    for (const bool closeBox : {false, true}) {
        TestDialogHost host;
        // A copy, not a reference: it has to keep the old values while the dialog runs on the
        // host's own style.
        const StyleValues before = host.context().style.work;
        OnNextDialog([&](QDialog* d) {
            ClickControl(d, 519);
            StepArrows(d, 1025, true);
            StepArrows(d, 1029, true);
            ClickControl(d, 504);
            ClickControl(d, 505);
            Control<QLineEdit>(d, 1039)->setText("x");
            if (closeBox)
                d->close();
            else
                ClickControl(d, 2);
        });
        EXPECT_EQ(RunFilterDialog(host), 0);
        const StyleValues& after = host.context().style.work;
        EXPECT_EQ(after.KeisenRenzoku, before.KeisenRenzoku);
        EXPECT_EQ(after.KeisenThinWidth, before.KeisenThinWidth);
        EXPECT_EQ(after.KeisenThickWidth, before.KeisenThickWidth);
        EXPECT_EQ(after.LineNumber, before.LineNumber);
        EXPECT_EQ(after.Kinsoku, before.Kinsoku);
        EXPECT_EQ(FixedText(after.FormFeedString), "");
    }
}

TEST(FilterDialog, KeisenWidthsOnlyWhileContinuousKeisenIsTicked) {
    TestDialogHost host;
    StyleValues& work = host.context().style.work;
    work.KeisenRenzoku = 1;
    work.KeisenThinWidth = 0;
    work.KeisenThickWidth = 4;
    OnNextDialog([&](QDialog* d) {
        auto* thin = Control<QLineEdit>(d, 906);
        auto* thick = Control<QLineEdit>(d, 911);
        // Down from 0 stays at 0.
        StepArrows(d, 1025, false);
        // The step would give -1, which StepValue holds at 0 for an unsigned field.
        EXPECT_EQ(thin->text(), "0");
        StepArrows(d, 1029, true);
        // This 5 exists only in the field. The draft still holds 4, which is what the field shows
        // once the box has been unticked and ticked again.
        EXPECT_EQ(thick->text(), "5");
        // Untick: both fields empty, the arrows do nothing.
        ClickControl(d, 519);
        EXPECT_TRUE(thin->text().isEmpty());
        EXPECT_TRUE(thick->text().isEmpty());
        StepArrows(d, 1029, true);
        EXPECT_TRUE(thick->text().isEmpty());
        // Tick again: the style's widths, not the ones spun before.
        ClickControl(d, 519);
        EXPECT_EQ(thick->text(), "4");
        // The box is off when OK is clicked, so Accept skips the empty width fields. Had it read
        // them, the thick width would end as 0 instead of 4.
        ClickControl(d, 519);
        ClickControl(d, 1);
    });
    RunFilterDialog(host);
    // OK without continuous keisen keeps the widths and turns it off.
    EXPECT_EQ(work.KeisenRenzoku, 0);
    EXPECT_EQ(work.KeisenThinWidth, 0);
    EXPECT_EQ(work.KeisenThickWidth, 4);
}

TEST(FilterDialog, AWidthThatIsNotANumberIsZero) {
    TestDialogHost host;
    host.context().style.work.KeisenRenzoku = 1;
    OnNextDialog([&](QDialog* d) {
        Control<QLineEdit>(d, 906)->setText("abc");
        // The widths are read as unsigned, digits only, so a minus sign makes the whole text
        // invalid and gives 0, not 2 or a negative width.
        Control<QLineEdit>(d, 911)->setText("-2");
        ClickControl(d, 1);
    });
    RunFilterDialog(host);
    EXPECT_EQ(host.context().style.work.KeisenThinWidth, 0);
    EXPECT_EQ(host.context().style.work.KeisenThickWidth, 0);
}

TEST(FilterDialog, TheFormFeedStringKeepsAtMost127Bytes) {
    struct Case {
        const char* what;
        std::string typed;     // UTF-8
        std::string expected;  // CP932
    };
    // Each 頁 is three bytes in UTF-8 and two in CP932. That is why the expected texts below take
    // 63 * 3 bytes of this string before converting it.
    const std::string kanji64 = [] {
        std::string s;
        for (int i = 0; i < 64; ++i) s += "頁";
        return s;
    }();
    // The two kanji cases end differently: 63 kanji alone stop at 126 bytes, one short of the
    // limit, while one byte and 63 kanji make 1 + 126 = 127 and fill it.
    const Case cases[] = {
        {"130 single-byte characters", std::string(130, 'F'), std::string(127, 'F')},
        {"127 exactly", std::string(127, 'a'), std::string(127, 'a')},
        // 64 two-byte characters are 128 bytes: the last one does not fit, and no lead byte is
        // left without its trail byte.
        {"64 kanji", kanji64, Utf8ToCp932(kanji64.substr(0, 63 * 3))},
        {"one byte then 64 kanji", "a" + kanji64, Utf8ToCp932("a" + kanji64.substr(0, 63 * 3))},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since the checks are the same for each row.
        SCOPED_TRACE(c.what);
        TestDialogHost host;
        OnNextDialog([&](QDialog* d) {
            Control<QLineEdit>(d, 1039)->setText(QString::fromStdString(c.typed));
            ClickControl(d, 1);
        });
        RunFilterDialog(host);
        // Compares the CP932 field of the style, which is the bounded one, and not the full text
        // that FullText returns.
        EXPECT_EQ(std::string(FixedText(host.context().style.work.FormFeedString)), c.expected);
    }
}

// A form-feed string with characters CP932 lacks keeps them beside its CP932 field and shows
// them again.
TEST(FilterDialog, TheFormFeedStringKeepsEveryCharacter) {
    TestDialogHost host;
    OnNextDialog([&](QDialog* d) {
        Control<QLineEdit>(d, 1039)->setText(QString::fromUtf8("§ — ✂ — 𩸽"));
        ClickControl(d, 1);
    });
    RunFilterDialog(host);
    const StyleValues& work = host.context().style.work;
    EXPECT_EQ(FullText(work, &StyleValues::FormFeedString), "§ — ✂ — 𩸽");
    // A second dialog on the same host shows that the text also comes back from the style into the
    // box. It is cancelled, so this round stores nothing.
    OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(Control<QLineEdit>(d, 1039)->text(), QString::fromUtf8("§ — ✂ — 𩸽"));
        ClickControl(d, 2);
    });
    RunFilterDialog(host);
}

TEST(FilterDialog, HelpOpensItsTopic) {
    TestDialogHost host;
    OnNextDialog([&](QDialog* d) {
        ClickControl(d, 9);
        // Help must leave the dialog open, so the script still needs Cancel afterwards to end the
        // modal run.
        EXPECT_TRUE(d->isVisible());
        ClickControl(d, 2);
    });
    RunFilterDialog(host);
    // Comparing the whole vector also proves that the topic was asked for exactly once.
    EXPECT_EQ(host.helpTopics, std::vector<int>{993});
}

}  // namespace
}  // namespace lumeko::test
