// The Layer Styles panel, the Layer Style dialog and the effect editor as data, with pictures.
#include "dialogs/dialog_picture.hpp"
#include "view_finders.hpp"
#include "panels/panel_picture.hpp"
#include "dialogs/layer_style/view.hpp"
#include "panels/layer_styles/effect_editor.hpp"
#include "messages/colour_picker.hpp"
#include "messages/layer_styles.hpp"
#include "panels/layer_styles/view.hpp"
#include "settings/ui_metrics.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/value_slider.hpp>

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;
namespace st = mesk::protocol::style;
using mesk::protocol::LayerStyle;

namespace {

// Preset 0 colours the views in every test here, the editor as well as the panel and the dialog.
ThemePalette palette() { return ThemePalette::for_preset(std::uint8_t{0}); }

// An empty list stands for a layer without styles, and the editor then falls back to the defaults
// of the kind. The finders return pointers into this tree, so a caller that keeps such a pointer
// must keep the element too.
ui::Element editor(std::size_t kind, const std::vector<LayerStyle>& list) {
    return layer_styles::effect_editor(kind, list, palette(), default_ui_metrics());
}

using mesk::ordra_gui::test::slider;
using mesk::ordra_gui::test::slider_labels;

// The pick list shown after a label text, by its shown text.
std::string shown(const ui::PickList& p) {
    // With nothing selected this gives an empty string. A stored text that matches no option has
    // to be read from placeholder() instead.
    return p.selected() ? p.options()[*p.selected()] : std::string();
}

// Gives null when no button has the label, which is how the tests below check that a swatch is
// absent.
const ui::Button* swatch(const ui::Element& v, std::string_view label) { return ui::find_button(v, label); }

}  // namespace

TEST(EffectEditor, NoKindShowsOnlyThePrompt) {
    // Kinds run from 0 to 9, so 10 is the first number that names none.
    const ui::Element v = editor(10, {});
    EXPECT_EQ(ui::text_content(v), "Select a style from the list");
}

TEST(EffectEditor, EachKindShowsItsOwnSlidersWithTheirDefaults) {
    // Each row pairs a kind's number with its slider labels in the order they stand in the editor;
    // a changed order fails as much as a missing slider. Kinds 1 and 3 have no row.
    const std::vector<std::pair<std::size_t, std::vector<std::string>>> cases = {
        {0, {"Opacity", "Angle", "Distance", "Spread", "Size"}},
        {2, {"Opacity", "Spread", "Size"}},
        {5, {"Opacity", "Angle", "Distance", "Size"}},
        {6, {"Opacity"}},
        {7, {"Opacity", "Angle", "Scale"}},
        {8, {"Opacity", "Scale"}},
        {9, {"Opacity", "Size"}},
        {4, {"Opacity", "Hl Opacity", "Sh Opacity", "Depth", "Size", "Angle", "Altitude", "Soften"}},
    };
    for (const auto& [kind, labels] : cases) EXPECT_EQ(slider_labels(editor(kind, {})), labels) << kind;

    // A layer without Satin: "Normal" is not even offered (Satin has no mode), 1.0, black, 120, 11, 14.
    const ui::Element satin = editor(5, {});
    EXPECT_TRUE(ui::find_all<ui::PickList>(satin).empty());
    EXPECT_EQ(slider(satin, "Opacity")->value(), 1.0f);
    EXPECT_EQ(slider(satin, "Angle")->value(), 120.0f);
    EXPECT_EQ(slider(satin, "Distance")->value(), 11.0f);
    EXPECT_EQ(slider(satin, "Size")->value(), 14.0f);
    EXPECT_EQ(swatch(satin, "Color")->message()->as<msg::OpenColorSelector>()->color, (Rgba8{0, 0, 0, 255}));
    // The temporary tree lives to the end of the whole expression, so the pointer from slider() is
    // good for this one call. Kept in a variable, it would dangle in the next statement.
    EXPECT_EQ(slider(editor(9, {}), "Size")->max(), 100.0f);
    EXPECT_EQ(slider(editor(7, {}), "Scale")->step(), 1.0f);
    // Overlay scales are percents: an imported 100 shows as it is and stays in range.
    for (const std::size_t kind : {7u, 8u}) {
        const ui::Element overlay = editor(kind, {});  // the slider lives in this tree
        const ui::ValueSlider* scale = slider(overlay, "Scale");
        EXPECT_EQ(scale->value(), 100.0f) << kind;
        EXPECT_GE(scale->max(), 150.0f) << kind;
        // Zero must lie outside the range, so that the slider has no position for a scale of
        // nothing.
        EXPECT_GT(scale->min(), 0.0f) << kind;
    }
    // The overlays without a colour field show no swatch.
    EXPECT_FALSE(swatch(editor(7, {}), "Color"));
    EXPECT_FALSE(swatch(editor(8, {}), "Color"));
    EXPECT_EQ(ui::text_content(editor(6, {})).find("Angle"), std::string::npos);
}

TEST(EffectEditor, ShowsAndEditsTheFirstEntryOfItsKind) {
    st::DropShadow first{true, 0.4f, 30.0f, 8.0f, 2.0f, 9.0f, {10, 20, 30, 255}, "Screen"};
    st::DropShadow second = first;
    // The two entries differ in the distance alone: reading 8 below proves that the first was
    // taken, 77 would mean the second.
    second.distance = 77.0f;
    const ui::Element v = editor(0, {first, second});
    EXPECT_EQ(slider(v, "Distance")->value(), 8.0f);
    EXPECT_EQ(slider(v, "Angle")->value_text(), "Angle: 30.0");
    // message_for gives what moving the slider to 12 would send, without any pointer event. The
    // pointer taken from it on the next line looks into this object, which must therefore outlive
    // it.
    const ui::Msg sent = slider(v, "Distance")->message_for(12.0f);
    const auto* m = sent.as<msg::SetLayerStyleNumber>();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->field, "distance");
    EXPECT_EQ(m->kind, 0u);
    const auto picks = ui::find_all<ui::PickList>(v);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(shown(*picks[0]), "Screen");
    // The pick list works with indexes but the message carries the mode's name: option 12 becomes
    // "Overlay".
    EXPECT_EQ(picks[0]->message_for(12).as<msg::SetLayerStyleBlendMode>()->mode, "Overlay");
    const auto* colour = swatch(v, "Color")->message()->as<msg::OpenColorSelector>();
    EXPECT_EQ(colour->target, ColorPickerTarget::LayerStyle);
    EXPECT_EQ(colour->color, (Rgba8{10, 20, 30, 255}));
}

TEST(EffectEditor, BevelSectionMapsLabelsAndShowsUnknownTextsAsStored) {
    st::BevelEmboss b;
    // The stored texts are chosen to differ: a known one whose label has a space, one in the wrong
    // case, one that is no direction at all, and a mode in lower case.
    b.style = "PillowEmboss";
    b.technique = "chiselhard";
    b.direction = "Sideways";
    b.highlight_blend_mode = "Overlay";
    b.shadow_blend_mode = "normal";
    b.contour = "Half Round";
    b.highlight_opacity = 0.5f;
    b.shadow_opacity = 0.25f;
    const ui::Element v = editor(4, {b});
    const auto picks = ui::find_all<ui::PickList>(v);
    // The indexes below rely on this order, so the count is asserted before any of them is used.
    ASSERT_EQ(picks.size(), 7u);  // blend, style, tech, dir, hl mode, sh mode, contour
    EXPECT_EQ(shown(*picks[0]), "Normal");  // the bevel's common mode always reads Normal
    EXPECT_EQ(shown(*picks[1]), "Pillow Emboss");
    // An unknown technique reads as the first choice, Smooth, whereas the unknown direction on the
    // next line leaves its list unselected and shows the stored text as placeholder.
    EXPECT_EQ(shown(*picks[2]), "Smooth");
    EXPECT_FALSE(picks[3]->selected());
    EXPECT_EQ(picks[3]->placeholder(), "Sideways");
    EXPECT_EQ(shown(*picks[4]), "Overlay");
    EXPECT_EQ(picks[5]->placeholder(), "normal");
    EXPECT_EQ(shown(*picks[6]), "Half Round");

    // The way back from label to stored text: option 3 is sent as "PillowEmboss", without the
    // space of its label.
    const ui::Msg chosen = picks[1]->message_for(3);
    const auto* style = chosen.as<msg::SetBevelText>();
    EXPECT_EQ(style->field, "style");
    EXPECT_EQ(style->value, "PillowEmboss");
    EXPECT_EQ(picks[2]->message_for(2).as<msg::SetBevelText>()->value, "ChiselSoft");
    EXPECT_EQ(picks[3]->message_for(1).as<msg::SetBevelText>()->value, "Down");
    // The highlight mode travels as a SetBevelText with a field name, while the shadow mode below
    // has a message type of its own.
    EXPECT_EQ(picks[4]->message_for(0).as<msg::SetBevelText>()->field, "highlight_blend");
    EXPECT_EQ(picks[5]->message_for(3).as<msg::SetBevelShadowBlendMode>()->mode, "Multiply");
    EXPECT_EQ(picks[6]->message_for(4).as<msg::SetBevelText>()->value, "Half Round");
    // The plain Opacity slider reads 0.5, the value given to highlight_opacity above.
    EXPECT_EQ(slider(v, "Opacity")->value(), 0.5f);
    EXPECT_EQ(slider(v, "Sh Opacity")->message_for(0.3f).as<msg::SetBevelShadowOpacity>()->value, 0.3f);
    // The two bevel colours need different targets, or the picker's result would go to the wrong
    // one.
    EXPECT_EQ(swatch(v, "Shadow Color")->message()->as<msg::OpenColorSelector>()->target,
              ColorPickerTarget::BevelShadow);
    EXPECT_EQ(swatch(v, "Highlight Color")->message()->as<msg::OpenColorSelector>()->target,
              ColorPickerTarget::LayerStyleAlt);
}

TEST(LayerStylesPanel, RowsFollowTheFirstEntryOfEachKind) {
    st::DropShadow off;
    st::DropShadow on;
    on.enabled = true;
    st::ColorOverlay overlay;
    overlay.enabled = true;
    // The disabled shadow comes first, so box 0 stays clear although an enabled shadow follows it.
    panels::layer_styles::Input in{{off, on, overlay}, palette()};
    const ui::Element v = panels::layer_styles::view({}, in);
    const auto boxes = ui::find_all<ui::Checkbox>(v);
    // There is one box for each kind, with or without an entry in the list, and a box's index is
    // its kind: the overlay shows at 6.
    ASSERT_EQ(boxes.size(), 10u);
    EXPECT_FALSE(boxes[0]->is_checked());
    EXPECT_TRUE(boxes[6]->is_checked());
    EXPECT_EQ(boxes[0]->toggle_message()->as<msg::ToggleLayerStyle>()->kind, 0u);
    EXPECT_EQ(boxes[9]->toggle_message()->as<msg::ToggleLayerStyle>()->kind, 9u);
    EXPECT_NE(ui::text_content(v).find("Layer Styles"), std::string::npos);
    test::write_panel_picture(v, {260, 360}, "layer-styles-panel");
}

TEST(LayerStyleDialog, ListsKindsWithOnOffAndEditsTheSelectedOne) {
    // Entries exist for kinds 4 and 6, and the last value selects kind 4 for editing.
    dialogs::layer_style::Input in{{palette()}, {layer_styles::default_entry(4), layer_styles::default_entry(6)}, 4};
    const ui::Element v = dialogs::layer_style::view(in);
    const ui::Button* on = ui::find_button(v, "ON");
    ASSERT_TRUE(on);
    EXPECT_EQ(on->message()->as<msg::ToggleLayerStyle>()->kind, 4u);
    std::size_t offs = 0;
    // Each button is wrapped in an element of its own so that its text can be read, and each match
    // adds 1. Ten kinds less the two with entries leave 8.
    for (const auto* b : ui::find_all<ui::Button>(v)) offs += ui::text_content(ui::Element(*b)) == "OFF";
    EXPECT_EQ(offs, 8u);
    std::vector<std::size_t> selects;
    // Mouse areas may have no press message or one of another type, so both are tested before a
    // row is counted.
    for (const auto* a : ui::find_all<ui::MouseArea>(v))
        if (a->press_message())
            if (const auto* s = a->press_message()->as<msg::SelectLayerStyleKind>()) selects.push_back(s->value);
    EXPECT_EQ(selects.size(), 10u);
    EXPECT_NE(ui::text_content(v).find("Bevel & Emboss Blend Mode:"), std::string::npos);
    EXPECT_TRUE(ui::find_button(v, "OK")->message()->as<msg::ApplyLayerStyleDialog>());
    EXPECT_TRUE(ui::find_button(v, "Cancel")->message()->as<msg::CancelLayerStyleDialog>());
    test::write_dialog_picture(v, {900, 600}, "layer-style-dialog-bevel");
}
