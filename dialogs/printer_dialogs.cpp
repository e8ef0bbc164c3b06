// The printer setup through Qt's print dialog, and the print-position dialog.
#include "dialogs/printer_dialogs.h"

#include <algorithm>
#include <cstdlib>

#include <QCoreApplication>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPageSize>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>

#include "dialogs/accessible_names.h"
#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"
#include "job/context.h"
#include "platform/qt/printer_service.h"
#include "ui_Injihosei.h"

namespace lumeko {

namespace {

class ShowFilter : public QObject {
public:
    explicit ShowFilter(bool choosePdf) : choosePdf_(choosePdf) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && choosePdf_) {
            if (auto* printers = watched->findChild<QComboBox*>(QStringLiteral("printers")))
                printers->setCurrentIndex(printers->count() - 1);
        }
        // The print range, the copies, their order and the page set are the Print dialog's,
        // which the printer setup does not replace: their tab is taken out (the dialog would
        // show a hidden one again when its printer changes).
        if (event->type() == QEvent::Show) {
            if (auto* tabs = watched->findChild<QTabWidget*>(QStringLiteral("tabs"))) {
                if (auto* copies = tabs->findChild<QWidget*>(QStringLiteral("copiesTab")))
                    if (const int index = tabs->indexOf(copies); index >= 0) tabs->removeTab(index);
            }
        }
        return false;
    }

private:
    bool choosePdf_;
};

// Keeps the widgets it watches hidden: the dialog shows its output-file field again whenever
// its printer changes.
class KeepHidden : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) static_cast<QWidget*>(watched)->hide();
        return false;
    }
};

// The dialog's printer properties (where the paper is chosen): whether they were opened, and,
// the first time each opens, the paper the setup opened with chosen in them (a queue with a PPD
// would show the PPD's default paper) and the margins, which the layout sets, not offered.
class PropertiesFilter : public QObject {
public:
    PropertiesFilter(const QPageSize& paper, int pagesPerSheet) : paper_(paper), pagesPerSheet_(pagesPerSheet) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->inherits("QPrintPropertiesDialog")) return false;
        seen = true;
        if (prepared_.contains(watched)) return false;
        prepared_.insert(watched);
        if (auto* sizes = watched->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))) {
            for (int i = 0; i < sizes->count(); ++i) {
                const QVariant data = sizes->itemData(i);
                if (data.canConvert<QPageSize>() && data.value<QPageSize>().isEquivalentTo(paper_)) {
                    sizes->setCurrentIndex(i);
                    break;
                }
            }
        }
        // The pages per sheet chosen before (the entries read "2 (2x1)" and so on).
        if (auto* pages = watched->findChild<QComboBox*>(QStringLiteral("pagesPerSheetCombo"))) {
            for (int i = 0; i < pages->count(); ++i)
                if (pages->itemText(i).section(QLatin1Char(' '), 0, 0).toInt() == pagesPerSheet_) {
                    pages->setCurrentIndex(i);
                    break;
                }
        }
        if (auto* margin = watched->findChild<QWidget*>(QStringLiteral("topMargin")))
            if (QWidget* margins = margin->parentWidget()) margins->hide();
        return false;
    }
    bool seen = false;

private:
    QPageSize paper_;
    int pagesPerSheet_;
    QSet<QObject*> prepared_;
};

}  // namespace

std::optional<PrinterSetupResult> ChoosePrinterInDialog(QWidget* parent, const Context& context) {
    PrinterSettings current = context.printerSettings;
    if (current.dmDeviceName.empty()) {
        // No record yet (the style's printer could not be set up): start from the style.
        const StyleValues& work = context.style.work;
        current.dmDeviceName = std::string(CutAtComma(FixedText(work.PrinterName)));
        current.dmOrientation = work.PaperOrient;
        current.dmPaperSize = work.PaperSize;
        current.dmDefaultSource = work.PaperBin;
        current.dmPaperLength = work.PaperLength;
        current.dmPaperWidth = work.PaperWidth;
    }
    QPrinter printer(QPrinter::HighResolution);
    PrepareSetupPrinter(printer, current);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QCoreApplication::translate("lumeko::Dialogs", "プリンタの設定"));
    // Setting up the printer prints nothing: no page range, selection or copies to choose.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QCoreApplication::translate("lumeko::Dialogs", "OK"));
    }
    // The dialog's own file printer stands for the built-in PDF printer, which names its files
    // itself when it prints: the dialog's output file (which it creates on OK) goes to a folder
    // of our own that is removed afterwards, and its field is not shown.
    QTemporaryDir scratch;
    KeepHidden keepHidden;
    if (auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
        fileName->setText(scratch.filePath(QStringLiteral("setup.pdf")));
    for (const char* name : {"filename", "fileBrowser", "lOutput"}) {
        if (auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(name))) {
            widget->hide();
            widget->installEventFilter(&keepHidden);
        }
    }
    // The dialog chooses its printer from the system's when it is shown; for the PDF printer
    // the file printer (the last entry of its list) is chosen after that.
    ShowFilter pdfFirst(IsPdfPrinterName(current.dmDeviceName));
    dialog.installEventFilter(&pdfFirst);
    // Accepted without its printer properties, the dialog gives a queue with a PPD the PPD's
    // default paper instead of the one it opened with: the user chose no other.
    const QPageSize openedPaper = printer.pageLayout().pageSize();
    const PrinterOptions opened = ParsePrinterOptions(current.dmPrivate);
    const PrinterOption* up = FindPrinterOption(opened, "number-up");
    PropertiesFilter properties(openedPaper, up ? std::max(1, std::atoi(up->value.c_str())) : 1);
    qApp->installEventFilter(&properties);
    const int accepted = dialog.exec();
    qApp->removeEventFilter(&properties);
    if (accepted != QDialog::Accepted) return std::nullopt;
    if (!properties.seen && printer.outputFormat() == QPrinter::NativeFormat) printer.setPageSize(openedPaper);
    PrinterSetupResult result;
    result.settings = PrinterSettingsFrom(printer);
    // The dialog opens its printer properties at the queue's defaults: accepted without them on
    // the same printer, the choices made there before (pages per sheet, job and queue options)
    // stay; duplex and colour are the dialog's own.
    if (!properties.seen && SameNameIgnoringCase(CutAtComma(result.settings.dmDeviceName),
                                                 CutAtComma(current.dmDeviceName))) {
        PrinterOptions kept = ParsePrinterOptions(result.settings.dmPrivate);
        for (const PrinterOption& option : opened) {
            if (SameNameIgnoringCase(option.name, kSidesOption) ||
                SameNameIgnoringCase(option.name, "print-color-mode"))
                continue;
            if (!FindPrinterOption(kept, option.name)) SetPrinterOption(kept, option.name, option.value);
        }
        result.settings.dmPrivate = FormatPrinterOptions(kept);
    }
    // The copy count is the print dialog's; the setup keeps the record's.
    result.settings.dmCopies = current.dmCopies;
    return result;
}

int RunPrinterSetupDialog(DialogHost& host, const PrinterChooser& choose) {
    Context& context = host.context();
    std::optional<PrinterSetupResult> chosen = choose(host.window(), context);
    if (!chosen) return 0;
    // The printer takes the choice at once; the style's printer and paper values go into the
    // draft of whoever opened the setup (the working copy from the window).
    Style draft{host.CurrentValues(), context.style.saved};
    const int applied = PrinterSetup(PrinterContext{draft, context.device, context.printers,
                                                    context.printerSettings, UiOf(context)},
                                     std::move(chosen)) == 0
                            ? 1
                            : 0;
    if (applied) host.Commit(draft.work);
    host.UpdateTitle();
    return applied;
}

int RunPrinterSetupDialog(DialogHost& host) { return RunPrinterSetupDialog(host, ChoosePrinterInDialog); }

// ---- Injihosei ----------------------------------------------------------------------------

InjihoseiDialog::InjihoseiDialog(DialogHost& host, QWidget* parent)
    : QDialog(parent), host_(host), ui_(std::make_unique<::Ui::Injihosei>()) {
    ui_->setupUi(this);
    NameControlsForAccessibility(this);
    Context& c = host_.context();
    const PrintPositionFields fields = OpenPrintPosition(host_.CurrentValues(), c.device);
    ui_->topCorrection->setText(QString::fromStdString(fields.HoseiTop));
    ui_->leftCorrection->setText(QString::fromStdString(fields.HoseiLeft));
    ui_->paperWidth->setText(QString::fromStdString(fields.PaperWidth));
    ui_->paperHeight->setText(QString::fromStdString(fields.PaperHeight));
    connect(ui_->okButton, &QPushButton::clicked, this, [this] {
        PrintPositionFields read;
        read.HoseiTop = ui_->topCorrection->text().toStdString();
        read.HoseiLeft = ui_->leftCorrection->text().toStdString();
        StyleValues draft = host_.CurrentValues();
        AcceptPrintPosition(draft, read);
        host_.Commit(draft);
        accept();
    });
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(sizeHint());
}

InjihoseiDialog::~InjihoseiDialog() = default;

int RunInjihoseiDialog(DialogHost& host) {
    InjihoseiDialog dialog(host, host.window());
    const int result = dialog.exec() == QDialog::Accepted ? 1 : 0;
    host.UpdateTitle();
    return result;
}

}  // namespace lumeko
