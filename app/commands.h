// The main window's commands: their numbers, the menu bar, accelerator and context-menu tables,
// and the session they work on (context, settings store, printers, style catalogue) with the
// steps shared by the window and the windowless quick mode.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "job/context.h"
#include "platform/printers.h"
#include "platform/spooled_input.h"
#include "settings/catalogue.h"
#include "settings/printer_setup.h"
#include "settings/store.h"

namespace lumeko {

struct FileListItem;

// Command numbers.
enum Command : int {
    kCmdExit = 2,
    kCmdAbout = 3,
    kCmdClipboard = 4,
    kCmdRefresh = 5,
    kCmdEdit = 7,
    kCmdOpen = 8,
    kCmdPrinterSetup = 17,
    kCmdLoadStyle = 21,
    kCmdSaveStyle = 22,
    kCmdHelpContents = 24,
    kCmdSupport = 26,
    kCmdToolbar = 27,
    kCmdFilter = 28,
    kCmdZoomIn = 29,
    kCmdZoomOut = 30,
    kCmdRecent1 = 31,  // ... 35
    kCmdClipboardAdd = 36,
    kCmdLayout = 400,
    kCmdHeader = 500,
    kCmdFont = 601,
    kCmdPrint = 700,
    kCmdOptions = 900,
    kCmdStartup = 901,
    kCmdHelpSearch = 4017,
    kCmdPageIndicator = 4020,
    kCmdNextPage = 4021,
    kCmdFivePagesOn = 4022,
    kCmdPreviousPage = 4023,
    kCmdFivePagesBack = 4024,
    kCmdFirstPage = 4025,
    kCmdLastPage = 4026,
    kCmdGoToLine = 4027,  // asks for a line and shows the sheet that holds it (as /j does)
};

// One menu item (command 0: a separator); texts are UTF-8, "\t" before the key shown.
struct MenuItem {
    int command;
    const char* text;
};
struct MenuEntry {
    const char* title;
    std::vector<MenuItem> items;
};
// The menu bar, in order. The recent-file items go in front of the exit item at start-up.
const std::vector<MenuEntry>& MenuTable();

// The accelerator table: a key (QKeySequence text) and its command.
struct Accelerator {
    const char* key;
    int command;
};
const std::vector<Accelerator>& AcceleratorTable();

// The preview's context menu.
const std::vector<MenuItem>& ContextMenuTable();

// The open-file dialog's standard filters (UTF-8 labels as the program shows them, and their
// patterns), and the dialog's title.
struct StandardFilter {
    const char* label;
    const char* patterns;  // separated by ";"
};
const std::vector<StandardFilter>& StandardFileFilters();
extern const char kOpenFileTitle[];  // "印刷ファイルの選択"

// The filter list of the open-file dialog (Qt form) for the style's Extension. `filterIndex`
// is the dialog's remembered choice, numbered as the program keeps it: 0 the style's filter,
// 1 ... 4 the standard ones. With an Extension the style's filter comes first and becomes the
// choice; without one a choice of 0 becomes 1 and any other stays. `selected` is the position
// in `filters` to select; after the dialog the position chosen gives the index back with
// FilterIndexOf.
struct OpenFilters {
    std::vector<std::string> filters;
    int selected = 0;
    bool styleFilter = false;
};
OpenFilters OpenFileFilters(const StyleValues& work, int& filterIndex);
int FilterIndexOf(const OpenFilters& filters, int position);

// The folder of a path as the open-file dialog keeps it: cut at the last "/", the root
// keeping its "/", empty without a "/".
std::string FolderOf(std::string_view path);

// The start-up switches the command line may set for one run (Q, P, C, M, S).
constexpr int32_t ProgramOptions::*kRunSwitches[] = {
    &ProgramOptions::QuickMode, &ProgramOptions::DropPrint, &ProgramOptions::ClipStart,
    &ProgramOptions::IconStart, &ProgramOptions::StyleSelect};

// The session: everything the commands work on.
class Session {
public:
    // `configDir` holds the settings store; the Ui and printer service are not owned.
    Session(const std::string& configDir, Ui& ui, PrinterService& printers);

    Context context;
    SettingsStore store;
    PrinterService& printers;
    PrinterSetupState printerState;
    StyleLoadHooks hooks;
    bool StyleFromCommandLine = false;
    // The configuration was new at the start: style 0 was stored nowhere (neither in the
    // store nor in LUMEKO.INI), so it was seeded as a first page a user would keep and stored.
    bool FreshConfiguration = false;
    // Input that could be read only once (standard input "-", a pipe, a FIFO, a device), read
    // into private copies that live as long as the session; context.shell.InputCopies names
    // them.
    std::vector<SpooledInput> inputCopies;

    Ui& ui() { return UiOf(context); }
    StyleCatalogue Catalogue() {
        return StyleCatalogue{store, context.style, context.app, context.options, hooks, ui()};
    }

    // Before the window: the application state and the options.
    void LoadState();
    // Writes the options; the run switches as stored unless startupShown (DialogHost).
    int SaveOptions(bool startupShown);
    // The run switches as the store holds them (the command line changes the context's only).
    ProgramOptions storedSwitches;
    // At window creation: the start-up printer, then the current style (its printer, fonts).
    void StartStyle();
    // What every style load ends with: the text font on the printer, the header and footer
    // fonts measured, the zoom of the style.
    void RebuildFonts();
    // The counting pass over CurrentFile; clamp keeps CurrentPage within PageCount.
    void Count();
    void Clamp();
    // The exit: the ask-to-save step (false on Cancel: nothing else happens), the application
    // state saved, the start-up printer given back.
    bool Exit();

    // The path to open for a name of the command line: a regular file (or a name that is none)
    // stays; "-" and every input that can be read only once become its private copy, read at
    // the first use of the name (waiting for a FIFO's writer) and shared by later uses. Empty
    // when the input cannot be read, with the reason in *error.
    std::string InputPath(const std::string& name, std::string* error = nullptr);
    // The path to open for a document the window opens (dropped, chosen, recent): as
    // InputPath, but input that can be read only once is read afresh and a FIFO without a
    // writer gives an empty document instead of a wait. Input that cannot be read is said so
    // (with the reason) and gives an empty path; a regular or missing file stays as it is.
    std::string DocumentPath(const std::string& name);
    // One item of the command line's file list opened: CurrentFile set to it (standard input
    // as its copy), the name put at the top of the recent files and the style chosen by its
    // extension (neither for standard input; the style not when the command line named one),
    // then the count (unless `count` is false: the window counts a big file behind its first
    // sheet). An item that cannot be opened clears CurrentFile, says so and returns false.
    bool OpenListItem(const FileListItem& item, bool count = true);
};

// Whether style `n` is stored: its key in the store, or a value in its LUMEKO.INI section.
bool StyleKnown(SettingsStore& store, int n);
// The first style of a new configuration, both copies: kinsoku and word wrapping on, the page
// number centred in the footer, and the text block centred on the current printer's paper (at
// the largest font that fits, should the default lines and characters not fit). The style
// record's own defaults stay as they are for every other use.
void SeedFirstStyle(Context& context);

// The messages of the shell (UTF-8; the Ui gets them in CP932).
extern const char kCannotOpenFormat[];      // "[%s] がオープンできません。"
extern const char kClipboardWriteFailed[];  // "クリップボードの内容がファイルに書き込めません"
extern const char kHelpFailed[];            // "ヘルプを実行できません"

// Why the document at `path` cannot be opened for reading (UTF-8, one sentence): no such file,
// a folder, no permission to read it, or the system's reason. Empty when it opens.
std::string OpenFailureReason(const std::string& path);

// "[name] がオープンできません。" with the name as written, and on a line of its own `reason`
// when one is known, else why `path` does not open.
std::string CannotOpenMessage(std::string_view name, const std::string& path, std::string_view reason = {});
// The print job's "ファイルがオープンできません" (UTF-8) with the reason the same way.
std::string CannotOpenDocumentMessage(const std::string& path);

// Whether the start of a file looks like no text at all: it holds a NUL byte, or more than
// three bytes in ten are control bytes that text never uses. Printing such a file gives pages
// of noise, so the user is told before.
constexpr size_t kBinarySampleSize = 32 * 1024;
bool LooksBinary(std::string_view sample);
// The same for the first kBinarySampleSize bytes of a regular file (anything else: false).
bool FileLooksBinary(const std::string& path);
// Before a document is printed: when it looks binary, says so and asks whether to print it
// all the same (the default answer, without a display, is yes). True to go on.
bool ConfirmPrintingBinary(Context& context, const std::string& path);

}  // namespace lumeko
