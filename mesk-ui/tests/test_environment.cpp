// The test programs set their own environment before any test runs, so that
// they hold even where the test runner's environment is not applied: the
// offscreen platform for the headless tests, and a scratch home folder so
// that Qt and fontconfig caches never reach the real one.
#include <cstdlib>
#include <string>

namespace {

const bool kEnvironmentSet = [] {
#ifndef MESK_UI_NEEDS_DISPLAY
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    const std::string home = MESK_UI_TEST_HOME_DIR;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    return true;
}();

}  // namespace
