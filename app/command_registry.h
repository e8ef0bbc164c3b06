// The main window's commands, one record each: number, menu text with its mnemonic, keys, tool
// tip, toolbar picture, when it is enabled, its handler and what follows it. The menus, the
// keys, the preview's context menu, the toolbar, the tool tips and the help's key table are all
// built from these records, so that each key is written once.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include <QString>

#include "model/app_state.h"

namespace lumeko {

class MainWindow;

// The context of every text of the records in the translation catalogues.
inline constexpr char kCommandsContext[] = "lumeko::Commands";

// What runs after a command's handler, in this order. The title and the page indicator are
// updated after every command that does not return early.
enum FollowUp : unsigned {
    kNoFollowUp = 0,
    kCount = 1u << 0,      // the counting pass over CurrentFile
    kClamp = 1u << 1,      // CurrentPage kept within PageCount
    kFirstPage = 1u << 2,  // CurrentPage = 1
    kRepaint = 1u << 3,    // the preview painted anew
};

// When a command's item or button is enabled. The menu's rules are looked at when a menu opens
// (the toolbar's buttons of those commands stay as they are); the zoom rules after every zoom,
// for the toolbar's buttons.
enum class EnabledRule {
    Always,
    ClipboardHasText,   // the clipboard holds text
    DocumentOpens,      // CurrentFile opens for reading
    BelowLargestZoom,   // ScaleNumber below 8
    AboveSmallestZoom,  // ScaleNumber above 1
};

// What a handler tells the dispatch.
enum class Outcome {
    Done,     // the follow-ups run, then the title and the page indicator
    Dropped,  // the user cancelled: no follow-ups, but the title and the page indicator
    Return,   // the command returns early: nothing more
};

using CommandHandler = Outcome (MainWindow::*)(int command);

struct CommandRecord {
    int number;
    // The menu item's text with its mnemonic and, after a tab, its key, as the translation
    // catalogue knows it ("ファイル選択(&O)...\tCtrl+O"); nullptr for a command without an
    // item of its own. The key after the tab is the command's first key.
    const char* menuText = nullptr;
    // Its further keys (QKeySequence's portable form); for a command without a menu item, all.
    std::array<const char*, 2> keys{};
    // The tool tip of its toolbar button (the string table's text of the command's number);
    // nullptr for none.
    const char* toolTip = nullptr;
    // What a screen reader calls its button when there is no tool tip to name it.
    const char* accessibleName = nullptr;
    // Its toolbar button: the picture (0 ... 18, -1 for no button), the flag that shows it and
    // the desktop icon theme's picture for it, when one fits.
    int picture = -1;
    int32_t ToolBarFlags::*flag = nullptr;
    const char* themeIcon = nullptr;
    EnabledRule rule = EnabledRule::Always;
    CommandHandler handler = nullptr;  // nullptr: only the follow-ups
    unsigned after = kNoFollowUp;
};

// Every command, by number.
std::span<const CommandRecord> CommandRegistry();
// The record of a command; nullptr for a number that is none.
const CommandRecord* FindCommand(int number);

// Layout entries: a command's number, a separator, or (in the file menu) the place of the five
// recent-file items with the separator after them.
inline constexpr int kSeparator = 0;
inline constexpr int kRecentItems = -1;

struct MenuLayout {
    const char* title;  // as the translation catalogue knows it
    std::vector<int> entries;
};
// The menu bar, in order.
const std::vector<MenuLayout>& MenuBarLayout();
// The preview's context menu, in order (no separators).
const std::vector<int>& ContextMenuLayout();
// The toolbar's entries, in order.
const std::vector<int>& ToolbarLayout();

// A record's text in the user's language (empty for nullptr).
QString CommandText(const char* text);
// Every key of a command: the one its menu text names, then the further ones.
std::vector<std::string> CommandKeys(const CommandRecord& record);
// The menu item as the menu shows it: the text, a tab and the first key.
QString MenuItemText(const CommandRecord& record);
// The item's text without its mnemonic and the dots of a dialog ("レイアウト(&L)..." gives
// "レイアウト", "&Layout..." gives "Layout"), as the context menu shows it.
QString PlainText(const QString& menuText);
// The mnemonic letter of a menu text ("" for none).
QString Mnemonic(const QString& menuText);
// The tool tip of a command's button ("" for none: zoom out).
QString ToolTipText(int command);
// What a screen reader calls a command and what it says of it: the tool tip, else its own
// name, else the plain menu text; the description adds the keys that send it.
QString AccessibleCommandName(const CommandRecord& record);
QString AccessibleCommandDescription(const CommandRecord& record);
// A command's keys as the help names them ("↓", "Ctrl+O"), joined by `joiner`.
QString HelpKeyText(int command, const QString& joiner);
// A help page with "{key:N}" replaced by the keys of command N (several joined by "／").
QString ExpandHelpKeys(QString html);

// One key and the command it sends, for every key of every record.
struct Accelerator {
    std::string key;
    int command;
};
std::vector<Accelerator> AcceleratorTable();

}  // namespace lumeko
