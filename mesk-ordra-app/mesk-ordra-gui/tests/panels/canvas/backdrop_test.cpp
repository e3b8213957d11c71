// The canvas background chosen in Preferences is what transparent pixels of
// the picture show on the canvas.
#include "test_support.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "messages/all.hpp"
#include "panels/canvas/input.hpp"

#include <mesk/ordra_canvas_core/canvas_pipeline.hpp>
#include <mesk/ordra_canvas_core/canvas_primitive.hpp>
#include <mesk/ui/primitive.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace mesk::ordra_gui::canvas {
namespace {

// The value of the drawn canvas at a light square of the checkerboard and at
// a dark one, for a picture with no pixel painted.
std::array<int, 2> drawn_backdrop(const App& app) {
    ordra_canvas_core::ShaderCanvas program = shader_canvas_for(panel_input(app));
    program.zoom = 1;
    program.pan_offset = {};
    const ordra_canvas_core::CanvasFrame f = program.frame({}, ui::Rect{0, 0, 40, 20});
    std::vector<std::uint8_t> image(40 * 20 * 4, 0);
    ui::SoftwareTarget target{image.data(), 40, 20, 160, 1.0f, {0, 0, 40, 20}};
    ordra_canvas_core::render_canvas_software(f, target);
    // The canvas is larger than the widget: its squares start at the widget's corner.
    return {image[(5 * 40 + 5) * 4], image[(5 * 40 + 25) * 4]};
}

TEST(CanvasBackdrop, TransparentPixelsShowTheBackgroundChosenInPreferences) {
    App app = test::boot();
    DocumentTab& tab = app.active_tab();
    for (auto& layer : tab.engine.document.layers) std::fill(layer.pixels.begin(), layer.pixels.end(), std::uint8_t{0});
    tab.engine.document.composite_dirty = true;
    tab.render_composite_region();
    const struct {
        std::uint8_t setting;
        std::array<int, 2> shown;
    } cases[] = {{1, {255, 255}}, {2, {0, 0}}, {3, {128, 128}}, {0, {179, 128}}, {9, {179, 128}}};
    for (const auto& c : cases) {
        app.update(msg::SetCanvasBg{c.setting});
        EXPECT_EQ(drawn_backdrop(app), c.shown) << int(c.setting);
    }
}

}  // namespace
}  // namespace mesk::ordra_gui::canvas
