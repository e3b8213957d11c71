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
    // Transparent pixels framing the layer on every side: `pixels` holds
    // (width + 2 margin) x (height + 2 margin), the layer at (margin, margin).
    std::uint32_t margin = 0;

    void release() { guard.reset(); }
};

// `all_entries`: the full compositor's rule (any effect or style entry, or a
// fill opacity below 1, and every entry rendered); otherwise the tiled
// compositor's (only enabled entries, or a fill opacity that is not at least 1).
// A text layer, held in a buffer the size of its text, is framed by the reach
// of its effects (`effect_frame`) unless `framed` is false (the caller needs
// pixels of the layer's own size).
EffectPixels effect_pixels(const protocol::Layer& layer, bool all_entries,
                           std::span<const protocol::Pattern> patterns = {}, bool framed = true);

// The margin of the text layer's effect pixels; 0 for other layers, which
// cover the canvas.
std::uint32_t effect_frame(const protocol::Layer& layer, std::span<const protocol::FxEffect> list);

}  // namespace mesk::composite::detail
