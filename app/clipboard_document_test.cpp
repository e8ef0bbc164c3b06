// The clipboard document refuses a name it must not write through: another name (hard link) of
// one of the user's files, and another user's file in a shared folder; the reason names the
// file, and the file is left as it was.
#include "app/clipboard_document.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "testsupport/test_support.h"

namespace lumeko {
namespace {

// The tests read a file back through Contents and Mode to show whether WriteClipboardDocument
// touched it. Contents takes the raw bytes, and a file that cannot be opened reads as empty.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

mode_t Mode(const std::string& path) {
    // Zeroed, so a failed stat gives mode 0, which matches none of the modes expected below.
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Drops the file type bits: 0100644 becomes 0644.
    return st.st_mode & 07777;
}

TEST(ClipboardDocumentTest, AHardLinkToTheUsersFileIsRefused) {
    test::TempDir temp("lumeko-clip");
    const std::string mine = temp.Write("thesis.txt", "my work\n");
    ::chmod(mine.c_str(), 0644);
    const std::string path = ClipboardDocumentPath(temp.Path());
    ASSERT_EQ(::link(mine.c_str(), path.c_str()), 0);
    // The link count is checked before `append` is looked at, so neither the truncation nor the
    // added line feed may reach the file.
    for (bool append : {false, true}) {
        std::string why;
        EXPECT_FALSE(WriteClipboardDocument(path, "clip", append, &why));
        EXPECT_EQ(why.rfind(path + ": ", 0), 0u) << why;
        EXPECT_NE(why.find("2 names (hard links)"), std::string::npos) << why;
        EXPECT_EQ(Contents(mine), "my work\n");
        // Still 0644: the refusal comes before the fchmod to 0600.
        EXPECT_EQ(Mode(mine), 0644u);
    }
    // Once the second name is gone, the document is written as usual.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_TRUE(WriteClipboardDocument(path, "clip", false));
    EXPECT_EQ(Contents(path), "clip");
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(Contents(mine), "my work\n");
}

TEST(ClipboardDocumentTest, AnotherUsersFileIsNamedWithItsOwner) {
    const test::Unprivileged other = test::UnprivilegedUser();
    // Only root can give the file away, and root can still open it afterwards, so the refusal must
    // come from the owner check.
    if (::geteuid() != 0 || !other.available) GTEST_SKIP() << "needs root to give a file away";
    test::TempDir temp("lumeko-clip");
    const std::string path = ClipboardDocumentPath(temp.Path());
    std::ofstream(path) << "theirs";
    ASSERT_EQ(::chown(path.c_str(), other.uid, other.gid), 0);
    ::chmod(path.c_str(), 0666);
    std::string why;
    EXPECT_FALSE(WriteClipboardDocument(path, "clip", false, &why));
    EXPECT_EQ(why, path + ": it belongs to another user (uid " + std::to_string(other.uid) +
                       "); it was left as it was");
    EXPECT_EQ(Contents(path), "theirs");
    EXPECT_EQ(Mode(path), 0666u);
}

TEST(ClipboardDocumentTest, AFolderOrALinkInItsPlaceIsNamed) {
    test::TempDir temp("lumeko-clip");
    const std::string path = ClipboardDocumentPath(temp.Path());
    std::filesystem::create_directory(path);
    std::string why;
    // Opening a directory for writing already fails, before the regular file check, so only the
    // path in front of the reason is compared.
    EXPECT_FALSE(WriteClipboardDocument(path, "clip", false, &why));
    EXPECT_EQ(why.rfind(path + ": ", 0), 0u) << why;
    // The name must be free, or create_symlink throws.
    std::filesystem::remove(path);
    const std::string target = temp.Write("target", "keep");
    std::filesystem::create_symlink(target, path);
    EXPECT_FALSE(WriteClipboardDocument(path, "clip", false, &why));
    // O_NOFOLLOW makes the open itself fail on the link, so the target is never reached.
    EXPECT_EQ(why.rfind(path + ": cannot open: ", 0), 0u) << why;
    EXPECT_EQ(Contents(target), "keep");
}

}  // namespace
}  // namespace lumeko
