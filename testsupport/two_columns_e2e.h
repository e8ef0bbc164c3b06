// The shared steps of the end-to-end tests of the layout dialog: a document of 100 numbered
// lines, the dialog set to two columns of 40 characters, and the check of the printed PDF that
// the lines stand in two columns on one sheet.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "dialogs/field_text.h"
#include "testsupport/pdf_words.h"

namespace lumeko::test {

// 100 lines "L001 text" .. "L100 text": a column of 60 lines holds the first 60, the next
// column the rest.
inline std::string HundredNumberedLines(const char* lineEnd) {
    std::string text;
    char line[32];
    for (int i = 1; i <= 100; ++i) {
        std::snprintf(line, sizeof line, "L%03d text%s", i, lineEnd);
        text += line;
    }
    return text;
}

// What the user does in the layout dialog: 2段, a width of 40 (two columns of 40 characters
// fit on A4), OK.
inline void ChooseTwoColumnsOfForty(QDialog* d) {
    Find<QAbstractButton>(d, 416)->click();  // 2段
    QLineEdit* width = Find<QLineEdit>(d, 401);
    width->selectAll();
    QTest::keyClicks(width, "40");
    Find<QAbstractButton>(d, 1)->click();
}

// The printed lines of HundredNumberedLines stand in two columns on one A4 sheet.
inline void ExpectTwoColumnsOnOneSheet(const std::string& pdf) {
    const std::map<std::string, Word> words = WordsOf(pdf);
    for (const char* w : {"L001", "L060", "L061", "L100"}) ASSERT_TRUE(words.count(w)) << w;
    const Word& first = words.at("L001");
    const Word& lastLeft = words.at("L060");
    const Word& firstRight = words.at("L061");
    const Word& last = words.at("L100");
    // One sheet; the second column starts at the top of the sheet, to the right of the first
    // by more than a line of 40 characters.
    for (const Word* w : {&first, &lastLeft, &firstRight, &last}) EXPECT_EQ(w->page, 1);
    EXPECT_NEAR(firstRight.yMin, first.yMin, 1.0);
    EXPECT_NEAR(lastLeft.xMin, first.xMin, 1.0);
    EXPECT_NEAR(last.xMin, firstRight.xMin, 1.0);
    // A4 is 595 points wide; the default text font is about 10 points high, so 40 half-width
    // cells take about 200 points and the second column starts beyond them, on the sheet.
    EXPECT_GT(firstRight.xMin - first.xMin, 150.0);
    EXPECT_LT(firstRight.xMin, 595.0);
    EXPECT_GT(lastLeft.yMin, first.yMin + 400.0);
}

}  // namespace lumeko::test
