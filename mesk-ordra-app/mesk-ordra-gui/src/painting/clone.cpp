// The clone stamp on the canvas: the first dab of a stroke, and the pick of
// a new source (Ctrl+Alt, or an armed pick).
#include "painting/press.hpp"

#include "document/document_tab.hpp"
#include "messages/clone.hpp"
#include "painting/clone_stamp_messages.hpp"

#include <mesk/ordra_canvas_core/perf.hpp>

namespace mesk::ordra_gui::handlers {

using engine_api::CloneStampError;
namespace perf = ordra_canvas_core::perf;

ui::Task press_clone(App& app, const msg::CanvasPressed& m) {
    app.apply_clone_settings_to_document();
    const CloneStampError result =
        app.active_tab().engine.begin_clone_stroke(m.x, m.y, app.tablet_input->pressure());
    if (result != CloneStampError::Ok) {
        app.clone_message = clone_stamp::error_message(result);
        return app.finish_update();
    }
    perf::begin_stroke();
    perf::record_input_to_update(m.input_instant);
    app.tool_state.stroke_active = true;
    record_point(app.tool_state, {m.x, m.y}, m.input_instant);
    app.clone_message.reset();
    app.invalidate_composite();
    return app.finish_update();
}

ui::Task set_clone_source(App& app, const msg::CanvasPressed& m) {
    auto source = app.active_tab().engine.set_clone_source(m.x, m.y);
    app.clone_pick_armed = false;
    // The clone group continues with the outcome.
    group::Clone outcome = source ? group::Clone(msg::CloneSourceSet{})
                                  : group::Clone(msg::CloneSourceFailed{clone_stamp::error_message(source.error())});
    return handle(app, outcome);
}

}  // namespace mesk::ordra_gui::handlers
