/*
 * Decides whether a layer is drawn from rendered effect pixels and supplies them, from the layer's
 * cache when it has a render of the right size, else from a fresh render. The result either holds
 * the cache lock or owns the storage, and its span points into one of the two, so the span must
 * not outlive it.
 */
#include "layer_effects.hpp"

#include "mesk/fx/apply_effects.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"

namespace mesk::composite::detail {

std::vector<protocol::FxEffect> effect_list(const protocol::Layer& layer, bool enabled_only) {
    std::vector<protocol::FxEffect> list;
    list.reserve(layer.effects.size() + layer.styles.size());
    for (const auto& e : layer.effects)
        if (!enabled_only || e.enabled()) list.push_back(protocol::FxEffect::from_layer_effect(e));
    for (const auto& s : layer.styles)
        if (!enabled_only || s.enabled()) list.push_back(protocol::FxEffect::from_style(s));
    return list;
}

std::uint32_t effect_frame(const protocol::Layer& layer, std::span<const protocol::FxEffect> list) {
    if (!layer.data.text() || layer.heightmap) return 0;
    return fx::effect_margin(list);
}

EffectPixels effect_pixels(const protocol::Layer& layer, bool all_entries, std::span<const protocol::Pattern> patterns,
                           bool framed) {
    EffectPixels r;
    std::vector<protocol::FxEffect> list;
    bool wanted = false;
    if (all_entries) {
        // The two rules differ for a NaN fill opacity: it fails this comparison, so on its own it
        // asks for no render, but it passes the negated one below.
        wanted = !layer.effects.empty() || !layer.styles.empty() || layer.fill_opacity < 1.0f;
    } else {
        list = effect_list(layer, true);
        wanted = !list.empty() || !(layer.fill_opacity >= 1.0f);
    }
    if (!wanted) return r;
    r.active = true;

    if (all_entries) list = effect_list(layer, false);
    // The margin must be known before the cache lookup, since a cached render has to match the
    // framed size: a 100 x 40 text with a margin of 8 needs 116 x 56.
    r.margin = framed ? effect_frame(layer, list) : 0;
    const std::uint64_t w = std::uint64_t{layer.width} + 2 * r.margin;
    const std::uint64_t h = std::uint64_t{layer.height} + 2 * r.margin;

    auto guard = layer.effect_cache.lock();
    // The engine thread is the only one that fills or empties caches, and it
    // is the thread compositing: reading the cache in place while the rows run
    // cannot block anyone and saves a copy of the layer.
    if (const auto* cached = guard.valid_for(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h))) {
        r.pixels = cached->pixels;
        r.guard.emplace(std::move(guard));
        return r;
    }
    // The new render is not put into the cache here; it lasts only as long as the result.
    r.storage =
        fx::apply_effects_framed(layer.pixels, layer.width, layer.height, r.margin, list, layer.fill_opacity, patterns);
    r.pixels = r.storage;
    return r;
}

}  // namespace mesk::composite::detail
