// The captured texts of the body-reference table.
#include "model/body_reference.h"

#include <algorithm>
#include <cstring>

namespace lumeko {

void SetCapturedText(BodyReference& reference, std::string_view bytes) {
    std::memset(reference.Captured, 0, sizeof reference.Captured);
    size_t n = std::min(bytes.size(), sizeof reference.Captured - 1);
    // An empty view may have no data pointer at all, and memcpy wants a valid one even for
    // nothing to copy.
    if (n > 0) std::memcpy(reference.Captured, bytes.data(), n);
}

std::string_view CapturedText(const BodyReference& reference) {
    return std::string_view(reference.Captured,
                            strnlen(reference.Captured, sizeof reference.Captured));
}

void ResetCapturedTexts(BodyReferenceTable& table) {
    for (BodyReference& reference : table) {
        std::memset(reference.Captured, 0, sizeof reference.Captured);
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
