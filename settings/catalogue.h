// The style catalogue: which style is current and which one the program starts with, the
// ask-to-save step, the automatic choice of a style by file name, reordering the slots, and
// the title and open-file filter texts that show the current style.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"
#include "model/app_state.h"
#include "settings/store.h"
#include "model/style.h"

namespace lumeko {

// "Lumeko": the product name in titles and question captions.
extern const char kProductName[];
// "現在のスタイルに変更点があります。\n保存しますか?" (CP932).
extern const char kStyleChangedQuestion[];
// "このスタイルに上書きして保存しますか?" (CP932).
extern const char kOverwriteStyleQuestion[];

// What the catalogue works on. The two style numbers are the application state's:
// CurrentStyle (the slot whose values are in the record) and StyleNumber (the default style
// number, loaded at the next start). Which operation changes which:
//
//   operation                         CurrentStyle            StyleNumber
//   LoadChosenStyle (style-load OK)   the chosen slot         the chosen slot
//   SaveChosenStyle (style-save Yes)  that slot               that slot
//   SelectStyleByExtension            the chosen slot         unchanged
//   MoveStyle                         follows its style       follows its style
struct StyleCatalogue {
    SettingsStore& store;
    Style& style;
    AppState& app;
    const ProgramOptions& options;  // MaxStyleNumber
    const StyleLoadHooks& hooks;    // run by every load (printer selection, fonts)
    Ui& ui;
};

// The ask-to-save step: writes the window values into the current slot, then, when the style
// has unsaved changes, asks "現在のスタイルに変更点があります。\n保存しますか?" (Yes saves the
// current style, No keeps the changes in the working copy, Cancel stops). Returns true to go
// on, false to cancel; a save that fails also cancels, so that the changes are not lost.
bool ConfirmStyleChanges(StyleCatalogue& catalogue);

// The patterns of an Extension value: split at blanks and semicolons, empty ones skipped,
// each at most 127 bytes.
std::vector<std::string> SplitExtensionPatterns(std::string_view extension);

// Whether the file at `path` (native) exists and its name (after the last "/") matches the
// pattern (CP932, wildcards "*" and "?"), letters A to Z compared without case. A pattern
// holding "/" never matches.
bool FileMatchesPattern(std::string_view path, std::string_view pattern);

// The automatic choice: the lowest slot one of whose patterns matches `currentFile` becomes
// the current style (after the ask-to-save step; loaded again even when it is already
// current). Returns true when a style was loaded; false when none matched or the user
// cancelled (the current style stays).
bool SelectStyleByExtension(StyleCatalogue& catalogue, std::string_view currentFile);

// The style-load dialog's OK: `slot` becomes the current and the default style and is loaded
// from the store (unsaved changes of the current style are dropped).
void LoadChosenStyle(StyleCatalogue& catalogue, int slot);

// The style-save dialog's overwrite question for `slot`, with the slot's stored name in the
// caption. The dialog stays open on No and closes on Cancel.
Answer AskOverwriteStyle(StyleCatalogue& catalogue, int slot);

// The style-save dialog after Yes: `slot` becomes the current and the default style, the
// working StyleName and Extension take the given texts (CP932, cut to 127 bytes), the window
// values and the style are written into the slot and it is loaded again. SaveStyle's result.
int SaveChosenStyle(StyleCatalogue& catalogue, int slot, std::string_view name,
                    std::string_view extension);

// Exchanges the stored styles of the neighbouring slots p and s through the scratch slots -1
// and -2, leaves the working copy (and its change state) as it was, and renumbers
// CurrentStyle and StyleNumber so that they follow their styles. Returns 0; 1 when a write
// failed (the slots are left as they were, as far as the store allows).
int MoveStyle(StyleCatalogue& catalogue, int p, int s);

// The style-save dialog's "上へ" and "下へ" on the chosen slot s: moves the style one slot up
// (down) and returns its new slot; at the end of the list only the warning beep sounds and s
// is returned.
int MoveStyleUp(StyleCatalogue& catalogue, int s);
int MoveStyleDown(StyleCatalogue& catalogue, int s);

// The main window's title (UTF-8): "Lumeko [name] - file", with "*" before the name when the
// style has unsaved changes, without " - file" when there is no document.
std::string StyleTitle(const Style& style, std::string_view currentFile);

// The open-file dialog's extra filter for the current style: label "関連付ﾌｧｲﾙ(<Extension>)"
// and the Extension's patterns (both UTF-8). None when Extension is empty: then the dialog
// selects its first standard filter if this one was selected before. When present it comes
// first and is the one selected.
struct FileFilter {
    std::string label;
    std::vector<std::string> patterns;
    // The Qt form: "label (p1 p2 ...)".
    std::string QtFilter() const;
};
std::optional<FileFilter> StyleFileFilter(const StyleValues& work);

}  // namespace lumeko
