/*
 * Exercises the clone stamp, which copies canvas pixels from a chosen source point into the active
 * layer. A stroke needs set_clone_source first, then begin_clone_stroke, moves through
 * clone_stroke_to or clone_dab, and at last end or cancel. The source call stores a snapshot of
 * the canvas, and the first point of a stroke fixes the distance between source and brush. Most
 * tests use a canvas whose red value equals its column, so a cloned pixel tells where it was read;
 * some plant or read stroke state through EngineInternals.
 */
#include "engine_internals.hpp"
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "engine_fixture.hpp"

namespace mesk::engine_api {
namespace {

using namespace testing;
using E = CloneStampError;

// A 240 x 8 canvas: a background whose red channel is the column number, and
// an empty raster layer on top to clone into.
Engine gradient_engine() {
    Engine e = make_engine(240, 8);
    auto& bg = e.document.layers[0].pixels;
    // 240 columns fit into one byte, so red names the source column without wrapping; the row goes
    // into green.
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 240; ++x) put_pixel(bg, 240, x, y, 0xFF000000u | x | (y << 8));
    e.add_layer("paint");
    return e;
}

CloneStampSettings small_brush(bool aligned) {
    CloneStampSettings s;
    s.size = 1.0f;  // one pixel at the dab centre
    s.aligned = aligned;
    return s;
}

// Reads layer 1, the one cloned into, and takes the canvas width as its row length, so the layer
// must have the canvas size.
std::uint8_t red_at(const Engine& e, std::uint32_t x, std::uint32_t y) {
    return e.document.layers[1].pixels[(static_cast<std::size_t>(y) * e.document.width + x) * 4];
}

TEST(CloneStamp, SettingsAreSanitised) {
    Engine e = make_engine();
    CloneStampSettings s;
    s.size = 0.5f;
    s.opacity = 2.0f;
    s.smooth = -1.0f;
    s.hardness = NAN;
    s.color_variation_amount = INFINITY;
    s.mirror_x = true;
    // Values out of range are clamped: size 0.5 becomes 1, 900 becomes 500. Those that are not
    // finite fall back to a default, such as 40 for size. What is returned is also what the engine
    // stores.
    auto got = e.set_clone_settings(s);
    EXPECT_EQ(got.size, 1.0f);
    EXPECT_EQ(got.opacity, 1.0f);
    EXPECT_EQ(got.smooth, 0.0f);
    EXPECT_EQ(got.hardness, 1.0f);
    EXPECT_EQ(got.color_variation_amount, 0.0f);
    EXPECT_TRUE(got.mirror_x);
    s.size = NAN;
    EXPECT_EQ(e.set_clone_settings(s).size, 40.0f);
    s.size = 900.0f;
    EXPECT_EQ(e.set_clone_settings(s).size, 500.0f);
    EXPECT_EQ(e.clone_stamp.settings.size, 500.0f);
}

TEST(CloneStamp, SourcePointMustLieOnTheCanvas) {
    Engine e = make_engine(8, 8);
    EXPECT_EQ(e.set_clone_source(8.0f, 0.0f).error(), E::SourceOutsideCanvas);
    EXPECT_EQ(e.set_clone_source(0.0f, NAN).error(), E::SourceOutsideCanvas);
    EXPECT_EQ(e.set_clone_source(-1.0f, 0.0f).error(), E::SourceOutsideCanvas);
    // Negative zero equals zero, so it lies on the canvas, whereas x = 8 is already past an 8 wide
    // one.
    const auto ok = e.set_clone_source(-0.0f, 0.0f);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->width, 8u);
    EXPECT_EQ(e.clone_stamp.source_snapshot->size(), 8u * 8 * 4);
    // Plants an open stroke by hand: while one runs, the source must not change under it.
    EngineInternals::stroke_before(e) = StrokeBefore{1, std::nullopt};
    EXPECT_EQ(e.set_clone_source(1.0f, 1.0f).error(), E::StrokeAlreadyActive);
}

TEST(CloneStamp, BeginRefusals) {
    {
        Engine e = make_engine();
        EXPECT_EQ(e.begin_clone_stroke(1, 1, 1), E::NoSource);
    }
    struct Case {
        const char* name;
        std::function<void(Engine&)> setup;
        E code;
    };
    const std::vector<Case> cases = {
        {"brush stroke running",
         [](Engine& e) {
             EngineInternals::stroke_before(e) = StrokeBefore{1, std::nullopt};
         },
         E::StrokeAlreadyActive},
        {"mask editing", [](Engine& e) { e.set_editing_mask(true); }, E::MaskEditing},
        {"editable raster", [](Engine& e) { e.document.layers[1].name = "x"; }, E::Ok},
        {"hidden", [](Engine& e) { e.document.layers[1].visible = false; }, E::NotEditableRaster},
        {"locked", [](Engine& e) { e.document.layers[1].locked = true; }, E::NotEditableRaster},
        {"text",
         [](Engine& e) {
             e.document.layers[1].layer_type = protocol::LayerType::Text;
             e.document.layers[1].data = protocol::layer_data::Text{};
         },
         E::NotEditableRaster},
        {"group", [](Engine& e) { e.document.layers[1].layer_type = protocol::LayerType::Group; },
         E::NotEditableRaster},
        {"smaller layer",
         [](Engine& e) {
             // 64 bytes match 4 x 4 pixels, so the layer is consistent in itself and differs from
             // the canvas only in size.
             auto& l = e.document.layers[1];
             l.width = 4, l.height = 4, l.pixels = Bytes(64, 0);
         },
         E::DimensionMismatch},
        {"no active layer", [](Engine& e) { e.document.active_layer = 9; }, E::NotEditableRaster},
    };
    for (const auto& c : cases) {
        Engine e = gradient_engine();
        // The source is set before setup spoils the state, so a missing source cannot be what
        // begin_clone_stroke complains about.
        ASSERT_TRUE(e.set_clone_source(5, 5).has_value());
        c.setup(e);
        EXPECT_EQ(e.begin_clone_stroke(20, 4, 1), c.code) << c.name;
    }
    Engine e = gradient_engine();
    ASSERT_TRUE(e.set_clone_source(5, 5).has_value());
    // A start point that is not a number opens no stroke, which the two calls after it confirm.
    EXPECT_EQ(e.begin_clone_stroke(NAN, 4, 1), E::NotEditableRaster);
    EXPECT_EQ(e.clone_stroke_to(1, 1, 1), E::StrokeNotActive);
    EXPECT_EQ(e.end_clone_stroke(), E::StrokeNotActive);
}

TEST(CloneStamp, DabSpacingCarriesTheRemainder) {
    Engine e = gradient_engine();
    e.set_clone_settings(CloneStampSettings{});  // size 40: spacing 6
    ASSERT_TRUE(e.set_clone_source(50, 4).has_value());
    ASSERT_EQ(e.begin_clone_stroke(100, 4, 1), E::Ok);
    EXPECT_EQ(e.clone_stamp.dab_count, 1u);
    // 30 pixels at a spacing of 6 add five dabs to the first one, with nothing left over. The next
    // 4 pixels are too short for a dab and are kept as remainder, so that spacing does not depend
    // on how the moves are cut up.
    EXPECT_EQ(e.clone_stroke_to(130, 4, 1), E::Ok);
    EXPECT_EQ(e.clone_stamp.dab_count, 6u);
    EXPECT_NEAR(e.clone_stamp.spacing_remainder, 0.0f, 1e-4f);
    EXPECT_EQ(e.clone_stroke_to(134, 4, 1), E::Ok);
    EXPECT_EQ(e.clone_stamp.dab_count, 6u);
    EXPECT_NEAR(e.clone_stamp.spacing_remainder, 4.0f, 1e-4f);
    // A bad point is skipped with Ok instead of ending the stroke, and last_point stays where it
    // was.
    EXPECT_EQ(e.clone_stroke_to(NAN, 4, 1), E::Ok);
    EXPECT_EQ(e.clone_stamp.last_point, (PointF2{134, 4}));
}

TEST(CloneStamp, AlignedStrokesKeepTheirOffset) {
    for (const bool aligned : {true, false}) {
        Engine e = gradient_engine();
        e.set_clone_settings(small_brush(aligned));
        ASSERT_TRUE(e.set_clone_source(10, 4).has_value());
        ASSERT_EQ(e.begin_clone_stroke(100, 4, 1), E::Ok);
        ASSERT_EQ(e.end_clone_stroke(), E::Ok);
        ASSERT_EQ(e.begin_clone_stroke(200, 4, 1), E::Ok);
        ASSERT_EQ(e.end_clone_stroke(), E::Ok);
        EXPECT_EQ(red_at(e, 100, 4), 10);
        // Aligned keeps the distance of the first stroke, 10 - 100 = -90, so column 200 reads
        // column 110. Otherwise each stroke starts again at source column 10.
        EXPECT_EQ(red_at(e, 200, 4), aligned ? 110 : 10) << aligned;
    }
}

TEST(CloneStamp, MirrorSamplesTheOtherWay) {
    Engine e = gradient_engine();
    auto s = small_brush(false);
    s.mirror_x = true;
    e.set_clone_settings(s);
    ASSERT_TRUE(e.set_clone_source(50, 4).has_value());
    ASSERT_EQ(e.begin_clone_stroke(100, 4, 1), E::Ok);
    ASSERT_EQ(e.clone_dab(105, 4, 1), E::Ok);
    // The dab lies 5 right of the stroke's start, so the mirrored source lies 5 left of the source
    // point: 50 - 5 = 45.
    EXPECT_EQ(red_at(e, 105, 4), 45);
}

TEST(CloneStamp, CoverageNeverBuildsUpPastTheOpacity) {
    Engine e = gradient_engine();
    CloneStampSettings s;
    s.size = 9.0f;
    s.opacity = 0.5f;
    e.set_clone_settings(s);
    ASSERT_TRUE(e.set_clone_source(50, 4).has_value());
    ASSERT_EQ(e.begin_clone_stroke(100, 4, 1), E::Ok);
    // Six dabs fall on the same spot, the one from begin included. Half of 255 rounds to 128, and
    // repeated passes must stop there.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(e.clone_dab(100, 4, 1), E::Ok);
    const auto& px = e.document.layers[1].pixels;
    for (std::size_t i = 3; i < px.size(); i += 4) EXPECT_LE(px[i], 128);
    EXPECT_EQ(px[(4 * 240 + 100) * 4 + 3], 128);
}

// A pixel a quarter selected takes a quarter of the clone at most, however
// often the dabs pass over it; a wholly selected one takes it all.
TEST(CloneStamp, AFeatheredSelectionFadesTheCloneByItsWeight) {
    Engine e = gradient_engine();
    selection::SelectionMask quarter(240 * 8, 255);
    for (std::size_t i = 0; i < quarter.size(); ++i)
        if (i % 240 >= 120) quarter[i] = 64;
    e.set_selection_mask(quarter);
    CloneStampSettings s;
    s.size = 9.0f;
    e.set_clone_settings(s);
    ASSERT_TRUE(e.set_clone_source(50, 4).has_value());
    ASSERT_EQ(e.begin_clone_stroke(100, 4, 1), E::Ok);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(e.clone_dab(100, 4, 1), E::Ok);
        // The two centres are 40 pixels apart and the brush is 9 wide, so the dabs do not touch
        // each other's half of the selection.
        ASSERT_EQ(e.clone_dab(140, 4, 1), E::Ok);
    }
    const auto& px = e.document.layers[1].pixels;
    EXPECT_EQ(px[(4 * 240 + 100) * 4 + 3], 255);
    EXPECT_EQ(px[(4 * 240 + 140) * 4 + 3], 64);
}

TEST(CloneStamp, FinishedStrokeIsOneHistoryEntry) {
    Engine e = gradient_engine();
    e.set_clone_settings(small_brush(true));
    ASSERT_TRUE(e.set_clone_source(10, 2).has_value());
    const auto entries = e.document.history.size();
    ASSERT_EQ(e.begin_clone_stroke(30, 2, 1), E::Ok);
    ASSERT_EQ(e.clone_stroke_to(40, 2, 1), E::Ok);
    EXPECT_TRUE(e.document.dirty_bounds.has_value());
    ASSERT_EQ(e.end_clone_stroke(), E::Ok);
    EXPECT_FALSE(EngineInternals::stroke_before(e).has_value());
    e.apply_all_finished_strokes();  // the stroke is finished on its own thread
    EXPECT_EQ(e.document.history.size(), entries + 1);
    EXPECT_EQ(e.document.history.names().back(), "Clone Stamp");
    EXPECT_EQ(red_at(e, 30, 2), 10);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.document.layers[1].pixels, Bytes(240 * 8 * 4, 0));
    ASSERT_TRUE(e.redo());
    EXPECT_EQ(red_at(e, 30, 2), 10);
}

TEST(CloneStamp, TransparentSourceLeavesNoEntry) {
    Engine e = gradient_engine();
    // Hidden before the source is taken, because the snapshot is made then; with the other layer
    // empty it is wholly transparent.
    e.document.layers[0].visible = false;
    e.set_clone_settings(small_brush(false));
    ASSERT_TRUE(e.set_clone_source(10, 2).has_value());
    const auto entries = e.document.history.size();
    ASSERT_EQ(e.begin_clone_stroke(30, 2, 1), E::Ok);
    ASSERT_EQ(e.clone_stroke_to(60, 2, 1), E::Ok);
    EXPECT_FALSE(EngineInternals::last_stroke_bounds(e).has_value());
    ASSERT_EQ(e.end_clone_stroke(), E::Ok);
    EXPECT_EQ(e.document.history.size(), entries);
    EXPECT_FALSE(e.clone_stamp.stroke_layer.has_value());
}

TEST(CloneStamp, CancelAndHistoryStepsRestoreTheLayer) {
    for (const bool by_undo : {false, true}) {
        Engine e = gradient_engine();
        Bytes touched = e.document.layers[0].pixels;
        touched[0] ^= 1;
        // Makes an entry that undo can reach: exchange puts the altered pixels into the layer and
        // hands the old ones over as the state to go back to.
        e.record_layer_pixel_edit(std::exchange(e.document.layers[0].pixels, touched), 0, "Touch");
        e.document.modified = false;
        auto& top = e.document.layers[1];
        top.styles.push_back(protocol::LayerStyle(protocol::style::ColorOverlay{}));
        e.set_clone_settings(small_brush(false));
        ASSERT_TRUE(e.set_clone_source(10, 2).has_value());
        ASSERT_EQ(e.begin_clone_stroke(30, 2, 1), E::Ok);
        EXPECT_TRUE(e.document.layers[1].styles.empty());  // held aside during the stroke
        EXPECT_TRUE(e.document.modified);
        const auto entries = e.document.history.size();
        if (by_undo) {
            ASSERT_TRUE(e.undo());  // ends the stroke first, then undoes "Touch"
            // With the cursor on the last entry, entries - 1, undoing "Touch" leaves entries - 2.
            // The broken-off stroke adds no entry.
            EXPECT_EQ(e.document.history.cursor(), static_cast<std::int32_t>(entries) - 2);
            ASSERT_TRUE(e.redo());
        } else {
            e.cancel_clone_stroke();
            EXPECT_FALSE(e.document.modified);
        }
        EXPECT_FALSE(e.clone_stamp.stroke_layer.has_value());
        EXPECT_FALSE(EngineInternals::stroke_before(e).has_value());
        EXPECT_EQ(e.document.layers[1].pixels, Bytes(240 * 8 * 4, 0));
        EXPECT_EQ(e.document.layers[1].styles.size(), 1u);
        EXPECT_EQ(e.document.history.size(), entries);
    }
}

TEST(CloneStamp, ColourHelpers) {
    EXPECT_EQ(shift_hsl(0x80336699u, {}), 0x80336699u);
    // Grey source: hue untouched, saturation and lightness follow the target.
    const auto grey = 0xFF808080u, red = 0xFF0000FFu;
    const auto off = color_match_offsets(grey, red);
    EXPECT_EQ(off.hue, 0.0f);
    EXPECT_NEAR(off.saturation, 1.0f, 1e-6f);
    // A fully transparent source colour has nothing to match, so no offsets result.
    EXPECT_EQ(color_match_offsets(0x00FFFFFFu, red), HslOffsets{});
    EXPECT_EQ(shift_hsl(grey, off) & 0xFFu, 255u);  // grey shifted to full saturation
    const auto blue = 0xFFFF0000u;
    const auto hue = color_match_offsets(red, blue);
    // Red has hue 0 and blue 2/3; the offset takes the short way round the circle, 2/3 - 1 = -1/3.
    EXPECT_NEAR(hue.hue, -1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(shift_hsl(red, hue), blue);

    const Bytes clear(8 * 8 * 4, 0);
    EXPECT_EQ(sample_average_color(clear, 8, 8, 3, 3), 0u);
    Bytes half = solid(8, 8, 200, 100, 50, 255);
    for (std::size_t i = 3; i < half.size(); i += 8) half[i] = 0;  // every other pixel transparent
    const auto avg = sample_average_color(half, 8, 8, 3.6f, 3.4f);
    // Only the colour is compared: 200, 100, 50 with red in the lowest byte is 0x3264C8.
    EXPECT_EQ(avg & 0xFFFFFFu, 0x3264C8u);
    EXPECT_EQ(clone_stamp_error_text(E::EngineFailure, 3), "Engine library failure (code 3)");
    EXPECT_EQ(clone_stamp_error_text(E::NoSource), "Select a source before painting");
}

}  // namespace
}  // namespace mesk::engine_api
