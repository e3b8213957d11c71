#include "draw.hpp"

#include <cmath>
#include <vector>

#include "adjustment_rows.hpp"
#include "layer_effects.hpp"
#include "mesk/blend/blend_pixel.hpp"
#include "mesk/fx/impasto.hpp"

namespace mesk::composite::detail {

namespace {

using protocol::LayerType;

struct RowParams {
    MaskSampler mask;
    std::optional<BaseAlpha> base;
    float opacity = 1.0f;
};

// The row step on one contiguous run of source pixels: mask factor, clipping
// by the base's alpha, then blend_pixel with the layer's mode.
template <blend::BlendMode M>
void blend_span(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t x, std::uint32_t n, std::uint32_t y,
                const RowParams& p) {
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t s = load_px(src + std::size_t{i} * 4);
        std::uint32_t a = s >> 24;
        if (a == 0) continue;
        std::uint32_t m = 255;
        if (p.mask.present) {
            m = p.mask.at(x + i, y);
            if (m == 0) continue;
        }
        if (p.base) {
            a = mul_alpha(a, p.base->at(x + i, y));
            if (a == 0) continue;
        }
        std::uint8_t* d = dst + std::size_t{i} * 4;
        store_px(d, blend::blend_pixel_as<M>(load_px(d), (s & 0x00FFFFFFu) | a << 24,
                                             static_cast<float>(m) / 255.0f * p.opacity));
    }
}

void apply_adjustment_layer(const Layer& layer, Rect rect, Surface surface, bool parallel, bool allow_direct) {
    const AdjustmentEvaluator ev = precompute_adjustment_luts(*layer.adjustment);
    const MaskSampler mask = MaskSampler::of(layer);
    const float opacity = clamped_opacity(layer.opacity);
    const bool direct = allow_direct && !layer.mask && layer.blend_mode == blend::BlendMode::Normal &&
                        opacity >= 1.0f &&
                        (ev.kind == AdjustmentEvaluator::Kind::Curves ||
                         ev.kind == AdjustmentEvaluator::Kind::BrightnessContrast);
    const std::uint32_t mode = layer_mode(layer.blend_mode);
    const auto& t = ev.channel_tables;
    for_rows(rect.y0, rect.y1, parallel, [&](std::uint32_t y) {
        std::uint8_t* px = surface.at(rect.x0, y);
        if (direct) lookup_span(px, rect.x0, rect.x1, t[0].data(), t[1].data(), t[2].data());
        else adjust_span(px, y, rect.x0, rect.x1, mask, ev, opacity, mode);
    });
}

// Draws one non-group, non-adjustment layer. `clipped` with no base draws
// nothing. `all_entries` selects the full compositor's effect rule (any effect
// or style entry, converted all); otherwise only enabled entries count.
void draw_layer(const Layer& layer, const Layer* clip_base, bool clipped, const std::optional<TileSource>& tiles,
                bool all_entries, Rect rect, Surface surface, bool parallel) {
    if (clipped && !clip_base) return;
    const std::uint32_t w = layer.width;
    const std::uint32_t h = layer.height;
    if (w == 0 || h == 0) return;
    const Origin o = layer_origin(layer);
    const std::int64_t lx0 = std::max<std::int64_t>({rect.x0, o.x, 0});
    const std::int64_t ly0 = std::max<std::int64_t>({rect.y0, o.y, 0});
    const std::int64_t lx1 = std::min<std::int64_t>(std::int64_t{o.x} + w, rect.x1);
    const std::int64_t ly1 = std::min<std::int64_t>(std::int64_t{o.y} + h, rect.y1);
    if (lx0 >= lx1 || ly0 >= ly1) return;

    // Pixels to draw when they are not the layer's own: effects (cached pixels
    // are read in place under the cache lock) and impasto lighting.
    EffectPixels fx = effect_pixels(layer, all_entries);
    std::span<const std::uint8_t> source = fx.active ? fx.pixels : std::span<const std::uint8_t>(layer.pixels);
    bool from_buffer = fx.active;
    if (layer.impasto_depth > 0.0f && layer.heightmap &&
        layer.heightmap->size() == static_cast<std::uint64_t>(w) * h) {
        if (!fx.owned) {  // light a private copy, never the layer or its cache
            fx.storage.assign(source.begin(), source.end());
            fx.owned = true;
            fx.release();
        }
        fx::apply_impasto(fx.storage, w, h, 0, 0, w, h, *layer.heightmap, layer.impasto_depth, layer.impasto_angle,
                          layer.impasto_altitude);
        source = fx.storage;
        from_buffer = true;
    }
    const bool use_tiles = !from_buffer && tiles && layer.layer_type != LayerType::Text;
    if (use_tiles && tiles->empty) return;

    RowParams params;
    params.mask = MaskSampler::of(layer);
    if (clipped) params.base = BaseAlpha::of(*clip_base);
    params.opacity = clamped_opacity(layer.opacity);
    const auto x0 = static_cast<std::uint32_t>(lx0), x1 = static_cast<std::uint32_t>(lx1);

    blend::dispatch_blend_mode(layer_mode(layer.blend_mode), [&](auto mode) {
        constexpr blend::BlendMode M = decltype(mode)::value;
        for_rows(static_cast<std::uint32_t>(ly0), static_cast<std::uint32_t>(ly1), parallel, [&](std::uint32_t y) {
            if (use_tiles) {
                const std::uint32_t ty = y / 256;
                const std::size_t tile_row = std::size_t{y % 256} * 256;
                for (std::uint32_t tx = x0 / 256; std::uint64_t{tx} * 256 < x1; ++tx) {
                    const std::uint8_t* tile = tiles->tile(tiles->context, tx, ty);
                    if (!tile) continue;  // an absent tile skips up to 256 pixels
                    const std::uint32_t xa = std::max(x0, tx * 256);
                    const auto xb = static_cast<std::uint32_t>(std::min<std::uint64_t>(x1, std::uint64_t{tx} * 256 + 256));
                    blend_span<M>(surface.at(xa, y), tile + (tile_row + xa % 256) * 4, xa, xb - xa, y, params);
                }
                return;
            }
            const std::uint64_t first =
                (static_cast<std::uint64_t>(y - o.y) * w + static_cast<std::uint64_t>(lx0 - o.x)) * 4;
            if (first >= source.size()) return;  // past the end: transparent
            const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(x1 - x0, (source.size() - first) / 4));
            blend_span<M>(surface.at(x0, y), source.data() + first, x0, count, y, params);
        });
    });
}

void composite_flat(std::span<const Layer> layers, Rect rect, Surface surface, const Pass& pass) {
    const bool parallel = pass.parallel_layers(rect);
    // Flat clip bases: the nearest layer below whose clipping_mask is clear,
    // whatever its kind or visibility.
    std::optional<std::size_t> last_unclipped;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        const std::optional<std::size_t> base = last_unclipped;
        if (!layer.clipping_mask) last_unclipped = i;
        if (!layer.visible || layer.layer_type == LayerType::Group) continue;
        if (layer.adjustment) {
            apply_adjustment_layer(layer, rect, surface, parallel, pass.tiled);
            continue;
        }
        draw_layer(layer, base ? &layers[*base] : nullptr, layer.clipping_mask, pass.tiles(i), !pass.tiled, rect,
                   surface, parallel);
    }
}

}  // namespace

void blend_group_buffer(Surface destination, Surface group_buffer, const Layer& group, Rect rect, float opacity) {
    const MaskSampler mask = MaskSampler::of(group);
    blend::dispatch_blend_mode(layer_mode(group.blend_mode), [&](auto mode) {
        constexpr blend::BlendMode M = decltype(mode)::value;
        for_rows(rect.y0, rect.y1, rect.large(), [&](std::uint32_t y) {
            std::uint8_t* d = destination.at(rect.x0, y);
            const std::uint8_t* g = group_buffer.at(rect.x0, y);
            for (std::uint32_t x = rect.x0; x < rect.x1; ++x, d += 4, g += 4) {
                const std::uint32_t gp = load_px(g);
                if ((gp >> 24) == 0) continue;
                const float f = opacity * static_cast<float>(mask.at(x, y)) / 255.0f;
                if (f <= 0.0f) continue;
                store_px(d, blend::blend_pixel_as<M>(load_px(d), gp, f));
            }
        });
    });
}

void mix_passthrough(Surface destination, const std::uint8_t* snapshot, const Layer& group, Rect rect,
                     float opacity) {
    const MaskSampler mask = MaskSampler::of(group);
    const std::size_t stride = std::size_t{rect.width()} * 4;
    for_rows(rect.y0, rect.y1, rect.large(), [&](std::uint32_t y) {
        std::uint8_t* d = destination.at(rect.x0, y);
        const std::uint8_t* s = snapshot + (y - rect.y0) * stride;
        for (std::uint32_t x = rect.x0; x < rect.x1; ++x, d += 4, s += 4) {
            float g = opacity * static_cast<float>(mask.at(x, y)) / 255.0f;
            if (g >= 1.0f) continue;  // the drawn result stays
            g = std::clamp(g, 0.0f, 1.0f);
            const float ab = static_cast<float>(s[3]) / 255.0f;
            const float aa = static_cast<float>(d[3]) / 255.0f;
            const float a = g * aa + (1.0f - g) * ab;
            if (a <= 1.1920929e-7f) {
                store_px(d, 0);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const float cb = static_cast<float>(s[c]) / 255.0f;
                const float ca = static_cast<float>(d[c]) / 255.0f;
                d[c] = round_byte(((1.0f - g) * cb * ab + g * ca * aa) / a * 255.0f);
            }
            d[3] = round_byte(a * 255.0f);
        }
    });
}

void composite_children(std::span<const Layer> layers, const GroupTree& tree, std::optional<std::size_t> group,
                        Rect rect, Surface surface, const Pass& pass) {
    const bool parallel = pass.parallel_layers(rect);
    for (std::size_t c : tree.list(group)) {
        const Layer& layer = layers[c];
        if (!is_group(layer)) {
            if (!layer.visible || layer.layer_type == LayerType::Group) continue;
            if (layer.adjustment) {
                // Applied unclipped, also when marked as a clipping mask.
                apply_adjustment_layer(layer, rect, surface, parallel, pass.tiled);
            } else if (layer.clipping_mask) {
                // Drawn from its own (effect) pixels limited by the base's
                // alpha: what drawing make_clipped_layer's copy gives, without
                // copying the layer.
                const auto base = tree.clip_base[c];
                if (base) draw_layer(layer, &layers[*base], true, std::nullopt, true, rect, surface, parallel);
            } else {
                draw_layer(layer, nullptr, false, pass.tiles(c), !pass.tiled, rect, surface, parallel);
            }
            continue;
        }

        if (!layer.visible || !std::isfinite(layer.opacity)) continue;
        const float w = std::clamp(layer.opacity, 0.0f, 1.0f);
        if (w == 0.0f) continue;
        const bool pass_through = layer.blend_mode == blend::BlendMode::PassThrough;
        if (!pass_through || group_contains_adjustment(tree, layers, c)) {
            // Isolated: the subtree is composited on its own transparent
            // buffer, which only needs to cover the rectangle.
            std::vector<std::uint8_t> buffer(std::size_t{rect.width()} * rect.height() * 4, 0);
            const Surface isolated{buffer.data(), rect.x0, rect.y0, rect.width()};
            composite_children(layers, tree, c, rect, isolated, pass);
            blend_group_buffer(surface, isolated, layer, rect, w);
        } else if (w >= 1.0f && !layer.mask) {
            composite_children(layers, tree, c, rect, surface, pass);
        } else {
            std::vector<std::uint8_t> snapshot(std::size_t{rect.width()} * rect.height() * 4);
            const std::size_t stride = std::size_t{rect.width()} * 4;
            for (std::uint32_t y = rect.y0; y < rect.y1; ++y)
                std::memcpy(snapshot.data() + (y - rect.y0) * stride, surface.at(rect.x0, y), stride);
            composite_children(layers, tree, c, rect, surface, pass);
            mix_passthrough(surface, snapshot.data(), layer, rect, w);
        }
    }
}

void composite_slice(std::span<const Layer> layers, Rect rect, Surface surface, const Pass& pass) {
    if (rect.empty()) return;
    if (auto tree = build_group_tree(layers)) {
        composite_children(layers, *tree, std::nullopt, rect, surface, pass);
        return;
    }
    composite_flat(layers, rect, surface, pass);
}

}  // namespace mesk::composite::detail
