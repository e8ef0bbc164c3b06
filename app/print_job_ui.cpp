// The print command's windows: the "Print" dialog with its ranges, numbering and copies, the
// "PrintStop" progress window, and the command that runs the job between them.
#include "app/print_job_ui.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include <unistd.h>

#include <QCoreApplication>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "app/headless.h"
#include "app/commands.h"
#include "app/help_viewer.h"
#include "app/preview_view.h"
#include "dialogs/accessible_names.h"
#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"
#include "dialogs/field_text.h"
#include "dialogs/radio_groups.h"
#include "job/composer.h"
#include "job/context.h"
#include "job/passes.h"
#include "job/print_range.h"
#include "engine/geometry.h"
#include "platform/codec.h"
#include "platform/saturate.h"
#include "settings/printer_setup.h"
#include "ui_Print.h"
#include "ui_PrintStop.h"

namespace lumeko {
namespace {

// The least time between two rounds of event handling in OnProgressCommand: rows that follow the
// last round by less than 15 ms go on without one.
constexpr int kPumpIntervalMs = 15;



// The path as a caption shows it (native paths are UTF-8).
QString PathText(const std::string& path) { return QString::fromUtf8(path.data(), qsizetype(path.size())); }

// The spins are scroll bars whose arrows alone count: the bar never moves.
void MakeSpin(QScrollBar* bar, std::function<void(bool up)> step) {
    // Three positions with the bar resting on the middle one leave a step free in either
    // direction, so neither arrow finds itself at an end of the range.
    bar->setRange(0, 2);
    bar->setValue(1);
    bar->setPageStep(1);
    bar->setFixedWidth(bar->sizeHint().width());
    bar->setFixedHeight(std::max(24, bar->sizeHint().width() * 2));
    // actionTriggered comes when the slider position has moved but the value has not yet followed,
    // so setting the position back to 1 in the handler keeps the value at 1. The upper arrow of a
    // vertical bar is its subtracting step, hence up for Sub.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, step](int action) {
        if (action == QAbstractSlider::SliderSingleStepSub) step(true);
        if (action == QAbstractSlider::SliderSingleStepAdd) step(false);
        bar->setSliderPosition(1);
    });
}

}  // namespace

// ---- "Print" --------------------------------------------------------------------------------

PrintDialog::PrintDialog(Context& context, QWidget* parent)
    : QDialog(parent), context_(context), ui_(std::make_unique<::Ui::PrintDialog>()) {
    ui_->setupUi(this);
    NameControlsForAccessibility(this);
    OneTabStopPerRadioGroup(this);
    const PrintSettings& p = context_.print;
    setWindowTitle(QCoreApplication::translate("lumeko::PrintJob", "印刷 - %1").arg(PathText(std::string(ShownPath(context_.shell, context_.shell.CurrentFile)))));
    if (p.RangeKind == 4) {
        ShowNumber(702, p.FromPage);
        ShowNumber(703, p.ToPage);
    }
    QRadioButton* radios[] = {ui_->allPages, ui_->currentPage, ui_->toCurrentPage, ui_->fromCurrentPage, ui_->pageRange};
    for (int kind = 0; kind < 5; ++kind) {
        radios[kind]->setChecked(p.RangeKind == kind);
        connect(radios[kind], &QRadioButton::clicked, this, [this, kind] { SetRangeKind(kind); });
    }
    ShowNumber(701, p.FirstPageNumber);
    ui_->copies->setText(QString::number(uint32_t(p.Copies)));
    ui_->collate->setChecked(p.Collate);
    ui_->numberWithinRange->setChecked(p.NumberWithinRange);
    // A printer that makes no copies itself leaves collation on: the box cannot be cleared.
    if (!p.PrinterMakesCopies) {
        ui_->collate->setChecked(true);
        ui_->collate->setEnabled(false);
    }
    MakeSpin(ui_->fromPageArrows, [this](bool up) { Spin(1061, up); });
    MakeSpin(ui_->toPageArrows, [this](bool up) { Spin(1023, up); });
    MakeSpin(ui_->firstPageNumberArrows, [this](bool up) { Spin(1026, up); });
    MakeSpin(ui_->copiesArrows, [this](bool up) { Spin(1030, up); });
    connect(ui_->okButton, &QPushButton::clicked, this, &PrintDialog::Accept);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->helpButton, &QPushButton::clicked, this, [this] {
        if (help_) help_(kHelpPrint);
    });
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
PrintDialog::~PrintDialog() = default;

void PrintDialog::ShowNumber(int field, int32_t value) {
    QLineEdit* edit = field == 702 ? ui_->fromPage : field == 703 ? ui_->toPage : ui_->firstPageNumber;
    edit->setText(QString::number(value));
}

void PrintDialog::SetRangeKind(int kind) {
    PrintSettings& p = context_.print;
    p.RangeKind = kind;
    if (kind == 4) {
        ShowNumber(702, p.FromPage);
        ShowNumber(703, p.ToPage);
    } else {
        ui_->fromPage->clear();
        ui_->toPage->clear();
    }
}

void PrintDialog::Spin(int spin, bool up) {
    PrintSettings& p = context_.print;
    const int step = up ? 1 : -1;
    switch (spin) {
        case 1061:
            if (p.RangeKind != 4) return;
            p.FromPage = ClampToInt(int64_t(p.FromPage) + step);
            ShowNumber(702, p.FromPage);
            if (p.FromPage > p.ToPage) {
                p.ToPage = p.FromPage;
                ShowNumber(703, p.ToPage);
            }
            break;
        case 1023:
            if (p.RangeKind != 4) return;
            p.ToPage = ClampToInt(int64_t(p.ToPage) + step);
            ShowNumber(703, p.ToPage);
            if (p.FromPage > p.ToPage) {
                p.FromPage = p.ToPage;
                ShowNumber(702, p.FromPage);
            }
            break;
        case 1026:
            p.FirstPageNumber = ClampToInt(int64_t(p.FirstPageNumber) + step);
            ShowNumber(701, p.FirstPageNumber);
            break;
        case 1030:
            if (up)
                p.Copies = ClampToInt(int64_t(p.Copies) + 1);
            else if (p.Copies > 1)
                --p.Copies;
            ui_->copies->setText(QString::number(p.Copies));
            break;
        default: break;
    }
}

void PrintDialog::Accept() {
    PrintSettings& p = context_.print;
    p.PrintCancelled = false;
    p.FirstPageNumber = ReadSignedField(ui_->firstPageNumber->text());
    p.NumberWithinRange = ui_->numberWithinRange->isChecked();
    ApplyPrintRange(p, p.RangeKind, ReadSignedField(ui_->fromPage->text()), ReadSignedField(ui_->toPage->text()),
                    context_.shell.CurrentPage, context_.shell.PageCount, context_.style.work.Fukurotoji);
    p.Collate = ui_->collate->isChecked();
    p.Copies = ReadUnsignedField(ui_->copies->text());
    accept();
}

// ---- "PrintStop" ----------------------------------------------------------------------------

PrintStopWindow::PrintStopWindow(Context& context, QWidget* mainWindow)
    : QDialog(mainWindow), context_(context), mainWindow_(mainWindow),
      ui_(std::make_unique<::Ui::PrintStopWindow>()) {
    ui_->setupUi(this);
    NameControlsForAccessibility(this);
    setModal(false);
    setFixedSize(size());
    setWindowTitle(QCoreApplication::translate("lumeko::PrintJob", "読込み中 - ") + PathText(std::string(ShownPath(context_.shell, context_.shell.CurrentFile))));
    const int w = width(), h = height();
    bar_ = QRect(QPoint(w / 10, (h / 10) * 4), QPoint((w / 10) * 9, (h / 10) * 6));
    barRight_ = bar_.left();
    lastShownPage_ = 0;
    pageText_ = ui_->pageProgress->text();
    connect(ui_->stopButton, &QPushButton::clicked, this, &PrintStopWindow::Stop);
}

PrintStopWindow::~PrintStopWindow() = default;

void PrintStopWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Rectangles as the Windows calls draw them: the right and bottom edges outside.
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(QRect(bar_.left(), bar_.top(), bar_.right() - bar_.left() - 1,
                           bar_.bottom() - bar_.top() - 1));
    if (context_.ProgressWindow && barRight_ > bar_.left()) {
        painter.setBrush(QColor(130, 130, 255));
        painter.drawRect(QRect(bar_.left(), bar_.top(), barRight_ - bar_.left() - 1,
                               bar_.bottom() - bar_.top() - 1));
    }
}

void PrintStopWindow::Command(int command) {
    Context& c = context_;
    switch (command) {
        case kProgressPassStart: {
            QString side;
            if (c.style.work.DoubleSide != 0)
                side = c.composer.PassParity == 1 ? QCoreApplication::translate("lumeko::PrintJob", "奇数ページ") : QCoreApplication::translate("lumeko::PrintJob", "偶数ページ");
            setWindowTitle(QCoreApplication::translate("lumeko::PrintJob", "%1印刷中 - %2")
                               .arg(side, PathText(std::string(ShownPath(c.shell, c.shell.CurrentFile)))));
            barRight_ = bar_.left();
            update(bar_);
            break;
        }
        case kProgressRowDone: {
            const int32_t page = c.composer.SheetNumber;
            if (page != lastShownPage_) {
                pageText_ = QCoreApplication::translate("lumeko::PrintJob", "  Page %1 / %2  ").arg(page).arg(c.shell.PageCount);
                ui_->pageProgress->setText(pageText_);
                lastShownPage_ = page;
            }
            const int64_t lines = c.shell.LineCount > 0 ? c.shell.LineCount : 1;
            const int64_t line = std::clamp<int64_t>(c.rows.logicalLineNumber, 0, lines);
            const int right = static_cast<int>(bar_.left() + (int64_t(bar_.right()) - bar_.left()) * line / lines);
            if (right != barRight_) {
                barRight_ = right;
                update(bar_);
            }
            break;
        }
        case kProgressTurnPaper: AskPaperTurn(c); break;
        default: break;
    }
}

void PrintStopWindow::Stop() {
    Ui& ui = UiOf(context_);
    ui.Beep(Sound::Information);
    const Answer answer = ui.Message(UiTextCp932("lumeko::PrintJob", "印刷を中止します"), "Lumeko", MessageIcon::Information,
                                     Buttons::OkCancel, Answer::Ok);
    if (answer != Answer::Ok) return;
    context_.print.AbortPrinting = true;
    // The spooler cancels the document now: nothing of it is sent, and whatever the composer
    // still does with it until it notices the stop goes nowhere.
    if (context_.device.PrinterDC) context_.device.PrinterDC->AbortDoc();
    if (mainWindow_) mainWindow_->setEnabled(true);
    context_.ProgressWindow = nullptr;
    // The print command deletes the window once the composer has returned.
    hide();
}

// The close box and Escape stop nothing: only the button does.
void PrintStopWindow::closeEvent(QCloseEvent* event) { event->ignore(); }
void PrintStopWindow::reject() {}

void AskPaperTurn(Context& c) {
    Ui& ui = UiOf(c);
    ui.Beep(Sound::Information);
    const Answer answer = ui.Message(UiTextCp932("lumeko::PrintJob", "用紙を反転させてください"), "Lumeko",
                                     MessageIcon::Information, Buttons::OkCancel, Answer::Ok);
    if (answer != Answer::Ok) c.print.SecondPassWanted = 0;
}

void PrintJobProgress::OnProgressCommand(Context& c, int command) {
    if (window_) {
        window_->Command(command);
    } else if (command == kProgressTurnPaper) {
        AskPaperTurn(c);
    }
    // The abort procedure: waiting events are handled between rows, so that the windows paint
    // and the stop button works.
    if (command == kProgressRowDone && !c.print.AbortPrinting && QCoreApplication::instance() &&
        (!sincePump_.isValid() || sincePump_.elapsed() >= kPumpIntervalMs)) {
        // Stop may run within this call. It sets AbortPrinting, after which the test above lets no
        // further round through.
        QCoreApplication::processEvents();
        sincePump_.restart();
    }
}

// ---- The layout off the paper --------------------------------------------------------------

std::string OverflowQuestion(int rightMM, int bottomMM) {
    return OverflowMessage(rightMM, bottomMM) +
           UiText("lumeko::PrintJob",
                  "\n\nこのまま印刷するか、用紙に合わせて文字の大きさを変えてから印刷するかを選んで下さい。");
}

bool ResolveOverflow(DialogHost& host) {
    Context& c = host.context();
    // A document that cannot be read gets the job's own message.
    if (!CanOpenDocument(c.shell.CurrentFile)) return true;
    const Overflow overflow = LayoutOverflow(c);
    if (overflow.right <= 0 && overflow.bottom <= 0) return true;
    Ui& ui = UiOf(c);
    ui.Beep(Sound::Warning);
    // Without anyone to answer, the job goes on as laid out, as batch printing does.
    const Answer answer = ui.Ask(Utf8ToCp932(OverflowQuestion(overflow.right, overflow.bottom)), "Lumeko",
                                 MessageIcon::Warning, Buttons::YesNoCancel, Answer::Yes,
                                 {UiTextCp932("lumeko::PrintJob", "このまま印刷"), UiTextCp932("lumeko::PrintJob", "用紙に合わせる"), UiTextCp932("lumeko::PrintJob", "ｷｬﾝｾﾙ")});
    if (answer == Answer::Yes) return true;
    if (answer != Answer::No) return false;
    if (!FitStyleToPaper(c.device, ui, c.style.work)) {
        ShowError(ui, UiTextCp932("lumeko::Dialogs", kNoFittingSizeMessage));
        return false;
    }
    // The new size changes the pages: count again, show it, and mark the style as changed.
    host.Recount();
    host.RefreshPreview();
    host.UpdateTitle();
    return true;
}

// ---- Where the PDF goes ---------------------------------------------------------------------

namespace {

PdfFileChooser& PdfChooser() {
    static PdfFileChooser chooser;
    return chooser;
}

const char kPdfCannotWriteMessage[] = LUMEKO_TEXT("lumeko::PrintJob", "PDF ファイルを書き込めませんでした。");

std::string FileNameOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The save dialog: the PDF filter, ".pdf" added to a name without it; the question about an
// existing file is the print command's.
std::optional<std::string> AskPdfFile(QWidget* parent, const std::string& suggested) {
    QFileDialog dialog(parent, QCoreApplication::translate("lumeko::PrintJob", "PDF の保存先"), PathText(suggested));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QCoreApplication::translate("lumeko::PrintJob", "PDF (*.pdf)"), QCoreApplication::translate("lumeko::PrintJob", "すべてのファイル (*)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.selectFile(PathText(suggested));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QByteArray path = dialog.selectedFiles().first().toUtf8();
    return std::string(path.constData(), size_t(path.size()));
}

// The file chosen for the job, after the question when it exists; nothing: no printing.
std::optional<std::string> ChoosePdfFile(DialogHost& host) {
    Context& c = host.context();
    std::string suggested = SuggestedPdfPath(c);
    for (;;) {
        std::optional<std::string> chosen =
            PdfChooser() ? PdfChooser()(suggested) : AskPdfFile(host.window(), suggested);
        if (!chosen || chosen->empty()) return std::nullopt;
        std::error_code ec;
        if (!std::filesystem::exists(*chosen, ec)) return chosen;
        Ui& ui = UiOf(c);
        ui.Beep(Sound::Question);
        const std::string question = FillIn(UiText("lumeko::PrintJob", "「%1」は既にあります。\n置き換えますか？"), {*chosen});
        if (ui.Message(Utf8ToCp932(question), "Lumeko", MessageIcon::Question, Buttons::YesNo, Answer::No) ==
            Answer::Yes)
            return chosen;
        suggested = *chosen;  // asked again, from the same place
    }
}

}  // namespace

void SetPdfFileChooser(PdfFileChooser chooser) { PdfChooser() = std::move(chooser); }

std::string SuggestedPdfPath(const Context& c) {
    const std::string& document = c.shell.CurrentFile;
    std::string folder = c.app.PdfFileDir;
    if (folder.empty()) {
        const std::string own = FolderOf(document);
        if (!own.empty() && access(own.c_str(), W_OK) == 0) folder = own;
    }
    if (folder.empty()) {
        const QByteArray home = QDir::homePath().toUtf8();
        folder = std::string(home.constData(), size_t(home.size()));
    }
    std::string name = FileNameOf(document);
    if (name.empty() || name == "." || name == "..") name = "document";
    return (std::filesystem::path(folder) / (name + ".pdf")).string();
}

// ---- Command 700 ----------------------------------------------------------------------------

int RunPrintCommand(DialogHost& host, PreviewView* preview, bool skipDialog) {
    Context& c = host.context();
    PrintSettings& p = c.print;
    const bool widgets = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    const bool dialog = !skipDialog && !c.options.QuickMode && widgets;
    // Nothing goes off the paper without a word: first the question, before the job's own.
    if (!ResolveOverflow(host)) {
        p.PrintCancelled = true;
        return 1;
    }
    if (dialog) {
        const int copies = c.printers ? DriverCopies(*c.printers, c.device.DeviceName) : 0;
        p.PrinterMakesCopies = copies != 0;
        if (!p.PrinterMakesCopies) p.Collate = true;
        PrintDialog printDialog(c, host.window());
        printDialog.SetHelp([&host](int topic) { host.ShowHelp(topic); });
        if (printDialog.exec() != QDialog::Accepted) {
            p.PrintCancelled = true;
            return 1;
        }
    }
    if (!CanOpenDocument(c.shell.CurrentFile)) {
        ShowError(UiOf(c), Utf8ToCp932(CannotOpenDocumentMessage(c.shell.CurrentFile)));
        return 1;
    }
    // Without the dialog the job runs as its OK would have set it up.
    std::optional<DocumentCount> counted;
    if (!dialog) counted = PrepareRangeWithoutDialog(c);

    // The PDF printer from the window: the file the user chooses (quick mode and drop printing
    // ask nothing: the remembered folder, a fresh name); then the window says where it went.
    auto* reporting = dynamic_cast<ReportingPrinterService*>(c.printers);
    const bool pdf = widgets && IsPdfPrinterName(c.device.DeviceName);
    if (pdf && reporting) {
        if (dialog) {
            const std::optional<std::string> chosen = ChoosePdfFile(host);
            if (!chosen) {
                p.PrintCancelled = true;
                return 1;
            }
            c.app.PdfFileDir = FolderOf(*chosen);
            reporting->SetPdfFile(*chosen);
        } else {
            reporting->SetPdfFolder(FolderOf(SuggestedPdfPath(c)));
        }
    }
    if (reporting) reporting->Take();

    QWidget* mainWindow = host.window();
    if (mainWindow) mainWindow->setEnabled(false);
    QPointer<PrintStopWindow> window;
    if (widgets) {
        window = new PrintStopWindow(c, mainWindow);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
    }
    PrintJobProgress progress(c, window.data());
    c.ProgressWindow = &progress;
    if (preview) preview->SetPrinting(true);

    // The program's printer service notes where each document went, and why one could not be
    // started or finished.
    const int result = RunPrintJob(c, progress, counted ? &*counted : nullptr);
    std::vector<PrintedDocument> documents;
    if (reporting) {
        documents = reporting->Take();
        reporting->SetPdfFile("");
        reporting->SetPdfFolder("");
    }

    progress.WindowGone();
    const bool stopped = p.AbortPrinting;
    if (mainWindow) mainWindow->setEnabled(true);
    delete window.data();
    p.AbortPrinting = false;
    c.ProgressWindow = nullptr;
    if (preview) preview->SetPrinting(false);
    host.RefreshPreview();
    host.UpdateTitle();
    // A document the printer could not take is not left unsaid: which, and why (a folder that
    // may not be written, a full disk, a queue that refused the job), and the command failed.
    // A stopped document was cancelled, not refused, and has no reason. A PDF that was written
    // is shown where it went.
    bool refused = false;
    for (const PrintedDocument& doc : documents) {
        if (doc.finished) {
            if (pdf && !doc.destination.empty()) host.ShowPdfWritten(doc.destination);
            continue;
        }
        if (!doc.error.empty()) {
            if (!refused) ShowError(UiOf(c), Utf8ToCp932(PrintFailedMessage(doc.document, doc.error)));
            refused = true;
        } else if (pdf && !stopped) {
            if (!refused) ShowError(UiOf(c), UiTextCp932("lumeko::PrintJob", kPdfCannotWriteMessage));
            refused = true;
        }
    }
    return result != 0 || refused ? 1 : 0;
}

}  // namespace lumeko
