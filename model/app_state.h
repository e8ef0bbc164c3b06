// The application state and the program options kept by the settings store: window placement,
// default and current style number, zoom step, folders and recent files; the options, toolbar
// flags and the body-reference macros.
#pragma once

#include <cstdint>
#include <string>

#include "model/body_reference.h"

namespace lumeko {

constexpr int32_t kCwUseDefault = INT32_MIN;  // 0x80000000: let the window system choose
constexpr int kRecentFileCount = 5;
// The preview's zoom steps: ScaleNumber pixels per 2 mm.
constexpr int32_t kMinScaleNumber = 1;
constexpr int32_t kMaxScaleNumber = 8;

// Key Default (INI section "Lumeko"). Paths are native (UTF-8, not bounded to 260 bytes).
struct AppState {
    int32_t MainX = 0;
    int32_t MainY = 0;
    int32_t MainW = kCwUseDefault;
    int32_t MainH = kCwUseDefault;
    int32_t StyleNumber = 0;   // the default style number, saved at exit
    int32_t CurrentStyle = 0;  // the style in the record now; set from StyleNumber at start-up
    // The preview's zoom step, kMinScaleNumber to kMaxScaleNumber; the one place it is kept
    // (a stored value outside the steps is taken as the nearest step).
    int32_t ScaleNumber = 2;
    std::string OpenFileDir;
    // The folder the PDF printer's last file from the window went to ("": the document's).
    std::string PdfFileDir;
    std::string RecentFile[kRecentFileCount];  // RecentFile1 ... RecentFile5, most recent first
};

// ScaleNumber brought into the zoom steps.
inline int32_t PreviewZoom(const AppState& app) {
    return app.ScaleNumber < kMinScaleNumber   ? kMinScaleNumber
           : app.ScaleNumber > kMaxScaleNumber ? kMaxScaleNumber
                                               : app.ScaleNumber;
}

// Subkey ToolBar of Option (INI section "TOOLBAR"): 1 when the button is shown.
struct ToolBarFlags {
    int32_t FileOpen = 1;
    int32_t ClipBoard = 0;
    int32_t ClipBoardAdd = 0;
    int32_t StyleLoad = 1;
    int32_t StyleSave = 1;
    int32_t Layout = 1;
    int32_t Font = 0;
    int32_t Header = 0;
    int32_t Filter = 0;
    int32_t Setup = 0;
    int32_t Edit = 0;
    int32_t Print = 1;
    int32_t Help = 0;
    int32_t Zoom = 1;
    int32_t Page = 1;
};

// The most style slots MaxStyleNumber may name: each slot is a row of the style lists.
constexpr int32_t kMaxStyleCount = 1000;

// Key Option (INI section "OPTION") with its subkeys ToolBar and HeaderMacro ("MACRO").
struct ProgramOptions {
    std::string Editor = "xdg-open";  // command line of the external editor (native text)
    int32_t MaxStyleNumber = 20;  // read as at most kMaxStyleCount
    int32_t IconStart = 0;
    int32_t DropPrint = 0;
    int32_t ClipStart = 0;
    int32_t AutoResize = 1;
    int32_t QuickMode = 0;
    int32_t StyleSelect = 0;
    int32_t Language = 0;  // the UI's language: 0 the locale's, 1 Japanese, 2 English
    ToolBarFlags ToolBar;
    BodyReferenceTable HeaderMacro{};  // stored: Keyword, PosKey, PosRef, LenRef, LSflag
};

}  // namespace lumeko
