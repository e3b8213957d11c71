#include "mesk/fx/apply_effects.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

#include "buffers.hpp"
#include "mesk/blend/blend_pixel.hpp"
#include "mesk/fx/emboss.hpp"
#include "mesk/fx/glow.hpp"
#include "mesk/fx/helpers.hpp"
#include "mesk/fx/overlays.hpp"
#include "mesk/fx/satin.hpp"
#include "mesk/fx/shadows.hpp"
#include "mesk/fx/stroke.hpp"
#include "mesk/protocol/fx_effect.hpp"
#include "mesk/support/parallel.hpp"
#include "plane.hpp"

namespace mesk::fx {

namespace pr = protocol;

bool is_marker_effect(const pr::FxEffect& effect) {
    const auto* shadow = std::get_if<pr::fx::DropShadow>(&effect);
    return shadow && shadow->noise == kMarkerNoise;
}

namespace {

// The position of T among a variant's alternatives, known at compile time
// without building a value (the alternatives hold strings).
template <class T, class... Ts>
constexpr std::size_t alternative_index(const std::variant<Ts...>*) {
    constexpr bool match[] = {std::is_same_v<T, Ts>...};
    for (std::size_t i = 0; i < sizeof...(Ts); ++i)
        if (match[i]) return i;
    return sizeof...(Ts);
}

// Fades the layer's own pixels; effects drawn later are not faded.
void apply_fill_opacity(std::vector<std::uint8_t>& canvas, float fill_opacity) {
    if (!(fill_opacity < 1.0f)) return;  // also leaves alpha alone for NaN
    for (std::size_t i = 3; i < canvas.size(); i += 4) {
        const float a = std::round(static_cast<float>(canvas[i]) * fill_opacity);
        canvas[i] = detail::to_byte(std::clamp(a, 0.0f, 255.0f));
    }
}

// The first entry of each kind, when it is enabled.
struct Chosen {
    std::array<const pr::FxEffect*, pr::kEffectKindCount> first{};

    explicit Chosen(std::span<const pr::FxEffect> effects) {
        std::array<bool, pr::kEffectKindCount> seen{};
        for (const auto& e : effects) {
            if (is_marker_effect(e)) continue;
            const auto k = static_cast<std::size_t>(e.kind());
            if (seen[k]) continue;
            seen[k] = true;
            if (e.enabled()) first[k] = &e;
        }
    }

    template <class T>
    const T* get() const {
        constexpr std::size_t k = alternative_index<T>(static_cast<const pr::FxEffect::variant*>(nullptr));
        return first[k] ? std::get_if<T>(first[k]) : nullptr;
    }
};

// Moves the pixels of `image` outside the shape into a new image.
std::vector<std::uint8_t> split_outer(std::vector<std::uint8_t>& image, std::span<const std::uint8_t> shape) {
    std::vector<std::uint8_t> outer(image.size(), 0);
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] != 0) continue;
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(i * 4), 4,
                    outer.begin() + static_cast<std::ptrdiff_t>(i * 4));
        std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(i * 4), 4, std::uint8_t{0});
    }
    return outer;
}

// Effects drawn inside the layer colour its pixels but cover no more than
// the layer does: a faint pixel of an anti-aliased rim stays as faint,
// instead of the rim turning into a hard edge. The canvas starts at the
// shape's alpha (times the fill opacity), so this only takes back growth.
void keep_within_shape(std::vector<std::uint8_t>& canvas, std::span<const std::uint8_t> shape) {
    for (std::size_t i = 0; i < shape.size(); ++i) canvas[i * 4 + 3] = std::min(canvas[i * 4 + 3], shape[i]);
}

}  // namespace

std::vector<std::uint8_t> apply_effects(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                        std::span<const pr::FxEffect> effects, float fill_opacity,
                                        std::span<const pr::Pattern> patterns) {
    // The result always has the layer's size, whatever the input length.
    const std::size_t n = static_cast<std::size_t>(width) * height;
    auto canvas = detail::plane_of<std::uint8_t>(n * 4);
    std::copy_n(pixels.begin(), std::min(n * 4, pixels.size()), canvas.begin());
    // Markers are not entries: a list of nothing else is an empty list.
    if (std::all_of(effects.begin(), effects.end(), is_marker_effect)) {
        apply_fill_opacity(canvas, fill_opacity);
        return canvas;
    }

    auto shape = detail::plane_of<std::uint8_t>(n);
    for (std::size_t i = 0; i < n; ++i) shape[i] = canvas[i * 4 + 3];
    apply_fill_opacity(canvas, fill_opacity);
    auto under = detail::plane_of<std::uint8_t>(n * 4);
    const Chosen chosen(effects);

    std::vector<std::uint8_t> outer_highlight;
    std::vector<std::uint8_t> outer_shadow;
    // The parts of a pillow or stroke emboss outside the shape, drawn over
    // the layer once its inner effects are in.
    std::vector<std::uint8_t> rim_highlight;
    std::vector<std::uint8_t> rim_shadow;
    const pr::fx::BevelEmboss* bevel = chosen.get<pr::fx::BevelEmboss>();
    if (bevel) {
        auto images = render_bevel_emboss(shape, n, width, height, bevel->depth, bevel->size, bevel->soften,
                                          bevel->angle, bevel->altitude, bevel->direction, bevel->technique,
                                          bevel->style, bevel->highlight_color, bevel->shadow_color, bevel->contour);
        if (bevel->style == pr::BevelStyle::OuterBevel || bevel->style == pr::BevelStyle::Emboss) {
            outer_highlight = split_outer(images.highlight, shape);
            outer_shadow = split_outer(images.shadow, shape);
        } else if (bevel->style != pr::BevelStyle::InnerBevel) {
            rim_highlight = split_outer(images.highlight, shape);
            rim_shadow = split_outer(images.shadow, shape);
        }
        blend_effect_layer(canvas, images.highlight, bevel->highlight_blend, bevel->highlight_opacity, n);
        blend_effect_layer(canvas, images.shadow, bevel->shadow_blend, bevel->shadow_opacity, n);
    }
    if (const auto* e = chosen.get<pr::fx::Satin>()) {
        const auto image = render_satin(shape, width, height, e->angle, e->distance, e->size, e->color, e->invert);
        blend_effect_layer(canvas, image, e->blend_mode, e->opacity, n);
    }
    if (const auto* e = chosen.get<pr::fx::ColorOverlay>())
        overlay_effect_layer(canvas, render_color_overlay(shape, width, height, e->color), e->blend_mode, e->opacity,
                             n);
    if (const auto* e = chosen.get<pr::fx::GradientOverlay>())
        overlay_effect_layer(canvas,
                             render_gradient_overlay(shape, width, height, e->angle, e->scale, e->gradient,
                                                     e->reverse, e->align),
                             e->blend_mode, e->opacity, n);
    if (const auto* e = chosen.get<pr::fx::PatternOverlay>())
        overlay_effect_layer(canvas,
                             render_pattern_overlay(shape, width, height, pr::find_pattern(patterns, e->pattern_id),
                                                    e->scale, e->phase_x, e->phase_y),
                             e->blend_mode, e->opacity, n);
    if (const auto* e = chosen.get<pr::fx::InnerGlow>())
        blend_effect_layer(canvas, render_glow(shape, width, height, e->choke, e->size, e->color, true), e->blend_mode,
                           e->opacity, n);
    if (const auto* e = chosen.get<pr::fx::InnerShadow>())
        blend_effect_layer(
            canvas, render_inner_shadow(shape, width, height, e->angle, e->distance, e->choke, e->size, e->color),
            e->blend_mode, e->opacity, n);
    keep_within_shape(canvas, shape);
    if (!rim_highlight.empty()) {
        blend_effect_layer(canvas, rim_highlight, bevel->highlight_blend, bevel->highlight_opacity, n);
        blend_effect_layer(canvas, rim_shadow, bevel->shadow_blend, bevel->shadow_opacity, n);
    }
    const pr::fx::Stroke* stroke = chosen.get<pr::fx::Stroke>();
    if (stroke && stroke->position != pr::StrokePosition::Outside) {
        auto image =
            render_stroke_effect(shape, width, height, stroke->size, stroke->position, stroke->color, stroke->opacity);
        if (stroke->position == pr::StrokePosition::Center) {
            // The outer half of the band lies over pixels the layer does not
            // cover, which an overlay never changes: it is blended so that it
            // can cover them, over the layer's other effects.
            const auto outer_half = split_outer(image, shape);
            blend_effect_layer(canvas, outer_half, stroke->blend_mode, 1.0f, n);
        }
        overlay_effect_layer(canvas, image, stroke->blend_mode, 1.0f, n);
    }
    if (const auto* e = chosen.get<pr::fx::DropShadow>())
        blend_effect_layer(
            under, render_drop_shadow(shape, width, height, e->angle, e->distance, e->spread, e->size, e->color),
            e->blend_mode, e->opacity, n);
    if (const auto* e = chosen.get<pr::fx::OuterGlow>())
        blend_effect_layer(under, render_glow(shape, width, height, e->spread, e->size, e->color, false), e->blend_mode,
                           e->opacity, n);
    if (stroke && stroke->position == pr::StrokePosition::Outside)
        blend_effect_layer(
            under,
            render_stroke_effect(shape, width, height, stroke->size, stroke->position, stroke->color, stroke->opacity),
            stroke->blend_mode, 1.0f, n);
    if (!outer_highlight.empty()) {
        blend_effect_layer(under, outer_highlight, bevel->highlight_blend, bevel->highlight_opacity, n);
        blend_effect_layer(under, outer_shadow, bevel->shadow_blend, bevel->shadow_opacity, n);
    }

    // The layer with its inner effects over everything drawn beneath it.
    parallel::parallel_for(
        0, n,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const std::uint8_t* src = canvas.data() + i * 4;
                if (src[3] == 0) continue;
                std::uint8_t* dst = under.data() + i * 4;
                detail::store_px(dst, blend::blend_pixel_as<blend::BlendMode::Normal>(detail::load_px(dst),
                                                                                      detail::load_px(src), 1.0f));
            }
        },
        16384);
    return under;
}

namespace {

// Whole pixels of a length read from an entry; 0 for a negative or
// non-numeric one, and no more than the largest std::uint32_t.
std::uint64_t pixels_of(float v) {
    constexpr auto kFar = std::numeric_limits<std::uint32_t>::max();
    if (!(v > 0.0f)) return 0;
    if (!(v < static_cast<float>(kFar))) return kFar;
    return static_cast<std::uint64_t>(std::ceil(v));
}

}  // namespace

std::uint32_t effect_reach(std::span<const pr::FxEffect> effects) {
    const Chosen chosen(effects);
    // The repeated box blurs spread a little past their nominal size.
    constexpr std::uint64_t kBlurTail = 5;
    std::uint64_t m = 0;
    const auto offset_and_blur = [&](float distance, float size) {
        m = std::max(m, pixels_of(std::fabs(distance)) + pixels_of(size) + kBlurTail);
    };
    if (const auto* e = chosen.get<pr::fx::DropShadow>()) offset_and_blur(e->distance, e->size);
    if (const auto* e = chosen.get<pr::fx::InnerShadow>()) offset_and_blur(e->distance, e->size);
    if (const auto* e = chosen.get<pr::fx::Satin>()) offset_and_blur(e->distance, e->size);
    if (const auto* e = chosen.get<pr::fx::OuterGlow>()) offset_and_blur(0.0f, e->size);
    if (const auto* e = chosen.get<pr::fx::InnerGlow>()) offset_and_blur(0.0f, e->size);
    if (const auto* e = chosen.get<pr::fx::BevelEmboss>()) offset_and_blur(e->soften, e->size);
    if (const auto* e = chosen.get<pr::fx::Stroke>()) m = std::max(m, pixels_of(e->size) + 2);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(m, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t effect_margin(std::span<const pr::FxEffect> effects) {
    return std::min(effect_reach(effects), kMaxEffectMargin);
}

std::vector<std::uint8_t> apply_effects_framed(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                               std::uint32_t height, std::uint32_t margin,
                                               std::span<const pr::FxEffect> effects, float fill_opacity,
                                               std::span<const pr::Pattern> patterns) {
    if (margin == 0) return apply_effects(pixels, width, height, effects, fill_opacity, patterns);
    const std::uint32_t fw = width + 2 * margin;
    const std::uint32_t fh = height + 2 * margin;
    std::vector<std::uint8_t> framed(std::size_t{fw} * fh * 4, 0);
    const std::size_t row = std::size_t{width} * 4;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::size_t from = y * row;
        if (from >= pixels.size()) break;
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(from), std::min(row, pixels.size() - from),
                    framed.begin() + static_cast<std::ptrdiff_t>((std::size_t{y + margin} * fw + margin) * 4));
    }
    return apply_effects(framed, fw, fh, effects, fill_opacity, patterns);
}

}  // namespace mesk::fx
