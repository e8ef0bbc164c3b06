// Placeholder until the dialog is built: the command says so in one message.
#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"

namespace lumeko {

int RunFilterDialog(DialogHost& host) { return host.NotBuilt("フィルタ"); }

}  // namespace lumeko
