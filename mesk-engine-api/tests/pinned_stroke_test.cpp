// Pins the exact bytes of strokes: what each brush paints on a layer that
// already holds pixels, what undo gives back and what the canvas shows, on
// a canvas several tiles wide so strokes cross tile edges. Any change to how
// strokes keep their before pixels or paint their dabs must leave these
// hashes as they are.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine_fixture.hpp"
#include "engine_internals.hpp"
#include "mesk/support/rng.hpp"

namespace mesk::engine_api {
namespace {

using namespace testing;

std::uint64_t fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t h = 0xcbf29ce484222325ULL) {
    for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ULL;
    return h;
}

Bytes noise(std::uint32_t w, std::uint32_t h, std::uint64_t seed) {
    Bytes px(static_cast<std::size_t>(w) * h * 4);
    rng::Rng r(seed);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        const std::uint32_t v = r.next_u32();
        for (int c = 0; c < 3; ++c) px[i + c] = static_cast<std::uint8_t>(v >> (8 * c));
        const std::uint32_t a = (v >> 24) % 3;  // transparent, half or opaque
        px[i + 3] = a == 0 ? 0 : a == 1 ? 128 : 255;
    }
    return px;
}

constexpr std::uint32_t kW = 600, kH = 300;

// An engine with an opaque background and a half-painted layer above it.
Engine painted_engine() {
    Engine e = make_engine(kW, kH, false);
    const auto id = e.add_layer("paint");
    e.document.layers[1].pixels = noise(kW, kH, 5);
    (void)id;
    e.pre_tile_all_layers();
    e.get_composite_pixels();
    return e;
}

// A stroke from the left to the right across three tile columns and both
// tile rows, with varying pressure; the canvas is refreshed on the way as
// the application's timer does.
void stroke(Engine& e, std::uint64_t id, float y0) {
    e.begin_stroke(id, 40, y0);
    for (int i = 0; i <= 12; ++i) {
        const float t = static_cast<float>(i) / 12.0f;
        e.stroke_to(id, 40.0f + 520.0f * t, y0 + 180.0f * t * t, 0.3f + 0.7f * t);
        if (i % 4 == 3) e.render_composite_region();
    }
    e.end_stroke_async(id);
    e.apply_all_finished_strokes();
}

std::uint64_t canvas_hash(Engine& e) {
    e.render_composite_region();
    const auto& buffer = EngineInternals::composite_buffer(e);
    EXPECT_TRUE(buffer.has_value());
    return buffer ? fnv1a(*buffer) : 0;
}

TEST(PinnedStrokes, BrushesUndoAndCanvasKeepTheirExactBytes) {
    struct Case {
        std::uint32_t type;
        bool erase;
        bool selection;
    };
    const Case cases[] = {
        {0, false, false}, {1, false, false}, {2, false, true}, {3, false, false}, {3, true, false},
        {9, false, false}, {10, false, true}, {18, false, false}, {25, false, false}, {29, false, false},
        {32, false, false}, {35, false, false}, {38, false, false}, {4, false, false}, {7, false, false},
        {11, false, false}, {24, false, false},
    };
    std::vector<std::uint64_t> got;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        rng::set_test_seed(1000 + c.type);
        Engine e = painted_engine();
        const auto id = e.document.layers[1].id;
        e.brush.brush_type = c.type;
        e.brush.size = 28;
        e.brush.hardness = 0.6f;
        e.brush.spacing = 0.25f;
        e.brush.opacity = 0.8f;
        e.set_brush_color(0xFF2080E0u);
        e.set_erase(c.erase);
        if (c.selection) e.select_rect(100, 40, 420, 260);
        const Bytes before = e.document.layers[1].pixels;
        stroke(e, id, 30.0f);
        // A second stroke over the first: its own before pixels are the first's result.
        stroke(e, id, 60.0f);
        const Bytes after = e.document.layers[1].pixels;
        got.push_back(fnv1a(after));
        got.push_back(canvas_hash(e));
        ASSERT_TRUE(e.undo());
        ASSERT_TRUE(e.undo());
        EXPECT_EQ(e.document.layers[1].pixels, before);
        ASSERT_TRUE(e.redo());
        ASSERT_TRUE(e.redo());
        EXPECT_EQ(e.document.layers[1].pixels, after);
        rng::clear_test_seed();
    }
    // The engine's own tips (0, 2, 3, 32, 38) lay their dabs the spacing apart
    // between the stroke's points. The Oil Smudge (35) paints through the wet
    // model, as Wet Paint does. The renderer's styles hold each stroke to the
    // brush's opacity and draw their edges at the brush's hardness; the wet
    // ones lay their paint at the opacity.
    const std::vector<std::uint64_t> pinned = {
        179370168782665181ULL,   13331445169432636766ULL, 1818058667267670196ULL,  16403750932030946783ULL,
        3800535400175667453ULL,  14517784454944902706ULL, 179370168782665181ULL,   13331445169432636766ULL,
        4690979489472786120ULL,  11592655308075840095ULL, 9516089803779524670ULL,  4548292467609235940ULL,
        18396549682809103434ULL, 6699757320677897788ULL,  11039214132867753122ULL, 15291361116412854167ULL,
        792780298255255976ULL,   3769563739406233295ULL,  7741823824588126187ULL,  8375265596440225110ULL,
        179370168782665181ULL,   13331445169432636766ULL, 13880913749894107698ULL, 9820276568727529194ULL,
        179370168782665181ULL,   13331445169432636766ULL, 1535681245999139919ULL,  4060826491118658490ULL,
        2232521099677718402ULL,  11031947731517092048ULL, 13880913749894107698ULL, 9820276568727529194ULL,
        13880913749894107698ULL, 4812964676212962079ULL};
    EXPECT_EQ(got, pinned);
}

TEST(PinnedStrokes, MaskEditsAndTheCloneStampKeepTheirExactBytes) {
    std::vector<std::uint64_t> got;
    {
        Engine e = painted_engine();
        const auto id = e.document.layers[1].id;
        e.set_editing_mask(true);
        e.brush.brush_type = 3;
        e.brush.size = 30;
        e.set_brush_color(0xFF000000u);
        stroke(e, id, 50.0f);
        ASSERT_TRUE(e.document.layers[1].mask.has_value());
        got.push_back(fnv1a(*e.document.layers[1].mask));
        got.push_back(canvas_hash(e));
        ASSERT_TRUE(e.undo());
        EXPECT_TRUE(std::all_of(e.document.layers[1].mask->begin(), e.document.layers[1].mask->end(),
                                [](std::uint8_t m) { return m == 255; }));
    }
    {
        Engine e = painted_engine();
        const Bytes before = e.document.layers[1].pixels;
        CloneStampSettings s;
        s.size = 36.0f;
        s.opacity = 0.7f;
        e.set_clone_settings(s);
        ASSERT_TRUE(e.set_clone_source(100, 100).has_value());
        ASSERT_EQ(e.begin_clone_stroke(300, 80, 1), CloneStampError::Ok);
        ASSERT_EQ(e.clone_stroke_to(560, 280, 1), CloneStampError::Ok);
        got.push_back(fnv1a(e.document.layers[1].pixels));
        e.cancel_clone_stroke();
        EXPECT_EQ(e.document.layers[1].pixels, before);
        ASSERT_EQ(e.begin_clone_stroke(300, 80, 1), CloneStampError::Ok);
        ASSERT_EQ(e.clone_stroke_to(560, 280, 0.6f), CloneStampError::Ok);
        ASSERT_EQ(e.end_clone_stroke(), CloneStampError::Ok);
        e.apply_all_finished_strokes();
        got.push_back(fnv1a(e.document.layers[1].pixels));
        got.push_back(canvas_hash(e));
        ASSERT_TRUE(e.undo());
        EXPECT_EQ(e.document.layers[1].pixels, before);
    }
    const std::vector<std::uint64_t> pinned = {5670174453981913259ULL, 16267698490927598964ULL, 14388883352174111367ULL,
                                               17232528195637514959ULL, 13151018002696170904ULL};
    EXPECT_EQ(got, pinned);
}

// Lines the Pen paints into a running stroke, and a programmatic stroke in
// the middle of one, are part of what the stroke's undo gives back.
TEST(PinnedStrokes, OtherPaintingDuringAStrokeIsUndoneWithIt) {
    Engine e = painted_engine();
    const auto id = e.document.layers[1].id;
    const Bytes before = e.document.layers[1].pixels;
    e.brush.size = 9;
    e.set_brush_color(0xFF10A0F0u);
    e.begin_stroke(id, 30, 40);
    e.paint_line_on_layer(id, 30, 40, 400, 250, 1.0f);
    e.paint_line_on_layer(id, 400, 250, 590, 20, 0.5f);
    e.end_stroke_async(id);
    e.apply_all_finished_strokes();
    ASSERT_NE(e.document.layers[1].pixels, before);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.document.layers[1].pixels, before);
}

TEST(PinnedStrokes, ASmallStrokeReadiesOnlyTheTilesItReaches) {
    Engine e = make_engine(1024, 1024);
    const auto id = e.add_layer("paint");
    e.brush.brush_type = 3;
    e.brush.size = 20;
    e.begin_stroke(id, 500, 500);
    EXPECT_EQ(std::count(EngineInternals::stroke_before_tiles(e).begin(), EngineInternals::stroke_before_tiles(e).end(), 1), 0);
    e.stroke_to(id, 500, 500, 1.0f);
    e.stroke_to(id, 530, 505, 1.0f);
    const auto reached = std::count(EngineInternals::stroke_before_tiles(e).begin(), EngineInternals::stroke_before_tiles(e).end(), 1);
    EXPECT_GT(reached, 0);
    EXPECT_LE(reached, 6) << "of " << EngineInternals::stroke_before_tiles(e).size() << " tiles";
    e.end_stroke_async(id);
    e.apply_all_finished_strokes();
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.document.layers[1].pixels, Bytes(1024 * 1024 * 4, 0));
}

}  // namespace
}  // namespace mesk::engine_api
