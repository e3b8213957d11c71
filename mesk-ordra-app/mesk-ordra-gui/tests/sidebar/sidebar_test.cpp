// The tool palette and the sidebar as data, and the palette's messages
// through App::update.
#include "assets/assets.hpp"
#include "dock/dock_area.hpp"
#include "settings/ui_metrics.hpp"
#include "sidebar/palette.hpp"
#include "sidebar/tool_groups.hpp"
#include "sidebar/view.hpp"
#include "test_support.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/tooltip.hpp>

#include <gtest/gtest.h>

namespace mesk::ordra_gui {
namespace {

using protocol::Tool;
using protocol::ToolKind;

// The views are built with this palette and the highlight checks compare against its accent, so
// both sides must keep using the same constant.
const ThemePalette kPalette = ThemePalette::for_preset(std::uint8_t{0});

// Inputs for one build of the sidebar. A test changes fields and builds again; the tree is a
// snapshot, so a change does not reach an element built earlier, and pointers into a replaced tree
// must be collected anew.
struct Sidebar {
    Tool tool{ToolKind::Brush};
    // One entry per group, holding the index of the remembered tool inside that group; zero stands
    // for the group's first tool.
    std::vector<std::size_t> memory = std::vector<std::size_t>(21, 0);
    // Index of the group whose flyout is open; empty when all are closed.
    std::optional<std::size_t> flyout;
    bool expanded = true;
    PackedColor primary = pack_rgba(10, 20, 30, 255);
    // Differs from the primary colour in all four channels, so a swapped or opaque colour shows up
    // in the swatch test.
    PackedColor secondary = pack_rgba(200, 210, 220, 128);

    ui::Element build() const {
        sidebar::Input in;
        in.current_tool = tool;
        in.primary_color = primary;
        in.secondary_color = secondary;
        in.tool_flyout = flyout;
        in.tool_group_memory = memory;
        in.expanded = expanded;
        return sidebar::view(in, kPalette, UiMetrics{});
    }
};

// The group buttons in palette order (flyout entries excluded).
std::vector<const ui::Button*> group_buttons(const ui::Element& root) {
    std::vector<const ui::Button*> out;
    // A button may carry no message, so that is tested before its type is asked for.
    for (const ui::Button* b : ui::find_all<ui::Button>(root))
        if (b->message() && b->message()->as<msg::SelectToolGroup>()) out.push_back(b);
    return out;
}

// Takes a button from group_buttons, which has already proved the message type; another button
// would mean dereferencing null here.
const msg::SelectToolGroup& group_message(const ui::Button* b) { return *b->message()->as<msg::SelectToolGroup>(); }

// Looks for the icon in the button's first child. The handle is returned by value, so it outlives
// the local element.
ui::SvgHandle icon_of(const ui::Button* b) {
    ui::Element e = b->child_elements()[0];
    return ui::find_all<ui::Svg>(e).at(0)->handle();
}

// The style is asked for the Active status directly, so the answer needs no window or pointer.
bool highlighted(const ui::Button* b) { return b->style_for(ui::ButtonStatus::Active).background == kPalette.accent; }

// The children of the palette column inside the scroll area.
// Every tooltip bubble's text, in tree order.
std::string tooltip_texts(const ui::Element& root) {
    // A bar follows each text, giving "A|B|". Searching for "|B|" therefore matches a whole
    // tooltip and not part of a longer one, but cannot match the first, which has no bar before
    // it.
    std::string out;
    for (const ui::Tooltip* t : ui::find_all<ui::Tooltip>(root)) out += ui::text_content(t->bubble()) + "|";
    return out;
}

// Steps from the first scrollable to its padding container and on to the column inside. The span
// refers to children held by the tree, so root must outlive it.
std::span<const ui::Element> palette_lines(const ui::Element& root) {
    const ui::Scrollable* scroll = ui::find_all<ui::Scrollable>(root).at(0);
    const auto* padding = scroll->child_elements()[0].as<ui::Container>();
    return padding->content().widget().child_elements();
}

TEST(ToolGroups, TableAndLookup) {
    const auto& groups = sidebar::tool_groups();
    EXPECT_EQ(groups[18].tools.size(), 12u);
    EXPECT_EQ(groups[19].label, "Retouch");
    // Membership depends on the custom shape's index too: shape 0 belongs to group 20, shape 5 to
    // none. Tools outside the table give an empty result rather than a default group.
    const std::pair<Tool, std::optional<std::size_t>> cases[] = {
        {{ToolKind::Move}, 0},           {{ToolKind::PolygonSelect}, 3}, {{ToolKind::VectorArrow4}, 18},
        {{ToolKind::RedEyeRemoval}, 19}, {Tool::custom(0), 20},          {Tool::custom(5), std::nullopt},
        {{ToolKind::SmartPatch}, std::nullopt}, {{ToolKind::VisionSelect}, std::nullopt},
    };
    for (const auto& [tool, group] : cases) EXPECT_EQ(sidebar::tool_group_of(tool), group) << protocol::tool_name(tool);
    EXPECT_EQ(sidebar::tool_label(ToolKind::VectorBubble), "Speech Bubble");
    EXPECT_EQ(sidebar::tool_icon_path(ToolKind::PolygonSelect), "icons/lasso.svg");
    // Every icon is an embedded file.
    for (int k = 0; k <= static_cast<int>(ToolKind::CustomShape); ++k)
        EXPECT_TRUE(find_embedded_file(sidebar::tool_icon_path(static_cast<ToolKind>(k)))) << k;
}

// The message of a group button carries the remembered tool and the group's index, while the
// highlight follows the current tool. The steps below vary the two separately.
TEST(ToolPalette, ButtonsShowTheRememberedToolAndHighlightTheCurrentGroup) {
    Sidebar s;
    ui::Element root = s.build();
    auto buttons = group_buttons(root);
    // Stops the test here on a wrong count, since the fixed indices below would run past the end.
    ASSERT_EQ(buttons.size(), 21u);
    EXPECT_EQ(group_message(buttons[3]).tool, Tool{ToolKind::Lasso});
    EXPECT_EQ(icon_of(buttons[18]), embedded_asset("icons/vector_arrow.svg"));
    EXPECT_EQ(group_message(buttons[19]).tool, Tool{ToolKind::CloneStamp});
    EXPECT_EQ(group_message(buttons[19]).group, 19u);
    // The default tool, Brush, belongs to group 7.
    EXPECT_TRUE(highlighted(buttons[7]));

    // Index 1 in group 18 is the star, so both the icon and the message must move from the arrow
    // to it.
    s.memory[18] = 1;
    s.tool = Tool{ToolKind::VectorStar};
    root = s.build();
    buttons = group_buttons(root);
    EXPECT_EQ(icon_of(buttons[18]), embedded_asset("icons/star.svg"));
    EXPECT_EQ(group_message(buttons[18]).tool, Tool{ToolKind::VectorStar});

    // Any member highlights its group, whatever the button shows.
    s.memory[3] = 0;
    // The button still remembers Lasso, at index 0, while another member of the same group is
    // current.
    s.tool = Tool{ToolKind::PolygonSelect};
    root = s.build();
    buttons = group_buttons(root);
    EXPECT_TRUE(highlighted(buttons[3]));
    EXPECT_EQ(std::ranges::count_if(buttons, highlighted), 1);

    // Neither tool is in a group, so no button may be highlighted.
    for (Tool none : {Tool::custom(5), Tool{ToolKind::SmartSelect}}) {
        s.tool = none;
        root = s.build();
        EXPECT_EQ(std::ranges::count_if(group_buttons(root), highlighted), 0);
    }
    // Unlike shape 5 above, shape 0 is listed, so its group lights up again and its message names
    // that shape.
    s.tool = Tool::custom(0);
    root = s.build();
    buttons = group_buttons(root);
    EXPECT_TRUE(highlighted(buttons[20]));
    EXPECT_EQ(group_message(buttons[20]).tool, Tool::custom(0));
}

// Badges and flyout entries are told apart by message type: ToggleToolFlyout for a badge,
// SelectTool for an entry, SelectToolGroup for the group button itself.
TEST(ToolPalette, BadgesOnlyOnMultiToolGroupsAndFlyoutEntries) {
    Sidebar s;
    std::vector<std::size_t> badges;
    const ui::Element closed = s.build();
    for (const ui::Button* b : ui::find_all<ui::Button>(closed))
        if (b->message())
            if (auto* m = b->message()->as<msg::ToggleToolFlyout>()) badges.push_back(m->group);
    // Groups 3, 18 and 19 are the ones with more than one tool; a group that gains a second tool
    // must be added here.
    EXPECT_EQ(badges, (std::vector<std::size_t>{3, 18, 19}));

    s.flyout = 19;
    s.tool = Tool{ToolKind::SpotRemoval};
    const ui::Element root = s.build();
    std::vector<Tool> entries;
    for (const ui::Button* b : ui::find_all<ui::Button>(root))
        if (b->message())
            if (auto* m = b->message()->as<msg::SelectTool>()) {
                entries.push_back(m->tool);
                // Compares two truth values, so it fails both when the current tool lacks the
                // accent and when another entry has it.
                EXPECT_EQ(b->style_for(ui::ButtonStatus::Active).background == kPalette.accent,
                          m->tool.kind == ToolKind::SpotRemoval);
            }
    EXPECT_EQ(entries, (std::vector<Tool>{{ToolKind::CloneStamp}, {ToolKind::SpotRemoval}, {ToolKind::RedEyeRemoval}}));
    const std::string texts = tooltip_texts(root);
    // A tool with a key shows its letter in brackets; Red-eye Removal has none and shows its bare
    // name.
    EXPECT_NE(texts.find("|Clone Stamp (S)|"), std::string::npos) << texts;
    EXPECT_NE(texts.find("|Red-eye Removal|"), std::string::npos);
    // Without a leading bar the search fixes just the end of the tooltip, so other words may stand
    // before it.
    EXPECT_NE(texts.find("Retouch (sub-tools open)|"), std::string::npos);
    EXPECT_NE(texts.find("Open Vector Shapes sub-tools|"), std::string::npos);
}

TEST(Sidebar, RowsOfTwoAndTheOpenFlyoutOnItsOwnLine) {
    Sidebar s;
    ui::Element root = s.build();
    auto lines = palette_lines(root);
    // 21 groups in pairs make 10 full rows and one row with a single button.
    ASSERT_EQ(lines.size(), 11u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(lines[i].widget().child_elements().size(), 2u) << i;
    // The odd last group still gets a row of its own instead of standing bare in the column.
    EXPECT_TRUE(lines[10].as<ui::Row>());
    EXPECT_EQ(lines[10].widget().child_elements().size(), 1u);

    // Lasso open: Move/Vector Select, Rectangle Select alone, the Lasso
    // element itself, then Magic Wand/Crop.
    s.flyout = 3;
    const ui::Element open = s.build();
    lines = palette_lines(open);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].widget().child_elements().size(), 2u);
    ASSERT_TRUE(lines[1].as<ui::Row>());
    // Group 2 would normally be paired with group 3. The open flyout takes a whole line, so the
    // row is closed early with one button.
    EXPECT_EQ(lines[1].widget().child_elements().size(), 1u);
    EXPECT_FALSE(lines[2].as<ui::Row>());
    EXPECT_NE(tooltip_texts(lines[2]).find("Lasso (sub-tools open)"), std::string::npos);
    EXPECT_EQ(lines[3].widget().child_elements().size(), 2u);
    // The 17 groups after Lasso give 8 pairs and one single, which are the 9 rows.
    EXPECT_EQ(lines.size(), 12u);  // 1 + 1 + open + 9 rows (Magic Wand .. Custom Shapes)

    // Collapsed: one group a line, the open one included.
    s.expanded = false;
    root = s.build();
    lines = palette_lines(root);
    EXPECT_EQ(lines.size(), 21u);
}

TEST(Sidebar, SwatchesAndButtonsSendTheirMessages) {
    Sidebar s;
    const ui::Element root = s.build();
    auto areas = ui::find_all<ui::MouseArea>(root);
    std::vector<const ui::MouseArea*> swatches;
    for (auto* a : areas)
        if (a->press_message() && a->press_message()->as<msg::OpenColorSelector>()) swatches.push_back(a);
    ASSERT_EQ(swatches.size(), 2u);
    // The stack draws the background swatch first.
    const auto& bg = swatches[0];
    const auto& fg = swatches[1];
    // Both helpers dereference the message and its type, so they need a swatch message that is
    // present and of this kind.
    auto target = [](const ui::Msg* m) { return m->as<msg::OpenColorSelector>()->target; };
    auto colour = [](const ui::Msg* m) { return m->as<msg::OpenColorSelector>()->color; };
    EXPECT_EQ(target(fg->press_message()), ColorPickerTarget::Foreground);
    // The packed colour arrives unpacked with its alpha kept, as the 128 of the secondary colour
    // shows.
    EXPECT_EQ(colour(fg->press_message()), (Rgba8{10, 20, 30, 255}));
    EXPECT_EQ(target(fg->right_press_message()), ColorPickerTarget::Background);
    EXPECT_EQ(colour(fg->right_press_message()), (Rgba8{200, 210, 220, 128}));
    // On the background swatch both mouse buttons aim at the background; the foreground swatch
    // splits them between the two targets.
    for (const ui::Msg* m : {bg->press_message(), bg->right_press_message()}) {
        EXPECT_EQ(target(m), ColorPickerTarget::Background);
        EXPECT_EQ(colour(m), (Rgba8{200, 210, 220, 128}));
    }
    EXPECT_TRUE(ui::find_button(root, "⇄")->message()->as<msg::SwapColors>());
    EXPECT_TRUE(ui::find_button(root, "D")->message()->as<msg::ResetColors>());
    EXPECT_TRUE(ui::find_button(root, "◀")->message()->as<msg::ToggleSidebar>());
    s.expanded = false;
    const ui::Element collapsed = s.build();
    EXPECT_TRUE(ui::find_button(collapsed, "▶"));
    // A transparent colour shows only the border.
    const ui::BoxStyle clear = sidebar::swatch_style(kPalette, pack_rgba(1, 2, 3, 0));
    // The background is present with zero alpha rather than absent, so it can be dereferenced.
    EXPECT_EQ(clear.background->a, 0.0f);
    EXPECT_EQ(clear.border.width, 2.0f);
}

App fresh_app() { return test::boot(); }

TEST(PaletteMessages, GroupPressesSelectRememberedToolThenToggleTheFlyout) {
    App app = fresh_app();
    // Selecting a tool directly also records its index in its group: Red-eye Removal is the third
    // tool of group 19, hence 2.
    app.update(msg::SelectTool{Tool{ToolKind::RedEyeRemoval}});
    EXPECT_EQ(app.group_tool_choice[19], 2u);
    // Leaving for Brush makes group 7 active without clearing what group 19 remembers, which sets
    // up the first press below.
    app.update(msg::SelectTool{Tool{ToolKind::Brush}});
    EXPECT_EQ(app.active_tool_group, 7u);

    // The message names Clone Stamp on purpose: update must go by the group's memory, so the press
    // brings back Red-eye Removal.
    const msg::SelectToolGroup retouch{Tool{ToolKind::CloneStamp}, 19};
    app.update(retouch);
    EXPECT_EQ(app.tool_state.tool, Tool{ToolKind::RedEyeRemoval});
    EXPECT_FALSE(app.tool_flyout);
    // The group is active by now, so the same message toggles the flyout instead of selecting.
    app.update(retouch);
    EXPECT_EQ(app.tool_flyout, 19u);
    app.update(retouch);
    EXPECT_FALSE(app.tool_flyout);

    // A one-tool group never opens anything.
    app.update(msg::SelectToolGroup{Tool{ToolKind::Move}, 0});
    // The second press is the one that would open a flyout if the group had more tools.
    app.update(msg::SelectToolGroup{Tool{ToolKind::Move}, 0});
    EXPECT_FALSE(app.tool_flyout);
}

TEST(PaletteMessages, TheBadgeOpensWithoutChangingTheToolAndExpandsACollapsedSidebar) {
    App app = fresh_app();
    app.update(msg::ToggleSidebar{});
    EXPECT_FALSE(app.settings.panel_layout.sidebar_expanded);
    EXPECT_EQ(app.settings.panel_layout.sidebar_width, 36.0f);
    // The dock must see the same width as the settings, or the panels would be laid out beside a
    // sidebar of another size.
    EXPECT_EQ(app.dock_chrome().sidebar_width, 36.0f);

    const Tool before = app.tool_state.tool;
    app.update(msg::ToggleToolFlyout{18});
    EXPECT_EQ(app.tool_flyout, 18u);
    // The badge makes its group active although the current tool is not a member, so group and
    // tool may disagree after it.
    EXPECT_EQ(app.active_tool_group, 18u);
    EXPECT_EQ(app.tool_state.tool, before);
    EXPECT_TRUE(app.settings.panel_layout.sidebar_expanded);
    EXPECT_EQ(app.settings.panel_layout.sidebar_width, 72.0f);

    // Collapsing keeps the flyout; closing by the badge keeps the width.
    app.update(msg::ToggleSidebar{});
    EXPECT_EQ(app.tool_flyout, 18u);
    app.update(msg::ToggleToolFlyout{18});
    EXPECT_FALSE(app.tool_flyout);
    EXPECT_FALSE(app.settings.panel_layout.sidebar_expanded);

    // The badge of a one-tool group does nothing.
    app.update(msg::ToggleToolFlyout{7});
    EXPECT_FALSE(app.tool_flyout);
}

TEST(PaletteMessages, AnUnlistedCustomShapeKeepsTheGroupAndMemory) {
    App app = fresh_app();
    app.update(msg::SelectTool{Tool{ToolKind::VectorGear}});
    // The gear is the eighth tool of group 18.
    EXPECT_EQ(app.group_tool_choice[18], 7u);
    // Shape 5 has no group, so there is nothing to switch to: the active group stays 18 and
    // neither memory is written.
    app.update(msg::SelectTool{Tool::custom(5)});
    EXPECT_EQ(app.active_tool_group, 18u);
    EXPECT_EQ(app.group_tool_choice[18], 7u);
    EXPECT_EQ(app.group_tool_choice[20], 0u);
    app.update(msg::SelectTool{Tool::custom(0)});
    EXPECT_EQ(app.active_tool_group, 20u);
}

}  // namespace
}  // namespace mesk::ordra_gui
