// Shared pieces of the tests: a temporary folder that removes itself, a command run through
// the shell with its output captured, a Ui that counts its messages, and a child process run
// as an unprivileged user for permission tests.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <string_view>
#include <system_error>

#include "platform/ui.h"

namespace lumeko::test {

// A new folder "<prefix>-XXXXXX" in the system's temporary folder, removed with everything in
// it when the object goes. Path() is empty when the folder could not be made.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "lumeko") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }

    // Writes a file of exactly these bytes in the folder; returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const {
        std::string file = path_ + "/" + name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

private:
    std::string path_;
};

struct CommandRun {
    int status = -1;  // the exit status; -1 when the command did not run or exit normally
    std::string out;  // what it wrote to its standard output
};

// Runs a command line through the shell, its standard error discarded.
inline CommandRun RunCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) run.out.append(buf, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A Ui that answers every message with its default answer and counts the messages.
class CountingUi : public Ui {
public:
    void Beep(Sound) override {}
    Answer Message(std::string_view text, std::string_view, MessageIcon, Buttons,
                   Answer defaultAnswer) override {
        ++messages;
        last = std::string(text);
        return defaultAnswer;
    }
    int messages = 0;
    std::string last;  // the text of the last message (CP932)
};

// A Ui that keeps every beep and message and answers from a script (the default answer once
// the script is used up).
class RecordingUi : public Ui {
public:
    struct Shown {
        std::string text, caption;
        MessageIcon icon;
        Buttons buttons;
    };
    void Beep(Sound sound) override { beeps.push_back(sound); }
    Answer Message(std::string_view text, std::string_view caption, MessageIcon icon,
                   Buttons buttons, Answer defaultAnswer) override {
        shown.push_back({std::string(text), std::string(caption), icon, buttons});
        if (answers.empty()) return defaultAnswer;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // The message texts, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Shown& s : shown) texts.push_back(s.text);
        return texts;
    }
    std::deque<Answer> answers;
    std::vector<Sound> beeps;
    std::vector<Shown> shown;
};

// The user a permission test runs as: the test's own user when it is not root (file modes
// then bind it), else "nobody", since root reads every file whatever its mode. Unset when
// root has no such user to become.
struct Unprivileged {
    bool available = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

inline Unprivileged UnprivilegedUser() {
    Unprivileged u;
    if (geteuid() != 0) {
        u.available = true;
        u.uid = geteuid();
        u.gid = getegid();
        return u;
    }
    if (const passwd* pw = getpwnam("nobody"); pw && pw->pw_uid != 0) {
        u.available = true;
        u.uid = pw->pw_uid;
        u.gid = pw->pw_gid;
    }
    return u;
}

// Runs `check` in a child process and returns what it returned (an empty text when all went
// well, else what went wrong), or a text starting "child:" when the child did not finish. The
// child is killed after `seconds`, and (outside sanitizer builds) may not grow beyond 1 GB, so
// that a fault that hangs or eats memory fails the test instead of the machine.
template <typename Check>
std::string RunInChild(Check check, unsigned seconds = 20) {
    int out[2];
    if (pipe(out) != 0) return "child: no pipe";
    pid_t child = fork();
    if (child < 0) return "child: no fork";
    if (child == 0) {
        close(out[0]);
        alarm(seconds);
#if !defined(__SANITIZE_ADDRESS__)
        rlimit limit{1ul << 30, 1ul << 30};
        setrlimit(RLIMIT_AS, &limit);
#endif
        std::string result;
        // Whatever happens, the child ends here: it must never go on to run the other tests.
        try {
            result = check();
        } catch (const std::exception& e) {
            result = std::string("child: ") + e.what();
        } catch (...) {
            result = "child: an exception";
        }
        (void)!write(out[1], result.data(), result.size());
        _exit(0);
    }
    close(out[1]);
    std::string result;
    char buf[1024];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) result.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "child: did not finish (" + result + ")";
    return result;
}

// Runs `check` in a child process as the unprivileged user and returns what it returned (an
// empty text when all went well, else what went wrong), or a text starting "child:" when the
// child could not become that user or did not finish.
template <typename Check>
std::string RunUnprivileged(const Unprivileged& user, Check check) {
    return RunInChild([&]() -> std::string {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 ||
                               setuid(user.uid) != 0 || geteuid() == 0))
            return "child: cannot drop privileges";
        return check();
    });
}

}  // namespace lumeko::test
