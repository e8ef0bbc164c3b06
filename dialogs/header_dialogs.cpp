// Placeholder until the dialog is built: the command says so in one message.
#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"

namespace lumeko {

int RunHeaderDialog(DialogHost& host) { return host.NotBuilt("ヘッダ・フッタ"); }
int RunFontDialog(DialogHost& host) { return host.NotBuilt("フォント"); }

}  // namespace lumeko
