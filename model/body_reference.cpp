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

namespace {

TypedField KeywordField(BodyReference& r) {
    return {r.Keyword, kKeywordSize, r.KeywordFull, static_cast<int>(sizeof r.KeywordFull)};
}
ConstTypedField KeywordField(const BodyReference& r) {
    return {r.Keyword, kKeywordSize, r.KeywordFull, static_cast<int>(sizeof r.KeywordFull)};
}

}  // namespace

std::string FullKeyword(const BodyReference& reference) { return TypedText(KeywordField(reference)); }

TextKept SetFullKeyword(BodyReference& reference, std::string_view utf8) {
    return SetTypedText(KeywordField(reference), utf8);
}

std::string_view StoredFullKeyword(const BodyReference& reference) {
    return StoredTypedText(KeywordField(reference));
}

bool AdoptFullKeyword(BodyReference& reference, std::string_view utf8) {
    return AdoptTypedText(KeywordField(reference), utf8);
}

}  // namespace lumeko
