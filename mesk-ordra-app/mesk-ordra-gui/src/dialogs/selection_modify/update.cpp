#include "dialogs/selection_modify/update.hpp"

#include "app/app.hpp"
#include "app/handlers.hpp"
#include "dialogs/selection_modify/view.hpp"
#include "document/document_tab.hpp"
#include "messages/ticks.hpp"
#include "painting/press.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/ui/task.hpp>

#include <cmath>
#include <limits>

namespace mesk::ordra_gui::dialogs::selection_modify {

std::uint32_t whole_pixels(float amount) {
    if (!(amount > 0.0f)) return 0;
    if (amount >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(amount);
}

ui::Task update(App& app, msg::SetSelectionModifyAmount& m) {
    return handlers::assign(app, &App::selection_modify_amount, m.value);
}

ui::Task update(App& app, msg::ApplySelectionModify&) {
    const std::uint32_t n = whole_pixels(app.selection_modify_amount);
    if (app.open_dialog.kind == DialogKind::SelectionModify && !app.documents.empty()) {
        DocumentTab& tab = app.active_tab();
        auto& engine = tab.engine;
        const Call call = operation(app.open_dialog.operation()).call;
        if (call != Call::None && engine.document.selection_mask) handlers::remember_selection(tab);
        switch (call) {
        case Call::Grow: engine.grow_selection(n); break;
        case Call::Shrink: engine.shrink_selection(n); break;
        case Call::Border: engine.border_selection(n); break;
        case Call::Smooth: engine.smooth_selection(static_cast<std::int32_t>(std::min<std::uint32_t>(n, std::numeric_limits<std::int32_t>::max()))); break;
        case Call::Feather: engine.feather_selection(static_cast<float>(n)); break;
        case Call::None: break;
        }
        tab.selection_sync_pending = true;
    }
    app.invalidate_composite();
    app.invalidate_panels();
    app.open_dialog = DialogKind{};
    return handlers::render_now(app);
}

}  // namespace mesk::ordra_gui::dialogs::selection_modify
