#include "mesk/fx/apply_effects.hpp"

#include <algorithm>
#include <cmath>

#include "mesk/protocol/fx_effect.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::fx {

namespace {

// Fades the layer's own pixels; effects drawn later are not faded.
void apply_fill_opacity(std::vector<std::uint8_t>& canvas, float fill_opacity) {
    if (!(fill_opacity < 1.0f)) return;  // also leaves alpha alone for NaN
    for (std::size_t i = 3; i < canvas.size(); i += 4) {
        const float a = std::round(static_cast<float>(canvas[i]) * fill_opacity);
        canvas[i] = saturating_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f));
    }
}

}  // namespace

std::vector<std::uint8_t> apply_effects(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                        std::uint32_t height, std::span<const protocol::FxEffect> effects,
                                        float fill_opacity) {
    // The result always has the layer's size, whatever the input length.
    const std::size_t size = static_cast<std::size_t>(width) * height * 4;
    std::vector<std::uint8_t> canvas(size, 0);
    std::copy_n(pixels.begin(), std::min(size, pixels.size()), canvas.begin());
    apply_fill_opacity(canvas, fill_opacity);
    // The effect passes (shadows, glows, overlays, satin, bevel, stroke) are
    // drawn here by the layer-effects renderer; until it lands, `effects` adds
    // nothing to the layer.
    (void)effects;
    return canvas;
}

}  // namespace mesk::fx
