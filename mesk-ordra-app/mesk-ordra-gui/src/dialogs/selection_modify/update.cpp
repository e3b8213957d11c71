/*
 * Turns the amount chosen in the Select > Modify dialog into a change of the active document's
 * selection mask. Moving the slider only stores the amount; Apply cuts it to whole pixels, looks
 * up the change that the dialog's operation name stands for and takes one of two routes. A large
 * mask is copied, changed in a task and put back when done, while a smaller one is changed at once
 * by the engine. Both routes remember an existing selection before overwriting it, flag it for
 * syncing and close the dialog.
 */
#include "dialogs/selection_modify/update.hpp"

#include "app/app.hpp"
#include "app/handlers.hpp"
#include "dialogs/selection_modify/view.hpp"
#include "document/document_tab.hpp"
#include "messages/ticks.hpp"
#include "painting/press.hpp"
#include "tasks/document_work.hpp"
#include "tasks/filter.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/selection/feather.hpp>
#include <mesk/selection/morphology.hpp>
#include <mesk/ui/task.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace mesk::ordra_gui::dialogs::selection_modify {

std::uint32_t whole_pixels(float amount) {
    // Written as a negated comparison because every comparison with NaN is false, so NaN takes
    // this exit too.
    if (!(amount > 0.0f)) return 0;
    // The bound is 2^32, as the largest 32-bit value has no exact float. Converting a float this
    // large to uint32_t would be undefined, so the cap has to come before the cast.
    if (amount >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(amount);
}

ui::Task update(App& app, msg::SetSelectionModifyAmount& m) {
    return handlers::assign(app, &App::selection_modify_amount, m.value);
}

namespace {

// The change a Select › Modify operation makes to a mask; false when it
// leaves the mask unusable (nothing is put in then).
using ModifyMask = std::function<bool(mesk::selection::SelectionMask&, std::uint32_t, std::uint32_t)>;

// Binds the amount into a callable that needs only the mask and its size, so it can run without
// the App. Call::None gives an empty function that must not be called; ApplySelectionModify rules
// it out first.
ModifyMask modify_of(Call call, std::uint32_t n) {
    switch (call) {
        case Call::Grow:
            return [n](auto& m, std::uint32_t w, std::uint32_t h) {
                return mesk::selection::expand_mask(m, w, h, n), true;
            };
        case Call::Shrink:
            return [n](auto& m, std::uint32_t w, std::uint32_t h) {
                return mesk::selection::contract_mask(m, w, h, n), true;
            };
        case Call::Border:
            return [n](auto& m, std::uint32_t w, std::uint32_t h) {
                return mesk::selection::border_mask(m, w, h, n), true;
            };
        case Call::Smooth: {
            // The radius is signed, so n is capped before the cast: 4294967295 becomes 2147483647
            // instead of turning negative.
            const auto radius =
                static_cast<std::int32_t>(std::min<std::uint32_t>(n, std::numeric_limits<std::int32_t>::max()));
            return [radius](auto& m, std::uint32_t w, std::uint32_t h) {
                return mesk::selection::smooth_mask(m, w, h, radius), true;
            };
        }
        case Call::Feather: {
            const auto radius = static_cast<float>(n);
            return [radius](auto& m, std::uint32_t w, std::uint32_t h) {
                // The one change that can fail; its result is passed on, while the others always
                // report true through the comma operator.
                return mesk::selection::feather_mask(m, w, h, radius);
            };
        }
        case Call::None: break;
    }
    return {};
}

const char* task_label(Call call) {
    switch (call) {
        case Call::Grow: return "Growing the selection";
        case Call::Shrink: return "Shrinking the selection";
        case Call::Border: return "Bordering the selection";
        case Call::Smooth: return "Smoothing the selection";
        case Call::Feather: return "Feathering the selection";
        case Call::None: break;
    }
    return "";
}

// Modifying a large selection runs off the window's thread, with its
// progress and Cancel (which leaves the selection as it was); the result is
// put in as one selection step.
ui::Task modify_as_task(App& app, Call call, ModifyMask modify) {
    DocumentTab& tab = app.active_tab();
    const auto& doc = tab.engine.document;
    // The task works on its own copy, so the document's mask stays untouched until the result is
    // put in. The dereference relies on the caller having checked that a mask exists.
    auto mask = std::make_shared<mesk::selection::SelectionMask>(*doc.selection_mask);
    const std::uint32_t w = doc.width, h = doc.height;
    app.open_dialog = DialogKind{};
    return tasks::run_on_active_document(app, task_label(call),
                                         [mask, w, h, modify = std::move(modify)]() -> tasks::PutIn {
                                             // An empty PutIn means there is no result to put in,
                                             // so the selection stays as it was.
                                             if (!modify(*mask, w, h)) return {};
                                             return [mask](App& a, DocumentTab& target) -> ui::Task {
                                                 // The document is looked at again on arrival: the
                                                 // result is dropped if the selection has gone or its
                                                 // mask now has a different number of entries.
                                                 if (target.engine.document.selection_mask &&
                                                     target.engine.document.selection_mask->size() == mask->size()) {
                                                     // Has to run before the assignment below, while the
                                                     // old mask is still there to remember.
                                                     handlers::remember_selection(target);
                                                     // As the engine's own operations: the mask changes, whether it is
                                                     // active does not.
                                                     *target.engine.document.selection_mask = std::move(*mask);
                                                     target.selection_sync_pending = true;
                                                 }
                                                 a.invalidate_composite();
                                                 a.invalidate_panels();
                                                 return handlers::render_now(a);
                                             };
                                         });
}

}  // namespace

ui::Task update(App& app, msg::ApplySelectionModify&) {
    const std::uint32_t n = whole_pixels(app.selection_modify_amount);
    // The dialog kind is checked before operation() is read from it, and the document list before
    // active_tab() is used.
    if (app.open_dialog.kind == DialogKind::SelectionModify && !app.documents.empty()) {
        DocumentTab& tab = app.active_tab();
        auto& engine = tab.engine;
        const Call call = operation(app.open_dialog.operation()).call;
        const auto& mask = engine.document.selection_mask;
        // An amount of 0 or a mask below the threshold goes on to the direct engine calls below.
        if (call != Call::None && n > 0 && mask && mask->size() >= tasks::kFilterTaskPixels)
            return modify_as_task(app, call, modify_of(call, n));
        if (call != Call::None && engine.document.selection_mask) handlers::remember_selection(tab);
        switch (call) {
        case Call::Grow: engine.grow_selection(n); break;
        case Call::Shrink: engine.shrink_selection(n); break;
        case Call::Border: engine.border_selection(n); break;
        // Same cap as in modify_of, so both routes use the same radius for the same amount.
        case Call::Smooth: engine.smooth_selection(static_cast<std::int32_t>(std::min<std::uint32_t>(n, std::numeric_limits<std::int32_t>::max()))); break;
        case Call::Feather: engine.feather_selection(static_cast<float>(n)); break;
        case Call::None: break;
        }
        tab.selection_sync_pending = true;
    }
    app.invalidate_composite();
    app.invalidate_panels();
    // Cleared only now, because the operation name above is read from the open dialog.
    app.open_dialog = DialogKind{};
    return handlers::render_now(app);
}

}  // namespace mesk::ordra_gui::dialogs::selection_modify
