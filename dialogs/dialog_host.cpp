// What a dialog host does when it has nothing of its own to add.
#include "dialogs/dialog_host.h"

#include <cstring>

#include "job/context.h"
#include "model/style_fields.h"
#include "settings/store.h"

namespace lumeko {

int DialogHost::SaveOptions(bool) { return lumeko::SaveOptions(store(), context().options); }

const StyleValues& DialogHost::CurrentValues() { return context().style.work; }

void DialogHost::Commit(const StyleValues& draft) {
    context().style.work = draft;
    UpdateTitle();
}

void TakeChangedValues(StyleValues& into, const StyleValues& start, const StyleValues& changed) {
    const auto take = [&](size_t offset, size_t size) {
        const char* was = reinterpret_cast<const char*>(&start) + offset;
        const char* now = reinterpret_cast<const char*>(&changed) + offset;
        if (std::memcmp(was, now, size) != 0) std::memcpy(reinterpret_cast<char*>(&into) + offset, now, size);
    };
    for (size_t i = 0; i < kStyleFieldCount; ++i) {
        const StyleField& f = kStyleFields[i];
        switch (f.kind) {
            case FieldKind::Int32: take(f.offset, sizeof(int32_t)); break;
            case FieldKind::Int16: take(f.offset, sizeof(int16_t)); break;
            case FieldKind::Text:
                if (f.fullOffset == 0) {
                    take(f.offset, kStyleTextSize);
                    break;
                }
                // A typed text and its full text go together: the same CP932 field may stand
                // for another text.
                if (std::memcmp(TextAt(start, f), TextAt(changed, f), kStyleTextSize) != 0 ||
                    StoredFullTextAt(start, f) != StoredFullTextAt(changed, f)) {
                    std::memcpy(TextAt(into, f), TextAt(changed, f), kStyleTextSize);
                    std::memcpy(reinterpret_cast<char*>(&into) + f.fullOffset,
                                reinterpret_cast<const char*>(&changed) + f.fullOffset, kFullTextSize);
                }
                break;
        }
    }
    for (StyleFont StyleValues::*font : {&StyleValues::TextFont, &StyleValues::HeaderFont, &StyleValues::FooterFont})
        if (std::memcmp(&(start.*font), &(changed.*font), sizeof(StyleFont)) != 0) into.*font = changed.*font;
}

void DraftHost::Commit(const StyleValues& draft) {
    // The sub-dialog started from this draft: what differs from it is what the sub-dialog set.
    StyleValues outer = host_.CurrentValues();
    TakeChangedValues(outer, draft_, draft);
    TakeChangedValues(draft_, draft_, draft);
    host_.Commit(outer);
}

}  // namespace lumeko
