// Input that every pass can read from its first byte: a document is composed more than once
// (counted, then previewed or printed), so a pipe, a FIFO, a device or standard input ("-")
// is read once into a private temporary file, and a regular file is used as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumeko {

struct SpoolOptions;

// The document's readable form for as long as the object lives. A private copy (mode 0600,
// in TemporaryFolder()) is removed when the object goes.
class SpooledInput {
public:
    SpooledInput() = default;
    ~SpooledInput();
    SpooledInput(SpooledInput&& other) noexcept;
    SpooledInput& operator=(SpooledInput&& other) noexcept;
    SpooledInput(const SpooledInput&) = delete;
    SpooledInput& operator=(const SpooledInput&) = delete;

    // The path every pass opens: the file itself, or the private copy.
    const std::string& Path() const { return path_; }
    // Path() is a private copy of input that could be read only once.
    bool Spooled() const { return spooled_; }

private:
    friend bool SpoolInput(const std::string& name, SpooledInput& input, std::string* error,
                           const SpoolOptions& options);
    void Release();

    std::string path_;
    bool spooled_ = false;
};

// "-" as a file name: standard input, as text printers on Linux take it.
bool IsStandardInputName(std::string_view name);

// How input that cannot be read twice is read.
struct SpoolOptions {
    // Opening a FIFO waits for its writer, as any reader would (the command line's inputs);
    // without it only what a writer already there gives is read, and a FIFO without one is
    // empty (a document opened from the window, which must never hang).
    bool waitForWriter = true;
    // The most the copy may hold; 0: SpoolLimit() of the temporary folder.
    uint64_t limit = 0;
};

// The most a private copy may hold in `folder`: half the space free there for this user when
// the copy starts, and never more than kSpoolCeiling, so that endless input (/dev/zero, `yes`)
// stops long before the folder fills. $LUMEKO_INPUT_LIMIT (bytes, or a number with K, M or G)
// sets another limit. `basis` gets what the limit comes from, for the message that names it.
inline constexpr uint64_t kSpoolCeiling = uint64_t{4} << 30;
uint64_t SpoolLimit(const std::string& folder, std::string* basis = nullptr);

// A size as people read it: "512 bytes", "1.5 KiB", "4.0 GiB".
std::string SizeText(uint64_t bytes);

// Makes `input` ready for the file `name` ("-" for standard input): a regular file stands for
// itself; standard input and every other kind of file that can be read (pipe, FIFO, terminal,
// character device) are read to their end into a private copy. False when the input cannot be
// read, with `error` set to the reason (a folder, a missing file, no room for the copy, input
// longer than the limit, which the reason names); `input` is then left empty and no copy is
// left behind.
bool SpoolInput(const std::string& name, SpooledInput& input, std::string* error,
                const SpoolOptions& options = {});

// The folder of temporary files: $TEMP, else $TMPDIR, else /tmp.
std::string TemporaryFolder();

}  // namespace lumeko
