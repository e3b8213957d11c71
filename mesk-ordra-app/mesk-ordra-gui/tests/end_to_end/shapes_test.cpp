// The shape tools in the real window: the modifier keys held through a drag
// shape the figure made, and a click without a drag makes nothing.
#include "roads.hpp"

#include <mesk/io/rgba_image.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

namespace mesk::end_to_end {
namespace {

inline constexpr Rgb kWhite{255, 255, 255};
// The Circle's button in the tool sidebar (no key picks it).
inline constexpr int kCircleButton = 17;

// The smallest box of the saved picture holding every pixel that is not
// white: the shape drawn on the white picture.
std::optional<Box> drawn_bounds(const io::RgbaImage& image) {
    int x0 = int(image.width), y0 = int(image.height), x1 = -1, y1 = -1;
    for (int y = 0; y < int(image.height); ++y)
        for (int x = 0; x < int(image.width); ++x) {
            const std::uint8_t* p = &image.pixels[(std::size_t(y) * image.width + x) * 4];
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < 0) return std::nullopt;
    return Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

struct ShapeCase {
    const char* what;
    // The tool's key, or else its button in the sidebar.
    const char* key;
    int button;
    std::vector<const char*> held;
    // The drag, from the press point, in picture pixels.
    int dx, dy;
    // The figure's extent either side of its centre, and that centre, in
    // picture pixels from the press point.
    int half_width, half_height, centre_dx, centre_dy;
};

// Each drag starts at (150, 120) of the 400 x 300 picture. A shape's outline
// reaches a few pixels past its box, so the box is compared to within that.
TEST(EndToEndShapes, ShiftMakesASquareFigureAndAltDrawsFromTheCentre) {
    const ShapeCase cases[] = {
        {"a rectangle as dragged", "u", 0, {}, 120, 60, 60, 30, 60, 30},
        {"a rectangle with Shift", "u", 0, {"Shift_L"}, 120, 60, 60, 60, 60, 60},
        {"a rectangle with Alt", "u", 0, {"Alt_L"}, 90, 50, 90, 50, 0, 0},
        {"an ellipse with Shift and Alt", nullptr, kCircleButton, {"Shift_L", "Alt_L"}, 80, 40, 80, 80, 0, 0},
    };
    constexpr Point kPress{150, 120};
    constexpr int kOutline = 6;
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Display display;
        Mesk mesk(display, test_name(), logged(picture_run(kWhite)));
        const Box picture = find_picture(mesk, kWhite);
        if (c.key) mesk.key(c.key);
        else mesk.click(layout::tool_button(c.button));
        const Point from{picture.x + kPress.x, picture.y + kPress.y};
        const Picture plain = mesk.capture();
        for (const char* key : c.held) mesk.key_down(key);
        mesk.press(from);
        for (int i = 1; i <= 8; ++i) mesk.move({from.x + c.dx * i / 8, from.y + c.dy * i / 8});
        mesk.release();
        for (const char* key : c.held) mesk.key_up(key);
        mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, plain, picture); }, "the shape drawn");

        const auto bounds = drawn_bounds(save_and_read(mesk, mesk.home() / "picture.png"));
        ASSERT_TRUE(bounds) << "the saved picture shows no shape";
        const Point centre{kPress.x + c.centre_dx, kPress.y + c.centre_dy};
        EXPECT_NEAR(bounds->x + bounds->width / 2.0, centre.x, 2.0)
            << "box " << bounds->x << "," << bounds->y << " " << bounds->width << "x" << bounds->height;
        EXPECT_NEAR(bounds->y + bounds->height / 2.0, centre.y, 2.0);
        EXPECT_NEAR(bounds->width, 2 * c.half_width, kOutline);
        EXPECT_NEAR(bounds->height, 2 * c.half_height, kOutline);
    }
}

// A click with the Rectangle tool: no layer in the Layers panel, nothing to
// undo, and the document stays saved, so closing asks nothing.
TEST(EndToEndShapes, AClickWithoutADragMakesNothing) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kWhite));
    const Box picture = find_picture(mesk, kWhite);
    const Point away{10, layout::kStatusBar.y + 10};
    mesk.move(away);
    const Picture brush = mesk.capture();
    mesk.key("u");
    const Picture before = mesk.wait_picture(
        [&](const Picture& p) { return !same_pixels(p, brush, layout::kToolSidebar); }, "the Rectangle tool picked");
    mesk.click(picture.centre());
    // A shape made by the click would show as a new layer in the Layers
    // panel; the paint stroke that follows proves the click was handled.
    mesk.key("b");
    paint_stroke(mesk, picture);
    mesk.move(away);
    mesk.key("z", kControl);
    const Picture undone = mesk.wait_picture(
        [&](const Picture& p) { return same_pixels(p, before, layout::kCanvasArea); }, "the stroke undone");
    const Box layers_panel{1040, 440, 240, 300};
    EXPECT_TRUE(same_pixels(undone, before, layers_panel))
        << "the click made a layer; window kept in " << mesk.keep_picture("click-layer");
    mesk.click(layout::kCloseButton);
    EXPECT_EQ(mesk.wait_exit(), 0) << "the click left a change to save";
}

}  // namespace
}  // namespace mesk::end_to_end
