// The one top-level window: menu bar with the page indicator, accelerators, the preview as its
// central widget, the toolbar, the recent-file items, drag and drop, and the command dispatch
// that menus, keys, the toolbar and the context menu all go through (by the command records).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QMainWindow>

#include "app/command_line.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "dialogs/dialog_host.h"

class QAction;
class QIcon;
class QFileDialog;
class QLabel;
class QMenu;

namespace lumeko {

class BackgroundCount;
class HelpViewer;
class PdfNotice;
class PreviewView;
class LumekoToolBar;

// The program's icon, from the bundled picture (the window needs nothing installed).
QIcon ProgramIcon();

// The open-file dialog of the open command over the filters of OpenFileFilters (Qt form),
// `selected` chosen, starting in `folder`.
std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* parent, const std::vector<std::string>& filters,
                                                int selected, const std::string& folder);
// The position among its filters of the filter chosen in that dialog (-1 for none).
int ChosenFilter(const QFileDialog& dialog);

class MainWindow : public QMainWindow, public DialogHost {
    Q_OBJECT
public:
    // Window creation: the start-up printer, the current style, the menus with the recent-file
    // items, the preview (with its context menu) and the toolbar, and with ClipStart (and no
    // file yet) the clipboard document. The session must outlive the window.
    explicit MainWindow(Session& session, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up after creation: StyleSelect, the files of the command line (printing them
    // when asked), the quick mode's exit, then the window shown (minimised with IconStart).
    // Returns false when the window closed meanwhile (the program ends).
    bool StartUp(const CommandLine& line);

    // Every command by number: its record's handler, then what follows it.
    void Command(int id);

    // OpenCommandLineFiles: opens (and with QuickMode or DropPrint prints) each file of the
    // list; the last one that opened stays.
    void OpenCommandLineFiles(const std::string& fileList);
    // Opening a document the way the open-file dialog and the recent files do: title, top of
    // the recent-files list and its items (not for the clipboard document), count, page 1,
    // refresh.
    void OpenDocument(std::string path, bool recent = true);
    // A dropped file (the first of a drop).
    void DropFile(const std::string& path);

    // Menu states as the menu bar sets them when it opens.
    void UpdateMenuStates();
    void UpdatePageIndicator();
    QString PageIndicatorText() const;

    // Whether the exit went through (the window is closing or closed).
    bool Closed() const { return closed_; }

    // The action of a menu item by command (nullptr for none), the context menu, the menu bar
    // menus, the accelerator actions.
    QAction* MenuAction(int command) const;
    QMenu* ContextMenu() const;
    PreviewView* Preview() const { return preview_; }

    // What the open-file dialog asks (tests replace it): the Qt filters, the one selected, the
    // start folder; returns the chosen path and the position of the filter chosen, or nothing.
    using FileChooser = std::function<std::optional<std::pair<std::string, int>>(
        const std::vector<std::string>& filters, int selected, const std::string& folder)>;
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // What starts the editor (tests record instead).
    using Starter = std::function<bool(const std::vector<std::string>&)>;
    void SetEditorStarter(Starter starter) { startEditor_ = std::move(starter); }
    // What the print command runs (the print job's UI; tests record instead). Returns 0 when
    // it printed, 1 when it was cancelled or failed.
    using Printer = std::function<int(bool skipDialog)>;
    void SetPrinter(Printer printer) { print_ = std::move(printer); }

    // Sees every command before it runs; returning true stops it (tests of the key table).
    using CommandFilter = std::function<bool(int command)>;
    void SetCommandFilter(CommandFilter filter) { commandFilter_ = std::move(filter); }

    // The help viewer (made on first use).
    HelpViewer* Help();
    // The count of a big document, which runs while the window shows its first sheet.
    BackgroundCount& Counter() const { return *counter_; }

    // DialogHost
    Context& context() override { return session_.context; }
    SettingsStore& store() override { return session_.store; }
    const StyleLoadHooks& loadHooks() override { return session_.hooks; }
    QWidget* window() override { return this; }
    void RefreshPreview() override;
    void ShowDraft(const StyleValues* draft) override;
    void Recount() override;
    void UpdateTitle() override;
    void ShowHelp(int topic) override;
    int NotBuilt(std::string_view what) override;
    int SaveOptions(bool startupShown) override { return session_.SaveOptions(startupShown); }
    void ShowPdfWritten(const std::string& path) override;
    // The status line that says where the last PDF went.
    PdfNotice* PdfWrittenNotice() const { return pdfNotice_; }

signals:
    // The exit went through: the program ends.
    void ClosedForGood();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The records name the handlers.
    friend std::span<const CommandRecord> CommandRegistry();
    Outcome OnExit(int);
    Outcome OnAbout(int);
    Outcome OnClipboard(int command);
    Outcome OnEdit(int);
    Outcome OnOpen(int);
    Outcome OnPrinterSetup(int);
    Outcome OnLoadStyle(int);
    Outcome OnSaveStyle(int);
    Outcome OnHelpContents(int);
    Outcome OnSupport(int);
    Outcome OnHelpSearch(int);
    Outcome OnToolbar(int);
    Outcome OnFilter(int);
    Outcome OnZoom(int command);
    Outcome OnRecent(int command);
    Outcome OnLayout(int);
    Outcome OnHeader(int);
    Outcome OnFont(int);
    Outcome OnPrint(int);
    Outcome OnOptions(int);
    Outcome OnStartup(int);
    Outcome OnScroll(int command);
    Outcome OnFirstPage(int);
    Outcome OnLastPage(int);
    Outcome OnGoToLine(int);

    void BuildMenus();
    void BuildAccelerators();
    void RefreshRecentItems();
    void StoreWindowRect();
    void PlaceWindow();
    void KeepWithinScreen();
    void KeepMenuBarWidth();
    void UpdateAccessibleNames(const QString& page);
    void RetranslateCommands();
    void ClipboardDocument(bool append);
    void OpenFileDialog();
    void StartEditor();
    int RunPrint();
    void ShowPage();
    // The count after a change of layout or text, then the preview: the count runs in the
    // background for a big file, and the sheet shown is kept within its total.
    void RecountInBackground();
    // Waits for a background count that a command needs (page totals, sheet starts, captures).
    void AwaitCount();
    void GoToLine();

    Session& session_;
    QLabel* pageIndicator_ = nullptr;
    PreviewView* preview_ = nullptr;
    LumekoToolBar* toolbar_ = nullptr;
    HelpViewer* help_ = nullptr;
    PdfNotice* pdfNotice_ = nullptr;
    std::unique_ptr<BackgroundCount> counter_;
    std::map<int, QAction*> menuActions_;
    int filterIndex_ = 1;
    bool closed_ = false;
    bool placed_ = false;
    // A print job is running below the current command; the close box asked to stop it.
    bool printing_ = false;
    bool closeAfterJob_ = false;
    bool widthPending_ = false;       // the menu bar's width waits for the window to be restored
    bool startingMinimised_ = false;  // IconStart: the window manager's first answer awaited
    FileChooser chooseFile_;
    Starter startEditor_;
    Printer print_;
    CommandFilter commandFilter_;
};

}  // namespace lumeko
