// The Filter menu's leaves: a form opens for the filters that have one; the
// presets and the textures are applied at once with fixed parameters.
#include "menus/command_rows.hpp"

#include "app/app.hpp"
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "dialogs/filter_presets.hpp"
#include "document/document_tab.hpp"
#include "files/imports.hpp"
#include "messages/live_filters.hpp"
#include "messages/ticks.hpp"
#include "tasks/filter.hpp"

#include <mesk/filter/catalogue.hpp>
#include <mesk/support/log.hpp>

#include <fmt/format.h>

#include <chrono>

namespace mesk::ordra_gui::menus {

namespace {

using K = MenuAction::Kind;

ui::Task open_form(std::string_view id) { return ui::Task::done(msg::SelectFilter{from_filter_id(id)}); }

// A filter applied at once has no form to watch: a failure, or a layer left
// as it was (an empty one), is said in the status line.
ui::Task apply_at_once(App& app, std::string_view id, const nlohmann::json& params) {
    const filter::FilterRow* row = filter::find_filter_row(id);
    std::string name(row ? (row->menu.label.empty() ? row->name : row->menu.label) : id);
    auto ended = [name](App& a, DocumentTab&, const std::expected<bool, std::string>& changed) {
        if (!changed) {
            log::error(kAppLogTarget, "{} failed: {}", name, changed.error());
            show_failure(a, fmt::format("{} failed: {}", name, changed.error()));
        } else if (!*changed) {
            show_status(a, fmt::format("{} changed nothing on this layer", name), std::chrono::seconds(4), false);
        }
    };
    return tasks::filter_active_layer_checked(app, id, params, std::move(ended), "Applying the filter");
}

ui::Task preset_filter(App& app, std::string_view id) {
    auto params = render_preset_params(id);
    if (!params) return open_form(id);
    if (!active_layer_takes_filters(app.active_tab())) return refuse_filter(app, "Filter");
    app.end_layer_preview_before_edit();
    return apply_at_once(app, id, *params);
}

ui::Task texture_filter(App& app, std::string_view id) {
    const nlohmann::json params = texture_preset_params(id);
    if (!active_layer_takes_filters(app.active_tab())) return refuse_filter(app, "Texture");
    // The sky comes from a picture the user picks first.
    if (id == "sky_replacement") return files::begin_file_op(app, PendingFileOp::Kind::SkyPicture);
    app.end_layer_preview_before_edit();
    return apply_at_once(app, id, params);
}

}  // namespace

ui::Task replace_sky(App& app, const std::filesystem::path& picture) {
    using namespace std::chrono_literals;
    DocumentTab& tab = app.active_tab();
    if (!active_layer_takes_filters(tab)) return refuse_filter(app, "Sky Replacement");
    app.end_layer_preview_before_edit();
    nlohmann::json params = texture_preset_params("sky_replacement");
    params["sky_path"] = picture.native();  // the file's own bytes: the filter opens it by this name
    // The end, at once or when the task on a large layer ends: what the
    // layer lacks is said in the status line.
    auto ended = [](App& a, DocumentTab& target, const std::expected<bool, std::string>& changed) {
        if (changed && *changed) {
            target.note_change();
        } else if (!changed) {
            log::error(kAppLogTarget, "Sky Replacement failed: {}", changed.error());
            show_status(a, fmt::format("Sky Replacement failed: {}", changed.error()), 8s, true);
        } else if (!*changed) {
            show_status(a, "Sky Replacement found no sky along the top edge of the layer", 6s, true);
        }
    };
    return tasks::filter_active_layer_checked(app, "sky_replacement", params, std::move(ended), "Replacing the sky");
}

ui::Task menu_filter(App& app, const MenuAction& action) {
    const std::string_view id = action.text();
    switch (action.kind()) {
    case K::Filter:
    case K::PixelateFilter:
    case K::RestoreFilter: return open_form(id);
    case K::ColorFilter:
    case K::NoiseFilter:
    case K::StylizeFilter: return preset_filter(app, id);
    case K::TextureFilter: return texture_filter(app, id);
    default: return app.finish_update();
    }
}

}  // namespace mesk::ordra_gui::menus
