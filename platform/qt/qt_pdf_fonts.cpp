// Font files for the devices and the PDF writer: whole files, or one face of a collection.
#include "platform/qt/qt_pdf_fonts.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace lumeko {
namespace {

uint32_t Get16(std::string_view s, size_t at) {
    return uint32_t{static_cast<unsigned char>(s[at])} << 8 | static_cast<unsigned char>(s[at + 1]);
}
uint32_t Get32(std::string_view s, size_t at) { return Get16(s, at) << 16 | Get16(s, at + 2); }

void Put16(std::string& out, size_t at, uint32_t v) {
    out[at] = static_cast<char>((v >> 8) & 0xFF);
    out[at + 1] = static_cast<char>(v & 0xFF);
}
void Put32(std::string& out, size_t at, uint32_t v) {
    Put16(out, at, v >> 16);
    Put16(out, at + 2, v & 0xFFFF);
}

constexpr uint32_t kCollectionTag = 0x74746366;  // "ttcf"

}  // namespace

std::shared_ptr<const std::string> FaceOfCollection(std::string_view file, int index) {
    if (file.size() < 12 || Get32(file, 0) != kCollectionTag || index < 0) return nullptr;
    const uint32_t faces = Get32(file, 8);
    if (static_cast<uint32_t>(index) >= faces || 12 + 4 * size_t(faces) > file.size()) return nullptr;
    const size_t face = Get32(file, 12 + 4 * size_t(index));
    if (face + 12 > file.size()) return nullptr;
    const size_t count = Get16(file, face + 4);
    if (face + 12 + 16 * count > file.size()) return nullptr;
    struct Table {
        uint32_t tag, sum;
        std::string_view data;
    };
    std::vector<Table> tables;
    tables.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = face + 12 + 16 * i;
        const size_t at = Get32(file, entry + 8), length = Get32(file, entry + 12);
        if (at > file.size() || length > file.size() - at) return nullptr;
        tables.push_back({Get32(file, entry), Get32(file, entry + 4), file.substr(at, length)});
    }
    // The face's own directory, with its tables laid out after it (the faces of a collection
    // share tables, which each extracted face gets a copy of).
    size_t size = 12 + 16 * count;
    for (const Table& t : tables) size += (t.data.size() + 3) & ~size_t(3);
    auto out = std::make_shared<std::string>(size, '\0');
    out->replace(0, 12, file.substr(face, 12));
    size_t at = 12 + 16 * count;
    for (size_t i = 0; i < count; ++i) {
        const Table& t = tables[i];
        const size_t entry = 12 + 16 * i;
        Put32(*out, entry, t.tag);
        Put32(*out, entry + 4, t.sum);
        Put32(*out, entry + 8, static_cast<uint32_t>(at));
        Put32(*out, entry + 12, static_cast<uint32_t>(t.data.size()));
        out->replace(at, t.data.size(), t.data);
        at += (t.data.size() + 3) & ~size_t(3);
    }
    return out;
}

std::shared_ptr<const std::string> ReadFace(const std::string& path, int index) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 12) return nullptr;
    in.seekg(0);
    auto bytes = std::make_shared<std::string>(static_cast<size_t>(size), '\0');
    if (!in.read(bytes->data(), size)) return nullptr;
    if (Get32(*bytes, 0) == kCollectionTag) return FaceOfCollection(*bytes, index);
    if (index != 0) return nullptr;
    return bytes;
}

}  // namespace lumeko
