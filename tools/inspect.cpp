// lumeko-inspect: runs the engine's passes from the command line and prints what they produce.
// This file holds the option parsing and the dispatch; each command has a file of its own.
#include "tools/inspect.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/codec.h"
#include "platform/quote.h"
#include "model/style_fields.h"
#include "text/charsets.h"

namespace lumeko::inspect {
namespace {

std::map<std::string, Command>& Commands() {
    // Built on first use, because commands register from static initialisers in other source
    // files, whose order is not fixed; a plain global might not exist yet. The map also keeps the
    // synopsis in name order.
    static std::map<std::string, Command> commands;
    return commands;
}

// Accepts only a text that is a number from end to end and fits T. On failure out may still have
// changed: "12x" stores 12 and returns false, so callers must not use it then.
template <typename T>
bool ParseNumber(std::string_view text, T& out) {
    // Must come before the look at the first character, which an empty view does not have.
    if (text.empty()) return false;
    const char* first = text.data();
    // from_chars takes a minus sign for signed types but no plus sign, so a plus is stepped over
    // here.
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// "A,B" into two integers.
bool ParsePair(std::string_view text, int& a, int& b) {
    // Splits at the first comma; "1,2,3" fails because "2,3" is not a whole number. When only the
    // second part is bad, a has already been written.
    size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    return ParseNumber(text.substr(0, comma), a) && ParseNumber(text.substr(comma + 1), b);
}

// Fills m from "L=KEYWORD,n,n,n,n". A false return can leave m partly filled, so the caller drops
// it.
bool ParseMacro(std::string_view text, MacroOption& m) {
    if (text.size() < 2 || text[1] != '=') return false;
    char letter = text[0];
    // A lower-case letter names the same entry as its capital.
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return false;
    m.letter = letter;
    // The keyword may hold commas: the four numbers are the last four fields.
    std::string_view rest = text.substr(2);
    uint32_t numbers[4];
    // Works from the right, cutting one field off rest each time, so the numbers arrive last
    // first. "A=Title:,1,7,0,0" gives 0, 0, 7, 1 for indexes 3 down to 0 and leaves "Title:";
    // "A=x,y,1,7,0,0" leaves "x,y".
    for (int i = 3; i >= 0; --i) {
        size_t comma = rest.rfind(',');
        if (comma == std::string_view::npos) return false;
        // The target is unsigned, so a field such as "-1" is refused.
        if (!ParseNumber(rest.substr(comma + 1), numbers[i])) return false;
        rest = rest.substr(0, comma);
    }
    // What is left may be empty: "A=,1,1,0,0" is accepted with an empty keyword.
    m.keyword = std::string(rest);
    m.posKey = numbers[0];
    m.posRef = numbers[1];
    m.lenRef = numbers[2];
    m.lsFlag = numbers[3];
    return true;
}

// The synopsis: one line for each command.
void PrintSynopsis(FILE* out) {
    std::fprintf(out, "Usage: lumeko-inspect COMMAND [OPTION]... ARG...\nCommands:\n");
    for (const auto& [name, command] : Commands()) std::fprintf(out, "  %s\n", command.usage);
}

void PrintHelp() {
    PrintSynopsis(stdout);
    // Held in a string so that the %s below gets a terminated text. The help is a printf format,
    // so a literal percent sign added to it must be doubled.
    std::string encodings(lumeko::InputEncodingNames());
    std::printf(
        "Runs Lumeko's page engine on a text file and prints what it produces: rows, the count of\n"
        "sheets, pages and lines, the drawing operations of a pass, a PDF, or the settings store.\n"
        "\n"
        "Options (each takes its value as the next argument; \"--\" ends them):\n"
        "  --set NAME=VALUE   a style value by its store name (texts in UTF-8); FontHeight ...\n"
        "                     FontFaceName are the text font, HeaderFont. or FooterFont. before\n"
        "                     them the other two\n"
        "  --home DIR         the configuration folder (default $LUMEKO_HOME, else\n"
        "                     $XDG_CONFIG_HOME/Ondrilo/Lumeko)\n"
        "  --style N          load style N from the store first\n"
        "  --encoding MODE    how the text is read: %s (sjis: Shift-JIS,\n"
        "                     with the style's JIS and EUC-JP filters; detect: found at the start\n"
        "                     of the file; latin1: Windows-1252, which holds ISO-8859-1)\n"
        "  --dpi X,Y          the printer's resolution (count, draw, pdf)\n"
        "  --paper W,H        the paper in millimetres (count, draw, pdf)\n"
        "  --screen-dpi N     the screen's resolution\n"
        "  --time EPOCH       the time the date and time macros show\n"
        "  --macro L=KEYWORD,POSKEY,POSREF,LENREF,LSFLAG   a body-reference entry\n"
        "  --range FROM,TO    the sheets a print job prints (draw)\n"
        "  --base N           the first page number (draw)\n"
        "  --preview PAGE     a preview paint of PAGE instead of a print job (draw)\n"
        "  --scale S          the preview's zoom, 1 to 8 (draw)\n"
        "  --decline-turn     decline to turn the paper of a double-sided job (draw)\n"
        "  -h, --help         show this text\n"
        "  -V, --version      show the version\n"
        "A FILE of \"-\" reads standard input.\n"
        "\n"
        "Exit status: 0 done; 1 a file could not be read or written; 2 a usage error.\n",
        encodings.c_str());
}

}  // namespace

bool RegisterCommand(const Command& command) {
    // A second registration under the same name replaces the first. Only the pointers in Command
    // are copied, so its texts must last as long as the program, as string literals do.
    Commands()[command.name] = command;
    return true;
}

// The fixed result lets main return the call directly, while BuildStyle ignores it and returns
// false. Everything goes to standard error, so that standard output holds nothing but a command's
// results.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "lumeko-inspect: %s\n", message.c_str());
    PrintSynopsis(stderr);
    return 2;
}


bool OpenInput(const std::string& name, SpooledInput& input) {
    std::string error;
    if (SpoolInput(name, input, &error)) return true;
    std::fprintf(stderr, "lumeko-inspect: cannot open %s: %s\n",
                 IsStandardInputName(name) ? "standard input" : name.c_str(), error.c_str());
    return false;
}

// The order matters: the stored or default style comes first, the --set values go over it, and the
// encoding is settled last, when every value it may depend on is in place.
bool BuildStyle(const Options& options, Style& style) {
    bool encodingStored = false;
    if (!LoadStyleForInspect(options, style, encodingStored)) return false;
    bool encodingSet = false;
    for (const auto& [name, value] : options.sets) {
        // An empty text means the value was taken; otherwise it is the reason, and the first bad
        // value ends the work.
        std::string error = SetStyleValueFromText(style.work, name, value);
        if (!error.empty()) {
            UsageError("--set " + name + "=" + value + ": " + error);
            return false;
        }
        // Compares the fields found, not the spelling of the names, and stays true once any entry
        // has set the encoding. An --encoding option counts too, since main turns it into such an
        // entry.
        encodingSet = encodingSet || FindStyleField(name) == FindStyleField("InputEncoding");
    }
    // A style that stores no encoding reads as its JIS/EUC filter says, also when the filter
    // is set here, just as a stored style without one does.
    if (!encodingSet && !encodingStored) style.work.InputEncoding = UnstoredInputEncoding(style.work);
    return true;
}

}  // namespace lumeko::inspect

// Help and version are answered only as the first argument. Otherwise that argument is the
// command, looked up before the options are read, so an unknown command is reported ahead of any
// bad option. The options are the same for all commands and only gathered here; the command acts
// on them.
int main(int argc, char** argv) {
    using namespace lumeko::inspect;
    if (argc < 2) return UsageError("no command");
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") {
        PrintHelp();
        return 0;
    }
    if (first == "--version" || first == "-V") {
        std::printf("lumeko-inspect %s\n", LUMEKO_VERSION);
        return 0;
    }
    auto found = Commands().find(argv[1]);
    if (found == Commands().end()) return UsageError(std::string("unknown command: ") + argv[1]);
    Options o;
    // Options take their value as the next argument; "--" ends the options.
    bool optionsDone = false;
    for (int i = 2; i < argc; ++i) {
        std::string_view a = argv[i];
        // Whatever does not begin with "--" belongs to the command, so "-" passes through as the
        // name of standard input, and files and options may be mixed. After a "--" even a name
        // that begins with dashes is an argument.
        if (optionsDone || a.size() < 2 || a.substr(0, 2) != "--") {
            o.args.emplace_back(a);
            continue;
        }
        if (a == "--") {
            optionsDone = true;
            continue;
        }
        // Takes no value, so it must be handled before the next argument is consumed below.
        if (a == "--decline-turn") {
            o.declineTurn = true;
            continue;
        }
        if (i + 1 >= argc) return UsageError(std::string(a) + " needs a value");
        // Moves past the value whatever it looks like, so "--base -1" gives -1 and the loop does
        // not see the value again.
        std::string_view v = argv[++i];
        std::string both = std::string(a) + " " + std::string(v);
        if (a == "--set") {
            // The first "=" divides name from value, so the value may hold more of them or be
            // empty. Whether the name exists is found out later, in BuildStyle.
            size_t eq = v.find('=');
            if (eq == std::string_view::npos || eq == 0) return UsageError(both + ": expected NAME=VALUE");
            o.sets.emplace_back(std::string(v.substr(0, eq)), std::string(v.substr(eq + 1)));
        } else if (a == "--home") {
            o.home = std::string(v);
        } else if (a == "--style") {
            // Parsed into a local first, because o.style is optional: unset means the option was
            // not given, which no number could say.
            int n;
            if (!ParseNumber(v, n)) return UsageError(both + ": not a style number");
            o.style = n;
        } else if (a == "--dpi") {
            if (!ParsePair(v, o.dpiX, o.dpiY)) return UsageError(both + ": expected X,Y");
        } else if (a == "--paper") {
            if (!ParsePair(v, o.paperW, o.paperH)) return UsageError(both + ": expected W,H");
        } else if (a == "--screen-dpi") {
            if (!ParseNumber(v, o.screenDpi)) return UsageError(both + ": not a number");
        } else if (a == "--time") {
            int64_t t;
            if (!ParseNumber(v, t)) return UsageError(both + ": not a time");
            o.time = t;
        } else if (a == "--macro") {
            MacroOption m;
            if (!ParseMacro(v, m)) return UsageError(both + ": expected L=KEYWORD,POSKEY,POSREF,LENREF,LSFLAG");
            // Entries add up in the order given, without a check for a letter used twice.
            o.macros.push_back(m);
        } else if (a == "--range") {
            int from, to;
            if (!ParsePair(v, from, to)) return UsageError(both + ": expected FROM,TO");
            o.range = std::make_pair(from, to);
        } else if (a == "--base") {
            int n;
            if (!ParseNumber(v, n)) return UsageError(both + ": not a number");
            o.base = n;
        } else if (a == "--preview") {
            int n;
            if (!ParseNumber(v, n)) return UsageError(both + ": not a page number");
            o.previewPage = n;
        } else if (a == "--scale") {
            if (!ParseNumber(v, o.scale)) return UsageError(both + ": not a number");
        } else if (a == "--encoding") {
            // The style's InputEncoding by name; count then tells the encoding it read.
            const std::optional<int32_t> code = lumeko::InputEncodingByName(v);
            // Tests whether a code was found, not its value, so a code of 0 would count as found.
            if (!code)
                return UsageError(both + ": expected " + std::string(lumeko::InputEncodingNames()));
            // Joins the --set list at its place on the command line, so between --encoding and
            // --set InputEncoding the later one is applied last.
            o.sets.emplace_back("InputEncoding", std::to_string(*code));
            // Kept apart from the entry above, so setting InputEncoding with --set does not turn
            // this on.
            o.showEncoding = true;
        } else {
            return UsageError("unknown option: " + std::string(a));
        }
    }
    // The command's result becomes the exit status.
    return found->second.run(o);
}
