// Dragging the handles of the edited text's box through the canvas press,
// drag and release: move, scale and rotate.
#include "dispatch_fixture.hpp"

#include "settings/app_settings.hpp"
#include "text/inline_edit.hpp"
#include "text/text_box.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

// An app editing the text layer "Box" at (100, 80), its angle as given.
App editing(float angle = 0.0f) {
    App app = app_with_canvas(400, 300);
    app.update(msg::SelectTool{Tool{ToolKind::Text}});
    auto& engine = app.active_tab().engine;
    const auto id = engine.create_text_layer("Box", "default", 30.0f, 100.0f, 80.0f, 0xFF000000u, angle,
                                             mesk::protocol::TextAlignment::Left,
                                             mesk::protocol::TextOrientation::Horizontal, {});
    EXPECT_NE(id, 0u);
    app.update(msg::EditTextLayer{id});
    return app;
}

TextBox box_of(App& app) {
    DocumentTab& tab = app.active_tab();
    const auto id = *tab.text_edit->layer();
    return canvas::text_box_bounds(id, *tab.engine.text_layer_data(id), app.settings.tool_settings.text_origin);
}

float angle_of(App& app) { return app.active_tab().engine.text_layer_data(*app.active_tab().text_edit->layer())->angle; }

}  // namespace

TEST(TextBoxDrag, TheInsideMovesTheTextAndSettingsAreSavedOnlyAtTheRelease) {
    App app = editing();
    app.settings.tool_settings.text_size = 24.0f;
    app.save_settings();
    const TextBox box = box_of(app);
    const float cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    press(app, cx, cy);
    ASSERT_TRUE(app.active_tab().text_box_drag);
    drag(app, cx + 15.0f, cy - 5.0f);
    drag(app, cx + 30.0f, cy + 10.0f);
    const auto data = *app.active_tab().engine.text_layer_data(*app.active_tab().text_edit->layer());
    EXPECT_EQ(data.x, 130.0f);
    EXPECT_EQ(data.y, 90.0f);
    EXPECT_EQ(app.active_tab().text_edit->x, 130.0f);

    // A scale drag changes the setting live, the file only at the release.
    const TextBox moved = box_of(app);
    app.update(msg::CanvasReleased{});
    const auto [bx, by] = moved.handle_position(BoxHandle::BottomRight);
    press(app, bx, by);
    drag(app, bx + 40.0f, by + 20.0f);
    const float live = app.settings.tool_settings.text_size;
    EXPECT_GT(live, 30.0f);
    EXPECT_EQ(AppSettings::load().tool_settings.text_size, 24.0f);
    const ui::Task task = app.update(msg::CanvasReleased{});
    EXPECT_FALSE(app.active_tab().text_box_drag);
    EXPECT_EQ(AppSettings::load().tool_settings.text_size, live);
    EXPECT_EQ(app.text_size_input, format_trimmed_number(live));
    ASSERT_EQ(task.entries().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ui::Task::WidgetOperation>(task.entries()[0].action));
}

TEST(TextBoxDrag, CornersFarInAndFarOutClampTheSize) {
    for (const auto& [factor, expected] : {std::pair{-0.9f, 4.0f}, {40.0f, 200.0f}}) {
        App app = editing();
        const TextBox box = box_of(app);
        const auto [bx, by] = box.handle_position(BoxHandle::BottomRight);
        press(app, bx, by);
        drag(app, bx + (bx - box.pivot_x) * factor, by + (by - box.pivot_y) * factor);
        EXPECT_EQ(app.active_tab().text_edit->size, expected);
        EXPECT_EQ(app.settings.tool_settings.text_size, expected);
        app.update(msg::CanvasReleased{});
        EXPECT_EQ(app.active_tab().engine.text_layer_data(*app.active_tab().text_edit->layer())->size, expected);
    }
}

TEST(TextBoxDrag, RotationWaitsForThreeScreenPixelsThenCountsFromThere) {
    App app = editing();
    app.active_tab().zoom = 2.0f;
    const TextBox box = box_of(app);
    press(app, box.pivot_x, box.pivot_y);
    ASSERT_TRUE(app.active_tab().text_box_drag);
    ASSERT_EQ(app.active_tab().text_box_drag->handle, BoxHandle::Rotate);
    // 1.4 canvas pixels are 2.8 screen pixels: still inside the dead zone.
    drag(app, box.pivot_x + 1.4f, box.pivot_y);
    EXPECT_FALSE(app.active_tab().text_box_drag->rotating);
    // Leaving it straight down: that direction is the start, not a turn.
    drag(app, box.pivot_x, box.pivot_y + 20.0f);
    EXPECT_TRUE(app.active_tab().text_box_drag->rotating);
    EXPECT_EQ(angle_of(app), 0.0f);
    drag(app, box.pivot_x - 20.0f, box.pivot_y);
    EXPECT_NEAR(angle_of(app), 90.0f, 0.01f);
    EXPECT_NEAR(app.settings.tool_settings.text_angle, 90.0f, 0.01f);
    // The pivot stays where it was.
    const TextBox turned = box_of(app);
    EXPECT_NEAR(turned.pivot_x, box.pivot_x, 0.05f);
    EXPECT_NEAR(turned.pivot_y, box.pivot_y, 0.05f);
}

TEST(TextBoxDrag, AQuarterTurnFrom170WrapsToMinus100) {
    App app = editing(170.0f);
    const TextBox box = box_of(app);
    press(app, box.pivot_x, box.pivot_y);
    drag(app, box.pivot_x + 20.0f, box.pivot_y);
    drag(app, box.pivot_x, box.pivot_y + 20.0f);
    EXPECT_NEAR(angle_of(app), -100.0f, 0.01f);
    EXPECT_EQ(app.text_angle_input, "-100");
}

TEST(TextBoxDrag, AReleaseWithoutADragOnlyRefocuses) {
    App app = editing();
    const std::size_t entries = history_size(app);
    const ui::Task task = app.update(msg::TextBoxReleased{});
    ASSERT_EQ(task.entries().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ui::Task::WidgetOperation>(task.entries()[0].action));
    EXPECT_TRUE(app.active_tab().text_edit);
    EXPECT_EQ(history_size(app), entries);
    // Non-finite points and drags without a press change nothing.
    EXPECT_TRUE(app.update(msg::TextBoxDragged{5.0f, 5.0f}).entries().empty());
    app.update(msg::TextBoxHandlePressed{std::nanf(""), 1.0f, mesk::protocol::TransformHandle::Inside});
    EXPECT_FALSE(app.active_tab().text_box_drag);
}

// The Move tool takes a text layer whole, outside any edit: the drag moves
// the text, the release records one step, and Undo puts it back. (A press on
// a text layer did nothing.)
TEST(TextMove, TheMoveToolMovesATextLayerAsOneStep) {
    App app = app_with_canvas(400, 300);
    auto& engine = app.active_tab().engine;
    const auto id =
        engine.create_text_layer("Box", "default", 30.0f, 100.0f, 80.0f, 0xFF000000u, 0.0f,
                                 mesk::protocol::TextAlignment::Left, mesk::protocol::TextOrientation::Horizontal, {});
    app.update(msg::SelectLayer{id});
    ASSERT_EQ(engine.document.active_layer_id(), id);
    const auto before = *engine.text_layer_data(id);
    const std::size_t steps = history_size(app);
    app.update(msg::SelectTool{Tool{ToolKind::Move}});
    press(app, 10.0f, 10.0f);
    drag(app, 20.0f, 15.0f);
    drag(app, 40.0f, 30.0f);
    app.update(msg::CanvasReleased{});
    EXPECT_FALSE(app.active_tab().transform);
    const auto moved = *engine.text_layer_data(id);
    EXPECT_EQ(moved.x, 130.0f);
    EXPECT_EQ(moved.y, 100.0f);
    EXPECT_EQ(moved.text, "Box");
    ASSERT_EQ(history_size(app), steps + 1);
    EXPECT_EQ(last_entry(app), "Move Text");
    EXPECT_TRUE(app.active_tab().unsaved());

    app.update(msg::Undo{});
    EXPECT_EQ(*engine.text_layer_data(id), before);
    app.update(msg::Redo{});
    EXPECT_EQ(*engine.text_layer_data(id), moved);

    // A press and release in place records nothing; a locked text stays.
    press(app, 50.0f, 50.0f);
    app.update(msg::CanvasReleased{});
    EXPECT_EQ(history_size(app), steps + 1);
    engine.document.layers.back().locked = true;
    press(app, 50.0f, 50.0f);
    drag(app, 90.0f, 90.0f);
    app.update(msg::CanvasReleased{});
    EXPECT_EQ(*engine.text_layer_data(id), moved);
}

// A text layer's mask covers the text where it is drawn, follows the text
// while the Move tool drags it, and goes back with it on undo, as one step.
TEST(TextMove, TheMaskGoesWithTheTextAndBackWithItsUndo) {
    App app = app_with_canvas(400, 300);
    auto& engine = app.active_tab().engine;
    const auto id =
        engine.create_text_layer("Box", "default", 30.0f, 100.0f, 80.0f, 0xFF000000u, 0.0f,
                                 mesk::protocol::TextAlignment::Left, mesk::protocol::TextOrientation::Horizontal, {});
    app.update(msg::AddLayerMask{id});
    const auto layer = [&]() -> const mesk::protocol::Layer& {
        return *std::ranges::find(engine.document.layers, id, &mesk::protocol::Layer::id);
    };
    const auto placed = *engine.text_layer_data(id);
    const auto ox = std::int32_t(placed.offset_x), oy = std::int32_t(placed.offset_y);
    ASSERT_TRUE(layer().mask_bounds);
    EXPECT_EQ(*layer().mask_bounds, (mesk::protocol::MaskBounds{oy, ox, oy + std::int32_t(layer().height),
                                                                ox + std::int32_t(layer().width)}));
    // Some of the text hidden, and everything around it.
    const auto bounds = *layer().mask_bounds;
    Pixels bytes(layer().mask->size(), 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i % 3 == 0 ? 0 : 255);
    engine.set_layer_mask(id, bytes, bounds);
    engine.document.layers.back().mask_default_color = 0;
    app.update(msg::SelectLayer{id});
    app.active_tab().mark_saved();
    const auto before = *engine.text_layer_data(id);
    const mesk::document::MaskState mask_before = mesk::document::MaskState::of(layer());
    const std::size_t steps = history_size(app);

    app.update(msg::SelectTool{Tool{ToolKind::Move}});
    press(app, 10.0f, 10.0f);
    drag(app, 40.0f, 30.0f);
    const mesk::protocol::MaskBounds moved_bounds{bounds.top + 20, bounds.left + 30, bounds.bottom + 20,
                                                  bounds.right + 30};
    EXPECT_EQ(layer().mask_bounds, moved_bounds) << "the mask follows while the drag runs";
    app.update(msg::CanvasReleased{});
    ASSERT_EQ(history_size(app), steps + 1);
    EXPECT_EQ(last_entry(app), "Move Text");
    EXPECT_EQ(layer().mask_bounds, moved_bounds);
    EXPECT_EQ(layer().mask, mask_before.mask);
    EXPECT_EQ(layer().mask_default_color, 0);
    const auto moved = *engine.text_layer_data(id);
    const mesk::document::MaskState mask_after = mesk::document::MaskState::of(layer());

    app.update(msg::Undo{});
    EXPECT_EQ(*engine.text_layer_data(id), before);
    EXPECT_EQ(mesk::document::MaskState::of(layer()), mask_before);
    EXPECT_FALSE(app.active_tab().unsaved());
    app.update(msg::Redo{});
    EXPECT_EQ(*engine.text_layer_data(id), moved);
    EXPECT_EQ(mesk::document::MaskState::of(layer()), mask_after);
    EXPECT_TRUE(app.active_tab().unsaved());

    // Let go where it began, the mask is where it was and nothing is recorded.
    press(app, 10.0f, 10.0f);
    drag(app, 60.0f, 5.0f);
    drag(app, 10.0f, 10.0f);
    app.update(msg::CanvasReleased{});
    EXPECT_EQ(history_size(app), steps + 1);
    EXPECT_EQ(mesk::document::MaskState::of(layer()), mask_after);
}

// The unsaved mark follows the Move tool's text drag: a drag let go where it
// began leaves the saved document unmarked, and one undone back to the save
// is unmarked again.
TEST(TextMove, TheMarkFollowsTheDragsEntry) {
    App app = app_with_canvas(400, 300);
    auto& engine = app.active_tab().engine;
    const auto id =
        engine.create_text_layer("Box", "default", 30.0f, 100.0f, 80.0f, 0xFF000000u, 0.0f,
                                 mesk::protocol::TextAlignment::Left, mesk::protocol::TextOrientation::Horizontal, {});
    app.update(msg::SelectLayer{id});
    app.update(msg::SelectTool{Tool{ToolKind::Move}});
    app.active_tab().mark_saved();
    const std::size_t steps = history_size(app);

    press(app, 10.0f, 10.0f);
    drag(app, 30.0f, 25.0f);
    EXPECT_TRUE(app.active_tab().unsaved()) << "the drag shows as a change while it runs";
    drag(app, 10.0f, 10.0f);
    app.update(msg::CanvasReleased{});
    EXPECT_EQ(history_size(app), steps);
    EXPECT_FALSE(app.active_tab().unsaved()) << "let go where it began";

    press(app, 10.0f, 10.0f);
    drag(app, 30.0f, 25.0f);
    app.update(msg::CanvasReleased{});
    ASSERT_EQ(history_size(app), steps + 1);
    EXPECT_TRUE(app.active_tab().unsaved());
    app.update(msg::Undo{});
    EXPECT_FALSE(app.active_tab().unrecorded_change);
    EXPECT_FALSE(app.active_tab().unsaved()) << "undone back to the save";
}

namespace {

// A text layer "Box" whose mask hides some of the text and all around it; its id.
std::uint64_t masked_text(App& app) {
    auto& engine = app.active_tab().engine;
    const auto id =
        engine.create_text_layer("Box", "default", 30.0f, 100.0f, 80.0f, 0xFF000000u, 0.0f,
                                 mesk::protocol::TextAlignment::Left, mesk::protocol::TextOrientation::Horizontal, {});
    app.update(msg::AddLayerMask{id});
    const auto& layer = *std::ranges::find(engine.document.layers, id, &mesk::protocol::Layer::id);
    Pixels bytes(layer.mask->size(), 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i % 3 == 0 ? 0 : 255);
    engine.set_layer_mask(id, bytes, *layer.mask_bounds);
    engine.document.layers.back().mask_default_color = 0;
    app.update(msg::SelectLayer{id});
    return id;
}

const mesk::protocol::Layer& layer_of(App& app, std::size_t tab, std::uint64_t id) {
    const auto& layers = app.documents.at(tab).engine.document.layers;
    return *std::ranges::find(layers, id, &mesk::protocol::Layer::id);
}

mesk::protocol::MaskBounds moved_by(mesk::protocol::MaskBounds b, std::int32_t dx, std::int32_t dy) {
    return {b.top + dy, b.left + dx, b.bottom + dy, b.right + dx};
}

}  // namespace

// A drag of a text by the Move tool that ends without a release (another
// tool, an edit of the text, another or a new document, Undo) is the one step the
// release would have recorded: text and mask stay where the drag left them
// and one Undo puts both back. (The text and its mask stayed moved with no
// entry to take them back.)
TEST(TextMove, ADragCutShortIsOneStepWithItsMask) {
    struct Cut {
        std::string name;
        std::function<void(App&, std::uint64_t)> act;
    };
    const Cut cuts[] = {
        {"another tool", [](App& app, std::uint64_t) { app.update(msg::SelectTool{Tool{ToolKind::Brush}}); }},
        {"an edit of the text", [](App& app, std::uint64_t id) { app.update(msg::EditTextLayer{id}); }},
        {"another document", [](App& app, std::uint64_t) { app.update(msg::SwitchDocument{1}); }},
        {"a new document", [](App& app, std::uint64_t) { app.update(msg::NewDocument{32, 32}); }},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        App app = app_with_canvas(400, 300);
        app.update(msg::NewDocument{64, 64});
        app.update(msg::SwitchDocument{0});
        ASSERT_EQ(app.active_document, 0u);
        const auto id = masked_text(app);
        // The first document's text data (a new document moves the tabs).
        const auto text = [&] { return *app.documents[0].engine.text_layer_data(id); };
        const auto text_before = text();
        const auto mask_before = mesk::document::MaskState::of(layer_of(app, 0, id));
        const std::size_t steps = history_size(app);
        app.update(msg::SelectTool{Tool{ToolKind::Move}});
        press(app, 10.0f, 10.0f);
        drag(app, 40.0f, 30.0f);

        cut.act(app, id);
        EXPECT_FALSE(app.documents[0].text_box_drag);
        EXPECT_FALSE(app.documents[0].text_mask_at_press);
        app.update(msg::CanvasReleased{});
        app.update(msg::SwitchDocument{0});
        app.update(msg::SelectTool{Tool{ToolKind::Move}});
        EXPECT_EQ(text().x, 130.0f);
        EXPECT_EQ(layer_of(app, 0, id).mask_bounds, moved_by(*mask_before.bounds, 30, 20));
        ASSERT_EQ(history_size(app), steps + 1);
        EXPECT_EQ(last_entry(app), "Move Text");
        EXPECT_TRUE(app.active_tab().unsaved());
        app.update(msg::Undo{});
        EXPECT_EQ(text(), text_before);
        EXPECT_EQ(mesk::document::MaskState::of(layer_of(app, 0, id)), mask_before);
    }

    // Undo in the middle of the drag takes back the drag, and only it.
    App app = app_with_canvas(400, 300);
    const auto id = masked_text(app);
    auto& engine = app.active_tab().engine;
    const auto text_before = *engine.text_layer_data(id);
    const auto mask_before = mesk::document::MaskState::of(layer_of(app, 0, id));
    const std::size_t steps = history_size(app);
    app.update(msg::SelectTool{Tool{ToolKind::Move}});
    press(app, 10.0f, 10.0f);
    drag(app, 40.0f, 30.0f);
    app.update(msg::Undo{});
    EXPECT_EQ(*engine.text_layer_data(id), text_before);
    EXPECT_EQ(mesk::document::MaskState::of(layer_of(app, 0, id)), mask_before);
    EXPECT_EQ(history_size(app), steps + 1);
    app.update(msg::Redo{});
    EXPECT_EQ(engine.text_layer_data(id)->x, 130.0f);
    EXPECT_EQ(layer_of(app, 0, id).mask_bounds, moved_by(*mask_before.bounds, 30, 20));
}

// Moving the box of a text being edited takes its mask along; the edit's
// entry takes back both, and Cancel puts both back. (The mask stayed.)
TEST(TextBoxDrag, TheMaskFollowsTheBoxIntoTheEditsEntry) {
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "cancelled");
        App app = app_with_canvas(400, 300);
        const auto id = masked_text(app);
        auto& engine = app.active_tab().engine;
        const auto text_before = *engine.text_layer_data(id);
        const auto mask_before = mesk::document::MaskState::of(layer_of(app, 0, id));
        app.active_tab().mark_saved();
        const std::size_t steps = history_size(app);
        app.update(msg::SelectTool{Tool{ToolKind::Text}});
        app.update(msg::EditTextLayer{id});
        const TextBox box = box_of(app);
        const float cx = box.x + box.width / 2, cy = box.y + box.height / 2;
        // Two drags of the box: the mask follows each.
        press(app, cx, cy);
        drag(app, cx + 10.0f, cy + 5.0f);
        app.update(msg::CanvasReleased{});
        press(app, cx + 10.0f, cy + 5.0f);
        drag(app, cx + 30.0f, cy + 20.0f);
        EXPECT_EQ(layer_of(app, 0, id).mask_bounds, moved_by(*mask_before.bounds, 30, 20));
        app.update(msg::CanvasReleased{});
        EXPECT_EQ(layer_of(app, 0, id).mask_bounds, moved_by(*mask_before.bounds, 30, 20));
        EXPECT_EQ(layer_of(app, 0, id).mask, mask_before.mask);

        if (accept) app.update(msg::AcceptTextEdit{});
        else app.update(msg::CancelTextEdit{});
        if (!accept) {
            EXPECT_EQ(*engine.text_layer_data(id), text_before);
            EXPECT_EQ(mesk::document::MaskState::of(layer_of(app, 0, id)), mask_before);
            EXPECT_EQ(history_size(app), steps);
            EXPECT_FALSE(app.active_tab().unsaved());
            continue;
        }
        ASSERT_EQ(history_size(app), steps + 1);
        EXPECT_EQ(last_entry(app), "Edit Text");
        const auto mask_after = mesk::document::MaskState::of(layer_of(app, 0, id));
        app.update(msg::Undo{});
        EXPECT_EQ(*engine.text_layer_data(id), text_before);
        EXPECT_EQ(mesk::document::MaskState::of(layer_of(app, 0, id)), mask_before);
        EXPECT_FALSE(app.active_tab().unsaved());
        app.update(msg::Redo{});
        EXPECT_EQ(engine.text_layer_data(id)->x, 130.0f);
        EXPECT_EQ(mesk::document::MaskState::of(layer_of(app, 0, id)), mask_after);
    }
}
