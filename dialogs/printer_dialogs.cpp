// Placeholder until the dialog is built: the command says so in one message.
#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"

namespace lumeko {

int RunPrinterSetupDialog(DialogHost& host) { return host.NotBuilt("プリンタ設定"); }
int RunInjihoseiDialog(DialogHost& host) { return host.NotBuilt("印字補正"); }

}  // namespace lumeko
