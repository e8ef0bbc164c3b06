// The toolbar: 19 picture buttons in fixed order with separators, each sending its command,
// shown by the toolbar flags of the options, with the tool tips and accessible names of the
// command records.
#pragma once

#include <functional>
#include <vector>

#include <QIcon>
#include <QString>

class QAction;
class QMainWindow;
class QToolBar;

namespace lumeko {

struct Context;
struct ToolBarFlags;

// One entry of the toolbar: a separator (command 0) or a button, as its command's record has it.
struct ToolbarEntry {
    int command = 0;            // 0: separator
    int image = -1;             // the button's picture number, 0 to 18
    int ToolBarFlags::*flag = nullptr;
    const char* themeIcon = nullptr;  // the desktop icon theme's name for it, when one fits
};

// The 25 entries in their order (from the command records and the toolbar's layout).
const std::vector<ToolbarEntry>& ToolbarEntries();

// The bundled picture of a button (image 0 to 18), at 1x and 2x.
QIcon BundledToolbarIcon(int image);
// The picture of a button: the desktop theme's icon where one fits, else the bundled one.
QIcon ToolbarIcon(const ToolbarEntry& entry);

class LumekoToolBar {
public:
    LumekoToolBar(QMainWindow* window, Context& context, std::function<void(int)> sendCommand);
    ~LumekoToolBar();
    LumekoToolBar(const LumekoToolBar&) = delete;
    LumekoToolBar& operator=(const LumekoToolBar&) = delete;

    // After the "Toolbar" dialog: every button of a flag that is on is shown and enabled, every
    // other hidden.
    void Rebuild();
    // The zoom buttons after a zoom and at start-up: zoom in disabled at ScaleNumber 8, zoom
    // out at 1.
    void UpdateStates();
    // The tool tips and accessible names in the language now installed.
    void Retranslate();
    // Enables or disables the button of a command (TB_ENABLEBUTTON).
    void EnableButton(int command, bool enable);

    QToolBar* Widget() const { return toolbar_; }
    // The button action of a command (nullptr for none); separators in order.
    QAction* Action(int command) const;
    std::vector<QAction*> Actions() const { return actions_; }

private:
    Context& context_;
    std::function<void(int)> sendCommand_;
    QToolBar* toolbar_ = nullptr;
    std::vector<QAction*> actions_;  // one per entry, separators included
};

}  // namespace lumeko
