// Reading input that cannot be read twice into a private temporary file.
#include "platform/spooled_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/write_all.h"

namespace lumeko {

namespace {

// Gives a document a path that can be opened again for every pass. SpoolInput keeps a regular
// file's own path and drains other input through CopyAll into a new file under TemporaryFolder().
// Release() unlinks a finished copy for the destructor, move assignment and a repeated SpoolInput.
// It trusts spooled_ to mark path_ as a copy made here; set for a regular file, that flag would
// get the user's own document deleted.
bool Set(const char* v) { return v != nullptr && *v != '\0'; }

// Copies everything `from` gives into `to`. Returns 0, or the errno of the failed call
// (`writing` tells which side failed).
int CopyAll(int from, int to, bool& writing) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(from, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Standard input left non-blocking by whoever started us: wait for data.
                pollfd p{from, POLLIN, 0};
                // The timeout of -1 waits without limit. A signal is no failure here: the loop
                // goes back to read and, if there is still no data, to poll.
                if (::poll(&p, 1, -1) < 0 && errno != EINTR) return errno;
                continue;
            }
            writing = false;
            return errno;
        }
        if (n == 0) return 0;
        if (!WriteAll(to, buf, static_cast<size_t>(n))) {
            writing = true;
            return errno;
        }
    }
}

}  // namespace

SpooledInput::~SpooledInput() { Release(); }

SpooledInput::SpooledInput(SpooledInput&& other) noexcept
    : path_(std::move(other.path_)), spooled_(other.spooled_) {
    // A moved-from string may still hold its old text, so the source is emptied and unmarked; two
    // objects owning one path would let the first to go delete the other's copy.
    other.path_.clear();
    other.spooled_ = false;
}

SpooledInput& SpooledInput::operator=(SpooledInput&& other) noexcept {
    if (this != &other) {
        // The old copy must go before path_ is overwritten, since its name is kept nowhere else.
        // Without the test for self-assignment this would delete the file being kept.
        Release();
        path_ = std::move(other.path_);
        spooled_ = other.spooled_;
        other.path_.clear();
        other.spooled_ = false;
    }
    return *this;
}

void SpooledInput::Release() {
    if (spooled_ && !path_.empty()) ::unlink(path_.c_str());
    path_.clear();
    spooled_ = false;
}

bool IsStandardInputName(std::string_view name) { return name == "-"; }

std::string TemporaryFolder() {
    if (const char* temp = std::getenv("TEMP"); Set(temp)) return temp;
    if (const char* tmpdir = std::getenv("TMPDIR"); Set(tmpdir)) return tmpdir;
    return "/tmp";
}

bool SpoolInput(const std::string& name, SpooledInput& input, std::string* error) {
    // Emptying input first drops the copy of an earlier call and leaves no path behind on any
    // failing return below.
    input.Release();
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const bool standardInput = IsStandardInputName(name);
    int from = STDIN_FILENO;
    if (!standardInput) {
        // stat follows symbolic links, so a link to a regular file is kept under the link's name.
        struct stat st;
        if (::stat(name.c_str(), &st) != 0) return fail(std::strerror(errno));
        if (S_ISDIR(st.st_mode)) return fail(std::strerror(EISDIR));
        if (S_ISREG(st.st_mode)) {
            // Every pass opens it again from its first byte.
            input.path_ = name;
            return true;
        }
        from = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (from < 0) return fail(std::strerror(errno));
    } else {
        struct stat st;
        // Standard input redirected from a regular file is copied too, as there is no name by
        // which to open it again.
        if (::fstat(from, &st) != 0) return fail(std::strerror(errno));
        if (S_ISDIR(st.st_mode)) return fail(std::strerror(EISDIR));
    }
    auto closeFrom = [&] {
        if (!standardInput) ::close(from);
    };

    // Created here and nowhere else (O_EXCL), readable by this user only.
    const std::string folder = TemporaryFolder();
    std::string pattern = folder + "/lumeko-input-XXXXXX";
    int to = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (to < 0) {
        // errno is saved at once, because closing the input or building the message may change it.
        int e = errno;
        closeFrom();
        return fail("cannot make a temporary file in " + folder + ": " + std::strerror(e));
    }
    ::fchmod(to, 0600);
    bool writing = false;
    int e = CopyAll(from, to, writing);
    closeFrom();
    // close can report a write error that write itself did not, so the copy counts as whole only
    // after it succeeds. Each branch closes the descriptor just once.
    if (e == 0 && ::close(to) != 0) {
        e = errno;
        writing = true;
    } else if (e != 0) {
        ::close(to);
    }
    if (e != 0) {
        ::unlink(pattern.c_str());
        if (writing) return fail("cannot write the temporary copy " + pattern + ": " + std::strerror(e));
        return fail(std::strerror(e));
    }
    // Ownership passes to input only here; up to this point a failed copy is unlinked by the
    // branch above.
    input.path_ = std::move(pattern);
    input.spooled_ = true;
    return true;
}

}  // namespace lumeko
