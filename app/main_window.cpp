// The main window and its command dispatch.
#include "app/main_window.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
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
#include <QScrollBar>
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

// Turns menu entries, shortcut keys, toolbar buttons and start-up options into command numbers,
// which Command carries out on the context held by the session. Opening a document sets the
// current file, counts its pages, returns to page one and repaints, in that order, because the
// later steps read what the earlier ones wrote. Title and page indicator are derived from the same
// state and refreshed after a change. Closing is decided in closeEvent, and closed_ tells the
// callers further up that the window is gone. The window's rectangle is recorded only after the
// first show.
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// A path in a menu text: an ampersand stays an ampersand.
QString MenuPath(const std::string& path) { return Q(path).replace("&", "&&"); }

// A screen reader meets the preview as the picture of a page (a plain widget would be an
// unnamed filler to it).
QAccessibleInterface* PreviewAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("lumeko::PreviewView") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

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
    auto dialog = std::make_unique<QFileDialog>(parent, QCoreApplication::translate("lumeko::Shell", kOpenFileTitle), Q(folder));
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

    static const bool previewAccessible = [] {
        QAccessible::installFactory(PreviewAccessible);
        return true;
    }();
    (void)previewAccessible;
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
    // The context menu key (or Shift+F10) opens the preview's menu as the right button does.
    preview_->installEventFilter(this);
    preview_->SetCountWaiter([this] { return counter_->Counting(); }, [this] { AwaitCount(); });
    // The total, the scroll bar and what the header takes from the count follow once known.
    connect(counter_.get(), &BackgroundCount::Counted, this, [this] {
        UpdatePageIndicator();
        RefreshPreview();
    });
    setCentralWidget(preview_);
    UpdateAccessibleNames(PageIndicatorText());
    pdfNotice_ = new PdfNotice(statusBar());
    statusBar()->setAccessibleName(QCoreApplication::translate("lumeko::MainWindow", "ステータスバー"));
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

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == preview_ && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        ContextMenu()->popup(preview_->mapToGlobal(preview_->rect().center()));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    for (const MenuLayout& layout : MenuBarLayout()) {
        QMenu* menu = bar->addMenu(CommandText(layout.title));
        for (int entry : layout.entries) {
            if (entry == kSeparator) {
                menu->addSeparator();
                continue;
            }
            if (entry == kRecentItems) {
                for (int k = 1; k <= kRecentFileCount; ++k) {
                    const std::string& path = session_.context.app.RecentFile[k - 1];
                    QAction* action = menu->addAction(Q(RecentItemText(k, "")) + MenuPath(path));
                    const int command = kCmdRecent1 + k - 1;
                    action->setData(command);
                    action->setEnabled(!path.empty());
                    connect(action, &QAction::triggered, this, [this, command] { Command(command); });
                    menuActions_[command] = action;
                }
                menu->addSeparator();
                continue;
            }
            // The text carries the key after its tab; the keys themselves are the window's.
            const CommandRecord* record = FindCommand(entry);
            QAction* action = menu->addAction(MenuItemText(*record));
            action->setData(entry);
            connect(action, &QAction::triggered, this, [this, entry] { Command(entry); });
            menuActions_[entry] = action;
        }
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateMenuStates(); });
    }
    pageIndicator_ = new QLabel(bar);
    pageIndicator_->setObjectName("c4020");
    pageIndicator_->setContentsMargins(8, 0, 8, 0);
    bar->setCornerWidget(pageIndicator_, Qt::TopRightCorner);
    UpdatePageIndicator();
}

// One action per command holds all its keys; the menu is not opened by them.
void MainWindow::BuildAccelerators() {
    for (const CommandRecord& record : CommandRegistry()) {
        QList<QKeySequence> keys;
        for (const std::string& key : CommandKeys(record)) keys << QKeySequence(QString::fromStdString(key));
        if (keys.isEmpty()) continue;
        QAction* action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setData(record.number);
        const int command = record.number;
        connect(action, &QAction::triggered, this, [this, command] { Command(command); });
        addAction(action);
    }
}

// Gives null for a command that is not in the menus. RefreshRecentItems and UpdateMenuStates use
// the result unchecked, so the commands they ask for must stay in the menu table.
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
    const bool opens = CanOpenDocument(session_.context.shell.CurrentFile);
    for (const auto& [command, action] : menuActions_) {
        const CommandRecord* record = FindCommand(command);
        if (!record) continue;
        switch (record->rule) {
            case EnabledRule::ClipboardHasText: action->setEnabled(hasText); break;
            case EnabledRule::DocumentOpens: action->setEnabled(opens); break;
            default: break;  // the recent items keep what their entries gave them
        }
    }
}

QString MainWindow::PageIndicatorText() const {
    const ShellState& shell = session_.context.shell;
    // A big document shows its first sheet while it is counted: its total follows.
    const QString format = QCoreApplication::translate("lumeko::MainWindow", "Page %1/%2");
    if (counter_ && counter_->Counting()) return format.arg(shell.CurrentPage).arg(QStringLiteral("…"));
    // A document without a sheet (none open, an empty file) has no page to be on.
    if (shell.PageCount <= 0) return format.arg(0).arg(0);
    return format.arg(shell.CurrentPage).arg(shell.PageCount);
}

void MainWindow::UpdatePageIndicator() {
    if (!pageIndicator_) return;
    const QString text = PageIndicatorText();
    UpdateAccessibleNames(text);
    if (pageIndicator_->text() == text) return;
    pageIndicator_->setText(text);
    // The menu bar lays its items out again around the indicator's new width (it does not
    // follow a corner widget's size by itself), and the window stays wide enough for all five
    // menus and the whole indicator: nothing is cut or folded behind the extension button.
    QMenuBar* bar = menuBar();
    bar->setCornerWidget(pageIndicator_, Qt::TopRightCorner);
    if (placed_) KeepMenuBarWidth();
}

// What a screen reader says of the page shown: the indicator by its text, the preview by its
// name with the page and the document's name, its scroll bar by the page.
void MainWindow::UpdateAccessibleNames(const QString& page) {
    const ShellState& shell = session_.context.shell;
    const std::string_view shown = ShownPath(shell, shell.CurrentFile);
    const size_t slash = shown.rfind('/');
    const QString name = Q(std::string(slash == std::string_view::npos ? shown : shown.substr(slash + 1)));
    const QString description = name.isEmpty() ? page : page + QStringLiteral(" ") + name;
    if (pageIndicator_->accessibleName() != page) {
        pageIndicator_->setAccessibleName(page);
        pageIndicator_->setAccessibleDescription(
            QCoreApplication::translate("lumeko::MainWindow", "表示中のページと全ページ数"));
    }
    if (preview_ && (preview_->accessibleDescription() != description || preview_->accessibleName().isEmpty())) {
        preview_->setAccessibleName(QCoreApplication::translate("lumeko::MainWindow", "プレビュー"));
        preview_->setAccessibleDescription(description);
        if (auto* bar = preview_->findChild<QScrollBar*>(QStringLiteral("previewScrollBar"))) {
            bar->setAccessibleName(page);
            bar->setAccessibleDescription(description);
        }
    }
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

// The texts of the records in the language now installed: menus, context menu, toolbar.
void MainWindow::RetranslateCommands() {
    const QList<QAction*> menus = menuBar()->actions();
    const std::vector<MenuLayout>& layout = MenuBarLayout();
    for (qsizetype i = 0; i < menus.size() && i < qsizetype(layout.size()); ++i)
        menus[i]->setText(CommandText(layout[size_t(i)].title));
    for (const auto& [command, action] : menuActions_)
        if (const CommandRecord* record = FindCommand(command); record && record->menuText)
            action->setText(MenuItemText(*record));
    for (QAction* action : ContextMenu()->actions())
        if (const CommandRecord* record = FindCommand(action->data().toInt()); record && record->menuText)
            action->setText(PlainText(CommandText(record->menuText)));
    toolbar_->Retranslate();
    if (pageIndicator_) {
        pageIndicator_->setAccessibleName(QString());
        UpdateAccessibleNames(PageIndicatorText());
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && toolbar_) {
        RetranslateCommands();
        return;
    }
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

void MainWindow::ShowDraft(const StyleValues* draft) { preview_->ShowDraft(draft); }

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
    const std::string text = FillIn(UiText("lumeko::MainWindow", "「%1」はこの版ではまだ使えません。"), {what});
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

// The result is dropped: a topic without a page shows nothing and reports nothing.
void MainWindow::ShowHelp(int topic) { Help()->ShowTopic(topic); }

void MainWindow::Command(int id) {
    if (commandFilter_ && commandFilter_(id)) return;
    const CommandRecord* record = FindCommand(id);
    if (!record) return;
    // The rest read the totals, the sheet starts or the captures, or change the layout.
    if (!WorksWhileCounting(id)) AwaitCount();
    const Outcome outcome = record->handler ? (this->*record->handler)(id) : Outcome::Done;
    if (outcome == Outcome::Return) return;
    if (outcome == Outcome::Done) {
        const unsigned after = record->after;
        // A big document is counted behind the sheet shown; the recount repaints.
        bool repainted = false;
        if ((after & kCount) && (after & kClamp)) {
            RecountInBackground();
            repainted = true;
        } else if (after & kCount) {
            counter_->Start(false);
        }
        if (after & kFirstPage) session_.context.shell.CurrentPage = 1;
        if ((after & kRepaint) && (!repainted || (after & kFirstPage))) RefreshPreview();
    }
    UpdateTitle();
    UpdatePageIndicator();
}

Outcome MainWindow::OnExit(int) {
    close();
    return closed_ ? Outcome::Return : Outcome::Done;
}

Outcome MainWindow::OnAbout(int) {
    RunAboutDialog(*this);
    return Outcome::Done;
}

Outcome MainWindow::OnClipboard(int command) {
    ClipboardDocument(command == kCmdClipboardAdd);
    return Outcome::Done;
}

Outcome MainWindow::OnEdit(int) {
    StartEditor();
    return Outcome::Done;
}

Outcome MainWindow::OnOpen(int) {
    OpenFileDialog();
    return Outcome::Done;
}

Outcome MainWindow::OnPrinterSetup(int) {
    RunPrinterSetupDialog(*this);
    return Outcome::Done;
}

Outcome MainWindow::OnLoadStyle(int) {
    StyleCatalogue catalogue = session_.Catalogue();
    if (!ConfirmStyleChanges(catalogue)) return Outcome::Dropped;
    RunLoadStyleDialog(*this);
    UpdateTitle();
    return Outcome::Done;
}

Outcome MainWindow::OnSaveStyle(int) {
    RunSaveStyleDialog(*this);
    return Outcome::Done;
}

Outcome MainWindow::OnHelpContents(int) {
    if (!Help()->ShowContents())
        session_.ui().Message(UiTextCp932("lumeko::Shell", kHelpFailed), kProductName, MessageIcon::Error,
                              Buttons::Ok, Answer::Ok);
    return Outcome::Done;
}

Outcome MainWindow::OnSupport(int) {
    Help()->ShowTopic(kHelpSupport);
    return Outcome::Done;
}

Outcome MainWindow::OnHelpSearch(int) {
    if (!Help()->ShowSearch())
        session_.ui().Message(UiTextCp932("lumeko::Shell", kHelpFailed), kProductName, MessageIcon::Error,
                              Buttons::Ok, Answer::Ok);
    return Outcome::Done;
}

Outcome MainWindow::OnToolbar(int) {
    if (RunToolbarDialog(*this)) toolbar_->Rebuild();
    return Outcome::Done;
}

Outcome MainWindow::OnFilter(int) {
    // A count still running is of the filters before: the dialog counts anew when it closes.
    counter_->Cancel();
    RunFilterDialog(*this);
    return Outcome::Done;
}

Outcome MainWindow::OnZoom(int command) {
    if (command == kCmdZoomIn)
        preview_->ZoomIn();
    else
        preview_->ZoomOut();
    return Outcome::Done;
}

Outcome MainWindow::OnRecent(int command) {
    // Opened whether or not the file is still there.
    OpenDocument(std::string(session_.context.app.RecentFile[command - kCmdRecent1]));
    return Outcome::Done;
}

Outcome MainWindow::OnLayout(int) {
    // The live preview composes the sheet shown from its start under the opening layout;
    // the document is counted anew once, when the dialog closes.
    counter_->Cancel();
    preview_->BeginLayoutEdit();
    RunLayoutDialog(*this);
    preview_->EndLayoutEdit();
    return Outcome::Done;
}

Outcome MainWindow::OnHeader(int) {
    RunHeaderDialog(*this);
    return Outcome::Done;
}

Outcome MainWindow::OnFont(int) {
    Context& c = session_.context;
    if (RunFontDialog(*this)) SelectPrinterTextFont(c.device, c.style.work);
    return Outcome::Done;
}

Outcome MainWindow::OnPrint(int) {
    const int printed = RunPrint();
    if (closeAfterJob_) {
        // The close box stopped the job: the window closes now that it has ended.
        closeAfterJob_ = false;
        close();
        if (closed_) return Outcome::Return;
    }
    return printed == 0 ? Outcome::Done : Outcome::Return;
}

Outcome MainWindow::OnOptions(int) {
    RunOptionsDialog(*this);
    return Outcome::Done;
}

Outcome MainWindow::OnStartup(int) {
    RunStartupDialog(*this);
    return Outcome::Done;
}

Outcome MainWindow::OnScroll(int command) {
    static const std::map<int, int> codes = {{kCmdNextPage, kLineDown},
                                             {kCmdFivePagesOn, kPageDown},
                                             {kCmdPreviousPage, kLineUp},
                                             {kCmdFivePagesBack, kPageUp}};
    preview_->ScrollPages(codes.at(command));
    return Outcome::Done;
}

Outcome MainWindow::OnFirstPage(int) {
    session_.context.shell.CurrentPage = 1;
    ShowPage();
    return Outcome::Done;
}

Outcome MainWindow::OnLastPage(int) {
    session_.context.shell.CurrentPage = session_.context.shell.PageCount;
    ShowPage();
    return Outcome::Done;
}

Outcome MainWindow::OnGoToLine(int) {
    GoToLine();
    return Outcome::Done;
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
    dialog.setWindowTitle(QCoreApplication::translate("lumeko::MainWindow", "行へ移動"));
    dialog.setLabelText(QCoreApplication::translate("lumeko::MainWindow", "行番号(&N) (1 ～ %1)：").arg(c.shell.LineCount));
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
        ShowError(session_.ui(), Utf8ToCp932(UiText("lumeko::Shell", kClipboardWriteFailed) + "\n" + why));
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
    // Moves and resizes before the first show are not the user's, and a minimised window has no
    // place worth keeping; in both cases the stored rectangle stays.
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
