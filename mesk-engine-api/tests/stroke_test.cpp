#include "engine_internals.hpp"
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine_fixture.hpp"
#include "made_pages.hpp"
#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/brush_engine/preset_catalogues.hpp"
#include "mesk/engine_api/finished_strokes.hpp"
#include "mesk/engine_api/vector_text_hooks.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/support/rng.hpp"
#include "mesk/support/writable_pages.hpp"
#include "mesk/text/default_font.hpp"

namespace mesk::engine_api {
namespace {

using namespace testing;
using brush_engine::PressurePoint;

std::uint32_t alpha_at(const protocol::Layer& l, std::uint32_t x, std::uint32_t y) { return l.get_pixel(x, y) >> 24; }

// Paint in the last column or the last row of the layer.
bool edge_painted(const protocol::Layer& l) {
    for (std::uint32_t y = 0; y < l.height; ++y)
        if (alpha_at(l, l.width - 1, y) != 0) return true;
    for (std::uint32_t x = 0; x < l.width; ++x)
        if (alpha_at(l, x, l.height - 1) != 0) return true;
    return false;
}

// A stroke through the canvas from the middle to the bottom-right corner,
// with varying pressure, a wide spacing and position jitter.
void paint_stroke(Engine& e, std::uint64_t id) {
    e.begin_stroke(id, 8, 8);
    const float pts[][3] = {{8, 8, 0.4f}, {14, 12, 0.7f}, {22, 18, 1.0f}, {31, 23, 0.9f}, {31, 23, 1.0f}};
    for (const auto& p : pts) e.stroke_to(id, p[0], p[1], p[2]);
    e.end_stroke_async(id);
    e.apply_all_finished_strokes();
}

TEST(Stroke, EveryEngineStyleIsOneUndoableEntryReachingTheLastColumnAndRow) {
    rng::set_test_seed(11);
    // Brush types painted through the renderer or as the engine's own dabs.
    for (const std::uint32_t type : {0u, 1u, 2u, 3u, 9u, 10u, 18u, 25u, 29u, 32u, 33u, 34u, 35u, 36u, 37u, 38u, 39u}) {
        SCOPED_TRACE(type);
        Engine e = make_engine(32, 24);
        const auto id = e.add_layer("paint");
        e.brush.brush_type = type;
        e.brush.size = 8;
        e.brush.hardness = 1.0f;
        e.brush.spacing = 0.3f;
        e.brush.jitter_amount = 0.2f;
        e.set_brush_color(0xFF2040E0u);
        const Bytes before = e.document.layers[1].pixels;
        const auto entries = e.document.history.size();
        paint_stroke(e, id);
        const auto& l = e.document.layers[1];
        EXPECT_NE(l.pixels, before);
        EXPECT_TRUE(edge_painted(l));
        ASSERT_EQ(e.document.history.size(), entries + 1);
        EXPECT_EQ(e.document.history.names().back(),
                  "Brush Stroke (" + std::string(brush_engine::brush_type_name(type)) + ")");
        EXPECT_FALSE(e.has_finished_strokes());
        ASSERT_TRUE(e.undo());
        EXPECT_EQ(e.document.layers[1].pixels, before) << "undo restores every pixel, the last row and column too";
        ASSERT_TRUE(e.redo());
        EXPECT_TRUE(edge_painted(e.document.layers[1]));
    }
    rng::clear_test_seed();
}

TEST(Stroke, PressureScalesTheDab) {
    Engine e = make_engine(40, 20);
    const auto id = e.add_layer("paint");
    e.brush.size = 12;
    e.brush.hardness = 1.0f;
    e.brush.spacing = 5.0f;  // one dab per point: none between them
    e.begin_stroke(id, 10, 10);
    e.stroke_to(id, 10, 10, 0.25f);
    e.stroke_to(id, 30, 10, 1.0f);
    const auto& l = e.document.layers[1];
    EXPECT_EQ(alpha_at(l, 10, 10), 64u);   // opacity follows pressure
    EXPECT_EQ(alpha_at(l, 10, 13), 0u);    // a 3 px dab
    EXPECT_EQ(alpha_at(l, 30, 15), 255u);  // a 12 px dab
    e.end_stroke_async(id);
}

TEST(Stroke, CyclicColourAndStrokeDynamics) {
    Engine e = make_engine(64, 16);
    const auto id = e.add_layer("paint");
    e.brush.size = 4;
    e.brush.hardness = 1.0f;
    e.brush.spacing = 5.0f;  // one dab per point: none between them
    e.set_brush_color(0x80000000u);
    e.rainbow_enabled = true;
    e.rainbow_hue_step = 120.0f;
    e.begin_stroke(id, 4, 8);
    const std::uint32_t expected[] = {0x0000FF00u, 0x00FF0000u, 0x000000FFu};  // hues 120, 240, 0
    for (int i = 0; i < 3; ++i) {
        const float x = 4.0f + 20.0f * static_cast<float>(i);
        e.stroke_to(id, x, 8, 1.0f);
        const auto px = e.document.layers[1].get_pixel(static_cast<std::int32_t>(x), 8);
        EXPECT_EQ(px & 0x00FFFFFFu, expected[i]) << i;
        EXPECT_EQ(px >> 24, 128u);
    }
    e.end_stroke_async(id);

    // Size factors run from start to end over 250 px of travel.
    Engine d = make_engine(400, 40);
    const auto did = d.add_layer("paint");
    d.brush.size = 10;
    d.brush.hardness = 1.0f;
    d.brush.time_enabled = true;
    d.brush.time_size_start = 0.2f;
    d.brush.time_size_end = 2.0f;
    d.brush.spacing = 5.0f;  // no dab between the two points
    d.begin_stroke(did, 10, 20);
    d.stroke_to(did, 10, 20, 1.0f);   // no travel: 2 px
    d.stroke_to(did, 300, 20, 1.0f);  // 290 px: 20 px
    const auto& l = d.document.layers[1];
    EXPECT_EQ(alpha_at(l, 10, 20), 255u);
    EXPECT_EQ(alpha_at(l, 10, 23), 0u);
    EXPECT_EQ(alpha_at(l, 300, 28), 255u);
    d.end_stroke_async(did);
}

// An engine of w x h with one paint layer and a hard brush of the given type
// and size; the layer's id is in `id`.
Engine hard_brush_engine(std::uint32_t w, std::uint32_t h, std::uint32_t type, float size, std::uint64_t& id) {
    Engine e = make_engine(w, h);
    id = e.add_layer("paint");
    e.brush.brush_type = type;
    e.brush.size = size;
    e.brush.hardness = 1.0f;
    return e;
}

// The window sends a stroke in steps of a few pixels: the dynamics follow
// the path drawn since the press, not the length of each step, so a long
// stroke starts thin and faint and ends at full size and opacity, on the
// engine's own tips and on the renderer's styles alike.
TEST(Stroke, TimeDynamicsRunFromStartToEndAlongALongStrokeInSmallSteps) {
    for (const std::uint32_t type : {0u, 1u}) {  // Round, Square
        SCOPED_TRACE(type);
        std::uint64_t id = 0;
        Engine e = hard_brush_engine(420, 40, type, 20, id);
        e.brush.spacing = 0.1f;
        e.brush.time_enabled = true;
        e.brush.time_size_start = 0.3f;
        e.brush.time_opacity_start = 0.3f;
        e.begin_stroke(id, 10, 20);
        for (float x = 10; x <= 400; x += 4) e.stroke_to(id, x, 20, 1.0f);
        const auto& l = e.document.layers[1];
        // The start: a 6 px mark at about 0.3 of the opacity.
        EXPECT_LE(alpha_at(l, 14, 20), 110u);
        EXPECT_GE(alpha_at(l, 14, 20), 40u);
        EXPECT_EQ(alpha_at(l, 14, 27), 0u);
        // Past 250 px of path: the full 20 px mark, opaque.
        EXPECT_EQ(alpha_at(l, 330, 20), 255u);
        EXPECT_GT(alpha_at(l, 330, 27), 0u);
        e.end_stroke_async(id);
    }
}

// The painted extent of the dab laid by one click at the middle of a fresh
// layer: its width and height in pixels.
std::pair<std::uint32_t, std::uint32_t> clicked_extent(std::uint32_t type, float angle, float roundness) {
    std::uint64_t id = 0;
    Engine e = hard_brush_engine(64, 64, type, 40, id);
    e.brush.angle = angle;
    e.brush.roundness = roundness;
    e.begin_stroke(id, 32, 32);
    e.stroke_to(id, 32, 32, 1.0f);
    const auto& l = e.document.layers[1];
    std::uint32_t x0 = 64, x1 = 0, y0 = 64, y1 = 0;
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
            if (alpha_at(l, x, y) > 0)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    e.end_stroke_async(id);
    return x1 < x0 ? std::pair{0u, 0u} : std::pair{x1 - x0 + 1, y1 - y0 + 1};
}

// Roundness squashes a round tip across its angle, and the angle turns the
// squashed tip; an unset roundness (0) keeps the tip round.
TEST(Stroke, RoundnessSquashesAndAngleTurnsTheEnginesOwnTips) {
    constexpr float kQuarter = 1.5707964f;
    for (const std::uint32_t type : {0u, 2u, 3u, 33u, 34u, 36u, 37u, 38u, 39u}) {
        SCOPED_TRACE(brush_engine::brush_type_name(type));
        const auto [w, h] = clicked_extent(type, 0.0f, 1.0f);
        EXPECT_NEAR(w, 40u, 2u);
        EXPECT_EQ(w, h);
        EXPECT_EQ(clicked_extent(type, 0.0f, 0.0f), std::pair(w, h)) << "roundness 0 is an unset, round tip";
        const auto [sw, sh] = clicked_extent(type, 0.0f, 0.25f);
        EXPECT_EQ(sw, w);
        EXPECT_NEAR(sh, 10u, 2u);
        const auto [tw, th] = clicked_extent(type, kQuarter, 0.25f);
        EXPECT_NEAR(tw, 10u, 2u);
        EXPECT_NEAR(th, 40u, 2u);
    }
}

// The alpha along the middle row of a stroke drawn left to right in 1 px
// pointer steps: how many separate runs of paint it holds.
int runs_along(std::uint32_t type, float spacing, float pressure) {
    std::uint64_t id = 0;
    Engine e = hard_brush_engine(200, 20, type, 8, id);
    e.brush.spacing = spacing;
    e.begin_stroke(id, 10, 10);
    for (int x = 10; x <= 190; ++x) e.stroke_to(id, static_cast<float>(x), 10, pressure);
    const auto& l = e.document.layers[1];
    int runs = 0;
    bool inside = false;
    for (std::uint32_t x = 0; x < 200; ++x) {
        const bool painted = alpha_at(l, x, 10) > 0;
        runs += painted && !inside;
        inside = painted;
    }
    e.end_stroke_async(id);
    return runs;
}

// Spacing sets the distance between dabs as a share of the dab's size,
// wherever the pointer's points fall: wide spacing leaves separate dabs, one
// every step; a light stroke steps by its smaller dabs and stays closed.
TEST(Stroke, SpacingSetsTheDabStepOfEveryStyleAlongThePointersPath) {
    // Round and Dry Brush are stamped by the engine, Square by the renderer.
    for (const std::uint32_t type : {0u, 1u, 37u}) {
        SCOPED_TRACE(brush_engine::brush_type_name(type));
        EXPECT_EQ(runs_along(type, 0.12f, 1.0f), 1);
        EXPECT_EQ(runs_along(type, 2.0f, 1.0f), 12);  // a dab every 16 px over 180 px, and the first
        EXPECT_EQ(runs_along(type, 5.0f, 1.0f), 5);   // every 40 px
    }
    EXPECT_EQ(runs_along(0, 0.25f, 0.3f), 1);
    EXPECT_EQ(runs_along(0, 2.0f, 0.5f), 23);  // every 8 px: the dabs are half the size
}

// A feathered selection fades a stroke: where a pixel is a quarter selected
// the stroke covers it a quarter at most, however often its dabs pass over
// it, and fully where it is wholly selected. Round and Bitmap are stamped by
// the engine, Pen as its coverage ellipse, Square and Spray by the renderer,
// Oil by the wet-paint model.
TEST(Stroke, AFeatheredSelectionFadesTheStrokeByItsWeight) {
    for (const std::uint32_t type : {0u, 1u, 7u, 9u, 11u, 33u}) {
        SCOPED_TRACE(brush_engine::brush_type_name(type));
        rng::set_test_seed(5);
        Engine e = make_engine(64, 16);
        const auto id = e.add_layer("paint");
        e.brush.brush_type = type;
        e.brush.size = 10;
        e.brush.hardness = 1.0f;
        e.brush.opacity = 1.0f;
        e.brush.spacing = 0.1f;
        e.set_brush_color(0xFF2040E0u);
        selection::SelectionMask quarter(64 * 16, 255);
        for (std::size_t i = 0; i < quarter.size(); ++i)
            if (i % 64 >= 32) quarter[i] = 64;
        e.set_selection_mask(quarter);
        e.begin_stroke(id, 4, 8);
        for (int pass = 0; pass < 6; ++pass)
            for (int k = 0; k <= 56; k += 2) e.stroke_to(id, pass % 2 ? 60.0f - k : 4.0f + k, 8, 1.0f);
        e.end_stroke_async(id);
        e.apply_all_finished_strokes();
        const auto& l = e.document.layers[1];
        std::uint32_t inside = 0, feathered = 0;
        for (std::uint32_t y = 5; y <= 11; ++y) {
            inside = std::max(inside, alpha_at(l, 16, y));
            for (std::uint32_t x = 36; x < 60; ++x) feathered = std::max(feathered, alpha_at(l, x, y));
        }
        EXPECT_GE(inside, 200u) << "wholly selected";
        EXPECT_GT(feathered, 0u);
        EXPECT_LE(feathered, 66u) << "a quarter selected";
        rng::clear_test_seed();
    }
}

// The Pen tool's line, painted within a stroke, is held to the brush's
// opacity however many of its stamps overlap, and to a quarter where the
// selection is a quarter; its colour is laid once over what was there.
TEST(Stroke, APenLineIsHeldToTheOpacityAndTheSelectionsWeight) {
    Engine e = make_engine(64, 16);
    const auto id = e.add_layer("paint");
    e.brush.size = 6;
    e.brush.opacity = 0.5f;
    e.set_brush_color(0xFF2040E0u);
    selection::SelectionMask quarter(64 * 16, 255);
    for (std::size_t i = 0; i < quarter.size(); ++i)
        if (i % 64 >= 32) quarter[i] = 64;
    e.set_selection_mask(quarter);
    e.begin_stroke(id, 4, 8);
    e.paint_line_on_layer(id, 4, 8, 60, 8, 1.0f);
    e.paint_line_on_layer(id, 60, 8, 4, 8, 1.0f);
    std::uint32_t inside = 0, feathered = 0;
    const auto& l = e.document.layers[1];
    for (std::uint32_t y = 4; y <= 12; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) inside = std::max(inside, alpha_at(l, x, y));
        for (std::uint32_t x = 32; x < 64; ++x) feathered = std::max(feathered, alpha_at(l, x, y));
    }
    EXPECT_EQ(inside, 128u);
    EXPECT_EQ(feathered, 32u);
    EXPECT_EQ(l.get_pixel(16, 8) & 0xFFFFFFu, 0x2040E0u);
    e.end_stroke_async(id);
    e.apply_all_finished_strokes();
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.document.layers[1].pixels, Bytes(64 * 16 * 4, 0));
}

TEST(Stroke, SegmentBrushWithoutAStartPaintsNothing) {
    Engine e = make_engine(16, 16);
    const auto id = e.add_layer("paint");
    e.brush.brush_type = 1;
    e.stroke_to(id, 8, 8, 1.0f);
    EXPECT_EQ(e.document.layers[1].pixels, Bytes(16 * 16 * 4, 0));
    ASSERT_TRUE(EngineInternals::last_stroke_point(e).has_value());
    EXPECT_EQ(EngineInternals::last_stroke_point(e)->x, 8.0f);
}

TEST(Stroke, MaskStrokeCreatesTheMaskAndIsUndoable) {
    Engine e = make_engine(16, 16);
    const auto id = e.add_layer("paint");
    e.set_editing_mask(true);
    e.set_brush_color(0xFF000000u);
    e.brush.size = 4;
    e.brush.hardness = 1.0f;
    e.begin_stroke(id, 15, 15);
    e.stroke_to(id, 15, 15, 1.0f);
    e.end_stroke_async(id);
    e.apply_all_finished_strokes();
    auto& l = e.document.layers[1];
    ASSERT_TRUE(l.mask.has_value());
    EXPECT_EQ((*l.mask)[15 * 16 + 15], 0);
    EXPECT_EQ((*l.mask)[0], 255);
    EXPECT_EQ(e.document.history.names().back(), "Mask Edit (Round)");
    ASSERT_TRUE(e.undo());
    const auto& m = e.document.layers[1].mask;
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ((*m)[15 * 16 + 15], 255);
}

// A text layer's buffer is smaller than the canvas and sits at an offset,
// while its mask covers canvas pixels within its own bounds: mask strokes on
// it paint the canvas-sized mask, and undo gives back the mask and bounds
// there were before each of them.
TEST(Stroke, MaskStrokesOnATextLayerUndoToTheEarlierMaskAndBounds) {
    install_vector_text_hooks();
    Engine e = make_engine(64, 40, true);
    ASSERT_TRUE(e.load_font(text::kDefaultFontName, text::default_font_bytes()));
    const auto id =
        e.create_text_layer("Hi", text::kDefaultFontName, 16.0f, 20.0f, 12.0f, protocol::pack_color({0, 0, 0, 255}),
                            0.0f, protocol::TextAlignment::Left, protocol::TextOrientation::Horizontal, {});
    ASSERT_NE(id, 0u);
    e.add_layer_mask(id);
    const auto layer = [&]() -> const protocol::Layer& {
        return *std::ranges::find(e.document.layers, id, &protocol::Layer::id);
    };
    ASSERT_NE(layer().width, 64u);
    const document::MaskState added = document::MaskState::of(layer());
    e.set_editing_mask(true);
    e.set_erase(true);
    e.brush.size = 6;
    e.brush.hardness = 1.0f;
    const auto stroke = [&](float x0, float y0, float x1, float y1) {
        e.begin_stroke(id, x0, y0);
        e.stroke_to(id, x0, y0, 1.0f);
        e.stroke_to(id, x1, y1, 1.0f);
        e.end_stroke_async(id);
        e.apply_all_finished_strokes();
    };
    const auto entries = e.document.history.size();
    stroke(4, 30, 60, 34);  // across the canvas, past the text's buffer
    ASSERT_EQ(e.document.history.size(), entries + 1);
    const document::MaskState first = document::MaskState::of(layer());
    ASSERT_NE(first, added);
    stroke(30, 2, 34, 38);
    ASSERT_EQ(e.document.history.size(), entries + 2);
    const document::MaskState second = document::MaskState::of(layer());
    ASSERT_NE(second, first);

    ASSERT_TRUE(e.undo());
    EXPECT_EQ(document::MaskState::of(layer()), first);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(document::MaskState::of(layer()), added);
    ASSERT_TRUE(e.redo());
    EXPECT_EQ(document::MaskState::of(layer()), first);
    ASSERT_TRUE(e.redo());
    EXPECT_EQ(document::MaskState::of(layer()), second);
}

// After a crop the pointer easily starts and ends off the canvas: dabs
// centred there still reach in, and undo gives back every pixel (or mask
// byte) they touched.
TEST(Stroke, StrokeFromOffTheCanvasIsUndoneWhole) {
    for (const bool mask : {false, true})
        for (const std::uint32_t type : {0u, 1u, 3u}) {
            SCOPED_TRACE(fmt::format("{}{}", brush_engine::brush_type_name(type), mask ? " on the mask" : ""));
            Engine e = make_engine(48, 40);
            const auto id = e.add_layer("paint");
            e.set_brush_color(0xFF2040C0u);
            e.brush.size = 12;
            e.begin_stroke(id, 4, 4);
            for (float t = 0; t <= 1.0f; t += 0.1f) e.stroke_to(id, 4 + 40 * t, 4 + 32 * t, 1.0f);
            e.end_stroke_async(id);
            e.apply_all_finished_strokes();
            e.crop(6, 5, 30, 27);
            e.select_all();
            if (mask) e.add_layer_mask(id);
            const auto state = [&] { return mask ? *e.document.layers[1].mask : e.document.layers[1].pixels; };
            const Bytes cropped = state();
            e.brush.brush_type = type;
            e.set_erase(true);
            // Down the right edge, a few pixels past it.
            e.begin_stroke(id, 34, 2);
            e.stroke_to(id, 34, 2, 1.0f);
            e.stroke_to(id, 33, 14, 1.0f);
            e.stroke_to(id, 35, 30, 1.0f);
            e.end_stroke_async(id);
            e.apply_all_finished_strokes();
            ASSERT_NE(state(), cropped);
            ASSERT_TRUE(e.undo());
            EXPECT_EQ(state(), cropped);
        }
}

TEST(Stroke, UnchangedStrokeRecordsNothing) {
    Engine e = make_engine(16, 16, false);  // opaque white background
    const auto id = e.document.layers[0].id;
    e.set_brush_color(0xFFFFFFFFu);
    const auto entries = e.document.history.size();
    paint_stroke(e, id);
    EXPECT_EQ(e.document.history.size(), entries);
    EXPECT_FALSE(e.has_finished_strokes());
    // Ending twice only clears state.
    e.end_stroke_async(id);
    EXPECT_FALSE(e.apply_finished_strokes());
}

// A picture red on the left of x = 64 and blue from there on, a stroke of a
// green brush through it from the red into the blue, and the layer after.
struct RedIntoBlue {
    Bytes pixels;
    std::size_t entries = 0;
    bool modified = false;
};

RedIntoBlue stroke_red_into_blue(const brush_engine::BrushPreset& preset,
                                 const std::function<void(BrushSettings&)>& adjust = {}) {
    constexpr std::uint32_t w = 160, h = 48;
    Engine e = make_engine(w, h);
    const auto id = e.add_layer("picture");
    auto& px = e.document.layers[1].pixels;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) put_pixel(px, w, x, y, x < 64 ? 0xFF0000FFu : 0xFFFF0000u);
    static_cast<brush_engine::BrushParams&>(e.brush) = preset.tip;
    e.brush.brush_type = brush_engine::brush_type_for_style(preset.style);
    e.brush.size = 24;  // one reach for every preset
    if (adjust) adjust(e.brush);
    e.set_brush_color(0xFF20C020u);
    e.document.modified = false;
    const auto entries = e.document.history.size();
    e.begin_stroke(id, 20, 24);
    for (float x = 20; x <= 140; x += 4) e.stroke_to(id, x, 24, 1.0f);
    e.end_stroke_async(id);
    e.apply_all_finished_strokes();
    RedIntoBlue out{e.document.layers[1].pixels, e.document.history.size() - entries, e.document.modified};
    if (out.entries == 1) {
        // One undo takes the whole mixing stroke back.
        EXPECT_TRUE(e.undo());
        for (std::uint32_t x = 0; x < w; x += 7)
            EXPECT_EQ(pixel_at(e.document.layers[1].pixels, w, x, 24), x < 64 ? 0xFF0000FFu : 0xFFFF0000u) << x;
    }
    return out;
}

std::vector<brush_engine::BrushPreset> every_builtin_preset() {
    std::vector<brush_engine::BrushPreset> all;
    for (auto* list : {&brush_engine::builtin_watercolor_presets, &brush_engine::builtin_dry_media_presets,
                       &brush_engine::builtin_ink_presets, &brush_engine::builtin_paint_presets,
                       &brush_engine::builtin_digital_presets})
        for (auto& p : (*list)()) all.push_back(std::move(p));
    return all;
}

// The engine's own thick-paint tips (Hairy to Flat Brush) that smudge or
// pick up take the colour under each dab into the paint they carry: a stroke
// from red into blue drags the red into the blue and picks up the blue on the
// way. With smudge and pickup at 0 a dab lays the brush colour alone, however
// the other mixing values are set.
TEST(Stroke, MixingPresetsOfTheEnginesOwnTipsDragTheColourUnderThem) {
    const char* const mixing[] = {"Sumi-e Hairy",  "Dry Ink",      "Dry Oil",    "Color Thumb",
                                  "Palette Knife", "Flat Acrylic", "Dry Gouache"};
    std::vector<std::string> seen;
    for (const auto& preset : every_builtin_preset()) {
        if (!brush_engine::stamps_tip_dabs(preset.style)) continue;
        SCOPED_TRACE(preset.name);
        seen.push_back(preset.name);
        rng::set_test_seed(3);
        const RedIntoBlue mixed = stroke_red_into_blue(preset);
        rng::set_test_seed(3);
        const RedIntoBlue plain =
            stroke_red_into_blue(preset, [](BrushSettings& b) { b.smudge_rate = b.pickup_rate = 0.0f; });
        rng::set_test_seed(3);
        const RedIntoBlue other_values = stroke_red_into_blue(preset, [](BrushSettings& b) {
            b.smudge_rate = b.pickup_rate = 0.0f;
            b.pigment_mix = 0.9f;
            b.color_rate = 0.2f;
        });
        rng::clear_test_seed();
        EXPECT_EQ(mixed.entries, 1u);
        EXPECT_TRUE(mixed.modified);
        EXPECT_EQ(plain.pixels, other_values.pixels) << "a brush that neither smudges nor picks up mixes nothing";
        auto channel = [](const Bytes& px, std::uint32_t x, int c) {
            return (pixel_at(px, 160, x, 24) >> (8 * c)) & 0xFFu;
        };
        const bool named = std::find(std::begin(mixing), std::end(mixing), preset.name) != std::end(mixing);
        // Just inside the blue: red dragged across the edge.
        EXPECT_EQ(channel(mixed.pixels, 70, 0) > channel(plain.pixels, 70, 0) + 40, named)
            << channel(mixed.pixels, 70, 0) << " against " << channel(plain.pixels, 70, 0);
        // Deep in the blue: the blue picked up.
        EXPECT_EQ(channel(mixed.pixels, 120, 2) > channel(plain.pixels, 120, 2) + 40, named)
            << channel(mixed.pixels, 120, 2) << " against " << channel(plain.pixels, 120, 2);
    }
    EXPECT_EQ(seen.size(), std::size(mixing) + 1) << "the mixing presets and the pixel brush";
}

// A brush whose every dab lays a small share of its opacity (the Airbrush,
// a watercolour that mostly lifts) dragged faintly over a clear layer lays a
// faint coat, no stronger than the opacity, that a second stroke over it
// builds up; each stroke is one undo entry. The same where part of the
// faintness is the colour's own alpha (40 % here).
TEST(Stroke, AFaintBrushOfSmallDabsLaysAFaintCoatThatBuildsUp) {
    const auto presets = every_builtin_preset();
    auto preset_tip = [&](std::string_view name) {
        const auto p = std::find_if(presets.begin(), presets.end(), [&](const auto& q) { return q.name == name; });
        EXPECT_NE(p, presets.end()) << name;
        return p != presets.end() ? p->tip : brush_engine::BrushTip{};
    };
    struct Case {
        const char* name;
        brush_engine::BrushStyle style;
        std::optional<brush_engine::BrushTip> tip;  // the style at the brush's own values when absent
        float opacity;
        std::uint32_t color = 0xFF2040E0u;
    };
    constexpr std::uint32_t kTranslucent = 0x662040E0u;
    const Case cases[] = {
        {"Airbrush", brush_engine::BrushStyle::Airbrush, std::nullopt, 0.01f},
        {"Airbrush", brush_engine::BrushStyle::Airbrush, std::nullopt, 0.015f},
        {"Airbrush", brush_engine::BrushStyle::Airbrush, std::nullopt, 0.025f, kTranslucent},
        {"Airbrush", brush_engine::BrushStyle::Airbrush, std::nullopt, 0.05f, kTranslucent},
        {"Lifting Blender", brush_engine::BrushStyle::Watercolor, preset_tip("Lifting Blender"), 0.01f},
        {"Lifting Blender", brush_engine::BrushStyle::Watercolor, preset_tip("Lifting Blender"), 0.02f},
        {"Lifting Blender", brush_engine::BrushStyle::Watercolor, preset_tip("Lifting Blender"), 0.05f},
        {"Lifting Blender", brush_engine::BrushStyle::Watercolor, preset_tip("Lifting Blender"), 0.025f, kTranslucent},
        {"Lifting Blender", brush_engine::BrushStyle::Watercolor, preset_tip("Lifting Blender"), 0.05f, kTranslucent},
    };
    constexpr std::uint32_t w = 96, h = 48;
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} at {}, colour {:08X}", c.name, c.opacity, c.color));
        rng::set_test_seed(5);
        Engine e = make_engine(w, h);
        const auto id = e.add_layer("paint");
        if (c.tip) static_cast<brush_engine::BrushParams&>(e.brush) = *c.tip;
        e.brush.brush_type = brush_engine::brush_type_for_style(c.style);
        e.brush.size = 20;
        e.brush.opacity = c.opacity;
        e.set_brush_color(c.color);
        auto stroke = [&] {
            const auto entries = e.document.history.size();
            e.begin_stroke(id, 16, 24);
            for (float x = 16; x <= 80; x += 2) e.stroke_to(id, x, 24, 1.0f);
            e.end_stroke_async(id);
            e.apply_all_finished_strokes();
            EXPECT_EQ(e.document.history.size(), entries + 1);
            return e.document.layers[1].pixels;
        };
        const Bytes once = stroke();
        const std::uint32_t faint = alpha_at(e.document.layers[1], 48, 24);
        EXPECT_GT(faint, 0u) << "a faint coat along the stroke";
        unsigned strongest = 0;
        for (std::size_t i = 3; i < once.size(); i += 4) strongest = std::max<unsigned>(strongest, once[i]);
        EXPECT_LE(strongest, static_cast<unsigned>(std::ceil(c.opacity * 255.0f))) << "no stronger than the opacity";
        stroke();
        EXPECT_GT(alpha_at(e.document.layers[1], 48, 24), faint) << "a second stroke builds the coat up";
        ASSERT_TRUE(e.undo());
        EXPECT_TRUE(e.document.layers[1].pixels == once) << "undo takes the second stroke back";
        rng::clear_test_seed();
    }
}

TEST(Finisher, RecordsKeepStrokeOrderAndFollowTheLayerById) {
    Engine e = make_engine(16, 16);
    const auto a = e.add_layer("a");
    const auto b = e.add_layer("b");
    e.brush.size = 4;
    e.brush.hardness = 1.0f;
    const auto entries = e.document.history.size();
    e.set_brush_color(0xFF0000FFu);
    e.begin_stroke(a, 4, 4);
    e.stroke_to(a, 4, 4, 1.0f);
    e.end_stroke_async(a);
    e.brush.brush_type = 3;
    e.begin_stroke(b, 4, 4);
    e.stroke_to(b, 4, 4, 1.0f);
    e.end_stroke_async(b);
    // Both records wait; the layer order changes before they are recorded.
    ASSERT_TRUE(e.move_layer_up(a).has_value());
    const auto names = e.document.history.names();
    ASSERT_EQ(names.size(), entries + 3);
    EXPECT_EQ(names[entries], "Brush Stroke (Round)");
    EXPECT_EQ(names[entries + 1], "Brush Stroke (Soft Round)");
    // Undo the move, then stroke b, then stroke a: each removes its own paint.
    ASSERT_TRUE(e.undo());
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(alpha_at(e.document.layers[2], 4, 4), 0u);
    EXPECT_GT(alpha_at(e.document.layers[1], 4, 4), 0u);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(alpha_at(e.document.layers[1], 4, 4), 0u);
}

TEST(Finisher, ARecordWaitsForEveryStrokeThatEndedBeforeIt) {
    Engine e = make_engine(4, 4);
    const auto id = e.add_layer("paint");
    e.brush.size = 2;
    e.begin_stroke(id, 1, 1);
    e.stroke_to(id, 1, 1, 1.0f);
    e.end_stroke_async(id);
    e.apply_all_finished_strokes();
    const auto entries = e.document.history.size();
    auto& q = *EngineInternals::finished_strokes(e);
    // Stroke 2 is queued while stroke 1 is still being finished.
    auto make = [&](const char* label) {
        FinishedStroke r;
        r.label = label;
        r.layer_id = id;
        r.region = true;
        r.bounds = {0, 0, 1, 1};
        r.before = {0, 0, 0, 0};
        r.after = {1, 2, 3, 4};
        return r;
    };
    {
        const std::lock_guard lock(q.mutex);
        const auto first = q.next_sequence++;
        const auto second = q.next_sequence++;
        q.in_flight = 1;
        q.ready.emplace(second, make("second"));
        EXPECT_TRUE(q.ready.count(first) == 0);
    }
    EXPECT_TRUE(e.has_finished_strokes());
    EXPECT_FALSE(e.apply_finished_strokes());
    EXPECT_EQ(e.document.history.size(), entries);
    {
        const std::lock_guard lock(q.mutex);
        q.ready.emplace(q.next_to_record, make("first"));
        q.in_flight = 0;
    }
    EXPECT_TRUE(e.apply_finished_strokes());
    const auto names = e.document.history.names();
    ASSERT_EQ(names.size(), entries + 2);
    EXPECT_EQ(names[entries], "first");
    EXPECT_EQ(names[entries + 1], "second");
}

TEST(Finisher, NextStrokeOnTheSameLayerDoesNotLeakIntoTheFirstRecord) {
    Engine e = make_engine(16, 16);
    const auto id = e.add_layer("paint");
    e.brush.size = 6;
    e.brush.hardness = 1.0f;
    e.set_brush_color(0xFF0000FFu);
    e.begin_stroke(id, 5, 5);
    e.stroke_to(id, 5, 5, 1.0f);
    e.end_stroke_async(id);
    // The second stroke paints the same pixels before the first is recorded.
    e.set_brush_color(0xFF00FF00u);
    e.begin_stroke(id, 5, 5);
    const Bytes second_start = e.document.layers[1].pixels;
    e.stroke_to(id, 5, 5, 1.0f);
    e.apply_all_finished_strokes();
    ASSERT_TRUE(EngineInternals::stroke_before_buf(e).has_value());
    EXPECT_EQ(*EngineInternals::stroke_before_buf(e), second_start) << "a handed-back buffer never replaces a running snapshot";
    e.end_stroke_async(id);
    e.apply_all_finished_strokes();
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.document.layers[1].get_pixel(5, 5), 0xFF0000FFu);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.document.layers[1].get_pixel(5, 5), 0u);
}

TEST(Finisher, HeldEffectsGoBackToTheirOwnLayer) {
    Engine e = make_engine(16, 16);
    const auto a = e.add_layer("a");
    const auto b = e.add_layer("b");
    e.document.layers[1].effects.push_back(protocol::LayerEffect{protocol::effect::ColorOverlay{}});
    e.begin_stroke(a, 3, 3);
    EXPECT_TRUE(e.document.layers[1].effects.empty()) << "held aside while the stroke runs";
    // Ended for another layer: the effects still return to a.
    e.end_stroke_async(b);
    EXPECT_EQ(e.document.layers[1].effects.size(), 1u);
    EXPECT_TRUE(e.document.layers[2].effects.empty());

    // A new stroke on b while a's effects are held gives them back first.
    e.begin_stroke(a, 3, 3);
    e.begin_stroke(b, 3, 3);
    EXPECT_EQ(e.document.layers[1].effects.size(), 1u);
    EXPECT_TRUE(e.document.layers[2].effects.empty());
    e.end_stroke_async(b);
    EXPECT_EQ(e.document.layers[1].effects.size(), 1u);
}

TEST(Finisher, HeldEffectsSurviveALayerTreeChangeMidStroke) {
    Engine e = make_engine(16, 16);
    const auto a = e.add_layer("a");
    e.document.layers[1].effects.push_back(protocol::LayerEffect{protocol::effect::ColorOverlay{}});
    e.begin_stroke(a, 3, 3);
    e.delete_layer(a);
    e.end_stroke_async(a);
    ASSERT_TRUE(e.undo());
    ASSERT_EQ(e.document.layers.size(), 2u);
    EXPECT_EQ(e.document.layers[1].effects.size(), 1u);
}

TEST(Finisher, BoundsStayInsideASmallerLayer) {
    Engine e = make_engine(16, 16);
    const auto id = e.add_layer_with_pixels("small", Bytes(8 * 8 * 4, 0), 8, 8);
    const auto index = e.document.layers.size() - 1;
    e.brush.size = 6;
    e.brush.hardness = 1.0f;
    const Bytes before = e.document.layers[index].pixels;
    e.begin_stroke(id, 7, 7);
    e.stroke_to(id, 7, 7, 1.0f);
    e.stroke_to(id, 12, 12, 1.0f);
    e.end_stroke_async(id);
    e.apply_all_finished_strokes();
    EXPECT_EQ(alpha_at(e.document.layers[index], 7, 7), 255u);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.document.layers[index].pixels, before);
}

// A layer larger than the canvas is painted past the canvas's edges too:
// undo gives back those pixels as well, whichever way the brush paints.
TEST(Finisher, BoundsReachPastTheCanvasOnALargerLayer) {
    for (const std::uint32_t type : {0u, 1u, 3u, 9u}) {
        SCOPED_TRACE(brush_engine::brush_type_name(type));
        Engine e = make_engine(48, 40);
        const auto id = e.add_layer_with_pixels("large", Bytes(60 * 49 * 4, 0), 60, 49);
        const auto index = e.document.layers.size() - 1;
        e.brush.brush_type = type;
        e.brush.size = 10;
        e.brush.hardness = 1.0f;
        e.set_brush_color(0xFF2040C0u);
        const Bytes before = e.document.layers[index].pixels;
        e.begin_stroke(id, 5, 5);
        for (int i = 0; i <= 10; ++i) e.stroke_to(id, 5 + 4.2f * float(i), 5 + 3.4f * float(i), 1.0f);
        e.end_stroke_async(id);
        e.apply_all_finished_strokes();
        ASSERT_NE(alpha_at(e.document.layers[index], 49, 41), 0u) << "the stroke reaches past the canvas";
        ASSERT_TRUE(e.undo());
        EXPECT_EQ(e.document.layers[index].pixels, before);
    }
}

TEST(ProgrammaticStroke, ConsecutiveCallsAreSeparateStrokes) {
    Engine e = make_engine(16, 16);
    e.add_layer("paint");
    e.brush.size = 6;
    e.brush.hardness = 1.0f;
    e.brush.opacity = 0.5f;
    const std::vector<PressurePoint> dot{{8, 8, 1.0f}};
    const auto entries = e.document.history.size();
    e.stroke_points(dot);
    const auto first = alpha_at(e.document.layers[1], 8, 8);
    EXPECT_EQ(first, 128u);
    e.stroke_points(dot);
    EXPECT_GT(alpha_at(e.document.layers[1], 8, 8), first);
    EXPECT_EQ(e.document.history.size(), entries + 2);
    EXPECT_EQ(e.document.history.names().back(), "Brush Stroke (Round)");

    // A renderer brush type with one point: one dab, labelled by type.
    e.brush.brush_type = 1;
    e.stroke_points(dot);
    EXPECT_EQ(e.document.history.names().back(), "Brush Stroke (Square)");
    e.stroke_points({});
    EXPECT_EQ(e.document.history.size(), entries + 3);
}

TEST(ProgrammaticStroke, Shapes) {
    Engine e = make_engine(16, 16);
    e.add_layer("paint");
    e.fill_rect(10, 12, 0, 5, 0xFF00FF00u);
    EXPECT_EQ(e.document.history.names().back(), "Fill Rectangle");
    EXPECT_EQ(e.document.layers[1].get_pixel(0, 5), 0xFF00FF00u);
    EXPECT_EQ(e.document.layers[1].get_pixel(9, 11), 0xFF00FF00u);
    EXPECT_EQ(e.document.layers[1].get_pixel(10, 11), 0u);
    // The drawn shapes take the brush colour.
    e.set_brush_color(0xFF5D361Au);
    e.draw_line(0, 0, 3, 4);
    EXPECT_EQ(e.document.history.names().back(), "Line");
    EXPECT_EQ(e.document.layers[1].get_pixel(3, 4), 0xFF5D361Au);
    e.draw_ellipse(8, 8, 2, 2);
    EXPECT_EQ(e.document.history.names().back(), "Ellipse");
    EXPECT_EQ(e.document.layers[1].get_pixel(8, 8), 0xFF5D361Au);
    e.set_brush_color(0xFF00FFFFu);
    e.draw_rectangle(12.2f, 0.2f, 14.8f, 2.8f);
    EXPECT_EQ(e.document.history.names().back(), "Rectangle");
    EXPECT_EQ(e.document.layers[1].get_pixel(13, 1), 0xFF00FFFFu);
    const auto entries = e.document.history.size();
    e.paint_line_on_layer(e.document.layers[1].id, 1, 14, 14, 14, 1.0f);
    EXPECT_EQ(e.document.history.size(), entries);
    EXPECT_GT(alpha_at(e.document.layers[1], 8, 14), 0u);
    EXPECT_FALSE(e.dry_paint_layer());
    e.flood_fill(15, 0, 0xFFFF0000u, 0);
    EXPECT_EQ(e.document.history.names().back(), "Flood Fill");
}

// The picture a stroke tick shows equals a full composite, whatever lies
// below the active layer.
TEST(BelowCache, TickCompositeMatchesTheFullComposite) {
    struct Case {
        const char* name;
        void (*setup)(Engine&);
    };
    const Case cases[] = {
        {"opaque plain layer below", [](Engine&) {}},
        {"opaque layer below with a mask",
         [](Engine& e) {
             auto& l = e.document.layers[1];
             l.mask = Bytes(16 * 16, 0);
             l.mask_bounds = protocol::MaskBounds{0, 0, 16, 16};
         }},
        {"semi-transparent layer below", [](Engine& e) { e.document.layers[1].opacity = 0.5f; }},
        {"one pixel not opaque",
         [](Engine& e) { e.document.layers[1].pixels[3] = 254; }},
        {"active layer in a half-opaque group",
         [](Engine& e) {
             const auto top = e.document.layers[2].id;
             ASSERT_TRUE(e.group_layer(top, "G").has_value());
             e.document.layers[3].opacity = 0.5f;
             e.set_active_layer(top);
         }},
        {"active layer in a pass-through group",
         [](Engine& e) {
             const auto top = e.document.layers[2].id;
             ASSERT_TRUE(e.group_layer(top, "G").has_value());
             e.document.layers[3].blend_mode = blend::BlendMode::PassThrough;
             e.set_active_layer(top);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e = make_engine(16, 16);
        e.document.layers[0].pixels = solid(16, 16, 255, 0, 0, 255);
        const auto mid = e.add_layer("middle");
        e.document.layers[1].pixels = solid(16, 16, 0, 0, 255, 255);
        const auto top = e.add_layer("top");
        c.setup(e);
        e.invalidate_layer(0);
        e.invalidate_layer(1);
        ASSERT_EQ(e.document.active_layer, 2u);
        (void)mid;
        e.render_composite_region();
        e.begin_stroke(top, 8, 8);
        e.stroke_to(top, 8, 8, 1.0f);
        const auto region = e.render_composite_region();
        ASSERT_TRUE(region.has_value());
        const Bytes tick(region->pixels.begin(), region->pixels.end());
        EXPECT_EQ(tick, e.composite_full());
        e.end_stroke_async(top);
    }
}

std::size_t made_bytes(const Bytes& pixels) { return mesk::testing::made_bytes(pixels.data(), pixels.size()); }

// A new layer that is chosen, hovered over and given one dot holds only the
// pages about the dot, not its full size; pages made ahead while the pointer
// rests here and there over the whole canvas stay within a small budget, and
// giving them back loses no painted pixel.
TEST(Stroke, ANewLayerHoldsThePagesAboutWhatIsPaintedNotItsFullSize) {
    constexpr std::uint32_t kSide = 4096;
    const std::size_t full = std::size_t{kSide} * kSide * 4;
    Engine e = make_engine(kSide, kSide, true);
    e.brush.size = 12.0f;
    e.set_brush_color(0xFF2040E0u);
    const auto id = e.add_layer("dot");
    e.render_composite_region();  // the window shows the new layer at once
    e.ready_strokes();
    const auto rest_at = [&](float x, float y) {
        e.ready_strokes_at(x, y);
        e.ready_strokes_at(x + 1.0f, y);
        mesk::pixel_pages::wait_ready_in_background();
    };
    const auto& pixels = e.document.layers.back().pixels;
    ASSERT_EQ(pixels.size(), full);
    // Passing over the canvas makes nothing; resting makes the pages about the pointer.
    const std::size_t fresh = made_bytes(pixels);  // at most the buffer's edges
    EXPECT_LT(fresh, std::size_t{64} << 10);
    e.ready_strokes_at(3000.0f, 200.0f);
    e.ready_strokes_at(3000.0f, 3000.0f);
    mesk::pixel_pages::wait_ready_in_background();
    EXPECT_EQ(made_bytes(pixels), fresh);
    rest_at(1500.0f, 700.0f);
    EXPECT_GT(made_bytes(pixels), fresh + (std::size_t{256} << 10));
    EXPECT_LT(made_bytes(pixels), full / 16);
    e.begin_stroke(id, 1500.0f, 700.0f);
    e.stroke_to(id, 1500.0f, 700.0f, 1.0f);
    e.end_stroke_async(id);
    e.apply_all_finished_strokes();
    mesk::pixel_pages::wait_ready_in_background();
    EXPECT_LT(made_bytes(pixels), full / 16);
    // What the dot painted (reading a page never made would make it here).
    const auto dot = [&] {
        Bytes square;
        for (std::size_t y = 680; y < 720; ++y)
            square.insert(square.end(), pixels.begin() + static_cast<std::ptrdiff_t>((y * kSide + 1480) * 4),
                          pixels.begin() + static_cast<std::ptrdiff_t>((y * kSide + 1520) * 4));
        return square;
    };
    const Bytes painted = dot();
    const std::size_t used = mesk::pixel_pages::used_bytes(pixels.data(), pixels.size());
    ASSERT_NE(painted[(20 * 40 + 20) * 4 + 3], 0);

    // The pointer rests at places all over the canvas.
    for (float y = 0; y < kSide; y += 800.0f)
        for (float x = 300.0f; x < kSide; x += 1700.0f) rest_at(x, y);
    EXPECT_LT(made_bytes(pixels), full / 4);
    // Choosing another layer gives back what was made ahead on this one.
    e.set_active_layer(e.document.layers.front().id);
    e.ready_strokes();
    EXPECT_LT(made_bytes(pixels), full / 64);
    EXPECT_EQ(dot(), painted);
    EXPECT_EQ(mesk::pixel_pages::used_bytes(pixels.data(), pixels.size()), used);
}

// A layer readied for strokes shows the same picture under its first stroke
// as one that was not, also when the layers below changed in between.
TEST(Stroke, AReadiedLayerStrokesOverWhatLiesBelowItNow) {
    const auto composite_after_stroke = [](bool readied) {
        Engine e = make_engine(32, 32, false);
        e.pre_tile_all_layers();
        e.render_composite_region();
        const auto top = e.add_layer("top");
        e.render_composite_region();
        if (readied) e.ready_strokes();
        const auto background = e.document.layers[0].id;
        e.set_active_layer(background);
        e.set_active_layer_pixels(solid(32, 32, 0, 90, 200, 255));
        e.render_composite_region();
        e.set_active_layer(top);
        if (readied) e.ready_strokes();
        e.brush.size = 6.0f;
        e.begin_stroke(top, 4, 4);
        e.stroke_to(top, 20, 20, 1.0f);
        const auto region = e.render_composite_region();  // a tick of the stroke, over the cache below
        const Bytes during = region ? pixel_bytes_of(region->pixels) : Bytes{};
        e.end_stroke_async(top);
        e.apply_all_finished_strokes();
        return std::pair{during, e.get_composite_pixels()};
    };
    const auto plain = composite_after_stroke(false);
    const auto readied = composite_after_stroke(true);
    ASSERT_FALSE(plain.first.empty());
    EXPECT_EQ(readied.first, plain.first);
    EXPECT_EQ(readied.second, plain.second);
    // The blue below shows beside the stroke.
    EXPECT_EQ(readied.second[(30 * 32 + 2) * 4 + 2], 200);
}

// Over an opaque plain layer the readied layer reads that layer in place; the
// caches made again afterwards (as after an open) hold no picture of it, so
// the tick composites anew and still shows the layer below.
TEST(BelowCache, AReadiedLayerOverAnOpaqueOneSurvivesTheCachesBeingMadeAgain) {
    Engine e = make_engine(16, 16, false);
    e.document.layers[0].pixels = solid(16, 16, 0, 90, 200, 255);
    e.invalidate_layer(0);
    const auto top = e.add_layer("top");
    e.render_composite_region();
    e.ready_strokes();
    e.pre_tile_all_layers();
    e.begin_stroke(top, 8, 8);
    e.stroke_to(top, 8, 8, 1.0f);
    const auto region = e.render_composite_region();
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(pixel_bytes_of(region->pixels), e.composite_full());
    EXPECT_EQ(region->pixels[(15 * 16 + 15) * 4 + 2], 200);
    e.end_stroke_async(top);
}

}  // namespace
}  // namespace mesk::engine_api
