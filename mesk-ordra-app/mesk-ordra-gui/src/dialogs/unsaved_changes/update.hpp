#pragma once
// The Unsaved Changes prompt's answers: Save (to the document's path, or
// through Save As, which closes once saved) and Discard; both go on with the
// close that asked.

#include "app/fwd.hpp"

namespace mesk::ordra_gui::dialogs::unsaved_changes {

ui::Task save(App& app);
ui::Task discard(App& app);

}  // namespace mesk::ordra_gui::dialogs::unsaved_changes
