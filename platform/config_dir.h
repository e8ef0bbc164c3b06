// The configuration folder: where the settings database and LUMEKO.INI live. It is found from
// the environment and made (mode 0700) only when something is first written there.
#pragma once

#include <string>

namespace lumeko {

// $LUMEKO_HOME when set and not empty, else $XDG_CONFIG_HOME/Ondrilo/Lumeko (when that is an
// absolute path), else $HOME/Ondrilo/Lumeko under ~/.config. Empty when none can be formed.
std::string ConfigDir();

// The same choice from given values (null or empty means unset), for tests and tools.
std::string ConfigDirFrom(const char* lumekoHome, const char* xdgConfigHome, const char* home);

// Makes the folder and any missing parents; folders made here get mode 0700. Returns true when
// the folder exists afterwards.
bool EnsureConfigDir(const std::string& dir);

}  // namespace lumeko
