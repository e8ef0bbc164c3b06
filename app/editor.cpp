// The external editor's command line and its start.
#include "app/editor.h"

#include <QProcess>
#include <QString>
#include <QStringList>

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
            if (i + 1 < command.size()) word += command[++i];
        } else if (ch == '\'') {
            size_t end = command.find('\'', i + 1);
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
    words.push_back(path);
    return words;
}

bool StartDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return false;
    QStringList rest;
    for (size_t i = 1; i < arguments.size(); ++i) rest << QString::fromStdString(arguments[i]);
    return QProcess::startDetached(QString::fromStdString(arguments[0]), rest);
}

std::string EditorFailedText(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty())
        return "起動エディタ名が設定されていません（「その他のオプション」で設定します）";
    return "エディタ「" + arguments[0] + "」を起動できません";
}

}  // namespace lumeko
