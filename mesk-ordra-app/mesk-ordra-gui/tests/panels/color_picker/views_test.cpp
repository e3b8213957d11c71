// The colour views as data: the selector popup, the Color Palette panel, the
// grid and the swatch widgets, each control checked for the message it sends.
#include "panels/color_picker/grid.hpp"
#include "view_finders.hpp"
#include "panels/color_picker/view.hpp"
#include "panels/color_picker/selector_view.hpp"
#include "panels/color_picker/styles.hpp"
#include "panels/color_picker/wheel.hpp"
#include "panels/color_picker/widgets.hpp"
#include "messages/colour_picker.hpp"
#include "messages/colours.hpp"
#include "messages/preferences.hpp"
#include "settings/app_settings.hpp"

#include "view_pictures.hpp"

#include <mesk/ui/canvas.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/value_slider.hpp>
#include <mesk/ui/wrap.hpp>

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::color_picker;
namespace ui = mesk::ui;

namespace {

using WheelWidget = ui::Canvas<ColorWheelCanvas>;

// The helpers below put this palette into each input they build, and tests compare button
// backgrounds with its fields. View and expectation must share one palette, or the colour
// comparisons mean nothing.
const ThemePalette kPalette = ThemePalette::for_preset(ThemePreset{0});

// Color, primary and secondary differ in every RGB byte, so a colour found in a message or on a
// canvas shows which field it came from. The hex text spells the bytes of color (10 = 0A, 20 = 14,
// 30 = 1E, 40 = 28); change the two together.
SelectorInput selector(std::size_t mode, ColorPickerTarget target = ColorPickerTarget::Foreground) {
    SelectorInput in;
    in.color = {10, 20, 30, 40};
    in.primary = {1, 2, 3, 255};
    in.secondary = {250, 251, 252, 255};
    in.target = target;
    in.hex = "0A141E28";
    in.mode = mode;
    in.palette = kPalette;
    return in;
}

using mesk::ordra_gui::test::slider;

TEST(ColourSelectorView, TargetRowOnlyForForegroundAndBackground) {
    for (const auto target : {ColorPickerTarget::Foreground, ColorPickerTarget::Background}) {
        const ui::Element view = selector_view(selector(1, target));
        EXPECT_NE(ui::text_content(view).find("Foreground"), std::string::npos);
        // The box of the current target is the highlighted one; a press switches.
        std::vector<std::pair<ColorPickerTarget, float>> boxes;
        // A target box is recognised by the message its press sends. Areas without a press message
        // are passed over before the cast; a matching area must hold a Container as its first
        // child, since the border is read from it unchecked.
        for (const auto* area : ui::find_all<ui::MouseArea>(view))
            if (const auto* m = area->press_message() ? area->press_message()->as<msg::ColorSelectorSwitchTarget>() : nullptr)
                boxes.emplace_back(m->target,
                                   area->child_elements()[0].as<ui::Container>()->current_style().border.width);
        // Without this count the loop below would pass on an empty list.
        ASSERT_EQ(boxes.size(), 2u);
        // With Background as target, the Background box must have the 3 px border and the
        // Foreground box the 1 px one.
        for (const auto& [box, width] : boxes) EXPECT_EQ(width, box == target ? 3.0f : 1.0f);
    }
    // ShapeFill stands in for the targets that have no pair to switch between. The RGB tab is
    // looked up as well, because the two missing words alone would also pass on an empty view.
    const ui::Element other = selector_view(selector(1, ColorPickerTarget::ShapeFill));
    EXPECT_EQ(ui::text_content(other).find("Foreground"), std::string::npos);
    EXPECT_EQ(ui::text_content(other).find("Background"), std::string::npos);
    EXPECT_NE(ui::find_button(other, "RGB"), nullptr);
}

TEST(ColourSelectorView, OneActiveTabPerModeAndItsContent) {
    const char* labels[] = {"RGB", "Wheel", "HSL", "Grid"};
    // Runs one past the last tab on purpose: mode 4 has no tab of its own and must fall back to
    // Grid, both in the highlighted tab, min(4, 3) = 3, and in the content shown.
    for (std::size_t mode = 0; mode < 5; ++mode) {
        const ui::Element view = selector_view(selector(mode));
        int active = 0;
        for (std::size_t tab = 0; tab < 4; ++tab) {
            const ui::Button* b = ui::find_button(view, labels[tab]);
            ASSERT_NE(b, nullptr);
            ASSERT_NE(b->message()->as<msg::SetColorSelectorMode>(), nullptr);
            EXPECT_EQ(b->message()->as<msg::SetColorSelectorMode>()->value, tab);
            // In the selector pressed_bg marks the current tab. The palette panel's tab row uses
            // the same colour for the tabs that are not current.
            if (b->style_for(ui::ButtonStatus::Active).background == kPalette.pressed_bg) {
                ++active;
                EXPECT_EQ(tab, std::min<std::size_t>(mode, 3));
            }
        }
        EXPECT_EQ(active, 1) << mode;
        // Each mode is known by something the others lack: an R slider, a wheel canvas, an H
        // slider or the word Palette. Comparing presence with the mode also proves that the other
        // modes' content is gone.
        EXPECT_EQ(slider(view, "R") != nullptr, mode == 0);
        EXPECT_EQ(ui::find_all<WheelWidget>(view).size(), mode == 1 ? 1u : 0u);
        EXPECT_EQ(slider(view, "H") != nullptr, mode == 2);
        EXPECT_EQ(ui::text_content(view).find("Palette") != std::string::npos, mode >= 3);
    }
}

TEST(ColourSelectorView, ControlsSendWholeColours) {
    const ui::Element rgb = selector_view(selector(0));
    // Unpacks a pick message. The lambda returns a value, so a fatal ASSERT cannot be used in it;
    // a wrong message type is recorded as a failure and an all-zero colour is returned instead of
    // following a null pointer.
    const auto pick = [](const ui::Msg& m) {
        const auto* p = m.as<msg::ColorSelectorPick>();
        EXPECT_NE(p, nullptr);
        return p ? p->color : Rgba8{};
    };
    // A slider replaces one channel and takes the rest from the input colour. These values cover
    // the conversion to a byte: 127.6 rounds to 128, 300 is clamped to 255, and the half in 254.5
    // rounds up to 255.
    EXPECT_EQ(pick(slider(rgb, "R")->message_for(127.6f)), (Rgba8{128, 20, 30, 40}));
    EXPECT_EQ(pick(slider(rgb, "B")->message_for(300.0f)), (Rgba8{10, 20, 255, 40}));
    EXPECT_EQ(pick(slider(rgb, "Alpha")->message_for(254.5f)), (Rgba8{10, 20, 30, 255}));
    // Reset makes the colour opaque and leaves R, G and B as they are: alpha goes from 40 to 255.
    EXPECT_EQ(pick(*ui::find_button(rgb, "Reset")->message()), (Rgba8{10, 20, 30, 255}));
    const auto* close = ui::find_button(rgb, "X");
    ASSERT_NE(close, nullptr);
    EXPECT_NE(close->message()->as<msg::CloseColorSelector>(), nullptr);
    const auto inputs = ui::find_all<ui::TextInput>(rgb);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0]->value(), "0A141E28");
    EXPECT_EQ(inputs[0]->placeholder(), "#RRGGBBAA");
    // The field passes on unfinished text as it stands, with its # sign, so reading the digits is
    // left to whoever handles the message.
    const auto typed = inputs[0]->message_for_input("#12");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->as<msg::ColorSelectorHexInput>()->text, "#12");
    // Pressing Enter has nothing to send, since each edit already sends its own message.
    EXPECT_EQ(inputs[0]->submit_message(), nullptr);

    // A grey's hue is 0: the S slider turns it red; H keeps the grey.
    SelectorInput grey = selector(2);
    // The alpha of 77 differs from the other bytes, so the checks below can tell that a trip
    // through HSL carries it along.
    grey.color = {128, 128, 128, 77};
    const ui::Element hsl = selector_view(grey);
    EXPECT_EQ(slider(hsl, "S")->value_text(), "S: 0%");
    // At saturation 0 the hue has no effect on the bytes, so moving H to 200 gives the same grey
    // back.
    EXPECT_EQ(pick(slider(hsl, "H")->message_for(200.0f)), (Rgba8{128, 128, 128, 77}));
    // Hue 0 with saturation 0.5 at a lightness of about 0.5 gives roughly 191 for red and 64 for
    // both green and blue. The checks compare the channels with each other, so they do not hang on
    // exact rounding.
    const Rgba8 red = pick(slider(hsl, "S")->message_for(0.5f));
    EXPECT_GT(red[0], red[1]);
    EXPECT_EQ(red[1], red[2]);
    EXPECT_EQ(red[3], 77);
}

TEST(ColourSelectorView, WheelSecondMarkersFollowTheTarget) {
    // Returns the second colour handed to the wheel for a target. On the way it checks that the
    // wheel is set up for the selector and that its main colour is the edited one, whatever the
    // target.
    const auto other = [](ColorPickerTarget target) {
        const ui::Element view = selector_view(selector(1, target));
        const auto wheels = ui::find_all<WheelWidget>(view);
        EXPECT_EQ(wheels.size(), 1u);
        EXPECT_TRUE(wheels[0]->program().in_selector);
        EXPECT_EQ(wheels[0]->program().color, (Rgba8{10, 20, 30, 40}));
        return wheels[0]->program().other;
    };
    // The second colour is the one not being edited: secondary for Foreground, primary for
    // Background. Text belongs to neither and gets the secondary colour.
    EXPECT_EQ(other(ColorPickerTarget::Foreground), (Rgba8{250, 251, 252, 255}));
    EXPECT_EQ(other(ColorPickerTarget::Background), (Rgba8{1, 2, 3, 255}));
    EXPECT_EQ(other(ColorPickerTarget::Text), (Rgba8{250, 251, 252, 255}));
}

TEST(ColourSelectorView, WheelPictureHasItsHuesAroundTheCentre) {
    SelectorInput in = selector(1);
    in.color = {0, 0, 255, 255};  // hue 240: its markers sit left, off the top
    in.primary = {0, 0, 0, 255};
    // With the default Foreground target, white is the wheel's second colour. It has hue 0, which
    // puts its marker at the top of the ring, where the sampling below has to avoid it.
    in.secondary = {255, 255, 255, 255};
    const ui::RgbaImage image = ui::render_element(selector_view(in), {336, 600});
    test::write_rgba_png(image, "colour-selector-wheel");
    // Reads one pixel without its alpha. The image is stored row by row with four bytes a pixel,
    // and there is no bounds check, so coordinates must lie inside the picture.
    const auto px = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
        return std::array<int, 3>{image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
    };
    // The limits leave room for edge smoothing, yet shut out the white marker, whose green and
    // blue are high.
    const auto red = [](std::array<int, 3> p) { return p[0] > 220 && p[1] < 40 && p[2] < 40; };
    // The canvas stands at the column's left edge: 8 px margin, 10 px
    // padding; one pixel right of its centre line lies in the first segment.
    const int cx = 8 + 10 + 110 + 1;
    // The height of the rows above the wheel depends on text and layout, so the ring's upper edge
    // is searched for down the centre column instead of being written in as a number.
    int top = -1;
    for (int y = 0; y < static_cast<int>(image.height) && top < 0; ++y)
        if (red(px(cx, y))) top = y;
    ASSERT_GE(top, 0) << "no red ring above the centre";
    // Radius 80: between the white secondary colour's marker at the top
    // (radius 70.4) and the outer edge.
    const int cy = top + 88;
    // 88 is the outer radius of a wheel in a 220 px canvas, so the centre lies 88 px below the
    // edge just found.
    EXPECT_TRUE(red(px(cx, cy - 80)));
    // Hues run clockwise from red at the top. Hue 90 is halfway from yellow to green, (128, 255,
    // 0). Red changes by 4.25 a degree here, so a tolerance of 12 allows an error of just under 3
    // degrees.
    const auto right = px(cx + 80, cy);  // hue 90
    EXPECT_GT(right[1], 230);
    EXPECT_NEAR(right[0], 128, 12);
    EXPECT_LT(right[2], 30);
    // Hue 180 is cyan, (0, 255, 255), so red must be low while green and blue are both high.
    const auto below = px(cx, cy + 80);  // hue 180
    EXPECT_LT(below[0], 30);
    EXPECT_GT(below[1], 230);
    EXPECT_GT(below[2], 230);
}

// The hex draft is left at its default, so the hex field shows the primary colour. The span does
// not own the recent colours: callers with a list keep it in a named vector that outlives the
// view.
PaletteInput palette_input_of(Rgba8 primary, std::span<const PackedColor> recent, std::size_t mode, bool expanded) {
    PaletteInput in;
    in.primary = primary;
    in.secondary = {255, 255, 255, 255};
    in.recent = recent;
    in.mode = mode;
    in.history_expanded = expanded;
    in.palette = kPalette;
    in.metrics = UiMetrics{};
    return in;
}

// Lists the recent cells in view order as packed colour and border width. A cell is told from
// other mouse areas by its messages, primary on a press and secondary on a right press, and by its
// bordered box with a corner radius of 2. Restyling the cells therefore empties this list and
// fails the tests that count it.
std::vector<std::pair<PackedColor, float>> recent_cells(const ui::Element& view) {
    std::vector<std::pair<PackedColor, float>> out;
    for (const auto* area : ui::find_all<ui::MouseArea>(view)) {
        const auto* set = area->press_message() ? area->press_message()->as<msg::SetPrimaryColor>() : nullptr;
        const auto* box = area->child_elements()[0].as<ui::Container>();
        if (set && box && box->current_style().border.width > 0 && box->current_style().border.radius.top_left == 2 &&
            area->right_press_message()->as<msg::SetSecondaryColor>())
            out.emplace_back(set->rgba, box->current_style().border.width);
    }
    return out;
}

TEST(ColourPaletteView, RecentColoursBlock) {
    // The height is 20 plus 21 for each row of eight: none gives 20, eight give 41, and nine start
    // a second row at 62, which sixteen fill without growing it.
    EXPECT_EQ(recent_block_height(0), 20.0f);
    EXPECT_EQ(recent_block_height(8), 41.0f);
    EXPECT_EQ(recent_block_height(9), 62.0f);
    EXPECT_EQ(recent_block_height(16), 62.0f);

    const ui::Element none = palette_panel_view(palette_input_of({0, 0, 0, 255}, {}, 1, false));
    const std::string text = ui::text_content(none);
    EXPECT_NE(text.find("Recent"), std::string::npos);
    EXPECT_NE(text.find("No recent colors"), std::string::npos);
    EXPECT_EQ(text.find("history"), std::string::npos);

    std::vector<PackedColor> list;
    // Forty different reds, so a cell that is missing, repeated or out of order shows up when
    // compared by index.
    for (std::uint8_t i = 0; i < 40; ++i) list.push_back(pack_rgba(i, 0, 0, 255));
    struct Case {
        std::size_t length;
        bool expanded;
        std::size_t shown;
        const char* button;
    };
    // Eight colours fit the collapsed block and need no button. The ninth brings the button:
    // collapsed still shows eight, expanded shows nine. Forty expanded stop at sixteen, the cap on
    // what is drawn.
    for (const Case c : {Case{8, false, 8, nullptr}, {9, false, 8, "More history"}, {9, true, 9, "Less history"},
                         {40, true, 16, "Less history"}}) {
        const ui::Element view =
            palette_panel_view(palette_input_of({0, 0, 0, 255}, std::span(list).first(c.length), 1, c.expanded));
        const auto cells = recent_cells(view);
        ASSERT_EQ(cells.size(), c.shown) << c.length;
        for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i].first, list[i]) << "newest first";
        const ui::Button* more = ui::find_button(view, "More history");
        const ui::Button* less = ui::find_button(view, "Less history");
        const ui::Button* shown = more ? more : less;
        // Here neither button may exist, as shown is null just when both lookups found nothing.
        if (!c.button) {
            EXPECT_EQ(shown, nullptr);
            continue;
        }
        ASSERT_NE(shown, nullptr) << c.length;
        EXPECT_EQ(shown == more, std::string_view(c.button) == "More history");
        EXPECT_NE(shown->message()->as<msg::ToggleColorHistory>(), nullptr);
    }
}

TEST(ColourPaletteView, RecentCellMarkedOnlyWhenAllFourBytesMatch) {
    // The two entries differ in alpha alone. With an opaque primary the first keeps the plain 1 px
    // border and the second gets the 1.5 px mark.
    const std::vector<PackedColor> list = {pack_rgba(10, 20, 30, 128), pack_rgba(10, 20, 30, 255)};
    const auto cells = recent_cells(palette_panel_view(palette_input_of({10, 20, 30, 255}, list, 1, false)));
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].second, 1.0f);
    EXPECT_EQ(cells[1].second, 1.5f);
}

TEST(ColourPaletteView, SlidersHexAndTabs) {
    // Hue 210, saturation 0.5, lightness 0.4.
    const ui::Element view = palette_panel_view(palette_input_of({51, 102, 153, 255}, {}, 1, false));
    EXPECT_EQ(slider(view, "Alpha")->value_text(), "Alpha: 100%");
    EXPECT_EQ(slider(view, "Hue")->value_text(), "Hue: 210 °");
    EXPECT_EQ(slider(view, "Saturation")->value_text(), "Saturation: 50%");
    EXPECT_EQ(slider(view, "Lightness")->value_text(), "Lightness: 40%");
    // Alpha keeps R, G and B; Hue keeps saturation, lightness and alpha.
    EXPECT_EQ(slider(view, "Alpha")->message_for(0.5f).as<msg::SetPrimaryColor>()->rgba, pack_rgba(51, 102, 153, 128));
    // Hue 30 at saturation 0.5 and lightness 0.4 has a largest channel of 0.6 and a smallest of
    // 0.2, with green halfway at 0.4: 153, 102, 51. The Alpha slider above runs from 0 to 1,
    // unlike the selector's 0 to 255, so its 0.5 becomes 128.
    EXPECT_EQ(slider(view, "Hue")->message_for(30.0f).as<msg::SetPrimaryColor>()->rgba, pack_rgba(153, 102, 51, 255));
    const auto inputs = ui::find_all<ui::TextInput>(view);
    ASSERT_EQ(inputs.size(), 1u);
    // Six digits, 51 = 33, 102 = 66 and 153 = 99: this field leaves alpha out, where the
    // selector's shows eight.
    EXPECT_EQ(inputs[0]->value(), "336699");
    const auto typed = inputs[0]->message_for_input("FF00");
    ASSERT_NE(typed->as<msg::PaletteHexInput>(), nullptr);
    EXPECT_EQ(typed->as<msg::PaletteHexInput>()->text, "FF00");
    // A value being typed is shown as typed.
    PaletteInput editing = palette_input_of({51, 102, 153, 255}, {}, 1, false);
    editing.hex_draft = "33";
    EXPECT_EQ(ui::find_all<ui::TextInput>(palette_panel_view(editing))[0]->value(), "33");
    // Tabs in the order HSL, Grid, Wheel with their modes; only HSL current.
    // Shares of one row in a pane that holds them; wrapped at their own
    // widths where a share would cut "Wheel" (large text, narrow pane).
    const ThemePalette& theme = editing.palette;
    EXPECT_NE(mode_tab_row(1, 12.0f, 180.0f, theme).as<ui::Row>(), nullptr);
    EXPECT_NE(mode_tab_row(1, 17.0f, 160.0f, theme).as<ui::Wrap>(), nullptr);
    const ui::Element tab_row = mode_tab_row(1, 12.0f, 240.0f, theme);
    EXPECT_EQ(ui::text_content(tab_row), "HSL Grid Wheel");
    // A tab's place in the row is not its mode number: Wheel stands last but is mode 0. In the
    // selector the two agree.
    const std::pair<const char*, std::size_t> tabs[] = {{"HSL", 1}, {"Grid", 2}, {"Wheel", 0}};
    for (const auto& [name, mode] : tabs) {
        const ui::Button* b = ui::find_button(tab_row, name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->message()->as<msg::SetColorPaletteMode>()->mode, mode);
        // The current tab on the theme's accent, the others on its button surface.
        EXPECT_EQ(b->style_for(ui::ButtonStatus::Active).background, mode == 1 ? theme.accent : theme.pressed_bg)
            << name;
    }
    // Every theme's tabs read, the current one as well as the others.
    for (std::uint8_t preset = 0; preset < kThemePresetCount; ++preset) {
        const ThemePalette p = ThemePalette::for_preset(preset);
        const ui::Element row = mode_tab_row(1, 12.0f, 240.0f, p);
        // Mode 1 makes HSL the current tab, so these two names cover both the accent and the plain
        // style. The background is read without a check and must be set.
        for (const char* name : {"HSL", "Grid"}) {
            const ui::ButtonStyle st = ui::find_button(row, name)->style_for(ui::ButtonStatus::Active);
            EXPECT_GE(contrast_ratio(st.text_color, *st.background), kReadableContrast) << name << " in " << int(preset);
        }
    }
    // Swap and reset.
    std::size_t swaps = 0, resets = 0;
    // Counting over the whole panel catches a second copy of either button as well as a missing
    // one. Some buttons may carry no message, hence the test before the cast.
    for (const auto* b : ui::find_all<ui::Button>(view)) {
        if (b->message() && b->message()->as<msg::SwapColors>()) ++swaps;
        if (b->message() && b->message()->as<msg::ResetColors>()) ++resets;
    }
    EXPECT_EQ(swaps, 1u);
    EXPECT_EQ(resets, 1u);
    // At the largest text size the slider text shrinks before a name is cut:
    // "Saturation: 100%" stays whole on the track of the palette's least width.
    AppSettings large;
    large.ui_font_size = large.panel_font_size = 18.0f;
    // Pure red has saturation 100%, the widest text this slider can show.
    PaletteInput large_in = palette_input_of({255, 0, 0, 255}, {}, 1, false);
    large_in.metrics = large.ui_metrics();
    const ui::Element large_view = palette_panel_view(large_in);
    const ui::ValueSliderStyle& style = slider(large_view, "Saturation")->style();
    // Fits the label into 140 px between the slider's own text size and its minimum. The first
    // part of the result is the text that would be drawn; if it were cut, it would differ from the
    // full label.
    const auto shown = ui::ValueSlider::fit_label_size("Saturation: 100%", 140.0f, style.text_size, style.min_text_size);
    EXPECT_EQ(shown.first, "Saturation: 100%");
    // A grey: Hue and Saturation read 0.
    const ui::Element grey = palette_panel_view(palette_input_of({90, 90, 90, 255}, {}, 1, false));
    EXPECT_EQ(slider(grey, "Hue")->value_text(), "Hue: 0 °");
    EXPECT_EQ(slider(grey, "Saturation")->value_text(), "Saturation: 0%");
}

TEST(ColourPaletteView, ModesShowGridOrTheWheelCard) {
    const ui::Element grid = palette_panel_view(palette_input_of({128, 128, 128, 255}, {}, 2, false));
    // Grid mode replaces the sliders, while the wheel mode checked below keeps them.
    EXPECT_EQ(slider(grid, "Hue"), nullptr);
    EXPECT_NE(ui::text_content(grid).find("Palette"), std::string::npos);
    EXPECT_TRUE(ui::find_all<WheelWidget>(grid).empty());
    test::write_rgba_png(ui::render_element(grid, {240, 520}), "colour-palette-grid");

    const ui::Element wheel = palette_panel_view(palette_input_of({51, 102, 153, 255}, {}, 0, false));
    const auto wheels = ui::find_all<WheelWidget>(wheel);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_FALSE(wheels[0]->program().in_selector);
    EXPECT_EQ(wheels[0]->program().other, (Rgba8{255, 255, 255, 255}));
    EXPECT_NE(slider(wheel, "Hue"), nullptr) << "the sliders stay under the card";
    const std::string text = ui::text_content(wheel);
    EXPECT_NE(text.find("Advanced Color Wheel"), std::string::npos);
    EXPECT_NE(text.find("H:210°  S:50%  L:40%"), std::string::npos);
    // Closing the card is a change of mode: it sends the panel back to HSL, mode 1.
    EXPECT_EQ(ui::find_button(wheel, "Close")->message()->as<msg::SetColorPaletteMode>()->mode, 1u);
    // Hue 329.9 rounds to 330, and lightness is the mean of the largest and smallest channel, 255
    // and 0, giving 50%.
    EXPECT_EQ(hsl_readout({255, 0, 128, 255}), "H:330°  S:100%  L:50%");
    test::write_rgba_png(ui::render_element(wheel, {240, 520}), "colour-palette-wheel");
}

TEST(ColourGridView, SelectedCellAndPickedAlpha) {
    // Alpha 0 is the hard case: the cells must still find their match, send that alpha and be
    // drawn opaque.
    const ui::Element grid = color_grid({128, 128, 128, 0}, false);
    const auto areas = ui::find_all<ui::MouseArea>(grid);
    ASSERT_EQ(areas.size(), 100u);
    int selected = 0;
    for (const auto* area : areas) {
        const auto* set = area->press_message()->as<msg::SetPrimaryColor>();
        ASSERT_NE(set, nullptr);
        // Alpha sits in the top byte of a packed colour, so the shift isolates it and the mask
        // below removes it.
        EXPECT_EQ(set->rgba >> 24, 0u) << "picks carry the handed alpha";
        // The selected cell has a marker box nested inside its own box, so it holds two containers
        // where the others hold one.
        if (ui::find_all<ui::Container>(area->child_elements()[0]).size() > 1) {
            ++selected;
            EXPECT_EQ(set->rgba & 0xFFFFFFu, pack_rgba(128, 128, 128, 0));
        }
    }
    EXPECT_EQ(selected, 1);
    // The grey of row 5 marks itself in white (Y = 128 is not above 128).
    const auto style = grid_cell_style({128, 128, 128, 0}, true);
    EXPECT_EQ(style.border.color, ui::Color::rgb(1, 1, 1));
    EXPECT_EQ(style.background->a, 1.0f) << "cells look opaque";
    // Black is no cell: nothing selected. In the selector, presses edit it.
    const ui::Element selector_grid = color_grid({0, 0, 0, 255}, true);
    // One container in each cell means no marker anywhere. Both mouse buttons must send selector
    // messages here, in place of the ones that set the primary and secondary colours directly.
    for (const auto* area : ui::find_all<ui::MouseArea>(selector_grid)) {
        EXPECT_EQ(ui::find_all<ui::Container>(area->child_elements()[0]).size(), 1u);
        EXPECT_NE(area->press_message()->as<msg::ColorSelectorPick>(), nullptr);
        EXPECT_NE(area->right_press_message()->as<msg::ColorSelectorSetSecondary>(), nullptr);
    }
}

TEST(ColourWidgets, SwatchButtonOpensTheSelectorWithItsColour) {
    // The empty label checks that the swatch works without text: the same single press area and
    // the same message.
    for (const char* label : {"Fill Color", ""}) {
        const ui::Element row = color_swatch_button({1, 2, 3, 0}, label, ColorPickerTarget::LayerStyle, 6);
        const auto areas = ui::find_all<ui::MouseArea>(row);
        ASSERT_EQ(areas.size(), 1u);
        const auto* open = areas[0]->press_message()->as<msg::OpenColorSelector>();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->target, ColorPickerTarget::LayerStyle);
        // The style kind is handed through unchanged together with the target, and the colour
        // keeps its alpha of 0.
        EXPECT_EQ(open->style_kind, 6u);
        EXPECT_EQ(open->color, (Rgba8{1, 2, 3, 0}));
        EXPECT_EQ(areas[0]->right_press_message(), nullptr);
    }
    const ui::BoxStyle s = swatch_button_style({1, 2, 3, 0});
    // Unlike a grid cell, the swatch shows the real alpha. A fully transparent colour leaves no
    // fill, and the 1 px border is what still outlines the button.
    EXPECT_EQ(s.background->a, 0.0f);
    EXPECT_EQ(s.border.width, 1.0f);
}

TEST(ColourWidgets, SubtleButtonIsTransparentUnlessHovered) {
    const auto subtle = subtle_button_style(ui::Color::rgb(0.2f, 0.2f, 0.2f), ui::Color::rgb(0.3f, 0.3f, 0.3f),
                                            ui::Color::rgb(0.6f, 0.6f, 0.6f));
    // The first colour is the hover background and the third the text. A press drops the
    // background to transparent again, so hovering is the one state tested here that fills the
    // button.
    EXPECT_EQ(subtle(ui::ButtonStatus::Hovered).background, ui::Color::rgb(0.2f, 0.2f, 0.2f));
    EXPECT_EQ(subtle(ui::ButtonStatus::Pressed).background, ui::Color::rgba(0, 0, 0, 0));
    EXPECT_EQ(subtle(ui::ButtonStatus::Active).text_color, ui::Color::rgb(0.6f, 0.6f, 0.6f));
}

}  // namespace
