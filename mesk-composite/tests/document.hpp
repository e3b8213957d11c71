#pragma once
// A document that exercises every road of the compositors: all per-pixel
// modes but Dissolve, masks, clipping, text placement, isolated, pass-through
// and mixed groups, curves and brightness/contrast adjustments.

#include <vector>

#include "fixtures.hpp"

namespace mesk::composite::testing {

inline std::vector<Layer> busy_document(std::uint32_t w, std::uint32_t h) {
    using blend::BlendMode;
    std::vector<Layer> layers;
    std::uint64_t id = 1;
    layers.push_back(noise(w, h, 100, id++));
    for (std::uint32_t m = 2; m < 27; ++m) {
        Layer l = noise(w, h, 100 + m, id++);
        l.blend_mode = static_cast<BlendMode>(m);
        l.opacity = 0.4f + 0.02f * static_cast<float>(m);
        if (m % 5 == 0) l.clipping_mask = true;
        if (m % 7 == 0) {
            l.mask = mesk::PixelBytes(std::size_t{w} * h / 4, 90);
            l.mask_bounds =
                protocol::MaskBounds{1, 2, static_cast<std::int32_t>(h / 2), static_cast<std::int32_t>(w / 2)};
            l.mask_default_color = 200;
        }
        if (m == 4 || m == 9) {
            // Impasto relief: a ramp of heights with a few steps.
            mesk::PixelBytes heights(std::size_t{w} * h);
            for (std::size_t i = 0; i < heights.size(); ++i)
                heights[i] = static_cast<std::uint8_t>((i % w) * 7 + (i / w % 13) * 19);
            l.heightmap = std::move(heights);
            l.impasto_depth = 0.8f;
            l.impasto_angle = 120.0f;
        }
        if (m == 9) {
            protocol::layer_data::Text t;
            t.offset_x = 3.5f;
            t.offset_y = -2.0f;
            l.data = t;
            l.layer_type = protocol::LayerType::Text;
        }
        layers.push_back(std::move(l));
    }
    // Isolated group with a mask holding a clipped child and a curves adjustment.
    Layer g1 = group(500, BlendMode::Overlay);
    g1.mask = mesk::PixelBytes(std::size_t{w} * h, 180);
    g1.mask_bounds = protocol::MaskBounds{0, 0, static_cast<std::int32_t>(h), static_cast<std::int32_t>(w)};
    Layer inner = child(noise(w, h, 7, id++), 500);
    Layer clip = child(noise(w, h, 8, id++), 500);
    clip.clipping_mask = true;
    Layer curves = child(Layer{}, 500);
    std::vector<std::uint8_t> lut(256);
    for (int i = 0; i < 256; ++i) lut[i] = static_cast<std::uint8_t>(255 - i / 2);
    curves.adjustment = protocol::Adjustment{protocol::adjustment::Curves{lut, lut, {}}};
    curves.opacity = 0.7f;
    layers.push_back(inner);
    layers.push_back(clip);
    layers.push_back(curves);
    layers.push_back(g1);
    // Pass-through group at 0.6 opacity with a nested direct pass-through.
    Layer g2 = group(600);
    g2.opacity = 0.6f;
    Layer g3 = child(group(601), 600);
    Layer deep = child(noise(w, h, 9, id++), 601);
    deep.blend_mode = BlendMode::Difference;
    layers.push_back(deep);
    layers.push_back(g3);
    layers.push_back(child(noise(w, h, 10, id++), 600));
    layers.push_back(g2);
    // Top-level curves on the direct lookup path of the tiled compositor.
    Layer direct;
    direct.adjustment = protocol::Adjustment{protocol::adjustment::Curves{lut, {}, lut}};
    layers.push_back(direct);
    Layer bc;
    bc.adjustment = protocol::Adjustment{protocol::adjustment::BrightnessContrast{30.0f, -20.0f}};
    bc.blend_mode = BlendMode::Luminosity;
    layers.push_back(bc);
    return layers;
}

}  // namespace mesk::composite::testing
