// The settings file: an unusable one is reported and kept, never over an
// earlier copy.
#include "roads.hpp"

#include <mesk/support/files.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace mesk::end_to_end {
namespace {

std::string read_text(const std::filesystem::path& path) { return files::read_text_file(path, 1 << 20).value_or("<none>"); }

TEST(EndToEndSettings, ASecondUnusableSettingsFileKeepsBothCopies) {
    Display display;
    Mesk::Options options;
    options.prepare = [](const std::filesystem::path& home) {
        std::filesystem::create_directories(home / ".mesk");
        std::ofstream(home / ".mesk" / "settings.json.bad") << "an earlier unusable file";
        std::ofstream(home / ".mesk" / "settings.json") << "{ not json";
    };
    Mesk mesk(display, test_name(), options);
    mesk.wait_picture(status_warning_shown, "the reset told in the status bar");
    const auto dir = mesk.home() / ".mesk";
    EXPECT_EQ(read_text(dir / "settings.json.bad"), "an earlier unusable file");
    EXPECT_EQ(read_text(dir / "settings.json.bad.2"), "{ not json");
    // A change writes good settings; the copies stay.
    mesk.key("e");
    ASSERT_TRUE(wait_for([&] { return read_text(dir / "settings.json").starts_with("{\n"); }));
    EXPECT_EQ(read_text(dir / "settings.json.bad"), "an earlier unusable file");
    EXPECT_EQ(read_text(dir / "settings.json.bad.2"), "{ not json");
}

}  // namespace
}  // namespace mesk::end_to_end
