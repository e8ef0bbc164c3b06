// The captured texts of the body-reference table.
#include "model/body_reference.h"

#include "platform/text_char.h"

namespace lumeko {

void SetCapturedText(BodyReference& reference, std::u32string_view chars) {
    // Whole characters while they fit in the cells; the marks of no cells go with theirs.
    size_t n = 0;
    int cells = 0;
    while (n < chars.size()) {
        const int c = CharCells(chars[n]);
        if (cells + c > kCapturedTextCells) break;
        cells += c;
        ++n;
    }
    reference.Captured.assign(chars.substr(0, n));
}

std::u32string_view CapturedText(const BodyReference& reference) { return reference.Captured; }

void ResetCapturedTexts(BodyReferenceTable& table) {
    for (BodyReference& reference : table) {
        reference.Captured.clear();
        reference.Pending = reference.Keyword[0] != '\0';
    }
}

}  // namespace lumeko
