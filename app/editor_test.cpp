// The external editor's command line: the <L> field and the words a shell would make, without
// one running.
#include "app/editor.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "testsupport/test_support.h"

namespace lumeko {
namespace {

TEST(EditorTest, LineField) {
    struct Case {
        const char* editor;
        int topLine;
        const char* expected;
    };
    const Case cases[] = {
        {"myedit /j<L>", 120, "myedit /j120"},
        {"myedit +<l>", 0, "myedit +0"},
        {"ed <xLy>", 7, "ed 7"},        // other characters of a field are dropped
        {"ed <LL>", 3, "ed 33"},
        {"ed a>b", 1, "ed ab"},         // a lone ">" is never copied
        {"ed <L", 5, "ed 5"},           // an unclosed field runs to the end
        {"xdg-open", 9, "xdg-open"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandEditorCommand(c.editor, c.topLine), c.expected) << c.editor;
}

TEST(EditorTest, WordsAsAShellMakesThem) {
    struct Case {
        const char* command;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"myedit  /j120", {"myedit", "/j120"}},
        {"'/opt/my editor/bin/ed' -n", {"/opt/my editor/bin/ed", "-n"}},
        {"\"a \\\"b\\\" c\" d\\ e", {"a \"b\" c", "d e"}},
        {"ed ';rm -rf ~' $HOME `x`", {"ed", ";rm -rf ~", "$HOME", "`x`"}},  // nothing runs
        {"   ", {}},
        {"ed ''", {"ed", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandWords(c.command), c.words) << c.command;
}

TEST(EditorTest, TheDocumentIsOneArgumentOfItsOwn) {
    EXPECT_EQ(EditorArguments("gedit +<L>", 41, "/home/u/my file; rm.txt"),
              (std::vector<std::string>{"gedit", "+41", "/home/u/my file; rm.txt"}));
    EXPECT_TRUE(EditorArguments("", 0, "/a.txt").empty());
}

// The start itself: a program that does not exist, is not executable or is not named fails.
TEST(EditorTest, StartFailsForAProgramThatCannotRun) {
    EXPECT_TRUE(StartDetached({"true", "/nonexistent/a.txt"}));
    EXPECT_FALSE(StartDetached({"/nonexistent/lumeko-editor", "/a.txt"}));
    EXPECT_FALSE(StartDetached({"/etc/passwd", "/a.txt"}));  // a file, not a program
    EXPECT_FALSE(StartDetached({}));
}

// The editor is started with the document's path as its bytes, a name that is not UTF-8
// included; a program that does not exist is told apart.
TEST(EditorTest, TheEditorGetsThePathsBytes) {
    test::TempDir dir("lumeko-editor");
    const std::string document = dir.Write("bad\377name \xe9.txt", "x\n");
    // The "editor" makes a link whose target is the argument it got, byte for byte.
    const std::string out = dir.Path() + "/arg";
    const std::vector<std::string> args = EditorArguments("ln -s", 0, document);
    ASSERT_EQ(args.size(), 3u);
    std::vector<std::string> withOut = args;
    withOut.push_back(out);
    ASSERT_TRUE(StartDetached(withOut));
    std::string got;
    for (int k = 0; k < 500 && got.empty(); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        char target[4096];
        const ssize_t n = ::readlink(out.c_str(), target, sizeof target);
        if (n > 0) got.assign(target, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, document);
    EXPECT_FALSE(StartDetached({dir.Path() + "/no-such-editor", document}));
    EXPECT_FALSE(StartDetached({}));
}

}  // namespace
}  // namespace lumeko
