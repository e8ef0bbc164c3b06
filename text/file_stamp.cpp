// File stamps from the system's description of a file.
#include "text/file_stamp.h"

#include <sys/stat.h>

namespace lumeko {
namespace {

// Turns what the system reports for a descriptor or a path into a FileStamp, through one shared
// conversion, so both ways give comparable stamps. Anything but a regular file is refused before
// the caller's stamp is touched.
bool StampOfInfo(const struct stat& info, FileStamp& stamp) {
    if (!S_ISREG(info.st_mode)) return false;
    stamp.device = static_cast<uint64_t>(info.st_dev);
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<int64_t>(info.st_size);
    stamp.modifiedSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
    return true;
}

}  // namespace

bool FileStampOf(int fd, FileStamp& stamp) {
    struct stat info;
    return fd >= 0 && ::fstat(fd, &info) == 0 && StampOfInfo(info, stamp);
}

bool FileStampOf(const std::string& path, FileStamp& stamp) {
    struct stat info;
    // stat follows symbolic links, so a link gets its target's stamp.
    return ::stat(path.c_str(), &info) == 0 && StampOfInfo(info, stamp);
}

}  // namespace lumeko
