// custom_brushes.json beside settings.json: the written text, loading with
// the empty list as the fallback, the bitmap check and atomic saving.
#include "settings/custom_brushes.hpp"
#include "settings/settings_test_support.hpp"

#include <fstream>

using namespace mesk;
using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

using brush_engine::BrushPreset;
using brush_engine::BrushStyle;

// A 2 x 2 bitmap tip.
BrushPreset bitmap_preset() {
    brush_engine::BrushTip tip;
    tip.style = BrushStyle::Bitmap;
    tip.size = 10.0f;
    tip.hardness = 0.8f;
    tip.bitmap_pixels = {0, 255, 7, 128};
    tip.bitmap_w = 2;
    tip.bitmap_h = 2;
    BrushPreset p = BrushPreset::make("custom-1", "Stamp", "Custom", tip);
    p.jitter_position = 1.5e13f;
    return p;
}

using CustomBrushes = ScratchHome;

}  // namespace

TEST_F(CustomBrushes, EmptyListAndOnePresetWriteTheGoldenTexts) {
    EXPECT_EQ(custom_brushes_path(), home_ / ".mesk" / "custom_brushes.json");
    // No file and no folder: the empty list, and the first save makes both.
    EXPECT_TRUE(load_custom_brushes().empty());
    ASSERT_TRUE(save_custom_brushes({}));
    EXPECT_EQ(read_file_text(custom_brushes_path()), "[]");
    EXPECT_TRUE(load_custom_brushes().empty());

    const std::vector<BrushPreset> one = {bitmap_preset()};
    ASSERT_TRUE(save_custom_brushes(one));
    // After an intended change of the format, regenerate the file with
    // MESK_UPDATE_GOLDEN=1 and review its diff.
    if (std::getenv("MESK_UPDATE_GOLDEN"))
        write_file_text(settings_data_dir() / "one_custom_brush.json", read_file_text(custom_brushes_path()));
    const std::string golden = read_file_text(settings_data_dir() / "one_custom_brush.json");
    ASSERT_NE(golden, "<missing>");
    EXPECT_EQ(read_file_text(custom_brushes_path()), golden);
    EXPECT_EQ(load_custom_brushes(), one);
}

TEST_F(CustomBrushes, AnyBadPresetEmptiesTheListAndEachUnusableFileIsKept) {
    const std::string one = custom_brushes_json({bitmap_preset()});
    const auto without = [&](std::string_view key) {
        std::string text = one;
        // The key is the last of its object: its line goes with the comma before it.
        const auto at = text.find(std::string("\"") + std::string(key) + "\"");
        const auto from = text.rfind(',', at);
        text.erase(from, text.find('\n', at) - from);
        return text;
    };
    const struct {
        const char* name;
        std::string text;
    } bad[] = {
        {"lacks drying_half_life_secs", "[" + one.substr(1, one.size() - 2) + "," + without("drying_half_life_secs").substr(1)},
        {"trailing text", one + " x"},
        {"byte-order mark", "\xEF\xBB\xBF" + one},
        {"style in lower case", [&] {
             std::string t = one;
             t.replace(t.find("\"Bitmap\""), 8, "\"bitmap\"");
             return t;
         }()},
        {"bitmap byte 256", [&] {
             std::string t = one;
             t.replace(t.find("        255"), 11, "        256");
             return t;
         }()},
        {"object at the top", "{}"},
    };
    for (const auto& c : bad) {
        write_file_text(custom_brushes_path(), c.text);
        EXPECT_TRUE(load_custom_brushes().empty()) << c.name;
    }
    // Each unusable file is kept beside the list under a name of its own,
    // and the next save replaces the list.
    std::filesystem::path first = custom_brushes_path(), last = custom_brushes_path();
    first += ".bad";
    last += ".bad." + std::to_string(std::size(bad));
    EXPECT_EQ(read_file_text(first), bad[0].text);
    EXPECT_EQ(read_file_text(last), "{}");
    ASSERT_TRUE(save_custom_brushes({}));
    EXPECT_EQ(read_file_text(custom_brushes_path()), "[]");
}

TEST_F(CustomBrushes, OtherAcceptedFormsAndUnknownKeys) {
    const std::string one = custom_brushes_json({bitmap_preset()});
    std::string extra = one;
    extra.insert(extra.find("\"name\""), "\"note\": {\"a\": [1]},\n    ");
    extra.replace(extra.find("\"style\": \"Bitmap\",\n    \"pressure_size\""), 17, "\"style\": {\"Bitmap\": null}");
    write_file_text(custom_brushes_path(), "  \n" + one.substr(0, one.size() - 2) + "," + extra.substr(1) + "\n ");
    const auto two = load_custom_brushes();
    ASSERT_EQ(two.size(), 2u);  // same id twice: both kept, in order
    EXPECT_EQ(two[0], bitmap_preset());
    EXPECT_EQ(two[1], bitmap_preset());
    ASSERT_TRUE(save_custom_brushes(two));
    EXPECT_EQ(read_file_text(custom_brushes_path()).find("note"), std::string::npos);
}

TEST_F(CustomBrushes, PresetsWithShortBitmapsAreSkipped) {
    std::vector<BrushPreset> list = {bitmap_preset(), bitmap_preset(), bitmap_preset(), bitmap_preset()};
    list[1].id = "short";
    list[1].tip.bitmap_pixels.pop_back();
    list[2].id = "huge";
    list[2].tip.bitmap_w = 4294967295u;  // 64-bit product: no wrap-around
    list[2].tip.bitmap_h = 4294967295u;
    list[3].id = "empty";
    list[3].tip.bitmap_pixels.clear();
    list[3].tip.bitmap_w = 0;
    list[3].tip.bitmap_h = 0;
    ASSERT_TRUE(save_custom_brushes(list));
    const auto loaded = load_custom_brushes();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].id, "custom-1");
    EXPECT_EQ(loaded[1].id, "empty");
    EXPECT_NE(read_file_text(custom_brushes_path()).find("\"bitmap_pixels\": [],\n      \"bitmap_w\": 0,\n      \"bitmap_h\": 0,"),
              std::string::npos);
}
