#pragma once
// The layer-effect renderer as the compositors call it.

#include <cstdint>
#include <span>
#include <vector>

#include "mesk/protocol/layer_fwd.hpp"
#include "mesk/protocol/pattern.hpp"

namespace mesk::fx {

// The noise value that marks a placeholder drop shadow: such an entry keeps a
// layer's effect list non-empty and is never drawn.
inline constexpr float kMarkerNoise = -999.0f;

// Returns a new RGBA8 buffer of width x height x 4 bytes: the layer's own
// pixels with the fill opacity applied (alpha = round(alpha x fill_opacity)
// when fill_opacity < 1; a NaN fill opacity leaves alpha alone) and the listed
// effects drawn over and under them, cut to the layer's rectangle. For each
// kind only the first entry is used, and only when it is enabled; marker drop
// shadows are skipped as if absent. A pattern overlay draws the pattern of
// `patterns` that its id names (mid grey when there is none). Never fails;
// the input is not changed.
std::vector<std::uint8_t> apply_effects(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                        std::span<const protocol::FxEffect> effects, float fill_opacity,
                                        std::span<const protocol::Pattern> patterns = {});

// How far around the layer's pixels the effects apply_effects draws from
// `effects` reach, in whole pixels with room for the blurs' tails: what they
// draw past the pixels (a drop shadow's offset and blur, an outer glow, a
// stroke, an outer bevel or emboss), and what the effects drawn inside read
// of the transparent pixels around them (an inner shadow's offset and blur,
// an inner glow, a satin, an inside stroke, an inner bevel). Drawn in a frame
// of that many transparent pixels, the layer comes out as on an endless
// canvas. A reach too far to count gives the largest std::uint32_t.
std::uint32_t effect_reach(std::span<const protocol::FxEffect> effects);

// effect_reach, at most kMaxEffectMargin: the frame drawn around a layer
// whose effects must not be cut at its edge.
inline constexpr std::uint32_t kMaxEffectMargin = 1024;
std::uint32_t effect_margin(std::span<const protocol::FxEffect> effects);

// apply_effects on the pixels framed by `margin` transparent pixels on every
// side: the result is (width + 2 margin) x (height + 2 margin), its pixel
// (margin, margin) lying over the layer's (0, 0), so that effects reaching
// outside a layer smaller than the canvas are not cut at its edge.
std::vector<std::uint8_t> apply_effects_framed(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                               std::uint32_t height, std::uint32_t margin,
                                               std::span<const protocol::FxEffect> effects, float fill_opacity,
                                               std::span<const protocol::Pattern> patterns = {});

// True for a drop shadow entry that only marks a layer as styled.
bool is_marker_effect(const protocol::FxEffect& effect);

}  // namespace mesk::fx
