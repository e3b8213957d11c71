// The welcome card after the last document closed: the blank document kept
// behind it shows nowhere, and the panels' and canvas' messages leave it be.
#include "app/welcome.hpp"
#include "app/app.hpp"
#include "app/chrome_views.hpp"
#include "dock/panel_content.hpp"
#include "document/document_tab.hpp"
#include "document_state.hpp"
#include "layer_record.hpp"
#include "messages/canvas_view.hpp"
#include "messages/files.hpp"
#include "messages/history.hpp"
#include "messages/layers.hpp"
#include "messages/live_filters.hpp"
#include "messages/masks.hpp"
#include "messages/scripts.hpp"
#include "messages/selection.hpp"
#include "pressed_key.hpp"
#include "settings/ui_metrics.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/task.hpp>

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace mesk::ordra_gui {
namespace {

// The program as it starts, its untouched document then closed.
App welcome_card() {
    // App::create gets no picture path, so the program starts on a document of its own; only the
    // App of the returned pair is kept.
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    app.update(msg::CloseDocument{0});
    return app;
}

// Renders each view to plain text and searches it for strings taken from the hidden document. The
// last part makes a new image and expects the layer name and the size to appear, which shows that
// their absence over the card is not just a view that never prints them.
TEST(WelcomeCard, ThePanelsAndBarsShowNothingOfTheHiddenDocument) {
    App app = welcome_card();
    ASSERT_TRUE(app.show_welcome);
    ASSERT_FALSE(app.documents.empty()) << "a blank document stays behind the card";
    EXPECT_FALSE(document_shown(app));
    const ThemePalette palette = ThemePalette::for_preset(ThemePreset{0});
    const UiMetrics metrics = default_ui_metrics();
    const auto& doc = app.active_tab().engine.document;
    // Built from the document itself, so the test doesn't depend on the default size: 800 by 600
    // would give "800×600", with the multiplication sign and not the letter x.
    const std::string size = std::to_string(doc.width) + "\u00d7" + std::to_string(doc.height);

    const std::string status = ui::text_content(chrome::status_bar(app, palette, metrics));
    EXPECT_EQ(status.find(size), std::string::npos) << status;
    // A percent sign anywhere in the bar counts as a failure, so a zoom reading is caught whatever
    // its value.
    EXPECT_EQ(status.find('%'), std::string::npos) << status;
    EXPECT_EQ(status.find("Zoom"), std::string::npos) << status;
    const std::string title = ui::text_content(chrome::title_bar(app, palette, metrics));
    EXPECT_EQ(title.find(app.active_tab().name), std::string::npos) << title;
    for (const PanelId panel : {PanelId::Layers, PanelId::History, PanelId::Properties, PanelId::LayerDetails,
                                PanelId::LayerStyles, PanelId::Geometry}) {
        // The panel number goes into the failure text because the loop has no trace of its own.
        const std::string shown = ui::text_content(dock::panel_content(panel, app, palette, metrics));
        EXPECT_EQ(shown.find("Background"), std::string::npos) << int(panel) << ": " << shown;
        EXPECT_EQ(shown.find(size), std::string::npos) << int(panel) << ": " << shown;
    }

    // A new image shows its readings again.
    app.update(msg::NewDocument{});
    ASSERT_TRUE(document_shown(app));
    const std::string shown = ui::text_content(dock::panel_content(PanelId::Layers, app, palette, metrics));
    EXPECT_NE(shown.find("Background"), std::string::npos) << shown;
    // Looked up again: after NewDocument the active tab need not be the one that doc refers to.
    const auto& shown_doc = app.active_tab().engine.document;
    EXPECT_NE(ui::text_content(chrome::status_bar(app, palette, metrics))
                  .find(std::to_string(shown_doc.width) + "\u00d7" + std::to_string(shown_doc.height)),
              std::string::npos);
}

// One App takes all the messages in turn and is checked after each, so a failure belongs to the
// message named in the trace and not to an earlier one.
TEST(WelcomeCard, PanelAndCanvasMessagesLeaveTheHiddenDocumentAlone) {
    App app = welcome_card();
    ASSERT_TRUE(app.show_welcome);
    DocumentTab& tab = app.active_tab();
    // The id of a layer that exists: with an unknown id the layer messages could do nothing simply
    // for want of a target.
    const std::uint64_t background = tab.engine.document.layers.at(0).id;
    const auto records = test::layer_records(tab.engine);
    const float zoom = tab.zoom;
    const ui::Msg messages[] = {
        msg::AddLayer{},
        msg::SetLayerOpacity{background, 0.3f},
        msg::ToggleLayerVisibility{background},
        msg::SetLayerBlendMode{background, blend::BlendMode::Multiply},
        msg::AddLayerMask{background},
        msg::DeleteLayer{background},
        msg::SelectAll{},
        msg::ApplyFilter{},
        msg::RunScript{},
        msg::JumpToHistory{-1},
        msg::SetZoom{3.0f},
    };
    for (std::size_t i = 0; i < std::size(messages); ++i) {
        // The number is the position in the list, from 0: "message 4" is AddLayerMask.
        SCOPED_TRACE("message " + std::to_string(i));
        app.update(messages[i]);
        // Fetched after each update, so the checks read whichever document is active by then.
        DocumentTab& now = app.active_tab();
        EXPECT_TRUE(test::layer_records(now.engine) == records);
        // Zero, not just unchanged layers: a step that was recorded but altered nothing visible
        // would still count as an edit.
        EXPECT_EQ(now.engine.document.history.size(), 0u);
        EXPECT_FALSE(now.engine.document.selection_mask);
        EXPECT_EQ(now.zoom, zoom);
        EXPECT_FALSE(now.unsaved());
        EXPECT_TRUE(app.show_welcome);
    }
}

// The keys pressed through the listeners the card installs, in turn: the
// Crop tool chosen and Enter, the arrows and the document commands, with the
// Text tool too, all leave the blank document as it was; tools and dialogs
// that need no document work.
TEST(WelcomeCard, KeysLeaveTheHiddenDocumentAlone) {
    // Modifiers are bits and combine with |, so C | S means Control and Shift held together.
    constexpr std::uint32_t S = ui::Modifiers::Shift, C = ui::Modifiers::Control, A = ui::Modifiers::Alt;
    auto ch = [](const char* c) { return ui::Key::from_character(c); };
    auto named = [](ui::NamedKey k) { return ui::Key::from_named(k); };
    struct Case {
        const char* what;
        ui::Key key;
        std::uint32_t mods;
    };
    // The order matters, as the chosen tool carries over from one case to the next: Enter is tried
    // under Crop, Move and Text. No case after "Text tool" picks another tool, and the check after
    // the loop relies on that.
    const Case cases[] = {
        {"Crop tool", ch("c"), 0},
        {"Enter", named(ui::NamedKey::Enter), 0},
        {"Delete", named(ui::NamedKey::Delete), 0},
        {"undo", ch("z"), C},
        {"redo", ch("y"), C},
        {"select all", ch("a"), C},
        {"invert the selection", ch("i"), C | S},
        {"paste", ch("v"), C},
        {"paste as a layer", ch("v"), C | S},
        {"cut", ch("x"), C},
        {"save", ch("s"), C},
        {"fill", named(ui::NamedKey::F5), S},
        {"canvas size", ch("c"), C | A},
        {"zoom in", ch("="), C},
        {"actual size", ch("1"), C},
        {"left arrow", named(ui::NamedKey::ArrowLeft), 0},
        {"right arrow", named(ui::NamedKey::ArrowRight), 0},
        {"Move tool", ch("v"), 0},
        {"Enter with the Move tool", named(ui::NamedKey::Enter), 0},
        {"larger brush", ch("]"), 0},
        // The Text tool keeps the Command shortcuts: over the card they need
        // the same filter.
        {"Text tool", ch("t"), 0},
        {"Enter with the Text tool", named(ui::NamedKey::Enter), 0},
        {"select all with the Text tool", ch("a"), C},
        {"undo with the Text tool", ch("z"), C},
        {"paste with the Text tool", ch("v"), C},
        {"save with the Text tool", ch("s"), C},
        {"merge down with the Text tool", ch("e"), C},
        {"zoom in with the Text tool", ch("="), C},
    };
    App app = welcome_card();
    ASSERT_TRUE(app.show_welcome);
    // Taken once before the first key, so a small change can't build up unnoticed over several
    // cases.
    const test::DocumentState blank = test::state_of(app.active_tab());
    const float zoom = app.active_tab().zoom;
    const auto pan = app.active_tab().pan_offset;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A task is work still to be run, which comparing the document's state would not reveal;
        // so no key may return one.
        for (const ui::Task& task : test::press_key(app, c.key, c.mods)) EXPECT_TRUE(task.is_none());
        const DocumentTab& tab = app.active_tab();
        EXPECT_TRUE(test::state_of(tab) == blank);
        // The selection, crop, text edit and view are checked one by one beside the state
        // comparison, so a failure names what moved.
        EXPECT_FALSE(tab.selection_bounds);
        EXPECT_FALSE(tab.engine.document.selection_mask);
        // Choosing the Crop tool is allowed, but it must not put a crop frame on the hidden
        // canvas.
        EXPECT_FALSE(tab.crop.visible);
        EXPECT_FALSE(tab.text_edit);
        EXPECT_EQ(tab.zoom, zoom);
        EXPECT_EQ(tab.pan_offset, pan);
        // Also guards the keys for fill and canvas size, which must not leave a dialog open over
        // the card.
        EXPECT_EQ(app.open_dialog.kind, DialogKind::None);
        EXPECT_TRUE(app.show_welcome);
    }
    // Shows too that the key presses reach the program: the blank document stayed as it was though
    // the keys were handled, not because they were all dropped.
    EXPECT_EQ(app.tool_state.tool.kind, protocol::ToolKind::Text) << "tool keys work over the card";
    // Control+N needs no document, so here a dialog must open, unlike in the loop.
    test::press_key(app, ch("n"), C);
    EXPECT_EQ(app.open_dialog.kind, DialogKind::NewImage);
}

}  // namespace
}  // namespace mesk::ordra_gui
