// Writing a whole buffer to a file descriptor: write() may take only part of it, or be
// interrupted by a signal before it takes anything.
#pragma once

#include <cstddef>

namespace lumeko {

// Writes all `size` bytes of `data` to `fd`, again after short writes and EINTR. False when a
// write fails; errno then says why, for the caller to report.
bool WriteAll(int fd, const char* data, size_t size);

}  // namespace lumeko
