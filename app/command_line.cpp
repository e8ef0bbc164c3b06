// The program's command line: option groups, the style number, the line to jump to and the
// file list, grown blank by blank until a name opens.
#include "app/command_line.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include <QCoreApplication>

namespace lumeko {

namespace {

// Expects a letter already in lower case; ParseOptionGroup folds it first. 'j' has no entry
// because it only changes what the group's digits mean.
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

// lstat does not follow links, so a link whose target is gone still counts as an existing name.
// Every failure of the call counts as "no such path".
bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// The number is stored only after the loop because j may stand anywhere: "j120" and "120j" both
// set JumpLine to 120. All digits of a group form one number even with letters between them, so
// "1q2" sets quick mode and style 12. Fields the group does not name keep what an earlier group
// set.
bool ParseOptionGroup(std::string_view group, CommandLine& line) {
    bool known = true;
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
            // Clamping after each digit keeps the next multiplication far inside int64_t and makes
            // the casts to int32_t below exact.
            if (number > INT32_MAX) number = INT32_MAX;
        } else if (ch == 'j') {
            hasJump = true;
        } else if (int* option = OptionOf(line, ch)) {
            // Only looks ahead; the minus itself is met on the next turn and passes as a known
            // character. In "p-q", p gets 0, the minus does nothing and q gets 1.
            const bool off = i + 1 < group.size() && group[i + 1] == '-';
            *option = off ? 0 : 1;
        } else if (ch != '-') {
            // The loop goes on, so letters after an unknown one still count: "xq" returns false
            // and sets quick mode.
            known = false;
        }
    }
    // Without this test a group of letters alone, such as "/q", would set style 0 over the stored
    // one.
    if (hasDigits) {
        if (hasJump)
            line.JumpLine = static_cast<int32_t>(number);
        else
            line.Style = static_cast<int32_t>(number);
    }
    return known;
}

// Every element is read as an argument, the first included, so the program's own name must not be
// passed in. Options may follow files, since files are collected first and joined after the loop.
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
            // Must come before the group test, which would take "-h" for a group with an unknown
            // letter. The comparison is exact: "-V" asks for the version, while "-v" goes on to
            // the group test.
            if (arg == "--help" || arg == "-h" || arg == "/?" || arg == "-?") {
                line.Help = true;
                continue;
            }
            if (arg == "--version" || arg == "-V") {
                line.Version = true;
                continue;
            }
            // A file really named like a long option falls through here, and through the group
            // test as well, and ends up among the files.
            if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-' && !PathExists(arg)) {
                line.Unknown.push_back(arg);
                continue;
            }
            const bool groupStart = arg.size() > 1 && (arg[0] == '-' || arg[0] == '/');
            // The search starts at 1 to pass over the leading slash: "/q" can be a group, "/tmp/a"
            // cannot. "/tmp" is a file only because it exists; otherwise its letters would be read
            // as options.
            if (groupStart && arg.find('/', 1) == std::string::npos && !PathExists(arg)) {
                // The argument is kept with its sign, so the error text shows it as typed.
                if (!ParseOptionGroup(std::string_view(arg).substr(1), line)) line.Ignored.push_back(arg);
                continue;
            }
        }
        files.push_back(arg);
    }
    for (const std::string& file : files) {
        if (file.empty()) continue;
        if (!line.FileList.empty()) line.FileList += ' ';
        // The quotes let SplitFileList take the name back in one piece: the arguments `a b` and
        // `c` become `"a b" c`.
        if (file.find(' ') != std::string::npos)
            line.FileList += '"' + file + '"';
        else
            line.FileList += file;
    }
    return line;
}

// The stored style and MaxStyleNumber must be loaded before this call, since both are read here.
bool ApplyCommandLine(const CommandLine& line, AppState& app, ProgramOptions& options) {
    auto apply = [](int value, int32_t& option) {
        // Only -1 leaves the stored value alone; 0 replaces it, which is how "/p-" switches off a
        // stored option.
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
    // True even when the number was out of range: "/5" with a maximum of 5 gives style 0 and still
    // returns true.
    return line.Style.has_value();
}

// `canOpen` is called at each blank that may end a name, so it is also asked about beginnings of
// names: "/d/a b" tries "/d/a", then "/d/a b".
std::vector<FileListItem> SplitFileList(std::string_view fileList,
                                        const std::function<bool(const std::string&)>& canOpen) {
    std::vector<FileListItem> items;
    std::string name;
    bool inQuotes = false;
    // Runs one step past the last character so that the last name is tried by the same code as the
    // others.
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
        // Matches only when a name starts afresh; after a name that did not open, the sign is just
        // part of the growing name.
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
            // The name is now not empty, so further blanks are added too, and a name holding two
            // blanks in a row can still be matched.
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
        // "/a//b/./c.txt" gives the parts a, empty, b, "." and c.txt, of which a, b and c.txt are
        // kept. A slash at the end goes as well.
        if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        i = next + 1;
    }
    // The root has no parts to keep and would otherwise come out empty.
    if (out.empty()) out = "/";
    return out;
}

// The English text is also the key of its translation, so a change of wording here needs the same
// change in the translations.
std::string UsageText() {
    return QCoreApplication::translate(
               "lumeko::CommandLine",
               "Usage: lumeko [OPTIONS] [FILE]...\n"
           "Prints plain-text files with the page layout of a style: in its window after a\n"
           "preview, or at once without a window (/q).\n"
           "\n"
           "Options come in groups after \"-\" or \"/\" (/qp, -q); a minus after a letter switches\n"
           "it off for this run (/p-):\n"
           "  q     quick mode: print the files without the print dialog, then exit; needs no\n"
           "        display (PDFs of the PDF printer go to the current folder)\n"
           "  p     print each file as it is opened\n"
           "  c     read the clipboard at start\n"
           "  m     start minimised\n"
           "  s     choose the style at start\n"
           "  N     use style number N (/3)\n"
           "  jN    show the page holding line N (/j120)\n"
           "  --             end of options: every later argument is a file\n"
           "  -h, --help     show this text (also /?)\n"
           "  -V, --version  show the version\n"
           "\n"
           "A FILE is read as UTF-8, Shift-JIS, EUC-JP or JIS (ISO-2022-JP), found by itself or\n"
           "as the style says, or as single-byte text; \"-\" reads standard input.\n"
           "\n"
           "Exit status: 0 done; 1 a file could not be opened or printed (or no window could\n"
           "open); 2 a usage error.\n"
           "\n"
           "Settings: in $LUMEKO_HOME when it is set, else in $XDG_CONFIG_HOME/Ondrilo/Lumeko\n"
           "(~/.config/Ondrilo/Lumeko).\n"
           "Language: the locale's (LC_ALL, LC_MESSAGES, LANG: Japanese for ja*, else English),\n"
           "unless the start-up options or LUMEKO_LANGUAGE=ja|en choose one.\n"
           "Example: lumeko /q report.txt   (prints report.txt)\n")
        .toStdString();
}

std::string UnknownOptionText(const std::string& option) {
    return QCoreApplication::translate("lumeko::CommandLine", "unknown option %1")
        .arg(QString::fromStdString(option))
        .toStdString();
}

std::string WithoutDisplayError(const CommandLine& line) {
    if (!line.Ignored.empty()) return UnknownOptionText(line.Ignored.front());
    if (!line.FileList.empty()) return "";
    // Compared with 1 because -1, quick mode not named, would also count as true.
    if (line.QuickMode == 1) return QCoreApplication::translate("lumeko::CommandLine", "no file to print").toStdString();
    return QCoreApplication::translate("lumeko::CommandLine", "no display, and no file to print (lumeko /q FILE...)")
        .toStdString();
}

}  // namespace lumeko
