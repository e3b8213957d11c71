#pragma once
// The inline text editor: a transparent 1 x 1 editor over the canvas at the
// edited text's anchor, so that it receives the keys (and the input method
// places its window at the text) while the text itself shows in its layer.

#include "app/fwd.hpp"
#include "panels/canvas/view.hpp"

#include <mesk/ui/fwd.hpp>
#include <mesk/ui/task.hpp>

#include <optional>

namespace mesk::ordra_gui::canvas {

// Where the editor of the tab's running edit sits; none when no edit runs or
// its layer has no text data.
std::optional<InlineEditorInput> inline_editor_input(const DocumentTab& tab);
// The editor element of the tab's running edit, if any.
std::optional<ui::Element> inline_text_editor_view(const DocumentTab& tab);
// Focuses every focusable widget inside the inline editor's container and
// unfocuses every other one.
ui::Task focus_inline_text_editor();

}  // namespace mesk::ordra_gui::canvas
