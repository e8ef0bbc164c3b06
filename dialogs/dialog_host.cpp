// What a dialog host does when it has nothing of its own to add.
#include "dialogs/dialog_host.h"

#include "job/context.h"
#include "settings/store.h"

namespace lumeko {

int DialogHost::SaveOptions(bool) { return lumeko::SaveOptions(store(), context().options); }

const StyleValues& DialogHost::CurrentValues() { return context().style.work; }

void DialogHost::Commit(const StyleValues& draft) {
    context().style.work = draft;
    UpdateTitle();
}

void DraftHost::Commit(const StyleValues& draft) { draft_ = draft; }

}  // namespace lumeko
