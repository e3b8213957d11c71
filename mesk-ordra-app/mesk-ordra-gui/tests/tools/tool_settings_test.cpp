/*
 * Tests the tool settings in two halves: their JSON form and the bridge to the live tool state.
 * The JSON tests write a default record, alter it through ordered_json, which keeps key order, and
 * read it back as an object with named keys or as a bare array where position alone decides the
 * field. The bridge tests call capture_tool_settings to copy live state into the record and
 * apply_tool_settings to bring it back, usually spoiling the live value in between so that only
 * the stored one can restore it.
 */
#include "tools/tool_settings.hpp"
#include "tools/tool_settings_json.hpp"
#include "tools/tool_state.hpp"

#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/brush_engine/preset_catalogues.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

using namespace mesk;
using namespace mesk::ordra_gui;
using protocol::Tool;
using protocol::ToolKind;
using Ordered = nlohmann::ordered_json;

namespace {

// The settings file's keys of the record, in the order they are written.
const std::vector<std::string> kKeys = {
    "clone_size",
    "clone_opacity",
    "clone_hardness",
    "clone_smooth",
    "clone_aligned",
    "clone_mirror_x",
    "clone_mirror_y",
    "clone_color_match",
    "clone_snapshot_on_ctrl_alt_only",
    "clone_color_variation",
    "clone_color_variation_amount",
    "brush_size",
    "brush_opacity",
    "brush_hardness",
    "brush_flow",
    "brush_spacing",
    "brush_stabilizer_samples",
    "brush_velocity_pressure",
    "brush_velocity_amount",
    "brush_color_variant",
    "brush_variant_amount",
    "brush_angle",
    "brush_size_variance",
    "brush_angle_variance",
    "brush_cyclic_color",
    "brush_cyclic_speed",
    "brush_jitter",
    "brush_scatter",
    "brush_density",
    "brush_drawing_angle",
    "brush_rotation_random",
    "brush_time_enabled",
    "brush_time_size_start",
    "brush_time_size_end",
    "brush_time_opacity_start",
    "brush_time_opacity_end",
    "brush_time_angle_start",
    "brush_time_angle_end",
    "brush_smudge_rate",
    "brush_color_rate",
    "brush_paint_thickness",
    "brush_impasto_depth",
    "brush_impasto_angle",
    "brush_impasto_altitude",
    "brush_wetness_deposit",
    "brush_pickup_rate",
    "brush_pigment_mix",
    "brush_streak_preservation",
    "brush_drying_half_life",
    "eraser_size",
    "eraser_opacity",
    "pen_size",
    "pen_opacity",
    "spray_radius",
    "spray_opacity",
    "recolor_size",
    "recolor_opacity",
    "recolor_hardness",
    "recolor_tolerance",
    "recolor_sample_size",
    "recolor_preserve_alpha",
    "recolor_single_sample",
    "recolor_complete_partial",
    "recolor_mode",
    "recolor_contiguous",
    "red_eye_size",
    "red_eye_opacity",
    "red_eye_tolerance",
    "spot_size",
    "spot_opacity",
    "gradient_opacity",
    "flood_fill_tolerance",
    "magic_wand_tolerance",
    "select_feather",
    "text_size",
    "vector_stroke_width",
    "vector_opacity",
    "vector_fill",
    "vector_radius",
    "vector_points",
    "vector_sides",
    "spray_particle_size",
    "spray_density",
    "gradient_type",
    "selection_contiguous",
    "selection_anti_alias",
    "text_font",
    "text_angle",
    "text_origin",
    "vector_angle",
    "tool_apply_to_new_layer",
    "last_active_tool",
    "brush_spacing_kept",
    "brush_style",
    "brush_preset",
};

// These 19 of the 95 keys must be in an object; the others may be absent. Moving a key into or out
// of this set changes which older files can still be read, and also the lengths expected of short
// arrays further down.
const std::set<std::string> kRequired = {
    "brush_size",     "brush_opacity",        "brush_hardness",       "brush_flow",     "brush_spacing",
    "eraser_size",    "eraser_opacity",       "pen_size",             "pen_opacity",    "spray_radius",
    "spray_opacity",  "gradient_opacity",     "flood_fill_tolerance", "magic_wand_tolerance",
    "select_feather", "text_size",            "vector_stroke_width",  "vector_opacity", "last_active_tool",
};

// Reading takes two steps: the record itself, then finish(), which checks what follows it.
// Skipping the second would let text after a complete record go unnoticed.
std::expected<ToolSettings, json::Error> read_text(std::string_view text) {
    json::Reader r(text);
    auto v = settings_json_read_tool_settings(r);
    if (!v) return v;
    if (auto s = r.finish(); !s) return std::unexpected(s.error());
    return v;
}

std::string write_text(const ToolSettings& s) {
    json::Writer w(json::Writer::Layout::Pretty);
    settings_json_write_tool_settings(w, s);
    return w.take();
}

// The error text of a read that must fail, without its position.
std::string failure(std::string_view text) {
    // A read that succeeds returns a marker text instead of touching error(), which an expected
    // holding a value does not have. The comparison in the test then fails and shows the marker.
    auto v = read_text(text);
    if (v) return "<read succeeded>";
    return v.error().message;
}

Ordered object_of(const ToolSettings& s) { return Ordered::parse(write_text(s)); }

// Only the required keys of the default record.
Ordered required_only() {
    // Starts from the written default record, so the required keys keep their default values and
    // declaration order.
    Ordered o = object_of(ToolSettings{});
    for (const auto& k : kKeys)
        if (!kRequired.contains(k)) o.erase(k);
    return o;
}

// The required keys with `key` first, holding the value text `value`.
std::string with_value(const std::string& key, std::string_view value) {
    // The value goes in as raw text, so forms such as 1e39 or -1.5e2 reach the reader unchanged by
    // ordered_json. The key is first removed from the rest, otherwise a required one would appear
    // twice and fail as a duplicate. substr(1) cuts the opening brace of the rest: brush_size with
    // 20 gives {"brush_size": 20, "brush_opacity": and so on.
    Ordered o = required_only();
    o.erase(key);
    return "{\"" + key + "\": " + std::string(value) + ", " + o.dump().substr(1);
}

// Drops the names and keeps the first count values in key order, which is the array shape of a
// record. A count above the number of keys gives them all.
Ordered array_of(const Ordered& object, std::size_t count) {
    Ordered a = Ordered::array();
    for (const auto& [k, v] : object.items())
        if (a.size() < count) a.push_back(v);
    return a;
}

}  // namespace

// Pins the file's layout as well as its content: two-space indentation, whole floats with .0 and
// no newline at the end.
TEST(ToolSettingsJson, WritesEveryKeyInDeclarationOrderAndReadsTheDefaultsBack) {
    const std::string text = write_text(ToolSettings{});
    std::vector<std::string> keys;
    const Ordered parsed = Ordered::parse(text);
    // Compared as a sequence, not a set, because the array shape depends on this order too.
    for (const auto& [k, v] : parsed.items()) keys.push_back(k);
    EXPECT_EQ(keys, kKeys);

    EXPECT_TRUE(text.starts_with("{\n  \"clone_size\": 40.0,\n  \"clone_opacity\": 1.0,\n")) << text;
    EXPECT_TRUE(
        text.ends_with(",\n  \"last_active_tool\": \"Brush\",\n  \"brush_spacing_kept\": true,\n"
                       "  \"brush_style\": \"Default\",\n  \"brush_preset\": \"\"\n}"))
        << text;
    // Floats are written in their short form: 0.595 and not the longer decimal expansion of the
    // nearest float. Integer fields such as brush_stabilizer_samples carry no decimal point.
    for (const char* line : {"\n  \"brush_hardness\": 0.8,\n", "\n  \"recolor_tolerance\": 0.595,\n",
                             "\n  \"red_eye_tolerance\": 0.2,\n", "\n  \"brush_stabilizer_samples\": 0,\n",
                             "\n  \"spray_density\": 80,\n", "\n  \"text_font\": \"Arial\",\n",
                             "\n  \"text_origin\": \"TopLeft\",\n", "\n  \"vector_fill\": true,\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    auto back = read_text(text);
    ASSERT_TRUE(back) << json::error_message(back.error());
    EXPECT_EQ(*back, ToolSettings{});
    // Writing what was read must give the same text again, so loading and saving does not alter
    // the file.
    EXPECT_EQ(write_text(*back), text);
}

TEST(ToolSettingsJson, EveryFieldSurvivesARoundTripInBothShapes) {
    // A distinct non-default value in every field.
    Ordered o = object_of(ToolSettings{});
    // n is the key's place in kKeys counted from 1, so each number is tied to its field and two
    // swapped fields would be noticed.
    int n = 0;
    for (auto& [k, v] : o.items()) {
        ++n;
        if (v.is_boolean()) v = !v.get<bool>();
        else if (v.is_number_float()) v = -0.25 - n;
        else if (v.is_number_unsigned()) v = k == "brush_stabilizer_samples" ? 255u : 4294967295u - n;
    }
    // Covers the characters that need care in a string: quotes, a backslash, a control character
    // and a two-byte UTF-8 letter.
    o["text_font"] = "Noto \"Sans\" \\ \x01 \xc3\xa9";
    o["text_origin"] = "BottomRight";
    o["last_active_tool"] = "CustomShape(3)";
    // The loop has turned this flag to false. It must be true again, as it marks the spacing in
    // the file as a real one to be given back.
    o["brush_spacing_kept"] = true;
    o["brush_style"] = "PaletteKnife";
    o["brush_preset"] = "custom_7";

    for (const bool as_array : {false, true}) {
        SCOPED_TRACE(as_array ? "array" : "object");
        const std::string text = as_array ? array_of(o, kKeys.size()).dump() : o.dump();
        auto s = read_text(text);
        ASSERT_TRUE(s) << json::error_message(s.error());
        // clone_size is key 1, so -0.25 - 1 = -1.25; brush_size is key 12 and gives -12.25.
        // vector_points is key 80, hence the 80 subtracted below.
        EXPECT_EQ(s->clone_size, -1.25f);
        EXPECT_EQ(s->brush.size, -12.25f);
        EXPECT_EQ(s->brush_stabilizer_samples, 255);
        EXPECT_FALSE(s->recolor_contiguous);
        EXPECT_EQ(s->vector_points, 4294967295u - 80);
        EXPECT_EQ(s->text_origin, TextOrigin::BottomRight);
        EXPECT_EQ(s->text_font, "Noto \"Sans\" \\ \x01 \xc3\xa9");
        EXPECT_EQ(s->last_active_tool, "CustomShape(3)");
        EXPECT_EQ(s->brush_style, "PaletteKnife");
        EXPECT_EQ(s->brush_preset, "custom_7");
        // Writes the record once more and compares all keys, which covers the fields not named
        // above.
        EXPECT_EQ(object_of(*s), o);
    }
}

TEST(ToolSettingsJson, MissingOptionalKeysTakeTheirAbsentValues) {
    Ordered o = required_only();
    o["brush_size"] = 33.5;
    o["last_active_tool"] = "Eraser";
    auto s = read_text(o.dump());
    ASSERT_TRUE(s) << json::error_message(s.error());

    // Apart from the two keys set above and the three below, the record must equal a default one.
    // An absent key therefore mostly gives the same value as a fresh record.
    ToolSettings expected;
    expected.brush.size = 33.5f;
    expected.last_active_tool = "Eraser";
    // These three read as 0 when absent, unlike their defaults.
    expected.brush_cyclic_speed = 0.0f;
    // Setting these to their defaults on a missing key would change how older files read. For
    // impasto_angle the difference is 0 against a default of 45.
    expected.brush.color_rate = 0.0f;
    expected.brush.impasto_angle = 0.0f;
    EXPECT_EQ(*s, expected);
    EXPECT_EQ(s->text_font, "Arial");
    EXPECT_EQ(s->text_origin, TextOrigin::TopLeft);
}

// Files from before the live spacing was kept hold 1.0, the old record's
// default that no one chose; they are read with the spacing a brush starts
// with. A file that keeps the spacing gives it back whatever it is.
TEST(ToolSettingsJson, ASpacingNeverKeptIsReadAsTheStartSpacing) {
    // required_only() has already removed brush_spacing_kept, which makes this the object form of
    // an older file.
    Ordered old_file = required_only();
    old_file["brush_spacing"] = 1.0;
    for (const bool as_array : {false, true}) {
        SCOPED_TRACE(as_array ? "array" : "object");
        Ordered before = object_of(ToolSettings{});
        before.erase("brush_spacing_kept");
        before["brush_spacing"] = 1.0;
        // The older array ends before the spacing flag and the chosen brush.
        const auto s = read_text(as_array ? array_of(before, kKeys.size() - 3).dump() : old_file.dump());
        ASSERT_TRUE(s) << json::error_message(s.error());
        // The same 1.0 has two meanings, and only the flag tells them apart: without it the start
        // spacing is used, with it 1.0 is kept, as checked below.
        EXPECT_EQ(s->brush.spacing, kDefaultLiveSpacing);

        Ordered kept = object_of(ToolSettings{});
        // object_of() writes brush_spacing_kept as true, so here 1.0 counts as chosen.
        kept["brush_spacing"] = 1.0;
        const auto k = read_text(as_array ? array_of(kept, kKeys.size()).dump() : kept.dump());
        ASSERT_TRUE(k) << json::error_message(k.error());
        EXPECT_EQ(k->brush.spacing, 1.0f);
    }
}

TEST(ToolSettingsJson, TheFirstMissingRequiredKeyInDeclarationOrderIsReported) {
    Ordered all = object_of(ToolSettings{});
    Ordered no_last = all;
    no_last.erase("last_active_tool");
    // Erased in another order than declared. eraser_size comes before pen_size and vector_opacity
    // in the record, so it is the one reported, and one error is given, not a list.
    Ordered no_tools = all;
    no_tools.erase("pen_size");
    no_tools.erase("eraser_size");
    no_tools.erase("vector_opacity");

    // Column 2 is the closing brace, the point where the reader knows that the key will not come.
    EXPECT_EQ(json::error_message(read_text("{}").error()), "missing field `brush_size` at line 1 column 2");
    EXPECT_EQ(failure(no_last.dump()), "missing field `last_active_tool`");
    EXPECT_EQ(failure(no_tools.dump()), "missing field `eraser_size`");
    // Keys are matched with their case.
    Ordered wrong_case = required_only();
    wrong_case.erase("brush_size");
    // Brush_size counts as an unknown key and is skipped, so the real key is still missing.
    wrong_case["Brush_size"] = 20;
    EXPECT_EQ(failure(wrong_case.dump()), "missing field `brush_size`");
}

TEST(ToolSettingsJson, AcceptedValueForms) {
    struct Case {
        const char* key;
        const char* value;
        bool (*check)(const ToolSettings&);
    };
    const Case cases[] = {
        {"brush_size", "20", [](const ToolSettings& s) { return s.brush.size == 20.0f; }},
        {"brush_size", "-1.5e2", [](const ToolSettings& s) { return s.brush.size == -150.0f; }},
        {"brush_size", "0.1", [](const ToolSettings& s) { return s.brush.size == 0.1f; }},
        {"brush_size", "1e39", [](const ToolSettings& s) { return std::isinf(s.brush.size); }},
        {"brush_stabilizer_samples", "255", [](const ToolSettings& s) { return s.brush_stabilizer_samples == 255; }},
        {"vector_points", "4294967295", [](const ToolSettings& s) { return s.vector_points == 4294967295u; }},
        {"text_origin", "\"Center\"", [](const ToolSettings& s) { return s.text_origin == TextOrigin::Center; }},
        {"text_origin", "{\"MiddleRight\": null}",
         [](const ToolSettings& s) { return s.text_origin == TextOrigin::MiddleRight; }},
        {"text_font", "\"\\ud83c\\udfa8 Serif\"", [](const ToolSettings& s) { return s.text_font == "\xf0\x9f\x8e\xa8 Serif"; }},
    };
    for (const auto& c : cases) {
        const std::string text = with_value(c.key, c.value);
        // with_value() puts the tested key first, so 60 characters are enough to show it.
        SCOPED_TRACE(text.substr(0, 60));
        auto s = read_text(text);
        ASSERT_TRUE(s) << json::error_message(s.error());
        EXPECT_TRUE(c.check(*s));
    }
}

TEST(ToolSettingsJson, ABadValueFailsTheWholeRead) {
    struct Case {
        const char* key;
        const char* value;
        const char* error;
    };
    // 256 and 4294967296 are each one above what their field can hold, and they fail instead of
    // wrapping to 0. There is no conversion between kinds: a quoted number is no float, 1 is no
    // boolean and 80.5 is not cut to 80. Null does not stand for an absent key, not even for an
    // optional one such as text_font.
    const Case cases[] = {
        {"brush_stabilizer_samples", "256", "invalid value: integer `256`, expected u8"},
        {"vector_points", "-1", "invalid value: integer `-1`, expected u32"},
        {"vector_sides", "4294967296", "invalid value: integer `4294967296`, expected u32"},
        {"spray_density", "80.5", "invalid type: floating point `80.5`, expected u32"},
        {"brush_size", "null", "invalid type: null, expected f32"},
        {"clone_size", "\"40\"", "invalid type: string \"40\", expected f32"},
        {"clone_aligned", "1", "invalid type: integer `1`, expected a boolean"},
        {"text_font", "null", "invalid type: null, expected a string"},
        {"text_origin", "\"center\"",
         "unknown variant `center`, expected one of `TopLeft`, `TopCenter`, `TopRight`, `MiddleLeft`, `Center`, "
         "`MiddleRight`, `BottomLeft`, `BottomCenter`, `BottomRight`"},
        {"text_origin", "{\"Center\": 0}", "invalid type: integer `0`, expected unit"},
        {"last_active_tool", "[]", "invalid type: sequence, expected a string"},
    };
    for (const auto& c : cases) {
        const std::string text = with_value(c.key, c.value);
        EXPECT_EQ(failure(text), c.error) << text.substr(0, 60);
    }
    // Enumerations are never read from numbers or from objects of two names.
    for (const char* origin : {"4", "{\"Center\": null, \"TopLeft\": null}", "{}"}) {
        Ordered o = required_only();
        o["text_origin"] = Ordered::parse(origin);
        EXPECT_FALSE(read_text(o.dump())) << origin;
    }
    // Nearly every required key is missing here too, but the bad value is met first and reported.
    // Column 20 is the last letter of null.
    EXPECT_EQ(json::error_message(read_text("{\n  \"brush_size\": null\n}").error()),
              "invalid type: null, expected f32 at line 2 column 20");
}

TEST(ToolSettingsJson, RepeatedKeysFailAndUnknownKeysAreSkipped) {
    // The cut-off opening brace lets each case put its own keys in front. brush_size is already in
    // the rest and needs adding once to be repeated; text_font and recolor_contiguous are
    // optional, hence absent from it, and are given twice.
    const std::string rest = required_only().dump().substr(1);
    // brush_size twice with equal values; keys far down the record too.
    EXPECT_EQ(failure("{\"brush_size\": 20, " + rest), "duplicate field `brush_size`");
    EXPECT_EQ(failure("{\"text_font\": \"A\", \"text_font\": \"A\", " + rest), "duplicate field `text_font`");
    EXPECT_EQ(failure("{\"recolor_contiguous\": true, \"recolor_contiguous\": true, " + rest),
              "duplicate field `recolor_contiguous`");

    // brushSize resembles a real key but counts as unknown. Its nested value must be skipped to
    // the right closing bracket, or the keys after it would be misread. The 20 checked below comes
    // from the rest, where brush_size holds its default.
    auto s = read_text("{\"brushSize\": [1, {\"a\": [true, null]}], \"extra\": {\"x\": {\"y\": []}}, \"n\": null, " + rest);
    ASSERT_TRUE(s) << json::error_message(s.error());
    EXPECT_EQ(s->brush.size, 20.0f);
    // A skipped value must still be well-formed.
    EXPECT_EQ(failure("{\"extra\": [1, ], " + rest), "trailing comma");
}

TEST(ToolSettingsJson, OnlyObjectsAndFullArraysAreRecords) {
    EXPECT_EQ(failure("true"), "invalid type: boolean `true`, expected struct ToolSettings");
    EXPECT_EQ(failure("null"), "invalid type: null, expected struct ToolSettings");
    EXPECT_EQ(failure("\"Brush\""), "invalid type: string \"Brush\", expected struct ToolSettings");
    EXPECT_EQ(failure(""), "EOF while parsing a value");

    // The default record has 95 keys, so array_of() can cut arrays of any length up to that from
    // it.
    const Ordered full = object_of(ToolSettings{});
    // A short array names the first required field it does not reach.
    const std::pair<std::size_t, std::size_t> short_arrays[] = {{0, 11}, {11, 11}, {14, 14}, {16, 49}, {56, 70},
                                                                {91, 91}};
    // The reported number is the index of the first required field beyond the end, not the array's
    // length. With no elements it is 11, as the eleven clone fields before brush_size are
    // optional. With 16 the array ends at brush_spacing, and the next required field is
    // eraser_size at 49. With 56 it is gradient_opacity at 70, and with 91 last_active_tool at 91.
    for (const auto& [count, reported] : short_arrays)
        EXPECT_EQ(failure(array_of(full, count).dump()),
                  "invalid length " + std::to_string(reported) + ", expected struct ToolSettings with 95 elements")
            << count;

    // A full array of the fields before the spacing's mark, or before the
    // chosen brush, is a record too.
    ASSERT_TRUE(read_text(array_of(full, 92).dump()));
    ASSERT_TRUE(read_text(array_of(full, 93).dump()));
    Ordered too_long = array_of(full, 95);
    too_long.push_back("extra");
    EXPECT_EQ(failure(too_long.dump()), "trailing characters");

    Ordered wrong = array_of(full, 95);
    // Index 4 is clone_aligned. The array shape checks types as strictly as the object shape does.
    wrong[4] = 1;
    EXPECT_EQ(failure(wrong.dump()), "invalid type: integer `1`, expected a boolean");
}

TEST(ToolSettingsJson, NonFiniteFloatsAreWrittenAsTheFieldsDefault) {
    // JSON has no notation for infinity or NaN, so the writer must put something else there for
    // the file to stay readable.
    ToolSettings s;
    s.brush.size = std::numeric_limits<float>::infinity();
    s.text_angle = std::numeric_limits<float>::quiet_NaN();
    s.brush.impasto_angle = -std::numeric_limits<float>::infinity();
    const std::string text = write_text(s);
    EXPECT_NE(text.find("\"brush_size\": 20.0,"), std::string::npos);
    EXPECT_NE(text.find("\"brush_impasto_angle\": 45.0,"), std::string::npos);
    auto back = read_text(text);
    ASSERT_TRUE(back) << json::error_message(back.error());
    // text_angle has come back as its default as well. A NaN left in it would make this comparison
    // fail, since NaN is unequal to itself.
    EXPECT_EQ(*back, ToolSettings{});
}

// ---------------------------------------------------------------------------
// The bridge.

TEST(ToolSettingsBridge, ApplyAndCaptureCopyTheBrushAndItsDynamics) {
    // The values differ from the defaults, so a field left out of the copy shows up in the
    // comparison.
    ToolSettings stored;
    stored.brush.size = 9000.0f;  // unclamped
    stored.brush.opacity = 0.3f;
    stored.brush.roundness = 0.5f;
    stored.brush.jitter_amount = 0.7f;
    stored.brush.time_enabled = true;
    stored.brush.time_angle_end = 2.0f;
    stored.brush.pigment_mix = 0.25f;
    stored.brush.drying_half_life_secs = 12.0f;
    stored.brush.drawing_angle = true;
    stored.brush.spacing = 0.7f;
    stored.brush_velocity_amount = 0.1f;
    stored.brush_angle_variance = 0.2f;
    stored.brush_cyclic_speed = 3.0f;
    stored.brush_cyclic_color = true;

    ToolState live = ToolState::create();
    apply_tool_settings(stored, live);
    // Compares the whole brush, which includes the size of 9000: apply passes it on without
    // limiting it.
    EXPECT_EQ(live.brush, stored.brush);
    EXPECT_EQ(std::tuple(live.brush_velocity_amount, live.brush_angle_variance, live.brush_cyclic_speed,
                         live.brush_cyclic_color),
              std::tuple(0.1f, 0.2f, 3.0f, true));

    // Capture into a fresh record: the brush and the dynamics come back, nothing else moves.
    live.brush.spacing = 0.3f;
    // The live spacing changed after apply, so 0.3 in the captured record can only come from the
    // live state. Comparing whole records also shows that capture writes nothing it should leave
    // alone, such as the clone or text fields.
    ToolSettings captured;
    capture_tool_settings(captured, live);
    ToolSettings expected;
    expected.brush = stored.brush;
    expected.brush.spacing = 0.3f;
    expected.brush_velocity_amount = 0.1f;
    expected.brush_angle_variance = 0.2f;
    expected.brush_cyclic_speed = 3.0f;
    expected.brush_cyclic_color = true;
    EXPECT_EQ(captured, expected);
}

// A fresh record paints as a brush chosen without a preset does.
TEST(ToolSettingsBridge, TheDefaultRecordGivesTheStartSpacing) {
    ToolState live = ToolState::create();
    // Moves the live spacing away from its start value; otherwise the check would pass even if
    // apply did nothing.
    live.brush.spacing = 0.9f;
    apply_tool_settings(ToolSettings{}, live);
    EXPECT_EQ(live.brush.spacing, ToolState::create().brush.spacing);
}

TEST(ToolSettingsBridge, AStoredRoundnessOutsideItsRangeReadsAsARoundTip) {
    // Files written before the Roundness control drove the tip hold 0 there.
    const std::pair<float, float> cases[] = {
        {0.0f, 1.0f}, {-0.5f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}, {0.3f, 0.3f}, {4.0f, 1.0f},
    };
    // A value above the range gives 1, as does one at or below 0. NaN is listed because each
    // ordered comparison with it is false, so a test for "too small or too large" alone would let
    // it through.
    for (const auto& [stored_value, live_value] : cases) {
        ToolSettings stored;
        stored.brush.roundness = stored_value;
        ToolState live = ToolState::create();
        apply_tool_settings(stored, live);
        EXPECT_EQ(live.brush.roundness, live_value) << stored_value;
    }
}

TEST(ToolSettingsBridge, CaptureNamesTheCurrentToolAndApplySelectsItAgain) {
    const std::pair<Tool, const char*> captured[] = {
        {Tool{ToolKind::Pen}, "Pen"},
        {Tool{ToolKind::VectorArrow4}, "VectorArrow4"},
        {Tool{ToolKind::CloneStamp}, "CloneStamp"},
        {Tool{ToolKind::SmartPatch}, "Brush"},
        {Tool{ToolKind::AiObjectRemoval}, "Brush"},
        {Tool{ToolKind::SmartSelect}, "Brush"},
        {Tool{ToolKind::VisionSelect}, "Brush"},
        {Tool::custom(3), "CustomShape(3)"},
    };
    for (const auto& [tool, text] : captured) {
        ToolSettings s;
        // Starts from a tool that none of the cases expects, so capture has to overwrite the text
        // each time.
        s.last_active_tool = "Move";
        ToolState live = ToolState::create();
        live.tool = tool;
        capture_tool_settings(s, live);
        EXPECT_EQ(s.last_active_tool, text);
    }

    // Every tool but the assistant ones and custom shapes comes back as itself.
    for (int k = 0; k <= static_cast<int>(ToolKind::CloneStamp); ++k) {
        const Tool tool{static_cast<ToolKind>(k)};
        ToolSettings s;
        ToolState live = ToolState::create();
        live.tool = tool;
        capture_tool_settings(s, live);
        // A custom shape stays active when the stored text names no tool, so a kind whose name can
        // be written but not read back would fail the check below.
        live.tool = Tool::custom(1);
        apply_tool_settings(s, live);
        const bool assistant = tool.kind == ToolKind::SmartPatch || tool.kind == ToolKind::AiObjectRemoval ||
                               tool.kind == ToolKind::SmartSelect || tool.kind == ToolKind::VisionSelect;
        EXPECT_EQ(live.tool, assistant ? Tool{ToolKind::Brush} : tool) << s.last_active_tool;
    }
}

TEST(ToolSettingsBridge, ApplyLeavesTheToolWhenTheTextNamesNoTool) {
    // Names must match exactly, including case and spaces. The names of assistant tools are
    // recognised and select the brush, which is different from an unknown text, where the live
    // tool stays. CustomShape(3) is a text that capture writes but apply does not act on.
    const std::pair<const char*, Tool> applied[] = {
        {"FloodFill", Tool{ToolKind::FloodFill}},
        {"VisionSelect", Tool{ToolKind::Brush}},
        {"SmartPatch", Tool{ToolKind::Brush}},
        {"brush", Tool{ToolKind::Eyedropper}},
        {"", Tool{ToolKind::Eyedropper}},
        {"Brush ", Tool{ToolKind::Eyedropper}},
        {"CustomShape(3)", Tool{ToolKind::Eyedropper}},
        {"CustomShape(0)", Tool{ToolKind::Eyedropper}},
        {"CustomShape", Tool{ToolKind::Eyedropper}},
    };
    for (const auto& [text, expected] : applied) {
        ToolSettings s;
        s.last_active_tool = text;
        ToolState live = ToolState::create();
        // None of the texts names the Eyedropper, so finding it afterwards means that apply left
        // the tool alone.
        live.tool = Tool{ToolKind::Eyedropper};
        apply_tool_settings(s, live);
        EXPECT_EQ(live.tool, expected) << '"' << text << '"';
    }
}

TEST(ToolSettingsBridge, ResetRestoresTheDefaultsButKeepsTheRememberedTool) {
    ToolSettings s;
    s.brush.size = 3.0f;
    s.brush.spacing = 8.0f;
    s.text_font = "Garamond";
    s.text_origin = TextOrigin::Center;
    s.spray_density = 1;
    s.tool_apply_to_new_layer = false;
    s.last_active_tool = "Lasso";
    // The remembered tool is the one field that survives; text, spray and layer settings go back
    // to their defaults along with the brush.
    s.reset_to_defaults();
    ToolSettings expected;
    expected.last_active_tool = "Lasso";
    EXPECT_EQ(s, expected);

    // The reset sequence: capture, reset, apply. A custom shape stays active,
    // an assistant tool becomes the brush; the spacing goes back to its start too.
    for (const auto& [before, after] : {std::pair{Tool::custom(3), Tool::custom(3)},
                                        std::pair{Tool{ToolKind::SmartPatch}, Tool{ToolKind::Brush}}}) {
        // The outcome follows from the stored text. Capture writes CustomShape(3), reset keeps it,
        // and apply finds no tool in it, so the live shape remains. SmartPatch is captured as
        // Brush, which apply then selects. Capture has to come first, since reset keeps whatever
        // name the record holds by then.
        ToolSettings stored;
        ToolState live = ToolState::create();
        live.tool = before;
        // Captured into the record and then replaced by the reset, so 20 must reach both the
        // record and the live brush.
        live.brush.size = 77.0f;
        live.brush.spacing = 5.0f;
        capture_tool_settings(stored, live);
        stored.reset_to_defaults();
        apply_tool_settings(stored, live);
        EXPECT_EQ(live.tool, after);
        EXPECT_EQ(live.brush.size, 20.0f);
        EXPECT_EQ(stored.brush.size, 20.0f);
        EXPECT_EQ(live.brush.spacing, kDefaultLiveSpacing);
        EXPECT_EQ(stored.brush.spacing, kDefaultLiveSpacing);
        EXPECT_EQ(stored.text_font, "Arial");
    }
}

// The chosen style is stored by name: every brush type comes back as itself,
// and a name no style has (an old file's absent key, a hand-edited one) gives
// the start brush.
TEST(ToolSettingsBridge, TheChosenStyleComesBackByNameAndAnUnknownNameGivesTheStartBrush) {
    for (std::uint32_t type = 0; type < brush_engine::kBrushTypeCount; ++type) {
        ToolSettings s;
        ToolState live = ToolState::create();
        live.brush_type = static_cast<BrushType>(type);
        capture_tool_settings(s, live);
        // Puts the live type back to the start brush, so the stored name alone can restore the one
        // under test. For Default itself the two are the same.
        live.brush_type = BrushType::Default;
        apply_tool_settings(s, live);
        EXPECT_EQ(static_cast<std::uint32_t>(live.brush_type), type) << s.brush_style;
    }
    // 32 is the number of Default, the start brush. Matching is exact, so "oil" and "Oil " fall
    // back to it while "Oil" gives 11.
    const std::pair<const char*, std::uint32_t> names[] = {
        {"Default", 32}, {"Round", 0}, {"Oil", 11},  {"Blender", 31},   {"Bitmap", 33},   {"FlatBrush", 39},
        {"", 32},        {"oil", 32},  {"Oil ", 32}, {"Wet Paint", 32}, {"Nonsense", 32},
    };
    for (const auto& [name, type] : names) {
        ToolSettings s;
        s.brush_style = name;
        ToolState live = ToolState::create();
        // A live type of 7 shows that an unknown style name sets the start brush. An unknown tool
        // name, by contrast, leaves the live tool as it was.
        live.brush_type = static_cast<BrushType>(7);
        apply_tool_settings(s, live);
        EXPECT_EQ(static_cast<std::uint32_t>(live.brush_type), type) << '"' << name << '"';
    }
}

// A chosen preset comes back with its tip picture, found among the built-in
// and the user's presets, while the brush values stay those stored; an id
// that names no preset of the stored style gives no preset.
TEST(ToolSettingsBridge, TheChosenPresetComesBackWithoutItsValuesOverridingTheStoredOnes) {
    brush_engine::BrushTip tip;
    tip.style = brush_engine::BrushStyle::Bitmap;
    tip.size = 9.0f;
    // Four bytes for a picture of 2 by 2, one per pixel.
    tip.bitmap_w = 2, tip.bitmap_h = 2, tip.bitmap_pixels = {0, 255, 255, 0};
    const auto custom = brush_engine::BrushPreset::make("custom_1", "Mine", "Custom", tip);
    const auto builtin = brush_engine::builtin_ink_presets().front();
    // One preset comes from the user's list and one from the built-in ones, as the lookup has to
    // search both.
    for (const brush_engine::BrushPreset& chosen : {custom, builtin}) {
        SCOPED_TRACE(chosen.id);
        ToolSettings s;
        ToolState live = ToolState::create();
        live.custom_brushes = {custom};
        // Style and preset are stored under separate keys, and the preset is only found if the two
        // agree, so the live type is set to match.
        live.brush_type = static_cast<BrushType>(brush_engine::brush_type_for_style(chosen.style));
        live.selected_preset = chosen;
        // Differs from the custom tip's size of 9. The 71 expected after apply shows that
        // selecting the preset does not load its values over the stored ones.
        live.brush.size = 71.0f;
        capture_tool_settings(s, live);
        EXPECT_EQ(s.brush_preset, chosen.id);

        // A second state, as after a restart. The record carries just the preset's id, so the
        // user's presets must be in place before apply is called or the id finds nothing.
        ToolState next = ToolState::create();
        next.custom_brushes = {custom};
        apply_tool_settings(s, next);
        EXPECT_EQ(next.brush_type, live.brush_type);
        ASSERT_TRUE(next.selected_preset);
        EXPECT_EQ(*next.selected_preset, chosen);
        EXPECT_EQ(next.brush.size, 71.0f);

        // The preset gone, or its id stored with another style: no preset.
        ToolState bare = ToolState::create();
        apply_tool_settings(s, bare);
        // This state has no user presets: the built-in one is still found, the custom one is not.
        EXPECT_EQ(bare.selected_preset.has_value(), chosen.id != custom.id);
        s.brush_style = "Glow";
        // next still holds the preset from the apply above. With another style stored, apply must
        // clear it and not merely fail to set a new one.
        apply_tool_settings(s, next);
        EXPECT_FALSE(next.selected_preset);
    }
}
