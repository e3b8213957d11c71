// MenuAction: the fixed kind numbers with their gaps, and the payload each
// factory puts in.
#include "menus/menu_action.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace mesk::ordra_gui;
using mesk::protocol::Tool;
using mesk::protocol::ToolKind;

// Walks the numbers 0 to 94 and expects a name for each one outside `gaps` and none for those
// inside. That makes 95 - 10 = 85 named kinds. A kind that takes a free number has to leave the
// set, and one added at the end moves the upper bound.
TEST(MenuAction, KindNumbersKeepTheirGaps) {
    const std::set<int> gaps{29, 32, 33, 34, 41, 42, 46, 69, 70, 71};
    for (int n = 0; n <= 94; ++n) {
        const auto kind = static_cast<MenuAction::Kind>(n);
        EXPECT_EQ(menu_action_name(kind).empty(), gaps.contains(n)) << n;
    }
    // One past the last kind: a number out of range gives an empty name, just as a gap does.
    EXPECT_TRUE(menu_action_name(static_cast<MenuAction::Kind>(95)).empty());
    // A few anchors of the numbering the dispatch switches on.
    EXPECT_EQ(MenuAction(MenuAction::Curves).number(), 28);
    // The argument is the payload and does not shift the number, which stays 30 for each auto
    // adjustment.
    EXPECT_EQ(MenuAction::auto_adjust(0).number(), 30);
    EXPECT_EQ(MenuAction(MenuAction::ApplyImage).number(), 45);
    EXPECT_EQ(MenuAction(MenuAction::NewLayer).number(), 47);
    EXPECT_EQ(MenuAction(MenuAction::LoadSelection).number(), 68);
    EXPECT_EQ(MenuAction::filter(MenuAction::Filter, "twirl").number(), 72);
    EXPECT_EQ(MenuAction(MenuAction::About).number(), 94);
    // A default-constructed action is New, not an empty state, so it cannot stand for "no action".
    EXPECT_EQ(MenuAction().kind(), MenuAction::New);
}

TEST(MenuAction, FactoriesCarryTheirPayload) {
    struct Case {
        MenuAction action;
        MenuAction::Kind kind;
        MenuAction::PayloadForm form;
        std::string text;
    };
    using F = MenuAction::PayloadForm;
    // `text` is the expected menu_action_text: the bare name without a payload, otherwise the name
    // with the payload in parentheses. Text payloads are quoted, with quotes inside them escaped.
    // Enum payloads appear as numbers, so Threshold prints as 13.
    const std::vector<Case> cases{
        {MenuAction(MenuAction::Save), MenuAction::Save, F::None, "Save"},
        {MenuAction::open_recent("/a/\"b\".png"), MenuAction::OpenRecent, F::Text, R"(OpenRecent("/a/\"b\".png"))"},
        {MenuAction::image_submenu(1), MenuAction::ImageSubmenu, F::Byte, "ImageSubmenu(1)"},
        {MenuAction::color_mode(4), MenuAction::ColorMode, F::Byte, "ColorMode(4)"},
        {MenuAction::adjustment_filter(FilterDialogKind::Threshold), MenuAction::AdjustmentFilter, F::Byte,
         "AdjustmentFilter(13)"},
        {MenuAction::auto_adjust(2), MenuAction::AutoAdjust, F::Byte, "AutoAdjust(2)"},
        {MenuAction::align_layer("middle"), MenuAction::AlignLayer, F::Text, R"(AlignLayer("middle"))"},
        {MenuAction::selection_mode(SelectionCombineMode::Intersect), MenuAction::SelectionMode, F::Byte, "SelectionMode(3)"},
        {MenuAction::filter(MenuAction::TextureFilter, "texture_sand"), MenuAction::TextureFilter, F::Text,
         R"(TextureFilter("texture_sand"))"},
        {MenuAction::toggle_panel(PanelId::LayerStyles), MenuAction::TogglePanel, F::Byte, "TogglePanel(14)"},
        {MenuAction::tool(Tool::custom(3)), MenuAction::Tool, F::Tool, "Tool(CustomShape(3))"},
        {MenuAction::theme(ThemePreset::KritaDarker), MenuAction::Theme, F::Byte, "Theme(13)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.action.kind(), c.kind) << c.text;
        // The form is asked of the kind alone, so it is known without looking at an action.
        EXPECT_EQ(MenuAction::payload_form(c.kind), c.form) << c.text;
        EXPECT_EQ(menu_action_text(c.action), c.text);
    }
    // Each typed accessor gives back the value its factory was called with.
    EXPECT_EQ(MenuAction::tool(Tool::custom(3)).chosen_tool(), Tool::custom(3));
    EXPECT_EQ(MenuAction::align_layer("left").text(), "left");
    EXPECT_EQ(MenuAction::toggle_panel(PanelId::LayerStyles).panel(), PanelId::LayerStyles);
    EXPECT_EQ(MenuAction::theme(ThemePreset::KritaDarker).theme_preset(), ThemePreset::KritaDarker);
    EXPECT_EQ(MenuAction::adjustment_filter(FilterDialogKind::Threshold).filter_dialog(), FilterDialogKind::Threshold);
    EXPECT_EQ(MenuAction::selection_mode(SelectionCombineMode::Subtract).combine_mode(), SelectionCombineMode::Subtract);
    // Payload accessors of another form give their empty value.
    EXPECT_EQ(MenuAction::align_layer("left").byte(), 0);
    // Theme has the Byte form, yet byte() gives 0 for it although its preset is number 13. The
    // value comes out through theme_preset() alone.
    EXPECT_EQ(MenuAction::theme(ThemePreset::KritaDarker).byte(), 0);
    // Canvas is also a real panel, so this result does not tell whether the action holds a panel.
    // Check kind() first.
    EXPECT_EQ(MenuAction::theme(ThemePreset::KritaDarker).panel(), PanelId::Canvas);
    EXPECT_EQ(MenuAction::color_mode(4).text(), "");
    EXPECT_EQ(MenuAction::color_mode(4).chosen_tool(), Tool{});
}

TEST(MenuAction, EqualityIncludesThePayload) {
    EXPECT_EQ(MenuAction::open_recent("/a.png"), MenuAction::open_recent("/a.png"));
    EXPECT_NE(MenuAction::open_recent("/a.png"), MenuAction::open_recent("/b.png"));
    // The same id under two kinds makes two different actions, because the kind is compared as
    // well as the payload.
    EXPECT_NE(MenuAction::filter(MenuAction::Filter, "pinch"), MenuAction::filter(MenuAction::PixelateFilter, "pinch"));
    EXPECT_NE(MenuAction::tool(Tool{ToolKind::Pen, 0}), MenuAction::tool(Tool{ToolKind::Brush, 0}));
    EXPECT_NE(MenuAction::color_mode(0), MenuAction::selection_mode(SelectionCombineMode::Replace));
}

// OpenRecent carries a text payload too, but it is not a filter kind, so filter() ends the process
// with a message that names itself. EXPECT_DEATH runs the call in a child process and matches that
// message in its error output.
TEST(MenuActionDeathTest, FilterTakesOnlyTheFilterKinds) {
    EXPECT_DEATH((void)MenuAction::filter(MenuAction::OpenRecent, "x"), "MenuAction::filter");
}
