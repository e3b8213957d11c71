/*
 * These tests send colours and recent files through the real files in config_dir() and check both
 * the text on disk and what is loaded back. The fixture removes both files around each test, since
 * booting an App reads them and its updates rewrite them. A test that needs stored values
 * therefore writes them before the boot or the load it checks. Both lists run newest first, so
 * trimming one to its limit drops entries from the back.
 */
#include "test_support.hpp"

#include "persist/persisted_files.hpp"
#include <mesk/support/files.hpp>

#include <fstream>

using namespace mesk::ordra_gui;

namespace {

// Each test starts and ends without the two files, so boots elsewhere see the defaults.
class PersistedFiles : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        // remove_all returns 0 for a path that does not exist, so clearing works whether or not a
        // test wrote the file.
        std::filesystem::remove_all(config_dir() / "colors.json");
        std::filesystem::remove_all(config_dir() / "recent_files.json");
    }
    static void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the caller loads it. The directory has to exist already, as ofstream creates none.
        std::ofstream(config_dir() / name, std::ios::binary) << text;
    }
    static std::string read(const std::string& name) {
        return mesk::files::read_text_file(config_dir() / name, 1 << 20).value_or("<missing>");
    }
};

TEST_F(PersistedFiles, ColoursRoundTripInThePrettyLayoutAndComeBackOpaque) {
    save_persisted_colors(pack_rgba(0, 0, 0, 255), pack_rgba(255, 255, 255, 0), {pack_rgba(1, 2, 3, 4)});
    const std::string text = read("colors.json");
    // One line for each outer brace, six each for fg and bg (key, four channels, bracket) and
    // eight for recent with its single nested colour: 1 + 6 + 6 + 8 + 1 = 22.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);  // 22 lines
    EXPECT_TRUE(text.starts_with("{\n  \"fg\": [\n    0,\n"));
    EXPECT_TRUE(text.ends_with("\n  ]\n}"));

    App app = test::boot();
    // The secondary colour was saved with alpha 0 and comes back with 255, while the recent colour
    // below keeps its alpha of 4.
    EXPECT_EQ(app.secondary_color, pack_rgba(255, 255, 255, 255));
    EXPECT_EQ(app.recent_colors, (std::vector<PackedColor>{pack_rgba(1, 2, 3, 4)}));
    EXPECT_EQ(app.active_tab().engine.brush_color(), app.primary_color);
}

TEST_F(PersistedFiles, InvalidColourFilesKeepTheDefaults) {
    // One fault rejects the whole file: too few channels, a repeated key, text after the closing
    // brace, or a channel above 255.
    for (const char* text : {R"({"fg": [1, 2, 3]})", R"({"fg": [1, 2, 3, 4], "fg": [1, 2, 3, 4]})",
                             R"({"recent": []} x)", R"({"bg": [300, 0, 0, 0]})"}) {
        write("colors.json", text);
        EXPECT_FALSE(load_persisted_colors()) << text;
    }
    // A missing fg stays unset and an unknown key is ignored. The loader keeps the stored alpha of
    // 0.
    write("colors.json", R"({"recent": [], "bg": [9, 8, 7, 0], "other": {"a": 1}})");
    auto colors = load_persisted_colors();
    ASSERT_TRUE(colors);
    EXPECT_FALSE(colors->fg);
    EXPECT_EQ(colors->bg, (Rgba8{9, 8, 7, 0}));
}

TEST_F(PersistedFiles, RecentColoursSkipNearDuplicatesAndKeepForty) {
    App app = test::boot();
    app.push_recent_color(pack_rgba(12, 8, 10, 0));
    // The channels differ by 2, 2 and 0. The alphas differ by 255, which does not count.
    app.push_recent_color(pack_rgba(10, 10, 10, 255));  // within 2 of the newest
    EXPECT_EQ(app.recent_colors.size(), 1u);
    // Steps of 3 are just beyond the tolerance of 2, so each push adds an entry. The largest
    // value, 100 + 44 * 3 = 232, still fits in a byte.
    for (std::uint8_t i = 0; i < 45; ++i) app.push_recent_color(pack_rgba(std::uint8_t(100 + i * 3), 0, 0, 255));
    ASSERT_EQ(app.recent_colors.size(), 40u);
    EXPECT_EQ(app.recent_colors.front(), pack_rgba(100 + 44 * 3, 0, 0, 255));
    EXPECT_EQ(load_persisted_colors()->recent.size(), 40u);
    // A file holding more keeps the newest forty.
    std::string many = R"({"recent": [)";
    for (int i = 0; i < 500; ++i) many += (i ? "," : "") + std::string("[") + std::to_string(i % 256) + ",0,0,255]";
    write("colors.json", many + "]}");
    const auto colors = load_persisted_colors();
    ASSERT_TRUE(colors);
    ASSERT_EQ(colors->recent.size(), 40u);
    // Entries 0 to 39 survive although neighbours differ by only 1, so loading does not apply the
    // near-duplicate rule of push_recent_color.
    EXPECT_EQ(colors->recent.back(), (Rgba8{39, 0, 0, 255}));
}

TEST_F(PersistedFiles, ColourMessagesWriteTheFileOnceTheUpdateEnds) {
    App app = test::boot();
    for (std::uint8_t v = 0; v < 100; ++v) app.update(msg::PreviewPrimaryColor{pack_rgba(v, v, 0, 255)});
    EXPECT_EQ(read("colors.json"), "<missing>");  // a live pick defers the file
    app.update(msg::CommitPrimaryColor{});
    // The hundred previews leave no trace in the list; the commit adds only the last colour, v =
    // 99.
    EXPECT_EQ(app.recent_colors, (std::vector<PackedColor>{pack_rgba(99, 99, 0, 255)}));
    EXPECT_EQ(app.active_tab().engine.brush_color(), pack_rgba(99, 99, 0, 255));
    EXPECT_EQ(load_persisted_colors()->fg, (Rgba8{99, 99, 0, 255}));

    app.update(msg::SwapColors{});
    EXPECT_EQ(app.primary_color, pack_rgba(255, 255, 255, 255));
    EXPECT_EQ(app.secondary_color, pack_rgba(99, 99, 0, 255));
    app.update(msg::ResetColors{});
    app.update(msg::ResetColors{});
    // The swap and the two resets together add just one entry to the committed colour.
    EXPECT_EQ(app.recent_colors.size(), 2u);
    EXPECT_EQ(load_persisted_colors()->bg, (Rgba8{255, 255, 255, 255}));
}

TEST_F(PersistedFiles, RecentFilesMoveToTheFront) {
    App app = test::boot();
    app.add_recent_file("/pictures/a.png");
    app.add_recent_file("/pictures/B.png");
    app.add_recent_file("/pictures/b.png");
    app.add_recent_file("/pictures/a.png");
    // Four adds give three entries: the second a.png moves the existing one to the front, and
    // B.png and b.png count as different files.
    ASSERT_EQ(app.recent_files.size(), 3u);
    EXPECT_EQ(app.recent_files[0], (RecentFileEntry{"/pictures/a.png", "a.png"}));
    EXPECT_EQ(load_recent_files(), app.recent_files);
    for (int i = 0; i < 25; ++i) app.add_recent_file("/p/" + std::to_string(i) + ".png");
    EXPECT_EQ(load_recent_files().size(), 20u);

    // Entries may also be stored as [path, name] pairs; anything else gives an empty list.
    write("recent_files.json", R"([["/x/y.kra", "y.kra"], {"name": "z", "path": "/z"}])");
    EXPECT_EQ(load_recent_files(), (std::vector<RecentFileEntry>{{"/x/y.kra", "y.kra"}, {"/z", "z"}}));
    write("recent_files.json", R"([["/x/y.kra"]])");
    EXPECT_TRUE(load_recent_files().empty());
    // A longer list than the program keeps is read as its newest entries.
    std::string many = "[";
    for (int i = 0; i < 1000; ++i) many += (i ? "," : "") + std::string(R"(["/f/)") + std::to_string(i) + R"(", "n"])";
    write("recent_files.json", many + "]");
    const auto read_back = load_recent_files();
    ASSERT_EQ(read_back.size(), 20u);
    EXPECT_EQ(read_back.front().path, "/f/0");
    EXPECT_EQ(read_back.back().path, "/f/19");
    // Saving an empty list writes an empty array instead of leaving the old entries in the file.
    app.recent_files.clear();
    save_recent_files(app.recent_files);
    EXPECT_EQ(read("recent_files.json"), "[]");
}

}  // namespace
