// Finding and making the configuration folder.
#include "platform/config_dir.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace lumeko {

namespace {

// Chooses the configuration path from three environment values in order of preference, without
// touching the disk, and creates it on request. An empty path means none could be formed, and
// EnsureConfigDir answers it with false.
bool Set(const char* v) { return v != nullptr && *v != '\0'; }

}  // namespace

std::string ConfigDirFrom(const char* lumekoHome, const char* xdgConfigHome, const char* home) {
    if (Set(lumekoHome)) return lumekoHome;
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (Set(xdgConfigHome) && xdgConfigHome[0] == '/')
        return std::string(xdgConfigHome) + "/Ondrilo/Lumeko";
    if (Set(home)) return std::string(home) + "/.config/Ondrilo/Lumeko";
    return {};
}

std::string ConfigDir() {
    return ConfigDirFrom(std::getenv("LUMEKO_HOME"), std::getenv("XDG_CONFIG_HOME"),
                         std::getenv("HOME"));
}

bool EnsureConfigDir(const std::string& dir) {
    if (dir.empty()) return false;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // Make the parents first, then this level.
    size_t slash = dir.find_last_of('/');
    // A slash at index 0 is the root and needs no making: "/a/b" recurses to "/a" and stops there.
    if (slash != std::string::npos && slash > 0) {
        if (!EnsureConfigDir(dir.substr(0, slash))) return false;
    }
    // EEXIST passes because another process may have made the folder since the first stat; the
    // last stat settles whether it is one.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace lumeko
