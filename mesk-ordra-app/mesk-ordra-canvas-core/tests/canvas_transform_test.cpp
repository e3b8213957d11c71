#include <mesk/ordra_canvas_core/canvas_transform.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mesk::ordra_canvas_core;
using namespace mesk::ordra_canvas_core::shader_canvas;

namespace {

TEST(CanvasUniforms, SmallCanvasIsCentredInTheWidget) {
    Uniforms u = compute_uniforms(100, 50, 1.0f, {0, 0}, 400, 300, 0.5f, true, false);
    EXPECT_NEAR(u.scale_x, 0.5f, 1e-6);
    EXPECT_NEAR(u.scale_y, -1.0f / 3.0f, 1e-6);
    EXPECT_NEAR(u.translate_x, -0.25f, 1e-6);
    EXPECT_NEAR(u.translate_y, 1.0f / 6.0f, 1e-6);
    EXPECT_EQ(u.viewport_w, 400);
    EXPECT_EQ(u.checker_size, 20);
    EXPECT_EQ(u.anim_time, 0.5f);
    EXPECT_EQ(u.has_selection, 1.0f);
    EXPECT_EQ(u.quick_mask, 0.0f);
    // The quad spans widget pixels 150..250 across and 125..175 down.
    EXPECT_NEAR((u.translate_x + 1) / 2 * 400, 150, 1e-3);
    EXPECT_NEAR((u.translate_x + u.scale_x + 1) / 2 * 400, 250, 1e-3);
    EXPECT_NEAR((1 - u.translate_y) / 2 * 300, 125, 1e-3);
}

TEST(CanvasUniforms, WidgetWithoutAreaGivesFiniteValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto [w, h] : {std::pair{0.0f, 0.0f}, {0.0f, 300.0f}, {400.0f, 0.0f}, {-5.0f, 10.0f}, {inf, 10.0f}, {nan, nan}}) {
        Uniforms u = compute_uniforms(800, 600, 1.0f, {5, 5}, w, h, 0, false, false);
        const float* f = &u.scale_x;
        for (int i = 0; i < 12; ++i) EXPECT_TRUE(std::isfinite(f[i])) << "member " << i << " for " << w << "x" << h;
    }
}

TEST(CanvasOrigin, PanIsClampedSoAQuarterStaysVisible) {
    // 100 x 50 canvas at zoom 2 (200 x 100 on screen) in a 400 x 300 widget.
    EXPECT_EQ(clamped_origin(400, 300, 100, 50, 2, {0, 0}), (Vec2{100, 100}));
    EXPECT_EQ(clamped_origin(400, 300, 100, 50, 2, {-10000, 0}).x, -150);  // -0.75 of the scaled width
    EXPECT_EQ(clamped_origin(400, 300, 100, 50, 2, {10000, 0}).x, 350);    // widget width - 0.25 of it
    // A canvas larger than the widget stays centred when unpanned.
    EXPECT_EQ(clamped_origin(400, 300, 1000, 1000, 1, {0, 0}), (Vec2{-300, -350}));
    // An odd free space centres to a whole pixel, also with a pan.
    EXPECT_EQ(clamped_origin(401, 713, 100, 60, 1, {0, 0}), (Vec2{150, 326}));
    EXPECT_EQ(centred_origin(401, 713, 100, 60, 1), (Vec2{150, 326}));
    EXPECT_EQ(clamped_origin(401, 713, 100, 60, 1, {3, -4}), (Vec2{153, 322}));
}

TEST(CanvasOrigin, ScreenToCanvasInvertsTheDrawnPosition) {
    Vec2 c = screen_to_canvas({150, 125}, 400, 300, 100, 50, 1, {0, 0});
    EXPECT_EQ(c, (Vec2{0, 0}));
    c = screen_to_canvas({160, 135}, 400, 300, 100, 50, 2, {30, -20});
    Vec2 o = clamped_origin(400, 300, 100, 50, 2, {30, -20});
    EXPECT_FLOAT_EQ(c.x, (160 - o.x) / 2);
    EXPECT_FLOAT_EQ(c.y, (135 - o.y) / 2);
    // Beside the canvas: negative coordinates, not clamped.
    EXPECT_LT(screen_to_canvas({10, 10}, 400, 300, 100, 50, 1, {0, 0}).x, 0);
}

}  // namespace
