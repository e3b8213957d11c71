#include "mesk/script/executor.hpp"

#include "mesk/engine_api/engine.hpp"
#include "mesk/engine_api/vector_text_hooks.hpp"
#include "mesk/script/default_script.hpp"
#include "mesk/script/parser.hpp"
#include "mesk/support/progress.hpp"
#include "mesk/support/rng.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "allocation_watch.hpp"
#include "budget_text.hpp"
#include "hostile_seed.hpp"

using namespace mesk::script;
using mesk::brush_engine::BrushStyle;
using mesk::engine_api::Engine;

namespace {

Engine engine(std::uint32_t w = 800, std::uint32_t h = 600) { return *Engine::create("Test", w, h, true); }

// The default limits without the time budget, which a sanitizer build (many
// times slower) can pass on work the other budgets allow.
executor::RunLimits untimed() {
    executor::RunLimits limits;
    limits.max_time = std::chrono::hours(24);
    return limits;
}

void run(Engine& e, std::string_view script) {
    auto parsed = parser::parse_script(script);
    ASSERT_TRUE(parsed) << parsed.error();
    executor::execute_script(e, *parsed, untimed());
}

std::size_t opaque_pixels(const mesk::protocol::Layer& l) {
    std::size_t n = 0;
    for (std::size_t i = 3; i < l.pixels.size(); i += 4) n += l.pixels[i] != 0;
    return n;
}

}  // namespace

TEST(ScriptExecutor, DefaultScriptPaintsItsLayers) {
    Engine e = engine();
    auto parsed = parser::parse_script(kDefaultScript);
    ASSERT_TRUE(parsed) << parsed.error();
    ASSERT_TRUE(executor::execute_script(e, *parsed, untimed()));
    EXPECT_GT(e.document.layers.size(), 5u);
    std::size_t painted = 0;
    for (const auto& l : e.document.layers) painted += opaque_pixels(l);
    EXPECT_GT(painted, 100000u);
}

TEST(ScriptExecutor, LayerReferences) {
    Engine e = engine(40, 30);
    run(e, "layer Sky");
    EXPECT_EQ(executor::resolve_layer(e, "1"), e.document.layers[1].id);
    EXPECT_EQ(executor::resolve_layer(e, "0"), e.document.layers[0].id);
    EXPECT_EQ(executor::resolve_layer(e, "+0"), e.document.layers[0].id);
    EXPECT_FALSE(executor::resolve_layer(e, "2").has_value());
    EXPECT_EQ(executor::resolve_layer(e, "Sky"), e.document.layers[1].id);
    EXPECT_FALSE(executor::resolve_layer(e, "sky").has_value());
    e.set_active_layer(e.document.layers[0].id);
    run(e, "select_layer Sky");
    EXPECT_EQ(e.document.active_layer, 1u);
}

TEST(ScriptExecutor, LayerOpacityAndBlendActOnTheActiveLayer) {
    // "layer Hills / blend multiply" changes Hills, not the bottom layer.
    Engine e = engine(40, 30);
    run(e, "layer Hills\nblend multiply\nlayer_opacity 0.5\nlayer Sun");
    ASSERT_EQ(e.document.layers.size(), 3u);
    EXPECT_EQ(e.document.layers[1].blend_mode, mesk::blend::BlendMode::Multiply);
    EXPECT_EQ(e.document.layers[1].opacity, 0.5f);
    for (std::size_t i : {0u, 2u}) {
        EXPECT_EQ(e.document.layers[i].blend_mode, mesk::blend::BlendMode::Normal) << i;
        EXPECT_EQ(e.document.layers[i].opacity, 1.0f) << i;
    }
    run(e, "select_layer 0\nblend screen");
    EXPECT_EQ(e.document.layers[0].blend_mode, mesk::blend::BlendMode::Screen);
}

TEST(ScriptExecutor, BrushNamesAndResets) {
    for (const char* n : {"Pencil", "PENCIL", "pencil"}) EXPECT_EQ(executor::brush_style_from_name(n), BrushStyle::Pencil);
    EXPECT_EQ(executor::brush_style_from_name("pen"), BrushStyle::InkPen);
    EXPECT_EQ(executor::brush_style_from_name("nonsense"), BrushStyle::Round);
    EXPECT_EQ(executor::brush_style_from_name("hard_round"), BrushStyle::Round);
    Engine e = engine(40, 30);
    e.brush.hardness = 0.1f;
    e.brush.brush_type = 8;
    run(e, "size 30");
    EXPECT_EQ(e.brush.size, 30.0f);
    EXPECT_EQ(e.brush.hardness, 0.8f);
    EXPECT_EQ(e.brush.brush_type, mesk::brush_engine::brush_type_for_style(BrushStyle::Round));
}

TEST(ScriptExecutor, CoordinatesScaleWithTheDocument) {
    for (std::uint32_t scale : {1u, 2u}) {
        Engine e = engine(800 * scale, 600 * scale);
        run(e, "color #FF0000\nrect 390,290 410,310");
        const auto& l = e.document.layers[e.document.active_layer];
        const std::size_t center = (static_cast<std::size_t>(300 * scale) * l.width + 400 * scale) * 4;
        EXPECT_EQ(l.pixels[center + 0], 255) << scale;
        EXPECT_EQ(l.pixels[center + 3], 255) << scale;
        EXPECT_EQ(l.pixels[3], 0);
    }
    // The opacity in force fills the rectangle see-through.
    Engine faint = engine(80, 60);
    run(faint, "color #FF0000\nopacity 0.5\nrect 0,0 800,600");
    EXPECT_EQ(faint.document.layers[0].pixels[3], 127);
    // Reversed corners fill the same rectangle.
    Engine a = engine(80, 60), b = engine(80, 60);
    run(a, "rect 100,100 50,50");
    run(b, "rect 50,50 100,100");
    EXPECT_EQ(a.document.layers[0].pixels, b.document.layers[0].pixels);
}

// A colour's alpha is the stroke's: a half-transparent red paints a
// half-transparent line, even where its dabs overlap, and the colour stays
// the brush colour afterwards.
TEST(ScriptExecutor, AStrokeIsAsSeeThroughAsItsColour) {
    for (const auto& [script, alpha] : {std::pair{"color #FF000080\nsize 40\ndraw 100,100 700,100", 128},
                                        std::pair{"color #FF000080\nopacity 0.5\nsize 40\ndraw 100,100 700,100", 64},
                                        std::pair{"color #FF0000\nsize 40\ndraw 100,100 700,100", 255}}) {
        Engine e = engine();
        run(e, script);
        const auto& l = e.document.layers[0];
        const std::size_t mid = (100u * l.width + 400u) * 4;
        EXPECT_EQ(l.pixels[mid], 255) << script;
        EXPECT_NEAR(l.pixels[mid + 3], alpha, 2) << script;
    }
    Engine e = engine(80, 60);
    run(e, "color #FF000080\ndraw 0,0 800,600");
    EXPECT_EQ(e.brush_color() >> 24, 0x80u);
}

// Scattered dots stay apart, whatever the brush (but the sketch, which joins
// the points it passes by its nature).
TEST(ScriptExecutor, ScatteredDotsStayApartWithEveryBrush) {
    for (const char* brush :
         {"round",    "square", "hardround", "softround",  "spray",  "pencil",  "calligraphy", "oil",      "charcoal",
          "leaf",     "rock",   "meadow",    "watercolor", "marker", "hatch",   "glow",        "airbrush", "crayon",
          "wetpaint", "pen",    "clouds",    "dirt",       "tree",   "bristle", "mixer",       "blender"}) {
        const std::string script = fmt::format("brush {}\nsize 7\nscatter 6 60,60 680,480", brush);
        Engine e = engine();
        // The scattering styles place their marks at random.
        mesk::rng::set_test_seed(7);
        run(e, script);
        mesk::rng::clear_test_seed();
        auto parsed = parser::parse_script(script);
        ASSERT_TRUE(parsed);
        const auto* dots = std::get_if<Stroke>(&(*parsed)[2]);
        ASSERT_NE(dots, nullptr);
        const auto& l = e.document.layers[0];
        // The most paint within 5 pixels of a point: a bristle dot has gaps,
        // and a rock's marks fall around it.
        const auto alpha_at = [&](float x, float y) {
            int most = 0;
            for (int dy = -5; dy <= 5; ++dy)
                for (int dx = -5; dx <= 5; ++dx) {
                    const auto px = static_cast<std::size_t>(static_cast<int>(x * 800) + dx);
                    const auto py = static_cast<std::size_t>(static_cast<int>(y * 600) + dy);
                    most = std::max<int>(most, l.pixels[(py * l.width + px) * 4 + 3]);
                }
            return most;
        };
        for (std::size_t i = 0; i < dots->points.size(); ++i) {
            const auto p = dots->points[i];
            // The blender only moves paint that is there.
            if (std::string_view(brush) != "blender") EXPECT_GT(alpha_at(p.x, p.y), 0) << brush << " dot " << i;
            if (i == 0) continue;
            const auto q = dots->points[i - 1];
            EXPECT_EQ(alpha_at((p.x + q.x) / 2, (p.y + q.y) / 2), 0)
                << brush << " between dots " << i - 1 << " and " << i;
        }
    }
}

// A straight line paints all along its length with every brush, as the
// same line drawn by hand does, however few points the script gives.
TEST(ScriptExecutor, ALinePaintsAllAlongItsLengthWithEveryBrush) {
    for (const char* brush :
         {"round",  "square",   "hardround", "softround",  "spray",  "pencil", "calligraphy", "oil",  "charcoal",
          "leaf",   "rock",     "meadow",    "watercolor", "marker", "sketch", "hatch",       "glow", "airbrush",
          "crayon", "wetpaint", "pen",       "clouds",     "dirt",   "tree",   "bristle",     "mixer"}) {
        for (const char* path : {"line 40,300 760,300", "draw 40,300 400,300 760,300"}) {
            Engine e = engine();
            mesk::rng::set_test_seed(7);
            run(e, fmt::format("brush {}\nsize 16\n{}", brush, path));
            mesk::rng::clear_test_seed();
            const auto& l = e.document.layers[0];
            // The columns the line crosses that took paint within its band.
            std::size_t painted = 0;
            for (std::size_t x = 40; x < 760; ++x) {
                bool any = false;
                for (std::size_t y = 280; y < 320 && !any; ++y) any = l.pixels[(y * l.width + x) * 4 + 3] != 0;
                painted += any;
            }
            EXPECT_GE(painted, 700u) << brush << ": " << path;
        }
    }
}

// A layer at half opacity shows what is painted on it at half: the paint
// itself stays as strong as the brush lays it.
TEST(ScriptExecutor, LayerOpacityLeavesThePaintAlone) {
    Engine e = engine(80, 60);
    run(e, "layer Glass\nlayer_opacity 0.5\ncolor #FF0000\nrect 0,0 800,600\nsize 10\ndraw 0,300 800,300");
    const auto& l = e.document.layers[1];
    EXPECT_EQ(l.opacity, 0.5f);
    EXPECT_EQ(l.pixels[3], 255);
    EXPECT_EQ(l.pixels[(30u * 80 + 40) * 4 + 3], 255);
}

TEST(ScriptExecutor, TrianglesAreFilledWithTheCurrentColour) {
    Engine e = engine(80, 60);
    run(e, "color #00FF00\ntriangle 0,0 400,0 0,300");
    const auto& l = e.document.layers[e.document.active_layer];
    const auto* v = std::get_if<mesk::protocol::layer_data::Vector>(&l.data);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->shapes.size(), 1u);
    const auto& shape = std::get<mesk::protocol::shape::FreePath>(v->shapes[0]);
    EXPECT_TRUE(shape.fill);
    EXPECT_EQ(shape.fill_color, (mesk::protocol::Color{0, 255, 0, 255}));
    EXPECT_FLOAT_EQ(shape.pts[1].x, 40.0f);
    // Every painted pixel is the colour asked for: no dark outline around it.
    mesk::engine_api::install_vector_text_hooks();
    e.sync_dirty_tiles();  // draws the vector layer
    const auto& composite = e.document.layers[e.document.active_layer].pixels;
    std::size_t painted = 0;
    for (std::size_t i = 0; i < composite.size(); i += 4) {
        if (composite[i + 3] == 0) continue;
        ++painted;
        EXPECT_EQ(composite[i], 0) << i / 4;
        EXPECT_EQ(composite[i + 1], 255) << i / 4;
        EXPECT_EQ(composite[i + 2], 0) << i / 4;
    }
    EXPECT_GT(painted, 500u);
}

// Paint after a triangle, or over a text or locked layer, is not lost to a
// layer that keeps no paint: it goes on a new pixel layer above, so later
// lines draw over earlier ones.
TEST(ScriptExecutor, PaintOverALayerThatKeepsNoPaintGoesOnANewLayerAboveIt) {
    mesk::engine_api::install_vector_text_hooks();
    Engine e = engine(80, 60);
    run(e,
        "layer A\ncolor #00FF00\ntriangle 0,0 400,0 0,300\ncolor #FF0000\nrect 400,300 800,600\n"
        "size 6\ndraw 0,500 800,500\ntriangle 800,0 400,0 800,300");
    e.sync_dirty_tiles();
    const auto& layers = e.document.layers;
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[1].name, "A");
    EXPECT_TRUE(layers[2].data.is_vector());  // the first triangle alone
    EXPECT_EQ(std::get<mesk::protocol::layer_data::Vector>(layers[2].data).shapes.size(), 1u);
    EXPECT_EQ(layers[3].name, "Layer 4");
    EXPECT_EQ(layers[3].get_pixel(60, 45), mesk::protocol::pack_color({255, 0, 0, 255}));  // the rect
    EXPECT_NE(layers[3].get_pixel(20, 50) >> 24, 0u);                                      // the stroke
    EXPECT_TRUE(layers[4].data.is_vector());  // the second triangle, over them
    EXPECT_EQ(opaque_pixels(layers[1]), 0u);

    Engine words = engine(80, 60);
    const auto id = words.document.layers[0].id;
    words.document.layers[0].layer_type = mesk::protocol::LayerType::Text;
    words.document.layers[0].data = mesk::protocol::layer_data::Text{};
    run(words, "color #0000FF\nrect 0,0 800,600");
    ASSERT_EQ(words.document.layers.size(), 2u);
    EXPECT_EQ(words.document.layers[0].id, id);
    EXPECT_EQ(words.document.layers[1].get_pixel(40, 30), mesk::protocol::pack_color({0, 0, 255, 255}));
    // A stroke with nothing to draw makes no layer.
    run(words, "select_layer 0\nscatter 0 100,100");
    EXPECT_EQ(words.document.layers.size(), 2u);

    // A locked layer stays as it was.
    Engine locked = engine(80, 60);
    locked.document.layers[0].locked = true;
    run(locked, "size 10\ncircle 400,300");
    ASSERT_EQ(locked.document.layers.size(), 2u);
    EXPECT_EQ(opaque_pixels(locked.document.layers[0]), 0u);
    EXPECT_NE(locked.document.layers[1].get_pixel(40, 30) >> 24, 0u);
}

// A hidden layer would hide the paint, and a lock, on the layer or on a group
// around it, keeps the layer as it is: the paint goes on a new layer on top,
// as the painting tools never paint there either.
TEST(ScriptExecutor, PaintNeverGoesIntoAHiddenOrLockedPlace) {
    mesk::engine_api::install_vector_text_hooks();
    struct Case {
        const char* what;
        bool vector_layer;  // a triangle on a vector layer, else a rect on pixels
        bool lock, hide;    // of the layer itself
        bool lock_group, hide_group;
    };
    const std::vector<Case> cases = {
        {"hidden layer", false, false, true, false, false},
        {"layer in a locked group", false, false, false, true, false},
        {"layer in a hidden group", false, false, false, false, true},
        {"locked vector layer", true, true, false, false, false},
        {"hidden vector layer", true, false, true, false, false},
        {"vector layer in a locked group", true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e = engine(80, 60);
        if (c.vector_layer) run(e, "triangle 0,0 100,0 0,100");
        auto& doc = e.document;
        const std::size_t target = doc.layers.size() - 1;
        ASSERT_EQ(doc.layers[target].data.is_vector(), c.vector_layer);
        const auto target_id = doc.layers[target].id;
        if (c.lock_group || c.hide_group) {
            ASSERT_TRUE(e.group_layer(target_id, "G"));
            auto group = std::ranges::find(doc.layers, std::string("G"), &mesk::protocol::Layer::name);
            ASSERT_NE(group, doc.layers.end());
            group->locked = c.lock_group;
            group->visible = !c.hide_group;
            e.set_active_layer(target_id);
        }
        auto& layer = *std::ranges::find(doc.layers, target_id, &mesk::protocol::Layer::id);
        layer.locked = c.lock;
        layer.visible = !c.hide;
        e.sync_dirty_tiles();
        const auto before = layer.clone();
        const std::size_t count = doc.layers.size();

        run(e, c.vector_layer ? "color #FF0000\ntriangle 400,300 800,300 800,600" : "color #FF0000\nrect 0,0 800,600");
        e.sync_dirty_tiles();
        ASSERT_EQ(doc.layers.size(), count + 1);
        const auto& kept = *std::ranges::find(doc.layers, target_id, &mesk::protocol::Layer::id);
        EXPECT_EQ(kept.pixels, before.pixels);
        if (c.vector_layer) {
            EXPECT_EQ(kept.data.shapes()->size(), 1u);
            ASSERT_TRUE(doc.layers.back().data.is_vector());
            EXPECT_EQ(doc.layers.back().data.shapes()->size(), 1u);
        } else {
            EXPECT_EQ(doc.layers.back().get_pixel(40, 30), mesk::protocol::pack_color({255, 0, 0, 255}));
        }
        EXPECT_FALSE(doc.layers.back().parent_id);
        EXPECT_TRUE(doc.layers.back().visible);
    }
}

namespace {

// Runs a script under the given limits; the error, or "" when it ran to its end.
std::string run_limited(Engine& e, std::string_view script, const executor::RunLimits& limits) {
    auto parsed = parser::parse_script(script);
    EXPECT_TRUE(parsed) << parsed.error();
    if (!parsed) return "not parsed";
    auto ran = executor::execute_script(e, *parsed, limits);
    return ran ? "" : ran.error();
}

}  // namespace

TEST(ScriptExecutor, WorkAndMemoryStopARunBeforeTheCommandThatWouldPassThem) {
    // A short script of huge dabs, and one that adds layers without end: each
    // stops at its limit with a text naming it, and what ran before stays.
    const std::string huge_brush = "size 20000\nflow 1\nrepeat 100000 {\ndraw 0,0 800,600\n}\n";
    const std::string many_layers = "repeat 100000 {\nlayer L\n}\n";
    mesk::testing::keep_seed("tests/data/script_corpus", "huge-brush-many-dabs.txt", huge_brush);
    mesk::testing::keep_seed("tests/data/script_corpus", "hundred-thousand-layers.txt", many_layers);

    Engine painted = engine(64, 48);
    executor::RunLimits limits;
    limits.max_work = 1'000'000;
    EXPECT_EQ(run_limited(painted, huge_brush, limits),
              "the script stopped: a stroke would pass the 1000000 pixel visits a script may take");
    EXPECT_GT(opaque_pixels(painted.document.layers[0]), 0u);

    Engine layered = engine(256, 256);
    limits = {};
    limits.picture_budget = 16ULL << 20;
    // Each new layer counts twice: itself and the copy its undo step keeps.
    // 33 × 2 × 256 KiB is a little over 16 MiB: the sizes read apart.
    EXPECT_EQ(run_limited(layered, many_layers, limits),
              "the script stopped: 33 layers of 256 × 256 pixels with 32 undo copies need 16.2 MiB; " +
                  mesk::testing::budget_free("16.0 MiB"));
    EXPECT_EQ(layered.document.layers.size(), 32u);
}

TEST(ScriptExecutor, TimeAndAStopEndARunBetweenTwoCommands) {
    const std::string three = "layer A\nlayer B\nlayer C\n";
    // A run past its time runs no further command; a budget of nothing runs none.
    executor::RunLimits limits;
    limits.max_time = std::chrono::milliseconds(0);
    Engine timed = engine(8, 8);
    EXPECT_EQ(run_limited(timed, three, limits), "the script stopped: it ran past the 0 milliseconds a script may take");
    EXPECT_EQ(timed.document.layers.size(), 1u);
    limits.max_time = std::chrono::seconds(3);
    EXPECT_EQ(run_limited(timed, three, limits), "");
    EXPECT_EQ(timed.document.layers.size(), 4u);

    // Watched, the run reports its commands as it goes and stops when asked.
    mesk::progress::Control control;
    mesk::progress::Scope scope(control);
    Engine watched = engine(8, 8);
    EXPECT_EQ(run_limited(watched, three, {}), "");
    // Reported before each of the four commands (the parser closes the list with one).
    EXPECT_NEAR(control.fraction(), 3.0 / 4.0, 1e-4);
    control.request_stop();
    EXPECT_EQ(run_limited(watched, three, {}), mesk::progress::kStoppedText);
    EXPECT_EQ(watched.document.layers.size(), 4u);
}

TEST(ScriptExecutor, DabsAreChargedWhatTheirStyleAndSizeCost) {
    // One stroke corner to corner on a small canvas, under a budget of some
    // hundred canvases: a dab weighs many plain pixel visits, the scattering
    // styles a great many, and hatching draws along its whole size even where
    // the canvas ends.
    const struct {
        const char* brush;
        int size;
        bool fits;
    } cases[] = {
        {"round", 20000, true},  {"round", 8, true},  {"hatch", 8, true},
        {"hatch", 20000, false}, {"leaf", 8, false},  {"meadow", 8, false},
    };
    executor::RunLimits limits;
    limits.max_work = 2'000'000;
    for (const auto& c : cases) {
        Engine e = engine(64, 48);
        const std::string script = fmt::format("brush {}\nsize {}\ndraw 0,0 800,600\n", c.brush, c.size);
        EXPECT_EQ(run_limited(e, script, limits),
                  c.fits ? "" : "the script stopped: a stroke would pass the 2000000 pixel visits a script may take")
            << script;
    }
}

TEST(ScriptExecutor, LayersCostWhatTheListCostsAndTheirCountIsBounded) {
    // On a one-pixel canvas a new layer's pixels cost nothing worth counting,
    // but each layer there makes the next change of the list dearer.
    const std::string two_hundred = "repeat 200 {\nlayer L\n}\n";
    executor::RunLimits limits;
    limits.max_work = 1'000'000;
    Engine grown = engine(1, 1);
    EXPECT_EQ(run_limited(grown, two_hundred, limits),
              "the script stopped: a new layer would pass the 1000000 pixel visits a script may take");
    EXPECT_GT(grown.document.layers.size(), 20u);
    EXPECT_LT(grown.document.layers.size(), 200u);

    // Looking layers up by name walks the list as well.
    EXPECT_EQ(run_limited(grown, "repeat 10000 {\nselect_layer L\n}\n", limits),
              "the script stopped: selecting a layer would pass the 1000000 pixel visits a script may take");

    limits = {};
    limits.max_layers = 50;
    Engine counted = engine(1, 1);
    EXPECT_EQ(run_limited(counted, two_hundred, limits),
              "the script stopped: a new layer would pass the 50 layers a script may build");
    EXPECT_EQ(counted.document.layers.size(), 50u);
}

TEST(ScriptExecutor, RunningOutOfMemoryStopsTheScriptAndKeepsTheLayersWhole) {
    // The machine refuses anything near a canvas of this size (2 MB): a new
    // layer or a stroke's undo copy. The run stops with the script's error, the
    // layers stay whole, and the engine paints again once memory is back.
    Engine e = engine(800, 600);
    run(e, "layer A\nrect 0,0 400,300\n");
    const std::size_t painted = opaque_pixels(e.document.layers.back());
    ASSERT_GT(painted, 0u);
    for (const char* script : {"draw 0,0 800,600\n", "layer B\n"}) {
        mesk::allocation_watch::start();
        mesk::allocation_watch::refuse_from(1u << 20);
        const std::string stopped = run_limited(e, script, {});
        mesk::allocation_watch::stop();
        EXPECT_EQ(stopped, "the script stopped: there is not enough memory for its next command") << script;
        ASSERT_EQ(e.document.layers.size(), 2u) << script;
        for (const auto& l : e.document.layers) EXPECT_EQ(l.pixels.size(), std::size_t{800} * 600 * 4) << l.name;
        EXPECT_EQ(opaque_pixels(e.document.layers.back()), painted) << script;
    }
    run(e, "draw 0,0 800,600\nlayer B\n");
    ASSERT_EQ(e.document.layers.size(), 3u);
    EXPECT_GT(opaque_pixels(e.document.layers[1]), painted);
}

TEST(ScriptExecutor, TheDefaultScriptRunsWellWithinItsLimits) {
    // About a second of work on this canvas: under half of what a run may take.
    Engine e = engine();
    auto parsed = parser::parse_script(kDefaultScript);
    ASSERT_TRUE(parsed);
    executor::RunLimits limits = untimed();
    limits.max_work /= 2;
    const auto ran = executor::execute_script(e, *parsed, limits);
    EXPECT_TRUE(ran) << ran.error();
}

TEST(ScriptExecutor, SelectingALayerThatIsNotThereStopsTheRunAtItsLine) {
    // The paint after it would go to whichever layer happens to be active.
    // What ran before the line stays, as with any run that stops.
    const struct {
        const char* script;
        const char* error;
        std::size_t layers;
    } cases[] = {
        {"layer Sky\nrect 0,0 800,600\nselect_layer NoSuchName\nlayer After\nrect 0,0 800,600",
         "Line 3: no layer named 'NoSuchName'", 2},
        {"layer Sky\nrect 0,0 800,600\nrepeat 2 {\n\nselect_layer sky\n}\nlayer After", "Line 5: no layer named 'sky'",
         2},
        {"layer Sky\nrect 0,0 800,600\nselect_layer 2", "Line 3: no layer named '2'", 2},
    };
    for (const auto& c : cases) {
        Engine e = engine(40, 30);
        EXPECT_EQ(run_limited(e, c.script, untimed()), c.error) << c.script;
        ASSERT_EQ(e.document.layers.size(), c.layers) << c.script;
        EXPECT_EQ(e.document.layers[1].name, "Sky") << c.script;
        EXPECT_EQ(opaque_pixels(e.document.layers[1]), 40u * 30u) << c.script;
        EXPECT_EQ(e.document.active_layer, 1u) << c.script;
    }
    // A layer the script made itself, and a position in the list, are there.
    Engine e = engine(40, 30);
    EXPECT_EQ(run_limited(e, "layer Sky\nlayer Hills\nselect_layer Sky\nselect_layer 1\nselect_layer 2", untimed()),
              "");
    EXPECT_EQ(e.document.active_layer, 2u);
}
