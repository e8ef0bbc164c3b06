// The file a print job for a queue is written into, and the job files earlier runs left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/printers.h"
#include "testsupport/test_support.h"

namespace lumeko {
namespace {

namespace fs = std::filesystem;

// Sets the file's times `age` seconds back.
void Age(const std::string& path, time_t age) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - age;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

size_t Entries(const std::string& folder) {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

// The job file has no name: however the program ends, nothing of it stays in the folder.
TEST(JobSpool, TheJobFileHasNoNameInTheTemporaryFolder) {
    test::TempDir temp("lumeko-spool");
    const char* before = std::getenv("TEMP");
    const std::string saved = before ? before : "";
    ::setenv("TEMP", temp.Path().c_str(), 1);
    std::string error;
    const int fd = OpenJobSpool(&error);
    if (before) ::setenv("TEMP", saved.c_str(), 1); else ::unsetenv("TEMP");
    ASSERT_GE(fd, 0) << error;
    ASSERT_EQ(::write(fd, "%PDF-", 5), 5);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Entries(temp.Path()), 0u);
    ::close(fd);

    // A folder that cannot hold it gives the reason.
    ::setenv("TEMP", (temp.Path() + "/missing").c_str(), 1);
    error.clear();
    EXPECT_LT(OpenJobSpool(&error), 0);
    if (before) ::setenv("TEMP", saved.c_str(), 1); else ::unsetenv("TEMP");
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(JobSpool, LeftoversOfEarlierRunsGoOthersStay) {
    test::TempDir temp("lumeko-spool");
    test::TempDir other("lumeko-spool2");
    struct Case {
        std::string name;
        time_t age;
        bool removed;
    };
    const Case cases[] = {
        {"lumeko-job-a1B2c3.prn", 3600, true},    // an hour old
        {"lumeko-job-Zz0099.prn", 6 * 60, true},  // just settled
        {"lumeko-job-q7w8e9.prn", 10, false},     // closed a moment ago: may be on its way
        {"lumeko-job-abc.prn", 3600, false},      // not a name the program makes
        {"lumeko-job-a1b2c3.pdf", 3600, false},
        {"lumeko-job-a1b2c3.prn.txt", 3600, false},
        {"lumeko-job-a-b2c3.prn", 3600, false},
        {"my-lumeko-job-a1b2c3.prn", 3600, false},
    };
    for (const Case& c : cases) {
        temp.Write(c.name, "%PDF-");
        Age(temp.Path() + "/" + c.name, c.age);
    }
    // Held open by a process (a job being written): stays.
    const std::string open = temp.Write("lumeko-job-OPEN00.prn", "%PDF-");
    Age(open, 3600);
    const int held = ::open(open.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A folder and a symbolic link of that name: not job files.
    fs::create_directory(temp.Path() + "/lumeko-job-folder.prn");
    fs::create_directory(temp.Path() + "/lumeko-job-dir000.prn");
    const std::string target = other.Write("mine.txt", "the user's own");
    fs::create_symlink(target, temp.Path() + "/lumeko-job-link00.prn");
    // The second folder is cleaned too.
    other.Write("lumeko-job-second.prn", "%PDF-");
    Age(other.Path() + "/lumeko-job-second.prn", 3600);

    EXPECT_EQ(RemoveJobSpoolLeftovers({temp.Path(), other.Path(), temp.Path() + "/missing"}), 3);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(temp.Path() + "/" + c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(open));
    EXPECT_TRUE(fs::is_directory(temp.Path() + "/lumeko-job-dir000.prn"));
    EXPECT_TRUE(fs::is_symlink(temp.Path() + "/lumeko-job-link00.prn"));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_FALSE(fs::exists(other.Path() + "/lumeko-job-second.prn"));
    ::close(held);

    // Closed, it is a leftover at the next start.
    EXPECT_EQ(RemoveJobSpoolLeftovers({temp.Path()}), 1);
    EXPECT_FALSE(fs::exists(open));
}

}  // namespace
}  // namespace lumeko
