// The clipboard document: the clipboard's text written into "~LMKCLIP.TMP" in the temporary
// folder, new (truncated) or appended after one line feed.
#pragma once

#include <string>
#include <string_view>

namespace lumeko {

// The file name of the clipboard document.
extern const char kClipboardFileName[];  // "~LMKCLIP.TMP"

// The clipboard document's path in `folder`: one "/" between the folder and the name.
std::string ClipboardDocumentPath(std::string_view folder);

// Writes `text` (CP932 bytes, up to a NUL) into the document at `path`. `append`: after the
// end of what the file holds, a single line feed first (also into an empty or new file);
// otherwise the file is emptied first. The file is opened without following a link, only
// when it is a regular file that belongs to the user and has no other name (hard link), and is
// made with mode 0600. Returns false when it cannot be written, with the path and the reason in
// *error; a file refused is left as it was.
bool WriteClipboardDocument(const std::string& path, std::string_view text, bool append,
                            std::string* error = nullptr);

}  // namespace lumeko
