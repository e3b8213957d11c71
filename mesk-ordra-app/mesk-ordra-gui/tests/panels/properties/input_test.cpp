// The Properties panel's input as the dock gathers it from the application.
#include "dispatch_fixture.hpp"
#include "panels/properties/input.hpp"

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
namespace properties = mesk::ordra_gui::panels::properties;

// Checks how properties::input gathers the panel's values from an App: the active layer, its
// shapes, a running drag, brush and tool settings, a colour and the inline text edit. Each test
// changes the state of a 64 by 32 canvas directly and then gathers. The layer's name and size come
// from the tab's cached rows, while its id and shapes come from the document, so the cache has to
// be refreshed after a layer is edited. The shapes are borrowed, so an input must not outlive the
// layer's list.
TEST(PropertiesInput, ActiveLayerShapesDragsAndLiveValues) {
    App app = test::app_with_canvas(64, 32);
    DocumentTab& tab = app.active_tab();
    auto& doc = tab.engine.document;
    auto& layer = doc.layers[doc.active_layer];
    layer.name = "Shapes";
    layer.layer_type = mesk::protocol::LayerType::Vector;
    mesk::protocol::layer_data::Vector vector;
    vector.shapes = {mesk::protocol::shape::Heart{}, mesk::protocol::shape::Rect{}};
    layer.data = mesk::protocol::LayerData{std::move(vector)};
    // Comes after the name, type and data are set; the rows would otherwise still describe the
    // layer as it was before.
    tab.panel_cache_refresh();
    tab.selected_shape = 1;
    tab.shape_drag = PointDrag{{10.7f, 5.0f}, {3.2f, 20.9f}};
    app.tool_state.brush_cyclic_speed = 3.0f;
    app.settings.tool_settings.spray_density = 321;
    app.primary_color = pack_rgba(1, 2, 3, 4);

    properties::Input in = properties::input(app);
    EXPECT_EQ(in.layer.id, layer.id);
    EXPECT_EQ(in.layer.name, "Shapes");
    EXPECT_EQ(in.layer.kind, mesk::protocol::LayerType::Vector);
    EXPECT_EQ(in.layer.width, 64u);
    EXPECT_EQ(in.layer.height, 32u);
    ASSERT_EQ(in.shapes.size(), 2u);
    EXPECT_EQ(in.shapes.data(), layer.data.shapes()->data());  // borrowed, not copied
    EXPECT_EQ(in.selected_shape, std::optional<std::size_t>(1));
    ASSERT_TRUE(in.shape_drag);
    // The corners lie 7.5 and 15.9 apart; the text drops the fractions and ignores the direction
    // of the drag.
    EXPECT_EQ(properties::drag_size_text(*in.shape_drag), "7\u00D715");
    EXPECT_FALSE(in.selection_drag);
    EXPECT_EQ(in.brush.cyclic_speed, 3.0f);
    EXPECT_EQ(in.settings.spray_density, 321u);
    EXPECT_EQ(in.primary_color, pack_rgba(1, 2, 3, 4));

    // A layer the cached rows do not list yet keeps its id for the controls
    // but shows the fallback summary.
    tab.layer_rows.clear();
    in = properties::input(app);
    EXPECT_EQ(in.layer.id, layer.id);
    EXPECT_EQ(in.layer.name, "\u2014");
    EXPECT_EQ(in.layer.width, 0u);

    // An active index past the list: no layer, id 0, no shapes.
    doc.active_layer = doc.layers.size();
    in = properties::input(app);
    EXPECT_EQ(in.layer.id, 0u);
    EXPECT_TRUE(in.shapes.empty());
}

// A running inline text edit reaches the text section with its values.
TEST(PropertiesInput, TheRunningTextEditIsPassedOn) {
    App app = test::app_with_canvas(64, 32);
    // Without a running edit the summary is absent, not filled with defaults.
    EXPECT_FALSE(properties::input(app).text_edit);
    InlineTextEdit edit;
    edit.new_layer_id = 7;
    edit.text = "Hello";
    edit.font = "Serif";
    edit.size = 48.0f;
    edit.angle = 15.0f;
    edit.color = pack_rgba(10, 20, 30, 255);
    edit.orientation = mesk::protocol::TextOrientation::Vertical;
    edit.alignment = mesk::protocol::TextAlignment::Justify;
    app.active_tab().text_edit = edit;
    const properties::Input in = properties::input(app);
    ASSERT_TRUE(in.text_edit);
    // The id of the layer being created arrives as live_layer; editing_layer stays empty because
    // no existing layer is being edited.
    EXPECT_EQ(in.text_edit->live_layer, std::optional<std::uint64_t>(7));
    EXPECT_FALSE(in.text_edit->editing_layer);
    EXPECT_EQ(in.text_edit->text, "Hello");
    EXPECT_EQ(in.text_edit->font, "Serif");
    EXPECT_EQ(in.text_edit->size, 48.0f);
    EXPECT_EQ(in.text_edit->angle, 15.0f);
    EXPECT_EQ(in.text_edit->color, pack_rgba(10, 20, 30, 255));
    // The enums arrive as plain numbers, Vertical as 1 and Justify as 3.
    EXPECT_EQ(in.text_edit->orientation, 1);
    EXPECT_EQ(in.text_edit->alignment, 3);
}
