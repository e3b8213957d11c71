// A star drawn with the Star tool, picked with VectorSelect and pulled by a
// corner: the Canvas panel shows the live shape with its handles and the
// action bar, whose buttons send the shape commands.
#include "test_support.hpp"

#include "panels/canvas/view.hpp"
#include "panels/canvas/input.hpp"
#include "ui_driver.hpp"
#include "view_pictures.hpp"

#include <mesk/ui/inspect.hpp>

using namespace mesk::ordra_gui;
using mesk::protocol::Tool;
using mesk::protocol::ToolKind;
namespace ui = mesk::ui;

TEST(CanvasPanelShapes, PictureOfASelectedStarWithItsActionBar) {
    App app = test::boot();
    app.primary_color = pack_rgba(30, 30, 120, 255);
    app.secondary_color = pack_rgba(250, 200, 40, 255);
    app.settings.tool_settings.vector_stroke_width = 4;
    app.tool_state.tool = Tool{ToolKind::VectorStar};
    app.update(msg::ShapeDragStart{200, 150});
    app.update(msg::ShapeDragUpdate{420, 360});
    app.update(msg::ShapeDragEnd{});

    app.tool_state.tool = Tool{ToolKind::VectorSelect};
    app.update(msg::VectorSelectPress{300, 250});
    app.update(msg::VectorSelectRelease{});
    app.update(msg::VectorSelectPress{420, 360});  // the bottom-right corner
    app.update(msg::VectorSelectDrag{480, 420});
    ASSERT_TRUE(app.active_tab().floating_shape);

    app.update(msg::CanvasViewportResized{900, 640});
    app.active_tab().render_composite_region();
    const ui::Element view = canvas::canvas_panel_view(canvas::panel_input(app));
    for (const char* label : {"Apply", "Cancel", "Flip H", "Flip V", "Delete"})
        EXPECT_TRUE(ui::find_button(view, label)) << label;
    EXPECT_TRUE(ui::find_button(view, "Flip H")->message()->as<msg::FlipShapeHorizontal>());
    EXPECT_TRUE(ui::find_button(view, "Apply")->message()->as<msg::ApplyShapeEdit>());

    test::UiDriver d({900, 664}, canvas::canvas_panel_view(canvas::panel_input(app)));
    d.move(480, 420);
    auto image = test::draw_view(d.ui, d.cursor, ui::Color::rgb(0.2f, 0.2f, 0.2f));
    test::write_rgba_png(image, "canvas_panel_selected_star");
    EXPECT_EQ(image.width, 900u);
}
