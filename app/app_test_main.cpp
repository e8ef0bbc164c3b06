// The shell tests' entry: a QApplication on the offscreen platform (unless one is chosen), with
// the Japanese UI font, then every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setFont(QFont("IPAGothic", 10));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
