#pragma once
// Shape layers for the KRA tests: built and drawn as the editor draws them,
// written to a KRA file and read back, and compared with what was drawn.

#include "mesk/composite/compositor.hpp"
#include "mesk/kra/kra_export.hpp"
#include "mesk/kra/kra_import.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/vector/preset_shapes.hpp"
#include "mesk/vector/rasterize.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

namespace mesk::kra::testing {

// A vector layer of w x h holding `shapes`, its pixels drawn from them.
inline protocol::Layer shape_layer(std::uint64_t id, std::uint32_t w, std::uint32_t h,
                                   std::vector<protocol::VectorShape> shapes) {
    protocol::Layer l;
    l.id = id;
    l.name = "shapes";
    l.width = w;
    l.height = h;
    l.pixels.assign(std::size_t{w} * h * 4, 0);
    l.layer_type = protocol::LayerType::Vector;
    l.data = protocol::layer_data::Vector{std::move(shapes)};
    mesk::vector::rasterize_vector_shapes(l);
    return l;
}

// The layer's pixels drawn again from its shapes, as the editor does once
// a shape is edited.
inline protocol::Layer redrawn(protocol::Layer l) {
    std::fill(l.pixels.begin(), l.pixels.end(), 0);
    mesk::vector::rasterize_vector_shapes(l);
    return l;
}

// What a save and a reopen give: the composite written with the file and
// the layers read back (none when saving or reading failed, which is
// reported as a failure of the test).
struct Reopened {
    PixelBytes before;
    std::vector<protocol::Layer> back;
};

inline Reopened save_and_reopen(const std::vector<protocol::Layer>& layers, std::uint32_t w, std::uint32_t h,
                                const std::filesystem::path& path) {
    Reopened r{mesk::composite::composite_layers_parallel(layers, w, h), {}};
    if (auto saved = mesk::kra::kra_export::export_kra(layers, w, h, r.before, path); !saved) {
        ADD_FAILURE() << "saving " << path << ": " << saved.error();
        return r;
    }
    auto back = mesk::kra::kra_import::open_kra(path);
    if (!back) {
        ADD_FAILURE() << "opening " << path << ": " << back.error();
        return r;
    }
    r.back = std::move(*back);
    return r;
}

// How many pixels of `px` are more than a quarter of the range off `want`
// in one of their first `channels` channels: shapes drawn again may differ
// along their edges only.
inline std::size_t pixels_far_off(std::span<const std::uint8_t> want, std::span<const std::uint8_t> px,
                                  int channels = 4) {
    EXPECT_EQ(want.size(), px.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < std::min(want.size(), px.size()); i += 4) {
        int worst = 0;
        for (int c = 0; c < channels; ++c) worst = std::max(worst, std::abs(int(want[i + c]) - int(px[i + c])));
        n += worst > 64 ? 1 : 0;
    }
    return n;
}

// One of the shape tools' figures (SVG content fitted to the box), outlined
// in black and filled yellow.
inline protocol::shape::SvgShape figure(const char* kind, float x1, float y1, float x2, float y2, float angle) {
    protocol::shape::SvgShape f;
    f.kind = kind;
    f.svg = mesk::vector::preset_shape_svg(kind, {});
    f.x1 = x1, f.y1 = y1, f.x2 = x2, f.y2 = y2;
    f.stroke = 2, f.color = {0, 0, 0, 255}, f.fill = true, f.fill_color = {240, 200, 40, 255};
    f.angle = angle;
    return f;
}

// On a canvas of 128 x 96: four lines with arrow ends (the last two so short
// their heads take them whole), then the arrow kind plain and thick, filled
// (in a translucent colour) and turned, then a turned filled cylinder.
inline std::vector<protocol::VectorShape> arrows_and_cylinder() {
    namespace sh = protocol::shape;
    using protocol::LineCap;
    const auto line = [](float x1, float y1, float x2, float y2, LineCap start, LineCap end) {
        sh::Line l;
        l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
        l.stroke = 4, l.color = {30, 30, 200, 255};
        l.cap_start = start, l.cap_end = end;
        return l;
    };
    const auto arrow = [](float x1, float y1, float x2, float y2, bool thick, bool fill, float angle) {
        sh::Arrow a;
        a.x1 = x1, a.y1 = y1, a.x2 = x2, a.y2 = y2;
        a.stroke = 3, a.color = {200, 30, 30, 255};
        a.thick = thick, a.fill = fill, a.fill_color = {250, 210, 40, 200};
        a.angle = angle;
        return a;
    };
    sh::Cylinder cylinder;
    cylinder.x1 = 92, cylinder.y1 = 10, cylinder.x2 = 120, cylinder.y2 = 70;
    cylinder.stroke = 2, cylinder.color = {0, 0, 0, 255};
    cylinder.fill = true, cylinder.fill_color = {60, 180, 90, 255};
    cylinder.angle = 0.3f;
    return {line(8, 10, 70, 10, LineCap::Round, LineCap::Arrow),
            line(70, 26, 10, 40, LineCap::Arrow, LineCap::Square),
            line(74, 40, 84, 46, LineCap::Arrow, LineCap::Arrow),
            line(20, 84, 30, 86, LineCap::Round, LineCap::Arrow),
            arrow(10, 56, 40, 70, false, false, 0.0f),
            arrow(48, 72, 84, 56, true, true, 0.4f),
            cylinder};
}

}  // namespace mesk::kra::testing
