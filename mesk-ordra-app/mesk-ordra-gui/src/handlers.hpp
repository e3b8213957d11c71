#pragma once
// What the handler files share: the group entry points and the application.

#include "handler_groups.hpp"

#include <mesk/ordra_gui/app.hpp>
#include <mesk/support/log.hpp>

namespace mesk::ordra_gui::handlers {

// Records the strokes that finished in the background; polls again while more
// are on their way (the release and the poll message use it).
ui::Task poll_finished_strokes(App& app);

}  // namespace mesk::ordra_gui::handlers
