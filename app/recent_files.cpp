// The recent-files list and the texts of its menu items.
#include "app/recent_files.h"

namespace lumeko {

// The path by value: it may be one of the entries themselves (a recent item opened).
void PutRecentFile(AppState& app, std::string path) {
    int found = kRecentFileCount - 1;
    for (int i = 0; i < kRecentFileCount; ++i) {
        if (app.RecentFile[i] == path) {
            found = i;
            break;
        }
    }
    for (int i = found; i > 0; --i) app.RecentFile[i] = app.RecentFile[i - 1];
    app.RecentFile[0] = std::move(path);
}

std::string RecentItemText(int k, const std::string& path) {
    return "&" + std::to_string(k) + " " + path;
}

}  // namespace lumeko
