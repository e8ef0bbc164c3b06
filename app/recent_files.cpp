// The recent-files list and the texts of its menu items.
#include "app/recent_files.h"

namespace lumeko {

void PutRecentFile(AppState& app, const std::string& path) {
    int found = kRecentFileCount - 1;
    for (int i = 0; i < kRecentFileCount; ++i) {
        if (app.RecentFile[i] == path) {
            found = i;
            break;
        }
    }
    for (int i = found; i > 0; --i) app.RecentFile[i] = app.RecentFile[i - 1];
    app.RecentFile[0] = path;
}

std::string RecentItemText(int k, const std::string& path) {
    return "&" + std::to_string(k) + " " + path;
}

}  // namespace lumeko
