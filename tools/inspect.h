// Shared pieces of lumeko-inspect: the common options and the table of commands. Each command
// lives in its own file (inspect_<name>.cpp) and registers itself with LUMEKO_INSPECT_COMMAND.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/style.h"
#include "platform/quote.h"
#include "platform/spooled_input.h"

namespace lumeko::inspect {

// A body-reference entry given with --macro L=KEYWORD,POSKEY,POSREF,LENREF,LSFLAG.
struct MacroOption {
    char letter = 'A';
    std::string keyword;  // as given (UTF-8)
    uint32_t posKey = 1, posRef = 1, lenRef = 0, lsFlag = 0;
};

struct Options {
    std::vector<std::pair<std::string, std::string>> sets;  // --set NAME=VALUE, in order
    std::optional<std::string> home;                         // --home DIR
    std::optional<int> style;                                // --style N
    int dpiX = 600, dpiY = 600;                              // --dpi X,Y
    int paperW = 210, paperH = 297;                          // --paper W,H (millimetres)
    int screenDpi = 96;                                      // --screen-dpi N
    std::optional<int64_t> time;                             // --time EPOCH
    std::vector<MacroOption> macros;                         // --macro ...
    std::optional<std::pair<int, int>> range;                // --range FROM,TO
    std::optional<int> base;                                 // --base N
    std::optional<int> previewPage;                          // --preview PAGE
    int scale = 2;                                           // --scale S
    bool declineTurn = false;                                // --decline-turn
    bool showEncoding = false;                               // --encoding MODE given
    std::vector<std::string> args;                           // the command's own arguments
};

// A command: returns the process exit status. Usage errors are status 2, files that cannot be
// opened status 1.
using CommandFn = int (*)(Options& options);

struct Command {
    const char* name;
    const char* usage;
    CommandFn run;
};

// Registers a command; called by LUMEKO_INSPECT_COMMAND at start-up.
bool RegisterCommand(const Command& command);

// Prints "lumeko-inspect: <message>" on standard error and returns 2.
int UsageError(const std::string& message);

// The style the command works with: the defaults of slot 0 (or the slot of --style, loaded from
// the store at --home when a store exists), then every --set in order. Returns false after
// printing the reason (exit status 2).
bool BuildStyle(const Options& options, Style& style);
// BuildStyle's first step, without the --set values (in inspect_store.cpp, beside the store
// command).
// encodingStored tells whether the store holds the slot's InputEncoding.
bool LoadStyleForInspect(const Options& options, Style& style, bool& encodingStored);

// The input file of a command ("-" for standard input) made readable by every pass: a pipe or
// FIFO is read once into a private copy that `input` removes. Prints "lumeko-inspect: cannot
// open FILE: reason" and returns false when it cannot be read (exit status 1).
bool OpenInput(const std::string& name, SpooledInput& input);

}  // namespace lumeko::inspect

#define LUMEKO_INSPECT_CONCAT2(a, b) a##b
#define LUMEKO_INSPECT_CONCAT(a, b) LUMEKO_INSPECT_CONCAT2(a, b)
#define LUMEKO_INSPECT_COMMAND(name, usage, fn)                                  \
    static const bool LUMEKO_INSPECT_CONCAT(registered_, __LINE__) =             \
        ::lumeko::inspect::RegisterCommand(::lumeko::inspect::Command{name, usage, fn})
