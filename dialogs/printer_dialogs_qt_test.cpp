// The printer setup and the print-position dialog.
#include "dialogs/printer_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "dialogs/dialogs.h"
#include "dialogs/test_dialog_host.h"
#include "platform/printers.h"

namespace lumeko::test {
namespace {

// For dialogs opened with show() instead of a modal run: the button's handler has finished when
// this returns, so the result and the style can be read on the next line.
void Click(QDialog& dialog, int number) {
    QTest::mouseClick(Control<QPushButton>(&dialog, number), Qt::LeftButton);
}

TEST(InjihoseiDialog, ShowsTheCorrectionsAndThePaperAndReadsSignedNumbers) {
    struct Case {
        const char* top;
        const char* left;
        int32_t wantTop, wantLeft;
    };
    // The whole field must be a number: "5mm" gives 0, not 5. The last row takes the lowest 32-bit
    // value as it is, while 2147483648, one above the highest, becomes 0 and is not cut down to
    // the limit.
    const Case cases[] = {
        {"-3", "", -3, 0},        // minus three; an empty field is 0
        {" 12 ", "+4", 12, 4},    // blanks around it, a plus sign
        {"abc", "5mm", 0, 0},     // not numbers
        {"-2147483648", "2147483648", INT32_MIN, 0},  // the range of the field
    };
    for (const Case& c : cases) {
        TestDialogHost host;
        // Neither starting value is 0, so a 0 that OK wrote can be told from a margin it failed to
        // write.
        host.context().style.work.HoseiTopMargin = 7;
        host.context().style.work.HoseiLeftMargin = -2;
        InjihoseiDialog dialog(host, nullptr);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("印字位置補正"));
        EXPECT_EQ(Control<QLineEdit>(&dialog, 908)->text(), "7");
        EXPECT_EQ(Control<QLineEdit>(&dialog, 910)->text(), "-2");
        // The paper size is shown in labels and is not read back; OK takes just the two
        // corrections from the dialog.
        EXPECT_EQ(Control<QLabel>(&dialog, 1077)->text(), "210");  // the PDF printer's A4
        EXPECT_EQ(Control<QLabel>(&dialog, 1080)->text(), "297");
        Control<QLineEdit>(&dialog, 908)->setText(c.top);
        Control<QLineEdit>(&dialog, 910)->setText(c.left);
        // OK reads both fields into a draft of the current values and commits it before accepting,
        // so the working style is already changed when the click returns.
        Click(dialog, 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(host.context().style.work.HoseiTopMargin, c.wantTop) << c.top;
        EXPECT_EQ(host.context().style.work.HoseiLeftMargin, c.wantLeft) << c.left;
    }
}

TEST(InjihoseiDialog, CancelChangesNothing) {
    TestDialogHost host;
    host.context().style.work.HoseiTopMargin = 7;
    InjihoseiDialog dialog(host, nullptr);
    dialog.show();
    // The typed text lives in the field alone until OK commits it. Cancel goes straight to reject,
    // so 7 must remain.
    Control<QLineEdit>(&dialog, 908)->setText("-9");
    Click(dialog, 2);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(host.context().style.work.HoseiTopMargin, 7);
}

// The printer service's second printer: a B4 laser printer at 600 dpi.
void AddLaser(TestDialogHost& host) {
    FakePrinterService::Printer laser;
    laser.name = "Laser";
    laser.dpiX = laser.dpiY = 600;
    // A little less than the B4 sheet of 257 x 364, so the test below can see the size being
    // snapped to the paper.
    laser.horzMM = 250;
    laser.vertMM = 350;
    host.printers.AddPrinter(laser);
}

TEST(PrinterSetupDialog, TheChosenPrinterAndPaperBecomeTheStylesWithoutChangingTheDefault) {
    TestDialogHost host;
    AddLaser(host);
    // Both are noted after the laser printer has been added, so that only what the setup itself
    // does is compared.
    const int writes = host.printers.DeviceWrites();
    const std::string defaultBefore = host.printers.DefaultPrinterEntry();
    // Stands in for the print dialog and returns a fixed choice, which tests the way from a choice
    // to the style and the device without a window.
    PrinterChooser chooseLaser = [](QWidget*, const Context&) {
        PrinterSetupResult result;
        result.settings.dmDeviceName = "Laser";
        result.settings.dmOrientation = kLandscape;
        result.settings.dmPaperSize = 12;  // B4 (JIS)
        result.settings.dmDefaultSource = 7;
        return std::optional<PrinterSetupResult>(std::move(result));
    };
    EXPECT_EQ(RunPrinterSetupDialog(host, chooseLaser), 1);
    const StyleValues& work = host.context().style.work;
    // The choice held the bare name "Laser". The style gets the full entry with driver and port,
    // while the device below keeps the name alone.
    EXPECT_EQ(FixedText(work.PrinterName), "Laser,fake,FAKE:");
    EXPECT_EQ(work.PaperOrient, kLandscape);
    EXPECT_EQ(work.PaperSize, 12);
    EXPECT_EQ(work.PaperBin, 7);
    EXPECT_EQ(host.context().device.DeviceName, "Laser");
    EXPECT_EQ(host.context().device.PrinterDpiX, 600);
    // 250 x 350 in landscape: 350 x 250, snapped to B4 across.
    EXPECT_EQ(host.context().device.PaperWidthMM, 364);
    EXPECT_EQ(host.context().device.PaperHeightMM, 257);
    // The setup applies to this program's style and device; the print system's device settings and
    // default printer must be as they were.
    EXPECT_EQ(host.printers.DeviceWrites(), writes);
    EXPECT_EQ(host.printers.DefaultPrinterEntry(), defaultBefore);
    // The star marks a changed style. It appears because the title is updated after the draft has
    // been committed.
    EXPECT_EQ(host.title, "Lumeko [*STYLE0]");
}

// What a cancelled setup must leave alone.
struct PrinterSnapshot {
    // Build this after all printers have been added and before the dialog runs; it copies the
    // values and notes how many devices have been created so far.
    explicit PrinterSnapshot(TestDialogHost& host)
        : dc(host.context().device.PrinterDC.get()),
          record(host.context().printerSettings),
          work(host.context().style.work),
          deviceName(host.context().device.DeviceName),
          created(host.printers.CreatedWith().size()) {}
    void ExpectSame(TestDialogHost& host) const {
        // The same address means that the device context was not replaced. The creation count
        // below also catches a new one that happened to be placed at the old address.
        EXPECT_EQ(host.context().device.PrinterDC.get(), dc);
        EXPECT_EQ(host.context().printerSettings, record);
        // Comparing the whole record covers every field of the style values without naming them.
        EXPECT_EQ(std::memcmp(&host.context().style.work, &work, sizeof work), 0);
        EXPECT_EQ(host.context().device.DeviceName, deviceName);
        EXPECT_EQ(host.printers.CreatedWith().size(), created);
        // This compares the working style with the saved one, so it needs a host whose style was
        // unchanged at the start.
        EXPECT_FALSE(StyleChanged(host.context().style));
    }
    // Not owned, and kept just to compare addresses; it must not be dereferenced, as the context
    // may have been replaced since.
    DeviceContext* dc;
    PrinterSettings record;
    StyleValues work;
    std::string deviceName;
    size_t created;
};

TEST(PrinterSetupDialog, CancelledChangesNothing) {
    TestDialogHost host;
    AddLaser(host);
    const PrinterSnapshot before(host);
    // An empty result means cancelled: RunPrinterSetupDialog then returns 0 before it touches the
    // printer, the style or the title.
    PrinterChooser cancel = [](QWidget*, const Context&) { return std::optional<PrinterSetupResult>(); };
    EXPECT_EQ(RunPrinterSetupDialog(host, cancel), 0);
    before.ExpectSame(host);
}

TEST(PrinterSetupDialog, TheQtPrintDialogCancelledChangesNothing) {
    TestDialogHost host;
    const PrinterSnapshot before(host);
    bool seen = false;
    // The timer has to be set before the run, because exec() blocks. It fires once the dialog's
    // own event loop is going, when the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Without this flag a setup that returned 0 without showing the dialog would pass too.
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("プリンタの設定"));
        dialog->reject();
    });
    EXPECT_EQ(RunPrinterSetupDialog(host), 0);
    EXPECT_TRUE(seen);
    before.ExpectSame(host);
}

TEST(PrinterSetupDialog, TheQtPrintDialogAcceptedOnThePdfPrinterKeepsItsPaper) {
    TestDialogHost host;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The style's PDF printer is the dialog's file printer, whatever the system offers.
        auto* printers = dialog->findChild<QComboBox*>("printers");
        ASSERT_NE(printers, nullptr);
        // The file printer is the last entry of the list. The setup selects it when the dialog is
        // shown, since the dialog picks a system printer of its own at that point.
        EXPECT_EQ(printers->currentIndex(), printers->count() - 1);
        dialog->accept();
    });
    EXPECT_EQ(RunPrinterSetupDialog(host), 1);
    const StyleValues& work = host.context().style.work;
    EXPECT_EQ(host.context().device.DeviceName, "PDF");
    EXPECT_EQ(work.PaperSize, kPaperA4);
    EXPECT_EQ(work.PaperOrient, kPortrait);
    // The style holds the built-in PDF printer's entry, not the name of the dialog's file printer.
    EXPECT_EQ(FixedText(work.PrinterName), "PDF,lumeko,PDF");
}

TEST(PrinterSetupDialog, TheQtPrintDialogOpensOnTheCurrentSystemPrinterAndItsPaper) {
    const QStringList queues = QPrinterInfo::availablePrinterNames();
    if (queues.isEmpty()) GTEST_SKIP() << "no CUPS queue is installed";
    TestDialogHost host;
    PrinterSettings current;
    current.dmDeviceName = queues.front().toStdString();
    current.dmOrientation = kLandscape;
    current.dmPaperSize = 12;  // B4 (JIS)
    // With a device name in the record the dialog opens on the record; the style's printer would
    // be used only if that name were empty.
    host.context().printerSettings = current;
    QString shownPrinter;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // If the list is not found the name stays empty and the comparison below fails.
        if (auto* printers = dialog->findChild<QComboBox*>("printers")) shownPrinter = printers->currentText();
        dialog->accept();
    });
    // Called directly instead of through RunPrinterSetupDialog, so the choice can be examined
    // before anything is applied to the style or device.
    std::optional<PrinterSetupResult> chosen = ChoosePrinterInDialog(nullptr, host.context());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(shownPrinter, queues.front());
    EXPECT_EQ(chosen->settings.dmDeviceName, current.dmDeviceName);
    EXPECT_EQ(chosen->settings.dmOrientation, kLandscape);
    // The printer properties were not opened here, so the setup puts back the paper it opened
    // with; otherwise a queue could return its own default paper.
    EXPECT_EQ(chosen->settings.dmPaperSize, 12);
}

// On a queue with its own duplex unit: the dialog opens with the duplex the record asks for,
// offers neither the output file nor the print command's range and copies, keeps the paper it
// opened with, and the duplex chosen comes back as the record's option.
TEST(PrinterSetupDialog, TheQtPrintDialogChoosesTheQueuesDuplexAndKeepsThePaper) {
    const QString queue = QStringLiteral("LumekoDuplex");
    if (QPrinterInfo::printerInfo(queue).isNull()) GTEST_SKIP() << "the test print system is not running";
    struct Case {
        const char* opened;   // the record's option text
        const char* shown;    // the duplex button checked at opening
        const char* clicked;  // the one the user chooses
        const char* sides;    // the sides option that comes back ("" none)
    };
    // The rows cover switching duplex on, changing its edge and switching it off. In the last one
    // the old sides option must not come back when the setup restores the record's other options,
    // so none is expected.
    const Case cases[] = {
        {"", "noDuplex", "duplexLong", "two-sided-long-edge"},
        {"sides=two-sided-long-edge", "duplexLong", "duplexShort", "two-sided-short-edge"},
        {"sides=two-sided-short-edge number-up=2", "duplexShort", "noDuplex", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        TestDialogHost host;
        PrinterSettings current;
        current.dmDeviceName = queue.toStdString();
        current.dmOrientation = kLandscape;
        // A paper equal to the queue's default would pass even if the opened paper were lost.
        current.dmPaperSize = 13;  // B5 (JIS), not the queue's default
        current.dmPrivate = c.opened;
        host.context().printerSettings = current;
        // Each flag starts at the value that fails, so a script that stops at one of its
        // assertions cannot leave the checks below passing.
        bool checked = false, copiesOffered = true, outputOffered = true;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* shown = dialog->findChild<QRadioButton*>(c.shown);
            auto* clicked = dialog->findChild<QRadioButton*>(c.clicked);
            ASSERT_TRUE(shown && clicked);
            checked = shown->isChecked();
            auto* tabs = dialog->findChild<QTabWidget*>("tabs");
            ASSERT_NE(tabs, nullptr);
            copiesOffered = false;
            // A tab that was removed and one that is merely hidden both count as not offered; the
            // setup removes it when the dialog is shown.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->objectName() == "copiesTab" && tabs->isTabVisible(i)) copiesOffered = true;
            outputOffered = false;
            // isVisibleTo asks whether the widget would show within the dialog, so the answer does
            // not depend on the dialog itself being on the screen.
            for (const char* name : {"filename", "fileBrowser", "lOutput"})
                if (dialog->findChild<QWidget*>(name)->isVisibleTo(dialog)) outputOffered = true;
            // Clicked after the state at opening has been noted, as this changes which duplex
            // button is checked.
            clicked->click();
            dialog->accept();
        });
        std::optional<PrinterSetupResult> chosen = ChoosePrinterInDialog(nullptr, host.context());
        ASSERT_TRUE(chosen.has_value());
        EXPECT_TRUE(checked);
        EXPECT_FALSE(copiesOffered);
        EXPECT_FALSE(outputOffered);
        EXPECT_EQ(chosen->settings.dmPaperSize, 13);
        EXPECT_EQ(chosen->settings.dmOrientation, kLandscape);
        const PrinterOptions options = ParsePrinterOptions(chosen->settings.dmPrivate);
        const PrinterOption* sides = FindPrinterOption(options, kSidesOption);
        // An absent option is compared as an empty string, which is how the table writes "no
        // duplex".
        EXPECT_EQ(sides ? sides->value : std::string(), c.sides) << chosen->settings.dmPrivate;
    }
}

}  // namespace
}  // namespace lumeko::test
