// Typed texts in a CP932 field and in full beside it.
#include "model/full_text.h"

#include <algorithm>
#include <cstring>

#include "platform/codec.h"
#include "platform/utf8.h"

namespace lumeko {
namespace {

// The CP932 form of a typed text as a field of `limit` bytes holds it: whole characters only,
// as many as fit. `taken` tells how many bytes of the text that is, `exact` whether each of
// them comes back as itself from CP932.
struct Cp932Form {
    std::string bytes;
    size_t taken = 0;
    bool exact = true;
};

Cp932Form ToCp932Form(std::string_view utf8, size_t limit) {
    Cp932Form form;
    while (form.taken < utf8.size()) {
        const Utf8Char c = DecodeUtf8Char(utf8.substr(form.taken));
        const std::string_view one = utf8.substr(form.taken, c.length);
        const std::string cp932 = Utf8ToCp932(one);
        if (form.bytes.size() + cp932.size() > limit) break;
        // A malformed byte is not a character; U+00A5 and the like convert one way only.
        const bool exact = !(c.code == 0xFFFD && c.length == 1) && Cp932ToUtf8(cp932) == one;
        form.exact = form.exact && exact;
        form.bytes += cp932;
        form.taken += c.length;
    }
    return form;
}

void SetField(char* field, int size, std::string_view text) {
    std::memset(field, 0, static_cast<size_t>(size));
    std::memcpy(field, text.data(), std::min<size_t>(text.size(), static_cast<size_t>(size - 1)));
}

}  // namespace

std::string_view StoredTypedText(ConstTypedField f) {
    if (!f.full || f.full[0] == '\0') return {};
    const std::string_view text(f.full, strnlen(f.full, static_cast<size_t>(f.fullSize)));
    const std::string_view field(f.field, strnlen(f.field, static_cast<size_t>(f.size)));
    if (ToCp932Form(text, static_cast<size_t>(f.size - 1)).bytes != field) return {};
    return text;
}

std::string TypedText(ConstTypedField f) {
    const std::string_view full = StoredTypedText(f);
    if (!full.empty()) return std::string(full);
    return Cp932ToUtf8(std::string_view(f.field, strnlen(f.field, static_cast<size_t>(f.size))));
}

TextKept SetTypedText(TypedField f, std::string_view utf8) {
    const Cp932Form form = ToCp932Form(utf8, static_cast<size_t>(f.size - 1));
    SetField(f.field, f.size, form.bytes);
    if (f.full) {
        std::string text;
        if (!form.exact) {
            // Malformed bytes go as U+FFFD, so that the full text is always UTF-8.
            const std::string_view taken = utf8.substr(0, form.taken);
            for (size_t i = 0; i < taken.size();) {
                const Utf8Char c = DecodeUtf8Char(taken.substr(i));
                text += c.code == 0xFFFD ? std::string_view("\xEF\xBF\xBD") : taken.substr(i, c.length);
                i += c.length;
            }
        }
        SetField(f.full, f.fullSize, text);
    }
    if (form.taken < utf8.size()) return TextKept::Cut;
    return form.exact || f.full ? TextKept::Whole : TextKept::Replaced;
}

bool AdoptTypedText(TypedField f, std::string_view utf8) {
    if (!f.full) return false;
    std::memset(f.full, 0, static_cast<size_t>(f.fullSize));
    if (utf8.empty() || utf8.size() >= static_cast<size_t>(f.fullSize)) return false;
    // A text the field holds as it is needs nothing beside it.
    if (Cp932ToUtf8(std::string_view(f.field, strnlen(f.field, static_cast<size_t>(f.size)))) == utf8)
        return false;
    std::memcpy(f.full, utf8.data(), utf8.size());
    if (StoredTypedText({f.field, f.size, f.full, f.fullSize}).empty()) {
        std::memset(f.full, 0, static_cast<size_t>(f.fullSize));
        return false;
    }
    return true;
}

}  // namespace lumeko
