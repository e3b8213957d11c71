/*
 * Checks the layer as a value: its defaults, what copies and moves carry along, pixel access, and
 * the summaries and adjustment states taken from it. Much of it turns on the effect cache, a
 * locked cell holding a rendered result. A copy starts without that result and must not wait for
 * the lock, a move keeps it, and invalidate() empties it while setting both dirty flags. The final
 * test covers equality of text effect lists.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <optional>
#include <thread>

#include "eventually.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/layer_adjustment_state.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_info.hpp"
#include "mesk/protocol/layer_style.hpp"

using namespace mesk::protocol;

namespace {

// Four bytes per pixel; widening w first keeps the product from overflowing in 32 bits.
LayerEffectCache cache_of(std::uint32_t w, std::uint32_t h) {
    return {std::vector<std::uint8_t>(std::size_t{w} * h * 4, 9), w, h};
}

// Fills the optional parts as well, so that a field forgotten by a copy shows up as a difference.
// The buffers fit the 2 by 1 size: eight pixel bytes and two mask bytes.
Layer full_layer() {
    Layer l;
    l.id = 7;
    l.name = "Shapes";
    l.layer_type = LayerType::Vector;
    shape::Rect r;
    r.name = "box";
    r.x2 = 4.0f;
    shape::FreePath p;
    p.pts = {{1, 2}, {3, 4}};
    l.data = layer_data::Vector{{r, p}};
    l.width = 2;
    l.height = 1;
    l.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    l.styles.push_back(style::Satin{true, 0.5f});
    l.effects.push_back(effect::DropShadow{.enabled = true, .blend_mode = "multiply"});
    l.adjustment = adjustment::HueSaturation{10, 20, 30};
    l.mask = mesk::PixelBytes{0, 255};
    l.mask_bounds = MaskBounds{0, 0, 1, 2};
    l.curve_points = {{0, 0}, {255, 128}};
    l.adjustment_raw = AdjustmentRaw{{'c', 'u', 'r', 'v'}, {1, 2, 3}};
    l.heightmap = mesk::PixelBytes{3, 4};
    l.wetness_map = mesk::PixelBytes{5, 6};
    l.psd_image_resources = std::vector<std::uint8_t>{8};
    // A new layer starts dirty, so the flags are cleared to let tests see who sets them.
    l.dirty = false;
    l.effects_dirty = false;
    return l;
}

}  // namespace

TEST(Layer, NewLayerDefaults) {
    const Layer l;
    EXPECT_TRUE(l.data.is_raster());
    EXPECT_EQ(l.layer_type, LayerType::Raster);
    EXPECT_TRUE(l.visible);
    EXPECT_EQ(l.opacity, 1.0f);
    EXPECT_EQ(l.fill_opacity, 1.0f);
    EXPECT_EQ(l.blend_mode, mesk::blend::BlendMode::Normal);
    EXPECT_TRUE(l.dirty);
    EXPECT_TRUE(l.effects_dirty);
    // Joined into one condition: any optional that starts with a value makes it true and fails the
    // check.
    EXPECT_FALSE(l.parent_id || l.adjustment || l.mask || l.mask_bounds || l.adjustment_raw || l.heightmap ||
                 l.wetness_map || l.psd_image_resources);
    EXPECT_EQ(l.impasto_angle, 45.0f);
    EXPECT_EQ(l.impasto_altitude, 45.0f);
    EXPECT_EQ(l.impasto_depth, 0.0f);
    // Dereferencing the guard gives the cached result, which tests false when empty. The guard is
    // a temporary, so the lock is released at the end of the statement.
    EXPECT_FALSE(*l.effect_cache.lock());
}

// A copy must share no storage with its source, keep the dirty flags as they were and leave the
// rendered result behind.
TEST(Layer, CloneIsDeepAndNeverCarriesTheEffectCache) {
    Layer src = full_layer();
    src.effect_cache.store(cache_of(2, 1));

    Layer copy = src.clone();
    EXPECT_FALSE(*copy.effect_cache.lock());
    EXPECT_TRUE(*src.effect_cache.lock());  // the source keeps its render
    EXPECT_FALSE(copy.dirty);
    EXPECT_FALSE(copy.effects_dirty);
    EXPECT_EQ(copy.data, src.data);
    EXPECT_EQ(copy.styles, src.styles);
    EXPECT_EQ(copy.effects, src.effects);
    EXPECT_EQ(copy.adjustment, src.adjustment);
    EXPECT_EQ(copy.adjustment_raw, src.adjustment_raw);
    EXPECT_EQ(copy.curve_points, src.curve_points);
    EXPECT_EQ(copy.psd_image_resources, src.psd_image_resources);

    // Independent: editing the copy leaves the source as it was.
    copy.data.shapes()->at(1).resize(0, 0, 100, 100);
    (*copy.mask)[0] = 77;
    // Edits a shape, the mask and the pixels in turn; if the copy shared any of these buffers, the
    // source checks below would see the new values.
    copy.pixels[0] = 200;
    EXPECT_EQ(std::get<shape::FreePath>(src.data.shapes()->at(1)).pts[0], (PointF{1, 2}));
    EXPECT_EQ((*src.mask)[0], 0);
    EXPECT_EQ(src.pixels[0], 1);

    // Assigning over a layer with a cache also leaves the target without one.
    Layer target;
    // The target gets a result of its own first, because assignment must drop that one too and not
    // merely skip the source's.
    target.effect_cache.store(cache_of(1, 1));
    target = src;
    EXPECT_FALSE(*target.effect_cache.lock());
    EXPECT_EQ(target.name, "Shapes");

    const auto list = clone_layers(std::span<const Layer>(&src, 1));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(*list[0].effect_cache.lock());
}

// Copying on a second thread while this one holds the cache lock shows whether the copy tries to
// take it.
TEST(Layer, CopyDoesNotWaitForAHeldCacheLock) {
    Layer src = full_layer();
    src.effect_cache.store(cache_of(2, 1));
    // Kept in an optional so that it can be released by reset() before the join, not just at the
    // end of the scope.
    std::optional<EffectCacheCell::Guard> guard(src.effect_cache.lock());  // as a compositor holds it
    std::atomic<bool> copied{false};
    Layer copy;
    std::thread t([&] {
        copy = src;
        copied = true;
    });
    // Give a faulty copy that waits for the lock ample time to show itself,
    // then release the lock so the test ends either way.
    const bool copied_while_locked = mesk::eventually([&] { return copied.load(); });
    guard.reset();
    t.join();
    EXPECT_TRUE(copied_while_locked);
    EXPECT_EQ(copy.id, 7u);
}

TEST(Layer, MovingKeepsTheCacheAndInvalidateEmptiesIt) {
    Layer src = full_layer();
    src.effect_cache.store(cache_of(2, 1));
    std::vector<Layer> list;
    list.push_back(std::move(src));
    // On growth a vector moves its elements only if their move cannot throw, and otherwise copies
    // them. A copy would lose the cache, so this also guards the noexcept move of Layer.
    list.emplace_back();  // reallocation moves the first layer
    ASSERT_TRUE(*list[0].effect_cache.lock());

    {
        // The braces end this guard before the calls below touch the same cell.
        auto g = list[0].effect_cache.lock();
        EXPECT_NE(g.valid_for(2, 1), nullptr);
        EXPECT_EQ(g.valid_for(2, 2), nullptr);  // rendered at another size: no cache
    }
    list[0].invalidate();
    EXPECT_TRUE(list[0].dirty);
    EXPECT_TRUE(list[0].effects_dirty);
    EXPECT_FALSE(*list[0].effect_cache.lock());
}

TEST(Layer, PixelAccessHonoursTextOffsetsAndBounds) {
    Layer l;
    l.width = 3;
    l.height = 2;
    l.pixels.assign(3 * 2 * 4, 0);
    l.dirty = false;
    // Pixel values are packed with the first channel in the lowest byte, so 0x80402010 is stored
    // as 10 20 40 80. Pixel (2, 1) in a row of 3 starts at byte 20.
    l.put_pixel(2, 1, 0x80402010u);
    EXPECT_TRUE(l.dirty);
    EXPECT_EQ(l.pixels[(1 * 3 + 2) * 4 + 0], 0x10);
    EXPECT_EQ(l.pixels[(1 * 3 + 2) * 4 + 3], 0x80);
    EXPECT_EQ(l.get_pixel(2, 1), 0x80402010u);
    // One step past each side of the 3 by 2 buffer; these read as 0 rather than wrapping into a
    // neighbouring row.
    for (auto [x, y] : {std::pair{3, 0}, std::pair{0, 2}, std::pair{-1, 0}, std::pair{0, -1}})
        EXPECT_EQ(l.get_pixel(x, y), 0u) << x << "," << y;

    l.dirty = false;
    l.put_pixel(3, 0, 0xFFFFFFFFu);  // outside: ignored, nothing marked
    l.put_pixel(-1, 0, 0xFFFFFFFFu);
    EXPECT_FALSE(l.dirty);

    // A text layer's buffer sits at its offsets, truncated toward zero.
    l.data = layer_data::Text{.offset_x = 10.9f, .offset_y = -0.5f};
    // Offsets 10.9 and -0.5 truncate to 10 and 0, so (12, 1) reads buffer pixel (2, 1). Rounding
    // down would make the second offset -1 and ask for row 2, which does not exist.
    EXPECT_EQ(l.get_pixel(12, 1), 0x80402010u);
    EXPECT_EQ(l.get_pixel(2, 1), 0u);
    EXPECT_EQ(l.get_pixel(9, 0), 0u);

    // A buffer shorter than width x height reads as transparent where it ends.
    Layer s;
    s.width = 2;
    s.height = 2;
    // Seven bytes hold one whole pixel and three quarters of the next, so (1, 0) lies within the
    // stated size but cannot be read in full.
    s.pixels.assign(7, 255);
    EXPECT_EQ(s.get_pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(s.get_pixel(1, 0), 0u);
    s.put_pixel(1, 1, 1);  // must not write past the end
    EXPECT_EQ(s.pixels.size(), 7u);
}

TEST(Layer, AdjustmentStateSwapsTheAdjustmentPart) {
    Layer l = full_layer();
    // Taken before any change, so that applying it at the end works as an undo.
    const auto before = LayerAdjustmentState::from_layer(l);
    EXPECT_EQ(before.curve_points, l.curve_points);

    // The parts left unset are applied as well: the raw data and the curve points are cleared, not
    // kept from the old state.
    LayerAdjustmentState next;
    next.adjustment = adjustment::BrightnessContrast{5.0f, 6.0f};
    next.apply_to(l);
    EXPECT_TRUE(l.dirty);
    EXPECT_FALSE(l.effects_dirty);  // left as it was
    EXPECT_EQ(l.adjustment, next.adjustment);
    EXPECT_FALSE(l.adjustment_raw);
    EXPECT_TRUE(l.curve_points.empty());

    before.apply_to(l);
    EXPECT_EQ(LayerAdjustmentState::from_layer(l), before);
}

TEST(LayerInfo, SummarisesFromContentNotFromLayerType) {
    Layer vec = full_layer();  // Vector content with two shapes
    // The layer type is set to contradict the content here and in the text layer below, so a
    // summary relying on it would give the wrong is_vector.
    vec.layer_type = LayerType::Raster;
    Layer text;
    text.layer_type = LayerType::Vector;
    text.data = layer_data::Text{.text = "hi"};
    Layer disabled_style;
    disabled_style.styles.push_back(style::Stroke{});  // disabled still counts
    Layer plain;

    struct Case {
        const Layer* layer;
        std::size_t shapes;
        bool is_vector, has_effects, has_adjustment;
    };
    const Case cases[] = {
        {&vec, 2, true, true, true},
        {&text, 0, false, false, false},
        {&disabled_style, 0, false, true, false},
        {&plain, 0, false, false, false},
    };
    for (const auto& c : cases) {
        const auto info = LayerInfo::from_layer(*c.layer);
        EXPECT_EQ(info.vector_shape_count, c.shapes);
        EXPECT_EQ(info.is_vector, c.is_vector);
        EXPECT_EQ(info.has_effects, c.has_effects);
        EXPECT_EQ(info.has_adjustment, c.has_adjustment);
        // The type itself is still passed on as stored, even where it disagrees with the content.
        EXPECT_EQ(info.layer_type, c.layer->layer_type);
    }
    const auto info = LayerInfo::from_layer(vec);
    EXPECT_EQ(info.id, 7u);
    EXPECT_EQ(info.name, "Shapes");
    EXPECT_EQ(info.width, 2u);
}

// Lists are equal when length, kinds and values agree in order. Kind names are case sensitive, so
// "arc" differs from "Arc".
TEST(TextEffect, ListEqualityComparesKindAndNumbers) {
    using V = std::vector<TextEffect>;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const V base = {text_effect::Rotation{30.0f}, text_effect::Warp{"arc", 0.5f},
                    text_effect::Extrude3D{2.0f, 45.0f, {1.0f, 0.0f, 0.5f}}};
    EXPECT_EQ(base, base);
    V other = base;
    std::get<text_effect::Extrude3D>(other[2]).light[2] = 0.25f;
    EXPECT_NE(base, other);
    other = base;
    std::get<text_effect::Warp>(other[1]).kind = "Arc";
    EXPECT_NE(base, other);
    // Covers a list that is merely a prefix of the other, then two kinds that both hold zero, then
    // NaN, which is unequal to itself and so makes two identical lists differ.
    EXPECT_NE((V{text_effect::Rotation{1.0f}}), (V{text_effect::Rotation{1.0f}, text_effect::Rotation{1.0f}}));
    EXPECT_NE((V{text_effect::Rotation{0.0f}}), (V{text_effect::Warp{"", 0.0f}}));
    EXPECT_NE((V{text_effect::Rotation{nan}}), (V{text_effect::Rotation{nan}}));
}
