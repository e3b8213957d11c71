// Follow-up messages of the selection, shape, gradient and crop tools. Their
// handlers arrive with those tools; until then each is logged and ends.
#include "handlers.hpp"

#include <mesk/support/log.hpp>

#include <typeinfo>

namespace mesk::ordra_gui::handlers {

namespace {
template <class M>
ui::Task unhandled(App& app, const M&) {
    log::debug(kAppLogTarget, "message {} has no handler yet", typeid(M).name());
    return app.finish_update();
}
}  // namespace

ui::Task pending(App& app, msg::GradientDragStart& m) { return unhandled(app, m); }
ui::Task pending(App& app, msg::GradientDrag& m) { return unhandled(app, m); }
ui::Task pending(App& app, msg::GradientDragEnd& m) { return unhandled(app, m); }
ui::Task pending(App& app, msg::SelectRectStart& m) { return unhandled(app, m); }
ui::Task pending(App& app, msg::SelectRectDrag& m) { return unhandled(app, m); }
ui::Task pending(App& app, msg::SelectRectEnd& m) { return unhandled(app, m); }
ui::Task pending(App& app, msg::ShapeDragStart& m) { return unhandled(app, m); }
ui::Task pending(App& app, msg::ShapeDragUpdate& m) { return unhandled(app, m); }
ui::Task pending(App& app, msg::ShapeDragEnd& m) { return unhandled(app, m); }
ui::Task pending(App& app, msg::CropDragStart& m) { return unhandled(app, m); }
ui::Task pending(App& app, msg::CropDrag& m) { return unhandled(app, m); }
ui::Task pending(App& app, msg::CropDragEnd& m) { return unhandled(app, m); }
// The canvas handled the event itself: nothing to change.
ui::Task pending(App& app, msg::CanvasEventCaptured&) { return app.finish_update(); }

}  // namespace mesk::ordra_gui::handlers
