#pragma once
// A document whose one layer's mask is being edited, for the tests of the
// tools and commands that must work on the mask and leave the layer's pixels.

#include "dispatch_fixture.hpp"

#include <vector>

namespace mesk::ordra_gui::test {

// The mask value that applies at canvas pixel (x, y) of layer `l`.
inline int mask_at(const protocol::Layer& l, std::int64_t x, std::int64_t y) {
    if (!l.mask || !l.mask_bounds) return 255;
    const auto& b = *l.mask_bounds;
    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return l.mask_default_color;
    const std::size_t i = std::size_t(y - b.top) * std::size_t(b.right - b.left) + std::size_t(x - b.left);
    return i < l.mask->size() ? (*l.mask)[i] : l.mask_default_color;
}
inline int mask_at(App& app, std::int64_t x, std::int64_t y) {
    return mask_at(app.active_tab().engine.document.layers.at(0), x, y);
}

// The whole mask of the first layer as the compositor reads it, one value
// per canvas pixel.
inline std::vector<int> mask_values(App& app) {
    const auto& doc = app.active_tab().engine.document;
    std::vector<int> out;
    for (std::uint32_t y = 0; y < doc.height; ++y)
        for (std::uint32_t x = 0; x < doc.width; ++x) out.push_back(mask_at(doc.layers.at(0), x, y));
    return out;
}

// The w x h canvas of app_with_canvas whose layer has a white mask holding
// a black 10..19 square, the mask chosen for editing, saved as it is.
inline App app_editing_mask(std::uint32_t w, std::uint32_t h) {
    App app = app_with_canvas(w, h);
    auto& engine = app.active_tab().engine;
    const auto id = engine.document.layers.at(0).id;
    app.update(msg::AddLayerMask{id});
    PixelBytes mask(std::size_t(w) * h, 255);
    for (std::uint32_t y = 10; y < 20; ++y)
        for (std::uint32_t x = 10; x < 20; ++x) mask[std::size_t(y) * w + x] = 0;
    engine.set_layer_mask(id, std::move(mask), protocol::MaskBounds{0, 0, std::int32_t(h), std::int32_t(w)});
    app.update(msg::LayerTargetSelect{id, LayerEditTarget::Mask});
    app.active_tab().render_composite_region();
    app.active_tab().mark_saved();
    return app;
}

}  // namespace mesk::ordra_gui::test
