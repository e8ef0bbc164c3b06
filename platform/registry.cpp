// The SQLite registry: keys and typed values in two tables, one transaction per store operation,
// and a damaged database moved aside (never deleted) so that the program goes on without it.
#include "platform/registry.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/ascii.h"
#include "platform/codec.h"
#include "platform/config_dir.h"
#include "platform/ui.h"

namespace lumeko {

namespace {

// Identifies our databases ("LMKR"), so that a foreign SQLite file is not taken for one.
constexpr int kApplicationId = 0x4C4D4B52;

const char kSchema[] =
    "CREATE TABLE reg_key("
    "  id INTEGER PRIMARY KEY,"
    "  parent INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  fold BLOB NOT NULL,"
    "  UNIQUE(parent, fold));"
    "CREATE TABLE reg_value("
    "  key INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  fold BLOB NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY(key, fold)) WITHOUT ROWID;"
    "PRAGMA application_id = 1280133970;"
    "PRAGMA user_version = 1;";
static_assert(kApplicationId == 1280133970);

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Something stands at the database's path that can never be opened as one: a folder, a
// device or a dangling link. A regular file this user may not read is not in this class: it
// may be a good database, and it stays where it is.
// `st` is what lstat() found there: only a link needs a second look, at what it points to.
bool Unopenable(const std::string& path, const struct stat& st) {
    if (!S_ISLNK(st.st_mode)) return !S_ISREG(st.st_mode);
    struct stat target;
    if (stat(path.c_str(), &target) != 0) return true;  // dangling link
    return !S_ISREG(target.st_mode);
}

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A prepared statement, finalized when it goes out of scope.
class Stmt {
public:
    Stmt(StoreTransaction& txn, const char* sql) : txn_(txn), stmt_(txn.Prepare(sql)) {}
    ~Stmt() {
        if (stmt_) txn_.Release(stmt_);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    Stmt& Blob(int i, const void* data, size_t size) {
        if (stmt_) sqlite3_bind_blob(stmt_, i, size ? data : "", static_cast<int>(size),
                                     SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Text(int i, std::string_view s) { return Blob(i, s.data(), s.size()); }
    Stmt& Int(int i, int64_t v) {
        if (stmt_) sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    // True for a row; false at the end or on an error (which the transaction records).
    bool Step() {
        if (!stmt_) return false;
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) txn_.Check(rc);
        return false;
    }
    // Runs a statement that returns no rows; true on success.
    bool Run() {
        if (!stmt_) return false;
        int rc = sqlite3_step(stmt_);
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? true : txn_.Check(rc);
    }
    int64_t ColumnInt(int i) { return sqlite3_column_int64(stmt_, i); }
    std::string ColumnBytes(int i) {
        const void* p = sqlite3_column_blob(stmt_, i);
        int n = sqlite3_column_bytes(stmt_, i);
        return p && n > 0 ? std::string(static_cast<const char*>(p), n) : std::string();
    }

private:
    StoreTransaction& txn_;
    sqlite3_stmt* stmt_ = nullptr;
};

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

}  // namespace

std::string RegTypeName(RegType type) {
    switch (type) {
        case RegType::Sz: return "sz";
        case RegType::Binary: return "binary";
        case RegType::Dword: return "dword";
    }
    return "type" + std::to_string(static_cast<uint32_t>(type));
}

std::string FoldRegName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
    return out;
}

Registry::Registry(std::string configFolder, Ui& userInterface)
    : folder(std::move(configFolder)),
      dbPath(folder.empty() ? std::string() : folder + "/registry.db"),
      ui(&userInterface) {}

// ---- StoreTransaction -----------------------------------------------------------------------

StoreTransaction::StoreTransaction(Registry& registry, Mode mode)
    : registry_(registry), mode_(mode) {
    if (!Open() && mode_ == Mode::Write) failed_ = true;
}

StoreTransaction::~StoreTransaction() { Commit(); }

bool StoreTransaction::OpenFile(int flags) {
    if (sqlite3_open_v2(registry_.dbPath.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        Close();
        return false;
    }
    sqlite3_busy_timeout(db_, registry_.busyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    return true;
}

bool StoreTransaction::Open() {
    if (registry_.dbPath.empty()) return false;
    // Two tries: a damaged file found on the first is moved aside, and a write then starts a
    // fresh database.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool created = false;
        struct stat st;
        bool exists = lstat(registry_.dbPath.c_str(), &st) == 0;
        if (!exists && errno != ENOENT) {
            // The folder itself cannot be searched: nothing there is damaged.
            ReportUnavailable(std::strerror(errno));
            return false;
        }
        if (exists && Unopenable(registry_.dbPath, st)) {
            MoveAside();
            continue;
        }
        if (exists) {
            // A file this user may not read is somebody's settings, not damage: it is left where
            // it is, and this run goes without it (writing nothing over it).
            int fd = ::open(registry_.dbPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0) {
                ReportUnavailable(std::strerror(errno));
                return false;
            }
            ::close(fd);
        }
        if (mode_ == Mode::Read) {
            if (!exists) return false;
            if (!OpenFile(SQLITE_OPEN_READWRITE) && !OpenFile(SQLITE_OPEN_READONLY)) {
                ReportUnavailable(sqlite3_errstr(SQLITE_CANTOPEN));
                return false;
            }
        } else {
            if (!EnsureConfigDir(registry_.folder)) return false;
            created = !Exists(registry_.dbPath);
            if (!OpenFile(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return false;
            if (created) chmod(registry_.dbPath.c_str(), 0600);
        }
        failed_ = false;
        if (!registry_.integrityChecked && !created) {
            // Once per run, the full check (the database is small): a file that is not a
            // database, damaged pages, and indexes or rows that disagree with their tables are
            // all found here rather than in the middle of an operation, where a save could
            // report success over them.
            sqlite3_stmt* stmt = nullptr;
            int rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(1)", -1, &stmt, nullptr);
            bool ok = false;
            if (rc == SQLITE_OK) {
                rc = sqlite3_step(stmt);
                if (rc == SQLITE_ROW) {
                    const unsigned char* text = sqlite3_column_text(stmt, 0);
                    ok = text && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0;
                    if (!ok) rc = SQLITE_CORRUPT;
                }
            }
            if (stmt) sqlite3_finalize(stmt);
            if (!ok) {
                if (IsDamage(rc)) {
                    MoveAside();
                    continue;
                }
                NoteFailure(rc);  // busy or unreadable: this operation goes without the database
                Close();
                return false;
            }
            registry_.integrityChecked = true;
        }
        const char* begin = mode_ == Mode::Write ? "BEGIN IMMEDIATE" : "BEGIN";
        int rc = sqlite3_exec(db_, begin, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (IsDamage(rc)) {
                MoveAside();
                continue;
            }
            NoteFailure(rc);
            Close();
            return false;
        }
        if (!SchemaReady(mode_ == Mode::Write)) {
            if (db_ == nullptr) continue;  // moved aside
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            Close();
            return false;
        }
        if (mode_ == Mode::Read) registry_.busyReported = false;  // the lock has gone
        return true;
    }
    return false;
}

bool StoreTransaction::SchemaReady(bool create) {
    sqlite3_stmt* stmt = nullptr;
    int ours = 0, others = 0;
    int rc = sqlite3_prepare_v2(
        db_, "SELECT name IN ('reg_key', 'reg_value') FROM sqlite_master WHERE type = 'table'",
        -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) (sqlite3_column_int(stmt, 0) ? ours : others)++;
    }
    if (stmt) sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        if (IsDamage(rc)) MoveAside();
        else NoteFailure(rc);
        return false;
    }
    if (ours == 2) return true;
    if (ours == 0 && others == 0) {
        // An empty file: a read finds no keys; a write lays out the tables.
        if (!create) return false;
        return sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Some other program's database, or ours with a table missing: not usable as a store.
    MoveAside();
    return false;
}

bool StoreTransaction::Check(int rc) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return true;
    failed_ = true;
    if (IsDamage(rc)) MoveAside();
    else NoteFailure(rc);
    return false;
}

void StoreTransaction::NoteFailure(int rc) {
    if (!IsBusy(rc)) {
        // Not damage and not a lock: the database exists but cannot be used (permissions, a
        // read-only file or folder, an I/O error). It is left alone.
        switch (rc & 0xff) {
            case SQLITE_CANTOPEN:
            case SQLITE_PERM:
            case SQLITE_AUTH:
            case SQLITE_READONLY:
            case SQLITE_IOERR: ReportUnavailable(sqlite3_errstr(rc)); break;
            default: break;  // a full disk and the like fail the one operation only
        }
        return;
    }
    busy_ = true;
    // A write lost to a lock is reported by the operation that wanted it; a read is reported
    // here, because what it returns are defaults that must not be taken for the saved values.
    if (mode_ != Mode::Read || registry_.busyReported || registry_.ui == nullptr) return;
    registry_.busyReported = true;
    ShowError(*registry_.ui,
              Utf8ToCp932(FillIn(UiText("lumeko::Settings",
                                        "設定データベース %1 は他のプログラムが使用中のため、保存された設定を読めませんでした。\n"
                                        "LUMEKO.INI と既定の設定で続けます。"),
                                 {registry_.dbPath})));
}

void StoreTransaction::ReportUnavailable(const std::string& reason) {
    if (registry_.ui == nullptr || registry_.unavailableReported) return;
    registry_.unavailableReported = true;
    ShowError(*registry_.ui,
              Utf8ToCp932(FillIn(UiText("lumeko::Settings",
                                        "設定データベース %1 を開けません (%2)。\n"
                                        "LUMEKO.INI と既定の設定で続け、データベースには書き込みません。"),
                                 {registry_.dbPath, reason})));
}

bool StoreTransaction::Commit() {
    if (done_) return !failed_;
    done_ = true;
    if (db_ == nullptr) return !failed_;
    if (!failed_) {
        int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            failed_ = true;
            if (IsDamage(rc)) {
                MoveAside();
                return false;
            }
        }
    }
    if (failed_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    Close();
    return !failed_;
}

void StoreTransaction::Abort() {
    failed_ = true;
    Commit();
}

sqlite3_stmt* StoreTransaction::Prepare(const char* sql) {
    sqlite3* db = Db();
    if (!db) return nullptr;
    bool kept = false;
    for (KeptStatement& k : statements_) {
        if (k.sql != sql) continue;
        kept = true;
        if (k.inUse) break;  // in use further up (a nested query): a statement of its own
        k.inUse = true;
        return k.stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    if (!Check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr))) {
        if (stmt) sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!kept) statements_.push_back({sql, stmt, true});
    return stmt;
}

void StoreTransaction::Release(sqlite3_stmt* stmt) {
    for (auto k = statements_.begin(); k != statements_.end(); ++k) {
        if (k->stmt != stmt) continue;
        if (k->sql) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            k->inUse = false;
        } else {
            // Its database was closed while the statement was in use.
            sqlite3_finalize(stmt);
            statements_.erase(k);
        }
        return;
    }
    sqlite3_finalize(stmt);
}

void StoreTransaction::Close() {
    // A statement still in use is finalized when it is released; the connection closes once
    // the last one is (sqlite3_close_v2).
    for (auto k = statements_.begin(); k != statements_.end();) {
        if (k->inUse) {
            k->sql = nullptr;  // never handed out again, even by a database opened later
            ++k;
            continue;
        }
        sqlite3_finalize(k->stmt);
        k = statements_.erase(k);
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void StoreTransaction::MoveAside() {
    // Nothing of the damaged file is read again: close it, then rename it and its journal
    // together, so that a fresh database never picks up the old journal.
    Close();
    failed_ = true;
    const std::string base = registry_.dbPath + ".damaged-" + Timestamp();
    std::string target = base;
    for (int n = 2; Exists(target); ++n) target = base + "-" + std::to_string(n);
    if (std::rename(registry_.dbPath.c_str(), target.c_str()) != 0) {
        if (errno == ENOENT) return;  // another process moved it first and told its user
        // It stays where it is; say so once, and work without it.
        if (registry_.ui && !registry_.unmovableReported) {
            registry_.unmovableReported = true;
            ShowError(*registry_.ui,
                      Utf8ToCp932(FillIn(UiText("lumeko::Settings",
                                                "設定データベース %1 が壊れていますが、移すことができません。\n"
                                                "LUMEKO.INI と既定の設定で続けます。"),
                                         {registry_.dbPath})));
        }
        return;
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::string from = registry_.dbPath + suffix;
        if (Exists(from)) std::rename(from.c_str(), (target + suffix).c_str());
    }
    if (registry_.ui) {
        ShowError(*registry_.ui,
                  Utf8ToCp932(FillIn(UiText("lumeko::Settings",
                                            "設定データベース %1 が壊れているため、%2 に移しました。\n"
                                            "LUMEKO.INI と既定の設定で続けます。"),
                                     {registry_.dbPath, target})));
    }
}

// ---- Keys and values ----------------------------------------------------------------------

RegKey RegRootKey(StoreTransaction& txn) {
    if (!txn.Active()) return {};
    return RegKey{&txn, 0};
}

namespace {

// Walks a backslash-separated path; `create` makes missing levels.
RegKey WalkKey(const RegKey& parent, std::string_view path, bool create) {
    if (!parent.Valid()) return {};
    StoreTransaction& txn = *parent.txn;
    if (create && txn.GetMode() != StoreTransaction::Mode::Write) return {};
    int64_t id = parent.id;
    while (!path.empty()) {
        size_t sep = path.find('\\');
        std::string_view part = path.substr(0, sep);
        path = sep == std::string_view::npos ? std::string_view() : path.substr(sep + 1);
        if (part.empty()) continue;
        std::string fold = FoldRegName(part);
        int64_t child = -1;
        {
            // Id 0 is the application key itself: a row claiming it would make a loop.
            Stmt q(txn, "SELECT id FROM reg_key WHERE parent = ? AND fold = ? AND id > 0");
            q.Int(1, id).Text(2, fold);
            if (q.Step()) child = q.ColumnInt(0);
        }
        if (child < 0) {
            if (!create || txn.Failed()) return {};
            Stmt ins(txn, "INSERT INTO reg_key(parent, name, fold) VALUES(?, ?, ?)");
            ins.Int(1, id).Text(2, part).Text(3, fold);
            if (!ins.Run() || !txn.Db()) return {};
            child = sqlite3_last_insert_rowid(txn.Db());
        }
        id = child;
    }
    return RegKey{&txn, id};
}

}  // namespace

RegKey RegOpenKey(const RegKey& parent, std::string_view path) {
    return WalkKey(parent, path, false);
}

RegKey RegCreateKey(const RegKey& parent, std::string_view path) {
    return WalkKey(parent, path, true);
}

RegStatus RegQueryValue(const RegKey& key, std::string_view name, RegType* type, void* data,
                        uint32_t* size) {
    if (!key.Valid()) return RegStatus::NotFound;
    Stmt q(*key.txn, "SELECT type, data FROM reg_value WHERE key = ? AND fold = ?");
    q.Int(1, key.id).Text(2, FoldRegName(name));
    if (!q.Step()) return key.txn->Failed() ? RegStatus::Failed : RegStatus::NotFound;
    if (type) *type = static_cast<RegType>(q.ColumnInt(0));
    std::string bytes = q.ColumnBytes(1);
    uint32_t capacity = size ? *size : 0;
    if (size) *size = static_cast<uint32_t>(bytes.size());
    if (data == nullptr) return RegStatus::Ok;
    if (bytes.size() > capacity) return RegStatus::MoreData;
    std::memcpy(data, bytes.data(), bytes.size());
    return RegStatus::Ok;
}

RegStatus RegSetValue(const RegKey& key, std::string_view name, RegType type, const void* data,
                      uint32_t size) {
    if (!key.Valid() || key.txn->GetMode() != StoreTransaction::Mode::Write)
        return RegStatus::Failed;
    if (key.txn->Failed()) return RegStatus::Failed;
    Stmt s(*key.txn,
           "INSERT INTO reg_value(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?) "
           "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    s.Int(1, key.id).Text(2, name).Text(3, FoldRegName(name)).Int(4, static_cast<int64_t>(type));
    s.Blob(5, data, size);
    return s.Run() ? RegStatus::Ok : RegStatus::Failed;
}

std::vector<std::string> RegEnumKeys(const RegKey& key) {
    std::vector<std::string> names;
    if (!key.Valid()) return names;
    Stmt q(*key.txn,
           "SELECT name FROM reg_key WHERE parent = ? AND id > 0 AND id <> parent ORDER BY fold");
    q.Int(1, key.id);
    while (q.Step()) {
        std::string name = q.ColumnBytes(0);
        // Only names a path can reach: RegOpenKey skips empty parts and splits at backslashes,
        // so such a name would open some other key (an empty one, the key itself).
        if (name.empty() || name.find('\\') != std::string::npos) continue;
        names.push_back(std::move(name));
    }
    return names;
}

std::vector<RegValue> RegEnumValues(const RegKey& key) {
    std::vector<RegValue> values;
    if (!key.Valid()) return values;
    Stmt q(*key.txn, "SELECT name, type, data FROM reg_value WHERE key = ? ORDER BY fold");
    q.Int(1, key.id);
    while (q.Step())
        values.push_back({q.ColumnBytes(0), static_cast<RegType>(q.ColumnInt(1)), q.ColumnBytes(2)});
    return values;
}

}  // namespace lumeko
