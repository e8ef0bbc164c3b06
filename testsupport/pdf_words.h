// Tests that read a printed PDF back: its words with their positions, as poppler's pdftotext
// lists them (-bbox), in points from the top left of each page.
#pragma once

#include <map>
#include <regex>
#include <string>

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace lumeko::test {

struct Word {
    double xMin, yMin;
    int page;  // 1-based
};

// The words of a PDF with their boxes, as pdftotext -bbox lists them.
inline std::map<std::string, Word> WordsOf(const std::string& pdf) {
    QProcess tool;
    tool.start("pdftotext", {"-bbox", QString::fromStdString(pdf), "-"});
    EXPECT_TRUE(tool.waitForFinished(60000));
    const std::string html = tool.readAllStandardOutput().toStdString();
    std::map<std::string, Word> words;
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re");
    int pageNumber = 0;
    size_t pos = 0;
    while (true) {
        const size_t nextPage = html.find("<page ", pos);
        const size_t nextWord = html.find("<word ", pos);
        if (nextWord == std::string::npos) break;
        if (nextPage != std::string::npos && nextPage < nextWord) {
            ++pageNumber;
            pos = nextPage + 1;
            continue;
        }
        std::smatch m;
        const std::string rest = html.substr(nextWord, html.find("</word>", nextWord) + 7 - nextWord);
        if (std::regex_search(rest, m, word))
            words.emplace(m[3].str(), Word{std::stod(m[1].str()), std::stod(m[2].str()), pageNumber});
        pos = nextWord + 1;
    }
    return words;
}

}  // namespace lumeko::test
