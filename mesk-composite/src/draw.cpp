#include "draw.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "adjustment_rows.hpp"
#include "layer_effects.hpp"
#include "mesk/blend/blend_pixel.hpp"
#include "mesk/blend/vec.hpp"
#include "mesk/fx/impasto.hpp"

namespace mesk::composite::detail {

namespace {

using protocol::LayerType;

struct RowParams {
    MaskSampler mask;
    std::optional<BaseAlpha> base;
    float opacity = 1.0f;
};

// Lane k of the four pixels at `src`: the source with its (clipped) alpha and
// the opacity to blend it with, or inactive when the step skips the pixel.
struct Lanes {
    blend::U4 source;
    blend::F4 opacity;
    blend::I4 active;
};

MESK_BLEND_INLINE bool prepare(std::uint32_t s, std::uint32_t x, std::uint32_t y, const RowParams& p,
                               std::uint32_t& source, float& opacity) {
    std::uint32_t a = s >> 24;
    if (a == 0) return false;
    std::uint32_t m = 255;
    if (p.mask.present) {
        m = p.mask.at(x, y);
        if (m == 0) return false;
    }
    if (p.base) {
        a = mul_alpha(a, p.base->at(x, y));
        if (a == 0) return false;
    }
    source = (s & 0x00FFFFFFu) | a << 24;
    opacity = static_cast<float>(m) / 255.0f * p.opacity;
    return true;
}

// The row step on one contiguous run of source pixels: mask factor, clipping
// by the base's alpha, then blend_pixel with the layer's mode. Modes with a
// vector form blend four pixels at a time with the same per-pixel result.
template <blend::BlendMode M>
void blend_span(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t x, std::uint32_t n, std::uint32_t y,
                const RowParams& p) {
    std::uint32_t i = 0;
    if constexpr (blend::kHasVectorForm<M>) {
        const bool plain = !p.mask.present && !p.base;
        for (; i + 4 <= n; i += 4) {
            Lanes l;
            std::memcpy(&l.source, src + std::size_t{i} * 4, 16);
            if (plain) {
                l.active = reinterpret_cast<blend::I4>((l.source >> 24) != 0u);
                l.opacity = blend::F4{} + p.opacity;
            } else {
                for (int k = 0; k < 4; ++k) {
                    std::uint32_t s;
                    float o = 0.0f;
                    const bool on = prepare(l.source[k], x + i + k, y, p, s, o);
                    l.active[k] = on ? -1 : 0;
                    l.source[k] = on ? s : 0;
                    l.opacity[k] = o;
                }
            }
            if (!(l.active[0] | l.active[1] | l.active[2] | l.active[3])) continue;
            blend::U4 d;
            std::memcpy(&d, dst + std::size_t{i} * 4, 16);
            const blend::U4 r = blend::blend_pixels_as<M>(d, l.source, l.opacity);
            d = reinterpret_cast<blend::U4>(l.active) ? r : d;
            std::memcpy(dst + std::size_t{i} * 4, &d, 16);
        }
    }
    for (; i < n; ++i) {
        std::uint32_t s;
        float o;
        if (!prepare(load_px(src + std::size_t{i} * 4), x + i, y, p, s, o)) continue;
        std::uint8_t* d = dst + std::size_t{i} * 4;
        store_px(d, blend::blend_pixel_as<M>(load_px(d), s, o));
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
    // The layer's part of the rectangle when read by the pixel rule (at its
    // origin), and when read from tiles (which are always cut at (0, 0)).
    struct Area {
        std::int64_t x0, y0, x1, y1;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
    };
    const auto area_at = [&](Origin at) {
        return Area{std::max<std::int64_t>({rect.x0, at.x, 0}), std::max<std::int64_t>({rect.y0, at.y, 0}),
                    std::min<std::int64_t>(std::int64_t{at.x} + w, rect.x1),
                    std::min<std::int64_t>(std::int64_t{at.y} + h, rect.y1)};
    };
    const Area own = area_at(o);
    const bool tile_candidate = tiles && layer.layer_type != LayerType::Text;
    const Area tiled = tile_candidate ? area_at({}) : own;
    if (own.empty() && tiled.empty()) return;
    std::int64_t lx0 = own.x0, ly0 = own.y0, lx1 = own.x1, ly1 = own.y1;

    // Pixels to draw when they are not the layer's own: effects (cached pixels
    // are read in place under the cache lock) and impasto lighting.
    EffectPixels fx = effect_pixels(layer, all_entries);
    std::span<const std::uint8_t> source = fx.active ? fx.pixels : std::span<const std::uint8_t>(layer.pixels);
    bool from_buffer = fx.active;
    // Where `source` pixel (0, 0) sits on the canvas, and its row length.
    std::int64_t src_x = o.x, src_y = o.y;
    std::uint32_t stride = w;
    std::vector<std::uint8_t> lit;
    const bool impasto = layer.impasto_depth > 0.0f && layer.heightmap &&
                         layer.heightmap->size() == static_cast<std::uint64_t>(w) * h;
    if ((from_buffer || impasto) && own.empty()) return;
    if (impasto) {
        // Light a private copy of just the part being drawn, plus a one-pixel
        // margin for the slopes (clamped to the layer, whose own edges the
        // lighting treats alike): the same pixels as lighting the whole layer.
        const auto cx0 = static_cast<std::uint32_t>(lx0 - o.x), cx1 = static_cast<std::uint32_t>(lx1 - o.x);
        const auto cy0 = static_cast<std::uint32_t>(ly0 - o.y), cy1 = static_cast<std::uint32_t>(ly1 - o.y);
        const std::uint32_t wx0 = cx0 > 0 ? cx0 - 1 : 0, wx1 = std::min(cx1 + 1, w);
        const std::uint32_t wy0 = cy0 > 0 ? cy0 - 1 : 0, wy1 = std::min(cy1 + 1, h);
        const std::uint32_t ww = wx1 - wx0, wh = wy1 - wy0;
        lit.assign(std::size_t{ww} * wh * 4, 0);
        std::vector<std::uint8_t> heights(std::size_t{ww} * wh);
        for (std::uint32_t y = 0; y < wh; ++y) {
            const std::uint64_t row = std::uint64_t{wy0 + y} * w + wx0;
            std::memcpy(heights.data() + std::size_t{y} * ww, layer.heightmap->data() + row, ww);
            const std::uint64_t from = row * 4;
            if (from < source.size())  // pixels past the end stay transparent
                std::memcpy(lit.data() + std::size_t{y} * ww * 4, source.data() + from,
                            std::min<std::uint64_t>(std::uint64_t{ww} * 4, source.size() - from));
        }
        fx.release();
        fx::apply_impasto(lit, ww, wh, cx0 - wx0, cy0 - wy0, cx1 - wx0, cy1 - wy0, heights, layer.impasto_depth,
                          layer.impasto_angle, layer.impasto_altitude);
        source = lit;
        src_x = o.x + std::int64_t{wx0};
        src_y = o.y + std::int64_t{wy0};
        stride = ww;
        from_buffer = true;
    }
    const bool use_tiles = !from_buffer && tile_candidate;
    if (use_tiles) {
        if (tiles->empty || tiled.empty()) return;
        lx0 = tiled.x0, ly0 = tiled.y0, lx1 = tiled.x1, ly1 = tiled.y1;
    } else if (own.empty()) {
        return;
    }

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
                (static_cast<std::uint64_t>(y - src_y) * stride + static_cast<std::uint64_t>(lx0 - src_x)) * 4;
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
    const auto factor = [&](std::uint32_t x, std::uint32_t y) {
        return opacity * static_cast<float>(mask.at(x, y)) / 255.0f;
    };
    blend::dispatch_blend_mode(layer_mode(group.blend_mode), [&](auto mode) {
        constexpr blend::BlendMode M = decltype(mode)::value;
        for_rows(rect.y0, rect.y1, rect.large(), [&](std::uint32_t y) {
            std::uint8_t* d = destination.at(rect.x0, y);
            const std::uint8_t* g = group_buffer.at(rect.x0, y);
            std::uint32_t x = rect.x0;
            if constexpr (blend::kHasVectorForm<M>) {
                const float unmasked = factor(0, 0);  // every factor when there is no mask
                for (; x + 4 <= rect.x1; x += 4, d += 16, g += 16) {
                    blend::U4 gp;
                    std::memcpy(&gp, g, 16);
                    blend::F4 f = blend::F4{} + unmasked;
                    if (mask.present)
                        for (int k = 0; k < 4; ++k) f[k] = factor(x + k, y);
                    const blend::I4 active = reinterpret_cast<blend::I4>((gp >> 24) != 0u) & (f > 0.0f);
                    if (!(active[0] | active[1] | active[2] | active[3])) continue;
                    blend::U4 dp;
                    std::memcpy(&dp, d, 16);
                    const blend::U4 r = blend::blend_pixels_as<M>(dp, gp, f);
                    dp = reinterpret_cast<blend::U4>(active) ? r : dp;
                    std::memcpy(d, &dp, 16);
                }
            }
            for (; x < rect.x1; ++x, d += 4, g += 4) {
                const std::uint32_t gp = load_px(g);
                if ((gp >> 24) == 0) continue;
                const float f = factor(x, y);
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

namespace {

// A zero-filled buffer from calloc: large ones come as fresh zero pages, so
// nothing is cleared by hand and pages no child draws on are never touched.
class ZeroedBuffer {
public:
    explicit ZeroedBuffer(std::size_t bytes) : data_(static_cast<std::uint8_t*>(std::calloc(bytes ? bytes : 1, 1))) {
        if (!data_) throw std::bad_alloc();
    }
    ~ZeroedBuffer() { std::free(data_); }
    ZeroedBuffer(const ZeroedBuffer&) = delete;
    ZeroedBuffer& operator=(const ZeroedBuffer&) = delete;
    std::uint8_t* get() const { return data_; }

private:
    std::uint8_t* data_;
};

}  // namespace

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
            const ZeroedBuffer buffer(std::size_t{rect.width()} * rect.height() * 4);
            const Surface isolated{buffer.get(), rect.x0, rect.y0, rect.width()};
            composite_children(layers, tree, c, rect, isolated, pass);
            blend_group_buffer(surface, isolated, layer, rect, w);
        } else if (w >= 1.0f && !layer.mask) {
            composite_children(layers, tree, c, rect, surface, pass);
        } else {
            const std::unique_ptr<std::uint8_t[]> snapshot(new std::uint8_t[std::size_t{rect.width()} * rect.height() * 4]);
            const std::size_t stride = std::size_t{rect.width()} * 4;
            for (std::uint32_t y = rect.y0; y < rect.y1; ++y)
                std::memcpy(snapshot.get() + (y - rect.y0) * stride, surface.at(rect.x0, y), stride);
            composite_children(layers, tree, c, rect, surface, pass);
            mix_passthrough(surface, snapshot.get(), layer, rect, w);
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
