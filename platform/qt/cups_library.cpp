// libcups opened when first wanted.
#include "platform/qt/cups_library.h"

#include <dlfcn.h>

namespace lumeko {

const char kNoCupsLibraryMessage[] = "the print system's library (libcups.so.2) cannot be loaded";

namespace {

CupsLibrary* Open() {
    void* handle = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    static CupsLibrary library;
    bool complete = true;
#define LUMEKO_CUPS_RESOLVE(name)                                                     \
    library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));       \
    complete = complete && library.name != nullptr;
    LUMEKO_CUPS_FUNCTIONS(LUMEKO_CUPS_RESOLVE)
#undef LUMEKO_CUPS_RESOLVE
    // The library stays loaded for the rest of the run (the Qt print plugin holds it too).
    return complete ? &library : nullptr;
}

}  // namespace

const CupsLibrary* Cups() {
    static CupsLibrary* const library = Open();
    return library;
}

}  // namespace lumeko
