// A CP932 text field with the full text (UTF-8) of what the user typed beside it: the field
// keeps its CP932 form for peers that read it ("?" for a character CP932 lacks), and the full
// text is kept only where the field cannot hold it. The full text counts while it still gives
// the field, so that a peer that rewrote the field alone is read as it wrote it.
#pragma once

#include <string>
#include <string_view>

namespace lumeko {

// How much of a typed text a field kept.
enum class TextKept {
    Whole,      // every character, in the field or beside it
    Cut,        // the characters that fit the field's bytes of CP932; the rest went
    Replaced,   // a field that keeps no full text: characters CP932 lacks became "?"
};

// A field of `size` bytes (CP932 and its NUL) and, where there is one, its full text of
// `fullSize` bytes (UTF-8 and its NUL; null when the field keeps none).
struct TypedField {
    char* field;
    int size;
    char* full;
    int fullSize;
};
struct ConstTypedField {
    const char* field;
    int size;
    const char* full;
    int fullSize;
};

// The bytes a full text takes for a field of `size` bytes: four for each character it holds.
constexpr int FullTextSizeFor(int size) { return 4 * (size - 1) + 1; }

// Sets the field and its full text from UTF-8 (malformed bytes become U+FFFD in the full text).
TextKept SetTypedText(TypedField f, std::string_view utf8);
// The full text: the stored one while it gives the field, else the field from CP932.
std::string TypedText(ConstTypedField f);
// The full text to store beside the field: empty when the field says it all.
std::string_view StoredTypedText(ConstTypedField f);
// Takes a full text read from the store, when it gives the field as it is and says more than
// the field. Returns whether it was taken.
bool AdoptTypedText(TypedField f, std::string_view utf8);

}  // namespace lumeko
