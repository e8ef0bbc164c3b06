// Files that must not outlive the program when it is told to end (SIGTERM, SIGINT, SIGHUP):
// a PDF still being written under its temporary name, say. The signal removes them, then ends
// the program as the signal would have.
#pragma once

#include <string>

namespace lumeko {

// Removes `path` if the program is ended by one of those signals before KeepOnTermination is
// called for it. The handlers are installed at the first call, for the signals the program does
// not ignore; a handler that was there before runs after the removal. At most a few dozen files
// are held at a time (further ones are not held); a path longer than PATH_MAX is not held.
void RemoveOnTermination(const std::string& path);
// The file is done with (renamed, removed or handed on): the signal leaves it alone.
void KeepOnTermination(const std::string& path);

}  // namespace lumeko
