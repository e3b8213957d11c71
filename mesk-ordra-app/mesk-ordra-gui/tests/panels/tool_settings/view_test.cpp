// The Tool Settings panel and its sections as data: which section a tool
// shows, and what each control shows and sends.
#include "panels/tool_settings/clone/view.hpp"
#include "messages/all.hpp"
#include "panels/tool_settings/brush_section.hpp"
#include "panels/tool_settings/recolor_section.hpp"
#include "panels/tool_settings/sections.hpp"
#include "panels/tool_settings/view.hpp"
#include "panels/tool_settings/widgets.hpp"
#include "settings/app_settings.hpp"
#include "tools/tool_settings.hpp"
#include "tools/tool_state.hpp"

#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/value_slider.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace mesk::ordra_gui::panels::tool_settings {
namespace {

using protocol::Tool;
using protocol::ToolKind;

// The tests compare colours against this palette's accent and secondary text, so every section has
// to be built with it for those checks to mean anything.
const ThemePalette kPalette = ThemePalette::for_preset(std::uint8_t{0});

// Finds the first slider whose label matches exactly. The result refers into the tree of root, so
// root must live as long as the reference is used; a section built inside the call lasts to the
// end of that statement.
const ui::ValueSlider& slider(const ui::Element& root, std::string_view label) {
    for (const ui::ValueSlider* s : ui::find_all<ui::ValueSlider>(root))
        if (s->label() == label) return *s;
    // Records the failure without ending the test, so a wrong label is reported along with
    // whatever the later checks find.
    ADD_FAILURE() << "no slider " << label;
    // Static because it is returned by reference. Its range 0 to 1 and its message are arbitrary;
    // sent() on it fails as well, unless DryPaintLayer is the type asked for.
    static const ui::ValueSlider none("", 0, {0, 1}, 1, "", 0, {}, [](float) { return msg::DryPaintLayer{}; });
    return none;
}

// Unlike slider(), a label that isn't found gives null and records no failure, so the check is
// left to the caller.
const ui::Checkbox* checkbox(const ui::Element& root, std::string_view label) {
    for (const ui::Checkbox* c : ui::find_all<ui::Checkbox>(root))
        if (c->label() == label) return c;
    return nullptr;
}

// Asks the slider for the message it would send at value v and unpacks it as M. A message of
// another type records a failure and yields a default M, so M must be default constructible. The
// result is a copy, since out points into the local m.
template <class M>
M sent(const ui::ValueSlider& s, float v) {
    const ui::Msg m = s.message_for(v);
    const M* out = m.as<M>();
    EXPECT_TRUE(out) << s.label();
    return out ? *out : M{};
}

// Owns all the state the whole panel is built from. A test sets fields and calls build(), again
// after each change, since an element built earlier is not rebuilt by itself. The defaults mean no
// locked recolor source and no running text edit.
struct Panel {
    ToolState state = ToolState::create();
    ToolSettings settings;
    CloneStampPanelState clone;
    std::optional<PackedColor> locked;
    RunningTextEdit edit;
    // The edit object always exists; this decides whether the view gets its address or null, which
    // is how it learns that an edit is running.
    bool editing = false;

    ui::Element build() {
        return view({.tool_state = state,
                     .settings = settings,
                     .ui_font = {},
                     .primary_color = pack_rgba(1, 2, 3, 255),
                     .text_edit = editing ? &edit : nullptr,
                     .size_entry = "24",
                     .angle_entry = "0",
                     .clone_input = clone,
                     .recolor_locked_source = locked,
                     .font_names = {},
                     .palette = kPalette});
    }
};

TEST(ToolSettingsPanel, EachToolShowsItsSection) {
    // Several tools share a section, such as Pen and Eraser. Custom tools and tools without
    // options are listed too, because they must show the "No settings" text instead of an empty
    // panel.
    const std::pair<Tool, std::string_view> cases[] = {
        {{ToolKind::Pen}, "Brush Settings"},          {{ToolKind::Eraser}, "Brush Settings"},
        {{ToolKind::Spray}, "Spray Settings"},        {{ToolKind::Recolor}, "Recolor Settings"},
        {{ToolKind::FloodFill}, "Flood Fill Settings"}, {{ToolKind::VectorLine}, "Vector Settings"},
        {{ToolKind::VectorArrow4}, "Vector Settings"}, {{ToolKind::Text}, "Text Settings"},
        {{ToolKind::PolygonSelect}, "Selection Settings"}, {{ToolKind::SmartSelect}, "Magic Wand Settings"},
        {{ToolKind::Gradient}, "Gradient Settings"},  {{ToolKind::Move}, "Move Settings"},
        {{ToolKind::RedEyeRemoval}, "Red Eye Removal"}, {{ToolKind::SpotRemoval}, "Spot Removal"},
        {{ToolKind::CloneStamp}, "Object Removal"},   {Tool::custom(0), "No settings"},
        {Tool::custom(9), "No settings"},             {{ToolKind::Eyedropper}, "No settings"},
        {{ToolKind::VectorSelect}, "No settings"},    {{ToolKind::Crop}, "No settings"},
        {{ToolKind::SmartPatch}, "No settings"},      {{ToolKind::AiObjectRemoval}, "No settings"},
        {{ToolKind::VisionSelect}, "No settings"},
    };
    for (const auto& [tool, title] : cases) {
        Panel p;
        p.state.tool = tool;
        const ui::Element root = p.build();
        // The title is searched for in the text of the whole panel, so its position is not
        // checked. A failure prints just the first 60 characters.
        const std::string text = ui::text_content(root);
        EXPECT_NE(text.find(title), std::string::npos) << protocol::tool_name(tool) << ": " << text.substr(0, 60);
        // The reset button is expected even where there are no settings. The assert ends the test
        // when it is missing, because the next line dereferences it.
        const ui::Button* reset = ui::find_button(root, "Reset to Defaults");
        ASSERT_TRUE(reset);
        EXPECT_TRUE(reset->message()->as<msg::ResetToolSettings>());
    }
}

TEST(BrushSection, ChildrenFollowTheBrushType) {
    using brush_engine::BrushStyle;
    // The counts are direct children of the section, not widgets nested deeper, so adding or
    // removing a row changes them. Plain brushes have 15, wet ones 6 more, and Oil, FlatBrush and
    // Hairy another 4, which makes 25.
    const std::pair<BrushStyle, std::size_t> cases[] = {
        {BrushStyle::Round, 15}, {BrushStyle::Bitmap, 15}, {BrushStyle::Watercolor, 21}, {BrushStyle::WetPaint, 21},
        {BrushStyle::Blender, 21}, {BrushStyle::Oil, 25}, {BrushStyle::FlatBrush, 25}, {BrushStyle::Hairy, 25},
    };
    ToolState state = ToolState::create();
    const ToolSettings settings;
    for (const auto& [style, count] : cases) {
        state.brush_type = static_cast<BrushType>(brush_engine::brush_type_for_style(style));
        const ui::Element section = brush_settings_section(state, settings, kPalette);
        EXPECT_EQ(section.widget().child_elements().size(), count) << static_cast<int>(style);
    }
    // The default type is set directly, not through a style, and must give the same 15 children as
    // a plain brush.
    state.brush_type = BrushType::Default;
    EXPECT_EQ(brush_settings_section(state, settings, kPalette).widget().child_elements().size(), 15u);

    // Impasto before wet paint, the button closing the wet group.
    state.brush_type = static_cast<BrushType>(brush_engine::brush_type_for_style(BrushStyle::Oil));
    const ui::Element oil = brush_settings_section(state, settings, kPalette);
    std::vector<std::string> labels;
    for (const ui::ValueSlider* v : ui::find_all<ui::ValueSlider>(oil)) labels.push_back(v->label());
    // Position of a slider in tree order. A label that isn't found gives labels.size(), so when
    // both labels of a pair are missing the check still fails, as n is not n + 1.
    const auto at = [&](std::string_view l) { return std::ranges::find(labels, l) - labels.begin(); };
    // One apart means the next slider, whatever other widgets lie between, since the list holds
    // sliders alone.
    EXPECT_EQ(at("Wetness Deposit"), at("Impasto Altitude") + 1);
    EXPECT_EQ(at("Paint Thickness"), at("Color Mix") + 1);
    EXPECT_TRUE(ui::find_button(oil, "Dry Layer Now")->message()->as<msg::DryPaintLayer>());
}

// The lines saying why a control is disabled grow with the panel text: they
// stayed at 11 px beside sliders drawn at 18.
TEST(BrushSection, ReasonLinesFollowThePanelText) {
    ToolState state = ToolState::create();
    state.brush_type = static_cast<BrushType>(brush_engine::brush_type_for_style(brush_engine::BrushStyle::WetPaint));
    const ToolSettings settings;
    AppSettings large;
    large.panel_font_size = 18;
    // Each pair is the metrics and the size expected with them: 11 by default, and 16 when the
    // panel font is 18, so the lines grow but stay below the panel text.
    for (const auto& [metrics, size] : {std::pair{default_ui_metrics(), 11.0f}, std::pair{large.ui_metrics(), 16.0f}}) {
        std::size_t reasons = 0;
        for (const ui::Text* t : ui::find_all<ui::Text>(brush_settings_section(state, settings, kPalette, metrics)))
            if (t->text_color() == kPalette.text_secondary) {
                // A line with no size of its own counts as 0 and fails here instead of being
                // passed over.
                EXPECT_FLOAT_EQ(t->text_size().value_or(0.0f), size) << t->content();
                ++reasons;
            }
        // Without this the test would pass when no line had the secondary colour, having compared
        // nothing.
        EXPECT_GT(reasons, 0u);
    }
}

TEST(BrushSection, ControlsShowAndSendTheirValues) {
    ToolState state = ToolState::create();
    ToolSettings settings;
    // Opacity is stored as a fraction, and the cyclic speed of 0 lies below what its slider can
    // show, so both must be converted for display.
    state.brush.opacity = 0.5f;
    state.brush_cyclic_speed = 0.0f;
    settings.brush_stabilizer_samples = 7;
    settings.brush_velocity_pressure = true;
    const ui::Element s = brush_settings_section(state, settings, kPalette);

    EXPECT_FLOAT_EQ(slider(s, "Opacity").value(), 50.0f);
    // The slider works in percent and the message in fractions: 75.3 is sent as 0.753, with no
    // rounding to whole percent.
    EXPECT_FLOAT_EQ(sent<msg::SetBrushOpacity>(slider(s, "Opacity"), 75.3f).value, 75.3f / 100.0f);
    EXPECT_FLOAT_EQ(slider(s, "Stabilizer").value(), 7.0f);
    // Sample counts are rounded to the nearest, 12.5 to 13 and 12.4 to 12, whereas the spray
    // density further down is cut off.
    EXPECT_EQ(sent<msg::SetBrushStabilizerSamples>(slider(s, "Stabilizer"), 12.5f).value, 13);
    EXPECT_EQ(sent<msg::SetBrushStabilizerSamples>(slider(s, "Stabilizer"), 12.4f).value, 12);
    // The stored 0 is shown as 0.01, the low end of the slider. A logarithmic range needs a start
    // above zero.
    EXPECT_FLOAT_EQ(slider(s, "Cyclic Speed").value(), 0.01f);
    EXPECT_TRUE(slider(s, "Size").logarithmic());
    EXPECT_TRUE(slider(s, "Spacing").logarithmic());
    EXPECT_FALSE(slider(s, "Flow").logarithmic());
    EXPECT_FLOAT_EQ(sent<msg::SetBrushSpacing>(slider(s, "Spacing"), 1.0f).value, 0.01f);
    EXPECT_FLOAT_EQ(sent<msg::SetToolSize>(slider(s, "Size"), 33.0f).size, 33.0f);
    const ui::Checkbox* speed = checkbox(s, "Speed Dynamics");
    ASSERT_TRUE(speed);
    // A checkbox sends the value it would change to, not the one it has: the setting is on, so the
    // message carries false.
    EXPECT_FALSE(speed->toggle_message()->as<msg::SetBrushVelocityPressure>()->value);

    // The other end of the range: 7 is shown as 5. The section is built again to pick up the new
    // state.
    state.brush_cyclic_speed = 7.0f;
    EXPECT_FLOAT_EQ(slider(brush_settings_section(state, settings, kPalette), "Cyclic Speed").value(), 5.0f);
}

TEST(RecolorSection, DefaultsLockedSourceAndSampleSize) {
    ToolSettings settings;
    ui::Element s = recolor_settings_section(settings, std::nullopt, kPalette);
    // Direct children with no source locked, so a new row in this section changes the number.
    EXPECT_EQ(s.widget().child_elements().size(), 17u);
    EXPECT_FLOAT_EQ(slider(s, "Size").value(), 40.0f);
    EXPECT_FLOAT_EQ(slider(s, "Opacity").value(), 100.0f);
    EXPECT_NEAR(slider(s, "Hardness").value(), 45.0f, 1e-4);
    EXPECT_NEAR(slider(s, "Tolerance").value(), 59.5f, 1e-4);
    EXPECT_FLOAT_EQ(sent<msg::SetRecolorTolerance>(slider(s, "Tolerance"), 37.5f).value, 0.375f);
    // A choice button counts as selected when its background is the accent colour. The button is
    // dereferenced unchecked, so the label must exist.
    const auto selected = [&](const ui::Element& root, std::string_view label) {
        return ui::find_button(root, label)->style_for(ui::ButtonStatus::Active).background == kPalette.accent;
    };
    EXPECT_TRUE(selected(s, "3x3"));
    EXPECT_FALSE(selected(s, "5x5"));
    EXPECT_TRUE(selected(s, "Brush Mode"));
    EXPECT_EQ(ui::find_button(s, "9x9")->message()->as<msg::SetRecolorSampleSize>()->value, 9u);
    // The label includes the current sample size, so the slider has to be looked up under another
    // name once the setting changes.
    const ui::ValueSlider& custom = slider(s, "Custom sample (3x3)");
    EXPECT_TRUE(custom.logarithmic());
    // An even size is sent as it is: 4 stays 4 and is not moved to the odd sizes of the buttons.
    EXPECT_EQ(sent<msg::SetRecolorSampleSize>(custom, 4.0f).value, 4u);
    EXPECT_TRUE(checkbox(s, "Preserve alpha")->is_checked());
    EXPECT_FALSE(checkbox(s, "1-time sample (Ctrl+Click to sample)")->is_checked());
    EXPECT_NE(ui::text_content(s).find("Source: automatic first click sampling"), std::string::npos);

    settings.recolor_sample_size = 5;
    s = recolor_settings_section(settings, pack_rgba(255, 128, 0, 255), kPalette);
    // The result is unused on purpose: the lookup itself fails the test if the label did not
    // follow the setting to 5.
    slider(s, "Custom sample (5x5)");
    EXPECT_TRUE(selected(s, "5x5"));
    EXPECT_NE(ui::text_content(s).find("Locked source"), std::string::npos);
    // The packed colour is shown in hex, 255, 128, 0 becoming FF, 80, 00.
    EXPECT_NE(ui::text_content(s).find("#FF8000"), std::string::npos);
    EXPECT_TRUE(ui::find_button(s, "Clear")->message()->as<msg::ClearRecolorSource>());
    // No button stands for 7, so none of the four may be lit.
    settings.recolor_sample_size = 7;
    s = recolor_settings_section(settings, std::nullopt, kPalette);
    for (auto label : {"1x1", "3x3", "5x5", "9x9"}) EXPECT_FALSE(selected(s, label)) << label;
}

// Each step adds a state and leaves the earlier ones set, which proves the order: a message wins
// over picking, picking over the source, and the source over the "No source selected" text.
TEST(CloneSection, StatusPrecedenceAndVariationSlider) {
    CloneStampPanelState s;
    // Builds the section anew on each call, so it sees every change to s. The status is taken as
    // the third text in tree order, so a text added before it shifts the index.
    auto status = [&] { return ui::find_all<ui::Text>(clone_stamp_settings_section(s, kPalette)).at(2)->content(); };
    EXPECT_EQ(status(), "No source selected");
    const ui::Element none = clone_stamp_settings_section(s, kPalette);
    EXPECT_TRUE(ui::find_button(none, "Choose Source")->message()->as<msg::ChooseCloneSource>());
    EXPECT_TRUE(ui::find_button(none, "Clear Source")->message()->as<msg::ClearCloneSource>());
    EXPECT_FALSE(ui::text_content(none).find("Variation:") != std::string::npos);

    s.source = std::pair{12.4f, 30.6f};
    // Coordinates are rounded to the nearest pixel for display: 12.4 becomes 12 and 30.6 becomes
    // 31.
    EXPECT_EQ(status(), "Source: 12, 31 (Merged Visible)");
    s.picking_source = true;
    EXPECT_EQ(status(), "Select a source on the canvas");
    const ui::Element armed = clone_stamp_settings_section(s, kPalette);
    EXPECT_TRUE(ui::find_button(armed, "Reselect Source"));
    s.message = "Source point is outside the canvas";
    EXPECT_EQ(status(), "Source point is outside the canvas");

    s.color_variation = true;
    s.color_variation_amount = 0.25f;
    s.snapshot_on_ctrl_alt_only = true;
    const ui::Element varied = clone_stamp_settings_section(s, kPalette);
    // The variation is shown and sent as the stored fraction, without the percent conversion of
    // the brush opacity.
    EXPECT_FLOAT_EQ(slider(varied, "Variation").value(), 0.25f);
    EXPECT_FLOAT_EQ(sent<msg::SetCloneColorVariationAmount>(slider(varied, "Variation"), 0.4f).value, 0.4f);
    EXPECT_TRUE(slider(varied, "Size").logarithmic());
    EXPECT_NE(ui::text_content(varied).find("The frozen source updates only when Ctrl+Alt is pressed."),
              std::string::npos);
    EXPECT_FALSE(checkbox(varied, "Color Variation")->toggle_message()->as<msg::SetCloneColorVariation>()->value);
}

TEST(OtherSections, ShowAndSendTheirValues) {
    ToolState state = ToolState::create();
    ToolSettings settings;
    state.brush_cyclic_speed = 0.0f;
    const ui::Element spray = spray_section(state, settings, kPalette);
    // The fraction is dropped: 10.7 is sent as 10, where rounding would give 11.
    EXPECT_EQ(sent<msg::SetSprayDensity>(slider(spray, "Density"), 10.7f).value, 10u);
    EXPECT_FLOAT_EQ(slider(spray, "Density").value(), 80.0f);
    EXPECT_FLOAT_EQ(slider(spray, "Cyclic Speed").value(), 0.01f);
    EXPECT_FLOAT_EQ(sent<msg::SetToolSize>(slider(spray, "Size"), 55.0f).size, 55.0f);
    EXPECT_TRUE(slider(spray, "Particle Size").logarithmic());

    settings.red_eye_opacity = 0.5f;
    settings.red_eye_size = settings.spot_size = 350.0f;  // as the [ ] keys can make them
    const ui::Element red_eye = red_eye_section(settings, kPalette);
    // A size set by the keys is shown as stored, not pulled into a range as the cyclic speed is,
    // so the panel agrees with the tool.
    EXPECT_EQ(slider(red_eye, "Size").value(), 350.0f);
    EXPECT_EQ(slider(spot_removal_section(settings, kPalette), "Size").value(), 350.0f);
    EXPECT_EQ(slider(red_eye, "Opacity").unit(), "%");
    // This slider keeps the fraction as its value and turns it into percent just for the text: 0.5
    // reads "50%", while a move to 0.2 sends 0.2, not 0.002.
    EXPECT_NE(slider(red_eye, "Opacity").value_text().find("50%"), std::string::npos)
        << slider(red_eye, "Opacity").value_text();
    EXPECT_FLOAT_EQ(sent<msg::SetRedEyeOpacity>(slider(red_eye, "Opacity"), 0.2f).value, 0.2f);
    EXPECT_TRUE(slider(red_eye, "Tolerance").logarithmic());

    const ui::Element wand = magic_wand_section(settings, kPalette);
    // Cut off, not rounded: 31.9 gives 31.
    EXPECT_EQ(sent<msg::SetMagicWandTolerance>(slider(wand, "Tolerance"), 31.9f).value, 31);
    const ui::Element fill = flood_fill_section(settings, kPalette);
    // The message is limited as well as converted, so 300 is sent as 255.
    EXPECT_EQ(sent<msg::SetFloodFillTolerance>(slider(fill, "Tolerance"), 300.0f).value, 255);

    // Rectangle, star and polygon have one child more than line and heart; for the star the
    // section includes the Points slider checked below.
    const std::pair<ToolKind, std::size_t> vector_children[] = {
        {ToolKind::VectorLine, 4}, {ToolKind::VectorRect, 5}, {ToolKind::VectorStar, 5}, {ToolKind::VectorPolygon, 5},
        {ToolKind::VectorHeart, 4}};
    for (const auto& [kind, count] : vector_children)
        EXPECT_EQ(vector_section(Tool{kind}, settings, kPalette).widget().child_elements().size(), count);
    const ui::Element star = vector_section(Tool{ToolKind::VectorStar}, settings, kPalette);
    EXPECT_FLOAT_EQ(slider(star, "Points").value(), 5.0f);
    EXPECT_EQ(sent<msg::SetVectorPoints>(slider(star, "Points"), 7.9f).value, 7u);

    settings.gradient_type = 2;
    const ui::Element gradient = gradient_section(settings, kPalette);
    EXPECT_EQ(ui::find_all<ui::Text>(gradient).back()->content(), "Linear");
    EXPECT_EQ(ui::find_button(gradient, "Radial")->message()->as<msg::SetGradientType>()->value, 1u);
    EXPECT_FLOAT_EQ(sent<msg::SetGradientOpacity>(slider(gradient, "Opacity"), 40.0f).value, 0.4f);

    EXPECT_TRUE(checkbox(move_section(settings, kPalette, default_ui_metrics()), "Apply to New Layer")->is_checked());
}

TEST(SliderRules, LogarithmicRanges) {
    // A range starting at 0 stays linear, as zero has no logarithm. Otherwise the ratio of the
    // ends matters: 1 to 20 is a factor of 20 and logarithmic, 3 to 20 is less than 7 and linear.
    const std::tuple<float, float, bool> cases[] = {{1, 500, true},  {1, 20, true},   {10, 1000, true}, {0.01f, 5, true},
                                                    {0, 100, false}, {0, 250, false}, {3, 20, false},   {0, 1, false}};
    for (const auto& [lo, hi, log] : cases) EXPECT_EQ(logarithmic_range(lo, hi), log) << lo << ".." << hi;
}

TEST(TextSection, WithAndWithoutARunningEdit) {
    Panel p;
    p.state.tool = Tool{ToolKind::Text};
    ui::Element root = p.build();
    // The last text input is the one for the edited text, and it is empty while no edit runs.
    EXPECT_EQ(ui::find_all<ui::TextInput>(root).back()->value(), "");
    EXPECT_NE(ui::text_content(root).find("Click canvas to place text or select a text layer"), std::string::npos);
    const auto on = [&](const ui::Element& r, std::string_view label) {
        return ui::find_button(r, label)->style_for(ui::ButtonStatus::Active).background == kPalette.accent;
    };
    EXPECT_TRUE(on(root, "Left"));
    EXPECT_TRUE(on(root, "Horizontal"));
    EXPECT_FALSE(ui::find_button(root, "Accept"));

    // From here the view is given the edit, so the controls must follow its fields: alignment 3
    // lights Justify and orientation 1 lights Vertical, in place of the Left and Horizontal seen
    // before.
    p.editing = true;
    p.edit.text = "Hello";
    p.edit.alignment = 3;
    p.edit.orientation = 1;
    root = p.build();
    EXPECT_EQ(ui::find_all<ui::TextInput>(root).back()->value(), "Hello");
    EXPECT_TRUE(on(root, "Justify"));
    EXPECT_TRUE(on(root, "Vertical"));
    EXPECT_FALSE(on(root, "Left"));
    EXPECT_TRUE(ui::find_button(root, "Accept")->message()->as<msg::AcceptTextEdit>());
    EXPECT_TRUE(ui::find_button(root, "Cancel")->message()->as<msg::CancelTextEdit>());
    // The hint must go once an edit runs, when Accept and Cancel take over.
    EXPECT_EQ(ui::text_content(root).find("Click canvas"), std::string::npos);
    // The anchor grid marks the stored origin.
    EXPECT_EQ(ui::find_button(root, "●")->message()->as<msg::SetTextOrigin>()->origin, TextOrigin::TopLeft);
}

}  // namespace
}  // namespace mesk::ordra_gui::panels::tool_settings
