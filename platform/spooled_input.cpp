// Reading input that cannot be read twice into a private temporary file.
#include "platform/spooled_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/write_all.h"

namespace lumeko {

namespace {

// Turns a file name or "-" into a path that can be opened again and again. SpoolInput lets a
// regular file stand for itself and sends other readable input through CopyAll into a new file in
// TemporaryFolder(), held to the caller's limit or to SpoolLimit(). path_ and spooled_ together
// say who owns the file: Release unlinks the path only while spooled_ is true, so the user's own
// file is left alone. For a copy both are set only after it is complete and closed, so a failed
// call leaves the input empty.
bool Set(const char* v) { return v != nullptr && *v != '\0'; }

// Copies what `from` gives into `to`, at most `limit` bytes. Returns 0, or the errno of the
// failed call (`writing` tells which side failed); EFBIG when the input goes on past `limit`.
int CopyAll(int from, int to, uint64_t limit, bool& writing) {
    char buf[65536];
    uint64_t total = 0;
    for (;;) {
        ssize_t n = ::read(from, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Standard input left non-blocking by whoever started us: wait for data.
                pollfd p{from, POLLIN, 0};
                // Waits without a time limit; polling keeps the loop from spinning on a descriptor
                // that has nothing yet. A signal that interrupts the wait only leads back to
                // read().
                if (::poll(&p, 1, -1) < 0 && errno != EINTR) return errno;
                continue;
            }
            writing = false;
            return errno;
        }
        if (n == 0) return 0;
        // total never passes limit, so the subtraction cannot wrap, while total + n could for a
        // limit near the top of the range. With a limit of 65536 a full first read leaves 0, and
        // one further byte gives EFBIG before it is written.
        if (static_cast<uint64_t>(n) > limit - total) return EFBIG;
        total += static_cast<uint64_t>(n);
        if (!WriteAll(to, buf, static_cast<size_t>(n))) {
            writing = true;
            return errno;
        }
    }
}

// "123", "64K", "512M", "2G" (binary multiples); 0 when it is none of these.
uint64_t ParseSize(const char* text) {
    if (!Set(text)) return 0;
    char* end = nullptr;
    // strtoull leaves errno alone on success, so an older error would make a good number look out
    // of range.
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || text[0] == '-') return 0;
    int shift = 0;
    switch (*end) {
        case '\0': break;
        case 'k': case 'K': shift = 10; ++end; break;
        case 'm': case 'M': shift = 20; ++end; break;
        case 'g': case 'G': shift = 30; ++end; break;
        default: return 0;
    }
    // Text after the unit, as in "64KB", is refused. The shift must not lose high bits: with G the
    // largest number accepted is 17179869183.
    if (*end != '\0' || value > (UINT64_MAX >> shift)) return 0;
    return static_cast<uint64_t>(value) << shift;
}

}  // namespace

SpooledInput::~SpooledInput() { Release(); }

SpooledInput::SpooledInput(SpooledInput&& other) noexcept
    : path_(std::move(other.path_)), spooled_(other.spooled_) {
    // A moved-from string may hold anything, and two owners of one copy would let the first to go
    // delete it under the other.
    other.path_.clear();
    other.spooled_ = false;
}

SpooledInput& SpooledInput::operator=(SpooledInput&& other) noexcept {
    if (this != &other) {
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

std::string SizeText(uint64_t bytes) {
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

uint64_t SpoolLimit(const std::string& folder, std::string* basis) {
    if (uint64_t set = ParseSize(std::getenv("LUMEKO_INPUT_LIMIT")); set > 0) {
        if (basis) *basis = "as LUMEKO_INPUT_LIMIT sets it";
        return set;
    }
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) == 0) {
        // Widened before multiplying. 1000000 free blocks of 4096 bytes give 2048000000, below the
        // ceiling and so returned; a full disk gives 0, which only empty input fits.
        const uint64_t half = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize / 2;
        if (half < kSpoolCeiling) {
            if (basis) *basis = "half the space free there; LUMEKO_INPUT_LIMIT sets another limit";
            return half;
        }
    }
    if (basis) *basis = "the ceiling for any copy; LUMEKO_INPUT_LIMIT sets another limit";
    return kSpoolCeiling;
}

bool SpoolInput(const std::string& name, SpooledInput& input, std::string* error,
                const SpoolOptions& options) {
    input.Release();
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const bool standardInput = IsStandardInputName(name);
    int from = STDIN_FILENO;
    if (!standardInput) {
        struct stat st;
        if (::stat(name.c_str(), &st) != 0) return fail(std::strerror(errno));
        if (S_ISDIR(st.st_mode)) return fail(std::strerror(EISDIR));
        if (S_ISREG(st.st_mode)) {
            // Every pass opens it again from its first byte.
            input.path_ = name;
            return true;
        }
        const bool fifo = S_ISFIFO(st.st_mode);
        // A read-only open of a FIFO blocks until a writer comes. With O_NONBLOCK it returns at
        // once, and a read without a writer then gives 0, so the copy is empty.
        const int wait = fifo && !options.waitForWriter ? O_NONBLOCK : 0;
        do {
            from = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | wait);
        } while (from < 0 && errno == EINTR);
        if (from < 0) return fail(std::strerror(errno));
        // Opened without waiting for a writer; the reads still wait for what one writes.
        if (wait) ::fcntl(from, F_SETFL, ::fcntl(from, F_GETFL) & ~O_NONBLOCK);
    } else {
        struct stat st;
        if (::fstat(from, &st) != 0) return fail(std::strerror(errno));
        if (S_ISDIR(st.st_mode)) return fail(std::strerror(EISDIR));
    }
    auto closeFrom = [&] {
        if (!standardInput) ::close(from);
    };

    // Created here and nowhere else (O_EXCL), readable by this user only.
    const std::string folder = TemporaryFolder();
    std::string basis;
    const uint64_t limit = options.limit > 0 ? options.limit : SpoolLimit(folder, &basis);
    std::string pattern = folder + "/lumeko-input-XXXXXX";
    // Replaces the X's in place, so pattern is the copy's real path from here on.
    int to = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (to < 0) {
        // Saved first, because closing the input may change errno.
        int e = errno;
        closeFrom();
        return fail("cannot make a temporary file in " + folder + ": " + std::strerror(e));
    }
    ::fchmod(to, 0600);
    bool writing = false;
    int e = CopyAll(from, to, limit, writing);
    closeFrom();
    // Some file systems report a failed write only at close, so the copy counts as good only once
    // this succeeds.
    if (e == 0 && ::close(to) != 0) {
        e = errno;
        writing = true;
    } else if (e != 0) {
        ::close(to);
    }
    if (e != 0) {
        ::unlink(pattern.c_str());
        if (e == EFBIG)
            return fail("the input is longer than " + SizeText(limit) + ", the most its copy may take in " +
                        folder + (basis.empty() ? "" : " (" + basis + ")"));
        if (writing) return fail("cannot write the temporary copy " + pattern + ": " + std::strerror(e));
        return fail(std::strerror(e));
    }
    input.path_ = std::move(pattern);
    input.spooled_ = true;
    return true;
}

}  // namespace lumeko
