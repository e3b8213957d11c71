// The settings file: an unusable one is reported and kept, never over an
// earlier copy; values past their controls are brought within them.
#include "roads.hpp"

#include <mesk/support/files.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace mesk::end_to_end {
namespace {

std::string read_text(const std::filesystem::path& path) { return files::read_text_file(path, 1 << 20).value_or("<none>"); }

// The default settings with some values replaced ("key", "json value").
std::string settings_with(std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string text = read_text(MESK_DEFAULT_SETTINGS);
    for (const auto& [key, value] : values) {
        const auto at = text.find("\"" + std::string(key) + "\": ");
        EXPECT_NE(at, std::string::npos) << key;
        if (at == std::string::npos) continue;
        const auto from = text.find(':', at) + 2;
        text.replace(from, text.find_first_of(",\n", from) - from, value);
    }
    return text;
}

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

TEST(EndToEndSettings, AHugeStarPointCountIsClampedAndTheStarDraws) {
    Display display;
    Mesk::Options options = picture_run(kRed);
    const auto write_picture = options.prepare;
    options.prepare = [&](const std::filesystem::path& home) {
        write_picture(home);
        std::filesystem::create_directories(home / ".mesk");
        std::ofstream(home / ".mesk" / "settings.json")
            << settings_with({{"vector_points", "4000000000"}, {"last_active_tool", "\"VectorStar\""}});
    };
    Mesk mesk(display, test_name(), options);
    const Box picture = find_picture(mesk, kRed);
    const Picture before = mesk.capture();
    mesk.drag({picture.x + 100, picture.y + 75}, {picture.x + 300, picture.y + 225});
    // Released, the star becomes a shape of a new vector layer, drawn over
    // the picture; the program lives on.
    const Box star{picture.x + 100, picture.y + 75, 200, 150};
    const Box layers_panel{1040, 460, 240, 120};
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, before, star) && !same_pixels(p, before, layers_panel); },
                      "the star and its layer");
    EXPECT_TRUE(mesk.running());
}

}  // namespace
}  // namespace mesk::end_to_end
