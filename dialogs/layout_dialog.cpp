// Placeholder until the dialog is built: the command says so in one message.
#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"

namespace lumeko {

int RunLayoutDialog(DialogHost& host) { return host.NotBuilt("レイアウト"); }

}  // namespace lumeko
