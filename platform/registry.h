// The registry of the settings store on SQLite: a tree of keys below the application key, each
// key with typed values (dword, binary, sz) kept byte for byte. Key and value names compare
// without regard to ASCII case and keep the spelling they were created with. Every access runs
// inside a StoreTransaction, so one store operation is all or nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lumeko {

class Ui;

// The value types, numbered as the Win32 registry numbers them.
enum class RegType : uint32_t { Sz = 1, Binary = 3, Dword = 4 };

// "sz", "binary" or "dword"; "type<N>" for a number the program never writes.
std::string RegTypeName(RegType type);

// The size of the buffer a value is queried into; longer data fails with MoreData.
constexpr uint32_t kRegQuerySize = 256;

enum class RegStatus {
    Ok,
    NotFound,  // no such value, or the key is invalid
    MoreData,  // the data is longer than the buffer (nothing is copied)
    Failed,    // the database failed (locked too long, disk full, damaged)
};

// Where the registry lives and whom it tells about a damaged database. One per program (or per
// test); passed by reference to every transaction.
struct Registry {
    std::string folder;  // the configuration folder, made with mode 0700 on the first write
    std::string dbPath;  // folder + "/registry.db"
    Ui* ui = nullptr;    // receives the warnings about the database (damaged, unreadable, busy)
    int busyTimeoutMs = 5000;      // how long a transaction waits for another writer
    bool integrityChecked = false;  // the database has been checked once in this run
    bool unmovableReported = false;  // a damaged database that could not be moved was reported
    bool unavailableReported = false;  // a database that cannot be opened was reported
    bool busyReported = false;  // a read lost to a locked database was reported (until a read
                                // succeeds again)

    Registry(std::string configFolder, Ui& userInterface);
};

// One store operation's transaction. A Read transaction opens an existing database only (it
// creates neither the folder nor the file); a Write transaction makes the folder and the
// database when missing and begins with BEGIN IMMEDIATE, so that two writers never interleave.
// The destructor commits, unless Abort was called or a step failed: then everything written
// in the transaction is rolled back.
class StoreTransaction {
public:
    enum class Mode { Read, Write };

    StoreTransaction(Registry& registry, Mode mode);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    Mode GetMode() const { return mode_; }
    // A database is open and the transaction has begun.
    bool Active() const { return db_ != nullptr && !done_; }
    // A step failed; the transaction will roll back.
    bool Failed() const { return failed_; }
    // The database was locked by another process for longer than the busy timeout: what this
    // transaction read is not what the store holds.
    bool Busy() const { return busy_; }
    // Ends the transaction now: commits unless it failed or was aborted. True when committed.
    bool Commit();
    // Rolls back everything written so far; later steps do nothing.
    void Abort();

    // For the key functions below; null once a step has failed, so that nothing after a
    // failure touches the database (nor waits for its lock again).
    sqlite3* Db() const { return Active() && !failed_ ? db_ : nullptr; }
    // Records the result of an SQLite call: marks the transaction failed for an error, moves a
    // damaged database aside and tells the user once about a read lost to a lock. Returns
    // true for success codes.
    bool Check(int rc);
    // A prepared statement of the SQL text `sql` (a string that lives as long as the program,
    // told apart by its address): the one kept from an earlier use of the same text when it is
    // free, else a new one. Preparing is most of a query's cost, and one load of a style asks
    // hundreds. Null when the transaction has no database or the preparing failed. Every
    // statement goes back through Release, reset and its bindings cleared.
    sqlite3_stmt* Prepare(const char* sql);
    void Release(sqlite3_stmt* stmt);

private:
    bool Open();
    bool OpenFile(int flags);
    bool SchemaReady(bool create);
    void Close();
    void MoveAside();
    void NoteFailure(int rc);
    void ReportUnavailable(const std::string& reason);

    struct KeptStatement {
        const char* sql;
        sqlite3_stmt* stmt;
        bool inUse;
    };

    Registry& registry_;
    Mode mode_;
    sqlite3* db_ = nullptr;
    std::vector<KeptStatement> statements_;
    bool failed_ = false;
    bool busy_ = false;
    bool done_ = false;
};

// A key inside a transaction. Invalid when the key does not exist (or there is no database);
// every query through an invalid key reports NotFound and every write Failed.
struct RegKey {
    StoreTransaction* txn = nullptr;
    int64_t id = -1;  // 0 is the application key
    bool Valid() const { return txn != nullptr && id >= 0 && txn->Active(); }
};

// The application key (HKEY_CURRENT_USER\Software\Ondrilo\Lumeko); valid when the transaction
// has a database.
RegKey RegRootKey(StoreTransaction& txn);

// Opens a subkey by path ("STYLE3" or "STYLE3\Layout"; empty opens the key itself), creating
// nothing: a missing level gives an invalid key.
RegKey RegOpenKey(const RegKey& parent, std::string_view path);

// The same, creating every missing level (Write transactions only).
RegKey RegCreateKey(const RegKey& parent, std::string_view path);

// Queries a value of any type. `size` holds the buffer size on entry and the data length on
// success; MoreData when the data is longer than the buffer (with `size` set to the length).
// `type` and `data` may be null.
RegStatus RegQueryValue(const RegKey& key, std::string_view name, RegType* type, void* data,
                        uint32_t* size);

// Sets a value (creating or replacing it; a replaced value keeps its first spelling).
RegStatus RegSetValue(const RegKey& key, std::string_view name, RegType type, const void* data,
                      uint32_t size);

// The subkeys of a key (their names as created), in case-insensitive name order: the names
// compared byte by byte after ASCII letters are folded to lower case. A key name is never
// empty and never holds a backslash: rows of a database that say otherwise cannot be opened
// by a path and are left out, so that walking the tree by these names always ends.
std::vector<std::string> RegEnumKeys(const RegKey& key);

struct RegValue {
    std::string name;
    RegType type;
    std::string data;  // the exact bytes
};
// The values of a key, in the same order.
std::vector<RegValue> RegEnumValues(const RegKey& key);

// The name with ASCII letters folded to lower case: the form names are compared in.
std::string FoldRegName(std::string_view name);

}  // namespace lumeko
