// The command tables and the session the commands work on.
#include "app/commands.h"

#include <algorithm>

#include "app/command_line.h"
#include "app/recent_files.h"
#include "job/composer.h"
#include "job/passes.h"
#include "engine/geometry.h"
#include "platform/codec.h"
#include "platform/ini.h"

namespace lumeko {

const std::vector<MenuEntry>& MenuTable() {
    static const std::vector<MenuEntry> table = {
        {"ﾌｧｲﾙ(&F)",
         {{kCmdOpen, "ファイル選択(&O)...\tCtrl+O"},
          {kCmdClipboard, "クリップボード(&C)\tCtrl+C"},
          {kCmdClipboardAdd, "クリップボード追加(&A)\tCtrl+A"},
          {0, nullptr},
          {kCmdLoadStyle, "スタイル呼出(&R)...\tCtrl+R"},
          {kCmdSaveStyle, "スタイル保存(&W)...\tCtrl+W"},
          {0, nullptr},
          {kCmdExit, "終了(&Q)\tEsc"}}},
        {"ｽﾀｲﾙ(&S)",
         {{kCmdLayout, "レイアウト(&L)...\tCtrl+L"},
          {0, nullptr},
          {kCmdFont, "フォント(&F)...\tCtrl+F"},
          {kCmdHeader, "ヘッダ・フッタ(&H)...\tCtrl+H"},
          {kCmdFilter, "フィルタ(&T)...\tCtrl+T"},
          {kCmdPrinterSetup, "プリンタ設定(&S)...\tCtrl+S"}}},
        {"印刷(&P)",
         {{kCmdEdit, "ファイル編集(&E)\tCtrl+E"}, {0, nullptr}, {kCmdPrint, "印刷実行(&P)...\tCtrl+P"}}},
        {"ｵﾌﾟｼｮﾝ(&O)",
         {{kCmdStartup, "起動時のオプション(&U)\tCtrl+U"},
          {kCmdOptions, "その他のオプション(&G)...\tCtrl+G"},
          {kCmdToolbar, "ツールバー(&B)...\tCtrl+B"}}},
        {"ﾍﾙﾌﾟ(&H)",
         {{kCmdHelpContents, "目次(&C)\tF1"},
          {kCmdHelpSearch, "キーワードで検索(&K)..."},
          {kCmdSupport, "サポート(&S)"},
          {0, nullptr},
          {kCmdAbout, "バージョン情報(&I)..."}}},
    };
    return table;
}

const std::vector<Accelerator>& AcceleratorTable() {
    static const std::vector<Accelerator> table = {
        {"Ctrl+A", kCmdClipboardAdd}, {"Ctrl+B", kCmdToolbar},     {"Ctrl+C", kCmdClipboard},
        {"Ctrl+E", kCmdEdit},         {"Ctrl+F", kCmdFont},        {"Ctrl+G", kCmdOptions},
        {"Ctrl+H", kCmdHeader},       {"Ctrl+L", kCmdLayout},      {"Ctrl+O", kCmdOpen},
        {"Ctrl+P", kCmdPrint},        {"Ctrl+R", kCmdLoadStyle},   {"Ctrl+S", kCmdPrinterSetup},
        {"F1", kCmdHelpContents},     {"Ctrl+T", kCmdFilter},      {"Ctrl+U", kCmdStartup},
        {"Ctrl+W", kCmdSaveStyle},    {"Down", kCmdNextPage},      {"Right", kCmdNextPage},
        {"Up", kCmdPreviousPage},     {"Left", kCmdPreviousPage},  {"PgDown", kCmdFivePagesOn},
        {"PgUp", kCmdFivePagesBack},  {"Home", kCmdFirstPage},     {"End", kCmdLastPage},
        {"Esc", kCmdExit},
    };
    return table;
}

const std::vector<MenuItem>& ContextMenuTable() {
    static const std::vector<MenuItem> table = {
        {kCmdLayout, "レイアウト"},      {kCmdFont, "フォント"},         {kCmdHeader, "ヘッダ・フッタ"},
        {kCmdFilter, "フィルタ"},        {kCmdPrinterSetup, "プリンタ設定"}, {kCmdEdit, "ファイル編集"},
        {kCmdPrint, "印刷実行"},
    };
    return table;
}

const std::vector<StandardFilter>& StandardFileFilters() {
    // "*.*" means every file here, as it did where the label comes from.
    static const std::vector<StandardFilter> table = {
        {"すべてのﾌｧｲﾙ(*.*)", "*"},
        {"ﾃｷｽﾄﾌｧｲﾙ(*.txt)", "*.txt"},
        {"ﾄﾞｷｭﾒﾝﾄﾌｧｲﾙ(*.doc)", "*.doc"},
        {"C++ｿｰｽ(*.c *.cpp *.h)", "*.c;*.cpp;*.h"},
    };
    return table;
}

const char kOpenFileTitle[] = "印刷ファイルの選択";

OpenFilters OpenFileFilters(const StyleValues& work, int& filterIndex) {
    OpenFilters result;
    if (std::optional<FileFilter> style = StyleFileFilter(work)) {
        result.filters.push_back(style->QtFilter());
        result.styleFilter = true;
        filterIndex = 0;
    } else if (filterIndex <= 0) {
        filterIndex = 1;
    }
    for (const StandardFilter& f : StandardFileFilters()) {
        std::string patterns = f.patterns;
        std::replace(patterns.begin(), patterns.end(), ';', ' ');
        // The label ends in parentheses of its own; Qt reads the patterns from the last ones.
        result.filters.push_back(std::string(f.label) + " (" + patterns + ")");
    }
    const int count = static_cast<int>(result.filters.size());
    result.selected = std::clamp(result.styleFilter ? filterIndex : filterIndex - 1, 0, count - 1);
    return result;
}

int FilterIndexOf(const OpenFilters& filters, int position) {
    return filters.styleFilter ? position : position + 1;
}

std::string FolderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return "";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

const char kCannotOpenFormat[] = "[%s] がオープンできません。";
const char kClipboardWriteFailed[] = "クリップボードの内容がファイルに書き込めません";
const char kHelpFailed[] = "ヘルプを実行できません";

std::string CannotOpenMessage(std::string_view name) {
    std::string text = kCannotOpenFormat;
    text.replace(text.find("%s"), 2, name);
    return text;
}

Session::Session(const std::string& configDir, Ui& ui, PrinterService& printerService)
    : store(configDir, ui), printers(printerService) {
    context.ui = &ui;
    context.printers = &printers;
    hooks.SelectStylePrinter = [this](const std::string& keyName) {
        SelectStylePrinter(context, &store, keyName);
    };
    hooks.RebuildStyleFonts = [this] { RebuildFonts(); };
}

void Session::LoadState() { LoadAppState(store, context.app, context.options); }

void Session::StartStyle() {
    ReadStartupDefaultPrinter(printerState, printers);
    hooks.StartupDefaultPrinter = printerState.StartupDefaultPrinter;
    LoadStyle(store, context.app.CurrentStyle, context.style, context.app, hooks);
    FreshConfiguration = context.app.CurrentStyle == 0 && !StyleKnown(store, 0);
    if (FreshConfiguration) {
        SeedFirstStyle(context);
        // Stored at once, so that it is the configuration's style from now on (and the window
        // values kept with it at exit do not stand for a stored style without its values).
        SaveStyle(store, 0, context.style, context.app, hooks);
    }
}

bool StyleKnown(SettingsStore& store, int n) {
    // A style the last load could not read (the store was locked) counts as stored.
    if (store.unreadStyles.count(n)) return true;
    const std::string keyName = StyleKeyName(n);
    {
        SettingsKey key = OpenSettingsKey(store, keyName);
        if (key.Valid()) return true;
    }
    for (const IniSection& section : store.ini.File().sections)
        if (SameNameIgnoringCase(section.name, keyName) && !section.entries.empty()) return true;
    return false;
}

void SeedFirstStyle(Context& c) {
    StyleValues& w = c.style.work;
    w.Kinsoku = 1;
    w.WordWrapping = 1;
    w.FooterPrint = 1;
    SetFixedText(w.FooterForm, "|- %p -");
    RebuildStyleFonts(c.device, w);
    if (c.device.PrinterDC) {
        Ui& ui = UiOf(c);
        DerivedMargins m = ComputeStyleMargins(*c.device.PrinterDC, w, c.device, ui);
        // A sheet too small for the default lines and characters gets the largest font that
        // fits, before the block is centred.
        if (m.right < 0 || m.bottom < 0) {
            w.TopMargin = std::clamp(w.TopMargin, 0, 10);
            w.LeftMargin = std::clamp(w.LeftMargin, 0, 10);
            if (FitStyleToPaper(c.device, ui, w)) m = ComputeStyleMargins(*c.device.PrinterDC, w, c.device, ui);
        }
        // Centred as the layout dialog's two centring buttons centre it.
        w.TopMargin = static_cast<int32_t>((int64_t{w.TopMargin} + m.bottom) / 2);
        w.LeftMargin = static_cast<int32_t>((int64_t{w.LeftMargin} + m.right) / 2);
    }
    c.style.saved = w;
}

void Session::RebuildFonts() { RebuildStyleFonts(context.device, context.style.work); }

void Session::Count() { CountDocument(context); }

void Session::Clamp() {
    ShellState& shell = context.shell;
    if (shell.CurrentPage > shell.PageCount) shell.CurrentPage = shell.PageCount;
}

bool Session::Exit() {
    StyleCatalogue catalogue = Catalogue();
    if (!ConfirmStyleChanges(catalogue)) return false;
    SaveAppState(store, context.app);
    RestoreStartupPrinter(printerState, context.style.work, printers);
    return true;
}

std::string Session::InputPath(const std::string& name) {
    if (!IsStandardInputName(name)) return name;
    if (standardInput.Path().empty()) {
        std::string error;
        if (!SpoolInput(name, standardInput, &error)) return "";
        context.shell.StandardInputCopy = standardInput.Path();
    }
    return standardInput.Path();
}

bool Session::OpenListItem(const FileListItem& item) {
    const std::string path = item.opened ? InputPath(item.path) : "";
    if (path.empty()) {
        context.shell.CurrentFile.clear();
        ShowError(ui(), Utf8ToCp932(CannotOpenMessage(item.path)));
        return false;
    }
    context.shell.CurrentFile = path;
    // The copy of standard input goes when the program ends: it is no recent file.
    if (!IsStandardInputName(item.path)) {
        PutRecentFile(context.app, item.path);
        if (!StyleFromCommandLine) {
            StyleCatalogue catalogue = Catalogue();
            SelectStyleByExtension(catalogue, item.path);
        }
    }
    Count();
    return true;
}

}  // namespace lumeko
