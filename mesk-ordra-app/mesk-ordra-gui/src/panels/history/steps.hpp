#pragma once
// Whether Undo and Redo would change something in a document now, read the
// way the step itself reads it, so the menus offer them exactly then.

namespace mesk::ordra_gui {
struct DocumentTab;
}

namespace mesk::ordra_gui::handlers {

bool undo_would_act(const DocumentTab& tab);
bool redo_would_act(const DocumentTab& tab);

}  // namespace mesk::ordra_gui::handlers
