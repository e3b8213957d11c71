#pragma once
// The pieces of the window's view (App::view assembles them): the editor
// frame, the image viewer's root, the overlays layered above the frame in
// their fixed order, the brush context menu and the command palette's left
// edge. Pure functions of what they are given; none sees App or the engine.

#include "state/popups.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/widget.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui::view_root {

// The editor frame's parts, each already built by its own view.
struct Frame {
    ui::Element title_bar;
    ui::Element toolbar;
    ui::Element sidebar;
    ui::Element dock_area;
    ui::Element status_bar;
};

// Title bar, toolbar, the sidebar beside the dock area (2 px apart) and the
// status bar, on the window background.
ui::Element editor_base(const ThemePalette& palette, Frame frame);
// The image viewer alone, filling the window on the window background.
ui::Element viewer_root(const ThemePalette& palette, ui::Element viewer);

// What lies above the base, bottom to top. An overlay that is absent is not
// layered; an empty element still is (it shows nothing and blocks nothing).
struct Overlays {
    std::vector<ui::Element> floating_panels;
    std::optional<ui::Element> dialog;
    std::optional<ui::Element> svg_editor;
    std::optional<ui::Element> dock_profiles;
    std::optional<ui::Element> menu_dropdown;
    std::optional<ui::Element> command_palette;
    std::optional<ui::Element> canvas_context_menu;
    std::optional<ui::Element> brush_context_menu;
    std::optional<ui::Element> layer_context_menu;
    std::optional<ui::Element> adjustment_picker;
    std::optional<ui::Element> rename_layer;
    std::optional<ui::Element> color_selector;
    // A native file dialog is open: every click on the window is swallowed.
    bool file_dialog_pending = false;
};

// A modal layer (a dialog or an editor window, with its own backdrop) kept
// to `room`, the canvas area in window pixels: it opens there and is moved
// and shrunk within it, so it never covers the title bar, the menus or the
// toolbar. Presses on the window outside the room reach nothing below.
ui::Element in_room(ui::Element layer, ui::Rect room, ui::Size window);

// The base itself when no overlay is present (the common case, also during
// strokes); otherwise a window-filling stack of the base and the overlays in
// the order of Overlays.
ui::Element layer_overlays(ui::Element base, Overlays overlays);

// "Edit Brush...", "Save as Custom" and, for a preset of the "Custom"
// category, a rule and "Delete", in a raised box at the menu's position over
// a backdrop that closes the menu on any press. The custom brush is named
// after `unix_seconds`.
ui::Element brush_context_menu(const ThemePalette& palette, const UiMetrics& metrics, const BrushContextMenu& menu,
                               std::int64_t unix_seconds);

// The command palette's left edge, under the title bar's search box: after
// the menu titles that stay visible in a window `window_width` wide, each
// max(0.72 x text_size x characters + 20, 46) wide with 3 px between them,
// and never past window_width - 285 (nor below 0).
float command_palette_left(std::span<const std::string_view> visible_titles, float window_width, float text_size);

}  // namespace mesk::ordra_gui::view_root
