// The window's content: the editor frame (title bar, toolbar, sidebar, dock
// area, status bar) with the overlays that are open above it, in their fixed
// order.
#include "app/app.hpp"
#include "app/chrome_views.hpp"
#include "panels/canvas/input.hpp"
#include "dialogs/dock_profiles/view.hpp"
#include "panels/color_picker/selector_view.hpp"
#include "dialogs/hosting.hpp"
#include "dialogs/rename_layer/view.hpp"
#include "document/document_tab.hpp"
#include "dock/dock_area.hpp"
#include "dock/panel_id.hpp"
#include "menus/input.hpp"
#include "menus/menu_titles.hpp"
#include "menus/command_palette/view.hpp"
#include "menus/layer_context_menu/view.hpp"
#include "panels/layers/commands.hpp"
#include "menus/view.hpp"
#include "dialogs/svg_editor/view.hpp"
#include "title_bar/fit.hpp"
#include "sidebar/view.hpp"
#include "view_root/interim_views.hpp"
#include "view_root/view.hpp"
#include "viewer/view.hpp"

#include <mesk/ordra_canvas_core/perf.hpp>
#include <mesk/protocol/color.hpp>
#include <mesk/support/text.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/style.hpp>
#include <mesk/ui/touch_guard.hpp>
#include <mesk/ui/widget.hpp>

#include <algorithm>
#include <chrono>
#include <string>

namespace mesk::ordra_gui {

namespace {

// While open, the viewer screen replaces the whole editor, on the window
// background.
ui::Element viewer_screen(const App& app) {
    // The palette is looked up here rather than passed in, since App::view takes this path without
    // building any part of the editor.
    const ThemePalette palette = current_theme_palette(app.theme);
    ui::BoxStyle style;
    style.background = palette.window_bg;
    return ui::container(viewer::view(app.viewer, palette, palette.is_light))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(style);
}

// Fills the five fixed parts of the editor from the application state, which it only reads. The
// chrome builders take the whole App; the sidebar takes an Input with just the tool, colour and
// layout values copied below, so a new fact for the sidebar has to be added to that Input and set
// here.
view_root::Frame editor_frame(const App& app, const ThemePalette& palette) {
    const UiMetrics metrics = chrome::ui_metrics(app);
    view_root::Frame frame;
    frame.title_bar = chrome::title_bar(app, palette, metrics);
    frame.toolbar = chrome::toolbar(app, palette);
    sidebar::Input side;
    side.current_tool = app.tool_state.tool;
    side.primary_color = app.primary_color;
    side.secondary_color = app.secondary_color;
    side.tool_flyout = app.tool_flyout;
    side.tool_group_memory = app.group_tool_choice;
    side.expanded = app.settings.panel_layout.sidebar_expanded;
    frame.sidebar = ui::touch_guard(sidebar::view(side, palette, metrics));
    frame.dock_area = chrome::dock_area(app, palette, metrics);
    frame.status_bar = chrome::status_bar(app, palette, metrics);
    return frame;
}

// The dialog of App::open_dialog. Adjustment-layer editing, the save error and
// the save check show nothing without their state;
// the SVG editor is a window of its own.
ui::Element dialog_element(DialogKind::Kind kind, const ThemePalette& palette) {
    // The kinds listed first give an empty element, so an open dialog whose state is absent draws
    // nothing instead of an interim frame. A kind not listed falls to the interim dialog.
    switch (kind) {
        case DialogKind::AdjustmentLayer:
        case DialogKind::SaveError:
        case DialogKind::SaveCheck:
        case DialogKind::SvgEditor:
            return ui::Element();
        default:
            return view_root::interim_dialog(palette, kind);
    }
}

// Collects whatever is open into one struct; a field whose condition fails keeps its default. The
// order of the blocks below does not decide what covers what, because layer_overlays gets the
// struct only once it is complete. Several blocks can be filled in the same pass, such as an open
// menu together with a dialog.
view_root::Overlays overlays(const App& app, const ThemePalette& palette) {
    view_root::Overlays out;
    out.floating_panels = chrome::floating_panels(app, palette, chrome::ui_metrics(app));
    const UiMetrics metrics = chrome::ui_metrics(app);
    const float window_width = app.settings.window.width;
    const float window_height = app.settings.window.height;
    // Dialogs and editor windows open over the canvas area, below the menus
    // and the toolbar; one taller than the area may cover the status bar.
    const auto in_canvas_area = [&app, window = ui::Size{window_width, window_height}](ui::Element layer) {
        // The room is asked for at each call, so nothing is worked out for it while no dialog is
        // open. The window size is captured by value, the application by reference.
        return view_root::in_room(std::move(layer), dialogs::dialog_room(app), window);
    };
    // The dialog builder is asked first and dialog_element is only the fallback. Only the built
    // dialog is fitted to the canvas area here.
    if (app.open_dialog.is_open()) {
        // The dialogs that are built draw themselves; the others show their frame.
        if (auto built = dialogs::dialog_layer(app)) out.dialog = in_canvas_area(std::move(*built));
        else out.dialog = dialog_element(app.open_dialog.kind, palette);
    }
    if (app.open_menu) {
        // Only an open menu needs its facts: some compare whole selections.
        const menus::ModelInputs model = menus::model_inputs(app);
        // Like `model`, this is a named local of the block, so it lives until menu_bar has
        // returned its element.
        const std::vector<PanelId> docked = menus::docked_panels(app.dock);
        menus::MenuBarInput in;
        in.open_menu = app.open_menu;
        in.open_submenu = app.open_submenu;
        in.recent_files = model.recent_files;
        in.facts = model.facts;
        in.language = model.language;
        in.palette = palette;
        in.docked_panels = docked;
        in.window_width = window_width;
        in.window_height = window_height;
        in.metrics = metrics;
        out.menu_dropdown = menus::menu_bar(in);
    }
    // Text in the query keeps the palette on screen even when palette_open is false. A query of
    // blanks alone trims to nothing and does not.
    if (app.palette_open || !text::trim(app.palette_query).empty()) {
        const auto& titles = menu_titles(app.menu_language);
        // The palette's left edge follows the menu titles that fit the window, so the same fit is
        // worked out here. fit.visible holds indexes into `titles`: with indexes 0 and 2,
        // `visible` gets the first and third title.
        const title_bar::MenuTitleFit fit =
            title_bar::fit_menu_titles(titles, window_width, metrics.ui_text_size, metrics.menu_padding);
        std::vector<std::string_view> visible;
        for (std::uint8_t index : fit.visible) visible.push_back(titles[index]);
        const float left = view_root::command_palette_left(visible, window_width, metrics.ui_text_size);
        const std::vector<PaletteEntry> matches = menus::command_palette_matches(app);
        out.command_palette =
            command_palette::view(matches, app.palette_highlight, palette, metrics, window_height, left);
    }
    // The document check comes before active_tab(), which needs a document to return. The menu
    // also depends on whether that document has a selection.
    if (app.canvas_context_menu && !app.documents.empty())
        out.canvas_context_menu = menus::canvas_context_menu(
            app.canvas_context_menu->first, app.canvas_context_menu->second,
            app.active_tab().selection_bounds.has_value(), palette, metrics, {window_width, window_height});
    if (app.brush_context_menu) {
        // Uses the system clock, unlike the timing in App::view, because the menu is given whole
        // seconds since the Unix epoch and a steady clock has no fixed epoch.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        out.brush_context_menu = view_root::brush_context_menu(
            palette, metrics, *app.brush_context_menu, std::chrono::duration_cast<std::chrono::seconds>(now).count());
    }
    if (const auto& menu = app.layer_context_menu; menu && !app.documents.empty()) {
        const DocumentTab& tab = app.active_tab();
        const auto& rows = tab.layer_rows;
        // The menu stores only a layer id, so its row is looked up again on every rebuild. If the
        // menu was opened on layer 5 and that layer has since left the rows, the search ends at
        // rows.end() and no menu is drawn, though the menu state itself stays set.
        const auto row = std::ranges::find_if(rows, [&](const auto& r) { return r.id == menu->layer_id; });
        if (row != rows.end()) {
            layer_context_menu::Input in;
            in.layer_id = menu->layer_id;
            in.x = menu->x;
            in.y = menu->y;
            in.row = *row;
            in.rows = rows;
            in.mask_present = panels::layers::layer_has_mask(tab.engine, menu->layer_id);
            in.palette = palette;
            in.metrics = metrics;
            out.layer_context_menu = layer_context_menu::context_menu_overlay(std::move(in));
        }
    }
    if (app.adjustment_picker_target) out.adjustment_picker = layer_context_menu::adjustment_layer_picker(palette, metrics);
    // One frame is shared by the SVG editor, the dock profiles and the rename dialog below.
    const dialogs::Frame frame = dialogs::dialog_frame_of(app);
    // Needs both the dialog kind and the editor's state. dialog_element returns an empty element
    // for this kind, so the editor's content comes from here.
    if (app.open_dialog == DialogKind::SvgEditor && app.svg_editor)
        out.svg_editor =
            in_canvas_area(dialogs::with_control_text(panels::svg_editor::view(*app.svg_editor, frame), frame));
    if (app.dock_profiles_open) {
        // Only the names are handed on, in the order of the settings, so a position in this list
        // is also the position of the profile in settings.dock_profiles.
        std::vector<std::string> names;
        names.reserve(app.settings.dock_profiles.size());
        for (const DockProfile& profile : app.settings.dock_profiles) names.push_back(profile.name);
        dialogs::dock_profiles::Input in{frame};
        in.names = names;
        // Without an active profile, `applied` keeps its default.
        if (app.active_dock_profile) in.applied = *app.active_dock_profile;
        in.new_name = app.new_dock_profile_name;
        in.renaming = app.dock_profile_rename;
        in.rename_text = app.dock_profile_rename_text;
        out.dock_profiles = in_canvas_area(dialogs::with_control_text(dialogs::dock_profiles::view(in), frame));
    }
    // A native file dialog is open: the window takes no clicks until it answers.
    out.file_dialog_pending = app.pending_file_op.has_value();
    if (app.layer_rename)
        out.rename_layer = in_canvas_area(
            dialogs::with_control_text(dialogs::rename_layer::view({frame, app.layer_rename->text}), frame));
    // A target of None means the selector is closed. The primary and secondary colours are stored
    // packed and are unpacked for the selector, while its own working colour is passed as it is
    // stored.
    if (const auto [target, style_kind] = app.color_selector_target; target != ColorPickerTarget::None) {
        color_picker::SelectorInput selector;
        selector.color = app.color_selector_color;
        selector.primary = protocol::unpack_color(app.primary_color);
        selector.secondary = protocol::unpack_color(app.secondary_color);
        selector.target = target;
        selector.style_kind = style_kind;
        selector.hex = app.color_selector_hex;
        selector.mode = app.color_selector_mode;
        selector.palette = palette;
        out.color_selector = color_picker::selector_view(selector);
    }
    return out;
}

}  // namespace

// Builds the whole element tree anew from the current state and changes none of the application's
// members. With the viewer open, neither the editor frame nor the overlays are built. Otherwise
// both are arguments of one call, whose evaluation order C++ leaves open, so neither may depend on
// the other having run first.
ui::Element App::view() const {
    const auto start = std::chrono::steady_clock::now();
    const ThemePalette palette = current_theme_palette(theme);
    ui::Element root = viewer_open ? viewer_screen(*this)
                                   : view_root::layer_overlays(view_root::editor_base(palette, editor_frame(*this, palette)),
                                                               overlays(*this, palette));
    // Rebuilds during a stroke are left out of the timing record. The time measured covers the
    // palette lookup and the tree building, not what the toolkit does with the tree afterwards.
    if (!tool_state.stroke_active)
        ordra_canvas_core::perf::record_view_rebuild(std::chrono::steady_clock::now() - start);
    return root;
}

// Derived from the same palette that view() draws with, so the toolkit's light or dark base agrees
// with the editor's own colours.
ui::BaseTheme App::base_theme() const {
    return current_theme_palette(theme).is_light ? ui::BaseTheme::Light : ui::BaseTheme::Dark;
}

}  // namespace mesk::ordra_gui
