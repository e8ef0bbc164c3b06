// The dialog tests' program: one application object (offscreen unless a display is chosen,
// as under Xvfb for the screenshots) with the dialog font, then every test.
#include <cstdlib>

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // The dialogs' font on this desktop (the templates were laid out for a proportional
    // Japanese Gothic at 10 points).
    QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 10));
    return RUN_ALL_TESTS();
}
