// The colour wheel is drawn anew on every move of a drag: the recorded
// picture (120 ring paths, 400 cells, four markers) and that picture
// rasterised at the colour selector's 220 x 220.
#include "panels/color_picker/wheel.hpp"

#include <mesk/ui/offscreen.hpp>

#include <benchmark/benchmark.h>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

namespace {

color_picker::ColorWheelCanvas wheel() {
    color_picker::ColorWheelCanvas w;
    w.in_selector = true;
    w.color = {51, 102, 153, 255};
    w.other = {200, 40, 40, 255};
    return w;
}

void BM_ColorWheelGeometry(benchmark::State& state) {
    const auto w = wheel();
    for (auto _ : state) {
        ui::Geometry g = w.geometry({220, 220});
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_ColorWheelGeometry);

void BM_ColorWheelRender(benchmark::State& state) {
    const ui::Element element = color_picker::color_wheel(wheel(), ui::Length::fixed(220), ui::Length::fixed(220));
    for (auto _ : state) {
        ui::RgbaImage image = ui::render_element(element, {220, 220});
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ColorWheelRender)->Unit(benchmark::kMicrosecond);

}  // namespace
