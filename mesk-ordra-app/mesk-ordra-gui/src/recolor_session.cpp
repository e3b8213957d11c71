// The Recolor tool's session as the application keeps it.
#include <mesk/ordra_gui/app.hpp>

namespace mesk::ordra_gui {

void App::drop_recolor_session() {
    recolor_session.reset();
    recolor_base_pixels.reset();
    recolor_session_key.reset();
}

void App::apply_recolor_preview() {
    if (!recolor_preview_pending) return;
    recolor_preview_pending = false;
    if (!recolor_session || documents.empty()) return;
    active_tab().document.set_active_layer_pixels(recolor_session->output);
    render_composite_region();
    panel_cache_refresh();
}

}  // namespace mesk::ordra_gui
