/*
 * Checks how brush previews are made, from the pure rules up to the cached pictures. The rules
 * give the stroke's points, the size and hardness it is drawn with, a colour that stands out and
 * the blending onto the background. The cache tests then compare image ids: an equal id means that
 * a picture was reused, a different one that it was rendered anew. Those caches keep their content
 * between calls, so the order of calls within a test matters.
 */
#include "panels/brushes/preview.hpp"

#include <mesk/engine_api/brush_settings.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace mesk::ordra_gui::panels::brushes {
namespace {

TEST(BrushPreview, StrokePointsFollowTheWave) {
    // 24 points run from x = 3 to 37 around y = 20, the middle of the 40 pixel picture. The wave
    // makes one full turn, so points 6 and 17 lie near its two extremes, 8.78 to either side.
    // Pressure rises from 0.6 towards 1 at the middle and falls again: point 11 is at 11/23, and
    // 0.6 + 0.4 x 22/23 = 0.983.
    const auto p = preview_stroke_points();
    EXPECT_FLOAT_EQ(p[0].x, 3.0f);
    EXPECT_FLOAT_EQ(p[0].y, 20.0f);
    EXPECT_FLOAT_EQ(p[0].pressure, 0.6f);
    EXPECT_FLOAT_EQ(p[23].x, 37.0f);
    EXPECT_NEAR(p[23].y, 20.0f, 1e-4);
    EXPECT_FLOAT_EQ(p[23].pressure, 0.6f);
    EXPECT_NEAR(p[11].pressure, 0.983f, 1e-3);
    EXPECT_NEAR(p[6].y, 28.78f, 0.01f);
    EXPECT_NEAR(p[17].y, 11.22f, 0.01f);
}

TEST(BrushPreview, SizeRuleShrinksBigTipsAndHardensThem) {
    struct Case { float size, hardness, want_size, want_hardness; };
    // The size is held between 1 and 16. When a tip shrinks, its softness shrinks by the same
    // factor: for size 64 and hardness 0.5 it is 1 - 0.5 x 16/64 = 0.875, for size 20 it is 1 -
    // 0.5 x 16/20 = 0.6. Raising 0.5 to 1 leaves the hardness alone.
    for (const Case c : {Case{64, 0.5f, 16, 0.875f}, Case{16, 0.3f, 16, 0.3f}, Case{0.5f, 0.7f, 1, 0.7f},
                         Case{20, 0.5f, 16, 0.6f}}) {
        const PreviewSize s = preview_size_rule(c.size, c.hardness);
        EXPECT_FLOAT_EQ(s.size, c.want_size) << c.size;
        EXPECT_NEAR(s.hardness, c.want_hardness, 1e-6) << c.size;
    }
}

TEST(BrushPreview, StrokeColourContrastsWithTheBackground) {
    EXPECT_EQ(preset_stroke_color(pack_rgba(45, 45, 45, 255)), pack_rgba(200, 200, 200, 255));
    EXPECT_EQ(preset_stroke_color(pack_rgba(200, 200, 200, 255)), pack_rgba(45, 45, 45, 255));
    // Luminance exactly 128 is not above 128: the light stroke.
    EXPECT_EQ(luminance(pack_rgba(128, 128, 128, 255)), 128.0f);
    EXPECT_EQ(preset_stroke_color(pack_rgba(128, 128, 128, 255)), pack_rgba(200, 200, 200, 255));

    // The tool-brush stroke keeps the primary colour unless it is within 60 of the grey.
    EXPECT_EQ(live_stroke_color(pack_rgba(50, 50, 50, 255), pack_rgba(50, 50, 50, 255)), pack_rgba(225, 225, 225, 255));
    EXPECT_EQ(live_stroke_color(pack_rgba(170, 170, 170, 255), pack_rgba(170, 170, 170, 255)), pack_rgba(40, 40, 40, 255));
    // Yellow is far from the dark grey, so it comes back unchanged, its alpha of 128 included.
    EXPECT_EQ(live_stroke_color(pack_rgba(255, 255, 0, 128), pack_rgba(30, 30, 30, 255)), pack_rgba(255, 255, 0, 128));
}

TEST(BrushPreview, CompositeMakesEveryPixelOpaque) {
    // Four cases in one buffer: a clear pixel takes the background, an opaque one stays, and a
    // half-clear one mixes, with red 200 x 128/255 + 100 x 127/255 = 150. The two bytes at the end
    // are no whole pixel and must stay untouched. The background's own alpha of 0 is ignored.
    std::vector<std::uint8_t> px = {10, 20, 30, 0, 10, 20, 30, 255, 200, 100, 0, 128, 7, 7};
    composite_preview(px, pack_rgba(100, 150, 250, 0));
    const std::vector<std::uint8_t> want = {100, 150, 250, 255, 10, 20, 30, 255, 150, 125, 125, 255, 7, 7};
    EXPECT_EQ(px, want);
}

TEST(BrushPreview, ShortLabels) {
    struct Case { const char* name; const char* label; };
    // Some names have a fixed short form, matched with case, so "airbrush" stays as it is. Other
    // names are cut to 9 characters, not bytes: "Ölfarbe Ö" takes 11 bytes in UTF-8, and a cut by
    // bytes could split a letter.
    for (const Case c : {Case{"Watercolor", "Water"}, Case{"airbrush", "airbrush"}, Case{"Airbrush", "Air"},
                         Case{"Palette Knife", "Palette K"}, Case{"Oil Smudge", "Oil Smudg"},
                         Case{"Calligraphy", "Callig."}, Case{"Ölfarbe Öl Öl", "Ölfarbe Ö"}, Case{"", ""}})
        EXPECT_EQ(short_label(c.name), c.label) << c.name;
}

brush_engine::BrushPreset preset(std::string id, float size) {
    brush_engine::BrushTip tip;
    tip.size = size;
    return brush_engine::BrushPreset::make(std::move(id), "P", "Custom", tip);
}

TEST(BrushPreview, PresetPreviewsAreKeptByIdAndBackground) {
    const PackedColor grey = pack_rgba(60, 60, 60, 255);
    // The id is used by no other test here, since a picture kept from elsewhere would be returned
    // in place of a new one.
    const ui::ImageHandle first = cached_preview(preset("cache-test-a", 8), grey);
    ASSERT_EQ(first.width(), 40u);
    EXPECT_EQ(cached_preview(preset("cache-test-a", 8), grey).id(), first.id());
    // Same id, another tip: the picture made first.
    EXPECT_EQ(cached_preview(preset("cache-test-a", 30), grey).id(), first.id());
    // The background is baked into the picture, so even one step in red needs a picture of its
    // own.
    EXPECT_NE(cached_preview(preset("cache-test-a", 8), pack_rgba(61, 60, 60, 255)).id(), first.id());

    const auto* px = first.pixels();
    bool painted = false;
    // Four bytes per pixel with alpha last. Each pixel must be opaque, and a red value other than
    // 60 shows that the stroke left a mark.
    for (std::size_t i = 0; i < px->bytes.size(); i += 4) {
        ASSERT_EQ(px->bytes[i + 3], 255);
        painted |= px->bytes[i] != 60;
    }
    EXPECT_TRUE(painted) << "the stroke shows on the background";
}

TEST(BrushPreview, TipPreviewsAreKeptAndFlattened) {
    const PackedColor white = pack_rgba(255, 255, 255, 255);
    const ui::ImageHandle tip = cached_tip_preview(0, white);
    EXPECT_EQ(cached_tip_preview(0, white).id(), tip.id());
    EXPECT_NE(cached_tip_preview(1, white).id(), tip.id());
    const auto& bytes = tip.pixels()->bytes;
    // Corners are untouched background; the stroke is dark on white.
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[3], 255);
    std::uint8_t darkest = 255;
    // Reads the red byte of each pixel, which is enough to find a dark stroke on white.
    for (std::size_t i = 0; i < bytes.size(); i += 4) darkest = std::min(darkest, bytes[i]);
    EXPECT_LT(darkest, 120);

    const TipParams imported = tip_preview_params(33);
    const PreviewSize s = preview_size_rule(imported.size, imported.hardness);
    EXPECT_FLOAT_EQ(s.size, 16.0f);
    EXPECT_NEAR(s.hardness, 0.6f, 1e-6);
    const TipParams other = tip_preview_params(13);
    EXPECT_NEAR(preview_size_rule(other.size, other.hardness).hardness, 0.3777778f, 1e-6);
}

TEST(BrushPreview, LivePreviewCacheIsBounded) {
    const PackedColor grey = pack_rgba(50, 50, 50, 255);
    LiveBrush brush;
    const ui::ImageHandle a = live_brush_preview(brush, pack_rgba(255, 0, 0, 255), grey);
    EXPECT_EQ(live_brush_preview(brush, pack_rgba(255, 0, 0, 255), grey).id(), a.id());
    // Sizes 10.2 and 10.9 share the whole-pixel key.
    brush.size = 10.2f;
    const ui::ImageHandle b = live_brush_preview(brush, pack_rgba(255, 0, 0, 255), grey);
    brush.size = 10.9f;
    EXPECT_EQ(live_brush_preview(brush, pack_rgba(255, 0, 0, 255), grey).id(), b.id());
    // A colour-wheel drag: hundreds of primaries stay within the bound.
    for (int i = 0; i < 400; ++i)
        (void)live_brush_preview(brush, pack_rgba(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2), 255, 255), grey);
    EXPECT_LE(live_preview_cache_size(), kLivePreviewCapacity);
    // The angle reaches the stroke, so it renders anew.
    brush.angle = 1.0f;
    EXPECT_NE(live_brush_preview(brush, pack_rgba(255, 0, 0, 255), grey).id(), b.id());
}

}  // namespace
}  // namespace mesk::ordra_gui::panels::brushes
