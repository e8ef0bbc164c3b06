// Reading LUMEKO.INI as the Windows profile functions do.
#include "platform/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ascii.h"
#include "platform/codec.h"
#include "platform/ui.h"

namespace lumeko {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

IniFile ParseIni(std::string_view bytes) {
    // The structure ([, ], =, quotes) is ASCII, so both encodings parse alike; the values are
    // then kept both as CP932 and as UTF-8 from the file's own bytes.
    const bool utf8 = bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0;
    if (utf8) bytes.remove_prefix(3);
    auto cp932 = [utf8](std::string_view s) { return utf8 ? Utf8ToCp932(s) : std::string(s); };
    IniFile file;
    IniSection* current = nullptr;
    while (!bytes.empty()) {
        size_t end = bytes.find_first_of("\r\n");
        std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        line = Trim(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // The name runs to the closing bracket; a line without one names the rest.
            size_t close = line.find(']');
            std::string_view name = line.substr(1, close == std::string_view::npos
                                                        ? std::string_view::npos
                                                        : close - 1);
            file.sections.push_back({cp932(Trim(name)), {}});
            current = &file.sections.back();
            continue;
        }
        if (current == nullptr) continue;  // entries before the first section belong nowhere
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = Trim(line.substr(0, eq));
        std::string_view value = Trim(line.substr(eq + 1));
        // A value enclosed in a matching pair of quotes loses them.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        current->entries.push_back({cp932(key), cp932(value),
                                    utf8 ? std::string(value) : Cp932ToUtf8(value)});
    }
    return file;
}

const std::string* FindIniValue(const IniFile& file, std::string_view section,
                                std::string_view key) {
    const IniEntry* e = FindIniEntry(file, section, key);
    return e ? &e->value : nullptr;
}

const IniEntry* FindIniEntry(const IniFile& file, std::string_view section,
                             std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    for (const IniSection& s : file.sections) {
        if (!SameNameIgnoringCase(s.name, section)) continue;
        // Only the first section of a name is searched, as Windows does.
        for (const IniEntry& e : s.entries)
            if (SameNameIgnoringCase(e.key, key)) return &e;
        return nullptr;
    }
    return nullptr;
}

uint32_t GetPrivateProfileString(const IniFile& file, std::string_view section,
                                 std::string_view key, std::string_view defaultValue,
                                 char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return 0;
    const std::string* value = FindIniValue(file, section, key);
    std::string_view text = value ? std::string_view(*value) : defaultValue;
    size_t n = std::min<size_t>(text.size(), size - 1);
    if (n > 0) std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<uint32_t>(n);
}

int32_t GetPrivateProfileInt(const IniFile& file, std::string_view section, std::string_view key,
                             int32_t defaultValue) {
    const std::string* value = FindIniValue(file, section, key);
    if (value == nullptr || value->empty()) return defaultValue;
    // Windows reads the value into a small buffer first, so only its start counts.
    std::string_view s = std::string_view(*value).substr(0, 29);
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Decimal only: "0x1F" reads as 0, as the store's values are written in decimal.
    uint32_t result = 0;  // wraps like the 32-bit original
    for (char c : s) {
        if (c < '0' || c > '9') break;
        result = result * 10 + static_cast<unsigned>(c - '0');
    }
    if (negative) result = 0u - result;
    return static_cast<int32_t>(result);
}

const IniFile& IniSource::File() {
    struct stat st;
    if (stat(path_.c_str(), &st) != 0) {
        const int error = errno;
        file_ = IniFile{};
        loaded_ = false;
        size_ = -1;
        if (error != ENOENT && error != ENOTDIR) Skip(std::strerror(error));
        else reported_.clear();  // no file is the usual case, and nothing to tell
        return file_;
    }
    int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (loaded_ && mtime == mtimeNs_ && st.st_size == size_ &&
        static_cast<int64_t>(st.st_ino) == inode_)
        return file_;
    file_ = IniFile{};
    loaded_ = false;
    size_ = -1;
    // Opening a FIFO would wait for a writer, and a device may never end: only a regular file
    // is opened, without waiting, and checked again once open.
    if (!S_ISREG(st.st_mode)) {
        Skip(S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
        return file_;
    }
    if (st.st_size > kIniSizeLimit) {
        Skip("larger than " + std::to_string(kIniSizeLimit >> 20) + " MB");
        return file_;
    }
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        Skip(std::strerror(errno));
        return file_;
    }
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        Skip("not a regular file");
        return file_;
    }
    // Read to the end or one byte past the limit, whichever comes first: a file that grows
    // while it is read is held to the same bound.
    std::string bytes;
    bytes.resize(static_cast<size_t>(std::min<int64_t>(opened.st_size, kIniSizeLimit)) + 1);
    size_t have = 0;
    int readError = 0;
    while (have < static_cast<size_t>(kIniSizeLimit) + 1) {
        if (have == bytes.size()) bytes.resize(std::min<size_t>(bytes.size() * 2, kIniSizeLimit + 1));
        ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readError = errno;
        if (n <= 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    if (readError != 0) {
        Skip(std::strerror(readError));
        return file_;
    }
    if (have > static_cast<size_t>(kIniSizeLimit)) {
        Skip("larger than " + std::to_string(kIniSizeLimit >> 20) + " MB");
        return file_;
    }
    bytes.resize(have);
    file_ = ParseIni(bytes);
    loaded_ = true;
    reported_.clear();
    mtimeNs_ = static_cast<int64_t>(opened.st_mtim.tv_sec) * 1000000000 + opened.st_mtim.tv_nsec;
    size_ = opened.st_size;
    inode_ = static_cast<int64_t>(opened.st_ino);
    return file_;
}

void IniSource::Skip(const std::string& reason) {
    if (reason == reported_) return;
    reported_ = reason;
    if (ui_ == nullptr) return;
    ShowError(*ui_, Utf8ToCp932(FillIn(UiText("lumeko::Settings", "%1 を読めません (%2)。\nこのファイルの設定は使わずに続けます。"),
                                       {path_, reason})));
}

}  // namespace lumeko
