// A press on a dialog also reaches the canvas below it (the tool overlay over
// the canvas keeps the canvas from telling what lies higher): while a modal
// dialog is open, no tool acts on it and no canvas menu opens.
#include "../test_support.hpp"

#include <functional>

using namespace mesk::ordra_gui;
using test::boot;
namespace ui = mesk::ui;

namespace {

TEST(ModalDialogs, APressOrRightPressUnderADialogLeavesTheDocumentAlone) {
    struct Case {
        std::string what;
        std::function<void(App&)> open;
        std::function<void(App&)> close;
    };
    const std::vector<Case> cases{
        {"New Image", [](App& a) { a.update(msg::OpenDialog{DialogKind::NewImage}); },
         [](App& a) { a.update(msg::CloseDialog{}); }},
        {"Preferences", [](App& a) { a.open_dialog = DialogKind::Preferences; },
         [](App& a) { a.update(msg::CloseDialog{}); }},
        {"Rename Layer",
         [](App& a) {
             a.layer_rename = LayerRename{"Background", a.active_tab().engine.document.active_layer_id().value_or(0),
                                          a.active_tab().serial};
         },
         [](App& a) { a.layer_rename.reset(); }},
        {"Dock Layout Profiles", [](App& a) { a.dock_profiles_open = true; },
         [](App& a) { a.dock_profiles_open = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App app = boot();
        ASSERT_EQ(app.tool_state.tool.kind, mesk::protocol::ToolKind::Brush);
        c.open(app);
        app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 120.0f, 80.0f, 0});
        EXPECT_FALSE(app.tool_state.stroke_active);
        app.update(msg::CanvasReleased{});
        app.update(msg::OpenCanvasContextMenu{120.0f, 80.0f, 400.0f, 300.0f});
        EXPECT_FALSE(app.canvas_context_menu);
        EXPECT_FALSE(app.active_tab().unsaved());
        // Once it is closed the same press strokes.
        c.close(app);
        app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 120.0f, 80.0f, 0});
        EXPECT_TRUE(app.tool_state.stroke_active);
        app.update(msg::CanvasReleased{});
        app.update(msg::OpenCanvasContextMenu{120.0f, 80.0f, 400.0f, 300.0f});
        EXPECT_TRUE(app.canvas_context_menu);
    }
}

}  // namespace
