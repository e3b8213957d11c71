// Every test of this program runs headless and with a scratch home of its
// own process (CTest runs tests side by side, and some write files there),
// set before any test (or Qt) reads the environment. Each test starts without
// the settings, colours and recent files an earlier test of the same process
// may have saved.
#include "test_environment.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// The folder an environment variable names, when it lies inside the scratch
// home (test_main.cpp points HOME and the XDG folders there).
std::filesystem::path scratch_folder(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    const std::filesystem::path folder = std::filesystem::path(value).lexically_normal();
    const std::filesystem::path scratch = std::filesystem::path(MESK_GUI_TEST_HOME).lexically_normal();
    const auto [end, _] = std::mismatch(scratch.begin(), scratch.end(), folder.begin(), folder.end());
    if (end != scratch.end() || folder == scratch) return {};
    return folder;
}

struct ScratchEnvironment {
    ScratchEnvironment() {
        home = std::filesystem::path(MESK_GUI_TEST_HOME) / ("process-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    }
    ~ScratchEnvironment() {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    std::filesystem::path home;
};
const ScratchEnvironment scratch_environment;

class FreshSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { mesk::ordra_gui::test::start_with_fresh_settings(); }
};

const bool fresh_settings_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    return true;
}();

}  // namespace

namespace mesk::ordra_gui::test {

void start_with_fresh_settings() {
    // The test program's main may point HOME elsewhere after this file's
    // set-up: take the folders as the test finds them.
    std::error_code ec;
    if (const auto home = scratch_folder("HOME"); !home.empty()) std::filesystem::remove_all(home / ".mesk", ec);
    if (const auto config = scratch_folder("XDG_CONFIG_HOME"); !config.empty())
        std::filesystem::remove_all(config / "mesk-ordra", ec);
}

}  // namespace mesk::ordra_gui::test
