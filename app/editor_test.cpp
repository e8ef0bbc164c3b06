// The external editor's command line: the <L> field and the words a shell would make, without
// one running.
#include "app/editor.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lumeko
