// Qt's Japanese catalogues, loaded once for the life of the application.
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace lumeko {

bool InstallQtTranslations(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool any = false;
    // qtbase holds the widgets' and print support's texts; the catalogues live as long as the
    // application that uses them.
    for (const char* name : {"qtbase_ja"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(name), folder) && app.installTranslator(translator)) {
            any = true;
        } else {
            delete translator;
        }
    }
    return any;
}

}  // namespace lumeko
