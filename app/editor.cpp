// The external editor's command line and its start.
#include "app/editor.h"

#include "platform/ui.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace lumeko {

std::string ExpandEditorCommand(std::string_view editor, int topLine) {
    std::string out;
    bool inField = false;
    for (char ch : editor) {
        if (ch == '<') {
            inField = true;
        } else if (ch == '>') {
            inField = false;
        } else if (!inField) {
            out += ch;
        } else if (ch == 'L' || ch == 'l') {
            out += std::to_string(topLine);
        }
    }
    return out;
}

std::vector<std::string> SplitCommandWords(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty() so that a quoted empty argument, as in "ed ''", still counts as
    // a word.
    bool inWord = false;
    for (size_t i = 0; i < command.size(); ++i) {
        const char ch = command[i];
        if (ch == ' ' || ch == '\t' || ch == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (ch == '\\') {
            // A backslash that ends the command has nothing to keep and is dropped.
            if (i + 1 < command.size()) word += command[++i];
        } else if (ch == '\'') {
            size_t end = command.find('\'', i + 1);
            // An unclosed quote runs to the end of the command. Otherwise i stops on the closing
            // quote and the loop's ++i steps past it.
            if (end == std::string_view::npos) end = command.size();
            word += command.substr(i + 1, end - i - 1);
            i = end;
        } else if (ch == '"') {
            ++i;
            for (; i < command.size() && command[i] != '"'; ++i) {
                const char c = command[i];
                if (c == '\\' && i + 1 < command.size() &&
                    std::string_view("\"\\$`").find(command[i + 1]) != std::string_view::npos) {
                    word += command[++i];
                } else {
                    word += c;
                }
            }
        } else {
            word += ch;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

std::vector<std::string> EditorArguments(std::string_view editor, int topLine,
                                         const std::string& path) {
    std::vector<std::string> words = SplitCommandWords(ExpandEditorCommand(editor, topLine));
    if (words.empty()) return words;
    // Added after the splitting, so blanks, quotes and backslashes in the path are never
    // interpreted.
    words.push_back(path);
    return words;
}

bool StartDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty()) return false;
    // The words go to the program as the bytes they are: a file name need not be UTF-8.
    std::vector<char*> argv;
    // The pointers borrow from `arguments`, which outlives their use. Building the array before
    // the fork keeps allocation out of the child.
    for (const std::string& word : arguments) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // The program's own errno comes back through the pipe when it cannot be started; a
    // started one closes the pipe (close-on-exec) and says nothing.
    int report[2];
    // The flag is set as the pipe is made, so a program started meanwhile by another thread cannot
    // inherit the write end and hold up the read below.
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        // In between: a session of its own, and a grandchild that nobody waits for.
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                const int e = errno;
                (void)!::write(report[1], &e, sizeof e);
            }
            ::_exit(0);
        }
        // A blocked-signal mask survives both fork and exec; without this the editor would inherit
        // the caller's.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execvp(argv[0], argv.data());
        const int e = errno;
        (void)!::write(report[1], &e, sizeof e);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    // Reaps the in-between process, which exits right after its fork, so this wait does not last
    // as long as the editor runs.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int e = 0;
    ssize_t n;
    do {
        // Blocks until an errno arrives or every write end is closed, which is why the parent
        // closes its own first.
        n = ::read(report[0], &e, sizeof e);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    // Zero bytes means that exec closed the pipe; the errno's value itself is not used.
    return n == 0;
}

std::string EditorFailedText(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty())
        return UiText("lumeko::Shell", "起動エディタ名が設定されていません（「その他のオプション」で設定します）");
    return FillIn(UiText("lumeko::Shell", "エディタ「%1」を起動できません"), {arguments[0]});
}

}  // namespace lumeko
