#include "dialogs/filter_presets.hpp"

#include <mesk/filter/procedural.hpp>

namespace mesk::ordra_gui {

nlohmann::json texture_preset_params(std::string_view name) {
    nlohmann::json params = filter::texture_preset_params(name);
    return params.is_null() ? nlohmann::json::object() : params;
}

std::optional<nlohmann::json> render_preset_params(std::string_view name) {
    using nlohmann::json;
    if (name == "clouds") return json{{"scale", 1.0}, {"roughness", 0.5}};
    if (name == "emboss" || name == "find_edges") return json::object();
    if (name == "add_noise") return json{{"amount", 0.1}};
    return std::nullopt;
}

}  // namespace mesk::ordra_gui
