// What a dialog host does when it has nothing of its own to add.
#include "dialogs/dialog_host.h"

#include "job/context.h"
#include "settings/store.h"

namespace lumeko {

int DialogHost::SaveOptions(bool) { return lumeko::SaveOptions(store(), context().options); }

}  // namespace lumeko
