// Messages of the adjustment layers: the picker's target, adding and editing
// an adjustment layer through the editor's session (every accepted change is
// written to the layer at once, so the canvas previews it), Apply and Cancel,
// removing an adjustment, and moving through the history from the History
// panel.
#include "dialogs/adjustment_layer/session.hpp"
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "messages/adjustments.hpp"
#include "messages/ticks.hpp"

#include <mesk/document/commands.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

namespace mesk::ordra_gui::handlers {

namespace {

namespace pa = protocol::adjustment;


void mark(DocumentTab& tab) {
    tab.composite_marked = true;
    tab.panels_marked = true;
}

const protocol::Layer* find_layer(const DocumentTab& tab, std::uint64_t id) {
    const auto& layers = tab.engine.document.layers;
    const auto it = std::ranges::find(layers, id, &protocol::Layer::id);
    return it == layers.end() ? nullptr : &*it;
}

bool layer_exists(const DocumentTab& tab, std::uint64_t id) { return find_layer(tab, id) != nullptr; }

bool layer_locked(const DocumentTab& tab, std::uint64_t id) {
    const protocol::Layer* layer = find_layer(tab, id);
    return layer && layer->locked;
}

// The session's document; when it was closed the session ends, writing nothing.
DocumentTab* session_document(App& app) {
    if (!app.adjustment_session) return nullptr;
    DocumentTab* tab = app.document_by_serial(app.adjustment_session->document_serial);
    if (!tab) {
        app.adjustment_session.reset();
        if (app.open_dialog == DialogKind::AdjustmentLayer) app.open_dialog = DialogKind{};
    }
    return tab;
}

// The document of an edit, or none when there is no session, its document is
// gone or its layer is locked.
DocumentTab* editable_document(App& app) {
    DocumentTab* tab = session_document(app);
    if (tab && layer_locked(*tab, app.adjustment_session->layer_id)) return nullptr;
    return tab;
}

std::optional<std::size_t> layer_index(const DocumentTab& tab, std::uint64_t id) {
    const auto& layers = tab.engine.document.layers;
    const auto it = std::ranges::find(layers, id, &protocol::Layer::id);
    if (it == layers.end()) return std::nullopt;
    return static_cast<std::size_t>(it - layers.begin());
}

// Writes an adjustment state to the session's layer with no history entry:
// the dialog's preview, or what the layer stored when the dialog opened.
void show_state(DocumentTab& tab, std::uint64_t id, const protocol::LayerAdjustmentState& state) {
    const auto i = layer_index(tab, id);
    if (!i) return;
    state.apply_to(tab.engine.document.layers[*i]);
    tab.engine.invalidate_layer(*i);
}

// Shows the working adjustment on the layer. Nothing is recorded until Apply,
// so the history, its redo steps included, stays as it was while the dialog
// is open. An edited layer shows all it stored when the dialog opened (also
// what the adjustment alone does not say) while the working adjustment is
// that one. A refusal only leaves a line in the log.
ui::Task push(App& app, DocumentTab& tab, std::string_view what) {
    const AdjustmentSession& s = *app.adjustment_session;
    auto valid = protocol::Adjustment::validate(s.working);
    if (!valid) {
        log::warn(kAppLogTarget, "try_set_layer_adjustment({}, {}) rejected: {}", what, s.layer_id,
                  valid.error().message());
    } else if (s.opened && s.initial && *valid == *s.initial) {
        show_state(tab, s.layer_id, *s.opened);
    } else {
        show_state(tab, s.layer_id, protocol::LayerAdjustmentState{{}, std::nullopt, std::move(*valid)});
    }
    // The preview marks the document until Apply records it or Cancel puts
    // back the mark it had.
    tab.note_change();
    mark(tab);
    return handlers::render_now(app);
}

std::optional<std::uint64_t> active_id(const DocumentTab& tab) { return tab.engine.document.active_layer_id(); }

// The picker was chosen and nothing came of it: the window says why.
void say_not_added(App& app, std::string_view why) {
    show_status(app, fmt::format("The adjustment layer was not added: {}", why), std::chrono::seconds(6), true);
}

ui::Task adjustments(App& app, msg::OpenAdjustmentPicker& m) {
    app.layer_context_menu.reset();
    app.adjustment_picker_target.reset();
    if (!app.documents.empty() && app.active_tab().engine.document.layer_info(m.layer_id)) {
        app.adjustment_picker_target = m.layer_id;
    } else {
        log::warn(kAppLogTarget, "Adjustment target {} no longer exists", m.layer_id);
        say_not_added(app, "its layer no longer exists");
    }
    return app.finish_update();
}

ui::Task adjustments(App& app, msg::AddAdjustmentLayer& m) {
    const auto target = std::exchange(app.adjustment_picker_target, std::nullopt);
    if (!target || app.documents.empty()) return app.finish_update();
    DocumentTab& tab = app.active_tab();
    if (!tab.engine.document.layer_info(*target)) {
        log::warn(kAppLogTarget, "Adjustment target {} became stale", *target);
        say_not_added(app, "its layer no longer exists");
        return app.finish_update();
    }
    const auto previous = active_id(tab);
    const bool was_unrecorded = tab.unrecorded_change;
    protocol::Adjustment adjustment = adjustment_session::default_adjustment(m.kind);
    // The new layer is shown at once but recorded only by Apply.
    auto added =
        tab.engine.try_add_adjustment_layer(std::string(adjustment_session::kind_name(m.kind)), adjustment, false);
    if (!added) {
        log::warn(kAppLogTarget, "try_add_adjustment_layer rejected: {}", added.error().message());
        say_not_added(app, added.error().message());
        return app.finish_update();
    }
    // The engine answers 0 when the document has no layer id left to give.
    if (*added == 0) {
        say_not_added(app, "the document has no layer id left to give");
        return app.finish_update();
    }
    tab.engine.set_active_layer(*added);
    app.adjustment_session = AdjustmentSession::from_layer_adjustment(tab.serial, *added, previous, std::nullopt,
                                                                      std::move(adjustment), was_unrecorded);
    app.open_dialog = DialogKind::AdjustmentLayer;
    app.dialog_offset = {0.0f, 0.0f};
    mark(tab);
    return handlers::render_now(app);
}

ui::Task adjustments(App& app, msg::LayerAdjustmentEdit& m) {
    app.layer_context_menu.reset();
    if (app.documents.empty()) return app.finish_update();
    DocumentTab& tab = app.active_tab();
    auto adjustment = tab.engine.layer_adjustment(m.layer_id);
    if (!adjustment) {
        log::warn(kAppLogTarget, "LayerAdjustmentEdit({}): payload unavailable", m.layer_id);
        return app.finish_update();
    }
    // Every edit of a locked layer would be dropped: say so instead of
    // opening a dialog whose controls do nothing.
    if (layer_locked(tab, m.layer_id)) {
        show_failure(app, "Cannot edit \"" + find_layer(tab, m.layer_id)->name + "\": the layer is locked");
        return app.finish_update();
    }
    const auto previous = active_id(tab);
    // Strokes still finishing are recorded first: the session's entry is then
    // the newest one while the dialog is open.
    tab.engine.record_finished_strokes();
    tab.engine.set_active_layer(m.layer_id);
    app.adjustment_session =
        AdjustmentSession::from_layer_adjustment(tab.serial, m.layer_id, previous, *adjustment, *adjustment, tab.unrecorded_change);
    app.adjustment_session->opened = protocol::LayerAdjustmentState::from_layer(*find_layer(tab, m.layer_id));
    app.open_dialog = DialogKind::AdjustmentLayer;
    app.dialog_offset = {0.0f, 0.0f};
    // The active layer changed: its row shows the selection.
    tab.panels_marked = true;
    return app.finish_update();
}

// Hue, saturation and lightness: stored clamped when the working adjustment
// is a Hue / Saturation one, then pushed whatever its kind.
template <class M>
ui::Task set_hsl(App& app, M& m, std::int32_t pa::HueSaturation::*field, std::int32_t limit) {
    DocumentTab* tab = editable_document(app);
    if (!tab) return app.finish_update();
    if (auto* h = std::get_if<pa::HueSaturation>(&app.adjustment_session->working))
        h->*field = std::clamp(m.value, -limit, limit);
    return push(app, *tab, "HSL");
}

template <class M>
ui::Task set_bc(App& app, M& m, float pa::BrightnessContrast::*field) {
    DocumentTab* tab = editable_document(app);
    if (!tab) return app.finish_update();
    if (auto* b = std::get_if<pa::BrightnessContrast>(&app.adjustment_session->working))
        b->*field = std::clamp(m.value, -100.0f, 100.0f);
    return push(app, *tab, "B/C");
}

ui::Task adjustments(App& app, msg::SetAdjustmentHue& m) { return set_hsl(app, m, &pa::HueSaturation::hue, 180); }
ui::Task adjustments(App& app, msg::SetAdjustmentSaturation& m) {
    return set_hsl(app, m, &pa::HueSaturation::saturation, 100);
}
ui::Task adjustments(App& app, msg::SetAdjustmentLightness& m) {
    return set_hsl(app, m, &pa::HueSaturation::lightness, 100);
}
ui::Task adjustments(App& app, msg::SetAdjustmentBrightness& m) {
    return set_bc(app, m, &pa::BrightnessContrast::brightness);
}
ui::Task adjustments(App& app, msg::SetAdjustmentContrast& m) {
    return set_bc(app, m, &pa::BrightnessContrast::contrast);
}

ui::Task adjustments(App& app, msg::SelectCurveChannel& m) {
    if (session_document(app)) app.adjustment_session->select_curve_channel(m.value);
    return app.finish_update();
}

// Point moves and additions stay in the session until the gesture ends.
ui::Task adjustments(App& app, msg::MoveCurvePoint& m) {
    if (editable_document(app)) {
        auto& points = app.adjustment_session->curve_points;
        if (m.point < points.size()) points[m.point].second = std::clamp(m.y, 0.0f, 255.0f);
    }
    return app.finish_update();
}

ui::Task adjustments(App& app, msg::AddCurvePoint& m) {
    if (editable_document(app)) {
        auto& points = app.adjustment_session->curve_points;
        points.emplace_back(std::clamp(m.x, 0.0f, 255.0f), std::clamp(m.y, 0.0f, 255.0f));
        std::ranges::stable_sort(points, {}, &CurvePoint::first);
    }
    return app.finish_update();
}

ui::Task adjustments(App& app, msg::CommitCurve&) {
    DocumentTab* tab = editable_document(app);
    if (!tab) return app.finish_update();
    app.adjustment_session->rebuild_curve_lut();
    return push(app, *tab, "Curves");
}

ui::Task adjustments(App& app, msg::SelectGradientStop& m) {
    if (session_document(app)) {
        AdjustmentSession& s = *app.adjustment_session;
        s.selected_stop = s.gradient_stops.empty() ? 0 : std::min(m.stop, s.gradient_stops.size() - 1);
    }
    return app.finish_update();
}

ui::Task adjustments(App& app, msg::SetGradientStopPosition& m) {
    DocumentTab* tab = editable_document(app);
    if (!tab) return app.finish_update();
    AdjustmentSession& s = *app.adjustment_session;
    if (s.selected_stop < s.gradient_stops.size())
        s.gradient_stops[s.selected_stop].position = std::clamp(m.value, 0.0f, 1.0f);
    s.sort_gradient_stops();
    return push(app, *tab, "GradientPos");
}

ui::Task adjustments(App& app, msg::SetGradientStopColor& m) {
    DocumentTab* tab = editable_document(app);
    if (!tab) return app.finish_update();
    AdjustmentSession& s = *app.adjustment_session;
    if (m.channel <= 2 && s.selected_stop < s.gradient_stops.size())
        s.gradient_stops[s.selected_stop].color[m.channel] =
            static_cast<std::uint8_t>(std::round(std::clamp(m.value, 0.0f, 255.0f)));
    s.sort_gradient_stops();
    return push(app, *tab, "GradientColor");
}

ui::Task adjustments(App& app, msg::AddGradientStop&) {
    DocumentTab* tab = editable_document(app);
    if (!tab) return app.finish_update();
    app.adjustment_session->add_gradient_stop();
    return push(app, *tab, "GradientAdd/Remove");
}

ui::Task adjustments(App& app, msg::RemoveGradientStop&) {
    DocumentTab* tab = editable_document(app);
    if (!tab) return app.finish_update();
    app.adjustment_session->remove_gradient_stop();
    return push(app, *tab, "GradientAdd/Remove");
}

// Apply makes the session one history entry: a new layer is recorded as
// added with its adjustment, an edit as the change from what the layer
// stored when the dialog opened (none when it came back to that).
ui::Task adjustments(App& app, msg::ApplyAdjustmentEdit&) {
    if (DocumentTab* tab = session_document(app)) {
        const AdjustmentSession s = std::move(*std::exchange(app.adjustment_session, std::nullopt));
        if (const protocol::Layer* layer = find_layer(*tab, s.layer_id); layer && !s.initial) {
            tab->engine.record_added_layer(s.layer_id, s.previous_active_layer, "Add Adjustment Layer: " + layer->name);
        } else if (layer && s.opened) {
            auto& doc = tab->engine.document;
            auto shown = protocol::LayerAdjustmentState::from_layer(*layer);
            if (shown != *s.opened) {
                doc.modified = true;
                doc.history.push(std::make_unique<document::AdjustmentEditCommand>(s.layer_id, *s.opened,
                                                                                  std::move(shown),
                                                                                  "Edit Layer Adjustment"));
            }
        }
        // The preview's changes are in the entry now (or gone): the mark is the
        // history's again, with any change held outside it before the dialog.
        tab->unrecorded_change = s.was_unrecorded;
        mark(*tab);
    }
    app.open_dialog = DialogKind{};
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

// Cancel leaves no entry: a layer the session added goes, an edited one gets
// back all it stored; the active layer and any change held outside the
// history return to their earlier values.
ui::Task adjustments(App& app, msg::CancelAdjustmentEdit&) {
    if (DocumentTab* tab = session_document(app)) {
        const AdjustmentSession s = std::move(*std::exchange(app.adjustment_session, std::nullopt));
        if (!s.initial) tab->engine.discard_layer(s.layer_id);
        else if (s.opened) show_state(*tab, s.layer_id, *s.opened);
        if (s.previous_active_layer && layer_exists(*tab, *s.previous_active_layer))
            tab->engine.set_active_layer(*s.previous_active_layer);
        tab->unrecorded_change = s.was_unrecorded;
        mark(*tab);
    }
    app.open_dialog = DialogKind{};
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

ui::Task adjustments(App& app, msg::RemoveLayerAdjustment& m) {
    app.layer_context_menu.reset();
    if (app.documents.empty()) return app.finish_update();
    DocumentTab& tab = app.active_tab();
    if (auto removed = tab.engine.try_set_layer_adjustment(m.layer_id, std::nullopt); !removed)
        log::warn(kAppLogTarget, "try_set_layer_adjustment(Remove, {}) rejected: {}", m.layer_id,
                  removed.error().message());
    mark(tab);
    return handlers::render_now(app);
}
}  // namespace

ui::Task handle(App& app, group::Adjustments& m) {
    return std::visit([&](auto& message) { return adjustments(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
