// Every test of this program runs headless and with a scratch home, set
// before any test (or Qt) reads the environment.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct ScratchEnvironment {
    ScratchEnvironment() {
        const std::filesystem::path home = MESK_GUI_TEST_HOME;
        std::filesystem::create_directories(home);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    }
};
const ScratchEnvironment scratch_environment;

}  // namespace
