// The editor command's first word and a path quoted as one word.
#include "dialogs/option_text.h"

namespace lumeko {

// Reads and writes command words with shell-like quoting, the two functions being inverses: a path
// put through QuoteCommandWord comes back unchanged from FirstCommandWord, even with arguments
// after it. Neither reports errors: an unclosed quote runs to the end of the command, and a blank
// command gives an empty word.
std::string FirstCommandWord(std::string_view command) {
    std::string word;
    size_t i = 0;
    while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
    char quote = 0;
    for (; i < command.size(); ++i) {
        const char c = command[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else if (quote == '"' && c == '\\' && i + 1 < command.size() &&
                       (command[i + 1] == '"' || command[i + 1] == '\\')) {
                word += command[++i];
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t') {
            break;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
        } else {
            word += c;
        }
    }
    return word;
}

std::string QuoteCommandWord(std::string_view path) {
    // An empty path is not plain, so it becomes a pair of quotes and still counts as a word.
    bool plain = !path.empty();
    for (unsigned char c : path) {
        // The unsigned char lets the bytes of non-ASCII UTF-8 characters pass the 0x80 test.
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ',' ||
                          c == ':' || c == '@' || c == '%' || c >= 0x80;
        if (!safe) {
            plain = false;
            break;
        }
    }
    if (plain) return std::string(path);
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace lumeko
