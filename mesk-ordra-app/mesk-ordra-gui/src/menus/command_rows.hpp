#pragma once
// The menu actions that act on the active document themselves, split from
// the dispatch in menus/command.cpp so that each file stays small. Every
// function expects a valid active document.

#include "app/fwd.hpp"
#include "menus/menu_action.hpp"

#include <mesk/ui/task.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace mesk::ordra_gui::menus {

// Recomposites the active document and refreshes its panels after a command;
// the task that renders once more. The unsaved mark is left to the history:
// a command that recorded nothing leaves the document as it was, unmarked.
ui::Task refresh(App& app);
// The active layer is a raster layer that may be painted.
bool active_raster_is_paintable(const DocumentTab& tab);
// Refuses a pixel command (named "Fill", "Filter", ...) on a layer it may not
// change: logged, and said in the status line.
ui::Task refuse_unpaintable(App& app, std::string_view command);
// A filter or tone change waits: the active layer's mask is being edited, or
// pixels lifted from the layer float in a transform box.
bool filters_wait(const DocumentTab& tab);
// The active layer takes a filter or a tone change: a paintable raster layer
// whose own pixels are being edited, with no floating box.
bool active_layer_takes_filters(const DocumentTab& tab);
// What the window says when a filter or tone change named `command` waits.
std::string why_filters_wait(const DocumentTab& tab, std::string_view command);
// Refuses a filter or tone change (named "Filter", "Curves", ...) that the
// active layer does not take, saying why in the status line.
ui::Task refuse_filter(App& app, std::string_view command);

// menus/command_edits.cpp
ui::Task fill(App& app);
ui::Task stroke_selection(App& app);
ui::Task free_transform(App& app);
ui::Task transform_selection(App& app);
ui::Task duplicate_document(App& app);
ui::Task duplicate_layer(App& app);
ui::Task crop(App& app);
ui::Task reselect(App& app);
ui::Task invert_negative(App& app);
// Rotations and flips (actions 35 to 39).
ui::Task turn_document(App& app, MenuAction::Kind kind);
// The engine's alignment kind of an alignment word; "left" for any word it
// does not know.
std::uint8_t align_kind(std::string_view word);

// menus/command_filters.cpp: the filter rows (actions 72 to 78).
ui::Task menu_filter(App& app, const MenuAction& action);
// Sky Replacement with the chosen picture on the active layer: one history
// entry when the sky changed; a failure is said in the status line and
// changes nothing.
ui::Task replace_sky(App& app, const std::filesystem::path& picture);

}  // namespace mesk::ordra_gui::menus
