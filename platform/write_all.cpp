// Writing a whole buffer to a file descriptor.
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace lumeko {

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace lumeko
