#pragma once
// How App hosts the one open DialogKind dialog: dragging its card by the
// title bar, and the window layer that draws it.

#include "app/fwd.hpp"
#include "dialogs/dialog_kind.hpp"

#include <mesk/ui/fwd.hpp>
#include <mesk/ui/geometry.hpp>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <utility>

namespace mesk::ordra_gui::dialogs {

struct Frame;

// A pointer move while the card is dragged: the offset follows the movement
// since the last move. Nothing when no drag is running.
void follow_pointer(App& app, ui::Point point);
// The pointer release ends a card drag.
void end_drag(App& app);

// The filter id and parameters of the open Brightness / Contrast or Hue /
// Saturation / Lightness dialog (the saturation as a factor 0..2); none for
// other dialogs.
std::optional<std::pair<std::string, nlohmann::json>> tone_filter(const App& app);
// A waiting preview of the tone dialogs or the Levels dialog, run from the
// unfiltered pixels; nothing when no preview waits.
ui::Task refresh_live_preview(App& app);

// Whether a modal dialog lies over the window: a DialogKind dialog, Rename
// Layer or Dock Layout Profiles. The canvas below still sees the pointer
// (the tool overlay above it keeps it from knowing what lies higher), so
// its press handlers ask this.
bool modal_dialog_open(const App& app);

// The palette, the drag offset and the text size every dialog's Input
// starts with.
Frame dialog_frame_of(const App& app);

// Where dialogs and editor windows open and move, in window pixels: the
// canvas area, below the menus and the toolbar and right of the tool
// sidebar, reaching down over the status bar for a card taller than the
// area.
ui::Rect dialog_room(const App& app);

// The dialog with the texts of its controls that set no size of their own
// (text inputs, pick lists, checkboxes) at the frame's text size.
ui::Element with_control_text(ui::Element dialog, const Frame& frame);

// The open dialog as one layer of the window's root stack, or none.
std::optional<ui::Element> dialog_layer(const App& app);

}  // namespace mesk::ordra_gui::dialogs
