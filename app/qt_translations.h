// The UI's language: Japanese (the program's own texts as written) or English (the catalogue
// lumeko_en built into the resources), chosen by the locale or forced by the Language option,
// with Qt's own catalogues (the print, font and file dialogs, the standard buttons) to match.
#pragma once

#include <cstdint>

class QCoreApplication;

namespace lumeko {

enum class UiLanguage { Japanese, English };

// The Language option's values (stored; they never depend on the language itself).
constexpr int32_t kLanguageFollowLocale = 0;
constexpr int32_t kLanguageJapanese = 1;
constexpr int32_t kLanguageEnglish = 2;

// The language of the locale as POSIX chooses the messages' locale: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty; Japanese for "ja..." , English otherwise
// (also for C and POSIX, and when none is set). Null means unset.
UiLanguage LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The language of this run: LUMEKO_LANGUAGE ("ja" or "en") when set, else the option when it
// forces one, else the process's locale.
UiLanguage ChooseUiLanguage(int32_t languageOption);

// Installs the catalogues of `language` in `app`, replacing those installed before, and
// remembers the language (CurrentUiLanguage). Japanese needs none of ours, only Qt's
// qtbase_ja. False when a catalogue was not found (its texts then stay as written).
bool InstallTranslations(QCoreApplication& app, UiLanguage language);

// Qt's Japanese catalogues alone, as InstallTranslations(app, UiLanguage::Japanese).
bool InstallQtTranslations(QCoreApplication& app);

// The language last installed (Japanese before any).
UiLanguage CurrentUiLanguage();

}  // namespace lumeko
