// The Brushes & Tips panel and the brush editor, rebuilt after every message:
// the panel with warm preview caches (All brushes: 40 tips, 5 watercolour and
// 30 other built-in presets, so 75 tiles, laid out at 240 px), and the editor
// window on its Brush Tip page with its preview picture kept.
#include "dialogs/brush_editor/view.hpp"
#include "panels/brushes/grid.hpp"
#include "panels/brushes/view.hpp"

#include <mesk/ui/widget.hpp>

#include <benchmark/benchmark.h>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

namespace {

panels::brushes::Input panel_input() {
    panels::brushes::Input in;
    in.palette = ThemePalette::for_preset(std::uint8_t{0});
    in.category = panels::brushes::BrushCategory::AllBrushes;
    return in;
}

void BM_BrushesPanelWarm(benchmark::State& state) {
    const panels::brushes::Input in = panel_input();
    panels::brushes::BrushGridContext context;
    context.palette = in.palette;
    context.preview_background = panels::brushes::preview_background(in.palette);
    context.category = in.category;
    // Warm the caches once.
    benchmark::DoNotOptimize(panels::brushes::preset_grid(context, 240.0f));
    for (auto _ : state) {
        ui::Element panel = panels::brushes::view(in);
        ui::Element grid = panels::brushes::preset_grid(context, 240.0f);
        benchmark::DoNotOptimize(panel);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_BrushesPanelWarm)->Unit(benchmark::kMicrosecond);

void BM_BrushEditorView(benchmark::State& state) {
    const ToolState tool;
    brush_editor::Input in{tool};
    in.palette = ThemePalette::for_preset(std::uint8_t{0});
    benchmark::DoNotOptimize(brush_editor::view(in));
    for (auto _ : state) {
        ui::Element editor = brush_editor::view(in);
        benchmark::DoNotOptimize(editor);
    }
}
BENCHMARK(BM_BrushEditorView)->Unit(benchmark::kMicrosecond);

}  // namespace
