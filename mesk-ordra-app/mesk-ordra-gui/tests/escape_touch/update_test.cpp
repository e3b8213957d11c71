// Escape closes the topmost open thing, one per press, in a fixed order;
// a finger feeds the shared pen state and a lifted one ends dock drags.
#include "../dispatch_fixture.hpp"

#include "messages/escape_touch.hpp"
#include "messages/text_edit.hpp"
#include "messages/viewer.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace shape = mesk::protocol::shape;

namespace {

constexpr std::uint32_t W = 64, H = 48;

std::uint64_t active_layer(App& app) { return *app.active_tab().engine.document.active_layer_id(); }

// An App whose viewer, when opened, lists a scratch folder.
struct EscapeKey : ::testing::Test {
    std::filesystem::path dir = scratch_dir("escape-key");
    App app = app_with_canvas(W, H);

    void SetUp() override { app.settings.viewer_last_dir = dir.string(); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void escape() { app.update(msg::EscapePressed{}); }
    void shift_escape() {
        app.update(msg::ModifiersChanged{kModShift});
        app.update(msg::EscapePressed{});
        app.update(msg::ModifiersChanged{0});
    }
};

// Every popup and the viewer open at once: each press closes exactly the
// next one in the fixed order and leaves the rest.
TEST_F(EscapeKey, ClosesOnePopupPerPressInTheFixedOrder) {
    const std::uint64_t id = active_layer(app);
    app.update(msg::OpenViewer{});
    app.update(msg::LayerRenameStart{id});
    app.adjustment_picker_target = id;
    app.layer_context_menu = LayerContextMenu{.layer_id = id};
    app.color_selector_target = {ColorPickerTarget::Foreground, 0};
    app.dock.flyout = PanelId::Layers;
    app.palette_query = "blur";
    app.open_menu = MenuId::File;
    app.open_submenu = 1;
    select_square(app);

    struct Open {
        const char* name;
        std::function<bool()> is_open;
    };
    const std::vector<Open> order{
        {"rename", [&] { return app.layer_rename.has_value(); }},
        {"adjustment picker", [&] { return app.adjustment_picker_target.has_value(); }},
        {"layer context menu", [&] { return app.layer_context_menu.has_value(); }},
        {"colour selector", [&] { return app.color_selector_target.first != ColorPickerTarget::None; }},
        {"fly-out", [&] { return app.dock.flyout.has_value(); }},
        {"search text", [&] { return !app.palette_query.empty(); }},
        {"menu", [&] { return app.open_menu.has_value() || app.open_submenu != kNoSubmenu; }},
        {"viewer", [&] { return app.viewer_open; }},
        {"selection", [&] { return app.active_tab().selection_bounds.has_value(); }},
    };
    for (const Open& o : order) ASSERT_TRUE(o.is_open()) << o.name;
    for (std::size_t press = 0; press < order.size(); ++press) {
        escape();
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i].is_open(), i > press) << "after press " << press + 1 << ": " << order[i].name;
    }
    EXPECT_EQ(selected_count(app), 0u);
    EXPECT_FALSE(app.viewer_open);
    escape();  // nothing left: a plain Escape keeps the editor
    EXPECT_FALSE(app.viewer_open);
    shift_escape();
    EXPECT_TRUE(app.viewer_open);
}

// Two things open at once: the first press takes the one the chain reaches
// first, the second press the other.
TEST_F(EscapeKey, TwoThingsOpenCloseInTurn) {
    struct Case {
        const char* name;
        std::function<void(App&)> open_both;
        std::function<bool(App&)> first_open, second_open;
    };
    const std::vector<Case> cases{
        {"rename, then search",
         [](App& a) {
             a.update(msg::LayerRenameStart{active_layer(a)});
             a.palette_open = true;
         },
         [](App& a) { return a.layer_rename.has_value(); }, [](App& a) { return a.palette_open; }},
        {"viewer, then selection",
         [](App& a) {
             select_square(a);
             a.update(msg::OpenViewer{});
         },
         [](App& a) { return a.viewer_open; }, [](App& a) { return a.active_tab().selection_bounds.has_value(); }},
        // A dialog lies over the document: it closes before anything in the
        // document is cancelled (a tone dialog works on the selection).
        {"About, then selection",
         [](App& a) {
             select_square(a);
             a.open_dialog = DialogKind::About;
         },
         [](App& a) { return a.open_dialog == DialogKind::About; },
         [](App& a) { return a.active_tab().selection_bounds.has_value(); }},
        {"Brightness / Contrast, then selection",
         [](App& a) {
             select_square(a);
             a.update(msg::OpenDialog{DialogKind::BrightnessContrast});
         },
         [](App& a) { return a.open_dialog == DialogKind::BrightnessContrast; },
         [](App& a) { return a.active_tab().selection_bounds.has_value(); }},
        {"About, then text edit",
         [](App& a) {
             a.update(msg::TextContentInput{"Hi"});
             a.open_dialog = DialogKind::About;
         },
         [](App& a) { return a.open_dialog == DialogKind::About; },
         [](App& a) { return a.active_tab().text_edit.has_value(); }},
        {"crop, then selection",
         [](App& a) {
             select_square(a);
             show_crop(a);
         },
         [](App& a) { return a.active_tab().crop.visible; },
         [](App& a) { return a.active_tab().selection_bounds.has_value(); }},
        {"shape edit, then selection",
         [](App& a) {
             a.active_tab().engine.add_vector_shape(shape::Rect{.x1 = 2, .y1 = 2, .x2 = 30, .y2 = 20});
             a.update(msg::SelectShape{0});
             select_square(a);
         },
         [](App& a) { return a.active_tab().selected_shape.has_value(); },
         [](App& a) { return a.active_tab().selection_bounds.has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App a = app_with_canvas(W, H);
        a.settings.viewer_last_dir = dir.string();
        c.open_both(a);
        ASSERT_TRUE(c.first_open(a));
        ASSERT_TRUE(c.second_open(a));
        a.update(msg::EscapePressed{});
        EXPECT_FALSE(c.first_open(a));
        EXPECT_TRUE(c.second_open(a));
        a.update(msg::EscapePressed{});
        EXPECT_FALSE(c.second_open(a));
        EXPECT_FALSE(a.viewer_open);
    }
}

// A floating box is cancelled: the lifted pixels go back where they were.
TEST_F(EscapeKey, CancelsAFloatingBoxBeforeTheSelection) {
    const Pixels before = layer_pixels(app);
    lift(app);
    ASSERT_TRUE(app.active_tab().transform);
    escape();
    EXPECT_FALSE(app.active_tab().transform);
    EXPECT_EQ(layer_pixels(app), before);
    EXPECT_TRUE(app.active_tab().selection_bounds);
    escape();
    EXPECT_FALSE(app.active_tab().selection_bounds);
}

// The adjustment-layer dialog owns the press before the document: Escape
// cancels the adjustment edit and leaves the transform being placed.
TEST_F(EscapeKey, AdjustmentDialogBeforeATransform) {
    lift(app);
    ASSERT_TRUE(app.active_tab().transform);
    app.update(msg::OpenAdjustmentPicker{active_layer(app)});
    app.update(msg::AddAdjustmentLayer{1});
    ASSERT_EQ(app.open_dialog, DialogKind::AdjustmentLayer);
    ASSERT_TRUE(app.active_tab().transform);
    escape();
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_FALSE(app.adjustment_session);
    EXPECT_TRUE(app.active_tab().transform);
}

// With nothing open, Escape pressed again and again leaves the editor shown;
// only Shift+Escape switches the viewer on, and any Escape switches it off.
TEST_F(EscapeKey, NothingOpenOnlyShiftEscapeSwitchesTheViewerOn) {
    for (int press = 0; press < 3; ++press) {
        EXPECT_TRUE(app.update(msg::EscapePressed{}).is_none());
        EXPECT_FALSE(app.viewer_open);
    }
    shift_escape();
    EXPECT_TRUE(app.viewer_open);
    EXPECT_EQ(app.viewer.current_dir, dir);
    escape();
    EXPECT_FALSE(app.viewer_open);
    // Shift+Escape with something open closes that first, as a plain press does.
    select_square(app);
    shift_escape();
    EXPECT_FALSE(app.active_tab().selection_bounds);
    EXPECT_FALSE(app.viewer_open);
}

TEST(TouchInput, AFingerPaintsLikeAPenAndItsLiftEndsDockDrags) {
    App app = app_with_canvas(W, H);
    EXPECT_TRUE(app.update(msg::TouchInput{30, 40, true}).entries().empty());
    {
        std::lock_guard lock(app.tablet_input->mutex);
        auto& pen = app.tablet_input->state;
        EXPECT_EQ(pen.position, (std::pair{30.0f, 40.0f}));
        EXPECT_TRUE(pen.contact);
        pen.pressure = 0.3f;
        pen.pressure_state = 2;
    }
    const auto sent = ready_message<msg::DockEndDrags>(app.update(msg::TouchInput{0, 0, false}));
    EXPECT_TRUE(sent);
    std::lock_guard lock(app.tablet_input->mutex);
    const auto& pen = app.tablet_input->state;
    EXPECT_FLOAT_EQ(pen.pressure, 1.0f);
    EXPECT_EQ(pen.pressure_state, 0);
    EXPECT_FALSE(pen.contact);
    EXPECT_EQ(pen.position, (std::pair{30.0f, 40.0f}));  // a lift keeps the position
}

}  // namespace
