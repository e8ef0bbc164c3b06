// The UI's language and the catalogues that carry it, installed for the life of the application.
#include "app/qt_translations.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/ui.h"

namespace lumeko {

namespace {

UiLanguage current = UiLanguage::Japanese;

// Our catalogues are children of the application with this name, so that a second
// installation replaces them instead of stacking.
constexpr char kTranslatorName[] = "lumekoTranslator";

bool Install(QCoreApplication& app, const QString& name, const QString& folder) {
    auto* translator = new QTranslator(&app);
    translator->setObjectName(QLatin1String(kTranslatorName));
    if (translator->load(name, folder) && QCoreApplication::installTranslator(translator)) return true;
    delete translator;
    return false;
}

// Texts composed below the UI layer (settings, headers, the job) come through the same
// catalogues.
std::string TranslateWithQt(const char* context, const char* source) {
    return QCoreApplication::translate(context, source).toStdString();
}

}  // namespace

UiLanguage LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value && *value) return std::strncmp(value, "ja", 2) == 0 ? UiLanguage::Japanese : UiLanguage::English;
    }
    return UiLanguage::English;
}

UiLanguage ChooseUiLanguage(int32_t languageOption) {
    if (const char* forced = std::getenv("LUMEKO_LANGUAGE"); forced && *forced) {
        if (std::strncmp(forced, "ja", 2) == 0) return UiLanguage::Japanese;
        if (std::strncmp(forced, "en", 2) == 0) return UiLanguage::English;
    }
    if (languageOption == kLanguageJapanese) return UiLanguage::Japanese;
    if (languageOption == kLanguageEnglish) return UiLanguage::English;
    return LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

bool InstallTranslations(QCoreApplication& app, UiLanguage language) {
    for (QTranslator* old : app.findChildren<QTranslator*>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    current = language;
    SetTextTranslator(&TranslateWithQt);
    if (language == UiLanguage::English) {
        // Qt's own texts are English as they stand.
        return Install(app, QStringLiteral("lumeko_en"), QStringLiteral(":/i18n"));
    }
    // qtbase holds the widgets' and print support's texts.
    return Install(app, QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool InstallQtTranslations(QCoreApplication& app) { return InstallTranslations(app, UiLanguage::Japanese); }

UiLanguage CurrentUiLanguage() { return current; }

}  // namespace lumeko
