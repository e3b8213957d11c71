// The painting road driven through App::update as the canvas sends it:
// press, drags, render ticks, release, then the finished-stroke polls.
#include "made_pages.hpp"
#include "test_support.hpp"

#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/brush_engine/preset_catalogues.hpp>
#include <mesk/support/rng.hpp>
#include <mesk/support/writable_pages.hpp>

#include <mesk/ordra_canvas_core/canvas_transform.hpp>
#include <mesk/ordra_canvas_core/perf.hpp>

#include "panels/canvas/canvas_view.hpp"
#include "panels/canvas/input.hpp"
#include "app/listeners.hpp"

#include <algorithm>
#include <thread>

using namespace mesk::ordra_gui;
using namespace std::chrono_literals;
using mesk::protocol::Tool;
using mesk::protocol::ToolKind;
namespace ui = mesk::ui;

namespace {

App boot(std::optional<std::filesystem::path> file = std::nullopt) {
    return std::move(App::create(std::move(file), std::nullopt).first);
}

// An app with the 64 x 48 opaque fixture picture open and its first frame drawn.
App boot_picture() {
    App app = boot(test::write_png(test::scratch_dir("paint") / "picture.png", 64, 48));
    canvas::shader_canvas_for(app.active_tab(), 0, 0, false).upload_ticket->store(true);
    return app;
}

const mesk::PixelBytes& layer_pixels(App& app) { return app.active_tab().engine.document.layers[0].pixels; }

std::size_t history_size(App& app) { return app.active_tab().engine.document.history.size(); }

// The one message a task yields, with its delay when it is a delayed one.
std::optional<ui::Msg> single_message(const ui::Task& task, std::optional<std::chrono::milliseconds>* delay) {
    if (task.entries().size() != 1) return std::nullopt;
    const auto& action = task.entries()[0].action;
    if (auto* r = std::get_if<ui::Task::Ready>(&action)) {
        if (delay) delay->reset();
        return test::message_of(r->message);
    }
    if (auto* d = std::get_if<ui::Task::Delayed>(&action)) {
        if (delay) *delay = d->delay;
        return test::message_of(d->message);
    }
    return std::nullopt;
}

template <class M>
bool yields(const ui::Task& task) {
    const std::optional<ui::Msg> m = single_message(task, nullptr);
    return m && m->as<M>();
}

// Feeds the release and then every poll the returned tasks ask for, the way
// the run loop would; returns the number of polls.
int release_and_settle(App& app) {
    ui::Task task = app.update(msg::CanvasReleased{});
    int polls = 0;
    const auto deadline = std::chrono::steady_clock::now() + mesk::kTestPatience;
    while (yields<msg::PollFinishedStrokes>(task) && std::chrono::steady_clock::now() < deadline) {
        std::optional<std::chrono::milliseconds> delay;
        single_message(task, &delay);
        EXPECT_TRUE(delay) << "finished strokes are polled after a delay";
        std::this_thread::sleep_for(delay.value_or(8ms));
        task = app.update(msg::PollFinishedStrokes{});
        ++polls;
    }
    EXPECT_TRUE(task.is_none());
    return polls;
}

// Press at the first point, drag through the others with a render tick after
// each move, as the 16 ms timer would interleave them.
void drag_path(App& app, const std::vector<std::pair<float, float>>& path, std::uint32_t modifiers = 0) {
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(app.update(msg::CanvasPressed{t0, path[0].first, path[0].second, modifiers}).is_none());
    for (std::size_t i = 1; i < path.size(); ++i) {
        app.update(msg::CanvasDragged{t0 + i * 10ms, path[i].first, path[i].second});
        EXPECT_TRUE(app.update(msg::RenderTick{}).is_none());
    }
}

std::vector<std::pair<float, float>> horizontal(float x0, float x1, float y, float step) {
    std::vector<std::pair<float, float>> p;
    for (float x = x0; x <= x1; x += step) p.emplace_back(x, y);
    return p;
}

std::uint8_t alpha_at(App& app, std::uint32_t x, std::uint32_t y) { return layer_pixels(app)[(y * 64 + x) * 4 + 3]; }

bool pixel_changed(App& app, std::span<const std::uint8_t> before, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t(y) * 64 + x) * 4;
    return !std::equal(before.begin() + i, before.begin() + i + 4, layer_pixels(app).begin() + i);
}

TEST(PaintingRoad, ScriptedBrushStrokePaintsRecordsAndUndoes) {
    App app = boot(std::nullopt);  // 800 x 600 transparent
    DocumentTab& tab = app.active_tab();
    canvas::shader_canvas_for(tab, 0, 0, false).upload_ticket->store(true);
    ASSERT_EQ(app.tool_state.tool.kind, ToolKind::Brush);
    app.tool_state.brush.size = 8;
    const std::size_t entries = history_size(app);

    drag_path(app, horizontal(100, 200, 300, 5));
    EXPECT_TRUE(app.tool_state.stroke_active);
    // The canvas takes only the stroke's rectangle, not the whole picture.
    ASSERT_TRUE(tab.dirty_region);
    EXPECT_FALSE(tab.full_upload);
    EXPECT_LE(tab.dirty_region->x0, 100u);
    EXPECT_GE(tab.dirty_region->x1, 200u);
    EXPECT_LT(tab.dirty_region->y1 - tab.dirty_region->y0, 40u);
    EXPECT_LT(tab.dirty_region->x1 - tab.dirty_region->x0, 160u);
    auto frame = canvas::shader_canvas_for(tab, 0, 0, false);
    ASSERT_TRUE(frame.texture_update);
    EXPECT_FALSE(frame.full_upload);

    release_and_settle(app);
    EXPECT_FALSE(app.tool_state.stroke_active);
    EXPECT_TRUE(tab.unsaved());
    ASSERT_EQ(history_size(app), entries + 1);
    EXPECT_TRUE(tab.engine.document.history.entry(entries).name().starts_with("Brush Stroke"));
    EXPECT_FALSE(tab.engine.has_finished_strokes());

    const auto& px = tab.engine.document.layers[0].pixels;
    auto alpha = [&](std::uint32_t x, std::uint32_t y) { return px[(std::size_t(y) * 800 + x) * 4 + 3]; };
    for (std::uint32_t x : {100u, 150u, 200u}) EXPECT_GT(alpha(x, 300), 0u) << x;
    EXPECT_EQ(alpha(150, 350), 0u);
    EXPECT_EQ(alpha(300, 300), 0u);
    // The composite the canvas shows has the stroke.
    EXPECT_GT(tab.composite()[(300 * 800 + 150) * 4 + 3], 0u);
    const auto painted = px;

    EXPECT_TRUE(app.update(msg::Undo{}).is_none());
    EXPECT_EQ(alpha(150, 300), 0u);
    EXPECT_EQ(tab.composite()[(300 * 800 + 150) * 4 + 3], 0u);
    EXPECT_TRUE(app.update(msg::Redo{}).is_none());
    EXPECT_EQ(tab.engine.document.layers[0].pixels, painted);
}

TEST(PaintingRoad, EveryPaintingToolChangesTheLayerAlongItsPath) {
    struct Case {
        ToolKind tool;
        bool records_history;
    };
    for (const Case c : {Case{ToolKind::Brush, true}, Case{ToolKind::Pen, true}, Case{ToolKind::Eraser, true},
                         Case{ToolKind::Spray, true}}) {
        SCOPED_TRACE(mesk::protocol::tool_name(Tool{c.tool}));
        App app = boot_picture();
        app.primary_color = pack_rgba(255, 0, 0, 255);
        app.tool_state.brush.size = 6;
        app.settings.tool_settings.spray_radius = 6;  // the Spray takes its own size
        app.update(msg::SelectTool{Tool{c.tool}});
        const auto before = layer_pixels(app);
        const std::size_t entries = history_size(app);

        drag_path(app, horizontal(10, 50, 24, 2));
        release_and_settle(app);

        int changed = 0;
        for (std::uint32_t x = 10; x <= 50; ++x)
            for (std::uint32_t y = 20; y <= 28; ++y) changed += pixel_changed(app, before, x, y);
        EXPECT_GT(changed, 10);
        for (std::uint32_t x = 0; x < 64; ++x) EXPECT_FALSE(pixel_changed(app, before, x, 2)) << x;
        if (c.tool == ToolKind::Eraser) {
            EXPECT_LT(alpha_at(app, 30, 24), 255u);
        }
        if (c.records_history) {
            EXPECT_EQ(history_size(app), entries + 1);
        }

        app.update(msg::Undo{});
        EXPECT_EQ(layer_pixels(app), before);
    }
}

// The blender presets carry no paint: dragged from a red half into a blue one
// of an ordinary (dry) picture, they smear red into the blue and lay none of
// the primary colour.
TEST(PaintingRoad, TheBlenderPresetsSmearADryPicture) {
    std::vector<mesk::brush_engine::BrushPreset> blenders;
    for (auto catalogue : {mesk::brush_engine::builtin_digital_presets, mesk::brush_engine::builtin_paint_presets})
        for (const auto& preset : catalogue())
            if (preset.style == mesk::brush_engine::BrushStyle::Blender) blenders.push_back(preset);
    ASSERT_EQ(blenders.size(), 2u);  // "Smudge / Blender" and "Clean Blender"
    for (const auto& preset : blenders) {
        SCOPED_TRACE(preset.name);
        App app = boot_picture();
        mesk::PixelBytes halves(64 * 48 * 4);
        for (std::size_t i = 0; i < 64 * 48; ++i) {
            const bool left = i % 64 < 32;
            halves[i * 4] = left ? 255 : 0;
            halves[i * 4 + 1] = 0;
            halves[i * 4 + 2] = left ? 0 : 255;
            halves[i * 4 + 3] = 255;
        }
        app.active_tab().engine.set_active_layer_pixels(halves);
        app.primary_color = pack_rgba(0, 255, 0, 255);  // green: must not appear
        app.update(msg::SelectBrushPreset{preset});
        app.update(msg::SetToolSize{12});
        drag_path(app, horizontal(10, 50, 24, 2));
        release_and_settle(app);
        const auto& px = layer_pixels(app);
        const auto at = [&](std::uint32_t x, std::uint32_t y) { return &px[(std::size_t(y) * 64 + x) * 4]; };
        EXPECT_GT(at(33, 24)[0], 10) << "red carried into the blue half";
        EXPECT_EQ(at(36, 4)[0], 0) << "away from the stroke";
        for (std::size_t i = 0; i < px.size(); i += 4) ASSERT_EQ(px[i + 1], 0) << "green at pixel " << i / 4;
        app.update(msg::Undo{});
        EXPECT_EQ(layer_pixels(app), halves);
    }
}

// The blending presets drag the colours they cross, at their own sizes: a
// stroke from the red half of a dry picture into the blue one carries red
// well past the edge, fading as it goes, and lays none of the primary colour.
TEST(PaintingRoad, TheBlendingPresetsDragRedFarIntoBlue) {
    namespace be = mesk::brush_engine;
    const char* ids[] = {"digital_smudge", "mixer_clean_blender", "wc_lifting"};
    for (const char* id : ids) {
        std::optional<be::BrushPreset> preset;
        for (auto catalogue : {be::builtin_digital_presets, be::builtin_paint_presets, be::builtin_watercolor_presets})
            for (const auto& p : catalogue())
                if (p.id == id) preset = p;
        ASSERT_TRUE(preset) << id;
        SCOPED_TRACE(preset->name);
        constexpr std::uint32_t w = 240, h = 80;
        App app = boot(test::write_png(test::scratch_dir("blend") / "picture.png", w, h));
        canvas::shader_canvas_for(app.active_tab(), 0, 0, false).upload_ticket->store(true);
        mesk::PixelBytes halves(std::size_t(w) * h * 4);
        for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
            const bool left = i % w < 100;
            halves[i * 4] = left ? 255 : 0;
            halves[i * 4 + 1] = 0;
            halves[i * 4 + 2] = left ? 0 : 255;
            halves[i * 4 + 3] = 255;
        }
        app.active_tab().engine.set_active_layer_pixels(halves);
        app.primary_color = pack_rgba(0, 255, 0, 255);  // green: a blender lays none of it
        app.update(msg::SelectBrushPreset{*preset});
        mesk::rng::set_test_seed(11);
        drag_path(app, horizontal(40, 200, 40, 2));
        release_and_settle(app);
        mesk::rng::clear_test_seed();
        const auto& px = layer_pixels(app);
        const auto red = [&](std::uint32_t x) { return px[(std::size_t(40) * w + x) * 4]; };
        // The red goes on past the edge, and fades on the way.
        EXPECT_GT(red(110), 35) << "10 px past the edge";
        EXPECT_GT(red(120), 12) << "20 px past the edge";
        EXPECT_GT(red(110), red(150));
        for (std::size_t i = 0; i < px.size(); i += 4) ASSERT_LT(px[i + 1], 60) << "green at pixel " << i / 4;
        app.update(msg::Undo{});
        EXPECT_EQ(layer_pixels(app), halves);
    }
}

// Every preset paints a layer mask while the mask is edited: black lowers
// the mask along the stroke and leaves the layer's pixels alone, the wet
// paints as much as the dry ones; undo takes the stroke back. The blenders
// lay no paint of their own and have nothing to move in an even mask.
TEST(PaintingRoad, EveryPresetPaintsIntoALayerMask) {
    namespace be = mesk::brush_engine;
    for (auto catalogue : {be::builtin_watercolor_presets, be::builtin_dry_media_presets, be::builtin_ink_presets,
                           be::builtin_paint_presets, be::builtin_digital_presets})
        for (const auto& preset : catalogue()) {
            if (preset.style == be::BrushStyle::Blender) continue;
            SCOPED_TRACE(preset.name);
            App app = boot_picture();
            DocumentTab& tab = app.active_tab();
            const std::uint64_t id = tab.engine.document.layers[0].id;
            app.update(msg::AddLayerMask{id});
            ASSERT_TRUE(tab.engine.editing_mask());
            app.update(msg::SelectBrushPreset{preset});
            app.update(msg::SetToolSize{12});
            app.primary_color = pack_rgba(0, 0, 0, 255);
            const auto pixels = layer_pixels(app);
            const auto mask = tab.engine.document.layers[0].mask;
            drag_path(app, horizontal(10, 50, 24, 2));
            release_and_settle(app);
            const auto& painted = tab.engine.document.layers[0].mask;
            ASSERT_TRUE(painted);
            EXPECT_LT(*std::ranges::min_element(*painted), 250) << "the mask along the stroke";
            EXPECT_EQ(layer_pixels(app), pixels);
            app.update(msg::Undo{});
            EXPECT_EQ(tab.engine.document.layers[0].mask, mask);
        }
}

// The presets of the tips stamped as dabs that smudge or pick up (Color
// Thumb, Palette Knife, ...) drag the colour under them: from the red half of
// a dry picture into the blue one they carry red across the edge and pick up
// the blue. The stroke is one step that undo takes back whole, and the
// unsaved mark follows it.
TEST(PaintingRoad, TheThickPaintMixingPresetsDragRedIntoBlue) {
    namespace be = mesk::brush_engine;
    std::vector<be::BrushPreset> mixing;
    for (auto catalogue : {be::builtin_ink_presets, be::builtin_paint_presets})
        for (const auto& preset : catalogue())
            if (be::stamps_tip_dabs(preset.style) && be::lays_thick_paint(preset.style)) mixing.push_back(preset);
    for (const auto& preset : mixing) {
        SCOPED_TRACE(preset.name);
        App app = boot_picture();
        DocumentTab& tab = app.active_tab();
        mesk::PixelBytes halves(64 * 48 * 4);
        for (std::size_t i = 0; i < 64 * 48; ++i) {
            const bool left = i % 64 < 32;
            halves[i * 4] = left ? 255 : 0;
            halves[i * 4 + 1] = 0;
            halves[i * 4 + 2] = left ? 0 : 255;
            halves[i * 4 + 3] = 255;
        }
        tab.engine.set_active_layer_pixels(halves);
        app.primary_color = pack_rgba(0, 255, 0, 255);
        app.update(msg::SelectBrushPreset{preset});
        app.update(msg::SetToolSize{12});
        const bool unsaved_before = tab.unsaved();
        const std::size_t entries = history_size(app);
        drag_path(app, horizontal(10, 60, 24, 2));
        release_and_settle(app);
        const auto& px = layer_pixels(app);
        const auto at = [&](std::uint32_t x, std::uint32_t y) { return &px[(std::size_t(y) * 64 + x) * 4]; };
        EXPECT_GT(at(35, 24)[0], 40) << "red carried into the blue half";
        EXPECT_GT(at(58, 24)[2], 160) << "blue picked up far into the blue half";
        EXPECT_EQ(history_size(app), entries + 1);
        EXPECT_TRUE(tab.unsaved());
        app.update(msg::Undo{});
        EXPECT_EQ(layer_pixels(app), halves);
        EXPECT_EQ(tab.unsaved(), unsaved_before);
    }
}

// A blender over clear pixels has nothing to smear: the layer stays as it
// was, so no step is recorded and the document keeps its clean mark.
TEST(PaintingRoad, ABlenderOverClearPixelsRecordsNothing) {
    App app = boot(std::nullopt);  // 800 x 600, transparent
    DocumentTab& tab = app.active_tab();
    canvas::shader_canvas_for(tab, 0, 0, false).upload_ticket->store(true);
    mesk::brush_engine::BrushPreset blender;
    for (const auto& preset : mesk::brush_engine::builtin_digital_presets())
        if (preset.style == mesk::brush_engine::BrushStyle::Blender) blender = preset;
    ASSERT_EQ(blender.style, mesk::brush_engine::BrushStyle::Blender);
    app.update(msg::SelectBrushPreset{blender});
    const auto before = layer_pixels(app);
    const std::size_t entries = history_size(app);
    ASSERT_FALSE(tab.unsaved());

    drag_path(app, horizontal(100, 200, 300, 4));
    release_and_settle(app);
    EXPECT_EQ(layer_pixels(app), before);
    EXPECT_EQ(history_size(app), entries);
    EXPECT_FALSE(tab.unsaved());
}

// A stroke whose dabs all fall beside the picture (on the pasteboard to its
// right or below it) changes no pixel: it records nothing, and an Undo after
// it leaves the picture as it is.
TEST(PaintingRoad, AStrokeBesideThePictureRecordsNothing) {
    const struct {
        const char* where;
        std::vector<std::pair<float, float>> path;
    } cases[] = {
        {"right", horizontal(90, 130, 20, 5)},
        {"below", horizontal(10, 50, 80, 5)},
        {"beyond the corner", horizontal(100, 140, 90, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        App app = boot_picture();  // 64 x 48, opaque
        DocumentTab& tab = app.active_tab();
        app.tool_state.brush.size = 8;
        const auto before = layer_pixels(app);
        const std::size_t entries = history_size(app);

        drag_path(app, c.path);
        release_and_settle(app);
        EXPECT_EQ(layer_pixels(app), before);
        EXPECT_EQ(history_size(app), entries);
        EXPECT_FALSE(tab.unsaved());
        app.update(msg::Undo{});
        EXPECT_EQ(layer_pixels(app), before) << "the undo cleared the picture";
    }
}

TEST(PaintingRoad, StrokesAreRecordedInTheOrderTheyEnded) {
    App app = boot_picture();
    app.tool_state.brush.size = 4;
    const std::size_t entries = history_size(app);
    const auto original = layer_pixels(app);

    // Two strokes back to back, nothing polled in between.
    drag_path(app, horizontal(5, 30, 10, 3));
    app.update(msg::CanvasReleased{});
    const auto after_first_stroke = layer_pixels(app);
    drag_path(app, horizontal(5, 30, 40, 3));
    app.update(msg::CanvasReleased{});

    // An undo right away records both strokes first, then undoes the second.
    app.update(msg::Undo{});
    EXPECT_EQ(history_size(app), entries + 2);
    EXPECT_EQ(layer_pixels(app), after_first_stroke);
    app.update(msg::Undo{});
    EXPECT_EQ(layer_pixels(app), original);
}

TEST(PaintingRoad, ReleaseKeepsPollingWhileAStrokeIsPending) {
    App app = boot(std::nullopt);
    drag_path(app, horizontal(100, 400, 300, 4));
    const std::size_t entries = history_size(app);
    ui::Task task = app.update(msg::CanvasReleased{});
    // Either the stroke was already recorded, or the release asks for a poll.
    if (history_size(app) == entries) {
        ASSERT_TRUE(yields<msg::PollFinishedStrokes>(task));
        ASSERT_TRUE(mesk::eventually([&] {
            task = app.update(msg::PollFinishedStrokes{});
            return !yields<msg::PollFinishedStrokes>(task);
        }, mesk::kTestPatience, 8ms));
    }
    EXPECT_EQ(history_size(app), entries + 1);
    EXPECT_TRUE(app.update(msg::PollFinishedStrokes{}).is_none());
}

TEST(PaintingRoad, GradientDragPaintsNoDabs) {
    App app = boot_picture();
    app.update(msg::SelectTool{Tool{ToolKind::Gradient}});
    const auto before = layer_pixels(app);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(yields<msg::GradientDragStart>(app.update(msg::CanvasPressed{t0, 5, 5, 0})));
    // The gradient's own start marks the drag as running.
    app.tool_state.stroke_active = true;
    for (float x = 6; x < 60; x += 3) {
        EXPECT_TRUE(yields<msg::GradientDrag>(app.update(msg::CanvasDragged{t0, x, 5})));
    }
    EXPECT_TRUE(yields<msg::GradientDragEnd>(app.update(msg::CanvasReleased{})));
    EXPECT_EQ(layer_pixels(app), before);
    EXPECT_FALSE(app.active_tab().engine.has_finished_strokes());
}

TEST(PaintingRoad, ShiftDragResizesTheBrushWithoutPainting) {
    struct Case {
        float to_x;
        float size;
    };
    for (const Case c : {Case{150, 70}, Case{-1000, 1}, Case{5000, 500}}) {
        App app = boot_picture();
        app.tool_state.brush.size = 20;
        const auto before = layer_pixels(app);
        const std::size_t entries = history_size(app);
        const auto t0 = std::chrono::steady_clock::now();
        app.update(msg::ModifiersChanged{kModShift});
        app.update(msg::CanvasPressed{t0, 100, 10, kModShift});
        app.update(msg::CanvasDragged{t0, c.to_x, 10});
        EXPECT_EQ(app.tool_state.brush.size, c.size) << c.to_x;
        EXPECT_TRUE(app.update(msg::CanvasReleased{}).is_none());
        EXPECT_FALSE(app.tool_state.stroke_active);
        EXPECT_FALSE(app.tool_state.resizing_brush);
        EXPECT_EQ(layer_pixels(app), before);
        EXPECT_EQ(history_size(app), entries);
    }
}

TEST(PaintingRoad, CommandPressPicksTheColourKeepingAlpha) {
    App app = boot_picture();
    // The pick is a recent colour: leave no colours file behind for later boots.
    struct Cleanup {
        ~Cleanup() { std::filesystem::remove(config_dir() / "colors.json"); }
    } cleanup;  // pixel (x, y) is (x, y, 200, 255)
    app.primary_color = pack_rgba(1, 2, 3, 128);
    const auto t0 = std::chrono::steady_clock::now();
    app.update(msg::CanvasPressed{t0, 10.7f, 20.2f, kModControl});
    EXPECT_EQ(app.primary_color, pack_rgba(10, 20, 200, 128));
    EXPECT_FALSE(app.tool_state.stroke_active);
    // Outside the picture nothing is picked.
    app.update(msg::CanvasPressed{t0, -3, 20, kModControl});
    app.update(msg::CanvasPressed{t0, 64, 20, kModControl});
    EXPECT_EQ(app.primary_color, pack_rgba(10, 20, 200, 128));
    EXPECT_EQ(app.last_pointer_pixel, (std::pair<std::uint32_t, std::uint32_t>{64, 20}));
}

TEST(PaintingRoad, SmallMovesBelowTheStepAreDropped) {
    App app = boot_picture();
    app.tool_state.brush.size = 20;  // minimum step 2.4 px
    const auto t0 = std::chrono::steady_clock::now();
    app.update(msg::CanvasPressed{t0, 30, 30, 0});
    app.update(msg::CanvasDragged{t0 + 10ms, 31.5f, 30});
    EXPECT_EQ(app.tool_state.last_stroke_point, (std::pair{30.0f, 30.0f}));
    app.update(msg::CanvasDragged{t0 + 20ms, 33, 30});
    EXPECT_EQ(app.tool_state.last_stroke_point, (std::pair{33.0f, 30.0f}));
    EXPECT_EQ(app.last_pointer_pixel, (std::pair<std::uint32_t, std::uint32_t>{33, 30}));
    release_and_settle(app);
}

TEST(CanvasView, ZoomCommandsClampAndFit) {
    App app = boot(std::nullopt);  // 800 x 600
    DocumentTab& tab = app.active_tab();
    struct Case {
        ui::Msg message;
        float zoom;
    };
    const Case cases[] = {
        {msg::SetZoom{100.0f}, 64.0f},      {msg::ZoomBy{1.1f}, 64.0f}, {msg::SetZoom{0.0f}, 0.01f},
        {msg::ZoomBy{1.0f / 1.1f}, 0.01f}, {msg::SetZoom{2.0f}, 2.0f},  {msg::ZoomBy{1.5f}, 3.0f},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(app.update(c.message).is_none());
        EXPECT_FLOAT_EQ(tab.zoom, c.zoom);
    }
    app.update(msg::CanvasWheelZoom{.pan_x = 40.0f, .pan_y = -12.0f, .zoom = 3.0f});
    EXPECT_EQ(tab.pan_offset, (std::pair{40.0f, -12.0f}));
    app.update(msg::CanvasViewportResized{1024, 768});
    // Zooming by command after a pan keeps the picture's point at the middle
    // of the view where it is.
    namespace sc = mesk::ordra_canvas_core::shader_canvas;
    const auto middle = [&] {
        return sc::screen_to_canvas({512.0f, 384.0f}, 1024.0f, 768.0f, 800, 600, tab.zoom,
                                    {tab.pan_offset.first, tab.pan_offset.second});
    };
    const auto panned_to = middle();
    for (const ui::Msg& zoom : {ui::Msg(msg::ZoomBy{1.1f}), ui::Msg(msg::ZoomBy{1.0f / 1.1f}),
                                ui::Msg(msg::SetZoom{8.0f}), ui::Msg(msg::SetZoom{2.0f})}) {
        app.update(zoom);
        EXPECT_NEAR(middle().x, panned_to.x, 1.0f) << tab.zoom;
        EXPECT_NEAR(middle().y, panned_to.y, 1.0f) << tab.zoom;
    }
    app.update(msg::ZoomToFit{});
    EXPECT_FLOAT_EQ(tab.zoom, 1.24f);
    EXPECT_EQ(tab.pan_offset, (std::pair{0.0f, 0.0f}));
    EXPECT_FALSE(tab.unsaved());
}


}  // namespace

namespace {

TEST(PaintingRoad, FillAfterAStrokeIsRecordedAfterIt) {
    App app = boot_picture();
    app.primary_color = pack_rgba(0, 255, 0, 255);
    app.tool_state.brush.size = 4;
    const std::size_t entries = history_size(app);
    drag_path(app, horizontal(5, 30, 10, 3));
    app.update(msg::CanvasReleased{});  // no poll in between
    app.settings.tool_settings.flood_fill_tolerance = 32.9f;
    app.update(msg::SelectTool{Tool{ToolKind::FloodFill}});
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 40, 40, 0});
    const auto& history = app.active_tab().engine.document.history;
    ASSERT_EQ(history.size(), entries + 2);
    EXPECT_TRUE(history.entry(entries).name().starts_with("Brush Stroke"));
    EXPECT_EQ(history.entry(entries + 1).name(), "Flood Fill");
    EXPECT_EQ(layer_pixels(app)[(40 * 64 + 40) * 4 + 1], 255);
}

TEST(PaintingRoad, EyedropperPicksTheCompositeKeepingAlpha) {
    struct Cleanup {
        ~Cleanup() { std::filesystem::remove(config_dir() / "colors.json"); }
    } cleanup;
    App app = boot_picture();
    app.update(msg::SelectTool{Tool{ToolKind::Eyedropper}});
    app.primary_color = pack_rgba(0, 0, 0, 77);
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 2, 7, 0});
    EXPECT_EQ(app.primary_color, pack_rgba(2, 7, 200, 77));
    // Beside the picture, left of it or below it, nothing is picked.
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), -4, 7, 0});
    EXPECT_EQ(app.primary_color, pack_rgba(2, 7, 200, 77));
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 3, 48, 0});
    EXPECT_EQ(app.primary_color, pack_rgba(2, 7, 200, 77));
    // Nor on a clear pixel: its hidden colour is not what the user sees.
    app.update(msg::SelectRectStart{10, 10});
    app.update(msg::SelectRectDrag{19, 19});
    app.update(msg::SelectRectEnd{});
    app.update(msg::ClearSelectedPixels{});
    app.update(msg::SelectTool{Tool{ToolKind::Eyedropper}});
    app.update(msg::RequestRender{});
    ASSERT_EQ(app.active_tab().composite()[(12 * 64 + 12) * 4 + 3], 0);
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 12, 12, 0});
    EXPECT_EQ(app.primary_color, pack_rgba(2, 7, 200, 77));
}

TEST(ToolChoice, GroupsRememberTheirToolAndFoldTheirList) {
    App app = boot();
    app.update(msg::SelectTool{Tool{ToolKind::PolygonSelect}});
    EXPECT_EQ(app.active_tool_group, 3u);
    EXPECT_EQ(app.group_tool_choice[3], 1u);
    app.update(msg::SelectToolGroup{Tool{ToolKind::Brush}, 7});
    EXPECT_EQ(app.tool_state.tool.kind, ToolKind::Brush);
    app.update(msg::SelectToolGroup{Tool{ToolKind::Brush}, 7});
    EXPECT_FALSE(app.tool_flyout);  // one tool: never unfolds
    app.update(msg::SelectToolGroup{Tool{ToolKind::Lasso}, 3});
    EXPECT_EQ(app.tool_state.tool.kind, ToolKind::PolygonSelect);
    EXPECT_FALSE(app.tool_flyout);
    app.update(msg::SelectToolGroup{Tool{ToolKind::Lasso}, 3});
    EXPECT_EQ(app.tool_flyout, 3u);
    app.update(msg::SelectToolGroup{Tool{ToolKind::Lasso}, 3});
    EXPECT_FALSE(app.tool_flyout);
    app.update(msg::ToggleToolFlyout{19});
    EXPECT_EQ(app.tool_flyout, 19u);
    EXPECT_EQ(app.tool_state.tool.kind, ToolKind::PolygonSelect);

    app.update(msg::SelectTool{Tool{ToolKind::Text}});
    app.update(msg::ToolShortcut{Tool{ToolKind::Brush}});
    EXPECT_EQ(app.tool_state.tool.kind, ToolKind::Text);
}

}  // namespace

namespace {

TEST(History, UndoStepsBackThroughSelectionsBeforeTheLayers) {
    App app = boot_picture();
    DocumentTab& tab = app.active_tab();
    app.tool_state.brush.size = 4;
    drag_path(app, horizontal(5, 30, 10, 3));
    release_and_settle(app);
    const auto painted = layer_pixels(app);
    // Two selection changes made on top of the stroke: none, then a square.
    std::vector<std::uint8_t> square(64 * 48, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) square[y * 64 + x] = 255;
    const auto& history = tab.engine.document.history;
    tab.selection_steps.record(history, selection::KeptSelection());
    tab.selection_steps.record(history, selection::KeptSelection(square));
    std::vector<std::uint8_t> current(64 * 48, 255);
    tab.engine.set_selection_mask(current);

    app.update(msg::Undo{});
    ASSERT_TRUE(tab.engine.document.selection_mask);
    EXPECT_EQ((*tab.engine.document.selection_mask)[0], 255);
    EXPECT_EQ((*tab.engine.document.selection_mask)[20], 0);
    EXPECT_EQ(layer_pixels(app), painted);
    app.update(msg::Undo{});
    EXPECT_FALSE(tab.engine.document.selection_mask && (*tab.engine.document.selection_mask)[20]);
    EXPECT_EQ(layer_pixels(app), painted);
    // The third undo reaches the stroke.
    app.update(msg::Undo{});
    EXPECT_NE(layer_pixels(app), painted);
    // Redo walks back up: the stroke, then the two selections made after it.
    app.update(msg::Redo{});
    EXPECT_EQ(layer_pixels(app), painted);
    EXPECT_FALSE(tab.engine.document.selection_mask && (*tab.engine.document.selection_mask)[20]);
    app.update(msg::Redo{});
    EXPECT_EQ(tab.engine.document.selection_mask, square);
    app.update(msg::Redo{});
    EXPECT_EQ(tab.engine.document.selection_mask, current);
}

TEST(CanvasView, ContextMenuAndPointerPixel) {
    App app = boot();
    app.update(msg::OpenCanvasContextMenu{.x = 120, .y = 80});
    EXPECT_EQ(app.canvas_context_menu, (std::pair{120.0f, 80.0f}));
    app.update(msg::CloseCanvasContextMenu{});
    EXPECT_FALSE(app.canvas_context_menu);
    app.update(msg::PointerPixel{7, 9});
    EXPECT_EQ(app.last_pointer_pixel, (std::pair<std::uint32_t, std::uint32_t>{7, 9}));
}

// A painting tool resting over a new layer makes the layer's pages about the
// pointer ahead of the stroke (off the window's thread), and only there; a
// tool that does not paint makes none. (A layer of a few MiB is made whole
// at once, as small buffers are: the picture is larger.)
TEST(CanvasView, APaintingToolRestingOverTheCanvasMakesThePagesAboutItAhead) {
    const auto picture = test::write_png(test::scratch_dir("rest") / "picture.png", 1400, 1000);
    struct Case {
        ToolKind tool;
        bool made;
    };
    for (const Case c : {Case{ToolKind::Brush, true}, Case{ToolKind::Eraser, true}, Case{ToolKind::Move, false}}) {
        SCOPED_TRACE(static_cast<int>(c.tool));
        App app = boot(picture);
        app.update(msg::AddLayer{});
        app.update(msg::SelectTool{Tool{c.tool}});
        const auto& doc = app.active_tab().engine.document;
        const mesk::PixelBytes& pixels = doc.layers[doc.active_layer].pixels;
        // The bytes made among the rows about (x, y).
        const auto made_about = [&](std::size_t x, std::size_t y) {
            const std::size_t row = std::size_t{doc.width} * 4;
            return mesk::testing::made_bytes(pixels.data() + (y - 8) * row + (x - 8) * 4, 16 * row);
        };
        const std::size_t before = made_about(600, 500);
        if (before >= 16 * std::size_t{doc.width} * 4) GTEST_SKIP() << "this system cannot tell which pages are made";
        app.update(msg::PointerPixel{600, 500});
        app.update(msg::PointerPixel{601, 500});
        mesk::pixel_pages::wait_ready_in_background();
        EXPECT_EQ(made_about(600, 500) > before, c.made);
        EXPECT_EQ(made_about(60, 40), 0u) << "far from the pointer";
        EXPECT_FALSE(mesk::pixel_pages::any_set(pixels.data(), pixels.size())) << "made ahead, not painted";
    }
}

TEST(CanvasView, HoverMessagesCountAsCanvasMessagesInThePerformanceReport) {
    namespace perf = mesk::ordra_canvas_core::perf;
    App app = boot();
    perf::testing::set_enabled(true);
    app.update(msg::PointerPixel{7, 9});
    app.update(msg::PointerPixel{8, 9});
    const auto t = std::chrono::steady_clock::now();
    for (std::uint64_t e = 0; e < 120; ++e) perf::record_overlay_draw(e, t);
    EXPECT_NE(perf::testing::last_report().find("messages[canvas=2,dock=0]"), std::string::npos)
        << perf::testing::last_report();
    perf::testing::set_enabled(false);
}

}  // namespace

namespace {

TEST(PenInput, EventsSetThePenStateAndItsPressureReachesTheStroke) {
    App app = boot();
    auto pen = [&] { return app.tablet_input->state; };
    app.update(msg::TabletEvent{PenEventKind::Pressure, 1.7f, 0});
    EXPECT_EQ(pen().pressure, 1.0f);
    app.update(msg::TabletEvent{PenEventKind::Pressure, -0.2f, 0});
    EXPECT_EQ(pen().pressure, 0.0f);
    EXPECT_EQ(pen().pressure_state, 2);
    app.update(msg::TabletEvent{PenEventKind::Position, 30, 40});
    EXPECT_EQ(pen().position, (std::pair{30.0f, 40.0f}));
    EXPECT_TRUE(pen().contact);
    app.update(msg::TabletEvent{PenEventKind::Pressure, 0.5f, 0});
    EXPECT_EQ(app.stroke_pressure(std::chrono::steady_clock::now(), {1, 1}), 0.5f);
    app.update(msg::TabletEvent{PenEventKind::Lift, 0, 0});
    EXPECT_FALSE(pen().contact);
    EXPECT_EQ(pen().pressure, 1.0f);
    EXPECT_EQ(pen().pressure_state, 0);

    app.update(msg::CanvasViewportResized{0.0f, 300.0f});
    EXPECT_EQ(app.active_tab().viewport_size, (std::pair{0.0f, 300.0f}));
    EXPECT_EQ(pen().view_size, (std::pair{1.0f, 300.0f}));
}

TEST(PenInput, VelocityPressureFallsWithSpeed) {
    App app = boot();
    ToolState& ts = app.tool_state;
    const auto t0 = std::chrono::steady_clock::now();
    ts.last_stroke_point = std::pair{0.0f, 0.0f};
    ts.last_input_instant = t0;
    EXPECT_EQ(app.stroke_pressure(t0 + 10ms, {100, 0}), 1.0f);  // switched off
    app.settings.tool_settings.brush_velocity_pressure = true;
    app.settings.tool_settings.brush_velocity_amount = 1.0f;
    // 10 000 px/s: target 0.15, moved 15 % of the way at dt 0.01 (alpha clamps to 0.15).
    EXPECT_NEAR(app.stroke_pressure(t0 + 10ms, {100, 0}), 0.15f * 0.15f + 0.85f, 1e-4);
    ts.velocity_pressure = 1.0f;
    // Slow moves keep full pressure.
    EXPECT_FLOAT_EQ(app.stroke_pressure(t0 + 100ms, {10, 0}), 1.0f);
}

// "Invert scroll direction" turns the wheel's zoom the other way.
TEST(CanvasWheel, TheInvertScrollPreferenceTurnsTheZoomDirection) {
    App app = boot();
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        if (inverted) app.update(msg::ToggleScrollInvert{});
        ASSERT_EQ(app.settings.scroll_invert, inverted);
        const canvas::PanelInput in = canvas::panel_input(app);
        canvas::CanvasInteractionState state;
        const ui::Event away = ui::mouse::Event(ui::mouse::WheelScrolled{ui::mouse::WheelScrolled::Unit::Lines, {0, 1}});
        const auto m = in.overlay.update(state, away, ui::Rect{0, 0, 1000, 700}, ui::Cursor::at({500, 350})).second;
        ASSERT_TRUE(m && m->as<msg::CanvasWheelZoom>());
        EXPECT_EQ(m->as<msg::CanvasWheelZoom>()->zoom > in.overlay.zoom, !inverted);
    }
}

// A pen's pressure drives the stroke while "Pressure sensitivity" is on; off,
// the stroke takes what a mouse would give.
TEST(PenInput, PressureSensitivityOffIgnoresThePen) {
    App app = boot();
    {
        std::lock_guard lock(app.tablet_input->mutex);
        app.tablet_input->state.contact = true;
        app.tablet_input->state.pressure = 0.3f;
    }
    const auto now = std::chrono::steady_clock::now();
    EXPECT_FLOAT_EQ(app.stroke_pressure(now, {5, 5}), 0.3f);
    app.update(msg::TogglePressureSensitivity{});
    ASSERT_FALSE(app.settings.pressure_sensitivity);
    EXPECT_FLOAT_EQ(app.stroke_pressure(now, {5, 5}), 1.0f);
}

}  // namespace
