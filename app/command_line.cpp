// The program's command line: option groups, the style number, the line to jump to and the
// file list, grown blank by blank until a name opens.
#include "app/command_line.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace lumeko {

namespace {

int* OptionOf(CommandLine& line, char letter) {
    switch (letter) {
    case 'q': return &line.QuickMode;
    case 'p': return &line.DropPrint;
    case 'c': return &line.ClipStart;
    case 'm': return &line.IconStart;
    case 's': return &line.StyleSelect;
    default: return nullptr;
    }
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

void ParseOptionGroup(std::string_view group, CommandLine& line) {
    bool hasJump = false;
    bool hasDigits = false;
    int64_t number = 0;
    for (size_t i = 0; i < group.size(); ++i) {
        char ch = group[i];
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if (ch >= '0' && ch <= '9') {
            hasDigits = true;
            // Saturates: a longer number than any line or style simply matches none.
            number = number * 10 + (ch - '0');
            if (number > INT32_MAX) number = INT32_MAX;
        } else if (ch == 'j') {
            hasJump = true;
        } else if (int* option = OptionOf(line, ch)) {
            const bool off = i + 1 < group.size() && group[i + 1] == '-';
            *option = off ? 0 : 1;
        }
    }
    if (!hasDigits) return;
    if (hasJump)
        line.JumpLine = static_cast<int32_t>(number);
    else
        line.Style = static_cast<int32_t>(number);
}

CommandLine ParseArguments(const std::vector<std::string>& args) {
    CommandLine line;
    bool optionsEnded = false;
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        if (!optionsEnded) {
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            if (arg == "--help" || arg == "/?" || arg == "-?") {
                line.Help = true;
                continue;
            }
            if (arg == "--version") {
                line.Version = true;
                continue;
            }
            if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-' && !PathExists(arg)) {
                line.Unknown.push_back(arg);
                continue;
            }
            const bool groupStart = arg.size() > 1 && (arg[0] == '-' || arg[0] == '/');
            if (groupStart && arg.find('/', 1) == std::string::npos && !PathExists(arg)) {
                ParseOptionGroup(std::string_view(arg).substr(1), line);
                continue;
            }
        }
        files.push_back(arg);
    }
    for (const std::string& file : files) {
        if (file.empty()) continue;
        if (!line.FileList.empty()) line.FileList += ' ';
        if (file.find(' ') != std::string::npos)
            line.FileList += '"' + file + '"';
        else
            line.FileList += file;
    }
    return line;
}

bool ApplyCommandLine(const CommandLine& line, AppState& app, ProgramOptions& options) {
    auto apply = [](int value, int32_t& option) {
        if (value >= 0) option = value;
    };
    apply(line.QuickMode, options.QuickMode);
    apply(line.DropPrint, options.DropPrint);
    apply(line.ClipStart, options.ClipStart);
    apply(line.IconStart, options.IconStart);
    apply(line.StyleSelect, options.StyleSelect);
    if (line.Style) app.CurrentStyle = *line.Style;
    // A stored number can be out of range as well as one typed; a negative one would name
    // the store's scratch slots.
    if (app.CurrentStyle >= options.MaxStyleNumber || app.CurrentStyle < 0) app.CurrentStyle = 0;
    return line.Style.has_value();
}

std::vector<FileListItem> SplitFileList(std::string_view fileList,
                                        const std::function<bool(const std::string&)>& canOpen) {
    std::vector<FileListItem> items;
    std::string name;
    bool inQuotes = false;
    for (size_t i = 0; i <= fileList.size(); ++i) {
        const bool atEnd = i == fileList.size();
        if (!atEnd) {
            const char ch = fileList[i];
            if (ch == '"') {
                inQuotes = !inQuotes;
                continue;
            }
            if (ch != ' ' || inQuotes) {
                name += ch;
                continue;
            }
        }
        // A blank outside quotes, or the end of the list, ends the name.
        if (name.empty()) continue;
        if (name == "-") {  // standard input: read by the caller, never grown
            items.push_back({true, name});
            name.clear();
            continue;
        }
        std::string path = AbsolutePath(name);
        if (canOpen(path)) {
            items.push_back({true, path});
            name.clear();
        } else if (atEnd) {
            items.push_back({false, name});
            name.clear();
        } else {
            name += ' ';
        }
    }
    return items;
}

std::string AbsolutePath(std::string_view path) {
    std::string full;
    if (!path.empty() && path[0] == '/') {
        full = std::string(path);
    } else {
        std::error_code error;
        std::string cwd = std::filesystem::current_path(error).string();
        full = cwd + "/" + std::string(path);
    }
    // Drop "." components and repeated slashes; ".." stays, since a link may stand before it.
    std::string out;
    size_t i = 0;
    while (i < full.size()) {
        size_t next = full.find('/', i);
        if (next == std::string::npos) next = full.size();
        std::string_view part(full.data() + i, next - i);
        if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        i = next + 1;
    }
    if (out.empty()) out = "/";
    return out;
}

std::string UsageText() {
    return "Usage: lumeko [OPTIONS] [FILE]...\n"
           "Prints plain-text files (Japanese in Shift-JIS, UTF-8, EUC-JP or JIS, or single-byte)\n"
           "with the layout of a style.\n"
           "Options, in groups after \"-\" or \"/\" (a minus after a letter switches it off):\n"
           "  q  quick mode: print the files without the print dialog, then exit\n"
           "  p  print each file as it is opened\n"
           "  c  read the clipboard at start\n"
           "  m  start minimised\n"
           "  s  choose the style at start\n"
           "  N  use style N;  jN  show the page holding line N\n"
           "  --  end of options;  --help, /?  this text;  --version  the version\n"
           "Example: lumeko /q report.txt   (prints report.txt; PDFs go to the current folder)\n";
}

}  // namespace lumeko
