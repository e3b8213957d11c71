// The Layers panel as data: the tree, the cells, the borders and the message
// every control carries; and one picture of a real document's panel.
#include "test_support.hpp"
#include "panels/panel_picture.hpp"

#include "panels/layers/input.hpp"
#include "messages/history.hpp"
#include "panels/layers/view.hpp"

#include <mesk/protocol/adjustment.hpp>
#include <mesk/protocol/layer_style.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/context_click.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/value_slider.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/tooltip.hpp>


using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::panels;
namespace ui = mesk::ui;
using mesk::protocol::LayerInfo;
using mesk::protocol::LayerType;

namespace {

// Sets just id, name, parent and type. The other fields keep LayerInfo's defaults, and the tests
// that need a hidden, collapsed or blended layer change the row afterwards.
LayerInfo row(std::uint64_t id, std::string name, std::optional<std::uint64_t> parent = std::nullopt,
              LayerType type = LayerType::Raster) {
    LayerInfo r;
    r.id = id;
    r.name = std::move(name);
    r.parent_id = parent;
    r.layer_type = type;
    return r;
}

// The tree lines: the tooltips that follow the cursor, in order.
std::vector<const ui::Tooltip*> lines(const ui::Element& view) {
    // The result points into the element tree of `view`, so the view has to stay alive while the
    // lines are used.
    std::vector<const ui::Tooltip*> out;
    for (auto* t : ui::find_all<ui::Tooltip>(view))
        if (t->position() == ui::TooltipPosition::FollowCursor) out.push_back(t);
    return out;
}

// The button inside the tooltip whose label is `label`, within `root`.
const ui::Button* tooltip_button(const ui::Element& root, std::string_view label) {
    // The Bottom position keeps the tree lines' own tooltips, which follow the cursor, out of the
    // search. The whole bubble text has to match, so "Lock" does not find "Lock Layer". The first
    // match decides: if it holds no button the result is null, even if a later tooltip has the
    // same label.
    for (auto* t : ui::find_all<ui::Tooltip>(root))
        if (t->position() == ui::TooltipPosition::Bottom && ui::text_content(t->bubble()) == label) {
            auto buttons = ui::find_all<ui::Button>(t->content());
            return buttons.empty() ? nullptr : buttons[0];
        }
    return nullptr;
}

// Reads the indent as the fixed width of the row's first child, so the line's content must be a
// Row that starts with that spacer.
float indent_of(const ui::Tooltip& line) {
    const auto* r = line.content().as<ui::Row>();
    return r->child_elements()[0].widget().size().width.value;
}

// Stands in for an App: a test fills the rows and thumbnails and gets a panel input from them. The
// input holds pointers to both thumbnail maps, so the Fixture must outlive every Input and be the
// place where masks are added.
struct Fixture {
    LayerThumbnails thumbnails;
    MaskThumbnails masks;
    std::vector<LayerInfo> rows;
    layers::Input input() const {
        layers::Input in;
        in.rows = rows;
        in.thumbnails = &thumbnails;
        in.mask_thumbnails = &masks;
        in.palette = ThemePalette::for_preset(ThemePreset::Photopea);
        return in;
    }
};

// Rows are stored bottom to top with children before their group, and the panel lists them the
// other way round: rows 1, 2, 3, 4 give the lines top, outer, inner, leaf.
TEST(LayersView, TreeIndentsGroupsAndHidesCollapsedChildren) {
    Fixture f;
    // Outer group 3 holds inner group 2 (holding 1) ; 4 at the top.
    f.rows = {row(1, "leaf", 2), row(2, "inner", 3, LayerType::Group), row(3, "outer", std::nullopt, LayerType::Group),
              row(4, "top")};
    auto view = layers::view({}, f.input());
    auto ls = lines(view);
    ASSERT_EQ(ls.size(), 4u);
    EXPECT_EQ(ui::text_content(ls[0]->bubble()), "top");
    // Each level of nesting adds 14 px: outer has no parent and stands at 0, inner at 14, and
    // leaf, two groups deep, at 28.
    EXPECT_EQ(indent_of(*ls[1]), 0);
    EXPECT_EQ(indent_of(*ls[2]), 14);
    EXPECT_EQ(indent_of(*ls[3]), 28);
    EXPECT_NE(ui::text_content(ls[1]->content()).find("▼"), std::string::npos);
    ASSERT_NE(ui::find_button(ls[1]->content(), "▼"), nullptr);
    EXPECT_EQ(ui::find_button(ls[1]->content(), "▼")->message()->as<msg::ToggleLayerCollapsed>()->layer_id, 3u);

    // rows[2] is the outer group. Collapsing it also hides leaf, whose direct parent is still
    // expanded, so four lines become two.
    f.rows[2].collapsed = true;
    view = layers::view({}, f.input());
    // The old pointers belong to the view that was just replaced, so the lines have to be
    // collected again.
    ls = lines(view);
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_NE(ui::text_content(ls[1]->content()).find("▶"), std::string::npos);
}

TEST(LayersView, DisplayNamesAreCutByCharacters) {
    // 26 characters are the longest name shown whole. At 27 the name is cut to 25 characters plus
    // the ellipsis, which makes 26 again.
    const std::string n26(26, 'a'), n27(27, 'b');
    struct Case {
        std::string name, shown;
    };
    // A line break of either kind becomes one space. The accented case fails if the cut counts
    // bytes: 25 bytes would end in the middle of the thirteenth character.
    const Case cases[] = {
        {n26, n26},
        {n27, std::string(25, 'b') + "…"},
        {"one\ntwo\rthree", "one two three"},
        {"ééééééééééééééééééééééééééé", "ééééééééééééééééééééééééé…"},  // 27 two-byte characters
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(layers::display_name(c.name), c.shown) << c.name;

    // The tooltip keeps the name as it is.
    Fixture f;
    // The line break and the cut together: "line break " takes 11 of the 25 characters kept, which
    // leaves room for 14 of the 27 b's before the ellipsis.
    f.rows = {row(1, "line\nbreak " + n27)};
    const auto view = layers::view({}, f.input());
    EXPECT_EQ(ui::text_content(lines(view)[0]->bubble()), "line\nbreak " + n27);
    EXPECT_NE(ui::text_content(lines(view)[0]->content()).find("line break bbbbbbbbbbbbbb…"), std::string::npos);
}

TEST(LayersView, ControlsCarryTheirMessages) {
    Fixture f;
    // The row stored first is drawn last, so layer 10 is ls[1] below. It is the active layer,
    // which lets one view test both its line and the header.
    f.rows = {row(10, "bottom"), row(11, "top")};
    f.rows[0].visible = false;
    f.rows[0].blend_mode = mesk::blend::BlendMode::Screen;
    f.masks[10] = MaskThumbnail{};  // a mask whose picture cannot be made: the word "Mask"
    auto in = f.input();
    in.active_layer_id = 10;
    const auto view = layers::view({}, in);
    const auto ls = lines(view);
    ASSERT_EQ(ls.size(), 2u);
    const ui::Element& bottom = ls[1]->content();

    // The tooltip names what a press will do, not the present state: the hidden layer offers
    // "Show" and the visible one "Hide".
    auto* eye = tooltip_button(bottom, "Show");
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->message()->as<msg::ToggleLayerVisibility>()->layer_id, 10u);
    EXPECT_EQ(tooltip_button(bottom, "Lock")->message()->as<msg::ToggleLayerLock>()->layer_id, 10u);
    EXPECT_NE(tooltip_button(ls[0]->content(), "Hide"), nullptr);

    // Presses select the layer (thumbnail and row) or its mask; right clicks open the menu.
    std::vector<LayerEditTarget> presses;
    // Areas that carry another message are passed over, but each area in the line must have a
    // press message, as it is dereferenced before the type is tested.
    for (auto* area : ui::find_all<ui::MouseArea>(bottom))
        if (auto* m = area->press_message()->as<msg::LayerTargetSelect>()) {
            EXPECT_EQ(m->layer_id, 10u);
            presses.push_back(m->target);
        }
    EXPECT_EQ(presses, (std::vector<LayerEditTarget>{LayerEditTarget::Pixels, LayerEditTarget::Pixels}));
    // The mask cell is a button and not a mouse area, so its press is missing from the list above
    // and is checked here.
    auto* mask_button = ui::find_button(bottom, "Mask");
    ASSERT_NE(mask_button, nullptr);
    EXPECT_EQ(mask_button->message()->as<msg::LayerTargetSelect>()->target, LayerEditTarget::Mask);
    std::vector<LayerEditTarget> menus;
    // The message is made at click time from the pointer's position, so the menu can open where
    // the click was. Any two different coordinates would do; they show that x and y are not
    // swapped.
    for (auto* click : ui::find_all<ui::ContextClick>(bottom)) {
        const ui::Msg m = click->message_at({120, 340});
        const auto* open = m.as<msg::OpenLayerContextMenu>();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->layer_id, 10u);
        EXPECT_EQ(open->x, 120);
        EXPECT_EQ(open->y, 340);
        menus.push_back(open->target);
    }
    EXPECT_EQ(menus, (std::vector<LayerEditTarget>{LayerEditTarget::Pixels, LayerEditTarget::Mask}));

    // The header acts on the active layer.
    auto pick = ui::find_all<ui::PickList>(view);
    // The list works by option index, which the panel turns into a blend mode: the layer's Screen
    // is selected as index 8, and choosing index 3 sends Multiply. "Pass Through" is the last of
    // the 28, at index 27.
    ASSERT_EQ(pick.size(), 1u);
    EXPECT_EQ(pick[0]->options().size(), 28u);
    EXPECT_EQ(pick[0]->options()[27], "Pass Through");
    EXPECT_EQ(pick[0]->selected(), 8u);
    // Kept in a variable because as() returns a pointer into the message.
    const ui::Msg blend = pick[0]->message_for(3);
    EXPECT_EQ(blend.as<msg::SetLayerBlendMode>()->mode, mesk::blend::BlendMode::Multiply);
    EXPECT_EQ(blend.as<msg::SetLayerBlendMode>()->layer_id, 10u);
    auto sliders = ui::find_all<ui::ValueSlider>(view);
    ASSERT_EQ(sliders.size(), 1u);
    // Dragging sends the new opacity for the active layer, and letting go sends a separate message
    // that marks the end of the drag.
    EXPECT_EQ(sliders[0]->message_for(0.25f).as<msg::SetLayerOpacity>()->opacity, 0.25f);
    EXPECT_EQ(sliders[0]->message_for(0.25f).as<msg::SetLayerOpacity>()->layer_id, 10u);
    ASSERT_TRUE(sliders[0]->release_message());
    EXPECT_TRUE(sliders[0]->release_message()->as<msg::SliderReleased>());
    EXPECT_EQ(sliders[0]->value_text(), "Opacity: 100%");
    EXPECT_EQ(tooltip_button(view, "Lock Layer")->message()->as<msg::ToggleLayerLock>()->layer_id, 10u);
}

// The border colour of the first 42-px cell (the layer thumbnail) and of the mask cell.
std::vector<ui::Border> cell_borders(const ui::Element& line) {
    // Cells are recognised by their fixed width of 42 alone, so a change of cell size in the panel
    // has to be made here too. The borders are copied, so they stay valid after a temporary view
    // is gone.
    std::vector<ui::Border> out;
    for (auto* c : ui::find_all<ui::Container>(line))
        if (c->size().width == ui::Length::fixed(42)) out.push_back(c->current_style().border);
    return out;
}

// The thick border marks what painting will change: white and 2 px on the thumbnail for pixels,
// the palette's success colour and 2 px on the mask. The cell not being edited falls back to the
// plain 1 px border.
TEST(LayersView, ActiveRowBordersFollowMaskEditing) {
    Fixture f;
    f.rows = {row(1, "masked")};
    // An opaque white picture; the buffer needs four bytes a pixel, 40 * 16 * 4 = 2560.
    f.masks[1] = MaskThumbnail{ui::ImageHandle::from_rgba(40, 16, std::vector<std::uint8_t>(40 * 16 * 4, 255))};
    auto in = f.input();
    in.active_layer_id = 1;
    const ThemePalette& p = in.palette;

    auto borders = cell_borders(lines(layers::view({}, in))[0]->content());
    ASSERT_EQ(borders.size(), 2u);
    EXPECT_EQ(borders[0].color, ui::Color::White);
    EXPECT_EQ(borders[0].width, 2);
    EXPECT_EQ(borders[1].color, p.border);
    EXPECT_EQ(borders[1].width, 1);

    in.editing_mask = true;
    const auto view = layers::view({}, in);
    borders = cell_borders(lines(view)[0]->content());
    EXPECT_EQ(borders[0].color, p.border);
    EXPECT_EQ(borders[0].width, 1);
    EXPECT_EQ(borders[1].color, p.success);
    EXPECT_EQ(borders[1].width, 2);
    // The banner: the heading and the two paint choices.
    EXPECT_NE(ui::text_content(view).find("Mask Mode Active:"), std::string::npos);
    // The colour is packed with alpha in the top byte, so opaque black is 0xFF000000 and not 0.
    EXPECT_EQ(ui::find_button(view, "⬛ Black (Hide)")->message()->as<msg::SetPrimaryColor>()->rgba, 0xFF000000u);
    EXPECT_EQ(ui::find_button(view, "⚪ White (Reveal)")->message()->as<msg::SetPrimaryColor>()->rgba, 0xFFFFFFFFu);
}

// Without rows there is no active layer to read, so the header shows its fallbacks: full opacity
// and the first blend mode.
TEST(LayersView, EmptyDocumentStillShowsHeaderAndToolbar) {
    Fixture f;
    const auto view = layers::view({}, f.input());
    EXPECT_TRUE(lines(view).empty());
    EXPECT_EQ(ui::find_all<ui::ValueSlider>(view)[0]->value_text(), "Opacity: 100%");
    EXPECT_EQ(ui::find_all<ui::PickList>(view)[0]->selected(), 0u);
    ui::render_element(view, {300, 400});  // the toolbar is built from the width it gets
    EXPECT_NE(tooltip_button(view, "New Layer"), nullptr);
    EXPECT_NE(tooltip_button(view, "Delete Layer"), nullptr);
    // Moving needs a sibling to move past, and an empty document has none, while the unconditional
    // buttons stay.
    EXPECT_EQ(tooltip_button(view, "Move Up"), nullptr);
}

// A document with a group, a masked layer, an adjustment layer and an active
// layer with styles, through the panel's own input; written as a PNG.
TEST(LayersView, PictureOfARealDocument) {
    App app = test::boot();
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    const std::uint64_t bg = tab.layer_rows.at(0).id;
    // Paint the background half red so its thumbnail is not blank.
    auto& px = engine.document.layers.at(0).pixels;
    // Four bytes make a pixel, and the first half of the buffer is filled. `px` must not be used
    // past this loop, as adding layers can reallocate the layer list it points into.
    for (std::size_t i = 0; i < px.size() / 2; i += 4) px[i] = 220, px[i + 1] = 40, px[i + 2] = 40, px[i + 3] = 255;
    // The pixels were written behind the engine's back, so it has to be told. This call takes the
    // layer's index, unlike the messages and set_layer_style, which take its id.
    engine.invalidate_layer(0);
    app.update(msg::AddLayer{});
    // A new layer is expected at the end of the rows, so its id is read right after each AddLayer,
    // before another layer takes that place.
    const std::uint64_t child = tab.layer_rows.back().id;
    app.update(msg::GroupLayer{child});
    app.update(msg::AddLayer{});
    const std::uint64_t masked = tab.layer_rows.back().id;
    app.update(msg::AddLayerMask{masked});
    // Looks the layer up by id because grouping and adding have moved the indices, and
    // invalidate_layer needs the index.
    for (std::size_t i = 0; i < engine.document.layers.size(); ++i) {
        auto& l = engine.document.layers[i];
        if (l.id != masked) continue;
        // The mask has one value a pixel, row after row. This hides a block 400 wide and 200 high,
        // so the document must measure at least 600 by 300.
        for (std::uint32_t y = 100; y < 300; ++y)
            for (std::uint32_t x = 200; x < 600; ++x) (*l.mask)[y * l.width + x] = 0;
        engine.invalidate_layer(i);  // as a mask stroke does
    }
    auto adj = engine.try_add_adjustment_layer("Hue/Saturation 1", mesk::protocol::adjustment::HueSaturation{10, 0, 0});
    ASSERT_TRUE(adj);
    app.update(msg::AddLayer{});
    const std::uint64_t styled = tab.layer_rows.back().id;
    mesk::protocol::style::DropShadow shadow;
    shadow.enabled = true;
    mesk::protocol::style::Satin satin;  // disabled: not listed
    mesk::protocol::style::Stroke stroke;
    stroke.enabled = true;
    engine.set_layer_style(styled, shadow);
    engine.set_layer_style(styled, satin);
    engine.set_layer_style(styled, stroke);
    // Renaming takes these three messages in this order. The new name has 34 characters, so the
    // picture also shows a shortened one.
    app.update(msg::LayerRenameStart{styled});
    app.update(msg::LayerRenameInput{"Title with a rather long name here"});
    app.update(msg::LayerRenameConfirm{});
    // The panel lists the styles of the active layer, so the styled layer has to be selected
    // before the input is taken.
    app.update(msg::LayerTargetSelect{styled, LayerEditTarget::Pixels});
    app.update(msg::ToggleLayerVisibility{bg});

    const layers::Input in = layers::input(app);
    EXPECT_EQ(in.active_styles, (std::vector<mesk::protocol::EffectKind>{mesk::protocol::EffectKind::DropShadow,
                                                                          mesk::protocol::EffectKind::Stroke}));
    ASSERT_EQ(in.adjustment_labels.size(), 1u);
    EXPECT_EQ(in.adjustment_labels[0].second, "HSL");
    const ui::Element view = layers::view({}, in);
    const std::string text = ui::text_content(view);
    EXPECT_NE(text.find("Drop Shadow"), std::string::npos);
    EXPECT_NE(text.find("Stroke"), std::string::npos);
    EXPECT_EQ(text.find("Satin"), std::string::npos);
    EXPECT_NE(text.find("HSL"), std::string::npos);

    const ui::RgbaImage image = test::write_panel_picture(view, {340, 560}, "layers-panel");
    ASSERT_EQ(image.width, 340u);
    // The frame is the panel background.
    const auto corner = image.at(2, 550);
    // Palette channels run from 0 to 1 and the picture's from 0 to 255, so the value is scaled and
    // rounded as a drawn pixel is: 0.2 gives 51.
    EXPECT_EQ(corner[0], std::uint8_t(std::lround(in.palette.panel_bg.r * 255)));
}

}  // namespace

namespace {

// The memo of lines reuses a line only while everything it shows is the same.
TEST(LayersView, MemoRebuildsChangedLinesOnly) {
    Fixture f;
    f.rows = {row(1, "a"), row(2, "b")};
    // The memo lives in this state, so the same one is passed to each call. The other tests pass
    // an empty state and start afresh.
    const auto state = layers::make_state();
    auto in = f.input();
    in.active_layer_id = 2;
    const auto first = layers::view(state, in);
    const auto again = layers::view(state, in);
    // Equal addresses mean the same widget was reused. Both views are kept alive, so a new widget
    // cannot happen to get the address of a freed one.
    EXPECT_EQ(&lines(first)[1]->content().widget(), &lines(again)[1]->content().widget());

    f.rows[0].visible = false;
    in = f.input();
    in.active_layer_id = 1;  // the highlight moves too
    const auto changed = layers::view(state, in);
    // A view built without the memo is the reference: any stale line would make the texts differ.
    EXPECT_EQ(ui::text_content(changed), ui::text_content(layers::view({}, in)));
    EXPECT_NE(tooltip_button(lines(changed)[1]->content(), "Show"), nullptr);
    EXPECT_NE(&lines(first)[1]->content().widget(), &lines(changed)[1]->content().widget());

    // A line's colours are fixed when it is built, so a new palette must rebuild even lines whose
    // layer did not change.
    in.palette = ThemePalette::for_preset(ThemePreset::ProLight);
    const auto light = layers::view(state, in);
    EXPECT_NE(&lines(changed)[0]->content().widget(), &lines(light)[0]->content().widget());
}

}  // namespace
