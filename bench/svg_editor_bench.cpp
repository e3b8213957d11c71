// One node-drag step of the SVG node editor on a shape of 200 nodes: the
// message moves the node, writes the whole SVG text back into the shape,
// re-renders the vector layer and recomposites the document.
#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "messages/svg_editor.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/ui/task.hpp>

#include "scratch_home.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace mesk::ordra_gui;

namespace {

// Reading it here sets the scratch home up before any benchmark runs.
[[maybe_unused]] const int kScratchHome = mesk::bench::kScratchHome;

// A 200-node polygon around a circle in a 100 x 100 view box.
std::string polygon_svg(int nodes) {
    std::string d;
    for (int i = 0; i < nodes; ++i) {
        const double a = 2 * 3.14159265358979 * i / nodes;
        d += (i ? " L " : "M ") + std::to_string(50 + 40 * std::cos(a)) + " " + std::to_string(50 + 40 * std::sin(a));
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\"><path d=\"" + d + " Z\"/></svg>";
}

void BM_SvgEditorNodeDrag(benchmark::State& state) {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    auto& engine = app.active_tab().engine;
    engine.add_vector_shape(mesk::protocol::shape::SvgShape{
        .x1 = 50, .y1 = 50, .x2 = 650, .y2 = 550, .kind = "polygon", .svg = polygon_svg(200), .stroke = 2});
    const std::uint64_t layer = *engine.document.active_layer_id();
    app.active_tab().render_composite_region();
    app.update(msg::OpenSvgEditor{.layer_id = layer, .shape = 0});
    if (!app.svg_editor || app.svg_editor->document.paths.at(0).size() != 200) {
        state.SkipWithError("the editor did not open on 200 nodes");
        return;
    }
    float t = 0;
    for (auto _ : state) {
        t += 0.01f;
        app.update(msg::SvgEditorMoveNode{0, 17, 50 + 45 * std::cos(t), 50 + 45 * std::sin(t)});
    }
}
BENCHMARK(BM_SvgEditorNodeDrag)->Unit(benchmark::kMicrosecond);

}  // namespace
