// Panel views are tested as data: call the view with a small state and
// input, then look into the element tree.
#include "panels/layer_details/view.hpp"
#include "panels/panel_picture.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/scrollable.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::panels;
using mesk::protocol::LayerInfo;
namespace ui = mesk::ui;

namespace {

// Compares the text of the whole panel as one string, so the order of the properties and their
// wording are fixed together. A new or renamed property has to be added here too.
TEST(LayerDetailsView, ShowsTheActiveRowsProperties) {
    LayerInfo group;
    group.id = 7;
    group.name = "Group 1";
    group.layer_type = mesk::protocol::LayerType::Group;
    group.collapsed = true;
    LayerInfo shapes;
    shapes.id = 9;
    shapes.name = "Shapes";
    shapes.parent_id = 7;
    shapes.width = 800;
    shapes.height = 600;
    shapes.opacity = 0.5f;
    shapes.is_vector = true;
    shapes.vector_shape_count = 1;
    shapes.layer_type = mesk::protocol::LayerType::Vector;
    shapes.blend_mode = mesk::blend::BlendMode::ColorDodge;
    // The active layer is given by id, not by position: 9 picks the first row and 7 the second.
    const std::vector<LayerInfo> rows = {shapes, group};

    EXPECT_EQ(ui::text_content(layer_details::view({}, {rows, 9, {}})),
              "Name: Shapes ID: 9 Type: Vector Size: 800x600 Blend: ColorDodge Opacity: 50% Visible: Yes Locked: No "
              "Clip Mask: No Parent: Some(7) Effects: No Vector: 1 shapes Collapsed: No");
    // The text checks use a default palette; this call builds the view again with a real one to
    // draw the picture.
    test::write_panel_picture(layer_details::view({}, {rows, 9, ThemePalette::for_preset(ThemePreset::Photopea)}),
                              {240, 340}, "layer-details-panel");
    // The group has no parent and no vector shapes, which covers the None texts that the first row
    // cannot show.
    const std::string g = ui::text_content(layer_details::view({}, {rows, 7, {}}));
    EXPECT_NE(g.find("Type: Group"), std::string::npos);
    EXPECT_NE(g.find("Parent: None"), std::string::npos);
    EXPECT_NE(g.find("Vector: None"), std::string::npos);
    EXPECT_NE(g.find("Collapsed: Yes"), std::string::npos);
}

TEST(LayerDetailsView, ValueTexts) {
    struct Case {
        float opacity;
        const char* shown;
    };
    // 0.125 is exactly 12.5 percent and shows as 12, so a change to rounding halves up would give
    // 13 and fail. 0.135 shows as 14, and 0.004 is 0.4 percent, which drops to 0.
    for (const Case c : {Case{0.5f, "50%"}, {1.0f, "100%"}, {0.004f, "0%"}, {0.125f, "12%"}, {0.135f, "14%"}})
        EXPECT_EQ(layer_details::opacity_text(c.opacity), c.shown) << c.opacity;
    EXPECT_EQ(layer_details::parent_text(std::nullopt), "None");
    EXPECT_EQ(layer_details::parent_text(7), "Some(7)");
}

TEST(LayerDetailsView, NoActiveLayerInsideTheFrame) {
    const ThemePalette palette = ThemePalette::for_preset(ThemePreset::Photopea);
    // No rows and active id 0: the message must still sit inside the scrollable and the panel's
    // background.
    const ui::Element body = layer_details::view({}, {{}, 0, palette});
    EXPECT_EQ(ui::text_content(body), "No layer selected");
    EXPECT_EQ(ui::find_all<ui::Scrollable>(body).size(), 1u);
    // The outermost element itself must be the container, and the next line dereferences it.
    ASSERT_NE(body.as<ui::Container>(), nullptr);
    EXPECT_EQ(body.as<ui::Container>()->current_style().background, palette.panel_bg);
}

}  // namespace
