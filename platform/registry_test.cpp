// The SQLite registry: keys of their own, names without case, exact typed bytes, the 256-byte
// query limit, transactions, and where the folder and the database are made.
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "testsupport/test_support.h"
#include "platform/ui.h"

namespace lumeko {
namespace {

namespace fs = std::filesystem;
using Mode = StoreTransaction::Mode;

using test::CountingUi;

// Each test works on a database below its own temporary folder. Typically a Write transaction in
// an inner block fills it, the end of the block commits and closes, and a Read transaction then
// checks what reached the file. The block has to end first: the reader is a separate connection
// and sees only committed rows.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running; with an empty path the folder
        // below would start at the file system root.
        ASSERT_FALSE(tempDir.Path().empty());
        temp = tempDir.Path();
        folder = temp + "/config/Ondrilo/Lumeko";
    }

    test::TempDir tempDir{"lumeko-registry"};
    std::string temp, folder;
    CountingUi ui;
};

TEST_F(RegistryTest, ReadingCreatesNothingAndTheFirstWriteMakesTheFolderPrivate) {
    // Constructing the registry only builds its strings; the disk is first touched when a
    // transaction opens.
    Registry reg(folder, ui);
    {
        StoreTransaction txn(reg, Mode::Read);
        EXPECT_FALSE(RegRootKey(txn).Valid());
        // The invalid root key passes through RegOpenKey as another invalid key, so the query
        // returns before it uses the null pointers.
        EXPECT_EQ(RegQueryValue(RegOpenKey(RegRootKey(txn), "Option"), "Editor", nullptr,
                                nullptr, nullptr),
                  RegStatus::NotFound);
    }
    EXPECT_FALSE(fs::exists(temp + "/config"));

    {
        StoreTransaction txn(reg, Mode::Write);
        RegKey key = RegCreateKey(RegRootKey(txn), "STYLE0\\Layout");
        ASSERT_TRUE(key.Valid());
        EXPECT_TRUE(txn.Commit());
    }
    for (const std::string& dir : {temp + "/config", temp + "/config/Ondrilo", folder}) {
        struct stat st;
        ASSERT_EQ(stat(dir.c_str(), &st), 0) << dir;
        // The mask drops the file type bits of st_mode and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
    EXPECT_TRUE(fs::exists(folder + "/registry.db"));
}

TEST_F(RegistryTest, KeysExistOnTheirOwnAndNamesIgnoreCaseButKeepTheirSpelling) {
    Registry reg(folder, ui);
    {
        StoreTransaction txn(reg, Mode::Write);
        RegKey style = RegCreateKey(RegRootKey(txn), "STYLE3");
        ASSERT_TRUE(RegCreateKey(style, "HeaderFont").Valid());
        uint32_t one = 1;
        // The size 2 counts the letter and its terminating NUL; the store adds no terminator of
        // its own.
        EXPECT_EQ(RegSetValue(style, "StyleName", RegType::Sz, "a", 2), RegStatus::Ok);
        // The same name in other letters replaces the value, not its spelling.
        EXPECT_EQ(RegSetValue(style, "STYLENAME", RegType::Dword, &one, 4), RegStatus::Ok);
        // The walk looks up the folded name "style3" under the same parent, finds the existing row
        // and inserts nothing.
        EXPECT_EQ(RegCreateKey(RegRootKey(txn), "style3").id, style.id);
    }
    StoreTransaction txn(reg, Mode::Read);
    RegKey root = RegRootKey(txn);
    RegKey font = RegOpenKey(root, "Style3\\headerfont");
    EXPECT_TRUE(font.Valid());  // created without values, it still opens
    EXPECT_TRUE(RegEnumValues(font).empty());
    EXPECT_FALSE(RegOpenKey(root, "STYLE3\\TextFont").Valid());
    // HeaderFont exists, but only below STYLE3: the parent id is part of each lookup, so the walk
    // stops at the missing STYLE4.
    EXPECT_FALSE(RegOpenKey(root, "STYLE4\\HeaderFont").Valid());
    EXPECT_EQ(RegEnumKeys(root), std::vector<std::string>{"STYLE3"});
    std::vector<RegValue> values = RegEnumValues(RegOpenKey(root, "STYLE3"));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, "StyleName");
    EXPECT_EQ(values[0].type, RegType::Dword);
    // The bytes of the integer 1 as a little-endian machine holds them, since values are stored
    // without conversion. The length 4 keeps the string from ending at the first NUL.
    EXPECT_EQ(values[0].data, std::string("\x01\x00\x00\x00", 4));
}

TEST_F(RegistryTest, ValuesKeepTypeAndExactBytesUpToTheQueryLimit) {
    Registry reg(folder, ui);
    const std::string binary("\x00\xff\x10\x00", 4);
    const std::string sz128 = std::string("abc") + std::string(125, '\0');
    // One byte more than kRegQuerySize; "Full" below stores the first 256 bytes and "Long" all
    // 257.
    const std::string long257(257, 'x');
    {
        StoreTransaction txn(reg, Mode::Write);
        RegKey key = RegCreateKey(RegRootKey(txn), "K");
        RegSetValue(key, "Bin", RegType::Binary, binary.data(), 4);
        RegSetValue(key, "Text", RegType::Sz, sz128.data(), 128);
        // A null pointer with size 0 is bound as an empty blob; an SQL NULL would break the NOT
        // NULL rule of the data column.
        RegSetValue(key, "Empty", RegType::Binary, nullptr, 0);
        RegSetValue(key, "Full", RegType::Sz, long257.data(), 256);
        RegSetValue(key, "Long", RegType::Sz, long257.data(), 257);
    }
    StoreTransaction txn(reg, Mode::Read);
    RegKey key = RegOpenKey(RegRootKey(txn), "k");
    struct Case {
        const char* name;
        RegType type;
        std::string data;
    } cases[] = {{"bin", RegType::Binary, binary},
                 {"TEXT", RegType::Sz, sz128},
                 {"Empty", RegType::Binary, ""},
                 {"Full", RegType::Sz, long257.substr(0, 256)}};
    for (const Case& c : cases) {
        char buf[kRegQuerySize];
        // The query overwrites size with the data length, so it must be set to the capacity again
        // for each case.
        uint32_t size = sizeof buf;
        RegType type{};
        ASSERT_EQ(RegQueryValue(key, c.name, &type, buf, &size), RegStatus::Ok) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(std::string(buf, size), c.data) << c.name;
    }
    char buf[kRegQuerySize];
    uint32_t size = sizeof buf;
    // 257 > 256, so nothing is copied, but size is set before that check and tells the caller how
    // much room is needed.
    EXPECT_EQ(RegQueryValue(key, "Long", nullptr, buf, &size), RegStatus::MoreData);
    EXPECT_EQ(size, 257u);
    size = sizeof buf;
    EXPECT_EQ(RegQueryValue(key, "Missing", nullptr, buf, &size), RegStatus::NotFound);
}

TEST_F(RegistryTest, AnAbortedTransactionLeavesNothingBehind) {
    Registry reg(folder, ui);
    {
        StoreTransaction txn(reg, Mode::Write);
        RegSetValue(RegCreateKey(RegRootKey(txn), "Option"), "Editor", RegType::Sz, "vi", 3);
    }
    {
        StoreTransaction txn(reg, Mode::Write);
        RegKey key = RegCreateKey(RegRootKey(txn), "Option");
        RegSetValue(key, "Editor", RegType::Sz, "emacs", 6);
        RegCreateKey(RegRootKey(txn), "STYLE9");
        // Abort marks the transaction failed before it calls Commit, which therefore rolls back
        // and closes the database.
        txn.Abort();
        EXPECT_FALSE(txn.Commit());
        // The key still points at the transaction, but that is no longer active, so the write is
        // refused before any SQL runs.
        EXPECT_EQ(RegSetValue(key, "Editor", RegType::Sz, "ed", 3), RegStatus::Failed);
    }
    StoreTransaction txn(reg, Mode::Read);
    char buf[kRegQuerySize];
    uint32_t size = sizeof buf;
    ASSERT_EQ(RegQueryValue(RegOpenKey(RegRootKey(txn), "Option"), "Editor", nullptr, buf, &size),
              RegStatus::Ok);
    EXPECT_STREQ(buf, "vi");
    EXPECT_FALSE(RegOpenKey(RegRootKey(txn), "STYLE9").Valid());
}

TEST_F(RegistryTest, KeysAndValuesEnumerateInCaseInsensitiveOrder) {
    Registry reg(folder, ui);
    {
        StoreTransaction txn(reg, Mode::Write);
        RegKey root = RegRootKey(txn);
        for (const char* name : {"b", "STYLE10", "a", "Style1", "C"}) {
            RegCreateKey(root, name);
            RegSetValue(root, name, RegType::Sz, "", 1);
        }
    }
    StoreTransaction txn(reg, Mode::Read);
    // Folded, "style1" is a prefix of "style10" and comes first. Comparing the raw bytes would
    // give C, STYLE10, Style1, a, b.
    const std::vector<std::string> expected = {"a", "b", "C", "Style1", "STYLE10"};
    EXPECT_EQ(RegEnumKeys(RegRootKey(txn)), expected);
    std::vector<std::string> names;
    for (const RegValue& v : RegEnumValues(RegRootKey(txn))) names.push_back(v.name);
    EXPECT_EQ(names, expected);
}

// Rows a damaged or foreign-written database may hold: names a path cannot reach, and keys
// that claim to be their own parent or the application key.
TEST_F(RegistryTest, KeyNamesAreNeverEmptyNorHoldTheSeparatorAndTheTreeEnds) {
    Registry reg(folder, ui);
    {
        StoreTransaction txn(reg, Mode::Write);
        // In the fresh table Good gets id 1, which row 104 below names as its parent.
        ASSERT_TRUE(RegCreateKey(RegRootKey(txn), "Good\\Inner").Valid());
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder + "/registry.db").c_str(), &db), SQLITE_OK);
        // A direct connection is needed because RegCreateKey skips empty parts and splits at
        // backslashes. The casts matter: the store binds names as blobs, and in SQLite a text
        // value never equals a blob.
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO reg_key(id, parent, name, fold) VALUES"
                               " (100, 0, x'', x''),"
                               " (101, 0, CAST('Good\\Inner' AS BLOB), CAST('good\\inner' AS BLOB)),"
                               " (102, 0, CAST('\\' AS BLOB), CAST('\\' AS BLOB)),"
                               " (0, 0, CAST('Self' AS BLOB), CAST('self' AS BLOB)),"
                               " (103, 103, CAST('Loop' AS BLOB), CAST('loop' AS BLOB)),"
                               " (104, 1, x'', x'')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    StoreTransaction txn(reg, Mode::Read);
    RegKey root = RegRootKey(txn);
    EXPECT_EQ(RegEnumKeys(root), std::vector<std::string>{"Good"});
    // The folded name matches the planted row, but the lookup also demands id > 0.
    EXPECT_FALSE(RegOpenKey(root, "Self").Valid());
    // Walking the tree by the names it lists visits each key once and ends.
    std::vector<std::string> seen;
    std::function<void(const RegKey&, const std::string&, int)> walk =
        [&](const RegKey& key, const std::string& path, int depth) {
            // These limits make a looping tree fail the comparison below instead of recursing
            // without end.
            if (depth > 8 || seen.size() > 20) return;
            for (const std::string& name : RegEnumKeys(key)) {
                seen.push_back(path + name);
                walk(RegOpenKey(key, name), path + name + "\\", depth + 1);
            }
        };
    walk(root, "", 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"Good", "Good\\Inner"}));
}

}  // namespace
}  // namespace lumeko

#include "platform/config_dir.h"

namespace lumeko {
namespace {

TEST(ConfigDir, LumekoHomeThenXdgThenHome) {
    EXPECT_EQ(ConfigDirFrom("/h", "/x", "/home/u"), "/h");
    EXPECT_EQ(ConfigDirFrom("", "/x", "/home/u"), "/x/Ondrilo/Lumeko");
    // An XDG value that is not an absolute path is passed over, just like a null one.
    EXPECT_EQ(ConfigDirFrom(nullptr, "relative", "/home/u"), "/home/u/.config/Ondrilo/Lumeko");
    EXPECT_EQ(ConfigDirFrom(nullptr, nullptr, "/home/u"), "/home/u/.config/Ondrilo/Lumeko");
    // With an empty folder the Registry's dbPath is empty too, and a transaction then opens no
    // database.
    EXPECT_EQ(ConfigDirFrom(nullptr, nullptr, nullptr), "");
}

}  // namespace
}  // namespace lumeko
