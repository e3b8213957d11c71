// Messages of the adjustment layers. Moving through the history from the
// History panel is handled here; the other handlers come with that part of
// the program and until then each message is logged and ends.
#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "messages/adjustments.hpp"
#include "messages/ticks.hpp"

namespace mesk::ordra_gui::handlers {

namespace {

// The document goes to the state after the pressed step, undoing or redoing
// as many entries as it takes.
ui::Task adjustments(App& app, msg::JumpToHistory& m) {
    DocumentTab& tab = app.active_tab();
    tab.engine.jump_to_history(m.cursor);
    // Selection changes recorded after the new cursor no longer apply.
    const std::int32_t cursor = tab.engine.document.history.cursor();
    if (cursor < tab.selection_history_cursor) {
        tab.selection_history.clear();
        tab.selection_history_cursor = cursor;
    }
    app.invalidate_composite();
    app.invalidate_panels();
    return ui::Task::done(msg::RequestRender{});
}

template <class M>
ui::Task adjustments(App& app, M& m) {
    return not_built(app, m);
}

}  // namespace

ui::Task handle(App& app, group::Adjustments& m) {
    return std::visit([&](auto& message) { return adjustments(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
