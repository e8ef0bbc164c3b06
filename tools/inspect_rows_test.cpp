// lumeko-inspect rows, run as a program: exit statuses, rows of a small file under kinsoku and
// word wrap, and the quoting of the row bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the rows command on small files written for each test and compares its exit status,
// standard output and standard error with exact expectations. The fixture gives the test a folder,
// writes the input there and builds the shell command; the outcome comes back as one value.
// Standard output arrives through a pipe while standard error goes to a file in that folder, which
// keeps the two apart. The status stays -1 when the command could not be started or did not exit
// normally.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A single quote cannot stand inside single quotes, so each one closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class InspectRows : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart; tests within one
        // process share the path, so TearDown has to empty it.
        dir_ = std::filesystem::path(testing::TempDir()) /
               ("inspect_rows_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::filesystem::path p = dir_ / name;
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before a caller hands the path to the tool.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    Outcome Inspect(const std::string& args) { return Run("rows " + args); }

    Outcome Run(const std::string& args) {
        std::filesystem::path errFile = dir_ / "stderr";
        std::string cmd = ShellQuote(LUMEKO_INSPECT) + " " + args + " 2>" + ShellQuote(errFile.string());
        Outcome run;
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return run;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
        int raw = ::pclose(p);
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.err = ReadAll(errFile);
        return run;
    }

    std::filesystem::path dir_;
};

TEST_F(InspectRows, KinsokuAndWordWrap) {
    // あいうえお fill ten cells, 。 hangs, か begins the next row; the blank at the word wrap
    // is dropped.
    std::string text = "abcde fg hijk\n"
                       "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x81\x42\x82\xa9\n";
    std::string file = Write("kinsoku.txt", text);
    // With 10 cells, "abcde fg" takes 8 and "hijk" would not fit after it. The five double-byte
    // characters take 10, and the hanging mark brings that row to 12, past the width.
    Outcome run = Inspect("--set Width=10 --set Kinsoku=1 --set WordWrapping=1 " + ShellQuote(file));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "FULL 8 1 \"abcde fg\"\n"
              "LF 4 0 \"hijk\"\n"
              "FULL 12 0 \"\\x82\\xa0\\x82\\xa2\\x82\\xa4\\x82\\xa6\\x82\\xa8\\x81B\"\n"
              "LF 2 0 \"\\x82\\xa9\"\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(InspectRows, QuotesRowBytesWithTheLinePrefix) {
    std::string file = Write("quotes.txt", "a\"b\\c\x7f\xa1\n\f");
    // Shift-JIS: alone, the one high byte would be found to be Windows-1252.
    Outcome run = Inspect("--encoding sjis --set LineNumber=1 " + ShellQuote(file));
    EXPECT_EQ(run.status, 0) << run.err;
    // The form feed at the very end ends the text without a row of its own.
    EXPECT_EQ(run.out, "LF 7 0 \"   1: a\\\"b\\\\c\\x7f\\xa1\"\n");
}

// Text read by the decoders of the other encodings lists as any text does: what CP932 holds as
// its CP932 bytes (±, Cyrillic letters, JIS X 0208 from EUC-JP), the rest as \u{XXXX};
// the cells are the engine's (± and Cyrillic two, as in CP932).
TEST_F(InspectRows, OtherEncodingsListAsCharacters) {
    struct Case {
        const char* encoding;
        std::string bytes;
        const char* rows;
    } cases[] = {
        {"latin1", "caf\xE9 \xDF\xB1\n", "LF 8 0 \"caf\\u{00E9} \\u{00DF}\\x81}\"\n"},
        {"koi8-r", "\xF0\xD2\xC9 \xA3\n", "LF 9 0 \"\\x84P\\x84\\x82\\x84y \\x84v\"\n"},
        {"euc-jp", "\xA4\xA2\x8F\xB0\xA1x\n", "LF 5 0 \"\\x82\\xa0\\u{4E02}x\"\n"},
        {"detect", std::string("\xFF\xFE" "A\0\x00\xAC\n\0", 8), "LF 3 0 \"A\\u{AC00}\"\n"},
    };
    for (const Case& c : cases) {
        const std::string file = Write("other.txt", c.bytes);
        const Outcome run = Inspect(std::string("--encoding ") + c.encoding + " " + ShellQuote(file));
        EXPECT_EQ(run.status, 0) << c.encoding << ": " << run.err;
        EXPECT_EQ(run.out, c.rows) << c.encoding;
    }
}

TEST_F(InspectRows, EmptyFilePrintsNothing) {
    Outcome run = Inspect(ShellQuote(Write("empty.txt", "")));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

TEST_F(InspectRows, ErrorsGoToStandardErrorWithTheirStatus) {
    // A readable file, so that the cases with a bad option fail because of the option. Status 1
    // stands for a file that cannot be opened, 2 for wrong arguments.
    std::string file = Write("ok.txt", "x\n");
    struct {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {ShellQuote((dir_ / "missing.txt").string()), 1, "cannot open"},
        {"--set NoSuchValue=1 " + ShellQuote(file), 2, "NoSuchValue"},
        {"--set Width=wide " + ShellQuote(file), 2, "Width=wide"},
        {"", 2, "expected one FILE"},
        {ShellQuote(file) + " " + ShellQuote(file), 2, "expected one FILE"},
    };
    for (const auto& c : cases) {
        Outcome run = Inspect(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        // A failed run must leave standard output empty, so that a reader of the rows never takes
        // a message for one.
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
    }
}

// The conventions of a command-line program: --help on standard output naming every option,
// --version the build's version, usage errors with status 2 and the usage on standard error.
TEST_F(InspectRows, HelpVersionAndUsageErrors) {
    for (const char* help : {"--help", "-h"}) {
        Outcome run = Run(help);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind("Usage: lumeko-inspect", 0), 0u) << run.out;
        for (const char* word : {"rows", "count", "draw", "pdf", "store", "--set", "--home", "--style", "--encoding",
                                 "utf-8", "detect", "sjis", "--dpi", "--paper", "--screen-dpi", "--time", "--macro",
                                 "--range", "--base", "--preview", "--scale", "--decline-turn", "--version",
                                 "LUMEKO_HOME", "\"-\" reads standard input", "Exit status", "2 a usage error"})
            EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
    for (const char* version : {"--version", "-V"}) {
        Outcome run = Run(version);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "lumeko-inspect " LUMEKO_VERSION "\n");
    }
    struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"", "lumeko-inspect: no command\n"},
        {"frobnicate", "lumeko-inspect: unknown command: frobnicate\n"},
        {"rows --bogus x", "lumeko-inspect: unknown option: --bogus\n"},
    };
    for (const auto& c : cases) {
        Outcome run = Run(c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_NE(run.err.find("Usage: lumeko-inspect COMMAND"), std::string::npos) << run.err;
    }
}

}  // namespace
