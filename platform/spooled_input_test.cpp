// Input read once into a private copy: a FIFO, standard input, a device, and what cannot be
// read or is too long; a regular file stands for itself.
#include "platform/spooled_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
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

// Runs SpoolInput against real FIFOs, pipes, devices and folders, and checks path, contents and
// reason as well as what stays on disk. The fixture points TEMP at a folder of its own, so
// TempIsEmpty() shows whether a copy was left behind, and puts the variable back afterwards. Where
// a FIFO is opened with waiting, a writer thread serves its other end, since each open waits for
// the other. Such a thread is joined before any check that can leave the test, because destroying
// a joinable std::thread ends the program.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Text larger than a pipe's buffer, so that the copy must read in several turns.
std::string Text() {
    std::string text;
    // 208890 bytes in all: more than three of CopyAll's 65536-byte buffers.
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

class SpooledInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.Path().empty());
        ASSERT_FALSE(temp.Path().empty());
        const char* old = std::getenv("TEMP");
        // Copied, because the setenv below may invalidate the pointer getenv gave. hadTemp keeps
        // an unset variable apart from an empty one, so that TearDown can unset it again.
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
            ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // The reader sees the end of input only when the last writer closes; without this CopyAll
        // would wait for more.
        close(fd);
    });
    std::string copy;
    {
        SpooledInput input;
        std::string error;
        bool ok = SpoolInput(fifo, input, &error);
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
        // The move hands over the one right to delete: the copy must still exist after it, and be
        // gone once both objects have left the block.
        SpooledInput moved = std::move(input);
        EXPECT_EQ(moved.Path(), copy);
        EXPECT_TRUE(fs::exists(copy));
    }
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(SpooledInputTest, DashIsStandardInputEvenWhenItIsAPipe) {
    const std::string text = Text();
    std::string failures = test::RunInChild([&]() -> std::string {
        int p[2];
        if (pipe(p) != 0) return "no pipe";
        std::thread writer([&] {
            for (size_t done = 0; done < text.size();) {
                ssize_t n = write(p[1], text.data() + done, text.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            close(p[1]);
        });
        // For "-" SpoolInput reads descriptor 0, so the pipe's read end must be put there; this
        // replaces standard input for the whole process.
        dup2(p[0], STDIN_FILENO);
        close(p[0]);
        // Destroyed when the lambda returns, which removes the copy before TempIsEmpty() looks.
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
    // SpoolInput opens the FIFO before it makes the copy, so mkostemp fails with the input already
    // open. The writer only opens and closes: that is enough to let the reader's open return.
    setenv("TEMP", (dir.Path() + "/no-such-folder").c_str(), 1);
    std::thread writer([&] {
        int fd = open(fifo.c_str(), O_WRONLY);
        if (fd >= 0) close(fd);
    });
    SpooledInput input;
    std::string error;
    EXPECT_FALSE(SpoolInput(fifo, input, &error));
    writer.join();
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
    EXPECT_TRUE(input.Path().empty());
}


// Endless or long input stops at the limit with a reason that names it, and leaves no copy.
TEST_F(SpooledInputTest, InputPastTheLimitStopsAndNamesIt) {
    const std::string fifo = dir.Path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = Text();  // about 200 KB
    // The reader stops early: the rest of the text meets a closed pipe.
    auto* oldPipe = signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        for (size_t done = 0; done < text.size();) {
            ssize_t n = write(fd, text.data() + done, text.size() - done);
            // Once SpoolInput has given up and closed the FIFO, the write fails with EPIPE, as
            // SIGPIPE is ignored, and the thread ends.
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(fd);
    });
    // From the FIFO 65536 bytes pass and the next read oversteps. 3 << 20 is 48 full buffers of
    // 65536 bytes, so the 49th from /dev/zero gives EFBIG.
    struct Case {
        std::string name;
        uint64_t limit;
    } cases[] = {
        {fifo, 64 * 1024},
        {"/dev/zero", 3 << 20},  // never ends by itself
    };
    const std::string sizes[] = {"64.0 KiB", "3.0 MiB"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SpooledInput input;
        std::string error;
        SpoolOptions options;
        options.limit = cases[i].limit;
        EXPECT_FALSE(SpoolInput(cases[i].name, input, &error, options)) << cases[i].name;
        // A limit given in the options leaves basis empty, so the message ends at the folder, with
        // no part in brackets.
        EXPECT_EQ(error, "the input is longer than " + sizes[i] + ", the most its copy may take in " + temp.Path())
            << cases[i].name;
        EXPECT_TRUE(input.Path().empty());
        EXPECT_TRUE(TempIsEmpty()) << cases[i].name;
    }
    writer.join();
    signal(SIGPIPE, oldPipe);
    // Input within the limit fits.
    SpooledInput input;
    SpoolOptions options;
    options.limit = 4096;
    // A device is copied even when it gives nothing: the first read returns 0 and the copy is an
    // empty file. The null error pointer is allowed.
    ASSERT_TRUE(SpoolInput("/dev/null", input, nullptr, options));
    EXPECT_EQ(FileBytes(input.Path()), "");
}

TEST_F(SpooledInputTest, TheLimitIsHalfTheFreeSpaceOrWhatTheEnvironmentSets) {
    struct statvfs fs {};
    ASSERT_EQ(statvfs(temp.Path().c_str(), &fs), 0);
    const uint64_t half = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize / 2;
    // Values that ParseSize turns into 0 fall back to the default: "12Q" has an unknown unit, "-5"
    // is refused for its sign, and the row of nines does not fit 64 bits. "3m" is 3 << 20, or
    // 3145728.
    struct Case {
        const char* set;  // LUMEKO_INPUT_LIMIT; none: unset
        uint64_t limit;   // 0: the default
    } cases[] = {
        {nullptr, 0}, {"", 0}, {"x", 0}, {"-5", 0}, {"12Q", 0}, {"99999999999999999999", 0},
        {"123", 123}, {"64K", 65536}, {"3m", 3u << 20}, {"2G", uint64_t{2} << 30},
    };
    const char* old = std::getenv("LUMEKO_INPUT_LIMIT");
    const std::string saved = old ? old : "";
    for (const Case& c : cases) {
        if (c.set) setenv("LUMEKO_INPUT_LIMIT", c.set, 1);
        else unsetenv("LUMEKO_INPUT_LIMIT");
        std::string basis;
        const uint64_t limit = SpoolLimit(temp.Path(), &basis);
        if (c.limit) {
            EXPECT_EQ(limit, c.limit) << c.set;
            EXPECT_EQ(basis, "as LUMEKO_INPUT_LIMIT sets it");
        } else {
            // The free space moves while other programs write: allow for that.
            EXPECT_LE(limit, kSpoolCeiling) << (c.set ? c.set : "unset");
            // SpoolLimit measures the space anew, so the two readings may differ by up to 64 MiB;
            // with plenty of space both come to kSpoolCeiling.
            EXPECT_NEAR(static_cast<double>(limit), static_cast<double>(std::min(half, kSpoolCeiling)),
                        64.0 * 1024 * 1024);
            // Both default reasons, half the space and the ceiling, contain these words, so the
            // check holds whichever one applies.
            EXPECT_NE(basis.find("LUMEKO_INPUT_LIMIT sets another limit"), std::string::npos) << basis;
        }
    }
    if (old) setenv("LUMEKO_INPUT_LIMIT", saved.c_str(), 1);
    else unsetenv("LUMEKO_INPUT_LIMIT");
}

TEST(SpoolSizeTest, SizeText) {
    // 1536 / 1024 is 1.5, so one division gives KiB. 5 << 50 goes through KiB, MiB and GiB to TiB,
    // the last unit, where the loop stops although the value, 5120, is still above 1024.
    struct Case {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"}, {1, "1 byte"}, {1023, "1023 bytes"}, {1024, "1.0 KiB"}, {1536, "1.5 KiB"},
        {uint64_t{4} << 30, "4.0 GiB"}, {uint64_t{3} << 40, "3.0 TiB"}, {uint64_t{5} << 50, "5120.0 TiB"},
    };
    for (const Case& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

// A document the window opens never waits for a FIFO's writer: without one it is empty; with
// one, what it writes is read.
TEST_F(SpooledInputTest, WithoutWaitingAFifoWithoutAWriterIsEmpty) {
    const std::string fifo = dir.Path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    SpoolOptions options;
    options.waitForWriter = false;
    SpooledInput input;
    std::string error;
    ASSERT_TRUE(SpoolInput(fifo, input, &error, options)) << error;
    EXPECT_TRUE(input.Spooled());
    EXPECT_EQ(FileBytes(input.Path()), "");

    // Text a writer left in the pipe (kept open by another reader) is read, and then its end.
    const int r = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(r, 0);
    const int w = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(w, 0);
    ASSERT_EQ(write(w, "left\n", 5), 5);
    // Leaves no writer, so after the five bytes SpoolInput's read gets 0. r must stay open until
    // then, since a pipe's contents are lost when its last descriptor closes.
    close(w);
    // The same object again: SpoolInput first releases the empty copy, then fills in the new path.
    ASSERT_TRUE(SpoolInput(fifo, input, &error, options)) << error;
    close(r);
    EXPECT_EQ(FileBytes(input.Path()), "left\n");
}

}  // namespace
}  // namespace lumeko
