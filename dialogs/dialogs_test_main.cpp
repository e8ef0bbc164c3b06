// The dialog tests' program: one application object (offscreen unless a display is chosen,
// as under Xvfb for the screenshots) with the dialog font, then every test. The dialogs speak
// Japanese, as written, unless LUMEKO_LANGUAGE=en asks for the English catalogue (the English
// screenshots).
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QFont>
#include <QTranslator>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // The dialogs' font on this desktop (the templates were laid out for a proportional
    // Japanese Gothic at 10 points).
    QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 10));
    QTranslator english;
    if (const char* language = std::getenv("LUMEKO_LANGUAGE"); language && std::strcmp(language, "en") == 0) {
        if (!english.load(QStringLiteral(":/i18n/lumeko_en.qm")) || !QCoreApplication::installTranslator(&english))
            return 1;
    }
    return RUN_ALL_TESTS();
}
