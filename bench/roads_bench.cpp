// The main roads of a person at 4096 x 4096, each timed as a click's answer:
// the message handled (with the messages it sends on at once, as the run
// loop handles them in the same batch) and the next frame's view built.
// Work a step hands to the background is not part of its answer; putting
// its result in on the window's thread is. Every step should stay within
// 100 ms.
#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "menus/menu_action.hpp"
#include "messages/history.hpp"
#include "messages/image_dialogs.hpp"
#include "messages/layers.hpp"
#include "messages/live_filters.hpp"
#include "messages/menus.hpp"
#include "messages/painting.hpp"
#include "messages/selection.hpp"
#include "messages/ticks.hpp"
#include "messages/tool_choice.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/ui/task.hpp>
#include <mesk/ui/widget.hpp>

#include "scratch_home.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

namespace {

[[maybe_unused]] const int kScratchHome = mesk::bench::kScratchHome;

constexpr std::uint32_t kSide = 4096;

// Handles `m` and what it sends on at once, then builds the frame's view and
// confirms its upload as a drawn frame does. Answers the work it handed to
// the worker pool.
template <class M>
std::vector<ui::Task::Work> answer(App& app, M m) {
    std::vector<ui::Msg> queue;
    std::vector<ui::Task::Work> work;
    const auto take = [&](ui::Task task) {
        for (auto& entry : task.entries()) {
            if (auto* ready = std::get_if<ui::Task::Ready>(&entry.action)) queue.push_back(std::move(ready->message));
            if (auto* w = std::get_if<ui::Task::Work>(&entry.action)) work.push_back(std::move(*w));
        }
    };
    take(app.update(std::move(m)));
    for (std::size_t guard = 0; !queue.empty() && guard < 64; ++guard) {
        ui::Msg next = std::move(queue.front());
        queue.erase(queue.begin());
        take(app.update(std::move(next)));
    }
    ui::Element root = app.view();
    benchmark::DoNotOptimize(&root);
    if (!app.documents.empty())
        if (const auto& ticket = app.active_tab().upload_ticket) ticket->store(true);
    return work;
}

App fresh_app() {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    app.new_image_width = kSide;
    app.new_image_height = kSide;
    app.new_image_transparent = false;
    answer(app, msg::CreateNewImage{});
    return app;
}

// A document of the road's size with a second layer holding a picture: the
// wand and the fill have colours to tell apart.
App painted_app() {
    App app = fresh_app();
    auto& engine = app.active_tab().engine;
    auto px = engine.active_layer_pixels().value();
    for (std::size_t y = 0; y < kSide; ++y)
        for (std::size_t x = 0; x < kSide; ++x) {
            std::uint8_t* p = px.data() + (y * kSide + x) * 4;
            const bool stripe = (x / 256 + y / 256) % 2 == 0;
            p[0] = stripe ? 200 : 20;
            p[1] = 40;
            p[2] = 60;
            p[3] = 255;
        }
    engine.set_active_layer_pixels(px);
    answer(app, msg::RequestRender{});
    return app;
}

// A press and its release; the work of a task they start is run untimed and
// its result put in, timed, as the window does when the work ends.
void click(benchmark::State& state, App& app, float x, float y) {
    auto work = answer(app, msg::CanvasPressed{std::chrono::steady_clock::now(), x, y, 0});
    answer(app, msg::CanvasReleased{});
    if (work.empty()) return;
    state.PauseTiming();
    std::vector<ui::Msg> results;
    for (auto& w : work) results.push_back(w.run());
    state.ResumeTiming();
    for (auto& m : results) answer(app, std::move(m));
}

void BM_RoadNewImage(benchmark::State& state) {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    app.new_image_width = kSide;
    app.new_image_height = kSide;
    for (auto _ : state) {
        answer(app, msg::CreateNewImage{});
        state.PauseTiming();
        app.documents.erase(app.documents.begin() + static_cast<std::ptrdiff_t>(app.active_document));
        app.active_document = 0;
        state.ResumeTiming();
    }
}

void BM_RoadNewLayer(benchmark::State& state) {
    App app = fresh_app();
    for (auto _ : state) {
        answer(app, msg::AddLayer{});
        state.PauseTiming();
        answer(app, msg::Undo{});
        state.ResumeTiming();
    }
}

// Choosing another layer of three painted ones, which readies the chosen
// one for strokes.
void BM_RoadChooseLayer(benchmark::State& state) {
    App app = painted_app();
    answer(app, msg::AddLayer{});
    answer(app, msg::AddLayer{});
    const auto& layers = app.active_tab().engine.document.layers;
    const std::uint64_t ids[] = {layers[1].id, layers[2].id};
    std::size_t next = 0;
    for (auto _ : state) {
        answer(app, msg::SelectLayer{ids[next]});
        next = 1 - next;
    }
}

// Opening a panel from the Window menu (and closing it, untimed).
void open_panel(benchmark::State& state, PanelId panel) {
    App app = painted_app();
    for (auto _ : state) {
        answer(app, msg::RunMenuItem{MenuAction::toggle_panel(panel)});
        state.PauseTiming();
        answer(app, msg::RunMenuItem{MenuAction::toggle_panel(panel)});
        state.ResumeTiming();
    }
}
void BM_RoadOpenProperties(benchmark::State& state) { open_panel(state, PanelId::Properties); }
void BM_RoadOpenLayerStyles(benchmark::State& state) { open_panel(state, PanelId::LayerStyles); }

// The first rectangle shape of a new document: press, one drag step, release.
void BM_RoadFirstShape(benchmark::State& state) {
    std::optional<App> app;
    for (auto _ : state) {
        state.PauseTiming();
        app.reset();
        app.emplace(fresh_app());
        answer(*app, msg::SelectTool{mesk::protocol::Tool{mesk::protocol::ToolKind::VectorRect}});
        state.ResumeTiming();
        answer(*app, msg::CanvasPressed{std::chrono::steady_clock::now(), 500.0f, 500.0f, 0});
        answer(*app, msg::CanvasDragged{std::chrono::steady_clock::now(), 1500.0f, 1200.0f});
        answer(*app, msg::CanvasReleased{});
    }
}

// A rectangle shape after the first, into the vector layer the first made:
// what any shape costs, beside which the first should cost no more.
void BM_RoadNextShape(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    std::optional<App> app;
    for (auto _ : state) {
        state.PauseTiming();
        app.reset();
        app.emplace(fresh_app());
        answer(*app, msg::SelectTool{mesk::protocol::Tool{mesk::protocol::ToolKind::VectorRect}});
        answer(*app, msg::CanvasPressed{std::chrono::steady_clock::now(), 2000.0f, 2000.0f, 0});
        answer(*app, msg::CanvasDragged{std::chrono::steady_clock::now(), 2500.0f, 2600.0f});
        answer(*app, msg::CanvasReleased{});
        state.ResumeTiming();
        answer(*app, msg::CanvasPressed{std::chrono::steady_clock::now(), 500.0f, 500.0f, 0});
        answer(*app, msg::CanvasDragged{std::chrono::steady_clock::now(), 1500.0f, 1200.0f});
        answer(*app, msg::CanvasReleased{});
    }
}

void wand(benchmark::State& state, bool contiguous) {
    App app = painted_app();
    app.settings.tool_settings.selection_contiguous = contiguous;
    answer(app, msg::SelectTool{mesk::protocol::Tool{mesk::protocol::ToolKind::MagicWand}});
    for (auto _ : state) {
        click(state, app, 100.0f, 100.0f);
        state.PauseTiming();
        answer(app, msg::Deselect{});
        state.ResumeTiming();
    }
}
void BM_RoadWandContiguous(benchmark::State& state) { wand(state, true); }
void BM_RoadWandEverywhere(benchmark::State& state) { wand(state, false); }

void BM_RoadFill(benchmark::State& state) {
    App app = painted_app();
    answer(app, msg::SelectTool{mesk::protocol::Tool{mesk::protocol::ToolKind::FloodFill}});
    for (auto _ : state) {
        click(state, app, 100.0f, 100.0f);
        state.PauseTiming();
        answer(app, msg::Undo{});
        state.ResumeTiming();
    }
}

// Opening the Gaussian Blur dialog with its preview on the layer.
void BM_RoadFilterPreview(benchmark::State& state) {
    App app = painted_app();
    for (auto _ : state) {
        answer(app, msg::SelectFilter{FilterDialogKind::GaussianBlur});
        state.PauseTiming();
        answer(app, msg::CancelFilterPreview{});
        state.ResumeTiming();
    }
}

// A change of the whole document from the Image menu, `prepare` untimed:
// what the window's thread does for it, all of it when the change is made at
// once, the start and the putting in of its result when it runs as a task
// (its work untimed). Undone untimed after each.
void whole_document(benchmark::State& state, const std::function<void(App&)>& prepare,
                    const std::function<std::vector<ui::Task::Work>(App&)>& apply) {
    App app = painted_app();
    for (auto _ : state) {
        state.PauseTiming();
        prepare(app);
        state.ResumeTiming();
        auto work = apply(app);
        if (!work.empty()) {
            state.PauseTiming();
            std::vector<ui::Msg> results;
            for (auto& w : work) results.push_back(w.run());
            state.ResumeTiming();
            for (auto& m : results) answer(app, std::move(m));
        }
        state.PauseTiming();
        answer(app, msg::Undo{});
        state.ResumeTiming();
    }
}

// Image Size to 1.5 times the side, bicubic.
void BM_RoadImageSize(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    whole_document(
        state,
        [](App& app) {
            answer(app, msg::MenuCommand{MenuAction(MenuAction::Kind::ImageSize)});
            answer(app, msg::SetImageSizeWidth{kSide * 3 / 2});
        },
        [](App& app) { return answer(app, msg::ApplyImageSize{}); });
}

void BM_RoadRotateClockwise(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    whole_document(
        state, [](App&) {},
        [](App& app) { return answer(app, msg::MenuCommand{MenuAction(MenuAction::Kind::Rotate90Cw)}); });
}

}  // namespace

BENCHMARK(BM_RoadNewImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RoadNewLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RoadChooseLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_RoadOpenProperties)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RoadOpenLayerStyles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RoadFirstShape)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RoadNextShape)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RoadWandContiguous)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RoadWandEverywhere)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RoadFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RoadFilterPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RoadImageSize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RoadRotateClockwise)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
