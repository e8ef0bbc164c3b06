// The editor command as the options dialog handles it: the program word at its start (blanks
// and quotes read as a shell reads them) and a chosen path written as one word of a command.
#pragma once

#include <string>
#include <string_view>

namespace lumeko {

// The first word of a command line, its quotes and backslash escapes taken off.
std::string FirstCommandWord(std::string_view command);
// A path as one word of a command line: as it is when it holds only characters a shell leaves
// alone, else in single quotes (a quote inside written '\'').
std::string QuoteCommandWord(std::string_view path);

}  // namespace lumeko
