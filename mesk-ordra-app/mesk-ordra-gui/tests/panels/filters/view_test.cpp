/*
 * Builds the Filters panel from hand-made inputs and checks the element tree it returns: the
 * grouped rows, the form of the chosen filter, and the Apply, Reset and preview controls. The
 * helpers at the top read rows and highlights back out of that tree through their messages and
 * border style, so tests compare plain lists. Two tests go further: one lays the panel out in
 * narrow panes to see whether text wraps, the other draws it and looks for a colour in the pixels.
 */
#include "panels/filters/view.hpp"
#include "../../laid_out_texts.hpp"
#include "messages/live_filters.hpp"
#include "panels/panel_picture.hpp"
#include "ui_driver.hpp"
#include "view_finders.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/layout_audit.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/value_slider.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace mesk::ordra_gui::panels::filters {
namespace {

const ThemePalette kPalette = ThemePalette::for_preset(std::uint8_t{0});

// Every test starts from this input and sets only the fields it is about. The palette has to be
// kPalette, since highlighted() compares border colours with that palette's accent.
Input input(FilterDialogKind chosen = FilterDialogKind::None, bool can_apply = true) {
    Input in;
    in.live_filter = chosen;
    in.can_apply = can_apply;
    in.palette = kPalette;
    return in;
}

// The filter rows: their kinds in order and the highlighted ones.
std::vector<FilterDialogKind> row_kinds(const ui::Element& view) {
    std::vector<FilterDialogKind> out;
    // Mouse areas with no press message, or with one that does not choose a filter, are passed
    // over, so the list holds filter rows alone and in tree order.
    for (const auto* area : ui::find_all<ui::MouseArea>(view))
        if (const auto* m = area->press_message() ? area->press_message()->as<msg::SelectFilter>() : nullptr)
            out.push_back(m->kind);
    return out;
}

// Returns the labels of the boxes drawn with a one-unit border in the accent colour. A change to
// the selected row's border style has to be made here too, or the tests will see no highlight.
std::vector<std::string> highlighted(const ui::Element& view) {
    std::vector<std::string> out;
    for (const auto* box : ui::find_all<ui::Container>(view))
        if (box->current_style().border.width == 1.0f && box->current_style().border.color == kPalette.accent)
            out.push_back(ui::text_content(box->content()));
    return out;
}

using mesk::ordra_gui::test::text_named;

TEST(FiltersPanel, GroupsListEveryKindOnceInTheirOrder) {
    // The sum and the set are both needed. If one kind were listed twice and another left out, the
    // sum would still be right but the set would be one short.
    std::set<FilterDialogKind> seen;
    std::size_t total = 0;
    for (const Group& g : groups()) {
        total += g.kinds.size();
        seen.insert(g.kinds.begin(), g.kinds.end());
    }
    EXPECT_EQ(total, kFilterDialogKindCount);
    EXPECT_EQ(seen.size(), kFilterDialogKindCount);
    // No expanded map is given here, and the rows of all groups show.
    const auto kinds = row_kinds(view(input()));
    ASSERT_EQ(kinds.size(), 25u);
    EXPECT_EQ(kinds[0], FilterDialogKind::BoxBlur);
    EXPECT_EQ(kinds[5], FilterDialogKind::GaussianBlurGamma);
    EXPECT_EQ(kinds[24], FilterDialogKind::NoisePattern);
}

TEST(FiltersPanel, TextSizesFollowTheFontSettings) {
    struct Case {
        float ui, panel;
        TextSizes want;
    };
    // NaN stands in for an unusable font setting; the first NaN case expects the same sizes as a
    // UI size of 14.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected sizes fit these rules: small is the panel size less 1 but at least 12, header
    // is one more than the larger of the two settings, and form is 14 * panel / 13 kept between 14
    // and 28. For a panel size of 20 that gives 19, 21 and about 21.5; for 26 the form size
    // reaches 28. Settings of 10 and 10 end at the lower bounds.
    for (const Case& c :
         {Case{14, 12, {14, 12, 15, 14}}, Case{14, 20, {14, 19, 21, 14.0f * 20 / 13}}, Case{nan, 12, {14, 12, 15, 14}},
          Case{18, nan, {18, 12, 19, 14}}, Case{10, 10, {14, 12, 15, 14}}, Case{14, 26, {14, 25, 27, 28}}}) {
        const TextSizes got = text_sizes(c.ui, c.panel);
        EXPECT_EQ(got.ui, c.want.ui);
        EXPECT_EQ(got.small, c.want.small);
        EXPECT_EQ(got.header, c.want.header);
        // The form size comes from a division, so it is compared with a tolerance for rounding,
        // unlike the others.
        EXPECT_FLOAT_EQ(got.form, c.want.form);
    }
    // With the defaults: group names 15, filter labels 14, markers and buttons 12.
    const ui::Element v = view(input());
    EXPECT_EQ(text_named(v, "Blur")->text_size(), 15.0f);
    EXPECT_EQ(text_named(v, "Gaussian Blur")->text_size(), 14.0f);
    EXPECT_EQ(text_named(v, "\u25bc")->text_size(), 12.0f);
    EXPECT_EQ(text_named(v, "Apply")->text_size(), 12.0f);
    EXPECT_EQ(text_named(v, "Reset")->text_size(), 12.0f);
}

TEST(FiltersPanel, ChoosingShowsTheFormAndHighlightsOneRow) {
    const nlohmann::json params = {{"radius", 6.5}};
    Input in = input(FilterDialogKind::GaussianBlur);
    // The input holds a pointer, so params must stay alive while the view is built.
    in.params = &params;
    const ui::Element v = view(in);
    EXPECT_EQ(highlighted(v), std::vector<std::string>{"Gaussian Blur"});
    const auto sliders = ui::find_all<ui::ValueSlider>(v);
    ASSERT_EQ(sliders.size(), 1u);
    EXPECT_EQ(sliders[0]->value_text(), "Radius: 6.5");
    // The form's rule and the controls' rule.
    EXPECT_EQ(ui::find_all<ui::Rule>(v).size(), 2u);

    // Levels: highlighted, but its form lives in the dialog: no form, no rule above it.
    const ui::Element lv = view(input(FilterDialogKind::Levels));
    EXPECT_EQ(highlighted(lv), std::vector<std::string>{"Levels"});
    EXPECT_TRUE(ui::find_all<ui::ValueSlider>(lv).empty());
    EXPECT_EQ(ui::find_all<ui::Rule>(lv).size(), 1u);
    // Nothing chosen: nothing highlighted, no form.
    EXPECT_TRUE(highlighted(view(input())).empty());
    EXPECT_EQ(ui::find_all<ui::Rule>(view(input())).size(), 1u);
}

TEST(FiltersPanel, ApplyDependsOnlyOnTheActiveLayer) {
    for (const bool can : {true, false}) {
        SCOPED_TRACE(can);
        // No filter is chosen, yet Apply is expected to be enabled whenever the layer can take
        // one.
        Input in = input(FilterDialogKind::None, can);
        in.preview = true;
        if (!can) in.why_not = "The layer is locked: unlock it to apply a filter.";
        const ui::Element v = view(in);
        const ui::Button* apply = ui::find_button(v, "Apply");
        ASSERT_TRUE(apply);
        EXPECT_EQ(apply->is_enabled(), can);
        if (can) EXPECT_TRUE(apply->message()->as<msg::ApplyFilter>());
        // Both sides are booleans: the reason must show when Apply is disabled and be absent when
        // it is enabled.
        EXPECT_EQ(ui::text_content(v).find("unlock it") != std::string::npos, !can);
        const ui::Button* reset = ui::find_button(v, "Reset");
        ASSERT_TRUE(reset && reset->message());
        EXPECT_TRUE(reset->message()->as<msg::ResetFilterParams>());
        const auto boxes = ui::find_all<ui::Checkbox>(v);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0]->is_checked());
        const auto toggled = boxes[0]->toggle_message();
        ASSERT_TRUE(toggled && toggled->as<msg::SetFilterPreview>());
        // The box is checked, so the message it sends on a click has to ask for the preview to be
        // switched off.
        EXPECT_FALSE(toggled->as<msg::SetFilterPreview>()->on);
    }
}

// Why Apply is disabled reads whole in a narrow pane: it wraps under the
// buttons instead of being cut inside the button.
TEST(FiltersPanel, TheReasonApplyIsDisabledReadsWholeInANarrowPane) {
    Input in = input(FilterDialogKind::None, false);
    in.why_not = "A group has no pixels of its own: choose a layer inside it.";
    for (const float width : {180.0f, 240.0f}) {
        test::UiDriver driver({width, 600}, view(in));
        const auto runs = test::laid_out_texts(driver.ui.layout());
        // The search wants the full sentence as one run of text, so a shortened reason would not
        // be found.
        const auto reason = std::ranges::find(runs, in.why_not, &std::pair<std::string, ui::Rect>::first);
        ASSERT_NE(reason, runs.end()) << width;
        EXPECT_LE(reason->second.right(), width) << width;
        EXPECT_GT(reason->second.height, 20.0f) << "wrapped onto more than one line at " << width;
        // An ellipsis in any run would mean that some label in the pane was cut, not only the
        // reason.
        for (const auto& [text, box] : runs) EXPECT_EQ(text.find("\u2026"), std::string::npos) << text;
        EXPECT_TRUE(ui::audit_layout(driver.ui.layout(), {0, 0, width, 600}).empty())
            << ui::describe(ui::audit_layout(driver.ui.layout(), {0, 0, width, 600}));
    }
}

TEST(FiltersPanel, CollapsedGroupsHideTheirRowsOnly) {
    // Only two groups are named in the map. The count below, 25 - 11 = 14 rows, shows that groups
    // missing from it stay open and that only the 11 rows of the closed one go.
    const std::map<std::string, bool> expanded{{"Color & Light", false}, {"Blur", true}};
    Input in = input();
    in.expanded = &expanded;
    const ui::Element v = view(in);
    EXPECT_EQ(row_kinds(v).size(), 25u - 11u);
    EXPECT_TRUE(text_named(v, "\u25b6"));
    const ui::Button* header = ui::find_button(v, "\u25b6 Color & Light");
    ASSERT_TRUE(header && header->message());
    // The button's label includes the marker, but its message carries the bare group name, the
    // same text that serves as the key in the expanded map.
    EXPECT_EQ(header->message()->as<msg::ToggleFilterGroup>()->group, "Color & Light");
}

TEST(FiltersPanel, PictureWithGaussianBlurChosen) {
    const nlohmann::json params = nlohmann::json::object();
    Input in = input(FilterDialogKind::GaussianBlur);
    in.params = &params;
    in.preview = true;
    const ui::RgbaImage img = test::write_panel_picture(view(in), {300, 760}, "filters-panel-gaussian");
    // The highlighted row carries the selected fill somewhere in the list.
    bool found = false;
    // The palette's channels run from 0 to 1 and are rounded to bytes here, so 0.5 becomes 128.
    // The comparison is exact, so the fill must be drawn opaque and rounded the same way.
    const auto want = std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(std::lround(kPalette.pressed_bg.r * 255)),
                                                  static_cast<std::uint8_t>(std::lround(kPalette.pressed_bg.g * 255)),
                                                  static_cast<std::uint8_t>(std::lround(kPalette.pressed_bg.b * 255)), 255};
    // Looks down the single column x = 200 and stops at the first match, so the test does not
    // depend on how far down the row sits.
    for (std::uint32_t y = 0; y < img.height && !found; ++y) found = img.at(200, y) == want;
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace mesk::ordra_gui::panels::filters
