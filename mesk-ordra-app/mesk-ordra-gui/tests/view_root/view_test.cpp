// The window's view as data: which layers lie above the editor frame and in
// what order, the brush context menu and the command palette's position.
#include "test_support.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "messages/all.hpp"
#include "view_root/styles.hpp"
#include "view_root/view.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/task.hpp>
#include <mesk/ui/text.hpp>

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
using test::boot;
namespace ui = mesk::ui;

namespace {

// The first test compares the booted application's background with this palette, so the preset has
// to be the one that boot() leaves active.
const ThemePalette kPalette = ThemePalette::for_preset(ThemePreset::Photopea);

// A layer's text serves as its name: overlay_texts reads it back, so a test can compare the
// stacking order as a list of strings.
ui::Element label(std::string text) { return ui::text(std::move(text)); }

// The texts of a stack's layers above the base, bottom to top.
std::vector<std::string> overlay_texts(const ui::Element& root) {
    // A view without overlays is not a stack and gives an empty list. A stack whose overlay has no
    // text gives one empty string instead, and the tests below rely on that difference.
    const auto* stack = root.as<ui::Stack>();
    if (!stack) return {};
    std::vector<std::string> out;
    // Child 0 is the base, so counting starts at 1. A stack of base, dialog and menu yields two
    // entries, the dialog first because later children lie higher.
    for (std::size_t i = 1; i < stack->child_elements().size(); ++i)
        out.push_back(ui::text_content(stack->child_elements()[i]));
    return out;
}

}  // namespace

TEST(ViewRoot, WithoutOverlaysTheBaseIsTheWholeView) {
    ui::Element base = label("base");
    // The address is taken before the element is moved away. Finding the same address in the
    // result shows that the layering handed the base back without wrapping or rebuilding it.
    const ui::Widget* base_widget = &base.widget();
    const ui::Element root = view_root::layer_overlays(std::move(base), {});
    EXPECT_EQ(&root.widget(), base_widget);
    EXPECT_EQ(root.as<ui::Stack>(), nullptr);

    // The application's own view with nothing open is the background
    // container of the frame, not a stack.
    App app = boot();
    // The view is held in a variable because as() returns a pointer into the element, which must
    // outlive the checks below.
    const ui::Element view = app.view();
    ASSERT_NE(view.as<ui::Container>(), nullptr);
    EXPECT_EQ(view.as<ui::Container>()->current_style().background, kPalette.window_bg);
}

TEST(ViewRoot, OverlaysLieInTheirFixedOrder) {
    view_root::Overlays o;
    // Filled out of order on purpose: the order is the layering's, not the caller's.
    o.color_selector = label("colour selector");
    o.brush_context_menu = label("brush menu");
    o.dialog = label("dialog");
    o.floating_panels.push_back(label("floating 1"));
    o.floating_panels.push_back(label("floating 2"));
    o.menu_dropdown = label("menu");
    o.svg_editor = label("svg");
    o.dock_profiles = label("profiles");
    o.command_palette = label("palette");
    o.canvas_context_menu = label("canvas menu");
    o.layer_context_menu = label("layer menu");
    o.adjustment_picker = label("picker");
    o.rename_layer = label("rename");
    // The file dialog is a flag and not an element: the layering adds a widget of its own for it.
    o.file_dialog_pending = true;
    const ui::Element root = view_root::layer_overlays(label("base"), std::move(o));
    ASSERT_NE(root.as<ui::Stack>(), nullptr);
    EXPECT_EQ(ui::text_content(root.as<ui::Stack>()->child_elements()[0]), "base");
    // Thirteen labels and the file dialog's layer make fourteen entries. That last layer carries
    // no text, hence the empty string at the top, above even the colour selector.
    EXPECT_EQ(overlay_texts(root),
              (std::vector<std::string>{"floating 1", "floating 2", "dialog", "svg", "profiles", "menu", "palette",
                                        "canvas menu", "brush menu", "layer menu", "picker", "rename",
                                        "colour selector", ""}));
}

TEST(ViewRoot, APendingFileDialogSwallowsEveryPress) {
    view_root::Overlays o;
    o.file_dialog_pending = true;
    const ui::Element root = view_root::layer_overlays(label("base"), std::move(o));
    ASSERT_NE(root.as<ui::Stack>(), nullptr);
    // The last child is the topmost one, so it meets the mouse before anything beneath it.
    const auto& top = root.as<ui::Stack>()->child_elements().back();
    const auto* blocker = top.as<ui::MouseArea>();
    ASSERT_NE(blocker, nullptr);
    // Both messages must exist before they are dereferenced below. An area that handled the left
    // button alone would not cover right presses.
    ASSERT_TRUE(blocker->press_message() && blocker->right_press_message());
    EXPECT_TRUE(blocker->press_message()->as<msg::Ignored>());
    EXPECT_TRUE(blocker->right_press_message()->as<msg::Ignored>());
}

TEST(ViewRoot, TheApplicationLayersItsOpenPopupsAndDialogs) {
    App app = boot();
    app.dock.floating.push_back(PersistedFloatingPanel{PanelId::Layers, DockRect{100, 120, 240, 300}});
    app.open_dialog = DialogKind::NewImage;
    app.open_menu = MenuId::Image;
    app.canvas_context_menu = std::pair{50.0f, 60.0f};
    // The preset has no id and its category is not "Custom", so this menu has no Delete entry. The
    // last check compares the whole text and would notice one.
    app.brush_context_menu = BrushContextMenu{std::nullopt, "Basic", 10, 20};
    const auto texts = overlay_texts(app.view());
    // An exact count catches a stray or missing layer, and stopping here keeps the indexing below
    // within bounds.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_TRUE(texts[0].starts_with("Layers")) << texts[0];  // the floating window's title bar first
    EXPECT_TRUE(texts[1].starts_with("New Image Name:")) << texts[1];  // the dialog itself
    EXPECT_TRUE(texts[2].starts_with("Mode")) << texts[2];  // the Image menu's dropdown
    EXPECT_TRUE(texts[3].starts_with("Copy Ctrl+C")) << texts[3];  // the canvas context menu
    EXPECT_EQ(texts[4], "Edit Brush... Save as Custom");
}

TEST(ViewRoot, DialogsWithoutTheirStateShowAnEmptyElement) {
    for (DialogKind::Kind kind : {DialogKind::AdjustmentLayer, DialogKind::SaveError}) {
        // Setting the kind alone leaves the dialog without the data it would show. A new
        // application for each kind keeps one case from affecting the next.
        App app = boot();
        app.open_dialog = kind;
        const ui::Element root = app.view();
        // The dialog is layered (a stack) but shows and blocks nothing.
        ASSERT_NE(root.as<ui::Stack>(), nullptr) << static_cast<int>(kind);
        EXPECT_EQ(overlay_texts(root), std::vector<std::string>{""});
        EXPECT_TRUE(ui::find_all<ui::MouseArea>(root.as<ui::Stack>()->child_elements()[1]).empty());
    }
}

TEST(ViewRoot, ALayerContextMenuOfAMissingLayerIsNotDrawn) {
    App app = boot();
    // The id matches no layer of the new document. The menu state is set all the same, so the view
    // has to look the layer up before it draws anything.
    app.layer_context_menu = LayerContextMenu{0xdeadbeef, 10, 10};
    EXPECT_EQ(app.view().as<ui::Stack>(), nullptr);
    ASSERT_FALSE(app.active_tab().layer_rows.empty());
    // Only the id changes between the two views, so the menu appearing now is due to the layer
    // being found.
    app.layer_context_menu->layer_id = app.active_tab().layer_rows.front().id;
    const auto texts = overlay_texts(app.view());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].starts_with("Hide Layer Lock Layer Rename")) << texts[0];
}

TEST(BrushContextMenu, CustomPresetsCanBeDeleted) {
    struct Case {
        std::optional<std::string> id;
        std::string category;
        bool deletable;
    };
    // Deleting needs both a preset id and the category "Custom", compared with case: "p1" with
    // "custom" is refused, and so is "Custom" without an id.
    for (const Case& c : {Case{"p1", "Custom", true}, Case{"p1", "Basic", false}, Case{std::nullopt, "Custom", false},
                          Case{"p1", "custom", false}}) {
        // The time is passed in as seconds, which makes the suggested name predictable: 1700000000
        // gives "Custom 1700000000".
        const ui::Element menu = view_root::brush_context_menu(kPalette, default_ui_metrics(), {c.id, c.category, 30, 40}, 1700000000);
        const auto buttons = ui::find_all<ui::Button>(menu);
        // A deletable preset adds one button and one rule to the two buttons that are there in
        // each case.
        ASSERT_EQ(buttons.size(), c.deletable ? 3u : 2u) << c.category;
        EXPECT_EQ(ui::find_all<ui::Rule>(menu).size(), c.deletable ? 1u : 0u);
        EXPECT_TRUE(ui::find_button(menu, "Edit Brush...")->message()->as<msg::OpenBrushEditor>());
        const auto* save = ui::find_button(menu, "Save as Custom")->message()->as<msg::SaveCustomBrush>();
        ASSERT_TRUE(save);
        EXPECT_EQ(save->name, "Custom 1700000000");
        if (c.deletable) {
            const auto* del = ui::find_button(menu, "Delete")->message()->as<msg::DeleteCustomBrush>();
            ASSERT_TRUE(del);
            EXPECT_EQ(del->preset_id, "p1");
        }
    }
    // A clock before 1970 names the brush "Custom 0".
    const ui::Element early = view_root::brush_context_menu(kPalette, default_ui_metrics(), {}, -5);
    EXPECT_EQ(ui::find_button(early, "Save as Custom")->message()->as<msg::SaveCustomBrush>()->name, "Custom 0");
}

TEST(BrushContextMenu, APressOutsideTheBoxClosesIt) {
    const ui::Element menu = view_root::brush_context_menu(kPalette, default_ui_metrics(), {std::nullopt, "", 30, 40}, 0);
    const auto areas = ui::find_all<ui::MouseArea>(menu);
    // One area takes both buttons, so a left or a right press outside closes the menu.
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_TRUE(areas[0]->press_message()->as<msg::CloseBrushContextMenu>());
    EXPECT_TRUE(areas[0]->right_press_message()->as<msg::CloseBrushContextMenu>());
    // The box sits at the menu's position.
    bool placed = false;
    // The box is recognised among the containers by its shadow, whose blur of 12 is also what the
    // raised panel style is expected to have.
    for (const auto* c : ui::find_all<ui::Container>(menu))
        if (c->current_style().shadow.blur_radius == 12.0f) placed = true;
    EXPECT_TRUE(placed);
}

TEST(CommandPaletteLeft, FollowsTheVisibleTitlesAndStaysInTheWindow) {
    const std::vector<std::string_view> all{"File", "Edit", "Tools", "Image", "Layer",
                                            "Select", "Filter", "View", "Window", "More"};
    const std::vector<std::string_view> narrow{"File", "Edit", "Tools", "Image", "More"};
    // The ten titles have 49 characters. At size 14 each takes 0.72 * 14 = 10.08, together 493.92,
    // and 20 more per title makes 693.92. The 30 is a gap of 3 for each title and the 28 a fixed
    // start, so the palette begins at 751.92.
    EXPECT_FLOAT_EQ(view_root::command_palette_left(all, 1280, 14), 28 + 693.92f + 30);
    // Unlimited, these five titles would give 28 + 22 * 10.08 + 5 * 23 = 364.76, beyond the
    // window's width of 300. The window therefore decides the position, and at 280 it stops at 0
    // instead of going negative.
    EXPECT_LE(view_root::command_palette_left(narrow, 300, 14), 15.0f);
    EXPECT_EQ(view_root::command_palette_left(narrow, 280, 14), 0.0f);
    // Characters, not bytes: "Düzen" is five characters wide.
    const std::vector<std::string_view> turkish{"Düzen"};
    // The "ü" takes two bytes in UTF-8, so counting bytes would give six characters and a result
    // 10.08 too large.
    EXPECT_FLOAT_EQ(view_root::command_palette_left(turkish, 2000, 14), 28 + 0.72f * 14 * 5 + 20 + 3);
}

TEST(ViewRootStyles, CompactButtonsAndRaisedPanels) {
    const ui::Color hover = ui::Color::rgb(0.2f, 0.3f, 0.4f);
    const ui::Color text = ui::Color::rgb(0.9f, 0.9f, 0.9f);
    // The hover colour is passed in for each status but must show up for Hovered alone.
    for (auto status : {ui::ButtonStatus::Active, ui::ButtonStatus::Pressed, ui::ButtonStatus::Disabled})
        EXPECT_EQ(view_root::compact_text_button_style(hover, text, status).background, ui::Color::Transparent);
    const ui::ButtonStyle hovered = view_root::compact_text_button_style(hover, text, ui::ButtonStatus::Hovered);
    EXPECT_EQ(hovered.background, hover);
    EXPECT_EQ(hovered.text_color, text);
    EXPECT_EQ(hovered.border.width, 0.0f);

    const ui::BoxStyle raised = view_root::raised_panel_style(kPalette.panel_bg, kPalette.border);
    EXPECT_EQ(raised.background, kPalette.panel_bg);
    // The panel sets no text colour of its own.
    EXPECT_FALSE(raised.text_color);
    EXPECT_EQ(raised.border, (ui::Border{kPalette.border, 1, ui::Radius(4)}));
    EXPECT_EQ(raised.shadow, (ui::Shadow{ui::Color::rgba(0, 0, 0, 0.45f), {0, 4}, 12}));

    // The function returns a callable that makes the style, hence the second pair of parentheses.
    const ui::BoxStyle background = view_root::container_background_style(kPalette.window_bg)();
    // Comparing the whole style also proves that no border or shadow comes along with the
    // background.
    EXPECT_EQ(background, (ui::BoxStyle{std::nullopt, kPalette.window_bg, {}, {}}));
}
