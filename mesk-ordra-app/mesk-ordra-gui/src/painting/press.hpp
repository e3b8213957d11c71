#pragma once
// What the canvas handler files share: the press branches of the tools whose
// canvas work has a file of its own (recolour, clone stamp, retouch), and the
// small helpers they use. The group entry point is in update.cpp.

#include "app/app.hpp"
#include "messages/painting.hpp"

#include <mesk/support/numeric.hpp>
#include <mesk/ui/task.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mesk::document {
class Document;
}

namespace mesk::ordra_gui::handlers {

inline std::uint32_t saturate_u32(float v) { return saturating_cast<std::uint32_t>(v); }
// Id of the active layer, 0 when the active index is past the list.
std::uint64_t active_layer_id(const DocumentTab& tab);
// A copy of the document's selection mask, if it has one.
std::optional<std::vector<std::uint8_t>> selection_copy(const DocumentTab& tab);
// Why the active layer refuses a tool that changes it, as the status bar says.
std::string unpaintable_text(const document::Document& doc);
// The group around layer `index` that hides or locks it (the nearest one),
// when one does: its layers take the group's lock and are not seen.
const protocol::Layer* closing_group(const document::Document& doc, std::size_t index);
// Keeps the document's selection before a selection command changes it, so
// Undo gives it back. The list only holds masks of the present history
// position: a moved history cursor empties it first.
void remember_selection(DocumentTab& tab);
// The same with the selection before given (taken over), for a command that
// drops the mask anyway: it moves into the list instead of being copied.
void remember_selection(DocumentTab& tab, std::optional<std::vector<std::uint8_t>> previous);
// Keeps the selections before and after the history entry at the cursor,
// for a step that changed both the layers and the selection: undo and redo
// of that entry set them again.
void remember_entry_selection(DocumentTab& tab, std::optional<std::vector<std::uint8_t>> before);
// Drops the selection at the end of a step that changes the whole document
// (a crop, a canvas grown for a paste): when the step recorded an entry (the
// history's push count moved past `pushes`), its undo gives `before` back
// and its redo drops it again; otherwise the drop is a selection step of its
// own, which Undo takes back.
void deselect_with_step(DocumentTab& tab, std::uint64_t pushes, std::optional<std::vector<std::uint8_t>> before);
// Remembers the pointer of the running stroke.
void record_point(ToolState& ts, std::pair<float, float> point, InputInstant at);

// recolor.cpp: a Recolor press (a session stroke or the one-click flood), and
// the Alt/Ctrl pick of the colour to replace.
ui::Task press_recolor(App& app, const msg::CanvasPressed& m);
ui::Task pick_recolor_source(App& app, const msg::CanvasPressed& m);

// clone.cpp: a clone stroke's first dab, and the pick of a new source.
ui::Task press_clone(App& app, const msg::CanvasPressed& m);
ui::Task set_clone_source(App& app, const msg::CanvasPressed& m);

// retouch.cpp: one red-eye or spot dab at a point; true when it changed the
// layer. The press records the dab in the history, the drag repeats it
// without a record.
bool retouch_dab(App& app, float x, float y, std::optional<PixelBytes>* before);
ui::Task press_retouch(App& app, const msg::CanvasPressed& m);
// Records the red-eye or spot drag that ends (nothing when none runs).
void record_retouch(App& app, DocumentTab& tab);
// Ends a red-eye or spot drag of the active document that another step cuts
// short before its release (a change of tool, Undo): its dabs so far become
// their entry, and the rest of the drag paints nothing.
void end_retouch_drag(App& app);

// painting/selection_press.cpp: the presses of MagicWand, SmartSelect, Lasso,
// PolygonSelect and VisionSelect.
ui::Task press_selection_tool(App& app, const msg::CanvasPressed& m);
// A selection gesture that encloses no area (a click): in the replacing mode
// it drops the selection there was, as a click of the rectangle tool does;
// with Shift or Alt it keeps it.
ui::Task outline_without_area(App& app);

// transform/move_press.cpp: a Move press on the selection lifts the selected
// pixels of the active layer into a floating box and starts moving it.
ui::Task press_move(App& app, const msg::CanvasPressed& m);

// text/press.cpp: a Text press edits the text under the pointer, grabs a
// handle of the edited text's box, or starts a new text there.
ui::Task press_text(App& app, const msg::CanvasPressed& m);

}  // namespace mesk::ordra_gui::handlers
