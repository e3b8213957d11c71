#include "engine_internals.hpp"
#include <gtest/gtest.h>

#include <functional>

#include "engine_fixture.hpp"
#include "mesk/support/log.hpp"
#include "mesk/engine_api/fill_job.hpp"
#include "mesk/protocol/layer_style.hpp"

#include <nlohmann/json.hpp>

namespace mesk::engine_api {
namespace {

using namespace testing;
using protocol::LayerType;

std::vector<std::string> labels(const Engine& e) { return e.document.history.names(); }

TEST(LayerTree, AddedLayersComeBackWholeOnRedo) {
    // The history entry keeps the added layer with its content.
    const Bytes px = solid(2, 3, 10, 20, 30, 255);
    protocol::shape::Rect rect;
    rect.x1 = 0, rect.y1 = 0, rect.x2 = 1, rect.y2 = 1;
    const std::vector<std::pair<const char*, std::function<std::uint64_t(Engine&)>>> adds = {
        {"pixels", [&](Engine& x) { return x.add_layer_with_pixels("pasted", px, 2, 3); }},
        {"vector",
         [&](Engine& x) { return x.add_vector_layer("pasted", px, 2, 3, {rect, rect}, std::vector<std::uint8_t>{'<'}); }},
    };
    for (const auto& [name, add] : adds) {
        Engine e = make_engine(4, 4);
        const auto id = add(e);
        ASSERT_EQ(e.document.layers.size(), 2u) << name;
        EXPECT_EQ(e.document.active_layer, 1u) << name;
        EXPECT_EQ(labels(e).back(), "Add Layer: pasted") << name;
        ASSERT_TRUE(e.undo());
        EXPECT_EQ(e.document.layers.size(), 1u) << name;
        ASSERT_TRUE(e.redo());
        ASSERT_EQ(e.document.layers.size(), 2u) << name;
        const auto& l = e.document.layers[1];
        EXPECT_EQ(l.id, id) << name;
        EXPECT_EQ(l.width, 2u) << name;
        EXPECT_EQ(l.height, 3u) << name;
        EXPECT_EQ(l.pixels, px) << name;
        EXPECT_EQ(l.data.shapes() ? l.data.shapes()->size() : 0u, std::string(name) == "vector" ? 2u : 0u) << name;
        EXPECT_EQ(e.document.active_layer, 1u) << name;
    }
}

TEST(LayerTree, DeleteUnknownIdIsLoggedAndChangesNothing) {
    Engine e = make_engine();
    log::Capture capture;
    e.delete_layer(12345678);
    EXPECT_TRUE(capture.contains("delete_layer(12345678) rejected: layer 12345678 was not found"));
    EXPECT_EQ(e.document.layers.size(), 1u);
    EXPECT_EQ(e.document.history.size(), 0u);
}

TEST(LayerTree, DeleteDropsTheSourceMapsOfTheRemovedLayers) {
    Engine e = make_engine();
    const auto id = e.add_layer("a");
    EngineInternals::layer_source_map(e)[id] = std::vector<std::uint8_t>{1};
    EngineInternals::effect_source_map(e)[id] = Bytes{2};
    e.delete_layer(id);
    EXPECT_FALSE(EngineInternals::layer_source_map(e).contains(id));
    EXPECT_FALSE(EngineInternals::effect_source_map(e).contains(id));
    EXPECT_EQ(labels(e).back(), "Delete Layer: a");
}

TEST(LayerTree, GroupTakesTheLayersParentAndFollowsIt) {
    Engine e = make_engine();
    const auto a = e.add_layer("a");
    const auto outer = e.group_layer(a, "outer").value();
    const auto inner = e.group_layer(a, "inner").value();
    const auto& layers = e.document.layers;
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[1].id, a);
    EXPECT_EQ(layers[2].id, inner);
    EXPECT_EQ(layers[3].id, outer);
    EXPECT_EQ(layers[1].parent_id, inner);
    EXPECT_EQ(layers[2].parent_id, outer);
    EXPECT_EQ(layers[2].layer_type, LayerType::Group);
    EXPECT_EQ(e.document.active_layer, 1u);  // the grouped layer stays active
    EXPECT_TRUE(e.document.validate_hierarchy().has_value());
    EXPECT_EQ(labels(e).back(), "Group Layer");
    EXPECT_EQ(e.group_layer(999999, "x").error(), document::DocumentError::layer_not_found(999999));

    ASSERT_TRUE(e.ungroup_group(inner).value());
    EXPECT_EQ(e.document.layers.size(), 3u);
    EXPECT_EQ(e.document.layers[1].parent_id, outer);
    ASSERT_TRUE(e.remove_layer_from_group(a).value());
    EXPECT_FALSE(e.document.layers[e.document.active_layer].parent_id.has_value());
}

TEST(LayerTree, MergeDownCompositesThePairIntoTheLowerLayer) {
    Engine e = make_engine(2, 1);
    auto& bg = e.document.layers[0];
    bg.pixels = solid(2, 1, 0, 0, 255, 255);
    const auto top = e.add_layer_with_pixels("top", solid(2, 1, 255, 0, 0, 128), 2, 1);
    const auto bottom = e.document.layers[0].id;
    ASSERT_TRUE(e.merge_down());
    ASSERT_EQ(e.document.layers.size(), 1u);
    EXPECT_EQ(e.document.layers[0].id, bottom);
    Bytes expect = solid(2, 1, 0, 0, 255, 255);
    {
        std::vector<protocol::Layer> pair;
        pair.push_back(protocol::Layer(e.document.layers[0]));
        pair[0].pixels = solid(2, 1, 0, 0, 255, 255);
        protocol::Layer t;
        t.width = 2, t.height = 1, t.pixels = solid(2, 1, 255, 0, 0, 128);
        pair.push_back(std::move(t));
        expect = composite::composite_layers_parallel(pair, 2, 1);
    }
    EXPECT_EQ(e.document.layers[0].pixels, expect);
    const auto entries = e.document.history.size();
    EXPECT_EQ(labels(e).back(), "Merge Down");
    EXPECT_TRUE(EngineInternals::tile_layers(e).empty());

    // One undo brings both layers back as they were; redo merges again.
    ASSERT_TRUE(e.undo());
    ASSERT_EQ(e.document.layers.size(), 2u);
    EXPECT_EQ(e.document.layers[0].pixels, solid(2, 1, 0, 0, 255, 255));
    EXPECT_EQ(e.document.layers[1].id, top);
    EXPECT_EQ(e.document.active_layer, 1u);
    ASSERT_TRUE(e.redo());
    ASSERT_EQ(e.document.layers.size(), 1u);
    EXPECT_EQ(e.document.layers[0].pixels, expect);
    EXPECT_EQ(e.document.history.size(), entries);
    ASSERT_TRUE(e.undo());

    e.set_active_layer(bottom);
    EXPECT_FALSE(e.merge_down());  // nothing below
}

// With either layer hidden a merge would lose pixels the user cannot see:
// it is refused and both layers stay as they were.
TEST(LayerTree, MergeDownWithAHiddenLayerIsRefused) {
    for (const bool hide_lower : {true, false}) {
        Engine e = make_engine(1, 1);
        e.document.layers[0].pixels = solid(1, 1, 0, 0, 255, 255);
        const auto top = e.add_layer_with_pixels("top", solid(1, 1, 255, 0, 0, 255), 1, 1);
        e.set_layer_visible(hide_lower ? e.document.layers[0].id : top, false);
        e.set_active_layer(top);
        const auto entries = e.document.history.size();
        EXPECT_FALSE(e.merge_down()) << hide_lower;
        ASSERT_EQ(e.document.layers.size(), 2u);
        EXPECT_EQ(e.document.layers[0].pixels, solid(1, 1, 0, 0, 255, 255));
        EXPECT_EQ(e.document.layers[1].pixels, solid(1, 1, 255, 0, 0, 255));
        EXPECT_EQ(e.document.history.size(), entries);
    }
}

TEST(LayerTree, MergeDownKeepsThePictureOfALowerLayerWithOpacityMaskAndStyles) {
    // What the lower layer's own settings did to the picture is baked into
    // the merged pixels once; left on the layer they would apply again.
    struct Case {
        const char* name;
        std::function<void(protocol::Layer&)> setup;
    };
    protocol::style::ColorOverlay overlay;
    overlay.enabled = true;
    overlay.opacity = 1.0f;
    overlay.color = {0, 255, 0, 255};
    overlay.blend_mode = "Normal";
    const Case cases[] = {
        {"opacity", [](protocol::Layer& l) { l.opacity = 0.5f; }},
        {"fill opacity", [](protocol::Layer& l) { l.fill_opacity = 0.5f; }},
        {"mask",
         [](protocol::Layer& l) {
             l.mask = Bytes{128, 128, 128, 128};
             l.mask_bounds = protocol::MaskBounds{0, 0, 2, 2};
         }},
        {"style", [&](protocol::Layer& l) { l.styles = {overlay}; }},
        {"clipped", [](protocol::Layer& l) { l.clipping_mask = true; }},
    };
    for (const Case& c : cases) {
        Engine e = make_engine(2, 2);
        e.document.layers[0].pixels = solid(2, 2, 255, 255, 255, 255);
        e.add_layer_with_pixels("lower", solid(2, 2, 0, 0, 255, 255), 2, 2);
        c.setup(e.document.layers[1]);
        e.add_layer_with_pixels("upper", solid(2, 2, 255, 0, 0, 64), 2, 2);
        // Over a clipped layer, the upper one is clipped to the same base.
        e.document.layers[2].clipping_mask = e.document.layers[1].clipping_mask;
        const Bytes picture = e.get_composite_pixels();
        const auto lower = e.document.layers[1];
        ASSERT_TRUE(e.merge_down()) << c.name;
        ASSERT_EQ(e.document.layers.size(), 2u) << c.name;
        // Baking an opacity into alpha bytes may round a channel by one.
        const Bytes merged = e.get_composite_pixels();
        ASSERT_EQ(merged.size(), picture.size());
        for (std::size_t i = 0; i < merged.size(); ++i)
            EXPECT_LE(std::abs(int(merged[i]) - int(picture[i])), 1) << c.name << " byte " << i;

        // Undo gives the lower layer back with all it had.
        ASSERT_TRUE(e.undo()) << c.name;
        ASSERT_EQ(e.document.layers.size(), 3u) << c.name;
        const auto& back = e.document.layers[1];
        EXPECT_EQ(back.pixels, lower.pixels) << c.name;
        EXPECT_EQ(back.opacity, lower.opacity) << c.name;
        EXPECT_EQ(back.fill_opacity, lower.fill_opacity) << c.name;
        EXPECT_EQ(back.mask, lower.mask) << c.name;
        EXPECT_EQ(back.styles, lower.styles) << c.name;
        EXPECT_EQ(e.get_composite_pixels(), picture) << c.name;
    }
}

// A locked layer's pixels are not edited, by a merge no more than by a brush.
TEST(LayerTree, MergeDownIntoALockedLayerIsRefused) {
    Engine e = make_engine(1, 1);
    e.document.layers[0].pixels = solid(1, 1, 0, 0, 255, 255);
    e.document.layers[0].locked = true;
    e.add_layer_with_pixels("top", solid(1, 1, 255, 0, 0, 128), 1, 1);
    const auto entries = e.document.history.size();
    EXPECT_FALSE(e.merge_down());
    ASSERT_EQ(e.document.layers.size(), 2u);
    EXPECT_EQ(e.document.layers[0].pixels, solid(1, 1, 0, 0, 255, 255));
    EXPECT_EQ(e.document.history.size(), entries);
}

TEST(LayerTree, MergeDownRefusesGroups) {
    Engine e = make_engine(2, 2);
    const auto a = e.add_layer("a");
    const auto g = e.group_layer(a, "G").value();
    // Active group over its child.
    e.set_active_layer(g);
    const auto before = e.document.layers.size();
    const auto entries = e.document.history.size();
    EXPECT_FALSE(e.merge_down());
    // A layer above the group, whose lower neighbour is the group.
    e.add_layer("b");
    EXPECT_FALSE(e.merge_down());
    EXPECT_EQ(e.document.layers.size(), before + 1);
    EXPECT_EQ(e.document.history.size(), entries + 1);
}

// The layer below may sit outside the active layer's group: merged into it,
// the upper layer's pixels would leave the group whose opacity and blend mode
// they were drawn with, and the picture would change. Such a merge is refused.
TEST(LayerTree, MergeDownAcrossAGroupsEdgeIsRefused) {
    // Layers bottom to top; `parent` indexes the list, -1 for the top level.
    struct Entry {
        const char* name;
        int parent;
        bool group;
    };
    const struct {
        const char* name;
        std::vector<Entry> layers;
        std::size_t active;
    } cases[] = {
        {"first in a group, over a layer outside it", {{"bottom", -1, false}, {"upper", 2, false}, {"G", -1, true}}, 1},
        {"first in an inner group, over a layer of the outer one",
         {{"bottom", -1, false}, {"lower", 4, false}, {"upper", 3, false}, {"G", 4, true}, {"outer", -1, true}},
         2},
    };
    for (const auto& c : cases) {
        Engine e = make_engine(2, 2);
        e.document.layers[0].pixels = solid(2, 2, 0, 0, 255, 255);
        for (std::size_t i = 1; i < c.layers.size(); ++i)
            e.add_layer_with_pixels(c.layers[i].name,
                                    solid(2, 2, c.layers[i].group ? 0 : 255, 0, 0, c.layers[i].group ? 0 : 255), 2, 2);
        auto& layers = e.document.layers;
        for (std::size_t i = 0; i < c.layers.size(); ++i) {
            if (c.layers[i].group) layers[i].layer_type = LayerType::Group;
            if (c.layers[i].parent >= 0) layers[i].parent_id = layers[static_cast<std::size_t>(c.layers[i].parent)].id;
            if (c.layers[i].name == std::string("G")) layers[i].opacity = 0.5f;
        }
        ASSERT_TRUE(e.document.validate_hierarchy().has_value()) << c.name;
        e.set_active_layer(layers[c.active].id);
        const Bytes picture = e.get_composite_pixels();
        const auto entries = e.document.history.size();
        EXPECT_FALSE(e.merge_down()) << c.name;
        EXPECT_EQ(e.document.layers.size(), c.layers.size()) << c.name;
        EXPECT_EQ(e.document.history.size(), entries) << c.name;
        EXPECT_EQ(e.get_composite_pixels(), picture) << c.name;
    }
}

// Layers clipped to the upper layer would, after the merge, be clipped to
// the merged one and show over the lower layer's pixels: refused. A group
// between them does not end the clipping; an unclipped layer does.
TEST(LayerTree, MergeDownOfALayerOthersAreClippedToIsRefused) {
    struct Entry {
        const char* name;
        bool clipped;
        bool group;
        int parent;  // index in the list, -1 for the top level
    };
    const struct {
        const char* name;
        std::vector<Entry> above;  // over "lower" (index 1) and "upper" (index 2)
        bool merges;
    } cases[] = {
        {"clipped directly above", {{"clipped", true, false, -1}}, false},
        {"clipped above a group",
         {{"inside", false, false, 4}, {"G", false, true, -1}, {"clipped", true, false, -1}},
         false},
        {"clipped to another layer", {{"other", false, false, -1}, {"clipped", true, false, -1}}, true},
    };
    for (const auto& c : cases) {
        Engine e = make_engine(4, 1, false);
        e.add_layer_with_pixels("lower", solid(4, 1, 0, 0, 255, 255), 4, 1);
        // The upper layer covers only the left pixel.
        e.add_layer_with_pixels("upper", Bytes{0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4, 1);
        const std::uint64_t upper = e.document.layers.back().id;
        for (const Entry& entry : c.above) {
            Bytes px = solid(4, 1, 255, 0, 0, 255);
            if (std::string_view(entry.name) == "other") px = Bytes(16, 0);
            e.add_layer_with_pixels(entry.name, std::move(px), 4, 1);
            auto& l = e.document.layers.back();
            l.clipping_mask = entry.clipped;
            if (entry.group) l.layer_type = LayerType::Group;
        }
        auto& layers = e.document.layers;
        for (std::size_t i = 0; i < c.above.size(); ++i)
            if (c.above[i].parent >= 0)
                layers[3 + i].parent_id = layers[static_cast<std::size_t>(c.above[i].parent)].id;
        ASSERT_TRUE(e.document.validate_hierarchy().has_value()) << c.name;
        e.set_active_layer(upper);
        const Bytes picture = e.get_composite_pixels();
        const auto entries = e.document.history.size();
        EXPECT_EQ(e.merge_down(), c.merges) << c.name;
        EXPECT_EQ(e.get_composite_pixels(), picture) << c.name;
        if (!c.merges) EXPECT_EQ(e.document.history.size(), entries) << c.name;
    }
}

// A clipped lower layer covers the left pixel only, the upper layer the
// right one. Clipped to the same base, the upper layer shows where the base
// is, not only where the lower layer is, and keeps showing there after the
// merge. Unclipped, it shows beyond the base: it cannot go into a clipped
// layer without losing that, and the merge is refused.
TEST(LayerTree, MergeDownIntoAClippedLayerKeepsThePicture) {
    for (const bool upper_clipped : {true, false}) {
        Engine e = make_engine(2, 1);
        Bytes base = solid(2, 1, 0, 0, 255, 255);
        if (!upper_clipped) base[4 + 3] = 0;  // the base leaves the right pixel empty
        e.document.layers[0].pixels = base;
        e.add_layer_with_pixels("lower", Bytes{0, 255, 0, 255, 0, 0, 0, 0}, 2, 1);
        e.document.layers[1].clipping_mask = true;
        // The upper layer covers only the right pixel, where the lower is empty.
        e.add_layer_with_pixels("upper", Bytes{0, 0, 0, 0, 255, 0, 0, 255}, 2, 1);
        e.document.layers[2].clipping_mask = upper_clipped;
        const Bytes picture = e.get_composite_pixels();
        const auto entries = e.document.history.size();
        EXPECT_EQ(e.merge_down(), upper_clipped);
        EXPECT_EQ(e.get_composite_pixels(), picture) << upper_clipped;
        if (!upper_clipped) EXPECT_EQ(e.document.history.size(), entries);
    }
}

TEST(LayerTree, MergeDownAndFlattenBakeInVectorContent) {
    engine_hooks().rasterize_vector_shapes = [](protocol::Layer& l) {
        for (std::size_t i = 0; i < l.pixels.size(); i += 4) l.pixels[i] = 200, l.pixels[i + 3] = 255;
    };
    for (const bool flatten : {false, true}) {
        Engine e = make_engine(2, 2);
        e.add_layer("shapes");
        auto& v = e.document.layers[1];
        v.layer_type = LayerType::Vector;
        v.data = protocol::layer_data::Vector{};
        v.dirty = true;  // a shape edit, not yet drawn
        if (flatten)
            e.flatten();
        else
            ASSERT_TRUE(e.merge_down());
        ASSERT_EQ(e.document.layers.size(), 1u);
        EXPECT_EQ(e.document.layers[0].pixels, solid(2, 2, 200, 0, 0, 255)) << flatten;
    }
    engine_hooks().rasterize_vector_shapes = nullptr;
}

// A lower layer drawn from its content (shapes, text) takes the merged pixels
// as a plain layer: drawn again from that content, the upper layer's pixels
// would vanish at the next redraw. A lower adjustment layer has no pixels of
// its own to hold them, so the merge is refused.
TEST(LayerTree, MergeDownOntoALayerDrawnFromItsContentKeepsTheUpperPixels) {
    engine_hooks().rasterize_vector_shapes = [](protocol::Layer& l) {
        for (std::size_t i = 0; i < l.pixels.size(); i += 4) l.pixels[i + 2] = 200, l.pixels[i + 3] = 255;
    };
    engine_hooks().rerender_text_layer = [](text::FontCache*, protocol::Layer& l) -> std::expected<void, std::string> {
        for (std::size_t i = 0; i < l.pixels.size(); i += 4)
            l.pixels[i] = l.pixels[i + 1] = 0, l.pixels[i + 2] = 200, l.pixels[i + 3] = 255;
        return {};
    };
    const struct {
        const char* name;
        std::function<void(protocol::Layer&)> lower;
        bool merges;
    } cases[] = {
        {"shapes",
         [](protocol::Layer& l) {
             l.layer_type = LayerType::Vector;
             l.data = protocol::layer_data::Vector{};
         },
         true},
        {"text",
         [](protocol::Layer& l) {
             l.layer_type = LayerType::Text;
             l.data = protocol::layer_data::Text{};
         },
         true},
        {"adjustment", [](protocol::Layer& l) { l.adjustment = protocol::adjustment::HueSaturation{90, 0, 0}; }, false},
    };
    for (const auto& c : cases) {
        Engine e = make_engine(2, 2);
        e.document.layers[0].pixels = solid(2, 2, 255, 255, 255, 255);
        e.add_layer_with_pixels("lower", solid(2, 2, 0, 0, 200, 255), 2, 2);
        c.lower(e.document.layers[1]);
        e.document.layers[1].dirty = true;
        e.add_layer_with_pixels("upper", solid(2, 2, 255, 0, 0, 128), 2, 2);
        const Bytes picture = e.get_composite_pixels();
        const auto entries = e.document.history.size();
        ASSERT_EQ(e.merge_down(), c.merges) << c.name;
        if (!c.merges) {
            EXPECT_EQ(e.document.layers.size(), 3u) << c.name;
            EXPECT_EQ(e.document.history.size(), entries) << c.name;
            EXPECT_EQ(e.get_composite_pixels(), picture) << c.name;
            continue;
        }
        EXPECT_EQ(e.get_composite_pixels(), picture) << c.name;
        // Another step and its undo draw the content layers again.
        e.add_layer("later");
        ASSERT_TRUE(e.undo());
        EXPECT_EQ(e.get_composite_pixels(), picture) << c.name;
        // Undoing the merge gives the content layer back as it was.
        ASSERT_TRUE(e.undo());
        ASSERT_EQ(e.document.layers.size(), 3u) << c.name;
        EXPECT_EQ(e.document.layers[1].layer_type,
                  c.name == std::string("shapes") ? LayerType::Vector : LayerType::Text);
        EXPECT_EQ(e.get_composite_pixels(), picture) << c.name;
    }
    engine_hooks().rasterize_vector_shapes = nullptr;
    engine_hooks().rerender_text_layer = nullptr;
}

// Layers may reach past the canvas (a pasted picture larger than it). A
// merge keeps what either layer holds there: a later Canvas Size shows it
// as it would have without the merge.
TEST(LayerTree, MergeDownKeepsThePixelsPastTheCanvasEdges) {
    Engine e = make_engine(4, 3, false);
    Bytes lower = solid(6, 5, 0, 0, 200, 255);
    put_pixel(lower, 6, 5, 4, 0xFF00C800u);
    e.add_layer_with_pixels("lower", lower, 6, 5);
    Bytes upper(5 * 4 * 4, 0);
    put_pixel(upper, 5, 4, 1, 0x800000FFu);
    put_pixel(upper, 5, 1, 3, 0xFFFFFFFFu);
    e.add_layer_with_pixels("upper", upper, 5, 4);
    ASSERT_TRUE(canvas_matches(e));
    const Bytes picture = e.get_composite_pixels();
    // The picture on a canvas that shows both layers whole.
    document::LayerList whole = protocol::clone_layers(e.document.layers);
    whole[0].pixels = solid(6, 5, 255, 255, 255, 255);
    whole[0].width = 6;
    whole[0].height = 5;
    const Bytes wide = composite::composite_layers_parallel(whole, 6, 5);
    ASSERT_TRUE(e.merge_down());
    EXPECT_EQ(e.get_composite_pixels(), picture);
    EXPECT_TRUE(canvas_matches(e));
    e.resize_canvas(6, 5);
    e.document.layers[0].pixels = solid(6, 5, 255, 255, 255, 255);
    e.document.layers[0].dirty = true;
    EXPECT_EQ(e.get_composite_pixels(), wide);
}

// A text layer holds only its text's box, set at its offsets on the canvas.
// Merged onto, it becomes a canvas-sized plain layer with both pictures, in
// one step that undo takes back to the text layer as it was.
TEST(LayerTree, MergeDownOntoATextLayerInItsOwnBoxRasterisesIt) {
    Engine e = make_engine(4, 3);
    e.document.layers[0].pixels = solid(4, 3, 255, 255, 255, 255);
    e.add_layer_with_pixels("text", solid(2, 1, 0, 0, 200, 255), 2, 1);
    protocol::Layer& text = e.document.layers[1];
    text.layer_type = LayerType::Text;
    protocol::layer_data::Text t;
    t.text = "Hi";
    t.offset_x = 1;
    t.offset_y = 2;
    text.data = t;
    text.dirty = true;
    Bytes upper = solid(4, 3, 0, 0, 0, 0);
    upper[(0 * 4 + 3) * 4] = 255, upper[(0 * 4 + 3) * 4 + 3] = 255;      // a red pixel at (3, 0)
    upper[(2 * 4 + 2) * 4 + 1] = 255, upper[(2 * 4 + 2) * 4 + 3] = 128;  // half green over the text at (2, 2)
    e.add_layer_with_pixels("upper", upper, 4, 3);
    const Bytes picture = e.get_composite_pixels();
    const auto entries = e.document.history.size();

    ASSERT_TRUE(e.merge_down());
    ASSERT_EQ(e.document.layers.size(), 2u);
    const protocol::Layer& merged = e.document.layers[1];
    EXPECT_EQ(merged.layer_type, LayerType::Raster);
    EXPECT_EQ(merged.width, 4u);
    EXPECT_EQ(merged.height, 3u);
    EXPECT_EQ(merged.pixels.size(), 4u * 3u * 4u);
    EXPECT_EQ(e.get_composite_pixels(), picture);
    EXPECT_EQ(e.document.history.size(), entries + 1);
    EXPECT_EQ(labels(e).back(), "Merge Down");

    ASSERT_TRUE(e.undo());
    ASSERT_EQ(e.document.layers.size(), 3u);
    const protocol::Layer& back = e.document.layers[1];
    EXPECT_EQ(back.layer_type, LayerType::Text);
    EXPECT_EQ(back.width, 2u);
    EXPECT_EQ(back.height, 1u);
    ASSERT_TRUE(back.data.text());
    EXPECT_EQ(back.data.text()->offset_x, 1.0f);
    EXPECT_EQ(e.get_composite_pixels(), picture);
    ASSERT_TRUE(e.redo());
    EXPECT_EQ(e.document.layers.size(), 2u);
    EXPECT_EQ(e.get_composite_pixels(), picture);
}

TEST(LayerTree, FlattenLeavesOneBackgroundAndCanBeUndone) {
    Engine e = make_engine(3, 3, false);
    e.add_layer("a");
    const auto b = e.add_layer_with_pixels("b", solid(3, 3, 9, 8, 7, 255), 3, 3);
    const auto entries = e.document.history.size();
    const Bytes composite = reference(e);
    const auto layers = e.document.layers;
    e.flatten();
    ASSERT_EQ(e.document.layers.size(), 1u);
    EXPECT_EQ(e.document.layers[0].name, "Background");
    EXPECT_EQ(e.document.layers[0].pixels, composite);
    EXPECT_EQ(e.document.active_layer, 0u);
    // The earlier entries stay and the flatten is one more.
    EXPECT_EQ(e.document.history.size(), entries + 1);
    EXPECT_EQ(labels(e).back(), "Flatten Image");

    ASSERT_TRUE(e.undo());
    ASSERT_EQ(e.document.layers.size(), layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ(e.document.layers[i].id, layers[i].id);
        EXPECT_EQ(e.document.layers[i].pixels, layers[i].pixels);
    }
    EXPECT_EQ(e.document.active_layer_id(), b);
    ASSERT_TRUE(e.redo());
    ASSERT_EQ(e.document.layers.size(), 1u);
    EXPECT_EQ(e.document.layers[0].pixels, composite);
}

TEST(LayerTree, ALockedLayerRefusesClearAndFill) {
    const std::vector<std::pair<const char*, std::function<void(Engine&)>>> edits = {
        {"clear layer", [](Engine& x) { x.clear_active_layer(); }},
        {"clear selection", [](Engine& x) {
             x.select_all();
             x.clear_selection_pixels();
         }},
        {"flood fill", [](Engine& x) { x.flood_fill(0, 0, 0xFF00FF00u, 0); }},
    };
    for (const auto& [name, edit] : edits) {
        Engine e = make_engine(2, 2);
        e.document.layers[0].pixels = solid(2, 2, 1, 2, 3, 255);
        e.document.layers[0].locked = true;
        const auto entries = e.document.history.size();
        edit(e);
        EXPECT_EQ(e.document.layers[0].pixels, solid(2, 2, 1, 2, 3, 255)) << name;
        EXPECT_EQ(e.document.history.size(), entries) << name;
    }
}

TEST(LayerTree, PixelEditsOnAStyledLayerShowThroughItsEffects) {
    // The layer's effect render was made from its old pixels; an edit of the
    // pixels outside a stroke must not leave that render on the canvas.
    protocol::style::ColorOverlay overlay;
    overlay.enabled = true;
    overlay.opacity = 0.5f;
    overlay.color = {255, 0, 0, 255};
    overlay.blend_mode = "Normal";
    const std::vector<std::pair<const char*, std::function<void(Engine&)>>> edits = {
        {"flood fill", [](Engine& x) { x.flood_fill(1, 1, 0xFF00FF00u, 0); }},
        {"filter", [](Engine& x) { x.apply_filter_to_active_layer("invert", nlohmann::json::object()); }},
        {"filter preview", [](Engine& x) { x.apply_filter_without_history("invert", nlohmann::json::object()); }},
        {"clear", [](Engine& x) { x.clear_active_layer(); }},
        {"set pixels", [](Engine& x) { x.set_active_layer_pixels(solid(4, 4, 0, 0, 255, 255)); }},
    };
    for (const auto& [name, edit] : edits) {
        Engine e = make_engine(4, 4);
        e.document.layers[0].pixels = solid(4, 4, 200, 200, 200, 255);
        e.set_layer_style(e.document.layers[0].id, overlay);
        e.get_composite_pixels();  // renders the effects into the layer's cache
        edit(e);
        const Bytes shown = e.get_composite_pixels();
        auto fresh = protocol::clone_layers(e.document.layers);  // copies carry no cache
        EXPECT_EQ(shown, composite::composite_layers_parallel(fresh, 4, 4)) << name;
    }
}

TEST(LayerTree, FinishedStrokesAreRecordedBeforeTreeChangesAndHistoryMoves) {
    // A stand-in for the stroke finisher: records one pending pixel edit.
    static bool pending = false;
    engine_hooks().apply_finished_strokes = [](Engine& e) {
        if (!pending) return;
        pending = false;
        Bytes before = e.document.layers[0].pixels;
        before[0] ^= 0xFF;
        e.document.record_pixel_edit(0, std::move(before), std::nullopt, "Brush Stroke");
    };
    Engine e = make_engine(2, 2);
    pending = true;
    e.add_layer("after stroke");
    EXPECT_EQ(labels(e), (std::vector<std::string>{"Brush Stroke", "Add Layer: after stroke"}));

    pending = true;
    ASSERT_TRUE(e.undo());  // undoes the stroke recorded just now
    EXPECT_EQ(e.document.history.cursor(), 1);
    EXPECT_EQ(labels(e).back(), "Brush Stroke");

    // Every other operation that moves the history or changes the layer list
    // drains the queue before it starts.
    const std::vector<std::pair<const char*, std::function<void(Engine&)>>> ops = {
        {"redo", [](Engine& x) { x.redo(); }},
        {"jump", [](Engine& x) { x.jump_to_history(0); }},
        {"delete", [](Engine& x) { x.delete_layer(x.document.layers.back().id); }},
        {"move", [](Engine& x) { (void)x.move_layer_down(x.document.layers.back().id); }},
        {"group", [](Engine& x) { (void)x.group_layer(x.document.layers.back().id, "G"); }},
        {"flatten", [](Engine& x) { x.flatten(); }},
        {"rotate", [](Engine& x) { (void)x.rotate_180(); }},
        {"crop", [](Engine& x) { x.crop(0, 0, 1, 1); }},
        {"reset", [](Engine& x) { x.reset_document(); }},
    };
    for (const auto& [name, op] : ops) {
        Engine f = make_engine(2, 2);
        f.add_layer("a");
        f.add_layer("b");
        pending = true;
        op(f);
        EXPECT_FALSE(pending) << name;
    }
    engine_hooks().apply_finished_strokes = nullptr;
}

TEST(AdjustmentLayers, AddSetAndRead) {
    Engine e = make_engine(2, 2);
    using Lut = std::vector<std::uint8_t>;
    const auto bad = e.try_add_adjustment_layer("x", protocol::adjustment::Curves{Lut(10), Lut(256), Lut(256)});
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(e.document.layers.size(), 1u);

    const auto id = e.try_add_adjustment_layer("BC", protocol::adjustment::BrightnessContrast{500.0f, -5.0f}).value();
    ASSERT_EQ(e.document.layers.size(), 2u);
    EXPECT_EQ(e.document.active_layer, 1u);
    EXPECT_EQ(labels(e).back(), "Add Adjustment Layer: BC");
    const auto adj = e.layer_adjustment(id);
    ASSERT_TRUE(adj.has_value());
    EXPECT_EQ(std::get<protocol::adjustment::BrightnessContrast>(*adj).brightness, 100.0f);
    EXPECT_FALSE(e.active_layer_is_paintable().first);

    EXPECT_TRUE(e.try_set_layer_adjustment(id, protocol::adjustment::HueSaturation{10, 0, 0}).value());
    EXPECT_EQ(labels(e).back(), "Edit Layer Adjustment");
    EXPECT_TRUE(EngineInternals::below_cache_dirty(e));
    ASSERT_TRUE(e.undo());
    ASSERT_TRUE(e.redo());
    ASSERT_TRUE(e.undo());
    ASSERT_TRUE(e.undo());
    ASSERT_TRUE(e.redo());  // the adjustment layer comes back with its adjustment
    ASSERT_TRUE(e.layer_adjustment(id).has_value());
}

TEST(LayerMasks, AddRemoveToggleAndEditingFlag) {
    Engine e = make_engine(3, 2);
    const auto bg = e.document.layers[0].id;
    const auto top = e.add_layer("top");
    e.add_layer_mask(bg);
    const auto& l = e.document.layers[0];
    ASSERT_TRUE(l.mask.has_value());
    EXPECT_EQ(*l.mask, Bytes(6, 255));
    EXPECT_EQ(l.mask_bounds, (protocol::MaskBounds{0, 0, 2, 3}));
    EXPECT_EQ(e.document.active_layer, 0u);
    EXPECT_TRUE(e.editing_mask());

    e.document.layers[0].mask->at(0) = 7;
    e.add_layer_mask(bg);  // keeps the mask
    EXPECT_EQ(e.document.layers[0].mask->at(0), 7);
    e.set_active_layer(top);
    EXPECT_FALSE(e.editing_mask());

    e.toggle_layer_mask(bg);
    EXPECT_FALSE(e.document.layers[0].mask.has_value());
    e.toggle_layer_mask(bg);
    EXPECT_TRUE(e.document.layers[0].mask.has_value());
    EXPECT_TRUE(e.editing_mask());
    e.remove_layer_mask(bg);
    EXPECT_FALSE(e.editing_mask());
    EXPECT_EQ(e.document.history.size(), 1u);  // only the added layer
}

TEST(LayerProperties, SettersClampAndMarkTheView) {
    Engine e = make_engine(2, 2);
    const auto id = e.document.layers[0].id;
    e.render_composite_region();
    e.set_layer_opacity(id, 1.5f);
    EXPECT_EQ(e.document.layers[0].opacity, 1.0f);
    e.set_layer_opacity(id, -0.2f);
    EXPECT_EQ(e.document.layers[0].opacity, 0.0f);

    e.render_composite_region();
    EngineInternals::below_cache_dirty(e) = false;
    e.set_layer_opacity(424242, 0.5f);  // unknown id: the canvas is still marked
    EXPECT_EQ(e.document.dirty_bounds, (Rect{0, 0, 2, 2}));
    EXPECT_TRUE(EngineInternals::below_cache_dirty(e));
    EXPECT_FALSE(e.document.composite_dirty);

    e.render_composite_region();
    e.rename_layer(id, "Paper");
    EXPECT_EQ(e.document.layers[0].name, "Paper");
    EXPECT_FALSE(e.document.composite_dirty);
    EXPECT_FALSE(e.document.dirty_bounds.has_value());

    e.toggle_layer_collapsed(id);
    EXPECT_TRUE(e.document.layers[0].collapsed);
    e.set_layer_blend_mode(id, blend::BlendMode::Overlay);
    EXPECT_EQ(e.document.layers[0].blend_mode, blend::BlendMode::Overlay);
    EXPECT_EQ(e.document.history.size(), 0u);

    e.set_layer_visible(id, false);
    EXPECT_EQ(labels(e).back(), "Toggle Visibility: Paper");
}

TEST(LayerProperties, PaintableCheck) {
    Engine e = make_engine(2, 2);
    EXPECT_EQ(e.active_layer_is_paintable(), std::pair(true, std::optional(e.document.layers[0].id)));
    struct Case {
        const char* name;
        std::function<void(protocol::Layer&)> change;
        bool paintable;
    };
    const std::vector<Case> cases = {
        {"locked", [](auto& l) { l.locked = true; }, false},
        {"mask", [](auto& l) { l.layer_type = LayerType::Mask; }, false},
        {"group", [](auto& l) { l.layer_type = LayerType::Group; }, false},
        {"text", [](auto& l) { l.layer_type = LayerType::Text; }, true},
        {"vector", [](auto& l) { l.layer_type = LayerType::Vector; }, true},
    };
    for (const auto& c : cases) {
        Engine f = make_engine(2, 2);
        c.change(f.document.layers[0]);
        EXPECT_EQ(f.active_layer_is_paintable().first, c.paintable) << c.name;
    }
    e.document.active_layer = 5;
    EXPECT_EQ(e.active_layer_is_paintable(), std::pair(false, std::optional<std::uint64_t>()));
}

TEST(LayerPixels, AccessEditsAndHistory) {
    Engine e = make_engine(2, 1, false);
    const auto id = e.document.layers[0].id;
    EXPECT_EQ(e.layer_pixels(id), Bytes(8, 255));
    EXPECT_FALSE(e.layer_pixels(77777).has_value());

    // The layer's tile map follows its new pixels.
    e.pre_tile_all_layers();
    e.set_layer_pixels(id, solid(2, 1, 1, 2, 3, 0));
    EXPECT_FALSE(EngineInternals::tile_layers(e)[0]->has_tile(0, 0));
    e.set_layer_pixels(id, solid(2, 1, 1, 2, 3, 4));
    EXPECT_TRUE(EngineInternals::tile_layers(e)[0]->has_tile(0, 0));
    EXPECT_TRUE(e.document.modified);

    e.set_active_layer_pixels(solid(2, 1, 9, 9, 9, 9));
    EXPECT_EQ(e.active_layer_pixels(), solid(2, 1, 9, 9, 9, 9));
    EXPECT_EQ(e.document.history.size(), 0u);

    e.record_layer_pixel_edit(solid(2, 1, 9, 9, 9, 9), 0, "Same");  // unchanged: nothing recorded
    EXPECT_EQ(e.document.history.size(), 0u);
    e.record_layer_pixel_edit(solid(2, 1, 1, 1, 1, 1), 0, "Paste");
    EXPECT_EQ(labels(e), std::vector<std::string>{"Paste"});

    e.clear_active_layer();
    EXPECT_EQ(e.active_layer_pixels(), Bytes(8, 0));
    EXPECT_EQ(labels(e).back(), "Clear Layer");
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.active_layer_pixels(), solid(2, 1, 9, 9, 9, 9));
}

// A fill keeps only the rows of the rectangle it changed: the step holds that
// rectangle, undo and redo give back each state exactly, the composite shows
// the fill at once, and a fill that changes nothing records no step.
// A fill worked out aside leaves the layer and the history alone, and is put
// in only on the layer it was made for, as the fill at once would be.
TEST(FloodFillStep, APlanIsPutInOnlyOnTheLayerItWasMadeFor) {
    const auto two_halves = [] {
        Engine e = make_engine(64, 48);
        Bytes px = solid(64, 48, 10, 20, 30, 255);
        for (std::uint32_t y = 0; y < 48; ++y)
            for (std::uint32_t x = 32; x < 64; ++x) px[(y * 64 + x) * 4] = 200;
        e.document.layers[0].pixels = px;
        e.pre_tile_all_layers();
        e.document.clear_history();
        return e;
    };
    Engine at_once = two_halves();
    at_once.flood_fill(4, 5, 0xFF00FF00u, 0, true);

    Engine e = two_halves();
    const Bytes start = e.document.layers[0].pixels;
    const auto job = active_fill_job(e, 4, 5, 0xFF00FF00u, 0, true);
    ASSERT_TRUE(job);
    auto plan = run_fill_job(*job);
    ASSERT_TRUE(plan);
    EXPECT_EQ((plan->changed), (mesk::document::Rect{0, 0, 32, 48}));
    EXPECT_EQ(e.document.layers[0].pixels, start);
    EXPECT_EQ(e.document.history.size(), 0u);

    const std::uint64_t id = e.document.layers[0].id;
    EXPECT_EQ(job->layer_id, id);
    EXPECT_FALSE(apply_fill_plan(e, id + 1, *plan));  // no such layer
    e.document.layers[0].locked = true;
    EXPECT_FALSE(active_fill_job(e, 4, 5, 0xFF00FF00u, 0, true));
    EXPECT_FALSE(apply_fill_plan(e, id, *plan));
    e.document.layers[0].locked = false;
    FillPlan short_rows{plan->changed, Bytes(16, 0), Bytes(16, 0)};
    EXPECT_FALSE(apply_fill_plan(e, id, std::move(short_rows)));
    EXPECT_EQ(e.document.layers[0].pixels, start);
    EXPECT_EQ(e.document.history.size(), 0u);

    EXPECT_TRUE(apply_fill_plan(e, id, std::move(*plan)));
    EXPECT_EQ(e.document.layers[0].pixels, at_once.document.layers[0].pixels);
    EXPECT_EQ(e.document.history.size(), 1u);
    EXPECT_EQ(e.get_composite_pixels(), at_once.get_composite_pixels());
    e.undo();
    EXPECT_EQ(e.document.layers[0].pixels, start);
}

TEST(FloodFillStep, RecordsTheChangedRectangleAndUndoesExactly) {
    for (const bool contiguous : {true, false}) {
        SCOPED_TRACE(contiguous);
        Engine e = make_engine(64, 48);
        Bytes start = solid(64, 48, 10, 20, 30, 255);
        const auto paint_block = [&](std::uint32_t x0, std::uint32_t y0) {
            for (std::uint32_t y = y0; y < y0 + 6; ++y)
                for (std::uint32_t x = x0; x < x0 + 5; ++x) start[(y * 64 + x) * 4] = 200;
        };
        paint_block(3, 4);
        paint_block(40, 30);
        e.document.layers[0].pixels = start;
        e.pre_tile_all_layers();
        e.get_composite_pixels();
        e.document.clear_history();

        e.flood_fill(4, 5, 0xFF00FF00u, 0, contiguous);
        const Bytes filled = e.document.layers[0].pixels;
        EXPECT_EQ(e.document.history.size(), 1u);
        const auto green = [](const Bytes& px, std::uint32_t x, std::uint32_t y) {
            const std::uint8_t* p = px.data() + (y * 64 + x) * 4;
            return p[0] == 0 && p[1] == 255 && p[2] == 0;
        };
        EXPECT_TRUE(green(filled, 3, 4));
        EXPECT_TRUE(green(filled, 7, 9));
        EXPECT_FALSE(green(filled, 8, 9));
        EXPECT_EQ(green(filled, 44, 35), !contiguous);
        EXPECT_TRUE(green(e.get_composite_pixels(), 44, 35) == !contiguous && green(e.get_composite_pixels(), 3, 4));

        e.undo();
        EXPECT_EQ(e.document.layers[0].pixels, start);
        EXPECT_FALSE(green(e.get_composite_pixels(), 3, 4));
        e.redo();
        EXPECT_EQ(e.document.layers[0].pixels, filled);

        e.flood_fill(4, 5, 0xFF00FF00u, 0, contiguous);  // the colour is there already
        EXPECT_EQ(e.document.history.size(), 1u);
        EXPECT_EQ(e.document.layers[0].pixels, filled);
    }
}

}  // namespace
}  // namespace mesk::engine_api
