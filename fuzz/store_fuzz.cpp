// A libFuzzer target over the settings store and the INI reader, without the GUI: an input is
// a LUMEKO.INI and a list of registry values written over a store that holds every value the
// program writes (or over no database at all, so that every value comes from the INI file).
// The application state, the options and styles are then loaded from it, and a loaded style
// must save and read back as it was (SaveStyle compares what it reads back with what it
// wrote). The INI bytes also go through the parser and the profile lookups directly. A style or
// options that no record wrote into and that load exactly as the store was made are not saved
// again: the start of the run saved those once and found them sound, and their save takes the
// same path every time.
//
// Input: a flags byte, a 16-bit length (little-endian) and that many INI bytes, then records
// of [what][value][length][bytes]: `value` picks one of the values the program writes (by its
// key and name), `what` the type to write it with or another name in that key.
//
// SQLite holds as much memory after an input as before it: every connection and statement the
// input opened is closed again.
//
// Each input is cheap: the databases are made once, in memory where the system has a folder
// there, each input's writes are rolled back, and SQLite runs single-threaded on memory pools
// of the run (fuzz/sqlite_memory.h) instead of a sanitized malloc for every value it binds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/default_flags.h"
#include "fuzz/sqlite_memory.h"
#include "model/app_state.h"
#include "model/style.h"
#include "platform/ini.h"
#include "platform/registry.h"
#include "platform/spooled_input.h"
#include "settings/store.h"
#include "testsupport/test_support.h"

namespace lumeko {
namespace {

struct KnownValue {
    std::string key;  // path below the application key ("" for the key itself)
    std::string name;
    RegType type;
};

struct Folders {
    std::string full;   // a store with every value the program writes
    std::string empty;  // no database: everything from the INI file
    std::vector<KnownValue> values;
    // What the full store loads as it was made: the styles of the slots written and the
    // options, and the keys that hold them. Each was saved once more as loaded, so that an
    // input that writes into none of those keys and loads the same values need not save them
    // again.
    StyleValues madeStyles[3];
    std::vector<int64_t> styleKeys[3];
    ProgramOptions madeOptions;
    std::vector<int64_t> optionKeys;
};

// The key and every key below it.
void KeyIds(const RegKey& key, std::vector<int64_t>& out) {
    if (!key.Valid()) return;
    out.push_back(key.id);
    for (const std::string& sub : RegEnumKeys(key)) KeyIds(RegOpenKey(key, sub), out);
}

bool Touched(const std::vector<int64_t>& keys, const std::vector<int64_t>& written) {
    for (int64_t id : written)
        if (std::find(keys.begin(), keys.end(), id) != keys.end()) return true;
    return false;
}

// Whether two records hold the same stored options (what SaveOptions writes).
bool SameStoredOptions(const ProgramOptions& a, const ProgramOptions& b) {
    // The fields compared below, laid out as the record lays them out.
    struct Compared {
        std::string editor;
        int32_t numbers[8];
        ToolBarFlags toolBar;
        BodyReferenceTable headerMacro;
    };
    static_assert(sizeof(ProgramOptions) == sizeof(Compared), "a new option: compare it");
    static_assert(sizeof(ToolBarFlags) == 15 * sizeof(int32_t), "a new toolbar flag: compare it");
    if (a.Editor != b.Editor || a.MaxStyleNumber != b.MaxStyleNumber ||
        a.IconStart != b.IconStart || a.DropPrint != b.DropPrint || a.ClipStart != b.ClipStart ||
        a.AutoResize != b.AutoResize || a.QuickMode != b.QuickMode ||
        a.StyleSelect != b.StyleSelect || a.Language != b.Language ||
        std::memcmp(&a.ToolBar, &b.ToolBar, sizeof a.ToolBar) != 0)
        return false;
    for (int i = 0; i < kBodyReferenceCount; ++i) {
        const BodyReference& x = a.HeaderMacro[i];
        const BodyReference& y = b.HeaderMacro[i];
        if (std::memcmp(x.Keyword, y.Keyword, sizeof x.Keyword) != 0 || x.PosKey != y.PosKey ||
            x.PosRef != y.PosRef || x.LenRef != y.LenRef || x.LSflag != y.LSflag ||
            std::memcmp(x.KeywordFull, y.KeywordFull, sizeof x.KeywordFull) != 0)
            return false;
    }
    return true;
}

void Collect(const RegKey& key, const std::string& path, std::vector<KnownValue>& out) {
    for (const RegValue& v : RegEnumValues(key)) out.push_back({path, v.name, v.type});
    for (const std::string& sub : RegEnumKeys(key))
        Collect(RegOpenKey(key, sub), path.empty() ? sub : path + "\\" + sub, out);
}

void RemoveTree(const std::string& folder) {
    for (const char* name : {"/registry.db", "/registry.db-journal", "/registry.db-wal",
                             "/registry.db-shm", "/LUMEKO.INI"})
        ::unlink((folder + name).c_str());
    ::rmdir(folder.c_str());
}

const Folders& Setup() {
    static const Folders folders = [] {
        Folders f;
        // In memory (/dev/shm) where there is such a folder: every input writes the INI file
        // and the database's journal.
        const std::string base =
            (::access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : TemporaryFolder()) +
            "/lumeko-store-fuzz-" + std::to_string(::getpid());
        f.full = base + "-full";
        f.empty = base + "-empty";
        ::mkdir(f.full.c_str(), 0700);
        ::mkdir(f.empty.c_str(), 0700);
        static std::string removeFull = f.full, removeEmpty = f.empty;
        std::atexit([] {
            RemoveTree(removeFull);
            RemoveTree(removeEmpty);
        });
        test::CountingUi ui;
        SettingsStore store(f.full, ui);
        AppState app;
        ProgramOptions options;
        for (int n = 0; n < 3; ++n) {
            Style style;
            style.work = DefaultStyleValues(n, "PDF");
            style.saved = style.work;
            if (SaveStyle(store, n, style, app, StyleLoadHooks{}) != 0) __builtin_trap();
        }
        if (SaveAppState(store, app) != 0 || SaveOptions(store, options) != 0) __builtin_trap();
        for (int n = 0; n < 3; ++n) {
            Style style;
            LoadStyle(store, n, style, app, StyleLoadHooks{});
            f.madeStyles[n] = style.work;
            if (SaveStyle(store, n, style, app, StyleLoadHooks{}) != 0 || ui.messages != 0)
                __builtin_trap();
        }
        LoadAppState(store, app, f.madeOptions);
        if (SaveOptions(store, f.madeOptions) != 0) __builtin_trap();
        StoreTransaction txn(store.registry, StoreTransaction::Mode::Read);
        for (int n = 0; n < 3; ++n) KeyIds(RegOpenKey(RegRootKey(txn), StyleKeyName(n)), f.styleKeys[n]);
        KeyIds(RegOpenKey(RegRootKey(txn), "Option"), f.optionKeys);
        if (f.styleKeys[0].empty() || f.optionKeys.empty()) __builtin_trap();
        Collect(RegRootKey(txn), "", f.values);
        if (f.values.empty()) __builtin_trap();
        return f;
    }();
    return folders;
}

// The INI file of the folder, written again for each input.
void WriteIni(const std::string& folder, const uint8_t* bytes, size_t size) {
    const std::string path = folder + "/LUMEKO.INI";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) __builtin_trap();
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n <= 0) __builtin_trap();
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return pos_ < size_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::string_view Bytes(size_t n) {
        n = std::min(n, size_ - pos_);
        std::string_view out(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// The parser and the profile lookups on the bytes alone, with section and key names taken
// from what was parsed (and a name of no section).
void ProbeIni(std::string_view bytes) {
    const IniFile file = ParseIni(bytes);
    char buffer[64];
    for (const IniSection& section : file.sections) {
        for (const IniEntry& entry : section.entries) {
            // Found in the first section of that name only, as the profile functions look.
            FindIniValue(file, section.name, entry.key);
            const uint32_t n = GetPrivateProfileString(file, section.name, entry.key, "d",
                                                       buffer, sizeof buffer);
            if (n >= sizeof buffer || buffer[n] != '\0') __builtin_trap();
            GetPrivateProfileInt(file, section.name, entry.key, -1);
        }
    }
    GetPrivateProfileString(file, "", "", "", buffer, 1);
    GetPrivateProfileInt(file, "no such section", "x", 7);
}

// One input: the INI bytes probed, written and loaded, the records written over the store, the
// values loaded and (with the database) saved back; every write rolled back at the end.
void RunInput(const Folders& folders, const uint8_t* data, size_t size) {
    Reader in(data, size);
    const uint8_t flags = in.Byte();
    const size_t iniSize = in.Byte() | (size_t{in.Byte()} << 8);
    const std::string_view ini = in.Bytes(iniSize);
    ProbeIni(ini);

    const bool withDatabase = (flags & 1) == 0;
    const std::string& folder = withDatabase ? folders.full : folders.empty;
    WriteIni(folder, reinterpret_cast<const uint8_t*>(ini.data()), ini.size());

    test::CountingUi ui;
    SettingsStore store(folder, ui);
    store.registry.integrityChecked = true;  // checked when it was made; the same every input
    store.registry.busyTimeoutMs = 0;
    // One operation around everything, rolled back at the end: the next input finds the store
    // as it was made.
    StoreOperation operation(store, withDatabase ? StoreTransaction::Mode::Write
                                                 : StoreTransaction::Mode::Read);
    std::vector<int64_t> written;  // the keys the records wrote into
    if (withDatabase) {
        RegKey root = RegRootKey(*store.active);
        while (in.More()) {
            const uint8_t what = in.Byte();
            const KnownValue& known = folders.values[in.Byte() % folders.values.size()];
            const std::string_view bytes = in.Bytes(in.Byte());
            RegKey key = RegOpenKey(root, known.key);
            std::string name = known.name;
            RegType type = known.type;
            switch (what % 8) {
                case 0: type = RegType::Dword; break;
                case 1: type = RegType::Binary; break;
                case 2: type = RegType::Sz; break;
                case 3: type = static_cast<RegType>(what >> 3); break;  // a type never written
                case 4: name = std::string(bytes.substr(0, 8)); break;  // another name
                case 5: key = RegCreateKey(root, std::string(bytes.substr(0, 12))); break;
                default: break;                                          // the same type
            }
            RegSetValue(key, name, type, bytes.data(), static_cast<uint32_t>(bytes.size()));
            written.push_back(key.id);
        }
    }

    AppState app;
    ProgramOptions options;
    LoadAppState(store, app, options);
    const int slot = (flags >> 1) % 4;  // three slots written, one never
    Style style;
    LoadStyle(store, slot, style, app, StyleLoadHooks{});
    char name[kStyleTextSize];
    char patterns[kStyleTextSize];
    ReadStyleSummary(store, slot, name, patterns);
    if (std::memchr(name, '\0', sizeof name) == nullptr) __builtin_trap();
    if (std::memchr(patterns, '\0', sizeof patterns) == nullptr) __builtin_trap();
    if (withDatabase) {
        // What was loaded saves and reads back unchanged. Values as the store was made, in keys
        // no record wrote into, take the very path their save in Setup took: most inputs
        // change other values.
        const int messages = ui.messages;
        if (slot >= 3 || Touched(folders.styleKeys[slot], written) ||
            StyleChanged(Style{style.work, folders.madeStyles[slot]})) {
            if (SaveStyle(store, slot, style, app, StyleLoadHooks{}) != 0) __builtin_trap();
            if (ui.messages != messages) __builtin_trap();
        }
        if (SaveAppState(store, app) != 0) __builtin_trap();
        if ((Touched(folders.optionKeys, written) ||
             !SameStoredOptions(options, folders.madeOptions)) &&
            SaveOptions(store, options) != 0)
            __builtin_trap();
    }
    operation.Abort();
}

}  // namespace
}  // namespace lumeko

// An INI file and a few records of a kilobyte reach every section, key and value type; each
// record is one more write.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    lumeko::fuzz::DefaultFlags(argc, argv, {"-max_len=1024"});
    lumeko::fuzz::UsePooledSqliteMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumeko;
    const Folders& folders = Setup();
    // Every connection and statement of the input is closed at its end: SQLite holds as much
    // memory afterwards as before.
    const size_t held = fuzz::SqliteBlocksInUse();
    RunInput(folders, data, size);
    if (fuzz::SqliteBlocksInUse() != held) __builtin_trap();
    return 0;
}
