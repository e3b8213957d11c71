/*
 * Checks the shapes folder text as the environment changes: first with HOME and XDG_DATA_HOME both
 * unset, then with XDG_DATA_HOME set to a known path.
 */
#include "panels/custom_shapes/input.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace mesk::ordra_gui::panels;

namespace {

TEST(CustomShapesInput, FolderTextWithoutADataFolder) {
    const char* home = std::getenv("HOME");
    const char* data = std::getenv("XDG_DATA_HOME");
    // Copied into strings because unsetenv and setenv may invalidate the pointers from getenv,
    // which later serve only as null tests.
    const std::string saved_home = home ? home : "", saved_data = data ? data : "";
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(custom_shapes::shapes_folder(), "~/.local/share/mesk/shapes");
    if (home) ::setenv("HOME", saved_home.c_str(), 1);
    if (data) ::setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
    ::setenv("XDG_DATA_HOME", "/tmp/mesk-data", 1);
    EXPECT_EQ(custom_shapes::shapes_folder(), "/tmp/mesk-data/mesk/shapes");
    if (data) ::setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
