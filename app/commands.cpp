// The open-file dialog's filters, the shell's messages and the session the commands work on.
#include "app/commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/command_line.h"
#include "app/recent_files.h"
#include "job/composer.h"
#include "job/passes.h"
#include "engine/geometry.h"
#include "platform/codec.h"
#include "platform/ini.h"

namespace lumeko {

const std::vector<StandardFilter>& StandardFileFilters() {
    // "*.*" means every file here, as it did where the label comes from.
    static const std::vector<StandardFilter> table = {
        {LUMEKO_TEXT("lumeko::Shell", "すべてのﾌｧｲﾙ(*.*)"), "*"},
        {LUMEKO_TEXT("lumeko::Shell", "ﾃｷｽﾄﾌｧｲﾙ(*.txt)"), "*.txt"},
        {LUMEKO_TEXT("lumeko::Shell", "ﾄﾞｷｭﾒﾝﾄﾌｧｲﾙ(*.doc)"), "*.doc"},
        {LUMEKO_TEXT("lumeko::Shell", "C++ｿｰｽ(*.c *.cpp *.h)"), "*.c;*.cpp;*.h"},
    };
    return table;
}

const char kOpenFileTitle[] = LUMEKO_TEXT("lumeko::Shell", "印刷ファイルの選択");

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
        result.filters.push_back(UiText("lumeko::Shell", f.label) + " (" + patterns + ")");
    }
    const int count = static_cast<int>(result.filters.size());
    result.selected = std::clamp(result.styleFilter ? filterIndex : filterIndex - 1, 0, count - 1);
    return result;
}

// Reverses the shift made in OpenFileFilters, so a standard filter has the same index either way:
// "*.txt" is position 2 behind a style filter and position 1 without one, and both give 2.
int FilterIndexOf(const OpenFilters& filters, int position) {
    return filters.styleFilter ? position : position + 1;
}

std::string FolderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return "";
    // Cutting at position 0 would leave an empty string, which already stands for a path without a
    // folder.
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

const char kCannotOpenFormat[] = LUMEKO_TEXT("lumeko::Shell", "[%s] がオープンできません。");
const char kClipboardWriteFailed[] = LUMEKO_TEXT("lumeko::Shell", "クリップボードの内容がファイルに書き込めません");
const char kHelpFailed[] = LUMEKO_TEXT("lumeko::Shell", "ヘルプを実行できません");

std::string OpenFailureReason(const std::string& path) {
    if (path.empty()) return UiText("lumeko::Shell", "ファイル名がありません。");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        switch (error) {
            case ENOENT:
            case ENOTDIR: return UiText("lumeko::Shell", "そのようなファイルはありません。");
            case EACCES:
            case EPERM: return UiText("lumeko::Shell", "読む権限がありません。");
            default: return std::string(std::strerror(error)) + UiText("lumeko::Shell", "。");
        }
    }
    struct stat st {};
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    return folder ? UiText("lumeko::Shell", "フォルダです。ファイルを指定してください。") : "";
}

namespace {
// The reason on a line of its own after the message, when there is one.
std::string WithReason(std::string text, const std::string& path) {
    const std::string reason = OpenFailureReason(path);
    if (!reason.empty()) text += "\n" + reason;
    return text;
}
}  // namespace

std::string CannotOpenMessage(std::string_view name, const std::string& path, std::string_view reason) {
    const std::string translated = UiText("lumeko::Shell", kCannotOpenFormat);
    const std::string_view format = translated;
    const size_t at = format.find("%s");
    std::string text(format.substr(0, at));
    text.append(name).append(format.substr(at + 2));
    if (reason.empty()) return WithReason(std::move(text), path);
    return text.append("\n").append(reason);
}

std::string CannotOpenDocumentMessage(const std::string& path) {
    return WithReason(UiText("lumeko::Job", "ファイルがオープンできません"), path);
}

bool LooksBinary(std::string_view sample) {
    if (sample.find('\0') != std::string_view::npos) return true;
    // Control bytes that text does not use: tabs, line ends, form feeds, backspaces, the
    // escapes of JIS text and the end-of-file mark are all text.
    size_t foreign = 0;
    for (const char ch : sample) {
        const auto b = static_cast<uint8_t>(ch);
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != '\b' && b != 0x1A &&
             b != 0x1B) ||
            b == 0x7F)
            ++foreign;
    }
    return foreign * 10 > sample.size() * 3;
}

bool FileLooksBinary(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    std::string sample;
    // Only a regular file is looked into: reading a FIFO here would take what the print reads.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        sample.resize(kBinarySampleSize);
        size_t have = 0;
        while (have < sample.size()) {
            const ssize_t n = ::read(fd, sample.data() + have, sample.size() - have);
            if (n <= 0) break;
            have += static_cast<size_t>(n);
        }
        sample.resize(have);
    }
    ::close(fd);
    return LooksBinary(sample);
}

bool ConfirmPrintingBinary(Context& c, const std::string& path) {
    if (!FileLooksBinary(path)) return true;
    const std::string_view shown = ShownPath(c.shell, path);
    const size_t slash = shown.rfind('/');
    const std::string name(slash == std::string_view::npos ? shown : shown.substr(slash + 1));
    const std::string text = FillIn(UiText("lumeko::Shell",
                                           "[%1] はテキストではないようです（文字として読めないバイトを含みます）。\n"
                                           "このまま印刷しますか?"),
                                    {name});
    Ui& ui = UiOf(c);
    ui.Beep(Sound::Warning);
    return ui.Message(Utf8ToCp932(text), kProductName, MessageIcon::Warning, Buttons::YesNo,
                      Answer::Yes) == Answer::Yes;
}

// Both hooks capture `this`, so the session has to stay where it was built; a copy's hooks would
// still act on the first one. The Ui and the printer service must outlive it.
Session::Session(const std::string& configDir, Ui& ui, PrinterService& printerService)
    : store(configDir, ui), printers(printerService) {
    context.ui = &ui;
    context.printers = &printers;
    hooks.SelectStylePrinter = [this](const std::string& keyName) {
        SelectStylePrinter(context, &store, keyName);
    };
    hooks.RebuildStyleFonts = [this] { RebuildFonts(); };
}

void Session::LoadState() {
    LoadAppState(store, context.app, context.options);
    storedSwitches = context.options;
}

int Session::SaveOptions(bool startupShown) {
    ProgramOptions written = context.options;
    for (int32_t ProgramOptions::*run : kRunSwitches) {
        if (startupShown)
            storedSwitches.*run = context.options.*run;
        else
            written.*run = storedSwitches.*run;
    }
    return lumeko::SaveOptions(store, written);
}

void Session::StartStyle() {
    ReadStartupDefaultPrinter(printerState, printers);
    hooks.StartupDefaultPrinter = printerState.StartupDefaultPrinter;
    // The print system's default printer is asked for only by a style without a printer.
    if (printerState.unread)
        hooks.StartupDefaultPrinterWhenWanted = [this] { return StartupDefaultPrinter(printerState); };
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
    // Bounds the top only: page 9 of 5 becomes 5, and a count of 0 pages gives page 0.
    if (shell.CurrentPage > shell.PageCount) shell.CurrentPage = shell.PageCount;
}

bool Session::Exit() {
    StyleCatalogue catalogue = Catalogue();
    // Comes first so that a cancelled exit has neither saved the state nor touched the printer.
    if (!ConfirmStyleChanges(catalogue)) return false;
    // The options are not passed along, so what the command line overrode in them for this run is
    // not saved by this call.
    SaveAppState(store, context.app);
    RestoreStartupPrinter(printerState, context.style.work, printers);
    return true;
}

namespace {

// Whether `name` is input that can be read only once: standard input, or something that exists
// and is neither a regular file nor a folder.
bool ReadOnce(const std::string& name) {
    if (IsStandardInputName(name)) return true;
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace

std::string Session::InputPath(const std::string& name, std::string* error) {
    if (!ReadOnce(name)) return name;
    for (const InputCopy& k : context.shell.InputCopies)
        if (k.name == name) return k.copy;
    SpooledInput input;
    if (!SpoolInput(name, input, error)) return "";
    context.shell.InputCopies.push_back({input.Path(), name});
    inputCopies.push_back(std::move(input));
    return inputCopies.back().Path();
}

std::string Session::DocumentPath(const std::string& name) {
    if (!ReadOnce(name)) return name;
    SpooledInput input;
    std::string error;
    SpoolOptions options;
    options.waitForWriter = false;
    if (!SpoolInput(name, input, &error, options)) {
        ShowError(ui(), Utf8ToCp932(CannotOpenMessage(name, name, error)));
        return "";
    }
    // The copy read before from the same input is replaced.
    std::vector<InputCopy>& named = context.shell.InputCopies;
    for (size_t i = 0; i < named.size(); ++i) {
        if (named[i].name != name) continue;
        std::erase_if(inputCopies, [&](const SpooledInput& k) { return k.Path() == named[i].copy; });
        named.erase(named.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    named.push_back({input.Path(), name});
    inputCopies.push_back(std::move(input));
    return inputCopies.back().Path();
}

bool Session::OpenListItem(const FileListItem& item, bool count) {
    std::string error;
    const std::string path = item.opened ? InputPath(item.path, &error) : "";
    if (path.empty()) {
        context.shell.CurrentFile.clear();
        ShowError(ui(), Utf8ToCp932(CannotOpenMessage(item.path, item.path, error)));
        return false;
    }
    context.shell.CurrentFile = path;
    // Standard input has no name to open again: it is no recent file.
    if (!IsStandardInputName(item.path)) {
        PutRecentFile(context.app, item.path);
        if (!StyleFromCommandLine) {
            StyleCatalogue catalogue = Catalogue();
            SelectStyleByExtension(catalogue, item.path);
        }
    }
    if (count) Count();
    return true;
}

}  // namespace lumeko
