// What a settings dialog asks of the window that opened it: the context it edits, a parent
// window, and the shell's follow-ups (repaint, recount, title, help). The main window implements
// it; GUI tests implement it with a bare context.
#pragma once

#include <string_view>

class QWidget;

namespace lumeko {

struct Context;
struct SettingsStore;
struct StyleLoadHooks;

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // The context the dialog reads and edits (the working copy of the style among it).
    virtual Context& context() = 0;
    // The settings store the style dialogs read and write (slots, formats, the options), and
    // what every style load ends with (the style's printer, the fonts): the style dialogs load
    // and save styles through them.
    virtual SettingsStore& store() = 0;
    virtual const StyleLoadHooks& loadHooks() = 0;
    // The parent of the dialog's window (the main window; none in tests).
    virtual QWidget* window() = 0;
    // Command 5: repaint the preview with the working values.
    virtual void RefreshPreview() = 0;
    // Count the document again and clamp the current page.
    virtual void Recount() = 0;
    // Title and page indicator.
    virtual void UpdateTitle() = 0;
    // Opens the help viewer at a topic number.
    virtual void ShowHelp(int topic) = 0;
    // A command whose dialog is not built yet: says so in one message, returns 0.
    virtual int NotBuilt(std::string_view what) = 0;
    // Writes the options to the store (SaveOptions' result). The start-up switches that the
    // command line may set for one run are written as the dialog showed them only when it
    // showed them (startupShown, the start-up options dialog); every other dialog writes them
    // as they were stored. This host has no command line: it writes the options as they stand.
    virtual int SaveOptions(bool startupShown);
};

}  // namespace lumeko
