// Qt's own texts (the print, font and file dialogs, the standard buttons of message boxes) in
// Japanese, like every other text of the program.
#pragma once

class QCoreApplication;

namespace lumeko {

// Loads Qt's Japanese catalogues from Qt's translations folder and installs them in `app`.
// False when none was found (the texts then stay Qt's English ones).
bool InstallQtTranslations(QCoreApplication& app);

}  // namespace lumeko
