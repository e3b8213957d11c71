// Select > Transform Selection: the selection's outline in a box of its own,
// moved, scaled and turned by the handles, with no layer pixel changed.
#include "dispatch_fixture.hpp"
#include "menus/menu_action.hpp"

#include <cmath>
#include <numbers>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

constexpr std::uint32_t W = 32, H = 24;
using Mask = std::vector<std::uint8_t>;

// Sets [x0, x1) x [y0, y1) of the mask to `value`.
void fill(Mask& mask, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::uint8_t value) {
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) mask[std::size_t(y) * W + x] = value;
}
Mask rect(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    Mask mask(std::size_t(W) * H, 0);
    fill(mask, x0, y0, x1, y1, 255);
    return mask;
}

void select(App& app, Mask mask) {
    DocumentTab& tab = app.active_tab();
    tab.engine.set_selection_mask(mask);
    tab.set_selection(std::move(mask));
}
void transform_selection(App& app) {
    app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::TransformSelection)});
}
const Mask& engine_mask(App& app) { return *app.active_tab().engine.document.selection_mask; }
const Mask& shown_mask(App& app) { return *app.active_tab().selection_mask; }

}  // namespace

TEST(TransformSelection, MovesTheOutlineKeepingPartialValuesAndLeavesEveryPixel) {
    // A 16 x 12 block at (4, 4) with a half-selected column on its right.
    App app = app_with_canvas(W, H);
    Mask start = rect(4, 4, 20, 16);
    fill(start, 20, 4, 21, 16, 128);
    select(app, start);
    DocumentTab& tab = app.active_tab();
    const Pixels pixels = layer_pixels(app);
    const std::vector<std::uint8_t> composite = tab.composite();

    transform_selection(app);
    ASSERT_TRUE(tab.transform);
    EXPECT_EQ(std::tuple(tab.transform->x, tab.transform->y, tab.transform->width, tab.transform->height),
              std::tuple(4.0f, 4.0f, 17.0f, 12.0f));
    // Dragged by (10, 8) from inside the box, even with the Text tool, whose
    // press elsewhere places text: the outline follows while the selection
    // in force waits for Apply.
    app.update(msg::SelectTool{Tool{ToolKind::Text}});
    press(app, 12, 10);
    ASSERT_EQ(tab.transform_handle, BoxHandle::Move);
    drag(app, 22, 18);
    app.update(msg::CanvasReleased{});
    Mask moved = rect(14, 12, 30, 24);
    fill(moved, 30, 12, 31, 24, 128);
    EXPECT_EQ(shown_mask(app), moved);
    EXPECT_EQ(engine_mask(app), start);
    EXPECT_EQ(tab.composite(), composite);
    EXPECT_EQ(tab.engine.document.layers.size(), 1u);
    EXPECT_FALSE(tab.text_edit);

    app.update(msg::TransformApply{});
    EXPECT_FALSE(tab.transform);
    EXPECT_EQ(engine_mask(app), moved);
    EXPECT_EQ(shown_mask(app), moved);
    EXPECT_EQ(layer_pixels(app), pixels);
    EXPECT_EQ(tab.composite(), composite);
    // A selection change as Grow or Select All: no document entry, no
    // unsaved mark, and Undo gives the outline back.
    EXPECT_EQ(history_size(app), 0u);
    EXPECT_FALSE(tab.unsaved());
    app.update(msg::Undo{});
    EXPECT_EQ(engine_mask(app), start);
    EXPECT_EQ(layer_pixels(app), pixels);
}

TEST(TransformSelection, ScalesAndTurnsTheOutlineByTheBox) {
    const struct {
        const char* what;
        void (*place)(TransformBox&);
        Mask expected;
    } cases[] = {
        {"twice as wide", [](TransformBox& b) { b.width *= 2; }, rect(4, 4, 16, 8)},
        {"half as tall from the top", [](TransformBox& b) { b.height /= 2; }, rect(4, 4, 10, 6)},
        // Turned a quarter about its centre (7, 6): 4 wide and 6 tall.
        {"a quarter turn", [](TransformBox& b) { b.angle = std::numbers::pi_v<float> / 2; }, rect(5, 3, 9, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        App app = app_with_canvas(W, H);
        select(app, rect(4, 4, 10, 8));
        const Pixels pixels = layer_pixels(app);
        transform_selection(app);
        ASSERT_TRUE(app.active_tab().transform);
        c.place(*app.active_tab().transform);
        app.update(msg::TransformApply{});
        EXPECT_EQ(engine_mask(app), c.expected);
        EXPECT_EQ(layer_pixels(app), pixels);
    }
}

TEST(TransformSelection, CancelAndEscapeKeepTheSelectionAndWithoutOneItSaysWhy) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        App app = app_with_canvas(W, H);
        const Mask start = rect(4, 4, 20, 16);
        select(app, start);
        transform_selection(app);
        ASSERT_TRUE(app.active_tab().transform);
        press(app, 12, 10);
        drag(app, 22, 18);
        app.update(msg::CanvasReleased{});
        if (escape) app.update(msg::Dismiss{});
        else app.update(msg::TransformCancel{});
        EXPECT_FALSE(app.active_tab().transform);
        EXPECT_EQ(engine_mask(app), start);
        EXPECT_EQ(shown_mask(app), start);
        EXPECT_EQ(history_size(app), 0u);
        // Nothing was recorded, so Undo has no selection to step back to.
        app.update(msg::Undo{});
        EXPECT_EQ(engine_mask(app), start);
    }
    App plain = app_with_canvas(W, H);
    transform_selection(plain);
    EXPECT_FALSE(plain.active_tab().transform);
    ASSERT_TRUE(plain.status_message);
    EXPECT_TRUE(plain.status_message->warning);
    EXPECT_EQ(plain.status_message->text, "Transform Selection needs a selection");
}

// Delete and Copy while the outline's box is open work on the selection the
// box shows, not on the one it replaces: the box is put down first.
TEST(TransformSelection, DeleteAndCopyTakeTheOutlineTheBoxShows) {
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy);
        App app = app_with_canvas(W, H);
        select(app, rect(2, 2, 18, 14));
        const Pixels pixels = layer_pixels(app);
        transform_selection(app);
        DocumentTab& tab = app.active_tab();
        press(app, 10, 8);
        ASSERT_EQ(tab.transform_handle, BoxHandle::Move);
        drag(app, 20, 8);
        app.update(msg::CanvasReleased{});
        mesk::ui::MemoryClipboard clipboard;
        if (copy) (void)run_clipboard_step(app.update(msg::Copy{}), clipboard);
        else app.update(msg::ClearSelectedPixels{});
        EXPECT_FALSE(tab.transform);
        EXPECT_EQ(engine_mask(app), rect(12, 2, 28, 14));
        if (copy) {
            ASSERT_TRUE(tab.copied_region);
            EXPECT_EQ(tab.copied_region->x, 12.0f);
            EXPECT_EQ(layer_pixels(app), pixels);
        } else {
            EXPECT_EQ(pixel(layer_pixels(app), W, 26, 3)[3], 0);
            EXPECT_EQ(pixel(layer_pixels(app), W, 3, 3)[3], 255);
        }
    }
}
