#pragma once
// What the handler files share. Each handler group (one variant of messages,
// declared in its messages/<group>.hpp) has one entry point,
// handlers::handle(App&, group::X&), defined in the group's own file beside
// the state it changes; App::update only dispatches to them.

#include "app/app.hpp"

#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace mesk::ordra_gui::handlers {

// Records the strokes that finished in the background; polls again while more
// are on their way (the release and the poll message use it).
ui::Task poll_finished_strokes(App& app);

// The end of a handler that changed what the canvas shows: the plug-ins are
// told RenderRequested and the change is rendered within this update, as a
// render request message would do without a second pass through App::update.
ui::Task render_now(App& app);
// What a render request or a render tick does: a waiting Recolor preview goes
// into its layer, then the changed part of the composite is drawn.
ui::Task render(App& app);

// The end of a handler that opens a text field: the update finishes, then
// the field takes the keyboard with its text selected, so that typing
// replaces it.
ui::Task finish_with_field_selected(App& app, std::string_view field_id);

// The whole handler of a message that only sets one App field to what it
// carries (a member of App or of one of its state parts).
template <class Field, class V>
ui::Task assign(App& app, Field field, V&& value) {
    app.*field = std::forward<V>(value);
    return app.finish_update();
}

// A clamp that keeps NaN, so a bad payload is stored as sent rather than
// turned into a bound.
inline float clamp_keep_nan(float v, float lo, float hi) { return v != v ? v : std::clamp(v, lo, hi); }

}  // namespace mesk::ordra_gui::handlers
