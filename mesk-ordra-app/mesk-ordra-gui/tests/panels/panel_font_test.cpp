// The panels' texts follow the panel font size set in Preferences: the Layers
// panel's blend mode, opacity and effect lines, the Layer Styles list, the
// Tool Settings sliders and headings, the Properties panel's texts and
// sliders, the brush captions, the text tool's rows, the toolbar's sliders
// and fields of no size of their own stayed at the sizes made for the
// default text.
#include "../theme/drawn_texts.hpp"
#include "test_support.hpp"

#include "app/app.hpp"
#include "app/chrome_views.hpp"
#include "dialogs/filter_dialog_kind.hpp"
#include "dock/dock_area.hpp"
#include "dock/geometry.hpp"
#include "dock/panel_content.hpp"
#include "document/document_tab.hpp"
#include "messages/all.hpp"
#include "panels/geometry/input.hpp"
#include "panels/properties/input.hpp"
#include "panels/tool_settings/input.hpp"
#include "theme/shared_theme.hpp"
#include "toolbar/view.hpp"

#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/protocol/layer_style.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/layout_audit.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/user_interface.hpp>
#include <mesk/ui/value_slider.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>

namespace mesk::ordra_gui {
namespace {

// The smallest size a drawn text starting with `prefix` is drawn at, 0 when none is drawn.
float drawn_size(const std::vector<test::DrawnText>& texts, std::string_view prefix) {
    float least = 0.0f;
    for (const test::DrawnText& t : texts)
        if (t.content.starts_with(prefix)) least = least == 0.0f ? t.size : std::min(least, t.size);
    return least;
}

const ui::ValueSlider* find_slider(const std::vector<const ui::ValueSlider*>& sliders, std::string_view label) {
    const auto it = std::ranges::find(sliders, label, &ui::ValueSlider::label);
    return it == sliders.end() ? nullptr : *it;
}

TEST(PanelFontSize, LayersLayerStylesAndToolSettingsTextsFollowIt) {
    for (const float panel_font : {13.0f, 18.0f}) {
        SCOPED_TRACE(panel_font);
        App app = test::boot();
        app.dock = DockState::default_layout();
        app.settings.panel_font_size = panel_font;
        app.tool_state.tool = protocol::Tool{protocol::ToolKind::Brush};
        app.update(msg::WindowResized{1920, 1080});
        app.update(msg::MenuCommand{MenuAction::toggle_panel(PanelId::LayerStyles)});
        ASSERT_TRUE(app.dock.is_docked(PanelId::LayerStyles) || app.dock.is_floating(PanelId::LayerStyles));
        // A layer with a drop shadow: its effect line shows under it.
        protocol::style::DropShadow shadow;
        shadow.enabled = true;
        auto& engine = app.active_tab().engine;
        const auto id = engine.document.active_layer_id();
        ASSERT_TRUE(id);
        engine.set_layer_style(*id, shadow);
        app.invalidate_panels();
        app.refresh_marked();

        const ThemePalette p = current_theme_palette(app.theme);
        test::TextRecorder recorder(p.window_bg);
        ui::UserInterface ui({1920, 1080});
        ui.rebuild(app.view(), recorder);
        ui.draw(recorder, ui::DrawStyle{p.text}, ui::Cursor::unavailable());
        const auto& texts = recorder.texts;
        // Layers: the blend mode and the layer's name.
        EXPECT_FLOAT_EQ(drawn_size(texts, "Normal"), panel_font);
        EXPECT_GE(drawn_size(texts, "Background"), panel_font);
        // The Layer Styles list (and the effect line in Layers).
        EXPECT_FLOAT_EQ(drawn_size(texts, "Bevel & Emboss"), panel_font);
        EXPECT_FLOAT_EQ(drawn_size(texts, "Drop Shadow"), panel_font);
        // The sliders (drawn over their bar, which the recorder leaves out):
        // Layers' opacity and the Tool Settings brush sliders, in rows that
        // hold their text.
        const ui::Element view = app.view();
        const auto sliders = ui::find_all<ui::ValueSlider>(view);
        const auto layer_opacity = std::ranges::find_if(sliders, [](const ui::ValueSlider* s) {
            return s->message_for(0.5f).as<msg::SetLayerOpacity>() != nullptr;
        });
        ASSERT_NE(layer_opacity, sliders.end());
        for (const ui::ValueSlider* slider : {*layer_opacity, find_slider(sliders, "Hardness"),
                                              find_slider(sliders, "Stabilizer"), find_slider(sliders, "Flow")}) {
            ASSERT_NE(slider, nullptr);
            EXPECT_FLOAT_EQ(slider->style().text_size, panel_font) << slider->label();
            EXPECT_GE(slider->style().height, panel_font + 12.0f) << slider->label();
            // A long label is shortened before its text shrinks far under
            // the panel text: 12 px at the default text, scaled with it.
            EXPECT_GE(slider->style().min_text_size, 12.0f * panel_font / 13.0f - 0.01f) << slider->label();
        }
    }
}

// The texts a panel's view draws, laid out alone in a pane of that size.
std::vector<test::DrawnText> drawn_texts(const App& app, const ui::Element& panel, ui::Size pane) {
    const ThemePalette p = current_theme_palette(app.theme);
    test::TextRecorder recorder(p.window_bg);
    ui::UserInterface ui(pane);
    ui.rebuild(panel, recorder);
    ui.draw(recorder, ui::DrawStyle{p.text}, ui::Cursor::unavailable());
    return recorder.texts;
}

TEST(PanelFontSize, PropertiesTextsSlidersAndToolSettingsHeadingsFollowIt) {
    for (const float panel_font : {13.0f, 18.0f, 24.0f}) {
        App app = test::boot();
        app.settings.panel_font_size = panel_font;
        // The smallest texts, the swatch labels, stand two steps under the
        // small text size.
        const float least = app.settings.ui_metrics().small_text_size - 2.0f;
        for (std::uint8_t k = 0; k <= static_cast<std::uint8_t>(protocol::ToolKind::CustomShape); ++k) {
            const auto kind = static_cast<protocol::ToolKind>(k);
            SCOPED_TRACE("font " + std::to_string(int(panel_font)) + ", tool " + std::to_string(k));
            app.tool_state.tool = protocol::Tool{kind};
            const ui::Element properties = panels::properties::view({}, panels::properties::input(app));
            for (const ui::ValueSlider* slider : ui::find_all<ui::ValueSlider>(properties)) {
                EXPECT_FLOAT_EQ(slider->style().text_size, panel_font) << slider->label();
                EXPECT_GE(slider->style().height, panel_font + 12.0f) << slider->label();
            }
            // Every text but the heading's square mark follows the text size.
            for (const test::DrawnText& t : drawn_texts(app, properties, {320, 2400}))
                if (t.content != "\u25A0") EXPECT_GE(t.size, least) << t.content;
        }
        app.tool_state.tool = protocol::Tool{protocol::ToolKind::Brush};
        const auto settings =
            drawn_texts(app, panels::tool_settings::panel(app, current_theme_palette(app.theme)), {320, 2400});
        EXPECT_FLOAT_EQ(drawn_size(settings, "Brush Settings"), panel_font);
        EXPECT_FLOAT_EQ(drawn_size(settings, "Reset to Defaults"), panel_font);
    }
}

// The check boxes' and buttons' labels of every tool's settings stand at the
// panel text size, as the sliders' labels beside them do: they stayed at the
// toolkit's 16 px (13 px for the wet brushes' button) at the default text.
TEST(PanelFontSize, EveryToolSettingsCheckBoxAndButtonLabelFollowsIt) {
    const auto exact_sizes = [](const std::vector<test::DrawnText>& texts, std::string_view content) {
        std::vector<float> sizes;
        for (const test::DrawnText& t : texts)
            if (t.content == content) sizes.push_back(t.size);
        return sizes;
    };
    // The default and the largest panel text.
    for (const float panel_font : {13.0f, 16.0f}) {
        App app = test::boot();
        app.settings.panel_font_size = panel_font;
        const ThemePalette palette = current_theme_palette(app.theme);
        std::set<std::string> seen;
        for (std::uint8_t k = 0; k <= static_cast<std::uint8_t>(protocol::ToolKind::CustomShape); ++k) {
            SCOPED_TRACE("font " + std::to_string(int(panel_font)) + ", tool " + std::to_string(k));
            app.tool_state.tool = protocol::Tool{static_cast<protocol::ToolKind>(k)};
            // Oil paint shows the brush section's gated check boxes and its button.
            app.tool_state.brush_type =
                static_cast<BrushType>(brush_engine::brush_type_for_style(brush_engine::BrushStyle::Oil));
            const ui::Element panel = panels::tool_settings::panel(app, palette);
            // Wide enough that no label wraps into pieces.
            const auto texts = drawn_texts(app, panel, {1600, 3200});
            std::vector<std::string> labels;
            for (const ui::Checkbox* box : ui::find_all<ui::Checkbox>(panel)) labels.push_back(box->label());
            if (ui::find_button(panel, "Dry Layer Now")) labels.emplace_back("Dry Layer Now");
            for (const std::string& label : labels) {
                seen.insert(label);
                const auto sizes = exact_sizes(texts, label);
                ASSERT_FALSE(sizes.empty()) << label;
                for (const float size : sizes) EXPECT_FLOAT_EQ(size, panel_font) << label;
            }
        }
        // The brush, recolour, selection, vector and clone sections were all seen.
        for (const char* label :
             {"Speed Dynamics", "Cyclic Color", "Dry Layer Now", "Preserve alpha", "Anti-alias", "Fill", "Mirror X"})
            EXPECT_TRUE(seen.contains(label)) << label;
    }
}

TEST(PanelFontSize, BrushCaptionsTextToolRowsToolbarSlidersAndPlainControlsFollowIt) {
    for (const float panel_font : {13.0f, 18.0f, 24.0f}) {
        SCOPED_TRACE(panel_font);
        App app = test::boot();
        app.settings.panel_font_size = panel_font;
        const UiMetrics metrics = app.settings.ui_metrics();
        const ThemePalette palette = current_theme_palette(app.theme);
        const float scale = panel_font / 13.0f;
        const auto panel = [&](PanelId id) { return dock::panel_content(id, app, palette, metrics); };

        // The brush tiles' captions, 9 px at the default text, grow with it.
        const auto brushes = drawn_texts(app, panel(PanelId::Brushes), {320, 2400});
        ASSERT_FALSE(brushes.empty());
        EXPECT_FLOAT_EQ(drawn_size(brushes, "Round"), 9.0f * scale);

        // The text tool's rows: labels, fields, choices and the hint.
        app.tool_state.tool = protocol::Tool{protocol::ToolKind::Text};
        const float row = std::max(panel_font - 1.0f, 12.0f) - 1.0f;
        const auto text_tool = drawn_texts(app, panel(PanelId::ToolSettings), {320, 2400});
        for (const char* label : {"Font:", "Size:", "Angle:", "Color:", "Content:", "Align:", "Orient:", "Left",
                                  "Vertical", "Click canvas to place text or select a text layer"})
            EXPECT_FLOAT_EQ(drawn_size(text_tool, label), row) << label;

        // The Filters panel's Preview check box stands at the size of the
        // Apply and Reset buttons under it, a step under the panel text: it
        // stayed at the toolkit's 16 px.
        app.selected_filter = FilterDialogKind::GaussianBlur;
        app.filter_params = std::make_shared<nlohmann::json>(nlohmann::json::object());
        const auto filters = drawn_texts(app, panel(PanelId::Filters), {320, 2400});
        for (const char* label : {"Preview", "Apply", "Reset"})
            EXPECT_FLOAT_EQ(drawn_size(filters, label), panel_font - 1.0f) << label;

        // The toolbar's sliders, and the bar that holds them.
        const ui::Element bar = toolbar::view(
            toolbar::input_from(protocol::ToolKind::Brush, 10.0f, 1.0f, app.settings.tool_settings, palette, metrics));
        const auto sliders = ui::find_all<ui::ValueSlider>(bar);
        ASSERT_EQ(sliders.size(), 2u);
        for (const ui::ValueSlider* slider : sliders) {
            EXPECT_FLOAT_EQ(slider->style().text_size, panel_font) << slider->label();
            EXPECT_GE(slider->style().height, panel_font + 12.0f) << slider->label();
            EXPECT_GE(toolbar::bar_height(metrics), slider->style().height + 3.0f);
        }
        EXPECT_FLOAT_EQ(app.dock_chrome().toolbar_height, toolbar::bar_height(metrics));
    }
}

TEST(PanelFontSize, TheFiltersFormAndTheGeometryPanelFollowIt) {
    for (const float panel_font : {13.0f, 18.0f, 24.0f}) {
        SCOPED_TRACE(panel_font);
        App app = test::boot();
        app.settings.panel_font_size = panel_font;
        const UiMetrics metrics = app.settings.ui_metrics();
        const ThemePalette palette = current_theme_palette(app.theme);

        // The chosen filter's form: its sliders and heading, made for the
        // default panel text, grow with it.
        app.selected_filter = FilterDialogKind::GaussianBlur;
        app.filter_params = std::make_shared<nlohmann::json>(nlohmann::json::object());
        const ui::Element filters = dock::panel_content(PanelId::Filters, app, palette, metrics);
        const auto form_sliders = ui::find_all<ui::ValueSlider>(filters);
        ASSERT_FALSE(form_sliders.empty());
        for (const ui::ValueSlider* slider : form_sliders) {
            EXPECT_FLOAT_EQ(slider->style().text_size, panel_font) << slider->label();
            EXPECT_GE(slider->style().height, panel_font + 12.0f) << slider->label();
        }

        // The Geometry panel over a rectangle and a selected line named
        // "Outline": the shape rows, the name field, the section headers,
        // the line cap lists and the sliders.
        panels::geometry::Input in = panels::geometry::input(app);
        protocol::shape::Line line;
        line.name = "Outline";
        in.shapes = {protocol::shape::Rect{}, line};
        in.selected = 1;
        const ui::Element geometry = panels::geometry::view({}, in);
        const auto texts = drawn_texts(app, geometry, {320, 2400});
        for (const char* text : {"Outline", "Name", "Rect #1", "Size: ", "Union", "Shape A", "Start", "Round"})
            EXPECT_FLOAT_EQ(drawn_size(texts, text), panel_font) << text;
        for (const char* text : {"SHAPES", "GEOMETRY", "LINE CAPS"})
            EXPECT_FLOAT_EQ(drawn_size(texts, text), panel_font + 1.0f) << text;
        for (const ui::ValueSlider* slider : ui::find_all<ui::ValueSlider>(geometry))
            EXPECT_FLOAT_EQ(slider->style().text_size, panel_font) << slider->label();
        // Nothing of it leaves a pane of the Geometry panel's preferred width.
        static auto renderer = ui::make_measuring_renderer();
        const ui::Size pane{dock::panel_size_limits(PanelId::Geometry).width.preferred, 1200};
        ui::UserInterface laid(pane);
        laid.rebuild(geometry, *renderer);
        const auto faults = ui::audit_layout(laid.layout(), {0, 0, pane.width, pane.height});
        EXPECT_TRUE(faults.empty()) << ui::describe(faults);
    }
}

// The Script panel (title, gutter, run row, errors, reference), Layer
// Details and Custom Shapes (header, folder and tile captions), made for the
// default panel text, grow with it: every text at its default size scaled.
TEST(PanelFontSize, ScriptLayerDetailsAndCustomShapesFollowIt) {
    struct Shown {
        PanelId panel;
        std::vector<std::pair<const char*, float>> texts;  // a text's start and its size at the default text
    };
    const Shown panels[] = {
        {PanelId::Script,
         {{"MESK Script", 15.0f},
          {"  1", 12.0f},
          {"Clear", 13.0f},
          {"Ready", 13.0f},
          {"No errors", 12.0f},
          {"Command Reference", 15.0f},
          {"Layer:", 13.0f},
          {"layer Name", 12.0f}}},
        {PanelId::LayerDetails, {{"Name:", 13.0f}, {"Background", 13.0f}, {"Opacity:", 13.0f}}},
        {PanelId::CustomShapes, {{"Custom Shapes", 15.0f}, {"Refresh", 13.0f}, {"arrow", 13.0f}}},
    };
    for (const float panel_font : {13.0f, 18.0f, 24.0f}) {
        App app = test::boot();
        app.settings.panel_font_size = panel_font;
        app.active_tab().engine.custom_shapes.refresh();
        ASSERT_FALSE(app.active_tab().engine.custom_shapes.shapes.empty());
        const float scale = panel_font / 13.0f;
        for (const Shown& shown : panels) {
            SCOPED_TRACE(std::string(title(shown.panel)) + ", font " + std::to_string(int(panel_font)));
            const ui::Element panel =
                dock::panel_content(shown.panel, app, current_theme_palette(app.theme), app.settings.ui_metrics());
            const auto texts = drawn_texts(app, panel, {480.0f * scale, 2400});
            for (const auto& [text, size] : shown.texts) EXPECT_FLOAT_EQ(drawn_size(texts, text), size * scale) << text;
            for (const test::DrawnText& t : texts) EXPECT_GE(t.size, 12.0f * scale - 0.01f) << t.content;
            // And all of it fits the panel's pane at its least size, docked
            // alone, what it does not show reachable by scrolling.
            static auto renderer = ui::make_measuring_renderer();
            const auto limits = dock::panel_size_limits(shown.panel);
            const ui::Size pane{limits.width.min, limits.height.min};
            app.dock = DockState();
            app.dock.grid = DockState::Grid(shown.panel);
            app.dock.focus = app.dock.grid.layout().panes().front();
            ui::UserInterface laid(pane);
            laid.rebuild(chrome::dock_area(app, current_theme_palette(app.theme), chrome::ui_metrics(app)), *renderer);
            const auto faults = ui::audit_layout(laid.layout(), {0, 0, pane.width, pane.height});
            EXPECT_TRUE(faults.empty()) << ui::describe(faults);
        }
    }
}

}  // namespace
}  // namespace mesk::ordra_gui
