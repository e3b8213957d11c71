/*
 * Checks how font faces become a list of family names, and how a family leads back to its file's
 * bytes. The first test uses made-up faces whose files are never opened. The second runs
 * fontconfig on a temporary folder, then maps the font it found.
 */
#include "mesk/text/font_catalogue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "mesk/text/default_font.hpp"

namespace mesk::text {
namespace {

using ::testing::ElementsAre;
namespace fs = std::filesystem;

TEST(FontCatalogue, SelectionRules) {
    // Only a face's first name counts, with outer spaces trimmed: "  Spaced  " is listed as
    // "Spaced" and "Other" is not. Blank or absent names give no family.
    const auto cat = FontCatalogue::from_faces({
        {"/f/sans-italic.ttf", 0, {"Sans"}, false},
        {"/f/sans.ttf", 0, {"Sans"}, true},
        {"/f/sans-bold.ttf", 0, {"Sans"}, true},
        {"/f/coll.ttc", 0, {"Coll A"}, true},
        {"/f/coll.ttc", 1, {"Coll B"}, true},
        {"/f/spaced.ttf", 0, {"  Spaced  ", "Other"}, true},
        {"/f/blank.ttf", 0, {"   "}, true},
        {"/f/nameless.ttf", 0, {}, true},
        {"/f/apple.ttf", 0, {"apple"}, true},
    });
    // "default" first, then byte order (upper case before lower case).
    EXPECT_THAT(cat.families(), ElementsAre("default", "Coll A", "Sans", "Spaced", "apple"));
    // The italic face gives way to the first upright one, which then stays.
    EXPECT_EQ(cat.database()[*cat.face_of("Sans")].path, "/f/sans.ttf");
    // Coll B is face 1 of its collection file, and only face 0 is listed.
    EXPECT_FALSE(cat.face_of("Coll B"));
    // "default" is listed without a face behind it, so face_of can be empty even for a listed
    // family.
    EXPECT_FALSE(cat.face_of("default"));
    EXPECT_FALSE(cat.face_of("sans"));
}

TEST(FontCatalogue, SystemFontsThroughFontconfigAndFileMapping) {
    // A private fontconfig setup with one font folder, so the test sees a
    // known set and never the real home folder.
    const fs::path dir = fs::temp_directory_path() / ("mesk-fonts-" + std::to_string(::getpid()));
    fs::create_directories(dir / "fonts");
    fs::create_directories(dir / "cache");
    const auto bytes = default_font_bytes();
    {
        // The inner block closes the stream, so the whole font is on disk before fontconfig scans.
        std::ofstream f(dir / "fonts" / "sans.ttf", std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    {
        std::ofstream conf(dir / "fonts.conf");
        conf << "<?xml version=\"1.0\"?><fontconfig><dir>" << (dir / "fonts").string() << "</dir><cachedir>"
             << (dir / "cache").string() << "</cachedir></fontconfig>";
    }
    ::setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);

    const auto cat = FontCatalogue::load_system();
    // The family name comes from inside the font, not from the file name sans.ttf.
    ASSERT_THAT(cat.families(), ElementsAre("default", "DejaVu Sans"));
    const auto file = map_font_file(cat, "DejaVu Sans");
    ASSERT_TRUE(file);
    EXPECT_TRUE(std::equal(file->begin(), file->end(), bytes.begin(), bytes.end()));
    EXPECT_FALSE(map_font_file(cat, "default"));
    EXPECT_FALSE(map_font_file(cat, "dejavu sans"));

    // The catalogue still lists the family, but mapping needs the file to exist at the time of the
    // call.
    fs::remove(dir / "fonts" / "sans.ttf");
    EXPECT_FALSE(map_font_file(cat, "DejaVu Sans"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace mesk::text
