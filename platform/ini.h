// The read-only INI file (LUMEKO.INI) with the lookup rules of the Windows profile functions
// GetPrivateProfileStringA and GetPrivateProfileIntA. Values are CP932 bytes; a file that begins
// with a UTF-8 byte-order mark is read as UTF-8 and converted to CP932. Nothing here writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumeko {

struct IniEntry {
    std::string key;
    std::string value;   // CP932; trimmed, one pair of enclosing quotes removed
    std::string native;  // the same value as UTF-8, for native paths and commands
};

struct IniSection {
    std::string name;
    std::vector<IniEntry> entries;
};

// A parsed file: sections in file order, entries in file order.
struct IniFile {
    std::vector<IniSection> sections;
};

// Parses the bytes of a file (CP932, or UTF-8 after a byte-order mark).
IniFile ParseIni(std::string_view bytes);

// The value of `key` in `section` (both without regard to ASCII case; the first section of that
// name is searched and its first entry of that key wins), or null.
const std::string* FindIniValue(const IniFile& file, std::string_view section,
                                std::string_view key);

// The entry FindIniValue finds, or null.
const IniEntry* FindIniEntry(const IniFile& file, std::string_view section, std::string_view key);

// GetPrivateProfileStringA: copies the value, or `defaultValue` when the key is missing, into
// `buffer` cut to size - 1 bytes and NUL-terminated. Returns the number of bytes copied.
uint32_t GetPrivateProfileString(const IniFile& file, std::string_view section,
                                 std::string_view key, std::string_view defaultValue,
                                 char* buffer, uint32_t size);

// GetPrivateProfileIntA: the value as a decimal integer (leading blanks, an optional sign, then
// digits up to the first other character; text without digits gives 0), or `defaultValue` when
// the key is missing or its value empty.
int32_t GetPrivateProfileInt(const IniFile& file, std::string_view section, std::string_view key,
                             int32_t defaultValue);

class Ui;

// The largest INI file read, far above any real one: a link to a device or an endless file
// must not fill the memory.
constexpr int64_t kIniSizeLimit = 4 << 20;

// The INI file at a path, read again whenever the file changes (a missing file is an empty
// one). Cheap to ask repeatedly: each use costs one stat. Only a regular file of at most
// kIniSizeLimit bytes is read; anything else (a FIFO, a device, a folder, a file too large or
// not readable) counts as an empty file, and the user is told once, through `ui` when given.
class IniSource {
public:
    explicit IniSource(std::string path, Ui* ui = nullptr) : path_(std::move(path)), ui_(ui) {}
    const std::string& Path() const { return path_; }
    const IniFile& File();

private:
    void Skip(const std::string& reason);

    std::string path_;
    Ui* ui_ = nullptr;
    IniFile file_;
    bool loaded_ = false;
    int64_t mtimeNs_ = 0, size_ = -1, inode_ = 0;
    std::string reported_;  // the reason last told to the user, so that it is told once
};

}  // namespace lumeko
