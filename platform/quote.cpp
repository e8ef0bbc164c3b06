// Quoting of byte strings for listings.
#include "platform/quote.h"

namespace lumeko {

std::string Quote(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    out.reserve(bytes.size() + 2);
    for (char ch : bytes) {
        // The unsigned copy keeps bytes above 0x7F positive where char is signed; a negative value
        // would index before the start of kHex. Byte 0x8a picks kHex[8] and kHex[10], giving \x8a.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c <= 0x7E) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    out += '"';
    return out;
}

}  // namespace lumeko
