// Every test of this program runs headless and with a scratch home of its
// own process (CTest runs tests side by side, and some write files there),
// set before any test (or Qt) reads the environment. Each test starts without
// the settings files an earlier test of the same process may have saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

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
    void OnTestStart(const ::testing::TestInfo&) override {
        // The test program's main may point HOME elsewhere after this file's
        // set-up: take it as the test finds it.
        const char* home = std::getenv("HOME");
        if (!home || !*home) return;
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(home) / ".mesk", ec);
    }
};

const bool fresh_settings_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    return true;
}();

}  // namespace
