// The Layer Style dialog in the real window: its changes show on the
// document before OK records them, so the keys that undo or save wait until
// it closes, and Cancel leaves the document and its file as they were.
#include "roads.hpp"

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

bool accent(Rgb c) { return near(c, kAccent, 6); }

// The middle of the window, where the dialog sits.
constexpr Box kDialogArea{240, 100, 800, 600};

// The dialog's controls found by their accent colour: the switches of the
// styles down its left side, OK and Cancel along its bottom.
struct StyleDialog {
    Box first_switch;
    Box ok, cancel;
};

std::optional<StyleDialog> style_dialog(const Picture& p) {
    const auto all = p.bounds(kDialogArea, accent);
    if (!all || all->height < 200) return std::nullopt;
    // The buttons' row: the runs of accent columns along its middle.
    const int row = all->y + all->height - 8;
    std::vector<std::pair<int, int>> runs;
    for (int x = all->x; x < all->x + all->width; ++x) {
        if (!accent(p.at(x, row))) continue;
        if (!runs.empty() && runs.back().second >= x - 2) runs.back().second = x;
        else runs.push_back({x, x});
    }
    std::erase_if(runs, [](const auto& r) { return r.second - r.first < 30; });
    if (runs.size() != 2) return std::nullopt;
    StyleDialog d;
    d.ok = {runs[0].first, row - 8, runs[0].second - runs[0].first + 1, 16};
    d.cancel = {runs[1].first, row - 8, runs[1].second - runs[1].first + 1, 16};
    // The switches stand left of the style settings, far left of OK.
    const auto switches = p.bounds({all->x, all->y, d.ok.x - 100 - all->x, all->height}, accent);
    if (!switches) return std::nullopt;
    d.first_switch = {switches->x, switches->y, switches->width, 20};
    return d;
}

// A stroke saved to the file, then the Layer Style dialog: a style switched
// on shows at once. Ctrl+Z would take back the stroke below the unrecorded
// style, and Ctrl+S would write the style that Cancel then drops; both wait.
// After Cancel the stroke is there, the file is the one saved before, and
// closing asks nothing.
TEST(EndToEndLayerStyle, UndoAndSaveWaitForTheDialogAndCancelLeavesTheFile) {
    Display display;
    Mesk mesk(display, test_name(), logged(picture_run(kRed)));
    const std::filesystem::path file = mesk.home() / "picture.png";
    const Box picture = find_picture(mesk, kRed);
    paint_stroke(mesk, picture);
    save_in_place(mesk, file);
    const auto saved = file_bytes(file);
    const Point away{10, layout::kStatusBar.y + 10};

    run_command(mesk, "Layer Style");
    std::optional<StyleDialog> dialog;
    const Picture opened = mesk.wait_picture([&](const Picture& p) { return (dialog = style_dialog(p)).has_value(); },
                                             "the Layer Style dialog");
    mesk.click(dialog->first_switch.centre());
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, opened, dialog->first_switch); },
                      "the first style switched on");

    mesk.key("z", kControl);
    mesk.key("s", kControl);
    mesk.click(dialog->cancel.centre());
    mesk.move(away);
    mesk.wait_picture([](const Picture& p) { return p.count(kDialogArea, accent) < 50; }, "the dialog closed");
    // The stroke, and red right under it where a shadow would fall.
    const int y = picture.y + picture.height / 2;
    const Box stroke{picture.x + picture.width / 4 + 10, y - 2, picture.width / 2 - 20, 5};
    const Box under{stroke.x, y + 12, stroke.width, 4};
    const auto black = [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; };
    const auto red = [](Rgb c) { return near(c, kRed, 8); };
    mesk.wait_picture(
        [&](const Picture& p) {
            return p.count(stroke, black) == std::size_t(stroke.width) * stroke.height &&
                   p.count(under, red) == std::size_t(under.width) * under.height;
        },
        "the stroke without a style");
    EXPECT_EQ(file_bytes(file), saved) << "the file was written while the dialog was open";
    mesk.click(layout::kCloseButton);
    EXPECT_EQ(mesk.wait_exit(), 0) << "closing asked about a change";
}

}  // namespace
}  // namespace mesk::end_to_end
