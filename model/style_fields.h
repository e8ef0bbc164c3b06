// The table of style values by store name: group, kind and place in the record. The settings
// store, the inspect tool and the dialogs walk it instead of naming every field again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/style.h"

namespace lumeko {

// Where a value lives: the style key itself, or one of its subkeys.
enum class StyleGroup { Identity, Layout, Header, Printer };

enum class FieldKind {
    Int32,  // REG_DWORD
    Int16,  // REG_BINARY, 2 bytes
    Text,   // REG_SZ, the whole 128-byte field
};

struct StyleField {
    const char* name;
    StyleGroup group;
    FieldKind kind;
    size_t offset;  // into StyleValues
    // A text the user types: where its full text (UTF-8) lives beside it in StyleValues, and
    // the name of the value that stores it (the field's name and "Utf8"); 0 and null for the
    // others.
    size_t fullOffset = 0;
    const char* fullName = nullptr;
};

// Every value of the record except the fonts, in table order (identity, Layout, Header,
// Printer).
extern const StyleField kStyleFields[];
extern const size_t kStyleFieldCount;

enum class FontFieldKind { Int32, Int8, FaceName };

struct FontField {
    const char* name;  // store name: FontHeight ... FontFaceName
    FontFieldKind kind;
    size_t offset;  // into LogFont
};

// The seven style fields of a font, in store order.
extern const FontField kFontFields[];
extern const size_t kFontFieldCount;

const StyleField* FindStyleField(std::string_view name);  // names compare without case
const FontField* FindFontField(std::string_view name);

inline int32_t& Int32At(StyleValues& v, const StyleField& f) {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&v) + f.offset);
}
inline int16_t& Int16At(StyleValues& v, const StyleField& f) {
    return *reinterpret_cast<int16_t*>(reinterpret_cast<char*>(&v) + f.offset);
}
inline char* TextAt(StyleValues& v, const StyleField& f) {
    return reinterpret_cast<char*>(&v) + f.offset;
}
inline const char* TextAt(const StyleValues& v, const StyleField& f) {
    return reinterpret_cast<const char*>(&v) + f.offset;
}

// The full text of a text field (UTF-8): the full text beside it when there is one and it
// still gives the field, else the field converted from CP932.
std::string FullTextAt(const StyleValues& v, const StyleField& f);
// Sets a text field and the full text beside it from UTF-8 (see SetFullText).
TextKept SetFullTextAt(StyleValues& v, const StyleField& f, std::string_view utf8);
// Takes a full text read from the store beside a field already read: kept only when it gives
// the field as it is (else a peer changed the field since, and the field wins). Returns
// whether it was kept.
bool AdoptFullTextAt(StyleValues& v, const StyleField& f, std::string_view utf8);
// The full text stored beside the field: what the store writes under fullName, empty when
// the field says it all.
std::string_view StoredFullTextAt(const StyleValues& v, const StyleField& f);

// Sets a value from text as a user or a test gives it: integers in decimal (16-bit values
// must fit 16 bits, 8-bit font values 8 bits), texts in UTF-8 set with their full text (SetFullText; a
// text cut to the field, or one that lost characters, is an error after it is set). `name` is a store name; font fields take an optional "TextFont.", "HeaderFont." or
// "FooterFont." prefix (none means the text font). Returns an empty string on success, else
// the reason.
std::string SetStyleValueFromText(StyleValues& v, std::string_view name, std::string_view value);

}  // namespace lumeko
