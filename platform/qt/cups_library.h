// libcups, opened the first time a CUPS queue is used rather than when the program starts: the
// library and what it brings with it (TLS, Kerberos, service discovery) cost every start of
// the program their loading, though the built-in PDF printer never needs them.
#pragma once

#include <cups/cups.h>

namespace lumeko {

#define LUMEKO_CUPS_FUNCTIONS(F)                                                              \
    F(cupsAddOption) F(cupsCancelDestJob) F(cupsCopyDestInfo) F(cupsCreateDestJob)              \
    F(cupsEncryption) F(cupsFindDestSupported) F(cupsFinishDestDocument) F(cupsFreeDestInfo)    \
    F(cupsFreeDests) F(cupsFreeOptions) F(cupsGetDestMediaBySize) F(cupsGetNamedDest)           \
    F(cupsLastErrorString) F(cupsServer) F(cupsStartDestDocument) F(cupsWriteRequestData)       \
    F(httpClose) F(httpConnect2) F(ippGetInteger) F(ippGetRange) F(ippGetValueTag) F(ippPort)   \
    F(pwgMediaForSize)

// The functions of libcups the program calls, by their own names and types.
struct CupsLibrary {
#define LUMEKO_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    LUMEKO_CUPS_FUNCTIONS(LUMEKO_CUPS_POINTER)
#undef LUMEKO_CUPS_POINTER
};

// libcups, opened on the first call; nullptr when it cannot be opened or lacks a function
// (there is then no CUPS to print to).
const CupsLibrary* Cups();

// What the print system's calls say when there is no libcups.
extern const char kNoCupsLibraryMessage[];

}  // namespace lumeko
