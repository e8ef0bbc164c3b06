// Input read once into a private copy: a FIFO, standard input, and what cannot be read; a
// regular file stands for itself.
#include "platform/spooled_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "testsupport/test_support.h"

namespace lumeko {
namespace {

namespace fs = std::filesystem;

// Runs SpoolInput on a regular file, on FIFOs, on a pipe put in place of standard input and on
// names that must fail. The fixture points TEMP at a folder of its own, so that TempIsEmpty()
// shows whether a copy was made or left behind. Pipes and FIFOs are fed from a second thread:
// opening a FIFO waits for its other end, and a full pipe holds its writer until SpoolInput reads.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Text larger than a pipe's buffer, so that the copy must read in several turns.
std::string Text() {
    // Each line takes 6 bytes plus the digits of i, 208890 bytes in all, so CopyAll with its
    // 65536-byte buffer needs at least four reads.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

class SpooledInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.Path().empty());
        ASSERT_FALSE(temp.Path().empty());
        // The value is copied before setenv, which may invalidate the pointer getenv returned.
        // hadTemp tells an unset TEMP from an empty one, so that TearDown can restore either.
        const char* old = std::getenv("TEMP");
        if (old) savedTemp = old;
        hadTemp = old != nullptr;
        setenv("TEMP", temp.Path().c_str(), 1);
    }
    void TearDown() override {
        if (hadTemp) setenv("TEMP", savedTemp.c_str(), 1);
        else unsetenv("TEMP");
    }
    bool TempIsEmpty() const { return fs::is_empty(temp.Path()); }

    test::TempDir dir{"lumeko-spool"};
    test::TempDir temp{"lumeko-spool-temp"};
    std::string savedTemp;
    bool hadTemp = false;
};

TEST_F(SpooledInputTest, ARegularFileStandsForItself) {
    const std::string path = dir.Write("doc.txt", "abc\n");
    SpooledInput input;
    std::string error;
    ASSERT_TRUE(SpoolInput(path, input, &error)) << error;
    EXPECT_EQ(input.Path(), path);
    EXPECT_FALSE(input.Spooled());
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(SpooledInputTest, AFifoIsReadOnceIntoAPrivateCopyRemovedAtTheEnd) {
    const std::string fifo = dir.Path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = Text();
    std::thread writer([&] {
        int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        for (size_t done = 0; done < text.size();) {
            // A write may take only part of the text, so the loop goes on from the bytes already
            // taken.
            ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // Closing the only writing end is what makes CopyAll's read return 0 and finish.
        close(fd);
    });
    std::string copy;
    {
        SpooledInput input;
        std::string error;
        bool ok = SpoolInput(fifo, input, &error);
        // Joined before any ASSERT, which returns from the test at once on failure: destroying a
        // thread that is still joinable ends the whole program.
        writer.join();
        ASSERT_TRUE(ok) << error;
        ASSERT_TRUE(input.Spooled());
        copy = input.Path();
        EXPECT_EQ(fs::path(copy).parent_path(), fs::path(temp.Path()));
        struct stat st;
        ASSERT_EQ(stat(copy.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // Read twice, as the counting and the printing pass do.
        EXPECT_EQ(FileBytes(copy), text);
        EXPECT_EQ(FileBytes(copy), text);
        // The move must hand over the copy without deleting it. At the end of the block moved goes
        // first and unlinks the file, then input goes, owning nothing.
        SpooledInput moved = std::move(input);
        EXPECT_EQ(moved.Path(), copy);
        EXPECT_TRUE(fs::exists(copy));
    }
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(SpooledInputTest, DashIsStandardInputEvenWhenItIsAPipe) {
    const std::string text = Text();
    // The body returns an empty string for success, else the step that failed, which the
    // comparison below then shows.
    std::string failures = test::RunInChild([&]() -> std::string {
        int p[2];
        if (pipe(p) != 0) return "no pipe";
        std::thread writer([&] {
            for (size_t done = 0; done < text.size();) {
                ssize_t n = write(p[1], text.data() + done, text.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            // The copy ends only when no writing end is left open.
            close(p[1]);
        });
        dup2(p[0], STDIN_FILENO);
        // Descriptor 0 now refers to the same pipe end, so the first descriptor is no longer
        // needed.
        close(p[0]);
        SpooledInput input;
        std::string error;
        bool ok = SpoolInput("-", input, &error);
        writer.join();
        if (!ok) return "not spooled: " + error;
        if (!input.Spooled()) return "no private copy";
        if (FileBytes(input.Path()) != text) return "the copy differs";
        return "";
    });
    EXPECT_EQ(failures, "");
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(SpooledInputTest, WhatCannotBeReadGivesItsReasonAndLeavesNothing) {
    // The reason is compared whole: for these names SpoolInput gives the bare strerror text, and
    // it refuses both from the result of stat, before a temporary file is made.
    struct Case {
        std::string name;
        std::string reason;
    } cases[] = {
        {dir.Path(), std::strerror(EISDIR)},
        {dir.Path() + "/missing.txt", std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        SpooledInput input;
        std::string error;
        EXPECT_FALSE(SpoolInput(c.name, input, &error)) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
        EXPECT_TRUE(input.Path().empty());
    }
    // No folder for the copy: standard input (here a FIFO's end) cannot be kept.
    const std::string fifo = dir.Path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The folder does not exist, so mkostemp fails. By then SpoolInput has opened the FIFO, which
    // lets the writer's own open return and the join below finish.
    setenv("TEMP", (dir.Path() + "/no-such-folder").c_str(), 1);
    std::thread writer([&] {
        int fd = open(fifo.c_str(), O_WRONLY);
        if (fd >= 0) close(fd);
    });
    SpooledInput input;
    std::string error;
    EXPECT_FALSE(SpoolInput(fifo, input, &error));
    writer.join();
    // A failure to make the copy names the folder tried, so the user can see which setting is at
    // fault.
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
    EXPECT_TRUE(input.Path().empty());
}

}  // namespace
}  // namespace lumeko
