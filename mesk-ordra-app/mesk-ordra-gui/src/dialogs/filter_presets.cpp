/*
 * Hands each name lookup on to the filter library; a null texture result becomes an empty object,
 * while the render lookup passes its nullopt through.
 */
#include "dialogs/filter_presets.hpp"

#include <mesk/filter/catalogue.hpp>
#include <mesk/filter/procedural.hpp>

namespace mesk::ordra_gui {

nlohmann::json texture_preset_params(std::string_view name) {
    nlohmann::json params = filter::texture_preset_params(name);
    return params.is_null() ? nlohmann::json::object() : params;
}

std::optional<nlohmann::json> render_preset_params(std::string_view name) { return filter::menu_preset_params(name); }

}  // namespace mesk::ordra_gui
