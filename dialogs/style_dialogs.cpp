// Placeholder until the dialog is built: the command says so in one message.
#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"

namespace lumeko {

int RunLoadStyleDialog(DialogHost& host) { return host.NotBuilt("スタイル呼出"); }
int RunSaveStyleDialog(DialogHost& host) { return host.NotBuilt("スタイル保存"); }

}  // namespace lumeko
