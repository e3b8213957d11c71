// The application's root view, rebuilt after every message, also during a
// stroke: App::view with a brush stroke running on a 2048 x 2048 document
// (each step paints, recomposites the dirty rectangle and packs it for the
// canvas), the view alone over a small pending rectangle, and one drag step
// of a floating transform box. Panel issues
// watch these numbers as their views join the root.
#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "menus/palette_search.hpp"
#include "messages/painting.hpp"
#include "messages/selection.hpp"
#include "messages/tool_choice.hpp"
#include "messages/transform.hpp"
#include "messages/ticks.hpp"
#include "panels/layers/input.hpp"
#include "panels/layers/view.hpp"
#include "panels/properties/input.hpp"
#include "panels/tool_settings/input.hpp"
#include "theme/shared_theme.hpp"
#include "panels/canvas/overlay.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/protocol/layer_style.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/task.hpp>
#include <mesk/ui/widget.hpp>

#include "scratch_home.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

namespace {

// Reading it here sets the scratch home up before any benchmark runs.
[[maybe_unused]] const int kScratchHome = mesk::bench::kScratchHome;

// Builds the view and confirms its upload as a drawn frame does, so the next
// view packs only what changed since.
ui::Element drawn_view(App& app) {
    ui::Element root = app.view();
    if (const auto& ticket = app.active_tab().upload_ticket) ticket->store(true);
    return root;
}

App stroking_app() {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    auto engine = mesk::engine_api::Engine::create("Bench", 2048, 2048, false);
    if (!engine) std::abort();
    app.active_tab() = DocumentTab::from_document(std::move(*engine), "Bench", std::nullopt, false);
    const auto now = std::chrono::steady_clock::now();
    app.update(msg::CanvasPressed{now, 100.0f, 100.0f, 0});
    drawn_view(app);
    return app;
}

void BM_RootViewDuringStroke(benchmark::State& state) {
    App app = stroking_app();
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f;
        const float x = 100.0f + std::fmod(t * 3.0f, 1800.0f), y = 1000.0f + 600.0f * std::sin(t * 0.01f);
        app.update(msg::CanvasDragged{std::chrono::steady_clock::now(), x, y});
        app.update(msg::RenderTick{});
        benchmark::DoNotOptimize(drawn_view(app));
    }
    app.update(msg::CanvasReleased{});
}
BENCHMARK(BM_RootViewDuringStroke)->Unit(benchmark::kMicrosecond);

// The view's own share: a 64 x 64 pending rectangle packed for the canvas.
void BM_RootViewOnly(benchmark::State& state) {
    App app = stroking_app();
    for (auto _ : state) {
        app.active_tab().dirty_region = DirtyRect{500, 500, 564, 564};
        benchmark::DoNotOptimize(drawn_view(app));
    }
}
BENCHMARK(BM_RootViewOnly)->Unit(benchmark::kMicrosecond);

// One step of a Move drag: a 1024 x 1024 box of lifted pixels on a 4096 x
// 4096 document moves by a pixel; the step restores the union of its old and
// new place from the backdrop, draws the box and stages the rectangle.
void BM_TransformDragStep(benchmark::State& state) {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    auto engine = mesk::engine_api::Engine::create("Bench", 4096, 4096, false);
    if (!engine) std::abort();
    app.active_tab() = DocumentTab::from_document(std::move(*engine), "Bench", std::nullopt, false);
    app.update(msg::SelectRectStart{1000.0f, 1000.0f});
    app.update(msg::SelectRectDrag{2023.0f, 2023.0f});
    app.update(msg::SelectRectEnd{});
    app.update(msg::SelectTool{mesk::protocol::Tool{mesk::protocol::ToolKind::Move}});
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 1500.0f, 1500.0f, 0});
    if (!app.active_tab().transform) std::abort();
    float x = 1500.0f;
    for (auto _ : state) {
        x += 1.0f;
        app.update(msg::TransformDrag{x, 1500.0f});
        // The canvas takes the staged rectangle each frame.
        app.active_tab().dirty_region.reset();
    }
}
BENCHMARK(BM_TransformDragStep)->Unit(benchmark::kMillisecond);

// The same step on a layer with a drop shadow, at half opacity in Multiply: a
// 1024 x 1024 box of opaque pixels on a 2048 x 2048 document. Arg 0 moves the
// box by a pixel each step, arg 1 also scales it by a pixel (the styles are
// drawn again).
void BM_StyledTransformDragStep(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    constexpr std::uint32_t kSide = 2048;
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    auto engine = mesk::engine_api::Engine::create("Bench", kSide, kSide, false);
    if (!engine) std::abort();
    const std::uint64_t id = engine->document.layers.at(engine->document.active_layer).id;
    engine->set_active_layer_pixels(mesk::PixelBytes(std::size_t(kSide) * kSide * 4, 200));
    engine->set_layer_opacity(id, 0.5f);
    engine->set_layer_blend_mode(id, mesk::blend::BlendMode::Multiply);
    engine->set_layer_style(
        id, mesk::protocol::style::DropShadow{true, 0.75f, 120.0f, 5.0f, 0.0f, 5.0f, {0, 0, 0, 255}, "Multiply"});
    app.active_tab() = DocumentTab::from_document(std::move(*engine), "Bench", std::nullopt, false);
    app.update(msg::SelectRectStart{500.0f, 500.0f});
    app.update(msg::SelectRectDrag{1523.0f, 1523.0f});
    app.update(msg::SelectRectEnd{});
    app.update(msg::SelectTool{mesk::protocol::Tool{mesk::protocol::ToolKind::Move}});
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 1000.0f, 1000.0f, 0});
    if (!app.active_tab().transform) std::abort();
    const bool scale = state.range(0) != 0;
    float x = 1000.0f;
    for (auto _ : state) {
        x += 1.0f;
        if (scale) app.active_tab().transform->width += 1.0f;
        app.update(msg::TransformDrag{x, 1000.0f});
        app.active_tab().dirty_region.reset();
    }
}
BENCHMARK(BM_StyledTransformDragStep)->ArgName("scale")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The frame alone, as most frames are: no overlay open (the base is the whole
// view) and nothing pending for the canvas.
void BM_RootViewNoOverlay(benchmark::State& state) {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    drawn_view(app);
    for (auto _ : state) benchmark::DoNotOptimize(drawn_view(app));
}
BENCHMARK(BM_RootViewNoOverlay)->Unit(benchmark::kMicrosecond);

}  // namespace

// One build of the Layers panel (its input from the document and the view),
// which runs after every message: 200 layers, 50 of them masked, thumbnails
// and mask pictures cached by the panel refresh as in the program.
void BM_LayersPanelView(benchmark::State& state) {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    auto engine = mesk::engine_api::Engine::create("Bench", 256, 256, false);
    if (!engine) std::abort();
    app.active_tab() = DocumentTab::from_document(std::move(*engine), "Bench", std::nullopt, false);
    DocumentTab& tab = app.active_tab();
    for (int i = 1; i < 200; ++i) tab.engine.add_layer("Layer " + std::to_string(i + 1));
    for (std::size_t i = 0; i < tab.engine.document.layers.size(); i += 4) {
        auto& layer = tab.engine.document.layers[i];
        tab.engine.add_layer_mask(layer.id);
        for (std::uint32_t y = 50; y < 100; ++y)
            for (std::uint32_t x = 20; x < 120; ++x) (*layer.mask)[y * layer.width + x] = 0;
    }
    tab.panel_cache_refresh();
    if (tab.mask_thumbnails.size() != 50) std::abort();
    // Arg 0: every line built; arg 1: the panel's memo of lines, as in a
    // frame after a message that changed one row (the active row moves).
    const bool memo = state.range(0) == 1;
    const panels::layers::State panel = memo ? panels::layers::make_state() : panels::layers::State{};
    const std::uint64_t a = tab.layer_rows[10].id, b = tab.layer_rows[11].id;
    bool flip = false;
    for (auto _ : state) {
        tab.engine.set_active_layer((flip = !flip) ? a : b);
        const auto input = panels::layers::input(app);
        benchmark::DoNotOptimize(panels::layers::view(panel, input));
    }
}
BENCHMARK(BM_LayersPanelView)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One build of the Properties panel for Vector Select (its input and the
// view), which runs after every message: the active layer holds 500 shapes
// and the selection moves between two of them.
void BM_PropertiesPanelVectorSelect(benchmark::State& state) {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    auto engine = mesk::engine_api::Engine::create("Bench", 1024, 1024, false);
    if (!engine) std::abort();
    app.active_tab() = DocumentTab::from_document(std::move(*engine), "Bench", std::nullopt, false);
    DocumentTab& tab = app.active_tab();
    auto& doc = tab.engine.document;
    mesk::protocol::layer_data::Vector vector;
    for (int i = 0; i < 500; ++i) {
        mesk::protocol::shape::Star star;
        star.x1 = float(i);
        star.y1 = float(i);
        star.x2 = float(i + 40);
        star.y2 = float(i + 40);
        star.fill = i % 2 == 0;
        vector.shapes.emplace_back(star);
    }
    auto& layer = doc.layers[doc.active_layer];
    layer.layer_type = mesk::protocol::LayerType::Vector;
    layer.data = mesk::protocol::LayerData{std::move(vector)};
    tab.panel_cache_refresh();
    app.update(msg::SelectTool{mesk::protocol::Tool{mesk::protocol::ToolKind::VectorSelect}});
    bool flip = false;
    for (auto _ : state) {
        tab.selected_shape = (flip = !flip) ? 120 : 380;
        const auto input = panels::properties::input(app);
        benchmark::DoNotOptimize(panels::properties::view({}, input));
    }
}
BENCHMARK(BM_PropertiesPanelVectorSelect)->Unit(benchmark::kMicrosecond);

// One build of the Tool Settings panel for the Brush tool (its input from
// the application and the view), which runs after every message.
void BM_ToolSettingsPanelBrush(benchmark::State& state) {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    app.update(msg::SelectTool{mesk::protocol::Tool{mesk::protocol::ToolKind::Brush}});
    const ThemePalette palette = current_theme_palette(app.theme);
    for (auto _ : state) benchmark::DoNotOptimize(panels::tool_settings::panel(app, palette));
}
BENCHMARK(BM_ToolSettingsPanelBrush)->Unit(benchmark::kMicrosecond);

// One overlay draw of a busy frame, as after every pointer move: a selected
// shape's box, a text box, a 1000-point lasso and a circle preview at zoom 64.
static void BM_OverlayDrawBusyFrame(benchmark::State& state) {
    using namespace mesk::ordra_gui;
    canvas::CanvasProgram p;
    p.canvas_width = 2000;
    p.canvas_height = 1500;
    p.zoom = 64;
    p.tool.kind = mesk::protocol::ToolKind::VectorCircle;
    p.shape_drag = canvas::Quad{1000, 750, 1006, 754};
    p.shape_box = canvas::Quad{995, 745, 1010, 760};
    p.shape_angle = 0.3f;
    p.text_box = TextBox{1, 998, 748, 12, 6, 998, 748, 0.2f, TextOrigin::TopLeft};
    for (std::uint32_t i = 0; i < 1000; ++i)
        p.lasso_points.emplace_back(1000 + static_cast<std::uint32_t>(8 * std::cos(i * 0.00628f)),
                                    750 + static_cast<std::uint32_t>(8 * std::sin(i * 0.00628f)));
    canvas::CanvasInteractionState s;
    auto renderer = mesk::ui::make_measuring_renderer();
    const mesk::ui::Rect bounds{0, 0, 1600, 1000};
    for (auto _ : state) {
        auto layers = p.draw(s, *renderer, bounds, mesk::ui::Cursor::at({800, 500}));
        benchmark::DoNotOptimize(layers);
    }
}
BENCHMARK(BM_OverlayDrawBusyFrame)->Unit(benchmark::kMicrosecond);

// One command-palette search over the full menu model, as each view pass,
// highlight move and Enter does it: the model is built afresh, flattened,
// lower-cased and scored ("blur" matches many filters; "zzz" matches none,
// so every entry is scored without a copy of the results).
static void BM_PaletteSearchFullModel(benchmark::State& state) {
    const std::string_view query = state.range(0) == 0 ? "blur" : "zzz";
    // A document with a selection and a layer below: every command enabled.
    const menus::MenuFacts all_enabled{true, true, true, true, true, true, true, true, true};
    for (auto _ : state) {
        const auto entries = menus::build_menu_cache({}, all_enabled, MenuLanguage::English);
        benchmark::DoNotOptimize(menus::search_actions(query, entries));
    }
}
BENCHMARK(BM_PaletteSearchFullModel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The root view with the palette open on "blur": the search, the list and
// the rest of the window.
static void BM_RootViewWithPalette(benchmark::State& state) {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    app.palette_query = "blur";
    app.palette_open = true;
    for (auto _ : state) benchmark::DoNotOptimize(app.view());
}
BENCHMARK(BM_RootViewWithPalette)->Unit(benchmark::kMicrosecond);
