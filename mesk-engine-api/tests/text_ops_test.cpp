/*
 * Checks text layers from loading a font through creating, updating, moving, mirroring and
 * undoing. A text layer holds a record of its text and the pixels drawn from it, and the tests
 * compare the two after each operation to see that they still belong together. Creating and
 * updating add no history entry. A caller who wants undo copies the pixels and record, updates,
 * and then pushes the copies as a snapshot. Operations that cannot be carried out leave the layer
 * as it was.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine_fixture.hpp"
#include "mesk/engine_api/vector_text_hooks.hpp"
#include "mesk/protocol/layer_id.hpp"
#include "mesk/text/default_font.hpp"

namespace mesk::engine_api {
namespace {

using protocol::TextAlignment;
using protocol::TextOrientation;
using testing::make_engine;

// Uses EXPECT because GoogleTest's ASSERT macros return without a value and so do not compile in a
// function that returns an engine.
Engine engine_with_font() {
    auto e = make_engine(32, 32);
    EXPECT_TRUE(e.load_font("default", text::default_font_bytes()));
    return e;
}

// Returns the new layer's id, or 0 when no layer could be made, so callers that go on to use the
// id need a loaded font.
std::uint64_t add_text(Engine& e, std::string text = "Hi", std::string font = "default") {
    return e.create_text_layer(std::move(text), std::move(font), 20.0f, 4.0f, 5.0f, 0xFF0000FFu, 0.0f,
                               TextAlignment::Left, TextOrientation::Horizontal, {});
}

TEST(TextOps, FontsAreLookedUpExactly) {
    auto e = make_engine();
    EXPECT_FALSE(e.default_font_name());
    EXPECT_TRUE(e.font_names().empty());
    ASSERT_TRUE(e.load_font("Sans", text::default_font_bytes()));
    ASSERT_TRUE(e.load_font("default", text::default_font_bytes()));
    EXPECT_TRUE(e.has_font("Sans"));
    EXPECT_FALSE(e.has_font("sans"));
    // "default" is preferred by name and not by age: "Sans" was loaded first and is not chosen.
    EXPECT_EQ(e.default_font_name(), "default");
    const std::uint8_t junk[] = {0, 1, 2};
    // Data that is no font is refused, and the name must not stay registered without a font behind
    // it.
    EXPECT_FALSE(e.load_font("Junk", junk));
    EXPECT_FALSE(e.has_font("Junk"));
}

TEST(TextOps, CreatedLayersGoOnTopWithCounterIds) {
    auto e = engine_with_font();
    const auto layers = e.document.layers.size();
    const auto active = e.document.active_layer;
    const auto entries = e.document.history.size();
    std::set<std::uint64_t> ids;
    // Seeded with the ids already in the document, so a new text layer is checked against old
    // layers as well as against its siblings.
    for (const auto& l : e.document.layers) ids.insert(l.id);
    for (int k = 0; k < 3; ++k) {
        const auto id = add_text(e);
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(ids.insert(id).second) << "id collides";
        EXPECT_EQ(e.document.layers.back().id, id);
    }
    EXPECT_EQ(e.document.layers.size(), layers + 3);
    // Creating a text layer neither selects it nor records an entry. Both are left to the caller.
    EXPECT_EQ(e.document.active_layer, active);
    EXPECT_EQ(e.document.history.size(), entries);
    EXPECT_EQ(e.document.layers.back().layer_type, protocol::LayerType::Text);

    // An id loaded from a file above the counter is never handed out again.
    e.document.layers.back().id = protocol::peek_layer_id_counter() + 100;
    const auto next = add_text(e);
    // The new layer is last, so the one whose id was raised by hand is now second to last. The new
    // id must lie above it, which shows that the counter is not trusted alone.
    EXPECT_GT(next, e.document.layers[e.document.layers.size() - 2].id);
}

// Mirroring the image mirrors where a text stands, and the text keeps
// reading upright: the same glyphs over the mirrored block, never turned
// upside down; a turned text turns the other way.
TEST(TextOps, AMirroredImageKeepsItsTextReadable) {
    install_vector_text_hooks();  // the window draws text layers again after a transform
    for (const bool horizontal : {true, false}) {
        for (const float angle : {0.0f, 20.0f}) {
            SCOPED_TRACE(::testing::Message() << (horizontal ? "left to right" : "top to bottom") << ", " << angle);
            // Width and height differ, so a flip that used the wrong side of the image would put
            // the text in a visibly wrong place.
            auto e = make_engine(160, 90);
            ASSERT_TRUE(e.load_font("default", text::default_font_bytes()));
            const auto id = e.create_text_layer("Hello", "default", 20.0f, 30.0f, 20.0f, 0xFF0000FFu, angle,
                                                TextAlignment::Left, TextOrientation::Horizontal, {});
            ASSERT_NE(id, 0u);
            // A full copy, because the flip changes the layer in place.
            const protocol::Layer before = e.document.layers.back().clone();
            const auto& t0 = *before.data.text();
            ASSERT_TRUE(horizontal ? e.flip_horizontal() : e.flip_vertical());
            const protocol::Layer& after = e.document.layers.back();
            const auto& t = *after.data.text();
            EXPECT_FLOAT_EQ(t.angle, -angle);
            EXPECT_EQ(after.width, before.width);
            EXPECT_EQ(after.height, before.height);
            // The block where the mirrored block was, within a pixel.
            const float w = static_cast<float>(before.width), h = static_cast<float>(before.height);
            // The block's far edge becomes its near edge. A block 50 wide at 30 in the 160 wide
            // image moves to 160 - 30 - 50 = 80. The axis that is not mirrored keeps its offset.
            EXPECT_NEAR(t.offset_x, horizontal ? 160 - t0.offset_x - w : t0.offset_x, 1.0f);
            EXPECT_NEAR(t.offset_y, horizontal ? t0.offset_y : 90 - t0.offset_y - h, 1.0f);
            // Pixels can match only for level text. At 20 degrees the text is drawn anew at -20,
            // which gives other pixels.
            if (angle == 0.0f) EXPECT_EQ(after.pixels, before.pixels);
        }
    }
}

// Failure is told by id 0, and no half-made layer is left in the document.
TEST(TextOps, CreationWithoutFontsFails) {
    auto e = make_engine();
    const auto layers = e.document.layers.size();
    EXPECT_EQ(add_text(e), 0u);
    EXPECT_EQ(e.document.layers.size(), layers);
}

TEST(TextOps, UpdatesRerenderAndSettersTouchOnlyTextLayers) {
    auto e = engine_with_font();
    const auto id = add_text(e, "Hi");
    const auto before = e.text_layer_data(id);
    ASSERT_TRUE(before);
    const auto width_before = e.document.layers.back().width;

    e.update_text_layer(id, {});  // nothing given: nothing happens
    EXPECT_EQ(e.text_layer_data(id), before);

    // Fields left out of the update keep their values, so only the text changes here and the wider
    // layer shows that it was drawn again.
    e.update_text_layer(id, Engine::TextUpdate{.text = std::string("Hello there")});
    EXPECT_EQ(e.text_layer_data(id)->text, "Hello there");
    EXPECT_GT(e.document.layers.back().width, width_before);

    e.set_text_layer_position(id, 10.0f, 12.0f);
    EXPECT_EQ(e.text_layer_data(id)->x, 10.0f);
    // y is where the text stands and offset_y where its pixel block starts. A move keeps the
    // distance between them: with y 5 and offset_y 3 the distance is 2, so moving to 12 puts the
    // block at 10.
    EXPECT_EQ(e.text_layer_data(id)->offset_y, 12.0f - (before->y - before->offset_y));
    e.set_text_layer_angle(id, 30.0f);
    EXPECT_EQ(e.text_layer_data(id)->angle, 30.0f);

    // An empty text leaves a valid one-pixel layer.
    e.update_text_layer(id, Engine::TextUpdate{.text = std::string()});
    EXPECT_EQ(e.document.layers.back().width, 1u);
    EXPECT_EQ(e.document.layers.back().pixels.size(), 4u);

    // The front layer is a raster layer. A text setter given its id does nothing, and asking for
    // its text data gives an empty optional, the same as for an unknown id.
    const auto raster_id = e.document.layers.front().id;
    const auto raster_pixels = e.document.layers.front().pixels;
    e.set_text_layer_size(raster_id, 50.0f);
    EXPECT_EQ(e.document.layers.front().pixels, raster_pixels);
    EXPECT_FALSE(e.text_layer_data(raster_id));
    EXPECT_FALSE(e.text_layer_data(12345678));
}

// An update whose text cannot be drawn (here: too large for a layer) is
// refused whole: the text record keeps matching the pixels it shows.
TEST(TextOps, AnUpdateThatCannotBeDrawnLeavesTheLayerAsItWas) {
    // Long enough to fit at size 20 but to fail once anything makes its block grow. Turned by 45
    // degrees, for example, the line needs a block about 0.7 times its length on both axes.
    const std::string line(3000, 'W');
    // Each case also carries fields that would be harmless alone, such as the position, to show
    // that none of an update is applied when part of it fails. The last one names a font that is
    // not loaded, and the size error is still what comes back.
    const struct {
        const char* name;
        Engine::TextUpdate update;
    } cases[] = {
        {"size", {.size = 2000.0f}},
        {"angle and position", {.x = 1.0f, .y = 2.0f, .angle = 45.0f}},
        {"text, font and colour", {.text = line + line, .font = std::string("Other"), .size = 900.0f, .color = 0xFFu}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = engine_with_font();
        const auto id = add_text(e, line);
        ASSERT_NE(id, 0u);
        const protocol::Layer before = e.document.layers.back().clone();
        const auto entries = e.document.history.size();
        const auto result = e.update_text_layer(id, c.update);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "Text is too large to render");
        EXPECT_EQ(e.text_layer_data(id), *before.data.text());
        const protocol::Layer& after = e.document.layers.back();
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.height, before.height);
        EXPECT_EQ(after.pixels, before.pixels);
        EXPECT_EQ(e.document.history.size(), entries);
    }
    // The one-value setters answer the same way.
    auto e = engine_with_font();
    const auto id = add_text(e, line);
    const auto data = e.text_layer_data(id);
    EXPECT_FALSE(e.set_text_layer_size(id, 2000.0f));
    EXPECT_FALSE(e.set_text_layer_angle(id, 45.0f));
    EXPECT_EQ(e.text_layer_data(id), data);
    // A move needs no larger block, so it succeeds on the same long line that refuses a new size
    // or angle.
    EXPECT_TRUE(e.set_text_layer_position(id, 3.0f, 4.0f));
}

TEST(TextOps, SnapshotsUndoTextEdits) {
    auto e = engine_with_font();
    const auto id = add_text(e, "One");
    const auto& layer = e.document.layers.back();
    // Both copies are taken before the update. The snapshot is pushed after it and has to carry
    // the state that undo returns to.
    auto pixels_before = layer.pixels;
    auto data_before = *e.text_layer_data(id);
    e.update_text_layer(id, Engine::TextUpdate{.text = std::string("Two")});
    e.push_text_edit_snapshot(id, pixels_before, data_before, "Edit Text");
    EXPECT_EQ(e.document.history.names().back(), "Edit Text");
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.text_layer_data(id)->text, "One");

    auto data = *e.text_layer_data(id);
    data.text = "Three";
    // Takes the pixels as given instead of drawing the text. Four bytes for each of 2 by 3 pixels
    // make 24, which must agree with the size passed.
    e.set_text_layer_pixels_and_data(id, mesk::PixelBytes(4 * 2 * 3, 7), data, 2, 3);
    EXPECT_EQ(e.document.layers.back().width, 2u);
    EXPECT_EQ(e.text_layer_data(id)->text, "Three");
}

}  // namespace
}  // namespace mesk::engine_api
