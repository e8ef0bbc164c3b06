// Placeholder until the dialog is built: the command says so in one message.
#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"

namespace lumeko {

int RunOptionsDialog(DialogHost& host) { return host.NotBuilt("その他のオプション"); }
int RunStartupDialog(DialogHost& host) { return host.NotBuilt("起動時のオプション"); }
int RunAboutDialog(DialogHost& host) { return host.NotBuilt("バージョン情報"); }

}  // namespace lumeko
