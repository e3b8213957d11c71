// The kind table, name matching, the look-up and the field changes.
#include "panels/layer_styles/effect_kinds.hpp"
#include "panels/layer_styles/style_edits.hpp"

#include <mesk/fx/apply_effects.hpp>
#include <mesk/protocol/fx_effect.hpp>

#include <gtest/gtest.h>

#include <set>

#include <vector>

using namespace mesk::ordra_gui::layer_styles;
namespace st = mesk::protocol::style;
using mesk::protocol::LayerStyle;

TEST(EffectKinds, NamesMatchExactlyAndTheCursorWalksEntriesOfOneKind) {
    st::DropShadow off;
    st::DropShadow on;
    on.enabled = true;
    // Two drop shadows, the first off and the second on, with other kinds between them, so that
    // skipping and continuing can both be seen.
    const std::vector<LayerStyle> list{st::Satin{}, off, st::Stroke{}, on};
    EXPECT_TRUE(effect_name_matches("DropShadow", list[1]));
    EXPECT_FALSE(effect_name_matches("Drop Shadow", list[1]));
    EXPECT_FALSE(effect_name_matches("dropshadow", list[1]));
    EXPECT_FALSE(effect_name_matches("Satin", list[1]));

    // The cursor keeps its place between searches and stops just past a match: the hit at index 1
    // leaves it at 2, the next search finds index 3, and a failed one leaves it at 4, the length
    // of the list.
    EffectCursor cursor(list);
    EXPECT_EQ(find_next_effect_named(cursor, "DropShadow"), &list[1]);
    EXPECT_EQ(cursor.position(), 2u);
    EXPECT_EQ(find_next_effect_named(cursor, "DropShadow"), &list[3]);
    EXPECT_EQ(find_next_effect_named(cursor, "DropShadow"), nullptr);
    EXPECT_EQ(cursor.position(), 4u);
    // Needs a fresh cursor, since the first is used up. A name that matches nothing still walks
    // the list to its end.
    EffectCursor unknown(list);
    EXPECT_EQ(find_next_effect_named(unknown, "Glow"), nullptr);
    EXPECT_EQ(unknown.position(), 4u);

    // The first entry of a kind decides its state.
    EXPECT_FALSE(kind_enabled(list, 0));
    // The list has no entry of kind 6, and a missing entry counts as off.
    EXPECT_FALSE(kind_enabled(list, 6));
    // Index 10 lies past the last kind and gives null.
    EXPECT_EQ(first_entry_of(list, 10), nullptr);
}

TEST(EffectKinds, EachKindsDefaultEntryIsEnabledAndOfItsKind) {
    for (std::size_t k = 0; k < kEffectKindCount; ++k) {
        const LayerStyle e = default_entry(k);
        // The position in EFFECT_KINDS, the argument of default_entry and the index of the style's
        // alternative are one and the same number. Reordering one without the others fails here.
        EXPECT_EQ(e.index(), k);
        EXPECT_TRUE(e.enabled());
        EXPECT_TRUE(effect_name_matches(EFFECT_KINDS[k].name, e));
    }
    EXPECT_EQ(std::get<st::ColorOverlay>(default_entry(6)),
              (st::ColorOverlay{true, 1.0f, {255, 0, 0, 255}, "Normal"}));
    EXPECT_EQ(std::get<st::BevelEmboss>(default_entry(4)).depth, 100.0f);
}

// A gradient overlay switched on spans the layer: its scale is the percent
// the renderer reads (at 1 the whole ramp fit in 1% of the layer).
TEST(EffectKinds, TheGradientOverlaySwitchedOnSpansTheLayer) {
    constexpr std::uint32_t w = 64, h = 4;
    const std::vector<std::uint8_t> opaque(std::size_t{w} * h * 4, 255);
    auto gradient = std::get<st::GradientOverlay>(default_entry(7));
    // At angle 0 the ramp runs along x, so a single row crosses all of it.
    gradient.angle = 0.0f;
    const std::vector<mesk::protocol::FxEffect> effects{mesk::protocol::FxEffect::from_style(gradient)};
    const auto out = mesk::fx::apply_effects(opaque, w, h, effects, 1.0f);
    std::set<std::uint8_t> greys;
    // Reads the first channel of the second row: x = 0 is byte 256, x = 1 byte 260.
    for (std::uint32_t x = 0; x < w; ++x) greys.insert(out[(w + x) * 4]);
    // A row of 64 pixels has at most 64 different values. More than 40 means the ramp is spread
    // over the width; squeezed into 1% of it, less than one pixel, it would leave only a few.
    EXPECT_GT(greys.size(), 40u);
    EXPECT_EQ(std::get<st::PatternOverlay>(default_entry(8)).scale, 100.0f);
}

TEST(EffectKinds, FieldChangesFollowTheEntrysKind) {
    // A bevel has separate highlight and shadow opacities. "opacity" writes both and
    // "shadow_opacity" just the one, so the order counts: 0.4 and then 0.2 leaves the highlight at
    // 0.4, while the reverse order would overwrite the 0.2.
    LayerStyle bevel = default_entry(4);
    set_number(bevel, "opacity", 0.4f);
    EXPECT_EQ(std::get<st::BevelEmboss>(bevel).highlight_opacity, 0.4f);
    EXPECT_EQ(std::get<st::BevelEmboss>(bevel).shadow_opacity, 0.4f);
    set_number(bevel, "shadow_opacity", 0.2f);
    EXPECT_EQ(std::get<st::BevelEmboss>(bevel).highlight_opacity, 0.4f);
    EXPECT_EQ(std::get<st::BevelEmboss>(bevel).shadow_opacity, 0.2f);
    set_blend_mode(bevel, "Overlay");
    EXPECT_EQ(std::get<st::BevelEmboss>(bevel).highlight_blend_mode, "Overlay");
    // The last argument chooses the target: true writes the shadow colour, false the highlight
    // colour.
    set_color(bevel, {1, 2, 3, 4}, true);
    EXPECT_EQ(std::get<st::BevelEmboss>(bevel).shadow_color, (mesk::protocol::Color{1, 2, 3, 4}));
    set_color(bevel, {5, 6, 7, 8}, false);
    EXPECT_EQ(std::get<st::BevelEmboss>(bevel).highlight_color, (mesk::protocol::Color{5, 6, 7, 8}));
    set_bevel_text(bevel, "shadow_blend", "Screen");
    set_bevel_text(bevel, "contour", "Half Round");
    // An unknown field name is ignored; the values set just before must survive it.
    set_bevel_text(bevel, "bogus", "x");
    EXPECT_EQ(std::get<st::BevelEmboss>(bevel).shadow_blend_mode, "Screen");
    EXPECT_EQ(std::get<st::BevelEmboss>(bevel).contour, "Half Round");

    // Fields a kind lacks leave the entry as it was; values are not clamped.
    const LayerStyle satin = default_entry(5);
    // Edited as a copy, so one comparison with the untouched entry covers every field.
    LayerStyle changed = satin;
    set_number(changed, "spread", 3.0f);
    set_blend_mode(changed, "Screen");
    set_bevel_text(changed, "style", "Emboss");
    EXPECT_EQ(changed, satin);
    LayerStyle gradient = default_entry(7);
    set_color(gradient, {9, 9, 9, 9}, false);
    EXPECT_EQ(gradient, default_entry(7));
    LayerStyle stroke = default_entry(9);
    // Far above full opacity on purpose, to show that the number is stored as given.
    set_number(stroke, "opacity", 7.5f);
    EXPECT_EQ(std::get<st::Stroke>(stroke).opacity, 7.5f);
}

TEST(EffectKinds, BevelLabelsAndColourToHsl) {
    // Matching is case-sensitive, and an unknown name falls back to Inner Bevel for a style or
    // Smooth for a technique. The stored-name functions go the other way with the same fallbacks.
    EXPECT_EQ(bevel_style_label("PillowEmboss"), "Pillow Emboss");
    EXPECT_EQ(bevel_style_label("pillowemboss"), "Inner Bevel");
    EXPECT_EQ(bevel_technique_label("ChiselHard"), "Chisel Hard");
    EXPECT_EQ(bevel_technique_label("chiselhard"), "Smooth");
    EXPECT_EQ(bevel_style_stored("Stroke Emboss"), "StrokeEmboss");
    EXPECT_EQ(bevel_style_stored("Bogus"), "InnerBevel");
    EXPECT_EQ(bevel_technique_stored("Chisel Soft"), "ChiselSoft");
    EXPECT_EQ(bevel_technique_stored(""), "Smooth");

    struct Case {
        std::array<std::uint8_t, 4> rgba;
        std::array<float, 3> hsl;
    };
    // Hue is in degrees, saturation and lightness run from 0 to 1, and alpha plays no part. Black
    // has no spread between its channels, so hue and saturation are 0. For 255, 0, 128 the hue is
    // 60 * (0 - 128) / 255 = -30.12, and adding 360 gives 329.88. For 191, 191, 64 the lightness
    // is 255 / 510 = 0.5 and the saturation 127 / 255 = 0.498.
    const std::vector<Case> cases = {
        {{0, 0, 0, 255}, {0.0f, 0.0f, 0.0f}},
        {{255, 0, 0, 0}, {0.0f, 1.0f, 0.5f}},
        {{0, 255, 0, 255}, {120.0f, 1.0f, 0.5f}},
        {{0, 0, 255, 255}, {240.0f, 1.0f, 0.5f}},
        {{255, 0, 128, 255}, {329.88235f, 1.0f, 0.5f}},  // g < b on a red maximum wraps past 300
        {{191, 191, 64, 255}, {60.0f, 0.49803925f, 0.5f}},
    };
    for (const Case& c : cases) {
        const auto hsl = color_to_hsl(c.rgba);
        // The channels are cast to int because a std::uint8_t would be printed as a character.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(hsl[i], c.hsl[i], 1e-4f) << int(c.rgba[0]) << "," << int(c.rgba[1]);
    }
}
