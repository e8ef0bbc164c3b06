// The recent-files list: five paths, most recent first, never one path twice (paths compare
// byte for byte, so the same file in another letter case is another entry).
#pragma once

#include <string>

#include "model/app_state.h"

namespace lumeko {

// Puts `path` at the top: an equal entry moves up from where it was; otherwise every entry
// moves down by one and the fifth is lost.
void PutRecentFile(AppState& app, std::string path);

// The menu text of entry k (1 ... 5): "&k path".
std::string RecentItemText(int k, const std::string& path);

}  // namespace lumeko
