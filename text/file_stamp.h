// The stamp of a regular file: its identity, size and modification time, as the system
// describes them, so that what was learnt from reading a file is known to hold while it stays.
#pragma once

#include <cstdint>
#include <string>

namespace lumeko {

// A change of any of these means the file's text may differ.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file open on fd; false when fd is closed or names no regular file.
bool FileStampOf(int fd, FileStamp& stamp);

// The stamp of the regular file at path; false when there is none.
bool FileStampOf(const std::string& path, FileStamp& stamp);

}  // namespace lumeko
