// settings.json: its place under HOME, the written text, the fallback to the
// defaults on any bad content, and atomic saving that keeps an unusable file.
#include "settings/settings_test_support.hpp"
#include "settings/control_ranges.hpp"

#include <mesk/support/log.hpp>

#include <cmath>
#include <functional>
#include <limits>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

// Only the first occurrence is replaced. If the fragment isn't found, the failure is recorded and
// the text comes back unchanged, so a case that no longer fits the default text shows up here.
// EXPECT is used because gtest's ASSERT macros cannot return from a function that gives a value.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The "tool_settings" object of the default text.
std::string default_tool_settings_text() {
    const std::string text = default_settings_text();
    // The search starts at 1 to skip the brace that opens the whole record; the next brace opens
    // tool_settings, as long as that stays the first object in the text.
    const auto begin = text.find('{', 1);
    // This matches only while panel_layout directly follows tool_settings and the indentation is
    // two spaces.
    const auto end = text.find("\n  },\n  \"panel_layout\"");
    // `end` is at the newline before the closing brace. The 4 added characters are that newline,
    // two spaces and the brace, so the comma after it stays out and the result can be put into
    // other JSON.
    return text.substr(begin, end + 4 - begin);
}

using SettingsFile = ScratchHome;

}  // namespace

TEST(SettingsText, DefaultRecordWritesTheGoldenTextAndReadsBackEqual) {
    const std::string golden = default_settings_text();
    ASSERT_NE(golden, "<missing>");
    // The text must end right at its closing brace. Tests below append characters and expect exact
    // columns: with " x" added after the lone brace in column 1, the x is reported in column 3.
    ASSERT_FALSE(golden.ends_with('\n'));
    EXPECT_EQ(AppSettings{}.to_pretty_json(), golden);
    auto read = AppSettings::from_json(golden);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, AppSettings{});
    // Writing the record again must give the same bytes, which also catches a difference that
    // record equality would not see.
    EXPECT_EQ(read->to_pretty_json(), golden);
}

TEST(SettingsText, ChangedRecordRoundTripsAndNumbersKeepTheirForms) {
    AppSettings s;
    // 9000 is past the 500 that loading from disk allows for this size. from_json must still
    // return it as written, since the limits are applied by clamp_to_controls and not by the
    // reader.
    s.tool_settings.brush.size = 9000.0f;
    s.tool_settings.last_active_tool = "CustomShape(3)";
    s.panel_layout.sidebar_expanded = false;
    s.panel_layout.sidebar_width = 36.0f;
    s.panel_layout.dock_layout.revision = 1;
    // The dock tree needs a split with two panels below it, so that nested nodes, the axis, the
    // ratio and the panel names all go through the writer and the reader.
    s.panel_layout.dock_layout.tree = DockLayoutNode::split(SplitAxis::Horizontal, 0.66f,
                                                            DockLayoutNode::panel(PanelId::Canvas),
                                                            DockLayoutNode::panel(PanelId::Layers));
    // The two sizes cover both number forms: 1.5e13 must be written with an exponent and a sign,
    // as 1.5e+13, while 0.000001 must stay a plain decimal.
    s.window = {1.5e13f, 0.000001f, true};
    // The quotes in the name check escaping. The five differing numbers are the four column widths
    // and then the last window width, so two swapped fields would break the comparison.
    s.dock_profiles = {{"Paint \"quoted\"", {"Layers", "Canvas"}, 1, 2, 3, 4, 5}};
    s.theme_preset = ThemePreset::KritaDarkOrange;
    s.viewer_last_dir = "/pictures/é";
    s.ui_font_size = 0.0f;
    s.canvas_bg = 9;
    // This is the largest 32-bit unsigned value; a reader or writer going through a signed 32-bit
    // type would change it.
    s.auto_save_interval = 4294967295u;
    const std::string text = s.to_pretty_json();
    EXPECT_NE(text.find("\"width\": 1.5e+13,"), std::string::npos);
    EXPECT_NE(text.find("\"height\": 0.000001,"), std::string::npos);
    EXPECT_NE(text.find("\"theme_preset\": \"KritaDarkOrange\","), std::string::npos);
    EXPECT_NE(text.find("\"name\": \"Paint \\\"quoted\\\"\","), std::string::npos);
    auto read = AppSettings::from_json(text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, s);
    EXPECT_EQ(read->to_pretty_json(), text);

    // A non-finite float is written as the field's default, so the file
    // always reads back.
    s.ui_font_size = std::numeric_limits<float>::quiet_NaN();
    s.window.width = std::numeric_limits<float>::infinity();
    // Only the two non-finite fields fall back, to 14 and 1280. JSON has no form for NaN or
    // infinity, so writing them directly would make a file that cannot be read again.
    auto again = AppSettings::from_json(s.to_pretty_json());
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->ui_font_size, 14.0f);
    EXPECT_EQ(again->window.width, 1280.0f);
}

TEST(SettingsText, ObjectAndArrayFormsReadAlike) {
    const std::string tools = default_tool_settings_text();
    // The object form gives its keys out of order, has height before width, carries an unknown key
    // with nested content and names the theme as a map with a null value. None of this may change
    // the result.
    const std::string as_object = "{\"window\": {\"height\": 700, \"width\": 900, \"maximized\": true}, \"tool_settings\": " +
                                  tools +
                                  ", \"unknown\": [1, {\"deep\": null}], \"panel_layout\": {\"tool_settings_width\": 210, "
                                  "\"visible_panels\": [\"Layers\"], \"panel_order\": []}, \"theme_preset\": {\"ProDark\": null}}";
    // In the array form position stands for the key: tool settings, panel layout, window, dock
    // profiles, theme. The list stops after 5 of 21 elements, and the panel layout after 5 of 6,
    // so the rest take their defaults. The 72 and true here are the sidebar defaults, which the
    // object form leaves out.
    const std::string as_array = "[" + tools +
                                 ", [72, true, 210, [\"Layers\"], []], [900, 700, true], [], \"ProDark\"]";
    auto object = AppSettings::from_json(as_object);
    auto array = AppSettings::from_json(as_array);
    ASSERT_TRUE(object) << object.error();
    ASSERT_TRUE(array) << array.error();
    EXPECT_EQ(*object, *array);
    EXPECT_EQ(object->theme_preset, ThemePreset::ProDark);
    EXPECT_EQ(object->window, (WindowSettings{900, 700, true}));
    EXPECT_EQ(object->panel_layout.tool_settings_width, 210.0f);
    // Everything not given takes its default.
    AppSettings expected;
    expected.window = object->window;
    expected.theme_preset = ThemePreset::ProDark;
    expected.panel_layout.tool_settings_width = 210.0f;
    expected.panel_layout.visible_panels = {"Layers"};
    // An empty list that is given stays empty; it is not taken as a missing value and filled with
    // the default order.
    expected.panel_layout.panel_order = {};
    EXPECT_EQ(*object, expected);
}

TEST(SettingsText, AnyBadValueFailsTheWholeFileWithTheReadersTextAndPosition) {
    const std::string golden = default_settings_text();
    const std::string tools = default_tool_settings_text();
    // Each case breaks one thing in otherwise valid text. The two length cases show which elements
    // an array must have: 2 at the top fail because window is missing, and 4 in a panel layout
    // fail because panel_order is missing, though 5 are accepted without the dock layout.
    const struct {
        const char* name;
        std::string text;
        // This is the beginning of the error, not all of it. Most cases leave out the position,
        // which would shift with edits to the default text.
        std::string message;
    } cases[] = {
        {"empty file", "", "EOF while parsing a value at line 1 column 0"},
        {"trailing text", golden + " x", "trailing characters at line 150 column 3"},
        {"byte-order mark", "\xEF\xBB\xBF" + golden, "expected value at line 1 column 1"},
        {"repeated key", replaced(golden, "\"ui_font_size\": 14.0,", "\"ui_font_size\": 14.0, \"ui_font_size\": 15,"),
         "duplicate field `ui_font_size`"},
        {"window without maximized", replaced(golden, ",\n    \"maximized\": false", ""), "missing field `maximized`"},
        {"canvas_bg 256", replaced(golden, "\"canvas_bg\": 0", "\"canvas_bg\": 256"),
         "invalid value: integer `256`, expected u8"},
        {"negative interval", replaced(golden, "\"auto_save_interval\": 5", "\"auto_save_interval\": -1"),
         "invalid value: integer `-1`, expected u32"},
        {"theme in lower case", replaced(golden, "\"Photopea\"", "\"photopea\""),
         "unknown variant `photopea`, expected one of `Photopea`, `Photoshop`, `ProDark`, `Amoled`, "
         "`PhotoshopLight`, `ProLight`, `BreezeDark`, `BreezeLight`, `BreezeHighContrast`, `KritaBlender`, "
         "`KritaBright`, `KritaDark`, `KritaDarkOrange`, `KritaDarker`, `KritaNeutral`"},
        {"theme as a number", replaced(golden, "\"Photopea\"", "2"), "expected value"},
        {"empty object", "{}", "missing field `tool_settings`"},
        {"only tool settings", "{\"tool_settings\": " + tools + "}", "missing field `panel_layout`"},
        {"panel layout without width", replaced(golden, "\"tool_settings_width\": 200.0,", ""),
         "missing field `tool_settings_width`"},
        {"profile without its last width",
         replaced(golden, "\"dock_profiles\": []",
                  "\"dock_profiles\": [[\"a\", [], 0, 0, 0, 0, 0], {\"name\": \"b\", \"visible_panels\": [], "
                  "\"left_col1_w\": 0, \"left_col2_w\": 0, \"right_col1_w\": 0, \"right_col2_w\": 0}]"),
         "missing field `last_window_width`"},
        {"profiles not a list", replaced(golden, "\"dock_profiles\": []", "\"dock_profiles\": {}"),
         "invalid type: map, expected a sequence"},
        {"array of two", "[" + tools + ", [72, true, 200, [], []]]",
         "invalid length 2, expected struct AppSettings with 21 elements"},
        {"panel layout of four", "[" + tools + ", [72, true, 200, []], [1, 2, false]]",
         "invalid length 4, expected struct PanelLayout with 6 elements"},
        {"float as null", replaced(golden, "\"ui_font_size\": 14.0", "\"ui_font_size\": null"),
         "invalid type: null, expected f32"},
        {"bad saved dock", replaced(golden, "\"tree\": null", "\"tree\": {\"panel\": \"canvas\"}"),
         "missing field `kind`"},
    };
    for (const auto& c : cases) {
        auto read = AppSettings::from_json(c.text);
        ASSERT_FALSE(read) << c.name;
        EXPECT_TRUE(read.error().starts_with(c.message)) << c.name << ": " << read.error();
        // Checked apart from the message, so that the cases that give no position still prove that
        // the error carries one.
        EXPECT_NE(read.error().find(" at line "), std::string::npos) << c.name << ": " << read.error();
    }
}

TEST(SettingsText, ValuesThatLookOddButAreValidReadUnchanged) {
    const std::string golden = default_settings_text();
    // Three things the reader must let through: 9 fits the type of canvas_bg though loading from
    // disk later lowers it to 3, an integer is accepted for a float, and a folder is not checked
    // for existence.
    auto read = AppSettings::from_json(
        replaced(replaced(replaced(golden, "\"canvas_bg\": 0", "\"canvas_bg\": 9"), "\"ui_font_size\": 14.0",
                          "\"ui_font_size\": 0"),
                 "\"viewer_last_dir\": null", "\"viewer_last_dir\": \"/no/such/folder\""));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->canvas_bg, 9);
    EXPECT_EQ(read->ui_font_size, 0.0f);
    EXPECT_EQ(read->viewer_last_dir, "/no/such/folder");
}

TEST_F(SettingsFile, PathFollowsHome) {
    EXPECT_EQ(settings_path(), home_ / ".mesk" / "settings.json");
    setenv("HOME", (home_.string() + "/").c_str(), 1);
    // The strings are compared here because path equality goes element by element and would not
    // notice a doubled slash.
    EXPECT_EQ(settings_path().string(), home_.string() + "/.mesk/settings.json");
    setenv("HOME", "", 1);
    // An empty HOME counts as set and gives a path with no leading dot. The cases below, with HOME
    // not valid UTF-8 or not set, give "./" instead, and path equality tells the two apart.
    EXPECT_EQ(settings_path(), std::filesystem::path(".mesk/settings.json"));
    setenv("HOME", "/tmp/\xFF", 1);
    EXPECT_EQ(settings_path(), std::filesystem::path("./.mesk/settings.json"));
    unsetenv("HOME");
    EXPECT_EQ(settings_path(), std::filesystem::path("./.mesk/settings.json"));
}

TEST_F(SettingsFile, MissingFileGivesTheDefaultsSilently) {
    LoadedSettings loaded = load_settings_from(settings_path());
    EXPECT_EQ(loaded.settings, AppSettings{});
    EXPECT_FALSE(loaded.warning);
    EXPECT_FALSE(std::filesystem::exists(home_ / ".mesk"));  // loading writes nothing
}

TEST_F(SettingsFile, UnusableFileGivesTheDefaultsAWarningAndIsKeptUnderAFreeName) {
    const std::string bad = default_settings_text() + "}";
    write_file_text(settings_file(), bad);
    LoadedSettings loaded = load_settings_from(settings_path());
    EXPECT_EQ(loaded.settings, AppSettings{});
    ASSERT_TRUE(loaded.warning);
    EXPECT_EQ(*loaded.warning, "Failed to parse settings: trailing characters at line 150 column 2, using defaults");
    std::filesystem::path kept = settings_file();
    kept += ".bad";
    EXPECT_EQ(loaded.kept, kept);
    EXPECT_EQ(read_file_text(kept), bad);
    EXPECT_EQ(read_file_text(settings_file()), bad);  // the file itself is left to the first save

    // The same file read again is kept already; the first save replaces it.
    loaded = load_settings_from(settings_path());
    EXPECT_EQ(loaded.kept, kept);
    AppSettings changed = loaded.settings;
    changed.debug_mode = true;
    ASSERT_TRUE(changed.save());
    EXPECT_EQ(read_file_text(settings_file()), changed.to_pretty_json());

    // A later unusable file never replaces an earlier copy: it is numbered.
    write_file_text(settings_file(), "not json");
    // This content differs from the copy in .bad, so it cannot count as kept already and needs the
    // next free name, .bad.2.
    loaded = load_settings_from(settings_path());
    ASSERT_TRUE(loaded.warning);
    std::filesystem::path second = settings_file();
    second += ".bad.2";
    EXPECT_EQ(loaded.kept, second);
    EXPECT_EQ(read_file_text(second), "not json");
    EXPECT_EQ(read_file_text(kept), bad);
    ASSERT_TRUE(loaded.settings.save());
    EXPECT_EQ(read_file_text(settings_file()), AppSettings{}.to_pretty_json());

    // A folder in the file's place cannot be read.
    std::filesystem::remove(settings_file());
    std::filesystem::create_directories(settings_file());
    loaded = load_settings_from(settings_path());
    ASSERT_TRUE(loaded.warning);
    EXPECT_TRUE(loaded.warning->starts_with("Failed to read settings: ")) << *loaded.warning;
    EXPECT_TRUE(loaded.warning->ends_with(", using defaults"));
    EXPECT_FALSE(loaded.kept) << "a folder is no file to keep";

    // Bytes that are not UTF-8 cannot be read either.
    std::filesystem::remove(settings_file());
    // The byte C0 never occurs in valid UTF-8. The failure comes from reading the text, before any
    // parsing, hence "read" and not "parse" in the warning.
    write_file_text(settings_file(), "{\"x\": \"\xC0\"}");
    loaded = load_settings_from(settings_path());
    ASSERT_TRUE(loaded.warning);
    EXPECT_TRUE(loaded.warning->starts_with("Failed to read settings: ")) << *loaded.warning;
}

TEST_F(SettingsFile, ABadOrMissingValueCostsOnlyItselfAndTheFileIsKept) {
    // A user's settings, far from the defaults.
    AppSettings mine;
    // These values lie within their controls on purpose. Loading also clamps, and the expected
    // records in the loop below are not clamped, so a value out of range would fail every case.
    mine.theme_preset = ThemePreset::KritaDark;
    mine.window = {900.0f, 700.0f, true};
    mine.debug_mode = true;
    mine.canvas_bg = 2;
    mine.ui_font_size = 16.0f;
    mine.tool_settings.brush.size = 33.0f;
    mine.tool_settings.last_active_tool = "Spray";
    mine.dock_profiles = {{"Paint", {"Layers", "Canvas"}, 1, 2, 3, 4, 5}};
    mine.panel_layout.visible_panels = {"Layers", "History"};
    mine.panel_layout.dock_layout.revision = 1;
    mine.panel_layout.dock_layout.tree = DockLayoutNode::split(
        SplitAxis::Horizontal, 0.66f, DockLayoutNode::panel(PanelId::Canvas), DockLayoutNode::panel(PanelId::Layers));
    const std::string text = mine.to_pretty_json();

    const struct {
        const char* name;
        std::string text;
        // Dotted names of the values that fell back to their defaults. It stays empty where the
        // strict reader refuses the file but nothing the user set is lost, as with a missing or
        // repeated key.
        std::vector<std::string> reset;
        // Applied to a copy of `mine`, so each case states only what differs; everything else must
        // survive. The repeated debug_mode changes nothing because its later value, true, is the
        // one taken.
        std::function<void(AppSettings&)> expected;
    } cases[] = {
        {"a number out of its type", replaced(text, "\"canvas_bg\": 2", "\"canvas_bg\": 256"), {"canvas_bg"},
         [](AppSettings& s) { s.canvas_bg = 0; }},
        {"a misspelt theme", replaced(text, "\"KritaDark\"", "\"kritadark\""), {"theme_preset"},
         [](AppSettings& s) { s.theme_preset = ThemePreset::Photopea; }},
        {"a tool setting of the wrong type", replaced(text, "\"brush_size\": 33.0", "\"brush_size\": \"big\""),
         {"tool_settings.brush_size"}, [](AppSettings& s) { s.tool_settings.brush.size = ToolSettings{}.brush.size; }},
        {"null for a number, beside unknown keys",
         replaced(replaced(text, "\"ui_font_size\": 16.0", "\"ui_font_size\": null, \"new_option\": [1]"),
                  "\"tool_settings\": {", "\"tool_settings\": {\"later_tool\": {\"x\": 1},"),
         {"ui_font_size"}, [](AppSettings& s) { s.ui_font_size = 14.0f; }},
        {"a required key missing", replaced(text, ",\n    \"maximized\": true", ""), {},
         [](AppSettings& s) { s.window.maximized = false; }},
        {"a repeated key", replaced(text, "\"debug_mode\": true,", "\"debug_mode\": false, \"debug_mode\": true,"), {},
         [](AppSettings&) {}},
        {"a broken saved dock", replaced(text, "\"kind\": \"split\"", "\"kind\": \"spiral\""),
         {"panel_layout.dock_layout"}, [](AppSettings& s) { s.panel_layout.dock_layout = {}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied for each case; otherwise the .bad copy of an earlier case would
        // push this one to a numbered name and the check of `kept` would fail.
        std::filesystem::remove_all(home_ / ".mesk");
        write_file_text(settings_file(), c.text);
        LoadedSettings loaded = load_settings_from(settings_path());
        AppSettings expected = mine;
        c.expected(expected);
        EXPECT_EQ(loaded.settings.to_pretty_json(), expected.to_pretty_json());
        // Set in each case, even with nothing reset: it tells that the file was read value by
        // value after the strict reader had refused it.
        EXPECT_TRUE(loaded.partial);
        EXPECT_EQ(loaded.reset, c.reset);
        if (c.reset.empty()) {
            // Nothing was lost: no word, no copy.
            EXPECT_FALSE(loaded.warning);
            EXPECT_FALSE(loaded.kept);
            continue;
        }
        ASSERT_TRUE(loaded.warning);
        EXPECT_TRUE(loaded.warning->starts_with("Failed to parse settings: ")) << *loaded.warning;
        // The file as it was is kept: the first save drops its bad values.
        std::filesystem::path kept = settings_file();
        kept += ".bad";
        EXPECT_EQ(loaded.kept, kept);
        EXPECT_EQ(read_file_text(kept), c.text);
    }

    // Keys the file leaves out take the values the reader gives them, as in
    // a file written before they existed.
    const std::string without_speed = replaced(text, "\"brush_cyclic_speed\": 0.5,", "");
    // The strict reader accepts a file without this key, so its result serves as the reference for
    // what the value-by-value reading must give for the same gap.
    const auto strict_without_speed = AppSettings::from_json(without_speed);
    ASSERT_TRUE(strict_without_speed) << strict_without_speed.error();
    // The wrong type in debug_mode makes the strict reader refuse the file, which is what brings
    // the value-by-value reading into play.
    write_file_text(settings_file(), replaced(without_speed, "\"debug_mode\": true", "\"debug_mode\": 3"));
    LoadedSettings loaded = load_settings_from(settings_path());
    AppSettings expected = *strict_without_speed;
    expected.debug_mode = false;
    // from_json does not clamp but loading does, so the reference has to be clamped before the two
    // are compared.
    clamp_to_controls(expected);
    EXPECT_EQ(loaded.settings.to_pretty_json(), expected.to_pretty_json());
    // Only the bad value is listed; a key that was simply left out is not reported as reset.
    EXPECT_EQ(loaded.reset, std::vector<std::string>{"debug_mode"});
}

TEST(ControlRanges, ARecolorSampleSizeIsOddAsThePanelMakesIt) {
    // Even values go up to the next odd one, so 4 gives 5, 0 gives 1 and 30 gives 31. 1000 stops
    // at the upper limit, 31, and 9 is odd and within range, so it stays.
    for (const auto& [stored, kept] : {std::pair{4u, 5u}, {0u, 1u}, {30u, 31u}, {1000u, 31u}, {9u, 9u}}) {
        AppSettings s;
        s.tool_settings.recolor_sample_size = stored;
        clamp_to_controls(s);
        EXPECT_EQ(s.tool_settings.recolor_sample_size, kept) << stored;
    }
}

TEST_F(SettingsFile, NumbersPastTheirControlsAreBroughtWithinThemWhenRead) {
    AppSettings defaults;
    // If a default lay outside its limits, a fresh record would change merely by being saved and
    // loaded.
    clamp_to_controls(defaults);
    EXPECT_EQ(defaults, AppSettings{}) << "every default lies within its control";

    AppSettings s;
    s.tool_settings.vector_points = 4'000'000'000u;
    s.tool_settings.vector_sides = 0;
    s.tool_settings.spray_density = 4'000'000'000u;
    s.tool_settings.recolor_sample_size = 1000;
    s.tool_settings.brush_stabilizer_samples = 255;
    s.tool_settings.brush.size = 1e9f;
    s.tool_settings.brush.opacity = -3.0f;
    s.tool_settings.brush.angle = 100.0f;
    s.tool_settings.text_size = 0.0f;
    // The retouch sizes their sliders and [ ] keys reach come back as saved.
    s.tool_settings.red_eye_size = 350.0f;
    s.tool_settings.spot_size = 1e9f;
    s.window = {1e9f, 1.0f, false};
    s.ui_font_size = 400.0f;
    s.canvas_bg = 9;
    s.auto_save_interval = 100000;
    write_file_text(settings_file(), s.to_pretty_json());
    const LoadedSettings loaded = load_settings_from(settings_path());
    // Numbers out of range but of the right type are valid to the reader, so they are corrected
    // without a warning.
    ASSERT_FALSE(loaded.warning) << *loaded.warning;
    const AppSettings& r = loaded.settings;
    EXPECT_EQ(r.tool_settings.vector_points, 20u);
    EXPECT_EQ(r.tool_settings.vector_sides, 3u);
    EXPECT_EQ(r.tool_settings.spray_density, 1000u);
    EXPECT_EQ(r.tool_settings.recolor_sample_size, 31u);
    EXPECT_EQ(r.tool_settings.brush_stabilizer_samples, 64u);
    EXPECT_EQ(r.tool_settings.brush.size, 500.0f);
    EXPECT_EQ(r.tool_settings.brush.opacity, 0.0f);
    // The angle stops at the end of its range and is not wrapped round: 100 less 16 full turns
    // would be about -0.53, not pi.
    EXPECT_FLOAT_EQ(r.tool_settings.brush.angle, 3.14159265f);
    EXPECT_EQ(r.tool_settings.text_size, 4.0f);
    EXPECT_EQ(r.tool_settings.red_eye_size, 350.0f);
    EXPECT_EQ(r.tool_settings.spot_size, 500.0f);
    // Width and height have limits of their own: 1e9 comes down to 16384 and 1 goes up to 150.
    EXPECT_EQ(r.window, (WindowSettings{16384.0f, 150.0f, false}));
    EXPECT_EQ(r.ui_font_size, 18.0f);
    EXPECT_EQ(r.canvas_bg, 3);
    EXPECT_EQ(r.auto_save_interval, 30u);
}

TEST_F(SettingsFile, SaveCreatesTheFolderAndReportsWhatFails) {
    AppSettings s;
    s.scroll_invert = true;
    ASSERT_TRUE(s.save());
    EXPECT_EQ(read_file_text(settings_file()), s.to_pretty_json());
    EXPECT_EQ(AppSettings::load(), s);
    // Nothing but the file is left in the folder: the temporary file was renamed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_ / ".mesk"), {}), 1);

    // HOME names a file: the folder cannot be created and nothing is written.
    write_file_text(home_ / "plain", "x");
    setenv("HOME", (home_ / "plain").c_str(), 1);
    // Warnings of the settings code must be let through to be captured, and without colour codes,
    // so that the error text can be searched for as it stands.
    mesk::log::init("mesk_ordra_gui::settings=warn", mesk::log::ColorStyle::Never);
    ::testing::internal::CaptureStderr();
    auto failed = s.save();
    (void)s.save();
    // The capture is ended and logging turned off before the first ASSERT, which would otherwise
    // leave the test early with stderr still captured.
    const std::string logged = ::testing::internal::GetCapturedStderr();
    mesk::log::init("off", mesk::log::ColorStyle::Never);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with("Failed to create settings directory: " + (home_ / "plain").string()))
        << failed.error();
    EXPECT_EQ(read_file_text(home_ / "plain"), "x");
    // The failure is logged once, not at every save.
    EXPECT_NE(logged.find(failed.error()), std::string::npos) << logged;
    // Equal first and last positions mean a single occurrence. The check before it is needed
    // because text that is absent gives npos for both and would pass here.
    EXPECT_EQ(logged.find(failed.error()), logged.rfind(failed.error())) << logged;
}
