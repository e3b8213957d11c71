// The History panel's input. Its one message, JumpToHistory, is handled with
// the other history moves of the adjustment group (dialogs/adjustment_layer/update.cpp).
#include "panels/history/input.hpp"
#include "app/app.hpp"
#include "app/welcome.hpp"
#include "document/document_tab.hpp"
#include "settings/ui_metrics.hpp"

namespace mesk::ordra_gui::panels::history {

Input input(const App& app) {
    Input in;
    in.palette = current_theme_palette(app.theme);
    in.text_size = text_size_for(app.settings.ui_font_size);
    in.font = app.settings.ui_metrics().font;
    if (!document_shown(app)) return in;
    const DocumentTab& tab = app.active_tab();
    in.entries = tab.history_names;
    in.cursor = tab.history_cursor_seen;
    return in;
}

}  // namespace mesk::ordra_gui::panels::history
