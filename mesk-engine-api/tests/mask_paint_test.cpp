// Masks of layers whose buffer is not the canvas: a text layer's new mask
// covers its text where it is drawn, and the fill and the gradient on a mask
// work in canvas pixels and give back, on undo, the mask with its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine_fixture.hpp"
#include "mesk/document/commands.hpp"
#include "mesk/engine_api/mask_paint.hpp"
#include "mesk/engine_api/vector_text_hooks.hpp"
#include "mesk/text/default_font.hpp"

namespace mesk::engine_api {
namespace {

using testing::make_engine;

constexpr std::uint32_t W = 64, H = 40;

std::uint64_t add_text(Engine& e, float x, float y) {
    install_vector_text_hooks();
    EXPECT_TRUE(e.load_font(text::kDefaultFontName, text::default_font_bytes()));
    return e.create_text_layer("Hi", text::kDefaultFontName, 16.0f, x, y, protocol::pack_color({0, 0, 0, 255}), 0.0f,
                               protocol::TextAlignment::Left, protocol::TextOrientation::Horizontal, {});
}

const protocol::Layer& layer_of(const Engine& e, std::uint64_t id) {
    return *std::ranges::find(e.document.layers, id, &protocol::Layer::id);
}

// The mask value that applies at canvas pixel (x, y), as the compositor reads it.
int mask_at(const protocol::Layer& l, std::int32_t x, std::int32_t y) {
    if (!l.mask || !l.mask_bounds) return 255;
    const auto& b = *l.mask_bounds;
    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return l.mask_default_color;
    const std::size_t i = std::size_t(y - b.top) * std::size_t(b.right - b.left) + std::size_t(x - b.left);
    return i < l.mask->size() ? (*l.mask)[i] : l.mask_default_color;
}

TEST(LayerMask, ANewMaskOnATextLayerCoversTheTextWhereItIsDrawn) {
    // Text inside the canvas, and text reaching past its left edge.
    for (const float x : {20.0f, -6.0f}) {
        SCOPED_TRACE(x);
        Engine e = make_engine(W, H);
        const auto id = add_text(e, x, 14.0f);
        ASSERT_NE(id, 0u);
        e.add_layer_mask(id);
        const protocol::Layer& l = layer_of(e, id);
        const auto* text = l.data.text();
        ASSERT_TRUE(text);
        const auto ox = std::int32_t(text->offset_x), oy = std::int32_t(text->offset_y);
        ASSERT_TRUE(l.mask_bounds);
        const protocol::MaskBounds expected{std::max(oy, 0), std::max(ox, 0), oy + std::int32_t(l.height),
                                            ox + std::int32_t(l.width)};
        EXPECT_EQ(*l.mask_bounds, expected);
        ASSERT_TRUE(l.mask);
        EXPECT_EQ(l.mask->size(), std::size_t(expected.right - expected.left) * (expected.bottom - expected.top));
        EXPECT_TRUE(std::ranges::all_of(*l.mask, [](auto v) { return v == 255; }));
        EXPECT_EQ(l.mask_default_color, 255);
    }
}

TEST(LayerMask, FillAndGradientOnAMaskWorkOnTheCanvasAndUndoToTheEarlierMaskAndBounds) {
    struct Layer {
        std::string name;
        std::function<std::uint64_t(Engine&)> make;
    };
    const Layer layers[] = {
        {"text layer",
         [](Engine& e) {
             const auto id = add_text(e, 20.0f, 14.0f);
             e.add_layer_mask(id);
             return id;
         }},
        {"mask cropped to part of the canvas",
         [](Engine& e) {
             const auto id = e.add_layer("paint");
             e.set_layer_mask(id, Bytes(std::size_t(26) * 14, 200), protocol::MaskBounds{6, 4, 20, 30});
             e.set_active_layer(id);
             return id;
         }},
    };
    // The canvas point each step works at lies in the mask's bounds.
    struct Step {
        std::string name;
        std::function<bool(Engine&, std::int32_t, std::int32_t)> run;
    };
    const Step steps[] = {
        {"fill",
         [](Engine& e, std::int32_t x, std::int32_t y) { return flood_fill_mask(e, x, y, 0xFF000000u, 0, true); }},
        {"gradient",
         [](Engine& e, std::int32_t x, std::int32_t y) {
             // Black from the point's column leftwards, as a gradient ending there paints.
             auto grey = active_mask_as_pixels(e);
             if (!grey || grey->size() != std::size_t(W) * H * 4) return false;
             for (std::int32_t row = 0; row < std::int32_t(H); ++row)
                 for (std::int32_t col = 0; col <= x; ++col)
                     std::fill_n(grey->begin() + (std::size_t(row) * W + col) * 4, 3, std::uint8_t{0});
             (void)y;
             return set_active_mask_from_pixels(e, *grey, "Gradient");
         }},
    };
    for (const Layer& layer : layers)
        for (const Step& step : steps) {
            SCOPED_TRACE(layer.name + ", " + step.name);
            Engine e = make_engine(W, H);
            const auto id = layer.make(e);
            ASSERT_NE(id, 0u);
            const auto& bounds = *layer_of(e, id).mask_bounds;
            const std::int32_t x = bounds.left + 2, y = bounds.top + 2;
            ASSERT_NE(mask_at(layer_of(e, id), x, y), 0);
            const document::MaskState before = document::MaskState::of(layer_of(e, id));
            const std::size_t entries = e.document.history.size();
            ASSERT_TRUE(step.run(e, x, y));
            EXPECT_EQ(e.document.history.size(), entries + 1);
            // The step reached the canvas pixel it was aimed at.
            EXPECT_EQ(mask_at(layer_of(e, id), x, y), 0);
            const document::MaskState after = document::MaskState::of(layer_of(e, id));
            ASSERT_TRUE(e.undo());
            EXPECT_EQ(document::MaskState::of(layer_of(e, id)), before);
            ASSERT_TRUE(e.redo());
            EXPECT_EQ(document::MaskState::of(layer_of(e, id)), after);
        }
}

}  // namespace
}  // namespace mesk::engine_api
