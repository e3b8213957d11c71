// Typing a text in the real window: the keys a person (or a script of X
// events) types right after the Text tool's click all reach the text, in
// order, though the click and the keys come before the canvas has given the
// new text's editor the focus. On the surface the window takes by itself,
// and on the OpenGL one (a native window of its own, which must keep the
// keyboard after a click as the software surface does). And the caret and
// the selection of the text being typed show on the canvas.
#include "roads.hpp"

#include <mesk/native/native_document.hpp>

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

struct Surface {
    const char* name;
    bool gl;
};

class EndToEndTextTyping : public testing::TestWithParam<Surface> {};

TEST_P(EndToEndTextTyping, KeysTypedRightAfterTheClickAllReachTheText) {
    Display display;
    Mesk::Options options = picture_run(kRed);
    options.log = "mesk_ui::runtime=info";
    if (GetParam().gl) options.environment.emplace_back("QT_OPENGL=software");
    Mesk mesk(display, test_name(), options);
    if (GetParam().gl && mesk.log().find("window surface: OpenGL") == std::string::npos)
        GTEST_SKIP() << "no OpenGL 3.3 context on the test's X server";
    const Box picture = find_picture(mesk, kRed);
    pick_text_tool(mesk);

    // The click and the keys at once, nothing waited for between them.
    mesk.click({picture.x + 40, picture.y + picture.height / 2});
    mesk.type("Hello, world");
    mesk.key("Return");
    mesk.wait_picture([&](const Picture& p) { return p.count(picture, [](Rgb c) { return !near(c, kRed); }) > 100; },
                      "the text drawn on the picture");

    EXPECT_EQ(texts_saved_as(mesk, mesk.home() / "typed.mesk"), std::vector<std::string>{"Hello, world"});
}

// The caret and the selection show on the canvas while the text is typed:
// Home moves the caret in the picture, and Shift+End lays a translucent
// band over the letters it selects.
TEST(EndToEndTextCaret, HomeMovesTheCaretAndShiftEndShowsTheSelection) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    const Box picture = find_picture(mesk, kRed);
    pick_text_tool(mesk);
    mesk.click({picture.x + 40, picture.y + picture.height / 2});
    mesk.type("Hello");
    mesk.wait_picture([&](const Picture& p) { return p.count(picture, [](Rgb c) { return !near(c, kRed); }) > 100; },
                      "the text drawn on the picture");
    const Picture at_end = settled(mesk, picture);

    mesk.key("Home");
    const Picture at_start =
        mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, at_end, picture); }, "the caret moved");
    const auto selected = [&](const Picture& p) {
        return p.count(picture, [](Rgb c) { return c.b > c.r + 10 && c.b > c.g + 20; });
    };
    EXPECT_EQ(selected(at_start), 0u);
    mesk.key("End", kShift);
    mesk.wait_picture([&](const Picture& p) { return selected(p) > 200; }, "the selected letters under a band");
}

// The zoom keys work while a text is typed, as in every other editor, and
// leave the edit open with its caret where it was: what is typed after them
// joins the same text.
TEST(EndToEndTextCaret, TheZoomKeysZoomAndTheTextStaysOpen) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    const Box picture = find_picture(mesk, kRed);
    pick_text_tool(mesk);
    mesk.click({picture.x + 40, picture.y + picture.height / 2});
    mesk.type("Hi");
    mesk.wait_picture([&](const Picture& p) { return p.count(picture, [](Rgb c) { return !near(c, kRed); }) > 50; },
                      "the text drawn on the picture");

    const auto red_width = [](const Picture& p) {
        const auto box = p.bounds(layout::kCanvasArea, [](Rgb c) { return near(c, kRed); });
        return box ? box->width : 0;
    };
    mesk.key("equal", kControl);
    mesk.wait_picture([&](const Picture& p) { return red_width(p) > picture.width + 20; }, "the picture zoomed in");
    mesk.key("minus", kControl);
    mesk.key("minus", kControl);
    mesk.wait_picture([&](const Picture& p) { return red_width(p) < picture.width - 20; }, "the picture zoomed out");
    mesk.key("0", kControl);
    mesk.wait_picture([&](const Picture& p) { return red_width(p) > picture.width + 100; }, "the picture fitted");

    mesk.type("!");
    mesk.key("Return");
    EXPECT_EQ(texts_saved_as(mesk, mesk.home() / "zoomed.mesk"), std::vector<std::string>{"Hi!"});
}

INSTANTIATE_TEST_SUITE_P(Surfaces, EndToEndTextTyping,
                         testing::Values(Surface{"DefaultSurface", false}, Surface{"OpenGl", true}),
                         [](const testing::TestParamInfo<Surface>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mesk::end_to_end
