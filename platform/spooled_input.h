// Input that every pass can read from its first byte: a document is composed more than once
// (counted, then previewed or printed), so a pipe, a FIFO, a terminal or standard input ("-")
// is read once into a private temporary file, and a regular file is used as it is.
#pragma once

#include <string>
#include <string_view>

namespace lumeko {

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
    friend bool SpoolInput(const std::string& name, SpooledInput& input, std::string* error);
    void Release();

    std::string path_;
    bool spooled_ = false;
};

// "-" as a file name: standard input, as text printers on Linux take it.
bool IsStandardInputName(std::string_view name);

// Makes `input` ready for the file `name` ("-" for standard input): a regular file stands for
// itself; standard input and every other kind of file that can be read (pipe, FIFO, socket,
// character device) are read to their end into a private copy, waiting for a FIFO's writer as
// any reader would. False when the input cannot be read, with `error` set to the reason (a
// folder, a missing file, no room for the copy); `input` is then left empty.
bool SpoolInput(const std::string& name, SpooledInput& input, std::string* error);

// The folder of temporary files: $TEMP, else $TMPDIR, else /tmp.
std::string TemporaryFolder();

}  // namespace lumeko
