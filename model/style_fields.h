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

// Sets a value from text as a user or a test gives it: integers in decimal (16-bit values
// must fit 16 bits, 8-bit font values 8 bits), texts in UTF-8 converted to CP932 and cut to the
// field. `name` is a store name; font fields take an optional "TextFont.", "HeaderFont." or
// "FooterFont." prefix (none means the text font). Returns an empty string on success, else
// the reason.
std::string SetStyleValueFromText(StyleValues& v, std::string_view name, std::string_view value);

}  // namespace lumeko
