#pragma once
// Start-up reads and writes the user's folders: the application benchmarks
// keep them in a scratch home. One inline variable, so every benchmark file
// of a program shares the one set-up, done before main.

#include <cstdlib>
#include <filesystem>

namespace mesk::bench {

inline const int kScratchHome = [] {
    const auto home = std::filesystem::temp_directory_path() / "mesk-bench-home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return 0;
}();

}  // namespace mesk::bench
