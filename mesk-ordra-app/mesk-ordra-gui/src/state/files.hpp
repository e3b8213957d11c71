#pragma once
// The recently opened files, newest first (recent_files.json).

#include <string>
#include <vector>

namespace mesk::ordra_gui {

struct RecentFileEntry {
    std::string path;
    std::string name;
    friend bool operator==(const RecentFileEntry&, const RecentFileEntry&) = default;
};

namespace state {

struct Files {
    std::vector<RecentFileEntry> recent_files;
};

}  // namespace state
}  // namespace mesk::ordra_gui
