#pragma once
// What a running text edit and a history move tell the window: whether the
// edit leaves the document changed, and the texts a move could not draw.

#include <span>

namespace mesk::engine_api {
struct TextRefreshFailure;
}

namespace mesk::ordra_gui {

class App;
struct DocumentTab;

// The active edit's mark: the document reads as changed while the running
// edit leaves it other than the edit found it (a new text once it holds
// more than white space).
void note_text_edit_change(DocumentTab& tab);

// After a history move: the text layers it could not draw again (they keep
// their last pictures), as a warning in the status bar. Nothing when every
// text was drawn.
void show_text_refresh_failures(App& app, std::span<const engine_api::TextRefreshFailure> failures);

}  // namespace mesk::ordra_gui
