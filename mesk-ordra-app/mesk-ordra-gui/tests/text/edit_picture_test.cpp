// A picture of the Canvas panel while a text is typed on it: the text layer
// rendered live, its box with handles and the editor at the text.
#include "test_support.hpp"

#include "panels/canvas/view.hpp"
#include "panels/canvas/input.hpp"
#include "ui_driver.hpp"
#include "view_pictures.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/text_editor.hpp>

#include <chrono>

using namespace mesk::ordra_gui;
using mesk::protocol::Tool;
using mesk::protocol::ToolKind;
namespace ui = mesk::ui;

TEST(TextEditPicture, CanvasPanelWithARunningTextEdit) {
    App app = test::boot();
    app.update(msg::SelectTool{Tool{ToolKind::Text}});
    app.update(msg::SetTextSize{64.0f});
    app.primary_color = pack_rgba(30, 60, 200, 255);
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 120.0f, 160.0f, 0});
    app.update(msg::InlineTextEditorAction{ui::EditorAction::Insert{"Hello MESK"}});
    app.update(msg::SetTextAngle{-12.0f});
    DocumentTab& tab = app.active_tab();
    ASSERT_TRUE(tab.text_edit);
    app.update(msg::CanvasViewportResized{900, 640});
    tab.render_composite_region();
    const auto input = canvas::panel_input(app);
    // The editor lies over the canvas at the text while the edit runs.
    ASSERT_TRUE(input.inline_editor);
    const ui::Element view = canvas::canvas_panel_view(input);
    EXPECT_EQ(ui::find_all<ui::TextEditor>(view).size(), 1u);
    test::UiDriver d({900, 664}, canvas::canvas_panel_view(canvas::panel_input(app)));
    auto image = test::draw_view(d.ui, d.cursor, ui::Color::rgb(0.2f, 0.2f, 0.2f));
    test::write_rgba_png(image, "canvas_panel_text_edit");
    EXPECT_EQ(image.width, 900u);
}
