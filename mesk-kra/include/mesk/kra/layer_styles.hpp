#pragma once
// Layer styles read from a KRA style library: the style list a layer shows,
// built from the effects it renders.

#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"

#include <vector>

namespace mesk::kra::kra_import {

std::vector<protocol::LayerStyle> styles_from_effects(const std::vector<protocol::LayerEffect>& effects);

}  // namespace mesk::kra::kra_import
