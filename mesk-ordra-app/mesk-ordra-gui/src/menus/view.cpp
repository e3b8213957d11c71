/*
 * Builds the open menu and the canvas context menu as overlays that fill the window. For the menu
 * bar, menu_bar rebuilds the menu model, picks the open menu's items, turns each into a row and
 * stacks a click catcher, the dropdown and perhaps an Image submenu. The context menu takes the
 * same route from its own short item list. Sizes are computed apart from the rows, so rows and
 * height sums must both use menu_row_height. Presses leave as messages for the update code to
 * handle.
 */
#include "menus/view.hpp"

#include "layer_ui/layer_ui.hpp"
#include "menus/layer_context_menu/styles.hpp"
#include "menus/menu_model.hpp"
#include "messages/canvas_view.hpp"
#include "messages/menus.hpp"
#include "title_bar/fit.hpp"
#include "widgets/bordered_box.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace mesk::ordra_gui::menus {

namespace {

constexpr ui::Length kFill = ui::Length::fill();
constexpr ui::Padding kRowPadding{2.0f, 7.0f, 2.0f, 7.0f};
// The submenu overlaps the dropdown's right edge by this much.
constexpr float kSubmenuOverlap = 2.0f;
// These cells have set widths in each row, so that check marks, shortcuts and arrows form columns
// down the menu.
constexpr float kCheckWidth = 14.0f;
constexpr float kShortcutWidth = 78.0f;
constexpr float kArrowWidth = 12.0f;
constexpr float kCanvasMenuWidth = 260.0f;
// Rows 0 to 12 of the Window menu are tested for a check mark, as positions 1 to 13.
constexpr std::size_t kCheckedWindowRows = 13;
// MenuId values double as indexes into the model, which holds the menus in that order.
constexpr std::uint8_t kImageMenu = static_cast<std::uint8_t>(MenuId::Image);
constexpr std::uint8_t kWindowMenu = static_cast<std::uint8_t>(MenuId::Window);
constexpr std::uint8_t kMoreMenu = static_cast<std::uint8_t>(MenuId::More);
constexpr ui::Color kCheckColor = ui::Color::rgba(0.2f, 0.6f, 0.2f, 1.0f);

// The line height of 1.3 is the factor menu_row_height reckons with; changing one alone makes the
// text and its row disagree.
ui::Text row_text(std::string text, float size, ui::Color color, const UiMetrics& m) {
    return ui::text(std::move(text)).font(m.font).size(size).line_height(ui::LineHeight::relative(1.3f)).color(color);
}

ui::ButtonStyle enabled_row_style(const ThemePalette& p, ui::ButtonStatus status) {
    ui::ButtonStyle style;
    style.background = status == ui::ButtonStatus::Hovered ? p.list_highlight : p.list_bg;
    style.text_color = p.list_text;
    return style;
}

// The height is fixed so that rows_height can add up a menu without laying it out.
ui::Container row_cell(ui::Element content, float height) {
    return ui::container(std::move(content)).width(kFill).height(ui::Length::fixed(height)).padding(kRowPadding);
}

// Its height comes from the rule and the padding, 2 + 1 + 2 = 5 for a rule of 1, while rows_height
// counts kSeparatorHeight; keep the two in step.
ui::Element separator_row(ui::Rule rule) {
    return ui::container(std::move(rule)).width(kFill).padding(kRowPadding);
}

// Reads item.command unchecked, so callers must have made sure that it is set.
ui::Element enabled_row(const MenuItem& item, ui::Element content, const ThemePalette& p, float height) {
    return ui::button(row_cell(std::move(content), height))
        .padding(ui::Padding(0.0f))
        .width(kFill)
        .on_press(msg::MenuCommand{*item.command})
        .style([p](ui::ButtonStatus status) { return enabled_row_style(p, status); });
}

// A plain container and not a button, so the row has no hover colour and sends no command.
ui::Element disabled_row(ui::Element content, const ThemePalette& p, float height) {
    ui::BoxStyle style;
    style.background = p.list_bg;
    style.text_color = p.list_text_secondary;
    return row_cell(std::move(content), height).style(style);
}

// A dropdown row. Enabled rows must carry their command: the builders keep
// that invariant, so a breach is a programming error.
ui::Element dropdown_row(const MenuItem& item, bool checked, const ThemePalette& p, const UiMetrics& m) {
    // Separators leave before dropdown_view, which would lay them out as an empty row of text.
    if (item.kind == MenuItemKind::Separator) return separator_row(ui::Rule::horizontal(1.0f));
    ui::Element content = dropdown_view(item, checked, p, m);
    // Disabled items are settled before the command check, so headings and disabled rows without a
    // command never reach the abort.
    if (!item.enabled) return disabled_row(std::move(content), p, menu_row_height(m));
    if (!item.command) {
        std::fputs("enabled menu leaves must have commands\n", stderr);
        std::abort();
    }
    return enabled_row(item, std::move(content), p, menu_row_height(m));
}

// A submenu row: a disabled or commandless item is plain, without a style.
ui::Element submenu_row(const MenuItem& item, const ThemePalette& p, const UiMetrics& m) {
    if (item.kind == MenuItemKind::Separator) return separator_row(ui::Rule::horizontal(1.0f));
    ui::Element content = dropdown_view(item, false, p, m);
    if (!item.enabled || !item.command) return row_cell(std::move(content), menu_row_height(m));
    return enabled_row(item, std::move(content), p, menu_row_height(m));
}

// Headings count as full rows although their text is smaller, because dropdown_row gives them the
// same height.
float rows_height(std::span<const MenuItem> items, float row_height) {
    float height = 0.0f;
    for (const MenuItem& item : items) height += item.kind == MenuItemKind::Separator ? kSeparatorHeight : row_height;
    return height;
}

// Background, border and shadow belong to an empty panel stacked under the content at the same
// size, so the content needs no style of its own.
ui::Element boxed(ui::Element content, float width, float height, const ThemePalette& p) {
    ui::Element box = ui::container(ui::Space(kFill, kFill))
                          .width(ui::Length::fixed(width))
                          .height(ui::Length::fixed(height))
                          .style(popup_panel_style(p.list_bg, p.border));
    return ui::stack(std::move(box), std::move(content))
        .width(ui::Length::fixed(width))
        .height(ui::Length::fixed(height));
}

// Positions by padding: the container fills its layer and pushes the content down and to the
// right. The vertical offset comes first, so a caller holding x and y passes y, then x.
ui::Element placed(ui::Element content, float top, float left) {
    return ui::container(std::move(content)).width(kFill).height(kFill).padding(ui::Padding(top, 0.0f, 0.0f, left));
}

}  // namespace

ui::BoxStyle popup_panel_style(ui::Color background, ui::Color border) {
    ui::BoxStyle style = bordered_box(background, border);
    style.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, 0.4f), ui::Vector{2.0f, 4.0f}, 8.0f};
    return style;
}

ui::Element dropdown_view(const MenuItem& item, bool checked, const ThemePalette& p, const UiMetrics& m) {
    const bool heading = item.kind == MenuItemKind::Heading;
    // An unchecked row keeps an empty cell of the same width, so its label starts where those of
    // checked rows do.
    ui::Element check = checked ? ui::Element(ui::container(row_text("\u2713", m.ui_text_size, kCheckColor, m))
                                                  .width(ui::Length::fixed(kCheckWidth))
                                                  .align_x(ui::Alignment::Center))
                                : ui::Element(ui::Space(ui::Length::fixed(kCheckWidth), ui::Length::shrink()));
    // A heading is dimmed whatever its enabled flag says.
    const ui::Color label_color = item.enabled && !heading ? p.list_text : p.list_text_secondary;
    ui::Element label = row_text(item.label, heading ? m.small_text_size : m.ui_text_size, label_color, m);
    // The cell grows once the small text passes 12: at 18 it is 78 * 18 / 12 = 117 wide, while at
    // 10 it stays 78.
    ui::Element shortcut =
        row_text(item.shortcut, m.small_text_size, p.list_text_secondary, m)
            .width(ui::Length::fixed(std::max(kShortcutWidth, kShortcutWidth * m.small_text_size / 12.0f)))
            .align_x(ui::Alignment::End);
    // Rows without a submenu keep the arrow's width with an empty text, so the shortcuts beside it
    // stay in one column.
    ui::Element arrow = row_text(item.has_submenu ? "\u203A" : "", m.small_text_size, p.list_text_secondary, m)
                            .width(ui::Length::fixed(kArrowWidth))
                            .align_x(ui::Alignment::End);
    // The shortcuts line up at the right edge, apart from their labels
    // ("Save As..." and "Ctrl+Shift+S" would otherwise touch).
    return ui::row(std::move(check), std::move(label), ui::Space(kFill, ui::Length::shrink()), std::move(shortcut),
                   std::move(arrow))
        .spacing(0.0f)
        .height(kFill)
        .align_y(ui::Alignment::Center);
}

// Sends `message` for a press anywhere below the top `band`. The menu bar passes its own height,
// which leaves the titles uncovered while a menu is open; the canvas menu passes 0 to cover the
// whole window.
ui::Element click_catcher(ui::Msg message, float band) {
    ui::Element area = ui::mouse_area(ui::container(ui::Space(kFill, kFill)).width(kFill).height(kFill))
                           .on_press(std::move(message));
    return ui::column(ui::Space(kFill, ui::Length::fixed(band)), std::move(area))
        .spacing(0.0f)
        .width(kFill)
        .height(kFill);
}

float menu_row_height(const UiMetrics& m) {
    // A NaN or infinite text size counts as 14, so that the heights summed from this stay finite.
    const float text = std::isfinite(m.ui_text_size) ? m.ui_text_size : 14.0f;
    // One line of text plus the padding above and below: a text size of 20 asks for 20 * 1.3 + 4 =
    // 30. kRowHeight is the least a row gets.
    return std::max(kRowHeight, std::round(text * 1.3f + kRowPadding.top + kRowPadding.bottom));
}

float dropdown_width(const UiMetrics& m) {
    const float text = std::isfinite(m.ui_text_size) ? m.ui_text_size : 14.0f;
    // kDropdownWidth suits a text size of 14 and grows in proportion above it, to one and a half
    // times at 21; smaller text does not narrow the menu.
    return std::max(kDropdownWidth, std::round(kDropdownWidth * text / 14.0f));
}

float dropdown_list_height(std::span<const MenuItem> items, float window_height, float title_bar_height,
                           float row_height) {
    const float wanted = rows_height(items, row_height) + 2.0f;
    // The list may use the window below the title bar less 8, but its limit never drops under 80.
    // With a bar of 40, a window of 600 allows 552, and one of 100 gives 80 instead of 52. A list
    // that wants less keeps its own height.
    return std::min(wanted, std::max(window_height - title_bar_height - 8.0f, 80.0f));
}

// Each index in `visible` is used to look up a title unchecked, so it must be below kMenuCount.
float dropdown_left(std::span<const std::uint8_t> visible, std::uint8_t open, MenuLanguage language,
                    float window_width, const UiMetrics& m) {
    const auto& titles = menu_titles(language);
    // If the open menu is not among the visible titles, this is the end of the list and the
    // dropdown starts after the last visible title.
    const auto end = std::ranges::find(visible, open);
    // The 4 at the start and the 3 after each title have to follow the title bar's own spacing.
    // With titles 40 and 50 wide before the open one, left is 4 + 43 + 53 = 100.
    float left = 4.0f;
    for (auto it = visible.begin(); it != end; ++it)
        left += title_bar::menu_title_width(titles[*it], m.ui_text_size, m.menu_padding) + 3.0f;
    // Pulls the dropdown back so that its right edge stays within the window; a window narrower
    // than the dropdown puts it at 0.
    return std::min(left, std::max(window_width - dropdown_width(m), 0.0f));
}

// Titles that do not fit in the bar remain reachable here: each hidden menu becomes a section with
// its title as heading, and More's own items come last. With View and Window hidden, the order is
// View's items, Window's items, then More's.
std::vector<MenuItem> more_menu_items(std::span<const Menu> model, std::span<const std::uint8_t> hidden) {
    if (model.size() <= kMoreMenu) return {};
    if (hidden.empty()) return model[kMoreMenu].items;
    std::vector<MenuItem> items;
    for (std::uint8_t index : hidden) {
        // An index outside the model is skipped, as the lines below use it without a check.
        if (index >= model.size()) continue;
        MenuItem heading;
        heading.label = model[index].title;
        heading.kind = MenuItemKind::Heading;
        items.push_back(std::move(heading));
        items.insert(items.end(), model[index].items.begin(), model[index].items.end());
        MenuItem separator;
        separator.kind = MenuItemKind::Separator;
        items.push_back(std::move(separator));
    }
    items.insert(items.end(), model[kMoreMenu].items.begin(), model[kMoreMenu].items.end());
    // Each section adds its separator without looking ahead; tidying removes the surplus ones, and
    // also the heading of a hidden menu that has no items.
    return tidy_separators(std::move(items));
}

std::optional<ui::Element> menu_bar(const MenuBarInput& in) {
    if (!in.open_menu) return std::nullopt;
    const auto open = static_cast<std::uint8_t>(*in.open_menu);
    const std::vector<Menu> model = build_menu_model(in.recent_files, in.facts, in.language);
    const UiMetrics& m = in.metrics;
    // One fit serves both uses below: its hidden titles fill the More menu and its visible ones
    // place the dropdown, so the two cannot disagree.
    const title_bar::MenuTitleFit fit =
        title_bar::fit_menu_titles(menu_titles(in.language), in.window_width, m.ui_text_size, m.menu_padding);
    // Must come before model[open] is read.
    if (open >= model.size()) return std::nullopt;

    const std::vector<MenuItem> items = open == kMoreMenu ? more_menu_items(model, fit.hidden) : model[open].items;
    ui::Column rows = ui::column().spacing(0.0f).width(kFill);
    for (std::size_t k = 0; k < items.size(); ++k) {
        // Positions count every item of the Window menu, separators included.
        const bool checked = open == kWindowMenu && k < kCheckedWindowRows &&
                             window_item_checked(k + 1, in.docked_panels);
        rows.push(dropdown_row(items[k], checked, in.palette, m));
    }
    const float width = dropdown_width(m);
    // Takes the same row height as dropdown_row; a list taller than the room it gets scrolls.
    const float height = dropdown_list_height(items, in.window_height, m.bar_height, menu_row_height(m));
    ui::Element list =
        ui::scrollable(std::move(rows)).width(ui::Length::fixed(width)).height(ui::Length::fixed(height));
    const float left = dropdown_left(fit.visible, open, in.language, in.window_width, m);

    // Later layers lie above earlier ones, so the catcher goes first; placed last, it would cover
    // the menu and take the presses meant for its rows.
    ui::Stack overlay = ui::stack(click_catcher(msg::Dismiss{}, m.bar_height),
                                  placed(boxed(std::move(list), width, height, in.palette), m.bar_height, left));
    // Both conditions are needed, since a submenu number means something only under the Image
    // menu; any number but these two adds no box.
    if (open == kImageMenu && (in.open_submenu == kModeSubmenu || in.open_submenu == kAdjustmentsSubmenu)) {
        const std::vector<MenuItem> sub = build_image_submenu(in.open_submenu, in.facts.editable_raster_layer);
        ui::Column sub_rows = ui::column().spacing(0.0f).width(kFill);
        for (const MenuItem& item : sub) sub_rows.push(submenu_row(item, in.palette, m));
        // Has no fixed height and no scrolling, unlike the dropdown: the box is as tall as its
        // rows.
        ui::Element box = ui::container(std::move(sub_rows))
                              .width(ui::Length::fixed(width))
                              .style(popup_panel_style(in.palette.list_bg, in.palette.border));
        // The submenu starts at the dropdown's top and not at the row that opened it. With left
        // 100 and width 200 it begins at 298.
        overlay.push(placed(std::move(box), m.bar_height, left + width - kSubmenuOverlap));
    }
    return ui::Element(std::move(overlay).width(kFill).height(kFill));
}

// Commands that need a selection are left out rather than disabled, so the menu has 12 items with
// a selection and 9 without.
std::vector<MenuItem> canvas_context_items(bool has_selection) {
    using A = MenuAction;
    MenuItem separator;
    separator.kind = MenuItemKind::Separator;
    std::vector<MenuItem> items;
    items.push_back(MenuItem::action("Copy", "Ctrl+C", A::Copy));
    if (has_selection) items.push_back(MenuItem::action("Cut", "Ctrl+X", A::Cut));
    items.push_back(MenuItem::action("Paste", "Ctrl+V", A::Paste));
    items.push_back(MenuItem::action("Paste as New Layer", "Ctrl+Shift+V", A::PasteAsNewLayer));
    items.push_back(separator);
    items.push_back(MenuItem::action("New Layer", "", A::NewLayer));
    if (has_selection) {
        items.push_back(MenuItem::action("Deselect", "Ctrl+D", A::Deselect));
        items.push_back(MenuItem::action("Crop Image", "", A::CropImage));
    }
    items.push_back(separator);
    items.push_back(MenuItem::action("Gaussian Blur (5px)", "", A::GaussianBlur5px));
    items.push_back(MenuItem::action("Mosaic / Pixelate (8px)", "", A::MosaicPixelate8px));
    items.push_back(MenuItem::action("Unsharp Mask", "", A::UnsharpMask));
    return items;
}

ui::Element canvas_context_menu(float x, float y, bool has_selection, const ThemePalette& p, const UiMetrics& m,
                                ui::Size window) {
    const std::vector<MenuItem> items = canvas_context_items(has_selection);
    ui::Column rows = ui::column().spacing(0.0f).width(kFill);
    for (const MenuItem& item : items) {
        // Drawn here and not through dropdown_row because these rules take the palette's border
        // colour.
        if (item.kind == MenuItemKind::Separator) {
            rows.push(separator_row(ui::Rule::horizontal(1.0f).style(
                [c = p.border] { return layer_context_menu::rule_style(c); })));
            continue;
        }
        ui::Button button = ui::button(row_cell(dropdown_view(item, false, p, m), menu_row_height(m)));
        button.padding(ui::Padding(0.0f)).width(kFill).style(
            [p](ui::ButtonStatus status) { return enabled_row_style(p, status); });
        // An item without a command would still be drawn as a button, but pressing it would send
        // nothing; dropdown_row aborts in that case if the item is enabled.
        if (item.command) button.on_press(msg::MenuCommand{*item.command});
        rows.push(std::move(button));
    }
    // 260 wide up to a text size of 14, then in proportion: 390 at 21.
    const float width = std::max(kCanvasMenuWidth, kCanvasMenuWidth * m.ui_text_size / 14.0f);
    const float wanted = rows_height(items, menu_row_height(m)) + 2.0f;
    ui::Element content = ui::Element(std::move(rows));
    // Without a usable window size the menu keeps the requested position and its full height.
    if (window.width > 0 && window.height > 0) {
        // Kept inside the window; a window too short for it scrolls the rows.
        constexpr float kMargin = 4.0f;
        // `wanted` is the height of the whole panel, so the limit that comes back covers the panel
        // too.
        const layer_ui::MenuPlacement at =
            layer_ui::clamp_menu_origin(x, y, window.width, window.height, width, wanted, kMargin);
        x = at.x;
        y = at.y;
        // The 2 added to `wanted` come off again for the rows: a limit of 200 leaves them 198, and
        // a limit under 2 gives 0 instead of a negative height.
        if (at.max_height < wanted)
            content =
                ui::scrollable(std::move(content)).height(ui::Length::fixed(std::max(at.max_height - 2.0f, 0.0f)));
    }
    // The panel sets only its width; its height follows the rows, or the scroll area when the rows
    // were cut to fit.
    ui::Element panel =
        ui::container(std::move(content)).width(ui::Length::fixed(width)).style(popup_panel_style(p.list_bg, p.border));
    // The menu closes on a press anywhere outside it, like the other popups.
    return ui::stack(click_catcher(msg::CloseCanvasContextMenu{}, 0.0f), placed(std::move(panel), y, x))
        .width(kFill)
        .height(kFill);
}

}  // namespace mesk::ordra_gui::menus
