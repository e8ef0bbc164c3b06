// The layout dialog driven by its control numbers: the draft the preview shows, the derived margins,
// centring, the column and bag-binding interplay, Cancel, and the sub-dialogs.
#include <cstdlib>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QFontDialog>
#include <QTest>
#include <QToolButton>

#include "dialogs/dialogs.h"
#include "testsupport/modal_script.h"
#include "testsupport/test_dialog_host.h"
#include "dialogs/updown_arrows.h"

namespace lumeko::test {
namespace {

// The host's printer is "PDF" at 600 dpi with an A4 sheet (210 x 297 mm). With the default text
// font (lfHeight -13 at 96 dpi) the printer font is 84 dots high (-9.75 points rounded to -10,
// 600/72 dots each: -83, made even), and the recording device measures a half-width cell as
// half the height: 42 dots. A dot is 254/6000 mm, conversions truncate.
int DotsToMm(int dots) { return dots * 254 / 600 / 10; }

void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

QString Shown(QWidget* dialog, int number) {
    auto* label = Control<QLabel>(dialog, number);
    return label ? label->text() : QString("<none>");
}

// Puts the host's printer on another sheet, as the printer setup would.
void ApplyPaperForTest(TestDialogHost& host, int16_t size, int16_t orient) {
    Context& c = host.context();
    PrinterSetupResult result;
    result.settings = c.printerSettings;
    result.settings.dmPaperSize = size;
    result.settings.dmOrientation = orient;
    ASSERT_EQ(PrinterSetup(c, std::move(result)), 0);
    RebuildStyleFonts(c.device, c.style.work);
}

TEST(LayoutDialog, OpensWithTheStyleValuesAndTheMarginsTheyLeave) {
    TestDialogHost host;
    StyleValues& work = host.context().style.work;
    SetFixedText(work.StyleName, Utf8ToCp932("横書き"));
    work.Dangumi = 2;
    work.DankanMargin = 7;
    work.EvenPageMargin = 1;
    work.DoubleSide = 2;
    OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QString("印刷レイアウト [横書き]"));
        EXPECT_EQ(Control<QLineEdit>(d, 401)->text(), "80");
        EXPECT_EQ(Control<QLineEdit>(d, 402)->text(), "60");
        EXPECT_EQ(Control<QLineEdit>(d, 399)->text(), "0");
        EXPECT_EQ(Control<QLineEdit>(d, 410)->text(), "8");
        EXPECT_EQ(Control<QLineEdit>(d, 407)->text(), "10");
        EXPECT_EQ(Control<QLineEdit>(d, 420)->text(), "7");
        EXPECT_TRUE(Control<QRadioButton>(d, 417)->isChecked());
        EXPECT_TRUE(Control<QRadioButton>(d, 423)->isChecked());
        EXPECT_EQ(Control<QComboBox>(d, 3014)->currentText(), "左右逆");
        EXPECT_EQ(Control<QComboBox>(d, 3013)->currentText(), "しない");
        // 60 lines of 84 dots; three columns of 80 cells of 42 dots with two gaps of 7 mm.
        EXPECT_EQ(Shown(d, 412), QString::number(297 - 10 - DotsToMm(60 * 84)));
        EXPECT_EQ(Shown(d, 411), QString::number(210 - 10 - DotsToMm(3 * 80 * 42) - 2 * 7));
        ClickControl(d, 1);
    });
    EXPECT_EQ(RunLayoutDialog(host), 1);
    EXPECT_GE(host.refreshes, 1);
}

TEST(LayoutDialog, DerivedMarginsFollowWidthLengthSpacingAndFont) {
    TestDialogHost host;
    OnNextDialog([&](QDialog* d) {
        const StyleValues& draft = *host.shownDraft;  // what the preview shows
        EXPECT_EQ(Shown(d, 412), "74");  // 297 - 10 - 213
        EXPECT_EQ(Shown(d, 411), "58");  // 210 - 10 - 142
        Type(Control<QLineEdit>(d, 401), "100");
        EXPECT_EQ(draft.Width, 100);
        EXPECT_EQ(Shown(d, 411), QString::number(210 - 10 - DotsToMm(100 * 42)));
        Type(Control<QLineEdit>(d, 402), "70");
        EXPECT_EQ(Shown(d, 412), QString::number(297 - 10 - DotsToMm(70 * 84)));
        // Letter spacing after every cell but the last, line spacing between the lines.
        Type(Control<QLineEdit>(d, 399), "3");
        EXPECT_EQ(Shown(d, 411), QString::number(210 - 10 - DotsToMm(100 * 42 + 99 * 3)));
        Type(Control<QLineEdit>(d, 404), "10");  // 1 mm: 23.6 dots, rounded to 24
        EXPECT_EQ(Shown(d, 412), QString::number(297 - 10 - DotsToMm(70 * 84 + 69 * 24)));
        // An empty field counts as 0.
        Type(Control<QLineEdit>(d, 407), "");
        EXPECT_EQ(Shown(d, 412), QString::number(297 - DotsToMm(70 * 84 + 69 * 24)));
        ClickControl(d, 1);
    });
    RunLayoutDialog(host);

    // A larger text font: lfHeight -16 is 12 points, 100 dots, cells of 50 dots.
    host.context().style.work = StyleValues{};
    host.context().style.work.TextFont.lfHeight = -16;
    host.RebuildFonts();
    OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(Shown(d, 412), QString::number(297 - 10 - DotsToMm(60 * 100)));
        EXPECT_EQ(Shown(d, 411), QString::number(210 - 10 - DotsToMm(80 * 50)));
        ClickControl(d, 1);
    });
    RunLayoutDialog(host);
}

TEST(LayoutDialog, AMarginBeyondThePaperIsShownNegativeAndMarked) {
    TestDialogHost host;
    OnNextDialog([&](QDialog* d) {
        auto* right = Control<QLabel>(d, 411);
        auto* warning = d->findChild<QLabel*>("rightWarning");
        ASSERT_NE(warning, nullptr);
        EXPECT_TRUE(warning->pixmap().isNull());
        Type(Control<QLineEdit>(d, 401), "200");
        EXPECT_EQ(right->text(), QString::number(210 - 10 - DotsToMm(200 * 42)));
        EXPECT_LT(right->text().toInt(), 0);
        EXPECT_FALSE(warning->pixmap().isNull());
        EXPECT_FALSE(right->toolTip().isEmpty());
        EXPECT_TRUE(right->styleSheet().contains("color"));
        Type(Control<QLineEdit>(d, 401), "80");
        EXPECT_TRUE(warning->pixmap().isNull());
        EXPECT_TRUE(right->styleSheet().isEmpty());
        ClickControl(d, 1);
    });
    RunLayoutDialog(host);
}

TEST(LayoutDialog, SpinControlsStepByOneAndUnsignedValuesStopAtZero) {
    TestDialogHost host;
    StyleValues& work = host.context().style.work;
    work.Width = 1;
    work.TabStop = 0;
    OnNextDialog([&](QDialog* d) {
        const StyleValues& draft = *host.shownDraft;  // what the preview shows
        StepArrows(d, 1019, false, 3);
        EXPECT_EQ(draft.Width, 0);
        EXPECT_EQ(Control<QLineEdit>(d, 401)->text(), "0");
        StepArrows(d, 1040, false);
        EXPECT_EQ(draft.TabStop, 0);
        StepArrows(d, 1020, true, 2);
        EXPECT_EQ(draft.Length, 62);
        // Signed values go below zero.
        StepArrows(d, 1033, false, 2);
        EXPECT_EQ(draft.LineSpace, -2);
        StepArrows(d, 1047, false, 12);
        EXPECT_EQ(draft.TopMargin, -2);
        EXPECT_EQ(Control<QLineEdit>(d, 407)->text(), "-2");
        StepArrows(d, 1065, true);
        EXPECT_EQ(draft.LeftMargin, 11);
        // The arrow keys in a field step it too.
        QLineEdit* length = Control<QLineEdit>(d, 402);
        length->setFocus();
        QTest::keyClick(length, Qt::Key_Up);
        EXPECT_EQ(draft.Length, 63);
        // A field that is not a number steps from 0.
        Type(Control<QLineEdit>(d, 410), "x");
        EXPECT_EQ(draft.TabStop, 0);
        StepArrows(d, 1040, true);
        EXPECT_EQ(draft.TabStop, 1);
        ClickControl(d, 1);
    });
    RunLayoutDialog(host);
}

// The twelve values as they stand, for comparing before and after.
std::vector<int32_t> Twelve(const StyleValues& s) {
    return {s.Width,      s.TopMargin,  s.LeftMargin,  s.Dangumi,        s.DankanMargin, s.Fukurotoji,
            s.DoubleSide, s.LetterSpace, s.EvenPageMargin, s.Length, s.LineSpace,    s.TabStop};
}

TEST(LayoutDialog, CancelPutsBackAllTwelveValuesAfterSpinsTypingChoicesAndCentring) {
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Cancel");
        TestDialogHost host;
        StyleValues& work = host.context().style.work;
        work.DankanMargin = 6;
        host.context().style.saved.DankanMargin = 6;
        const std::vector<int32_t> before = Twelve(work);
        OnNextDialog([&](QDialog* d) {
            StepArrows(d, 1019, true);
            StepArrows(d, 1020, false);
            StepArrows(d, 1028, true);
            StepArrows(d, 1033, true);
            StepArrows(d, 1040, true);
            StepArrows(d, 1047, true);
            ClickControl(d, 1049);
            ClickControl(d, 1054);
            Type(Control<QLineEdit>(d, 402), "33");
            ClickControl(d, 417);
            StepArrows(d, 1024, true);
            Choose(Control<QComboBox>(d, 3013), 2);
            Choose(Control<QComboBox>(d, 3014), 2);
            ClickControl(d, 422);
            // Every one of the twelve has moved.
            const std::vector<int32_t> edited = Twelve(*host.shownDraft);
            for (size_t i = 0; i < before.size(); ++i) EXPECT_NE(edited[i], before[i]) << "value " << i;
            if (byEscape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                ClickControl(d, 2);
        });
        EXPECT_EQ(RunLayoutDialog(host), 0);
        EXPECT_EQ(Twelve(work), before);
        EXPECT_FALSE(StyleChanged(host.context().style));
    }
}

TEST(LayoutDialog, TheCloseBoxKeepsTheValuesAsEdited) {
    TestDialogHost host;
    OnNextDialog([&](QDialog* d) {
        Type(Control<QLineEdit>(d, 402), "40");
        StepArrows(d, 1047, true);
        d->close();
    });
    EXPECT_EQ(RunLayoutDialog(host), 1);
    EXPECT_EQ(host.context().style.work.Length, 40);
    EXPECT_EQ(host.context().style.work.TopMargin, 11);
}

TEST(LayoutDialog, ColumnsAndBagBindingFollowEachOther) {
    TestDialogHost host;
    StyleValues& work = host.context().style.work;
    OnNextDialog([&](QDialog* d) {
        const StyleValues& draft = *host.shownDraft;  // what the preview shows
        auto* gap = Control<QLineEdit>(d, 420);
        auto* bag = Control<QComboBox>(d, 3013);
        // One column: no gap.
        EXPECT_TRUE(gap->text().isEmpty());
        EXPECT_FALSE(gap->isEnabled());

        ClickControl(d, 417);  // 3段
        EXPECT_EQ(draft.Dangumi, 2);
        EXPECT_EQ(gap->text(), "5");
        EXPECT_TRUE(gap->isEnabled());

        Choose(bag, 1);  // 縦割り: two columns
        EXPECT_EQ(draft.Fukurotoji, 1);
        EXPECT_EQ(draft.Dangumi, 1);
        EXPECT_TRUE(Control<QRadioButton>(d, 416)->isChecked());
        EXPECT_EQ(gap->text(), "5");

        ClickControl(d, 416);  // 2段 again: bag binding stays
        EXPECT_EQ(draft.Fukurotoji, 1);

        ClickControl(d, 418);  // 4段: bag binding off
        EXPECT_EQ(draft.Dangumi, 3);
        EXPECT_EQ(draft.Fukurotoji, 0);
        EXPECT_EQ(bag->currentText(), "しない");

        Choose(bag, 2);  // 横割り: two columns, halves stacked
        EXPECT_EQ(draft.Dangumi, 1);
        // Stacked halves: the right margin counts one column, the bottom two halves and the gap.
        EXPECT_EQ(Shown(d, 411), QString::number(210 - 10 - DotsToMm(80 * 42)));
        EXPECT_EQ(Shown(d, 412), QString::number(297 - 10 - (5 + 2 * DotsToMm(60 * 84))));

        ClickControl(d, 415);  // 1段: no bag binding, no gap
        EXPECT_EQ(draft.Dangumi, 0);
        EXPECT_EQ(draft.Fukurotoji, 0);
        EXPECT_TRUE(gap->text().isEmpty());
        Choose(bag, 0);  // しない keeps the columns
        EXPECT_EQ(draft.Dangumi, 0);
        ClickControl(d, 1);
    });
    RunLayoutDialog(host);
    EXPECT_EQ(work.DankanMargin, 5);
}

TEST(LayoutDialog, CentringMakesBothMarginsEqualUpToRounding) {
    TestDialogHost host;
    StyleValues& work = host.context().style.work;
    work.Length = 73;  // 73 lines of 84 dots: 259 mm, bottom 28 with the top at 10
    OnNextDialog([&](QDialog* d) {
        const StyleValues& draft = *host.shownDraft;  // what the preview shows
        EXPECT_EQ(Shown(d, 412), "28");
        ClickControl(d, 1049);
        EXPECT_EQ(draft.TopMargin, 19);  // (10 + 28) / 2
        EXPECT_EQ(Control<QLineEdit>(d, 407)->text(), "19");
        EXPECT_EQ(Shown(d, 412), "19");
        EXPECT_EQ(Shown(d, 411), "58");
        ClickControl(d, 1054);
        EXPECT_EQ(draft.LeftMargin, 34);  // (10 + 58) / 2
        EXPECT_EQ(Shown(d, 411), "34");
        // A negative sum halves toward zero.
        Type(Control<QLineEdit>(d, 407), "-50");
        const int bottom = Shown(d, 412).toInt();
        ClickControl(d, 1049);
        EXPECT_EQ(draft.TopMargin, (-50 + bottom) / 2);
        EXPECT_LE(std::abs(Shown(d, 412).toInt() - draft.TopMargin), 1);
        ClickControl(d, 1);
    });
    RunLayoutDialog(host);
}

TEST(LayoutDialog, JustifiedTextHasNoLetterSpacing) {
    TestDialogHost host;
    StyleValues& work = host.context().style.work;
    work.Justification = 1;
    work.LetterSpace = 4;
    OnNextDialog([&](QDialog* d) {
        const StyleValues& draft = *host.shownDraft;  // what the preview shows
        auto* letter = Control<QLineEdit>(d, 399);
        EXPECT_TRUE(letter->text().isEmpty());
        StepArrows(d, 1028, true);
        EXPECT_EQ(draft.LetterSpace, 4);
        EXPECT_TRUE(letter->text().isEmpty());
        EXPECT_EQ(Shown(d, 411), "58");
        ClickControl(d, 1);
    });
    RunLayoutDialog(host);
    EXPECT_EQ(work.LetterSpace, 4);  // OK leaves it alone too
}

TEST(LayoutDialog, EvenPageMarginsRepaintOnlyAnEvenSheet) {
    for (const int page : {1, 2}) {
        TestDialogHost host;
        host.context().shell.CurrentPage = page;
        OnNextDialog([&](QDialog* d) {
            const StyleValues& draft = *host.shownDraft;  // what the preview shows
            const int before = host.refreshes;
            Choose(Control<QComboBox>(d, 3014), 2);
            EXPECT_EQ(draft.EvenPageMargin, 2);
            EXPECT_EQ(host.refreshes - before, page == 2 ? 1 : 0) << "sheet " << page;
            ClickControl(d, 1);
        });
        RunLayoutDialog(host);
    }
}

// The filter dialog opened here stores its values with its own OK: the fields follow, and
// Cancel keeps them while it puts back the layout dialog's own.
TEST(LayoutDialog, FilterSubDialogChangesStayAfterCancel) {
    TestDialogHost host;
    StyleValues& work = host.context().style.work;
    work.LetterSpace = 2;
    host.context().style.saved.LetterSpace = 2;
    OnNextDialog([&](QDialog* d) {
        Type(Control<QLineEdit>(d, 401), "60");
        const int titles = host.titleUpdates;
        OnNextDialog([&](QDialog* filter) {
            EXPECT_EQ(filter->parentWidget(), d);
            Control<QCheckBox>(filter, 507)->setChecked(true);
            Control<QCheckBox>(filter, 505)->setChecked(true);
            ClickControl(filter, 1);
        });
        ClickControl(d, 3008);
        EXPECT_GT(host.titleUpdates, titles);
        // Justified now: the letter spacing leaves the field and the right margin.
        EXPECT_TRUE(Control<QLineEdit>(d, 399)->text().isEmpty());
        EXPECT_EQ(Shown(d, 411), QString::number(210 - 10 - DotsToMm(60 * 42)));
        EXPECT_EQ(host.shownDraft->Justification, 1);
        EXPECT_EQ(host.shownDraft->Kinsoku, 1);
        EXPECT_EQ(work.Justification, 1);
        EXPECT_EQ(work.Width, 80);
        ClickControl(d, 2);
    });
    RunLayoutDialog(host);
    EXPECT_EQ(work.Width, 80);
    EXPECT_EQ(work.Justification, 1);
    EXPECT_EQ(work.Kinsoku, 1);
    EXPECT_EQ(work.LetterSpace, 2);
    EXPECT_TRUE(StyleChanged(host.context().style));
}

TEST(LayoutDialog, HeaderAndFontSubDialogsMoveTheMarginsAndStayAfterCancel) {
    TestDialogHost host;
    StyleValues& work = host.context().style.work;
    OnNextDialog([&](QDialog* d) {
        const StyleValues& draft = *host.shownDraft;  // what the preview shows
        // A header: its line (83 dots, the header font at printer size unrounded) and its
        // 10 mm distance leave the bottom margin.
        OnNextDialog([&](QDialog* header) {
            EXPECT_EQ(header->parentWidget(), d);
            ClickControl(header, 508);
            ClickControl(header, 1);
        });
        ClickControl(d, 3004);
        EXPECT_EQ(draft.HeaderPrint, 1);
        EXPECT_EQ(Shown(d, 412), QString::number(297 - 10 - (DotsToMm(60 * 84 + 83) + 10)));

        // A 12-point text font: 16 pixels at 96 dpi, 100 dots on the printer, cells of 50.
        const int titles = host.titleUpdates;
        OnNextDialog([&](QDialog* fonts) {
            auto* chooser = qobject_cast<QFontDialog*>(fonts);
            ASSERT_NE(chooser, nullptr);
            // The layout dialog waits disabled; the font dialog above it takes input.
            EXPECT_FALSE(d->isEnabled());
            EXPECT_TRUE(chooser->isEnabled());
            chooser->setCurrentFont(QFont("IPAMincho", 12));
            fonts->accept();
        });
        ClickControl(d, 3002);
        EXPECT_TRUE(d->isEnabled());
        EXPECT_EQ(draft.TextFont.lfHeight, -16);
        EXPECT_GT(host.titleUpdates, titles);
        EXPECT_EQ(Shown(d, 411), QString::number(210 - 10 - DotsToMm(80 * 50)));
        EXPECT_EQ(Shown(d, 412), QString::number(297 - 10 - (DotsToMm(60 * 100 + 83) + 10)));

        // A font dialog cancelled changes nothing.
        OnNextDialog([](QDialog* fonts) { fonts->reject(); });
        ClickControl(d, 3002);
        EXPECT_EQ(draft.TextFont.lfHeight, -16);

        // The print-position correction.
        OnNextDialog([&](QDialog* position) {
            Control<QLineEdit>(position, 908)->setText("-3");
            ClickControl(position, 1);
        });
        ClickControl(d, 3000);
        EXPECT_EQ(draft.HoseiTopMargin, -3);
        ClickControl(d, 2);
    });
    RunLayoutDialog(host);
    EXPECT_EQ(work.HeaderPrint, 1);
    EXPECT_EQ(work.TextFont.lfHeight, -16);
    EXPECT_EQ(work.HoseiTopMargin, -3);
    EXPECT_TRUE(StyleChanged(host.context().style));
    // The printer's fonts are those of the style kept: the margins they leave are the same
    // when the dialog opens again.
    OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(Shown(d, 411), QString::number(210 - 10 - DotsToMm(80 * 50)));
        EXPECT_EQ(Shown(d, 412), QString::number(297 - 10 - (DotsToMm(60 * 100 + 83) + 10)));
        ClickControl(d, 2);
    });
    RunLayoutDialog(host);
}

TEST(LayoutDialog, HelpOpensItsTopicAndTheDialogStays) {
    TestDialogHost host;
    OnNextDialog([&](QDialog* d) {
        ClickControl(d, 9);
        EXPECT_TRUE(d->isVisible());
        ClickControl(d, 1);
    });
    RunLayoutDialog(host);
    EXPECT_EQ(host.helpTopics, std::vector<int>{997});
}

// The sheet and its orientation are chosen in the dialog itself: the printer takes them at
// once, the derived margins follow, and Cancel puts the paper back.
TEST(LayoutDialog, PaperSizeAndOrientationChosenInTheDialog) {
    TestDialogHost host;
    FakePrinterService::Printer pdf;
    pdf.name = kPdfPrinterName;
    pdf.dpiX = pdf.dpiY = 600;
    pdf.sizeFromPaper = true;
    host.printers.AddPrinter(pdf);
    ApplyPaperForTest(host, kPaperA4, kPortrait);
    Context& c = host.context();
    ASSERT_EQ(c.device.PaperWidthMM, 210);
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "ok");
        c.style.work.PaperSize = kPaperA4;
        c.style.work.PaperOrient = kPortrait;
        OnNextDialog([&](QDialog* d) {
            const StyleValues& draft = *host.shownDraft;  // what the preview shows
            auto* paper = Control<QComboBox>(d, 3020);
            auto* orient = Control<QComboBox>(d, 3021);
            EXPECT_EQ(paper->currentText(), "A4");
            EXPECT_EQ(orient->currentText(), "縦");
            Choose(paper, paper->findText("A5"));
            EXPECT_EQ(draft.PaperSize, 11);
            EXPECT_EQ(c.device.PaperWidthMM, 148);
            EXPECT_EQ(c.device.PaperHeightMM, 210);
            EXPECT_EQ(Shown(d, 411), QString::number(148 - 10 - DotsToMm(80 * 42)));
            Choose(orient, 1);
            EXPECT_EQ(draft.PaperOrient, kLandscape);
            EXPECT_EQ(c.device.PaperWidthMM, 210);
            EXPECT_EQ(c.device.PaperHeightMM, 148);
            EXPECT_EQ(Shown(d, 412), QString::number(148 - 10 - DotsToMm(60 * 84)));
            EXPECT_EQ(c.printerSettings.dmPaperSize, 11);
            ClickControl(d, cancel ? 2 : 1);
        });
        RunLayoutDialog(host);
        if (cancel) {
            EXPECT_EQ(c.style.work.PaperSize, kPaperA4);
            EXPECT_EQ(c.style.work.PaperOrient, kPortrait);
            EXPECT_EQ(c.device.PaperWidthMM, 210);
            EXPECT_EQ(c.device.PaperHeightMM, 297);
        } else {
            EXPECT_EQ(c.style.work.PaperSize, 11);
            EXPECT_EQ(c.style.work.PaperOrient, kLandscape);
        }
        ApplyPaperForTest(host, kPaperA4, kPortrait);
    }
}

// "用紙に合わせる" fits the typed lines and characters on A4, A5 and Letter both ways up: the
// derived margins are then at least the top and left ones, and one stored size larger would
// not fit. Cancel puts the font and spacing back.
TEST(LayoutDialog, FitToPaperForEachSheetAndOrientation) {
    TestDialogHost host;
    FakePrinterService::Printer pdf;
    pdf.name = kPdfPrinterName;
    pdf.dpiX = pdf.dpiY = 600;
    pdf.sizeFromPaper = true;
    host.printers.AddPrinter(pdf);
    ApplyPaperForTest(host, kPaperA4, kPortrait);
    Context& c = host.context();
    const int16_t sheets[] = {kPaperA4, 11, 1};
    for (int16_t sheet : sheets) {
        for (int16_t orient : {kPortrait, kLandscape}) {
            SCOPED_TRACE(testing::Message() << "paper " << sheet << " orientation " << orient);
            ApplyPaperForTest(host, sheet, orient);
            c.style.work.TextFont.lfHeight = -13;
            c.style.work.LineSpace = 10;
            RebuildStyleFonts(c.device, c.style.work);
            OnNextDialog([&](QDialog* d) {
                const StyleValues& draft = *host.shownDraft;  // what the preview shows
                Type(Control<QLineEdit>(d, 402), "90");
                ClickControl(d, 3022);
                const StyleValues& w = draft;
                EXPECT_EQ(w.Length, 90);
                EXPECT_GE(Shown(d, 412).toInt(), w.TopMargin);
                EXPECT_GE(Shown(d, 411).toInt(), w.LeftMargin);
                EXPECT_EQ(Control<QLineEdit>(d, 404)->text(), QString::number(w.LineSpace));
                StyleValues larger = w;
                larger.TextFont.lfHeight = w.TextFont.lfHeight - 1;
                larger.LineSpace = 10 * -larger.TextFont.lfHeight / 13;
                RebuildStyleFonts(c.device, larger);
                const DerivedMargins over = ComputeStyleMargins(*c.device.PrinterDC, larger, c.device, host.ui);
                EXPECT_TRUE(over.right < larger.LeftMargin || over.bottom < larger.TopMargin);
                RebuildStyleFonts(c.device, w);
                ClickControl(d, orient == kLandscape ? 2 : 1);
            });
            RunLayoutDialog(host);
            if (orient == kLandscape) {
                EXPECT_EQ(c.style.work.TextFont.lfHeight, -13);
                EXPECT_EQ(c.style.work.LineSpace, 10);
                EXPECT_EQ(c.style.work.Length, 60);
            } else {
                EXPECT_NE(c.style.work.TextFont.lfHeight, -13);
                EXPECT_EQ(c.style.work.Length, 90);
            }
            c.style.work.Length = 60;
        }
    }
}

}  // namespace
}  // namespace lumeko::test
