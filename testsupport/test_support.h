// Shared pieces of the tests: a temporary folder that removes itself, a command run through
// the shell with its output captured, and a Ui that counts its messages.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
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
    Answer Message(std::string_view, std::string_view, MessageIcon, Buttons,
                   Answer defaultAnswer) override {
        ++messages;
        return defaultAnswer;
    }
    int messages = 0;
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

}  // namespace lumeko::test
