// Writes the clipboard document safely: no link followed, only the user's own regular file
// with no other name, mode 0600, emptied only after those checks.
#include "app/clipboard_document.h"

#include "platform/write_all.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lumeko {

const char kClipboardFileName[] = "~LMKCLIP.TMP";

std::string ClipboardDocumentPath(std::string_view folder) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    return path + kClipboardFileName;
}

namespace {

bool Fail(std::string* error, const std::string& path, const char* what) {
    if (error) *error = path + ": " + what + ": " + std::strerror(errno);
    return false;
}

}  // namespace

bool WriteClipboardDocument(const std::string& path, std::string_view text, bool append,
                            std::string* error) {
    // Not O_TRUNC: a file that turns out not to be ours must be left as it was.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return Fail(error, path, "cannot open");
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return Fail(error, path, "cannot examine");
    }
    // Only a file of the user's own, under this one name: another name of the same file (a
    // hard link) would have the user's file emptied and its mode changed.
    std::string refused;
    if (!S_ISREG(st.st_mode))
        refused = "it is not a regular file";
    else if (st.st_uid != ::geteuid())
        refused = "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    else if (st.st_nlink > 1)
        refused = "it has " + std::to_string(st.st_nlink) + " names (hard links)";
    if (!refused.empty()) {
        ::close(fd);
        if (error) *error = path + ": " + refused + "; it was left as it was";
        return false;
    }
    ::fchmod(fd, 0600);
    bool ok = true;
    if (append) {
        ok = ::lseek(fd, 0, SEEK_END) >= 0 && WriteAll(fd, "\n", 1);
    } else {
        ok = ::ftruncate(fd, 0) == 0;
    }
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    if (ok) ok = WriteAll(fd, text.data(), text.size());
    if (!ok) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return Fail(error, path, "cannot write");
    }
    if (::close(fd) != 0) return Fail(error, path, "cannot write");
    return true;
}

}  // namespace lumeko
