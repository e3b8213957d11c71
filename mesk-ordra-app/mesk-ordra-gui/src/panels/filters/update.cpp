// The live filters of the Filters panel (choose, set parameters, preview,
// apply, cancel) and the opening of every modal dialog with what it shows
// at first.
#include "dialogs/curves/update.hpp"
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "curves_graph/curves_graph.hpp"
#include "dialogs/hosting.hpp"
#include "dialogs/selection_modify/view.hpp"
#include "document/document_tab.hpp"
#include "menus/command_rows.hpp"
#include "messages/live_filters.hpp"
#include "messages/ticks.hpp"
#include "panels/filters/input.hpp"
#include "tasks/filter.hpp"
#include "theme/shared_theme.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace mesk::ordra_gui::handlers {

namespace {


nlohmann::json levels_params() {
    return {{"shadows_adjust", 0.0}, {"midtones_adjust", 0.0}, {"highlights_adjust", 0.0}};
}


void reset_dialog_view(App& app) {
    app.dialog_offset = {0.0f, 0.0f};
    app.dialog_drag_anchor.reset();
    app.dialog_dragging = false;
    app.filter_preview_pending = false;
}

std::string_view tone_dialog_name(DialogKind::Kind kind) {
    return kind == DialogKind::BrightnessContrast ? "Brightness / Contrast" : "Hue / Saturation";
}

void clear_filter(App& app) {
    app.filter_preview_on = false;
    app.selected_filter = FilterDialogKind::None;
    app.filter_params.reset();
}

bool active_layer_paintable(App& app) { return panels::filters::active_layer_can_apply(app); }

// The layer shows the chosen filter with the parameters of now, run on the
// stashed pixels of this very layer: no parameter changed since the preview
// last ran, and the preview changed the pixels.
bool preview_shows_the_result(App& app) {
    if (!app.filter_preview_on || app.filter_preview_pending || !app.layer_preview_stash) return false;
    // The Gradient Map's colours may have changed since its preview ran; it
    // gives the same pixels when run again.
    if (app.selected_filter == FilterDialogKind::GradientMap) return false;
    const LayerPreviewStash& stash = *app.layer_preview_stash;
    const auto& doc = app.active_tab().engine.document;
    if (stash.document != app.active_document || doc.active_layer >= doc.layers.size()) return false;
    const auto& layer = doc.layers[doc.active_layer];
    return layer.id == stash.layer_id && layer.pixels.size() == stash.pixels.size() && layer.pixels != stash.pixels;
}

ui::Task filters(App& app, msg::SelectFilter& m) {
    app.dock.show_panel(PanelId::Filters);
    app.restore_layer_preview();
    app.invalidate_composite();
    app.invalidate_panels();
    app.selected_filter = m.kind;
    app.filter_preview_on = active_layer_paintable(app) && app.stash_layer_preview();
    app.filter_params = std::make_shared<nlohmann::json>(nlohmann::json::object());
    if (m.kind == FilterDialogKind::Levels) {
        *app.filter_params = levels_params();
        reset_dialog_view(app);
        app.open_dialog = DialogKind::LiveFilter;
    }
    return app.finish_update();
}

ui::Task filters(App& app, msg::ApplyFilter&) {
    if (app.selected_filter == FilterDialogKind::None) return app.finish_update();
    if (menus::filters_wait(app.active_tab()) && menus::active_raster_is_paintable(app.active_tab()))
        return menus::refuse_filter(app, "Filter");
    if (!active_layer_paintable(app)) {
        log::warn(kAppLogTarget, "filter apply blocked for locked, group, or mask layer");
        show_status(app, "Filter needs an unlocked raster layer", std::chrono::seconds(6), true);
        return app.finish_update();
    }
    if (preview_shows_the_result(app)) {
        // Apply keeps what the preview shows, as one entry from the unfiltered
        // pixels: running the filter again would place the cells of a random
        // one elsewhere.
        auto& engine = app.active_tab().engine;
        PixelBytes before = std::move(app.layer_preview_stash->pixels);
        app.layer_preview_stash.reset();
        engine.record_layer_pixel_edit(std::move(before), engine.document.active_layer,
                                       fmt::format("Filter: {}", filter_id(app.selected_filter)));
        clear_filter(app);
        if (app.open_dialog.kind == DialogKind::LiveFilter) app.open_dialog = DialogKind::None;
        app.invalidate_composite();
        app.invalidate_panels();
        return handlers::render_now(app);
    }
    // One entry, from the unfiltered pixels: an Undo gives them back even
    // when the preview showed other parameters.
    app.revert_layer_preview();
    app.layer_preview_stash.reset();
    ui::Task applied =
        tasks::filter_active_layer(app, filter_id(app.selected_filter), panels::filters::run_params(app));
    clear_filter(app);
    if (app.open_dialog.kind == DialogKind::LiveFilter) app.open_dialog = DialogKind::None;
    return applied;
}

ui::Task filters(App& app, msg::ApplyFilterAlias&) {
    msg::ApplyFilter apply;
    return filters(app, apply);
}

ui::Task filters(App& app, msg::ResetFilterParams&) {
    app.filter_params = std::make_shared<nlohmann::json>(
        app.open_dialog.kind == DialogKind::LiveFilter ? levels_params() : nlohmann::json::object());
    app.filter_preview_pending = app.filter_preview_on;
    if (app.filter_preview_on) return dialogs::refresh_live_preview(app);
    return app.finish_update();
}

ui::Task filters(App& app, msg::SetFilterParam& m) {
    if (!app.filter_params) app.filter_params = std::make_shared<nlohmann::json>(nlohmann::json::object());
    nlohmann::json& params = *app.filter_params;
    if (params.is_object() && m.value) {
        if (m.value->is_object()) {
            for (const auto& [key, value] : m.value->items()) params[key] = value;
        } else {
            params[m.key] = *m.value;
        }
    }
    app.filter_preview_pending = app.filter_preview_on;
    return app.finish_update();
}

ui::Task filters(App& app, msg::SetFilterPreview& m) {
    app.filter_preview_pending = false;
    app.filter_preview_on = m.on;
    if (m.on) {
        // A layer that cannot be painted shows no preview, and a slider's
        // release must not filter it either.
        if (!active_layer_paintable(app) || !app.stash_layer_preview() ||
            app.selected_filter == FilterDialogKind::None) {
            app.filter_preview_on = false;
            return ui::Task::none();
        }
        app.active_tab().engine.apply_filter_without_history(filter_id(app.selected_filter),
                                                             panels::filters::run_params(app));
    } else {
        app.restore_layer_preview();
    }
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

ui::Task filters(App& app, msg::CancelFilterPreview&) {
    if (!app.filter_preview_on) return ui::Task::none();
    app.restore_layer_preview();
    app.invalidate_composite();
    app.invalidate_panels();
    clear_filter(app);
    return handlers::render_now(app);
}

ui::Task filters(App& app, msg::ToggleFilterGroup& m) {
    // A group never toggled shows expanded, so its first toggle collapses it.
    const auto [it, fresh] = app.filter_groups_expanded.try_emplace(m.group, true);
    it->second = !it->second;
    return app.finish_update();
}

ui::Task filters(App& app, msg::OpenDialog& m) {
    reset_dialog_view(app);
    const auto kind = m.dialog.kind;
    if (kind == DialogKind::BrightnessContrast || kind == DialogKind::HueSaturation) {
        // The tone changes the layer's own pixels, which a locked, text or
        // vector layer would not keep.
        if (!menus::active_layer_takes_filters(app.active_tab()))
            return menus::refuse_filter(app, tone_dialog_name(kind));
        app.tone_dialog_values = {};
        app.tone_preview_on = true;
        app.stash_layer_preview();
        // The tone dialogs lend the Eyedropper; closing them gives the tool back.
        app.tool_before_dialog = app.tool_state.tool;
        app.tool_state.tool = protocol::Tool{protocol::ToolKind::Eyedropper};
    } else if (kind == DialogKind::Curves) {
        if (menus::filters_wait(app.active_tab())) return menus::refuse_filter(app, "Curves");
        app.curves_dialog_points = {{0.0f, 0.0f}, {64.0f, 64.0f}, {128.0f, 128.0f}, {192.0f, 192.0f}, {255.0f, 255.0f}};
        app.curves_preview_on = true;
        app.curves_error.clear();
        app.stash_layer_preview();
        const auto pixels = app.active_tab().engine.active_layer_pixels();
        app.curves_histogram = pixels ? curves_graph::tone_histogram(*pixels) : nullptr;
        app.dialog_offset = dialogs::curves::opening_offset(app);
    } else if (kind == DialogKind::SelectionModify) {
        app.selection_modify_amount = dialogs::selection_modify::operation(m.dialog.operation()).opening_value;
    }
    app.open_dialog = std::move(m.dialog);
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::LiveFilters& m) {
    if (app.documents.empty()) return app.finish_update();
    return std::visit([&](auto& message) { return filters(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
