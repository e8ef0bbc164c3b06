// The external editor: its command line from the Editor option (the <L> field becomes the
// line the shown page begins at), split into words as a shell would, the document one word of
// its own, started without a shell and without waiting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumeko {

// Copies `editor`, except that "<" opens a field and ">" closes it; inside a field the letter
// L (either case) inserts `topLine` in decimal and everything else is dropped.
std::string ExpandEditorCommand(std::string_view editor, int topLine);

// Splits a command into words as a POSIX shell would, without running one: blanks separate
// words; single quotes keep everything; double quotes keep everything but a backslash before
// " \ $ `; a backslash outside quotes keeps the next character. Nothing is expanded.
std::vector<std::string> SplitCommandWords(std::string_view command);

// The program and its arguments for the document at `path`: the expanded command's words,
// then the path as one argument. Empty when the command has no words.
std::vector<std::string> EditorArguments(std::string_view editor, int topLine,
                                         const std::string& path);

// Starts the program without waiting (detached, in a session of its own), its words passed as
// the bytes they hold. False when it could not be started.
bool StartDetached(const std::vector<std::string>& arguments);

// The message (UTF-8) when the editor of `arguments` could not be started: it names the
// program, or says that no editor is set when the command has no words.
std::string EditorFailedText(const std::vector<std::string>& arguments);

}  // namespace lumeko
