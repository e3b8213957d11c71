#pragma once
// A layer's two style lists exactly as stored: the editable styles and the
// effects (read from files, or kept beside the styles). Taken and put back
// whole, so a restore gives back duplicates of a kind and imported effects
// unchanged.

#include <vector>

#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"

namespace mesk::engine_api {

struct LayerStyleLists {
    std::vector<protocol::LayerStyle> styles;
    std::vector<protocol::LayerEffect> effects;
    bool operator==(const LayerStyleLists&) const = default;
};

// Whether `e` is the entry the style operations keep in `effects` so that a
// layer with enabled styles never has an empty effect list. It is never
// drawn, listed as a style or written to a file.
bool is_style_placeholder(const protocol::LayerEffect& e);

}  // namespace mesk::engine_api
