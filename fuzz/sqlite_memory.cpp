// The pools behind SQLite's memory in a fuzzer run: blocks of 16 << k bytes (16 B to 64 KiB)
// carved from chunks of 1 MiB, each behind a header of the pool's own, larger blocks from the
// system allocator. A block's header and the bytes past what was asked for stay poisoned, so
// that the sanitizer reports an access to them; the pool's own functions read the headers
// unchecked.
#include "fuzz/sqlite_memory.h"

#include <sanitizer/asan_interface.h>
#include <sqlite3.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumeko::fuzz {
namespace {

constexpr int kClasses = 13;                 // rooms of 16 << k bytes, k < kClasses
constexpr uint8_t kLarge = kClasses;         // a block of the system allocator
constexpr size_t kLargest = size_t{16} << (kClasses - 1);
constexpr size_t kChunkSize = size_t{1} << 20;
// A freed block is handed out again only after this many others of its size were freed, as
// the sanitizer's quarantine delays reuse, so that a late access to it is still seen.
constexpr size_t kReuseDelay = 64;

enum class State : uint8_t { InUse = 1, Free = 2 };

struct Header {
    uint32_t size;  // the bytes asked for
    uint8_t kind;   // the size class, or kLarge
    State state;
    Header* next;   // the next free block of the class
};
static_assert(sizeof(Header) == 16);
constexpr size_t kTail = 16;  // poisoned bytes after a block's room, before the next header

struct FreeList {
    Header* head = nullptr;
    Header* tail = nullptr;
    size_t count = 0;
};

FreeList freeLists[kClasses];
size_t blocksInUse = 0;
char* chunkAt = nullptr;  // the unused rest of the current chunk
size_t chunkLeft = 0;

// The pool's own functions read and write the poisoned headers.
#define POOL_FUNCTION __attribute__((no_sanitize("address")))
#define POOL_HELPER __attribute__((no_sanitize("address"), always_inline)) inline

POOL_HELPER size_t Room(int kind) { return size_t{16} << kind; }
POOL_HELPER char* Payload(Header* h) { return reinterpret_cast<char*>(h + 1); }
POOL_HELPER Header* HeaderOf(void* p) { return static_cast<Header*>(p) - 1; }

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "sqlite memory: %s\n", what);
    __builtin_trap();
}

// The smallest class whose room holds n bytes (n at most kLargest).
POOL_HELPER int ClassFor(size_t n) { return n <= 16 ? 0 : static_cast<int>(std::bit_width(n - 1)) - 4; }

POOL_FUNCTION Header* Carve(int kind) {
    const size_t stride = sizeof(Header) + Room(kind) + kTail;
    if (chunkLeft < stride) {
        chunkAt = static_cast<char*>(std::malloc(kChunkSize));
        if (chunkAt == nullptr) return nullptr;
        chunkLeft = kChunkSize;
        ASAN_POISON_MEMORY_REGION(chunkAt, kChunkSize);
    }
    Header* h = reinterpret_cast<Header*>(chunkAt);
    chunkAt += stride;
    chunkLeft -= stride;
    h->kind = static_cast<uint8_t>(kind);
    return h;
}

POOL_FUNCTION void* Allocate(int size) {
    const size_t n = size > 0 ? static_cast<size_t>(size) : 0;
    Header* h;
    if (n > kLargest) {
        h = static_cast<Header*>(std::malloc(sizeof(Header) + n));
        if (h == nullptr) return nullptr;
        h->kind = kLarge;
    } else {
        const int kind = ClassFor(n);
        FreeList& list = freeLists[kind];
        if (list.count > kReuseDelay) {
            h = list.head;
            list.head = h->next;
            if (list.head == nullptr) list.tail = nullptr;
            --list.count;
        } else if ((h = Carve(kind)) == nullptr) {
            return nullptr;
        }
        ASAN_UNPOISON_MEMORY_REGION(Payload(h), n);
    }
    h->size = static_cast<uint32_t>(n);
    h->state = State::InUse;
    h->next = nullptr;
    ++blocksInUse;
    return Payload(h);
}

POOL_FUNCTION void Release(void* p) {
    if (p == nullptr) return;
    Header* h = HeaderOf(p);
    if (h->state != State::InUse) Fail("a block freed twice, or never allocated here");
    h->state = State::Free;
    --blocksInUse;
    if (h->kind == kLarge) {
        std::free(h);
        return;
    }
    // Only the bytes that were asked for: the rest of the room never lost its poison.
    ASAN_POISON_MEMORY_REGION(p, h->size);
    FreeList& list = freeLists[h->kind];
    h->next = nullptr;
    if (list.tail) list.tail->next = h;
    else list.head = h;
    list.tail = h;
    ++list.count;
}

POOL_FUNCTION int SizeOf(void* p) {
    return p ? static_cast<int>(HeaderOf(p)->size) : 0;
}

POOL_FUNCTION void* Reallocate(void* p, int size) {
    if (p == nullptr) return Allocate(size);
    Header* h = HeaderOf(p);
    if (h->state != State::InUse) Fail("a freed block reallocated");
    const size_t n = size > 0 ? static_cast<size_t>(size) : 0;
    if (h->kind != kLarge && n <= Room(h->kind)) {
        // Within its room: the block stays, only its poisoned end moves.
        if (n < h->size) ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + n, h->size - n);
        else ASAN_UNPOISON_MEMORY_REGION(p, n);
        h->size = static_cast<uint32_t>(n);
        return p;
    }
    void* moved = Allocate(size);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, p, h->size < n ? h->size : n);
    Release(p);
    return moved;
}

// Every block is exactly as large as asked, so that SQLite never takes the rounding for room.
int Roundup(int n) { return n; }
int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

}  // namespace

size_t SqliteBlocksInUse() { return blocksInUse; }

void UsePooledSqliteMemory() {
    static const sqlite3_mem_methods methods = {Allocate, Release, Reallocate, SizeOf,
                                                Roundup,  Init,    Shutdown,   nullptr};
    if (sqlite3_config(SQLITE_CONFIG_SINGLETHREAD) != SQLITE_OK ||
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK ||
        sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) != SQLITE_OK)
        Fail("SQLite was configured too late (a database was opened before)");
}

}  // namespace lumeko::fuzz
