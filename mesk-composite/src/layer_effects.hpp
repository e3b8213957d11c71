#pragma once
// A layer's effect pixels as the compositors draw them: the cached render
// when it matches the layer's size (read in place while the cache lock is
// held), else a fresh render that lives as long as this value.

#include <optional>
#include <span>
#include <vector>

#include "mesk/protocol/fx_effect.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/protocol/pattern.hpp"

namespace mesk::composite::detail {

// The render-side list: `effects` entries first, then `styles`, each in list
// order; with `enabled_only`, disabled entries are left out.
std::vector<protocol::FxEffect> effect_list(const protocol::Layer& layer, bool enabled_only);

struct EffectPixels {
    bool active = false;  // the layer is drawn from these pixels, not its own
    std::span<const std::uint8_t> pixels;
    std::vector<std::uint8_t> storage;  // our own render, when not cached
    std::optional<protocol::EffectCacheCell::Guard> guard;

    void release() { guard.reset(); }
};

// `all_entries`: the full compositor's rule (any effect or style entry, or a
// fill opacity below 1, and every entry rendered); otherwise the tiled
// compositor's (only enabled entries, or a fill opacity that is not at least 1).
EffectPixels effect_pixels(const protocol::Layer& layer, bool all_entries,
                           std::span<const protocol::Pattern> patterns = {});

}  // namespace mesk::composite::detail
