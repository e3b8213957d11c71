#pragma once
// The fixed parameters of the filters the menus apply at once, without a form:
// the procedural textures and a few render filters. Only the menu dispatch
// includes this header (it brings in the JSON library).

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace mesk::ordra_gui {

// The parameters of a texture ("texture_grass", "sky_replacement", ...);
// the empty object for any other name.
nlohmann::json texture_preset_params(std::string_view name);

// The parameters a render or stylize entry of the Filter menu applies at once
// ("clouds", "emboss", ...), from the filter catalogue's rows; none for any
// other name, whose form opens instead.
std::optional<nlohmann::json> render_preset_params(std::string_view name);

}  // namespace mesk::ordra_gui
