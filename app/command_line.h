// The program's command line: option groups (Q P C M S J and digits), the style number, the line
// to jump to, and the file list with its blank and double-quote rules.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.h"

namespace lumeko {

// What the command line says. Options are -1 when it does not name them, else 0 or 1.
struct CommandLine {
    int QuickMode = -1;    // Q
    int DropPrint = -1;    // P
    int ClipStart = -1;    // C
    int IconStart = -1;    // M
    int StyleSelect = -1;  // S
    std::optional<int32_t> Style;  // a group's number without J
    int32_t JumpLine = 0;          // a group's number with J; 0: none
    std::string FileList;          // what is not options, leading blanks removed
    bool Help = false;             // --help, -h, /?, -?
    bool Version = false;          // --version, -V
    std::vector<std::string> Unknown;  // long options the program does not know
    // Option groups holding characters that are no option (/x): the window ignores those
    // characters; without a display they are a usage error.
    std::vector<std::string> Ignored;
};

// Reads one option group (the text after its "-" or "/"): letters set options (a minus sign
// right after the letter switches it off), digits make the group's number, everything else is
// ignored; the group closes at the end of the text. Returns false when the group held a
// character that is no option, digit or minus sign.
bool ParseOptionGroup(std::string_view group, CommandLine& line);

// The arguments as they arrive, split: an argument that begins with "-" or "/", holds no
// further "/" and does not name an existing path is an option group; "--" ends the options; a
// lone "-" is a file name. The others, joined by blanks (an argument holding a blank in
// double quotes), form FileList.
// "--help", "-h", "-?" and "/?" ask for the usage text, "--version" and "-V" for the version;
// other arguments beginning with "--" are unknown options.
CommandLine ParseArguments(const std::vector<std::string>& args);

// The options of the command line applied to the stored ones for this run, and the style
// number: the command line's, else the stored one; a number not below MaxStyleNumber (or
// below 0) becomes 0. Returns whether the command line named a style (StyleFromCommandLine).
bool ApplyCommandLine(const CommandLine& line, AppState& app, ProgramOptions& options);

// One step of the file list: a name that opened (path in its absolute form), or the name that
// reached the end of the list without opening (as written, quotes removed).
struct FileListItem {
    bool opened = false;
    std::string path;  // opened: the absolute path; else the name as written
};

// Splits FileList into names (double quotes switch the inside-quotes state and are dropped; a
// blank outside quotes ends a name; empty names are skipped) and tries each with `canOpen`.
// A name that does not open before the end of the list takes the blank that ended it and
// grows until it opens; one that reaches the end without opening is the failing item. The name
// "-" (standard input) is an item of its own, opened by the caller.
std::vector<FileListItem> SplitFileList(std::string_view fileList,
                                        const std::function<bool(const std::string&)>& canOpen);

// The absolute form of a path (the current folder put before a relative one, "." components
// and repeated slashes dropped; links are not resolved).
std::string AbsolutePath(std::string_view path);


// The usage text of --help (UTF-8): every option, the encodings read, "-", the exit statuses and
// the configuration folder.
std::string UsageText();

// "unknown option OPTION", for the usage errors.
std::string UnknownOptionText(const std::string& option);

// Without a display only `lumeko /q FILE...` can run. The usage error of a command line that
// cannot (an unknown option, or no file named), or empty when it may go on: with files, the
// quick mode, stored or given, decides.
std::string WithoutDisplayError(const CommandLine& line);

// The exit status of a usage error.
constexpr int kUsageExitStatus = 2;

}  // namespace lumeko
