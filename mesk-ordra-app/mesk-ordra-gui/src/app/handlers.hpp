#pragma once
// What the handler files share. Each handler group (one variant of messages,
// declared in its messages/<group>.hpp) has one entry point,
// handlers::handle(App&, group::X&), defined in the group's own file beside
// the state it changes; App::update only dispatches to them.

#include "app/app.hpp"

#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>

#include <cstdint>
#include <string_view>

namespace mesk::ordra_gui::handlers {

// Records the strokes that finished in the background; polls again while more
// are on their way (the release and the poll message use it).
ui::Task poll_finished_strokes(App& app);

// The end of a handler that changed what the canvas shows: the plug-ins are
// told RenderRequested and the change is rendered within this update, as a
// render request message would do without a second pass through App::update.
ui::Task render_now(App& app);

}  // namespace mesk::ordra_gui::handlers
