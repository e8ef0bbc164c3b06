// The main window and its command dispatch.
#include "app/main_window.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QStatusBar>
#include <QUrl>
#include <QWindow>

#include "app/background_count.h"
#include "app/clipboard_document.h"
#include "app/editor.h"
#include "app/help_viewer.h"
#include "app/pdf_notice.h"
#include "app/recent_files.h"
#include "dialogs/dialogs.h"
#include "engine/geometry.h"
#include "job/passes.h"
#include "platform/codec.h"
#include "platform/spooled_input.h"

#include "app/preview_view.h"
#include "app/print_job_ui.h"
#include "app/toolbar.h"

namespace lumeko {

namespace {

// How long after a minimised start the window manager's first answer is awaited.
constexpr int kMinimisedStartMs = 2000;

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// A path in a menu text: an ampersand stays an ampersand.
QString MenuPath(const std::string& path) { return Q(path).replace("&", "&&"); }

}  // namespace

QIcon ProgramIcon() {
    // The bundled picture at the sizes a window's icon is shown at. Its own 256 pixels are left
    // out: given at that size alone, the icon reached the window manager as an empty property
    // under X, and the window showed none.
    static const QIcon icon = [] {
        QIcon sized;
        const QImage picture(QStringLiteral(":/desktop/lumeko.png"));
        if (picture.isNull()) return QIcon::fromTheme(QStringLiteral(LUMEKO_APP_ID));
        for (int size : {16, 24, 32, 48, 64, 128})
            sized.addPixmap(QPixmap::fromImage(
                picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        return sized;
    }();
    return icon;
}

std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* parent, const std::vector<std::string>& filters,
                                                int selected, const std::string& folder) {
    auto dialog = std::make_unique<QFileDialog>(parent, Q(kOpenFileTitle), Q(folder));
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Each filter is its label and then the patterns Qt reads; the label names its patterns
    // itself, so only the label is shown.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    QStringList qtFilters;
    for (const std::string& f : filters) qtFilters << Q(f);
    dialog->setNameFilters(qtFilters);
    dialog->selectNameFilter(qtFilters.value(selected));
    return dialog;
}

int ChosenFilter(const QFileDialog& dialog) {
    // The dialog names the chosen filter by its label alone while the details are hidden.
    const QString chosen = dialog.selectedNameFilter();
    const QStringList filters = dialog.nameFilters();
    for (int i = 0; i < filters.size(); ++i)
        if (filters[i] == chosen) return i;
    for (int i = 0; i < filters.size(); ++i)
        if (!chosen.isEmpty() && filters[i].startsWith(chosen)) return i;
    return -1;
}

MainWindow::MainWindow(Session& session, QWidget* parent)
    : QMainWindow(parent), session_(session) {
    Context& c = session_.context;
    setObjectName("Lumeko");
    setWindowTitle("Lumeko");
    setWindowIcon(ProgramIcon());
    // With AutoResize the preview sizes the window itself: no sizing frame, no maximise box.
    if (c.options.AutoResize) {
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint);
    }
    setAcceptDrops(true);

    // Window creation: the start-up printer and the style, with the screen's resolution.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        c.device.ScreenDpiY = static_cast<int32_t>(screen->logicalDotsPerInchY() + 0.5);
    session_.StartStyle();

    BuildMenus();
    BuildAccelerators();
    // A new configuration opens with the whole sheet on the screen, as large as it fits.
    if (session_.FreshConfiguration && c.device.PaperWidthMM > 0 && c.device.PaperHeightMM > 0) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            c.app.ScaleNumber = LargestFittingZoom(c.device.PaperWidthMM, c.device.PaperHeightMM,
                                                   screen->availableGeometry().size(),
                                                   QSize(16, menuBar()->sizeHint().height() + 40));
    }

    counter_ = std::make_unique<BackgroundCount>(c);
    preview_ = new PreviewView(c, [this](int command) { Command(command); }, this);
    // A click on the header or footer band opens its settings directly; the preview repaints.
    preview_->SetHeaderFooterOpener([this](bool footer) {
        AwaitCount();
        RunSetHeaderDialog(*this, footer);
        UpdateTitle();
        UpdatePageIndicator();
    });
    connect(preview_, &PreviewView::PageShown, this, [this] { UpdatePageIndicator(); });
    preview_->SetCountWaiter([this] { return counter_->Counting(); }, [this] { AwaitCount(); });
    // The total, the scroll bar and what the header takes from the count follow once known.
    connect(counter_.get(), &BackgroundCount::Counted, this, [this] {
        UpdatePageIndicator();
        RefreshPreview();
    });
    setCentralWidget(preview_);
    pdfNotice_ = new PdfNotice(statusBar());
    toolbar_ = new LumekoToolBar(this, c, [this](int command) { Command(command); });

    PlaceWindow();

    if (c.shell.CurrentFile.empty() && c.options.ClipStart) {
        Command(kCmdClipboard);
        if (!session_.StyleFromCommandLine) {
            StyleCatalogue catalogue = session_.Catalogue();
            SelectStyleByExtension(catalogue, c.shell.CurrentFile);
        }
        session_.Count();
    }
}

MainWindow::~MainWindow() {
    // The count ends before the window's context may go.
    counter_.reset();
}

void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    for (const MenuEntry& entry : MenuTable()) {
        QMenu* menu = bar->addMenu(Q(entry.title));
        QAction* exitAction = nullptr;
        for (const MenuItem& item : entry.items) {
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            // The text carries the key after its tab; the keys themselves are the
            // accelerator table's.
            QAction* action = menu->addAction(Q(item.text));
            action->setData(item.command);
            const int command = item.command;
            connect(action, &QAction::triggered, this, [this, command] { Command(command); });
            menuActions_[item.command] = action;
            if (item.command == kCmdExit) exitAction = action;
        }
        if (exitAction) {
            // The recent files, just above the exit item, then a separator.
            for (int k = 1; k <= kRecentFileCount; ++k) {
                const std::string& path = session_.context.app.RecentFile[k - 1];
                QAction* action = new QAction(Q(RecentItemText(k, "")) + MenuPath(path), menu);
                action->setData(kCmdRecent1 + k - 1);
                action->setEnabled(!path.empty());
                const int command = kCmdRecent1 + k - 1;
                connect(action, &QAction::triggered, this, [this, command] { Command(command); });
                menu->insertAction(exitAction, action);
                menuActions_[command] = action;
            }
            menu->insertSeparator(exitAction);
        }
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateMenuStates(); });
    }
    pageIndicator_ = new QLabel(bar);
    pageIndicator_->setObjectName("c4020");
    pageIndicator_->setContentsMargins(8, 0, 8, 0);
    bar->setCornerWidget(pageIndicator_, Qt::TopRightCorner);
    UpdatePageIndicator();
}

void MainWindow::BuildAccelerators() {
    for (const Accelerator& accelerator : AcceleratorTable()) {
        QAction* action = new QAction(this);
        action->setShortcut(QKeySequence(Q(accelerator.key)));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setData(accelerator.command);
        const int command = accelerator.command;
        connect(action, &QAction::triggered, this, [this, command] { Command(command); });
        addAction(action);
    }
}

QAction* MainWindow::MenuAction(int command) const {
    auto it = menuActions_.find(command);
    return it == menuActions_.end() ? nullptr : it->second;
}

QMenu* MainWindow::ContextMenu() const { return preview_->ContextMenu(); }

void MainWindow::RefreshRecentItems() {
    for (int k = 1; k <= kRecentFileCount; ++k) {
        const std::string& path = session_.context.app.RecentFile[k - 1];
        if (path.empty()) continue;  // left as it was
        QAction* action = MenuAction(kCmdRecent1 + k - 1);
        action->setText(Q(RecentItemText(k, "")) + MenuPath(path));
        action->setEnabled(true);
    }
}

void MainWindow::UpdateMenuStates() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const bool hasText = data && data->hasText();
    MenuAction(kCmdClipboard)->setEnabled(hasText);
    MenuAction(kCmdClipboardAdd)->setEnabled(hasText);
    MenuAction(kCmdEdit)->setEnabled(CanOpenDocument(session_.context.shell.CurrentFile));
}

QString MainWindow::PageIndicatorText() const {
    const ShellState& shell = session_.context.shell;
    // A big document shows its first sheet while it is counted: its total follows.
    if (counter_ && counter_->Counting()) return QString("Page %1/…").arg(shell.CurrentPage);
    // A document without a sheet (none open, an empty file) has no page to be on.
    if (shell.PageCount <= 0) return QStringLiteral("Page 0/0");
    return QString("Page %1/%2").arg(shell.CurrentPage).arg(shell.PageCount);
}

void MainWindow::UpdatePageIndicator() {
    if (!pageIndicator_) return;
    const QString text = PageIndicatorText();
    if (pageIndicator_->text() == text) return;
    pageIndicator_->setText(text);
    // The menu bar lays its items out again around the indicator's new width (it does not
    // follow a corner widget's size by itself), and the window stays wide enough for all five
    // menus and the whole indicator: nothing is cut or folded behind the extension button.
    QMenuBar* bar = menuBar();
    bar->setCornerWidget(pageIndicator_, Qt::TopRightCorner);
    if (placed_) KeepMenuBarWidth();
}

// A menu bar does not wrap to a second line here: the window is kept wide enough for all five
// menus and the page indicator, however small the sheet is shown. A window shown minimised
// (or not yet mapped as such) is not resized, which would map it normally: it takes the width
// when it is restored.
void MainWindow::KeepMenuBarWidth() {
    if (windowState() & Qt::WindowMinimized) {
        widthPending_ = true;
        return;
    }
    widthPending_ = false;
    setMinimumWidth(menuBar()->sizeHint().width());
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && startingMinimised_ &&
        !(windowState() & Qt::WindowMinimized)) {
        startingMinimised_ = false;
        QMetaObject::invokeMethod(this, [this] { showMinimized(); }, Qt::QueuedConnection);
        return;
    }
    if (event->type() == QEvent::WindowStateChange && widthPending_ && !(windowState() & Qt::WindowMinimized)) {
        KeepMenuBarWidth();
        // Sized to the sheet now that it shows.
        QMetaObject::invokeMethod(this, [this] { RefreshPreview(); }, Qt::QueuedConnection);
    }
}

void MainWindow::UpdateTitle() {
    const ShellState& shell = session_.context.shell;
    setWindowTitle(Q(StyleTitle(session_.context.style, ShownPath(shell, shell.CurrentFile))));
}

void MainWindow::RefreshPreview() { preview_->Refresh(); }

void MainWindow::Recount() {
    // A dialog asks for the totals now: a count still running is of the layout before.
    counter_->CountNow();
}

void MainWindow::RecountInBackground() {
    counter_->Start(true);
    RefreshPreview();
    // The sheet shown may lie beyond the end under the new layout (or of the edited text):
    // the paint of it ran out of text before it. It is then kept within the count's total,
    // once known, rather than shown empty meanwhile.
    const Context& c = session_.context;
    if (counter_->Counting() && c.shell.CurrentPage > 1 && c.composer.SheetNumber <= c.shell.CurrentPage)
        AwaitCount();
}

void MainWindow::AwaitCount() {
    if (counter_->Counting()) counter_->Finish();
}

namespace {

// The commands that need no count: they show, zoom or go back, open another document (whose
// count replaces the running one), help, or close the window (which ends the count).
bool WorksWhileCounting(int command) {
    switch (command) {
        case kCmdExit:
        case kCmdAbout:
        case kCmdClipboard:
        case kCmdClipboardAdd:
        case kCmdRefresh:
        case kCmdOpen:
        case kCmdHelpContents:
        case kCmdSupport:
        case kCmdHelpSearch:
        case kCmdToolbar:
        case kCmdZoomIn:
        case kCmdZoomOut:
        case kCmdPageIndicator:
        case kCmdPreviousPage:
        case kCmdFivePagesBack:
        case kCmdFirstPage:
        // The preview waits for the count itself when a page turn needs the total.
        case kCmdNextPage:
        case kCmdFivePagesOn:
        // These drop it: the layout is about to change, and they count anew when they close.
        case kCmdLayout:
        case kCmdFilter: return true;
        default: return command >= kCmdRecent1 && command < kCmdRecent1 + kRecentFileCount;
    }
}

}  // namespace

void MainWindow::ShowPage() {
    preview_->ShowPage(session_.context.shell.CurrentPage);
    RefreshPreview();
}

int MainWindow::NotBuilt(std::string_view what) {
    std::string text = "「" + std::string(what) + "」はこの版ではまだ使えません。";
    session_.ui().Message(Utf8ToCp932(text), kProductName, MessageIcon::Information, Buttons::Ok,
                          Answer::Ok);
    return 0;
}

HelpViewer* MainWindow::Help() {
    if (!help_) help_ = new HelpViewer(this);
    // The dialogs are application-modal: help opened from one (its ヘルプ button) belongs to
    // that dialog's window, so that it takes input beside it; opened from the window, it
    // belongs to the window again.
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* owner = modal && modal != help_ ? modal : this;
    help_->winId();
    QWindow* ownerWindow = owner->window()->windowHandle();
    if (!ownerWindow) {
        owner->window()->winId();
        ownerWindow = owner->window()->windowHandle();
    }
    if (help_->windowHandle() && help_->windowHandle()->transientParent() != ownerWindow) {
        const bool shown = help_->isVisible();
        // Its blocked state is looked at again when it shows.
        if (shown) help_->hide();
        help_->windowHandle()->setTransientParent(ownerWindow);
        if (shown) help_->show();
    }
    return help_;
}

void MainWindow::ShowHelp(int topic) { Help()->ShowTopic(topic); }

void MainWindow::HelpContents() {
    if (!Help()->ShowContents())
        session_.ui().Message(Utf8ToCp932(kHelpFailed), kProductName, MessageIcon::Error,
                              Buttons::Ok, Answer::Ok);
}

void MainWindow::HelpSearch() {
    if (!Help()->ShowSearch())
        session_.ui().Message(Utf8ToCp932(kHelpFailed), kProductName, MessageIcon::Error,
                              Buttons::Ok, Answer::Ok);
}

void MainWindow::Command(int id) {
    if (commandFilter_ && commandFilter_(id)) return;
    // The rest read the totals, the sheet starts or the captures, or change the layout.
    if (!WorksWhileCounting(id)) AwaitCount();
    Context& c = session_.context;
    ShellState& shell = c.shell;
    switch (id) {
    case kCmdExit:
        close();
        if (closed_) return;
        break;
    case kCmdAbout: RunAboutDialog(*this); break;
    case kCmdClipboard: ClipboardDocument(false); break;
    case kCmdClipboardAdd: ClipboardDocument(true); break;
    case kCmdRefresh: RefreshPreview(); break;
    case kCmdEdit: StartEditor(); break;
    case kCmdOpen: OpenFileDialog(); break;
    case kCmdPrinterSetup:
        RunPrinterSetupDialog(*this);
        RefreshPreview();
        break;
    case kCmdLoadStyle: {
        StyleCatalogue catalogue = session_.Catalogue();
        if (!ConfirmStyleChanges(catalogue)) break;
        RunLoadStyleDialog(*this);
        UpdateTitle();
        counter_->Start(false);
        shell.CurrentPage = 1;
        RefreshPreview();
        break;
    }
    case kCmdSaveStyle:
        RunSaveStyleDialog(*this);
        UpdateTitle();
        break;
    case kCmdHelpContents: HelpContents(); break;
    case kCmdSupport: Help()->ShowTopic(kHelpSupport); break;
    case kCmdHelpSearch: HelpSearch(); break;
    case kCmdToolbar:
        if (RunToolbarDialog(*this)) toolbar_->Rebuild();
        break;
    case kCmdFilter:
        counter_->Cancel();
        RunFilterDialog(*this);
        RecountInBackground();
        break;
    case kCmdZoomIn:
    case kCmdZoomOut:
        if (id == kCmdZoomIn)
            preview_->ZoomIn();
        else
            preview_->ZoomOut();
        break;
    case kCmdRecent1:
    case kCmdRecent1 + 1:
    case kCmdRecent1 + 2:
    case kCmdRecent1 + 3:
    case kCmdRecent1 + 4:
        // Opened whether or not the file is still there.
        OpenDocument(std::string(c.app.RecentFile[id - kCmdRecent1]));
        break;
    case kCmdLayout:
        // The live preview composes the sheet shown from its start under the opening layout;
        // the document is counted anew once, when the dialog closes.
        counter_->Cancel();
        preview_->BeginLayoutEdit();
        RunLayoutDialog(*this);
        preview_->EndLayoutEdit();
        RecountInBackground();
        break;
    case kCmdHeader:
        RunHeaderDialog(*this);
        RefreshPreview();
        break;
    case kCmdFont:
        if (RunFontDialog(*this)) SelectPrinterTextFont(c.device, c.style.work);
        RefreshPreview();
        break;
    case kCmdPrint: {
        const int printed = RunPrint();
        if (closeAfterJob_) {
            // The close box stopped the job: the window closes now that it has ended.
            closeAfterJob_ = false;
            close();
            if (closed_) return;
        }
        if (printed != 0) return;
        break;
    }
    case kCmdOptions: RunOptionsDialog(*this); break;
    case kCmdStartup: RunStartupDialog(*this); break;
    case kCmdPageIndicator: break;
    case kCmdNextPage:
    case kCmdFivePagesOn:
    case kCmdPreviousPage:
    case kCmdFivePagesBack: {
        static const std::map<int, int> codes = {{kCmdNextPage, kLineDown},
                                                 {kCmdFivePagesOn, kPageDown},
                                                 {kCmdPreviousPage, kLineUp},
                                                 {kCmdFivePagesBack, kPageUp}};
        preview_->ScrollPages(codes.at(id));
        break;
    }
    case kCmdFirstPage:
        shell.CurrentPage = 1;
        ShowPage();
        break;
    case kCmdLastPage:
        shell.CurrentPage = shell.PageCount;
        ShowPage();
        break;
    case kCmdGoToLine: GoToLine(); break;
    default:
        return;
    }
    UpdateTitle();
    UpdatePageIndicator();
}

// What /j does at start, in the window: the count moves the current sheet to the one that holds
// the line (its first row). A line beyond the end moves nothing.
void MainWindow::GoToLine() {
    Context& c = session_.context;
    if (c.shell.CurrentFile.empty() || c.shell.LineCount <= 0) {
        session_.ui().Beep(Sound::Warning);
        return;
    }
    QInputDialog dialog(this);
    dialog.setObjectName("GoToLine");
    dialog.setWindowTitle(Q("行へ移動"));
    dialog.setLabelText(Q("行番号(&N) (1 ～ %1)：").arg(c.shell.LineCount));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(1, std::max(1, c.shell.LineCount));
    dialog.setIntValue(std::clamp(c.composer.TopLine + 1, 1, std::max(1, c.shell.LineCount)));
    if (dialog.exec() != QDialog::Accepted) return;
    c.shell.JumpLine = dialog.intValue();
    session_.Count();
    c.shell.JumpLine = 0;
    session_.Clamp();
    ShowPage();
}

void MainWindow::OpenDocument(std::string path, bool recent) {
    ShellState& shell = session_.context.shell;
    shell.CurrentFile = session_.DocumentPath(path);
    UpdateTitle();
    if (recent) {
        PutRecentFile(session_.context.app, path);
        RefreshRecentItems();
    }
    // A big file shows its first sheet at once; its count follows in the background.
    counter_->Start(false);
    shell.CurrentPage = 1;
    RefreshPreview();
}

void MainWindow::DropFile(const std::string& path) {
    Context& c = session_.context;
    c.shell.CurrentFile = session_.DocumentPath(path);
    StyleCatalogue catalogue = session_.Catalogue();
    SelectStyleByExtension(catalogue, path);
    UpdateTitle();
    PutRecentFile(c.app, path);
    RefreshRecentItems();
    counter_->Start(false);
    c.shell.CurrentPage = 1;
    UpdatePageIndicator();
    RefreshPreview();
    if (c.options.DropPrint) {
        Command(kCmdPrint);
    } else if (isMinimized()) {
        showNormal();
    }
    UpdateTitle();
    UpdatePageIndicator();
}

void MainWindow::OpenCommandLineFiles(const std::string& fileList) {
    const ProgramOptions& options = session_.context.options;
    for (const FileListItem& item : SplitFileList(fileList, CanOpenDocument)) {
        if (!session_.OpenListItem(item, false)) continue;
        counter_->Start(false);
        RefreshRecentItems();
        if (options.QuickMode || options.DropPrint) Command(kCmdPrint);
    }
}

bool MainWindow::StartUp(const CommandLine& line) {
    Context& c = session_.context;
    const bool haveFiles = !line.FileList.empty();
    c.shell.JumpLine = line.JumpLine;
    if (c.options.StyleSelect && !(haveFiles && c.options.QuickMode)) Command(kCmdLoadStyle);
    if (closed_) return false;
    if (haveFiles) {
        OpenCommandLineFiles(line.FileList);
        if (c.options.QuickMode) Command(kCmdExit);
        if (closed_) return false;
    }
    UpdatePageIndicator();
    if (c.options.IconStart) {
        // A window manager may map a window that asks to start minimised as a normal one
        // (its first answer, a moment after mapping): it is then minimised once more. What
        // the user restores after that moment stays restored.
        startingMinimised_ = true;
        showMinimized();
        QTimer::singleShot(kMinimisedStartMs, this, [this] { startingMinimised_ = false; });
    } else
        show();
    UpdateTitle();
    return true;
}

void MainWindow::ClipboardDocument(bool append) {
    QString text = QGuiApplication::clipboard()->text();
    const std::string path = ClipboardDocumentPath(TemporaryFolder());
    std::string why;
    if (!WriteClipboardDocument(path, Utf8ToCp932(text.toStdString()), append, &why)) {
        // Which file, and why: a name held by another user's file in a shared folder is for
        // the user to see to (or to choose another TEMP).
        ShowError(session_.ui(), Utf8ToCp932(std::string(kClipboardWriteFailed) + "\n" + why));
        return;
    }
    OpenDocument(path, false);
}

void MainWindow::OpenFileDialog() {
    Context& c = session_.context;
    OpenFilters filters = OpenFileFilters(c.style.work, filterIndex_);
    FileChooser chooser = chooseFile_;
    if (!chooser) {
        chooser = [this](const std::vector<std::string>& list, int selected,
                         const std::string& folder) -> std::optional<std::pair<std::string, int>> {
            std::unique_ptr<QFileDialog> dialog = MakeOpenFileDialog(this, list, selected, folder);
            if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
                return std::nullopt;
            return std::make_pair(dialog->selectedFiles().first().toStdString(), ChosenFilter(*dialog));
        };
    }
    auto chosen = chooser(filters.filters, filters.selected, c.app.OpenFileDir);
    if (!chosen) return;
    if (chosen->second >= 0) filterIndex_ = FilterIndexOf(filters, chosen->second);
    c.app.OpenFileDir = FolderOf(chosen->first);
    OpenDocument(chosen->first);
}

void MainWindow::StartEditor() {
    Context& c = session_.context;
    std::vector<std::string> args =
        EditorArguments(c.options.Editor, c.composer.TopLine, c.shell.CurrentFile);
    // An editor that cannot be started (xdg-open not installed, a mistyped command) is named
    // to the user; nothing else changes.
    const bool started = startEditor_ ? startEditor_(args) : StartDetached(args);
    if (!started) ShowError(session_.ui(), Utf8ToCp932(EditorFailedText(args)));
    RecountInBackground();
    UpdatePageIndicator();
}

void MainWindow::ShowPdfWritten(const std::string& path) { pdfNotice_->Show(path); }

int MainWindow::RunPrint() {
    Context& c = session_.context;
    const bool skipDialog = c.options.QuickMode || (c.options.DropPrint && isMinimized());
    if (!ConfirmPrintingBinary(c, c.shell.CurrentFile)) return 1;
    printing_ = true;
    const int result = print_ ? print_(skipDialog) : RunPrintCommand(*this, preview_, skipDialog);
    printing_ = false;
    return result;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    if (printing_) {
        // The job is running below this event: the close box asks as the stop button does,
        // and the window closes once a stopped job has ended.
        event->ignore();
        Context& c = session_.context;
        if (!c.print.AbortPrinting)
            if (PrintStopWindow* stop = findChild<PrintStopWindow*>()) stop->Stop();
        if (c.print.AbortPrinting) closeAfterJob_ = true;
        return;
    }
    if (!session_.Exit()) {
        event->ignore();
        return;
    }
    closed_ = true;
    counter_->Cancel();
    if (help_) help_->close();
    event->accept();
    emit ClosedForGood();
}

// The window's place is kept as the rectangle of its client area (menu bar and all), not of
// its frame: on X11 the frame is known only some time after the window is first shown, and a
// window placed by its frame's corner before then lands with its client area there, creeping
// up and left by the frame at every start.
void MainWindow::StoreWindowRect() {
    if (!placed_ || isMinimized()) return;
    const QRect client = geometry();
    AppState& app = session_.context.app;
    app.MainX = client.x();
    app.MainY = client.y();
    app.MainW = client.width();
    app.MainH = client.height();
}

void MainWindow::PlaceWindow() {
    const AppState& app = session_.context.app;
    if (app.MainW != kCwUseDefault && app.MainH != kCwUseDefault && app.MainW > 0 && app.MainH > 0) {
        QRect rect(app.MainX, app.MainY, app.MainW, app.MainH);
        // A size kept from a larger screen (or grown past this one) is cut to the screen.
        QScreen* screen = QGuiApplication::screenAt(rect.topLeft());
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) rect.setSize(rect.size().boundedTo(screen->availableGeometry().size()));
        // A window kept on a screen that is gone (or left beyond a screen's edge) comes back
        // on the main screen, where its menu bar can be reached.
        QScreen* primary = QGuiApplication::primaryScreen();
        if (primary && !QGuiApplication::screenAt(rect.topLeft())) {
            const QRect area = primary->availableGeometry();
            rect.moveTo(std::clamp(rect.x(), area.left(), std::max(area.left(), area.right() - rect.width() + 1)),
                        std::clamp(rect.y(), area.top(), std::max(area.top(), area.bottom() - rect.height() + 1)));
        }
        setGeometry(rect);
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (placed_) return;
    placed_ = true;
    KeepMenuBarWidth();
    StoreWindowRect();
    // The preview sizes the window to the sheet (AutoResize) only once the window is laid out:
    // what it did while the window was hidden measured a client area that did not exist yet.
    QMetaObject::invokeMethod(this, [this] { RefreshPreview(); }, Qt::QueuedConnection);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    KeepWithinScreen();
    StoreWindowRect();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    KeepWithinScreen();
    StoreWindowRect();
}

// The window sized to the sheet was measured without its frame when the frame came later (as on
// X11): once the frame is known, a window that then overhangs the screen's free area shrinks
// to it, and the sheet scrolls.
void MainWindow::KeepWithinScreen() {
    if (!placed_ || !session_.context.options.AutoResize || isMinimized() || isMaximized() || isFullScreen())
        return;
    const QScreen* s = screen();
    if (!s) return;
    const QSize frame = frameGeometry().size() - size();
    const QSize most = (s->availableGeometry().size() - frame).expandedTo(minimumSize());
    if (width() > most.width() || height() > most.height()) resize(size().boundedTo(most));
}

// A drop is taken as a copy, whatever the source proposes: the program only reads the file, and
// a source told "moved" may delete its own.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    if (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile() &&
        (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile() || !(event->possibleActions() & Qt::CopyAction))
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    DropFile(urls.first().toLocalFile().toStdString());
}

}  // namespace lumeko
