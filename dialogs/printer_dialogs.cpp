// The printer setup through Qt's print dialog, and the print-position dialog.
#include "dialogs/printer_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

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

// Notes whether the dialog's printer properties (where the paper is chosen) were opened.
class PropertiesSeen : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->inherits("QPrintPropertiesDialog")) seen = true;
        return false;
    }
    bool seen = false;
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
    dialog.setWindowTitle(QString::fromUtf8("プリンタの設定"));
    // Setting up the printer prints nothing: no page range, selection or copies to choose.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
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
    PropertiesSeen properties;
    qApp->installEventFilter(&properties);
    const QPageSize openedPaper = printer.pageLayout().pageSize();
    const int accepted = dialog.exec();
    qApp->removeEventFilter(&properties);
    if (accepted != QDialog::Accepted) return std::nullopt;
    if (!properties.seen && printer.outputFormat() == QPrinter::NativeFormat) printer.setPageSize(openedPaper);
    PrinterSetupResult result;
    result.settings = PrinterSettingsFrom(printer);
    // The copy count is the print dialog's; the setup keeps the record's.
    result.settings.dmCopies = current.dmCopies;
    return result;
}

int RunPrinterSetupDialog(DialogHost& host, const PrinterChooser& choose) {
    Context& context = host.context();
    std::optional<PrinterSetupResult> chosen = choose(host.window(), context);
    if (!chosen) return 0;
    const int applied = PrinterSetup(context, std::move(chosen)) == 0 ? 1 : 0;
    host.UpdateTitle();
    return applied;
}

int RunPrinterSetupDialog(DialogHost& host) { return RunPrinterSetupDialog(host, ChoosePrinterInDialog); }

// ---- Injihosei ----------------------------------------------------------------------------

InjihoseiDialog::InjihoseiDialog(DialogHost& host, QWidget* parent)
    : QDialog(parent), host_(host), ui_(std::make_unique<::Ui::Injihosei>()) {
    ui_->setupUi(this);
    Context& c = host_.context();
    const PrintPositionFields fields = OpenPrintPosition(c.style.work, c.device);
    ui_->c908->setText(QString::fromStdString(fields.HoseiTop));
    ui_->c910->setText(QString::fromStdString(fields.HoseiLeft));
    ui_->c1077->setText(QString::fromStdString(fields.PaperWidth));
    ui_->c1080->setText(QString::fromStdString(fields.PaperHeight));
    connect(ui_->c1, &QPushButton::clicked, this, [this] {
        PrintPositionFields read;
        read.HoseiTop = ui_->c908->text().toStdString();
        read.HoseiLeft = ui_->c910->text().toStdString();
        AcceptPrintPosition(host_.context().style.work, read);
        accept();
    });
    connect(ui_->c2, &QPushButton::clicked, this, &QDialog::reject);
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
