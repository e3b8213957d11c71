// Keys typed right after the Text tool's press, through the real run loop:
// the press and the keys come in one batch of window events, before the
// canvas has given the new text's editor the focus, and all of them land in
// the text, in order.
#include "dispatch_fixture.hpp"
#include "headless_window.hpp"

#include "app/app.hpp"
#include "dock/panel_id.hpp"
#include "document/document_tab.hpp"
#include "text/inline_edit.hpp"

#include <mesk/ui/runtime.hpp>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

// The middle of the canvas pane in the window, where the picture shows.
ui::Point canvas_middle(const App& app) {
    const ui::Rect area = app.dock_area();
    const auto rects = app.dock.pane_rects(app.dock.last_viewport.value_or(area.size()));
    const auto pane = app.dock.pane_of(PanelId::Canvas);
    EXPECT_TRUE(pane);
    const ui::Rect r = rects.at(*pane);
    return {area.x + r.x + r.width / 2, area.y + r.y + r.height / 2};
}

ui::keyboard::KeyPressed key(std::string character, std::string text, ui::Modifiers modifiers = {}) {
    return {ui::Key::from_character(std::move(character)), modifiers, std::move(text)};
}
ui::keyboard::KeyPressed named(ui::NamedKey k) { return {ui::Key::from_named(k), {}, {}}; }

std::string typed(const App& app) {
    const auto& edit = app.active_tab().text_edit;
    return edit ? edit->text : std::string("<no edit>");
}

TEST(TextTyping, KeysTypedWithThePressThatStartsATextAllReachIt) {
    App app = app_with_canvas(400, 300);
    app.update(msg::SelectTool{Tool{ToolKind::Text}});
    ui::ProgramAdapter<App> program(app);
    ui::Runtime runtime(program, headless_window({1280, 800}));
    runtime.process();
    const ui::Point at = canvas_middle(app);

    runtime.push_event(ui::mouse::CursorMoved{at});
    runtime.push_event(ui::mouse::ButtonPressed{ui::MouseButton::Left});
    runtime.push_event(ui::mouse::ButtonReleased{ui::MouseButton::Left});
    runtime.push_event(key("h", "H", ui::Modifiers{ui::Modifiers::Shift}));
    runtime.push_event(key("x", "x"));
    runtime.push_event(named(ui::NamedKey::Backspace));
    runtime.push_event(key("i", "i"));
    runtime.push_event(ui::input_method::Commit{"\u00e9"});
    runtime.process();
    ASSERT_TRUE(app.active_tab().text_edit) << "the press started no text";
    EXPECT_EQ(typed(app), "Hi\u00e9");

    // The next keys reach the text once each.
    runtime.push_event(key("!", "!"));
    runtime.process();
    EXPECT_EQ(typed(app), "Hi\u00e9!");

    // Enter among the keys ends the text there: it is kept, and the keys
    // after it type nothing into it.
    runtime.push_event(named(ui::NamedKey::Enter));
    runtime.push_event(key("z", "z"));
    runtime.process();
    EXPECT_FALSE(app.active_tab().text_edit);
    const auto data = app.active_tab().engine.text_layer_data(*app.active_tab().engine.document.active_layer_id());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text, "Hi\u00e9!");
}

}  // namespace
