// Undo, redo, the History panel's steps and the selection of a layer by its id.
#include "panels/history/steps.hpp"

#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "messages/history.hpp"
#include "messages/layers.hpp"
#include "messages/ticks.hpp"
#include "messages/transform.hpp"
#include "painting/press.hpp"
#include "text/edit_notes.hpp"

#include <mesk/engine_api/text_refresh_report.hpp>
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

using selection::KeptSelection;

KeptSelection selection_now(const DocumentTab& tab) {
    const auto& mask = tab.engine.document.selection_mask;
    return mask ? KeptSelection(*mask) : KeptSelection();
}

void put_selection(DocumentTab& tab, const KeptSelection& kept) {
    auto& engine = tab.engine;
    auto mask = kept.unpack(engine.document.width, engine.document.height);
    if (mask) engine.set_selection_mask(std::move(*mask));
    else engine.deselect();
    tab.selection_sync_pending = true;
}

// Goes to history position `target` as undo and redo would, step by step:
// the selection steps made at each position passed are undone or redone,
// and an entry that also changed the selection sets the selection it began
// with when it is undone and the one it left when it is redone. It lands
// where the steps first reach `target`: undoing, on the selection the entry
// above found there; redoing, on the one the entry left. The engine walks
// the stretches between the places where the selection is set in one go.
void jump_over_entries(DocumentTab& tab, std::int32_t target) {
    auto& engine = tab.engine;
    const auto& history = engine.document.history;
    auto& steps = tab.selection_steps;
    steps.follow(history);
    const std::int32_t from = history.cursor();
    target = std::clamp(target, -1, std::int32_t(history.size()) - 1);
    const auto reach = [&](std::int32_t at) {
        if (history.cursor() != at) engine.jump_to_history(at);
        steps.follow(history);
    };
    for (std::int32_t at = from; at > target; --at) {
        if (steps.has_done(at)) {
            reach(at);
            if (auto kept = steps.undo_all(history, selection_now(tab))) put_selection(tab, *kept);
        }
        if (steps.entry_sets_selection(at)) {
            reach(at);
            auto before = steps.undo_entry(history, at, selection_now(tab));
            reach(at - 1);
            if (before) put_selection(tab, *before);
        }
    }
    for (std::int32_t at = from; at < target; ++at) {
        if (steps.has_undone(at)) {
            reach(at);
            if (auto kept = steps.redo_all(history, selection_now(tab))) put_selection(tab, *kept);
        }
        if (steps.entry_sets_selection(at + 1)) {
            reach(at);
            auto after = steps.redo_entry(history, at + 1, selection_now(tab));
            reach(at + 1);
            if (after) put_selection(tab, *after);
        }
    }
    reach(target);
}

ui::Task step(App& app, bool undo) {
    // A running inline text edit ends before the history moves under it.
    app.finish_inline_text_edit();
    // A Recolor session still open is dropped, not recorded; what it painted stays.
    app.drop_recolor_session();
    // A red-eye or spot drag still running is recorded first, so the undo
    // takes back that drag and nothing else.
    end_retouch_drag(app);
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
    auto& steps = tab.selection_steps;
    const auto& history = engine.document.history;
    steps.follow(history);
    // Strokes that finished in the background are recorded first, so an undo
    // right after a stroke undoes that stroke; selection steps made while
    // they finished came after them.
    const std::int32_t before_strokes = history.cursor();
    if (engine.apply_finished_strokes()) steps.carry_up(history, before_strokes);
    tab.reselected = false;
    const std::int32_t at = history.cursor();
    engine_api::TextRefreshReport texts;
    // The selection steps made here are undone first, without touching the
    // layers, then the entry below, which may set a selection too; Redo the
    // mirror. The selection there is gets packed only when steps wait here.
    std::optional<KeptSelection> kept;
    if (undo) {
        if (steps.has_done(at)) kept = steps.undo(history, selection_now(tab));
        if (!kept) {
            if (steps.entry_sets_selection(at)) kept = steps.undo_entry(history, at, selection_now(tab));
            engine.undo();
        }
    } else {
        if (steps.has_undone(at)) kept = steps.redo(history, selection_now(tab));
        if (!kept) {
            if (steps.entry_sets_selection(at + 1)) kept = steps.redo_entry(history, at + 1, selection_now(tab));
            if (!engine.redo()) kept.reset();
        }
    }
    if (kept) put_selection(tab, *kept);
    steps.follow(history);
    // The texts the move drew again, or why some were not.
    show_text_refresh_failures(app, texts.failures());
    take_preview_again(app, previewed);
    if (!shows_engine_selection(tab)) tab.selection_sync_pending = true;
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}
}  // namespace

namespace {

// A step first ends a text edit or puts back a floating box, or records a
// stroke still finishing or a retouch drag; each of those is something to take back.
bool step_finishes_work(const DocumentTab& tab) {
    return tab.text_edit.has_value() || tab.transform.has_value() || tab.engine.has_finished_strokes() ||
           tab.retouch_before.has_value();
}

}  // namespace

bool undo_would_act(const DocumentTab& tab) {
    if (step_finishes_work(tab)) return true;
    const auto& history = tab.engine.document.history;
    // Selection steps are undone first; those equal to the selection there
    // is are passed over.
    return history.can_undo() || tab.selection_steps.can_undo(history, tab.engine.document.selection_mask);
}

bool redo_would_act(const DocumentTab& tab) {
    if (step_finishes_work(tab)) return true;
    const auto& history = tab.engine.document.history;
    return history.can_redo() || tab.selection_steps.can_redo(history, tab.engine.document.selection_mask);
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
    // A red-eye or spot drag still running is recorded first, so the undo
    // takes back that drag and nothing else.
    end_retouch_drag(app);
    if (app.documents.empty()) return app.finish_update();
    if (app.active_tab().transform) {
        group::Transform cancel = msg::TransformCancel{};
        handle(app, cancel);
    }
    const bool previewed = put_back_preview(app);
    DocumentTab& tab = app.active_tab();
    tab.reselected = false;
    engine_api::TextRefreshReport texts;
    jump_over_entries(tab, m.cursor);
    show_text_refresh_failures(app, texts.failures());
    take_preview_again(app, previewed);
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
