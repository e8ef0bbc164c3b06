// Font files for the devices and the PDF writer: whole files, or one face of a collection.
#include "platform/qt/qt_pdf_fonts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace lumeko {
namespace {

// Font files store numbers most significant byte first, whatever the host's order. The casts to
// unsigned char keep a byte such as 0x80 from being sign-extended. There is no bounds check here:
// callers make sure that at + 1 (at + 3 for Get32) lies inside the data.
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

// Builds a standalone copy of one face: the collection header leads to the face's directory, whose
// entries are checked and gathered first, then written out with new offsets. The result owns its
// bytes, so `file` need not outlive the call. Null for a file that is no collection, an index out
// of range, or a directory or table reaching past the end.
std::shared_ptr<const std::string> FaceOfCollection(std::string_view file, int index) {
    if (file.size() < 12 || Get32(file, 0) != kCollectionTag || index < 0) return nullptr;
    const uint32_t faces = Get32(file, 8);
    // The count comes from the file, so it is widened to size_t before the multiplication; 4 *
    // faces in 32 bits could wrap and pass the test.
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
        // Written as a subtraction after checking `at`, so that no sum of offset and length is
        // needed.
        if (at > file.size() || length > file.size() - at) return nullptr;
        tables.push_back({Get32(file, entry), Get32(file, entry + 4), file.substr(at, length)});
    }
    // The face's own directory, with its tables laid out after it (the faces of a collection
    // share tables, which each extracted face gets a copy of).
    size_t size = 12 + 16 * count;
    // Each table takes a multiple of four bytes: one of 5 bytes occupies 8. The string starts out
    // zeroed, so the padding is zero.
    for (const Table& t : tables) size += (t.data.size() + 3) & ~size_t(3);
    auto out = std::make_shared<std::string>(size, '\0');
    // The header can be copied as it stands because the number of tables does not change.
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

namespace {

// A mapping that is undone with its last holder.
struct Mapping {
    // MAP_FAILED marks an object that holds nothing, which the destructor then leaves alone.
    void* base = MAP_FAILED;
    size_t length = 0;
    std::string_view view;
    Mapping() = default;
    // A copy would unmap the same range a second time.
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() {
        if (base != MAP_FAILED) ::munmap(base, length);
    }
};

// Closes the file on every way out of ReadFace. Mappings made from it stay valid after the close.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Where a file cannot be mapped (a file system without mappings), its bytes are read.
pdf::FontBytes ReadFaceIntoMemory(int fd, size_t size, int index) {
    auto bytes = std::make_shared<std::string>(size, '\0');
    size_t done = 0;
    while (done < size) {
        // pread may return fewer bytes than asked for, hence the loop. A result of 0 before `size`
        // is reached means the file has become shorter, and the face is given up.
        const ssize_t n = ::pread(fd, bytes->data() + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return nullptr;
        done += static_cast<size_t>(n);
    }
    if (Get32(*bytes, 0) == kCollectionTag) return pdf::FontBytesOf(FaceOfCollection(*bytes, index));
    if (index != 0) return nullptr;
    return pdf::FontBytesOf(std::move(bytes));
}

}  // namespace

pdf::FontBytes ReadFace(const std::string& path, int index) {
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return nullptr;
    struct stat st {};
    // Twelve bytes cover the tag and the face count of a collection header, which are read below
    // before any other size check.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 12) return nullptr;
    const size_t size = static_cast<size_t>(st.st_size);
    auto whole = std::make_shared<Mapping>();
    whole->base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (whole->base == MAP_FAILED) return ReadFaceIntoMemory(file.fd, size, index);
    whole->length = size;
    whole->view = std::string_view(static_cast<const char*>(whole->base), size);
    const std::string_view bytes = whole->view;
    if (Get32(bytes, 0) != kCollectionTag) {
        if (index != 0) return nullptr;
        // The pointer returned refers to the view but shares ownership of the Mapping, so the
        // bytes stay mapped as long as anyone holds it.
        return pdf::FontBytes(whole, &whole->view);
    }

    // A face of a collection: its directory, checked as FaceOfCollection does.
    if (index < 0) return nullptr;
    const uint32_t faces = Get32(bytes, 8);
    if (static_cast<uint32_t>(index) >= faces || 12 + 4 * size_t(faces) > size) return nullptr;
    const size_t face = Get32(bytes, 12 + 4 * size_t(index));
    if (face + 12 > size) return nullptr;
    const size_t count = Get16(bytes, face + 4);
    if (face + 12 + 16 * count > size) return nullptr;
    const size_t directory = 12 + 16 * count;
    // Table offsets grow by the directory's size; they must still fit the directory's words.
    if (size + directory > UINT32_MAX) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = face + 12 + 16 * i;
        const size_t at = Get32(bytes, entry + 8), length = Get32(bytes, entry + 12);
        if (at > size || length > size - at) return nullptr;
    }
    // Pages for the directory, then the collection mapped right after them: the directory
    // ends where the collection begins, so the face is one run of bytes.
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // Rounded up to whole pages: with 16 tables the directory is 268 bytes, and with 4096-byte
    // pages head is 4096.
    const size_t head = (directory + page - 1) / page * page;
    auto mapped = std::make_shared<Mapping>();
    // Reserves the full range first, so that the fixed mapping below replaces only pages that
    // belong to this object. One munmap of head + size then releases both parts.
    mapped->base = ::mmap(nullptr, head + size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped->base == MAP_FAILED) return ReadFaceIntoMemory(file.fd, size, index);
    mapped->length = head + size;
    char* base = static_cast<char*>(mapped->base);
    if (::mmap(base + head, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, file.fd, 0) == MAP_FAILED)
        return ReadFaceIntoMemory(file.fd, size, index);
    std::string dir(directory, '\0');
    dir.replace(0, 12, bytes.substr(face, 12));
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = face + 12 + 16 * i;
        const size_t out = 12 + 16 * i;
        Put32(dir, out, Get32(bytes, entry));
        Put32(dir, out + 4, Get32(bytes, entry + 4));  // the table's own checksum
        // Offsets now count from the start of the new directory, which lies `directory` bytes
        // before the collection: with 268 bytes, a table at 5000 is found at 5268.
        Put32(dir, out + 8, static_cast<uint32_t>(Get32(bytes, entry + 8) + directory));
        Put32(dir, out + 12, Get32(bytes, entry + 12));
    }
    // The directory is set against the end of its pages, leaving the unused space in front of it.
    // Its size is a multiple of four, so tables keep their four-byte alignment relative to the
    // start.
    char* start = base + head - directory;
    std::copy(dir.begin(), dir.end(), start);
    ::mprotect(base, head, PROT_READ);
    mapped->view = std::string_view(start, directory + size);
    return pdf::FontBytes(mapped, &mapped->view);
}

}  // namespace lumeko
