// SQLite's memory for a fuzzer run. The system's SQLite is built without its own small-block
// allocator, so every value a statement binds or reads is a malloc and a free; under
// AddressSanitizer each of those records a stack and goes through the quarantine, and a store
// operation makes thousands of them. These blocks come from pools of the run instead, still
// checked by the sanitizer: the bytes past the size asked for and a freed block are poisoned
// (a freed block waits behind the others of its size before it is handed out again), and a
// block freed twice stops the run. The pools also count the blocks in use, which tells a
// connection or a statement left open (the leak check sees no block of a pool).
#pragma once

#include <cstddef>

namespace lumeko::fuzz {

// Makes SQLite single-threaded, without its memory statistics, and takes its memory from the
// pools. Call before anything opens a database (LLVMFuzzerInitialize).
void UsePooledSqliteMemory();

// The blocks SQLite holds now.
size_t SqliteBlocksInUse();

}  // namespace lumeko::fuzz
