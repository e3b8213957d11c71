// The tool keys in the real window: each picks the tool its button in the
// sidebar picks, as the Preferences shortcut list names them (V / M for Move
// and Rect Selection, P / U for Pen and the Rectangle, G / F for Gradient and
// Flood Fill).
#include "roads.hpp"

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

// The sidebar's button of each tool group.
constexpr int kMove = 0, kRectSelection = 2, kBrush = 7, kPen = 8, kFloodFill = 12, kGradient = 13, kRectangle = 16;

bool same_tool_shown(const Picture& a, const Picture& b) {
    return same_pixels(a, b, layout::kToolSidebar) && same_pixels(a, b, layout::kToolSettingsHeading);
}

TEST(EndToEndToolKeys, EachKeyPicksTheToolItsButtonPicks) {
    struct KeyCase {
        const char* key;
        int button;
    };
    const KeyCase cases[] = {{"v", kMove},      {"m", kRectSelection}, {"g", kGradient},
                             {"f", kFloodFill}, {"p", kPen},           {"u", kRectangle}};
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    find_picture(mesk, kRed);
    // The pointer rests on the canvas's ground, off every control.
    const Point away{layout::kCanvasArea.x + 20, layout::kCanvasArea.y + layout::kCanvasArea.height - 20};
    // The tool a button picks, as the window shows it once it has settled
    // (two looks in a row agree, the button no longer drawn hovered).
    const auto pick_by_button = [&](int button, const char* what) {
        const Picture before = mesk.capture();
        mesk.click(layout::tool_button(button));
        mesk.move(away);
        Picture last = mesk.wait_picture(
            [&](const Picture& p) {
                return !same_pixels(p, before, layout::kToolSidebar) &&
                       !same_pixels(p, before, layout::kToolSettingsHeading);
            },
            what);
        return mesk.wait_picture(
            [&](const Picture& p) {
                const bool settled = same_tool_shown(p, last);
                last = p;
                return settled;
            },
            what);
    };
    mesk.move(away);
    const Picture brush = mesk.capture();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        const Picture by_button = pick_by_button(c.button, "the tool picked by its button");
        mesk.click(layout::tool_button(kBrush));
        mesk.move(away);
        mesk.wait_picture([&](const Picture& p) { return same_tool_shown(p, brush); }, "the Brush picked again");
        mesk.key(c.key);
        mesk.wait_picture([&](const Picture& p) { return !same_tool_shown(p, brush); }, "a tool picked by its key");
        mesk.wait_picture([&](const Picture& p) { return same_tool_shown(p, by_button); },
                          "the key's tool shown as its button's");
    }
}

}  // namespace
}  // namespace mesk::end_to_end
