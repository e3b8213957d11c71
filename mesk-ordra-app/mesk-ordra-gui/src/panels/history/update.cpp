// Undo, redo, the History panel's steps and the selection of a layer by its id.
#include "panels/history/steps.hpp"

#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "messages/history.hpp"
#include "messages/layers.hpp"
#include "messages/ticks.hpp"
#include "messages/transform.hpp"
#include "painting/press.hpp"

#include <mesk/ui/message.hpp>

#include <algorithm>

namespace mesk::ordra_gui::handlers {

namespace {

// Whether the canvas outline is the engine's selection: a step over an entry
// that resized, cropped or turned the whole document changes the mask under
// it, and the outline must follow.
bool shows_engine_selection(const DocumentTab& tab) {
    const auto& mask = tab.engine.document.selection_mask;
    if (!mask || !tab.selection_mask) return !mask && !tab.selection_mask;
    return *mask == *tab.selection_mask;
}

// A live preview shows filtered pixels in a layer's place and keeps the
// layer's own in the preview stash. A history move must start from the
// layer's own pixels, and the stash must then hold the pixels of the state
// the move reached: one kept from before would be written back over that
// state (even at another canvas size) at the dialog's next step or close.
// Puts the active document's preview back; true when there was one.
bool put_back_preview(App& app) {
    if (!app.layer_preview_stash || app.layer_preview_stash->document != app.active_document) return false;
    app.restore_layer_preview();
    return true;
}

// After the move: the stash is taken again, and the preview is drawn again
// at the dialog's next refresh.
void take_preview_again(App& app, bool previewed) {
    if (!previewed) return;
    app.stash_layer_preview();
    app.filter_preview_pending = app.filter_preview_on || app.tone_preview_on;
}

// Goes to history position `target` as undo and redo would, entry by
// entry: an entry that also changed the selection sets the selection it
// began with when it is undone and the one it left when it is redone. The
// engine walks the stretches between such entries in one go.
void jump_over_entries(DocumentTab& tab, std::int32_t target) {
    auto& engine = tab.engine;
    const auto& history = engine.document.history;
    const std::int32_t last = std::int32_t(history.size()) - 1;
    target = std::clamp(target, -1, last);
    const auto kept = [&](std::int32_t at) -> const DocumentTab::EntrySelection* {
        const auto found = tab.entry_selections.find(&history.entry(std::size_t(at)));
        return found == tab.entry_selections.end() ? nullptr : &found->second;
    };
    const auto set_selection = [&](const std::optional<std::vector<std::uint8_t>>& mask) {
        if (mask) engine.set_selection_mask(*mask);
        else engine.deselect();
    };
    for (std::int32_t at = history.cursor(); at > target; --at)
        if (const auto* around = kept(at)) {
            engine.jump_to_history(at - 1);
            set_selection(around->before);
        }
    for (std::int32_t at = history.cursor() + 1; at <= target; ++at)
        if (const auto* around = kept(at)) {
            engine.jump_to_history(at);
            set_selection(around->after);
        }
    if (history.cursor() != target) engine.jump_to_history(target);
}

ui::Task step(App& app, bool undo) {
    // A running inline text edit ends before the history moves under it.
    app.finish_inline_text_edit();
    // A Recolor session still open is dropped, not recorded; what it painted stays.
    app.drop_recolor_session();
    if (app.documents.empty()) return app.finish_update();
    // A floating box holds pixels lifted out of its layer without an entry:
    // undo and redo first put them back, as Cancel does, and stop there.
    if (app.active_tab().transform) {
        group::Transform cancel = msg::TransformCancel{};
        return handle(app, cancel);
    }
    const bool previewed = put_back_preview(app);
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    const auto cursor = [&] { return engine.document.history.cursor(); };
    // Strokes that finished in the background are recorded first, so an undo
    // right after a stroke undoes that stroke.
    const std::int32_t c0 = cursor();
    if (engine.apply_finished_strokes()) {
        std::int32_t& s = tab.selection_history_cursor;
        if (s == c0 && !tab.selection_history.empty()) {
            s = cursor();
        } else if (s < c0) {
            tab.selection_history.clear();
            s = cursor();
        }
    }
    auto& history = engine.document.history;
    tab.reselected = false;
    // Undone selections are for the position and history they were undone at.
    const bool redo_holds = tab.selection_redo_cursor == cursor() && tab.selection_redo_pushes == history.pushes();
    if (!redo_holds && !tab.selection_redo.empty() && tab.selection_redo_pushes != history.pushes())
        tab.selection_redo.clear();
    const auto set_selection = [&](std::optional<std::vector<std::uint8_t>> mask) {
        if (mask) engine.set_selection_mask(std::move(*mask));
        else engine.deselect();
        tab.selection_sync_pending = true;
    };
    const auto entry_selection = [&]() -> const DocumentTab::EntrySelection* {
        const std::int32_t at = cursor();
        if (at < 0 || std::size_t(at) >= history.size()) return nullptr;
        const auto found = tab.entry_selections.find(&history.entry(std::size_t(at)));
        return found == tab.entry_selections.end() ? nullptr : &found->second;
    };
    if (undo && cursor() == tab.selection_history_cursor) {
        // A recorded change that left the selection as it was is no step:
        // an undo that showed nothing would seem lost.
        const auto now = handlers::selection_copy(tab);
        while (!tab.selection_history.empty() && tab.selection_history.back() == now) tab.selection_history.pop_back();
    }
    if (undo) {
        if (cursor() == tab.selection_history_cursor && !tab.selection_history.empty()) {
            // Selection changes are undone first, without touching the layers.
            if (!redo_holds) tab.selection_redo.clear();
            tab.selection_redo.push_back(handlers::selection_copy(tab));
            tab.selection_redo_cursor = cursor();
            tab.selection_redo_pushes = history.pushes();
            auto previous = std::move(tab.selection_history.back());
            tab.selection_history.pop_back();
            set_selection(std::move(previous));
        } else {
            const auto* around = entry_selection();
            auto before = around ? std::optional{around->before} : std::nullopt;
            engine.undo();
            if (before) set_selection(std::move(*before));
            if (cursor() < tab.selection_history_cursor) {
                tab.selection_history.clear();
                tab.selection_history_cursor = cursor();
            }
        }
    } else if (redo_holds && !tab.selection_redo.empty()) {
        // Selection changes undone at this position come back before the
        // entries above it.
        if (tab.selection_history_cursor != cursor()) {
            tab.selection_history.clear();
            tab.selection_history_cursor = cursor();
        }
        tab.selection_history.push_back(handlers::selection_copy(tab));
        auto next = std::move(tab.selection_redo.back());
        tab.selection_redo.pop_back();
        set_selection(std::move(next));
    } else if (engine.redo()) {
        if (const auto* around = entry_selection()) set_selection(around->after);
    }
    take_preview_again(app, previewed);
    if (!shows_engine_selection(tab)) tab.selection_sync_pending = true;
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}
}  // namespace

namespace {

// A step first ends a text edit or puts back a floating box, or records a
// stroke still finishing; each of those is something to take back.
bool step_finishes_work(const DocumentTab& tab) {
    return tab.text_edit.has_value() || tab.transform.has_value() || tab.engine.has_finished_strokes();
}

}  // namespace

bool undo_would_act(const DocumentTab& tab) {
    if (step_finishes_work(tab)) return true;
    const auto& history = tab.engine.document.history;
    if (history.can_undo()) return true;
    // Selection changes are undone first; those equal to the selection there
    // is are passed over.
    if (history.cursor() != tab.selection_history_cursor) return false;
    const auto& now = tab.engine.document.selection_mask;
    return std::ranges::any_of(tab.selection_history, [&](const auto& earlier) {
        return earlier.has_value() != now.has_value() || (earlier && *earlier != *now);
    });
}

bool redo_would_act(const DocumentTab& tab) {
    if (step_finishes_work(tab)) return true;
    const auto& history = tab.engine.document.history;
    if (history.can_redo()) return true;
    return !tab.selection_redo.empty() && tab.selection_redo_cursor == history.cursor() &&
           tab.selection_redo_pushes == history.pushes();
}

ui::Task history(App& app, msg::Undo&) { return step(app, true); }
ui::Task history(App& app, msg::Redo&) { return step(app, false); }

// The assistant and the panels select a layer by id: the layer itself, not its
// mask, by the layer handler within this update.
ui::Task history(App& app, msg::SelectLayer& m) {
    group::Layers select = msg::LayerTargetSelect{m.layer_id, LayerEditTarget::Pixels};
    return handle(app, select);
}

// The document goes to the state after the pressed step, undoing or redoing
// as many entries as it takes.
ui::Task history(App& app, msg::JumpToHistory& m) {
    app.finish_inline_text_edit();
    // As for Undo: a Recolor session still open is dropped, and a floating
    // box's lifted pixels go back to their layer first; a jump under them
    // would leave the box holding pixels of a state the history has left.
    app.drop_recolor_session();
    if (app.documents.empty()) return app.finish_update();
    if (app.active_tab().transform) {
        group::Transform cancel = msg::TransformCancel{};
        handle(app, cancel);
    }
    const bool previewed = put_back_preview(app);
    DocumentTab& tab = app.active_tab();
    tab.reselected = false;
    jump_over_entries(tab, m.cursor);
    take_preview_again(app, previewed);
    // Selection changes recorded after the new cursor no longer apply.
    const std::int32_t cursor = tab.engine.document.history.cursor();
    if (cursor < tab.selection_history_cursor) {
        tab.selection_history.clear();
        tab.selection_history_cursor = cursor;
    }
    if (!shows_engine_selection(tab)) tab.selection_sync_pending = true;
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

// A slider let go ends its drag's step in every document (the slider may
// have edited another one than the active one).
ui::Task history(App& app, msg::SliderReleased&) {
    for (DocumentTab& tab : app.documents) tab.end_slider_drag();
    return app.finish_update();
}

ui::Task handle(App& app, group::History& m) {
    return std::visit([&](auto& message) { return history(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
