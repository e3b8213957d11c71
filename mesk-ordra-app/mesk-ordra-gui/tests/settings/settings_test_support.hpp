#pragma once
// Fixtures of the settings tests: the checked-in default settings text, a
// scratch HOME of the test's own, and small file helpers.

#include "settings/app_settings.hpp"

#include <mesk/support/files.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace mesk::ordra_gui::test {

inline std::filesystem::path settings_data_dir() {
    return std::filesystem::path(MESK_TEST_DATA_DIR).parent_path() / "settings" / "data";
}

inline std::string read_file_text(const std::filesystem::path& path) {
    return files::read_text_file(path, 64u << 20).value_or("<missing>");
}

inline void write_file_text(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// settings.json as the writer makes it for the default record.
inline std::string default_settings_text() { return read_file_text(settings_data_dir() / "default_settings.json"); }

// Points HOME at an empty folder of the test's own and puts it back after.
class ScratchHome : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* h = std::getenv("HOME")) old_home_ = h;
        home_ = std::filesystem::path(::testing::TempDir()) /
                ("mesk-settings-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
        setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        if (old_home_) setenv("HOME", old_home_->c_str(), 1);
        else unsetenv("HOME");
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    std::filesystem::path settings_file() const { return home_ / ".mesk" / "settings.json"; }
    std::filesystem::path home_;
    std::optional<std::string> old_home_;
};

}  // namespace mesk::ordra_gui::test
