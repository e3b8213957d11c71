/*
 * Drives document edits through the undo history and checks both what gets recorded and what undo
 * and redo restore. Most recorders follow one protocol: the test copies the old state, changes the
 * layer in place, then hands the old state to a record call, which reads or receives the new state
 * and adds a step only if something relevant differs. Other edits, such as visibility and
 * adjustments, change and record in a single call. History positions count from 0 for the first
 * entry, and jumping to -1 undoes everything.
 */
#include "fixtures.hpp"
#include "mesk/document/joint_step.hpp"

#include <cmath>
#include <limits>

namespace {

using namespace mesk::document;
using namespace mesk::document::testing;
namespace proto = mesk::protocol;

// Jumping to the current position runs no step, yet it must still mark the composite dirty and
// leave layers and selection as they were. The flag is cleared by hand beforehand so that the jump
// alone can set it.
TEST(StepProtocol, JumpToCursorStillCopiesSharedStateBack) {
    Document doc = make_document(4, 4, {make_layer(1), make_layer(2)});
    doc.set_layer_visible(0, false);
    doc.composite_dirty = false;
    doc.selection_mask = std::vector<std::uint8_t>(16, 255);
    doc.selection_active = true;
    doc.jump_to_history(doc.history.cursor());
    EXPECT_TRUE(doc.composite_dirty);
    EXPECT_FALSE(doc.layers[0].visible);
    EXPECT_EQ(doc.selection_mask, Bytes(16, 255));
    EXPECT_TRUE(doc.selection_active);
}

TEST(StepProtocol, ActiveIndexFollowsTheLayerIdAndStaysInRange) {
    Document doc = make_document(4, 4, {make_layer(1), make_layer(2), make_layer(3)});
    doc.active_layer = 2;
    doc.set_layer_visible(1, false);  // entry 0
    // The argument is a layer id, unlike set_layer_visible, which takes an index. Layers 1 and 3
    // remain, so index 1 then means layer 3.
    ASSERT_TRUE(doc.delete_layer(2));  // entry 1
    doc.active_layer = 1;              // layer 3
    undo(doc);                         // layer 2 comes back below it
    // The active index has to move from 1 to 2 when layer 2 returns; keeping the number would
    // silently select another layer.
    EXPECT_EQ(doc.layers[doc.active_layer].id, 3u);
    // Undoing everything after all layers went away leaves index 0.
    Document empty = make_document(4, 4, {});
    empty.add_layer("a");
    // Position -1 lies before the first entry, so the added layer is removed and no valid index is
    // left to point at.
    empty.jump_to_history(-1);
    EXPECT_TRUE(empty.layers.empty());
    EXPECT_EQ(empty.active_layer, 0u);
}

TEST(ToggleVisibility, RecordsOnlyRealChanges) {
    Document doc = make_document(4, 4, {make_layer(1)});
    // Setting the value a layer already has and naming an index past the end are both ignored
    // without a step.
    doc.set_layer_visible(0, true);
    doc.set_layer_visible(5, false);
    EXPECT_EQ(doc.history.size(), 0u);
    doc.set_layer_visible(0, false);
    ASSERT_EQ(doc.history.size(), 1u);
    EXPECT_EQ(doc.history.entry(0).name(), "Toggle Visibility: L1");
    // Cleared so that the later check proves undo itself marks the layer for redrawing.
    doc.layers[0].dirty = false;
    undo(doc);
    EXPECT_TRUE(doc.layers[0].visible);
    EXPECT_TRUE(doc.layers[0].dirty);
    redo(doc);
    EXPECT_FALSE(doc.layers[0].visible);
}

// Name, opacity and blend mode: one step per change, found by the layer's
// id; a run of the same change on the same layer (a slider drag) is one
// step, unless the document was saved in between; a run that ends where it
// began leaves no step.
TEST(LayerProperties, RecordsChangesAndMergesARunOfOne) {
    Document doc = make_document(4, 4, {make_layer(1), make_layer(2)});
    // Follows the order the recorder depends on: copy the properties, change the layer, then
    // record. Copying after the change would make both states equal and nothing would be recorded.
    const auto set_opacity = [&](std::size_t index, float value, bool merge) {
        auto before = LayerProperties::of(doc.layers[index]);
        doc.layers[index].opacity = value;
        doc.record_layer_properties(index, std::move(before), "Layer Opacity", merge);
    };
    set_opacity(1, 1.0f, true);  // unchanged
    EXPECT_EQ(doc.history.size(), 0u);
    // The two changes merge into one step from 1.0 to 0.5; the 0.8 in between is not kept.
    set_opacity(1, 0.8f, true);
    set_opacity(1, 0.5f, true);
    ASSERT_EQ(doc.history.size(), 1u);
    // Saving closes the run. Were 0.4 merged into the saved step, the history could no longer
    // return to the state that was saved.
    doc.history.mark_saved();
    set_opacity(1, 0.4f, true);  // after a save: a step of its own
    ASSERT_EQ(doc.history.size(), 2u);
    // The open run goes from 0.5 to 0.4 and back to 0.5, so its step is dropped and the history
    // stands at the saved position again.
    set_opacity(1, 0.5f, true);  // back where the run began: the step goes
    EXPECT_EQ(doc.history.size(), 1u);
    EXPECT_TRUE(doc.history.at_saved());

    auto before = LayerProperties::of(doc.layers[0]);
    doc.layers[0].name = "Paper";
    doc.layers[0].blend_mode = mesk::blend::BlendMode::Multiply;
    // Merging is allowed here too, but the previous step belongs to another layer, so this becomes
    // a second one. It covers the name and the blend mode together.
    doc.record_layer_properties(0, std::move(before), "Rename Layer", true);
    ASSERT_EQ(doc.history.size(), 2u);
    // Layer 1 now sits at index 1 and layer 2 at index 0. A step that had stored the index would
    // restore the wrong layer.
    std::swap(doc.layers[0], doc.layers[1]);  // the step finds its layer by id
    undo(doc);
    EXPECT_EQ(doc.layers[1].name, "L1");
    EXPECT_EQ(doc.layers[1].blend_mode, mesk::blend::BlendMode::Normal);
    undo(doc);
    EXPECT_EQ(doc.layers[0].opacity, 1.0f);
    redo(doc);
    redo(doc);
    EXPECT_EQ(std::tuple(doc.layers[0].opacity, doc.layers[1].name), std::tuple(0.5f, std::string("Paper")));
}

// Only a pixel difference decides whether a step is made, but the step then carries the shapes as
// well. Other layer fields changed meanwhile are left alone by undo.
TEST(PixelEdit, ComparesPixelsOnlyAndRestoresShapes) {
    Layer vec = make_layer(1, std::nullopt, proto::LayerType::Vector);
    proto::shape::Rect r;
    r.x2 = 3;
    vec.data = proto::layer_data::Vector{{r}};
    Document doc = make_document(4, 4, {vec});
    const Bytes before = doc.layers[0].pixels;
    const Shapes shapes_before = *doc.layers[0].data.shapes();

    // Same pixels, other shapes: nothing recorded.
    doc.layers[0].data.shapes()->clear();
    doc.record_pixel_edit(0, before, shapes_before, "Filter: blur");
    EXPECT_EQ(doc.history.size(), 0u);

    doc.layers[0].pixels[5] = 200;
    doc.layers[0].impasto_depth = 3.0f;  // painted relief, not part of this edit
    // The shapes were cleared earlier without a step of their own, so this one takes them along:
    // undo brings them back and redo empties them again.
    doc.record_pixel_edit(0, before, shapes_before, "Filter: blur");
    ASSERT_EQ(doc.history.size(), 1u);
    undo(doc);
    EXPECT_EQ(doc.layers[0].pixels, before);
    EXPECT_EQ(*doc.layers[0].data.shapes(), shapes_before);
    EXPECT_EQ(doc.layers[0].impasto_depth, 3.0f);
    redo(doc);
    EXPECT_EQ(doc.layers[0].pixels[5], 200);
    EXPECT_TRUE(doc.layers[0].data.shapes()->empty());
}

TEST(PaintEdit, RegionRowsAndMapsRoundTrip) {
    Document doc = make_document(4, 3, {make_layer(1, {}, proto::LayerType::Raster, 4, 3, 0)});
    // The stroke painted columns 1..2 of rows 1..2 and created a heightmap.
    const Rect region{1, 1, 3, 3};
    Bytes before(2 * 2 * 4, 0), after(2 * 2 * 4, 90);
    Layer& l = doc.layers[0];
    for (std::uint32_t y = 1; y < 3; ++y)
        for (std::uint32_t x = 1; x < 3; ++x) l.pixels[(y * 4 + x) * 4] = 90, l.pixels[(y * 4 + x) * 4 + 3] = 90;
    // One byte per pixel of the whole layer, 4 * 3 = 12, whereas the recorded map pairs hold only
    // the region's 4 bytes.
    l.heightmap = Bytes(12, 5);
    l.impasto_depth = 2.0f;
    ImpastoState painted = ImpastoState::of(l);
    const Bytes painted_pixels = l.pixels;

    // Equal pixels and unchanged maps record nothing.
    doc.record_paint_edit(0, before, before, region, "Brush", MapPair{Bytes(2, 0), Bytes(2, 0)}, std::nullopt,
                          std::nullopt, std::nullopt);
    EXPECT_EQ(doc.history.size(), 0u);
    // Equal pixels but a heightmap that appeared: recorded.
    doc.record_paint_edit(0, before, before, region, "Brush", std::nullopt, MapPair{std::nullopt, Bytes(4, 5)},
                          std::nullopt, painted);
    ASSERT_EQ(doc.history.size(), 1u);
    undo(doc);
    EXPECT_FALSE(doc.layers[0].heightmap);
    EXPECT_EQ(doc.layers[0].impasto_depth, 0.0f);  // absent before state: a new layer's values
    redo(doc);
    ASSERT_TRUE(doc.layers[0].heightmap);
    EXPECT_EQ(doc.layers[0].heightmap->size(), 12u);  // recreated at layer size, region rows copied
    // Index 5 is column 1 of row 1, the region's first pixel; index 0 lies outside the region and
    // gets 0 in the recreated map.
    EXPECT_EQ((*doc.layers[0].heightmap)[5], 5);
    EXPECT_EQ((*doc.layers[0].heightmap)[0], 0);
    EXPECT_EQ(doc.layers[0].impasto_depth, 2.0f);

    Document doc2 = make_document(4, 3, {make_layer(1, {}, proto::LayerType::Raster, 4, 3, 0)});
    // Only red and alpha were painted here, so a green value of 90 after redo can only come from
    // the recorded bytes.
    doc2.layers[0].pixels = painted_pixels;
    doc2.record_paint_edit(0, before, after, region, "Brush", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    undo(doc2);
    EXPECT_EQ(doc2.layers[0].pixels, Bytes(48, 0));
    redo(doc2);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(doc2.layers[0].pixels[(y * 4 + x) * 4 + 1], region.x0 <= x && x < 3 && y >= 1 ? 90 : 0)
                << x << "," << y;
}

TEST(PaintEdit, RegionBeyondTheLayerNeverWritesOutside) {
    Document doc = make_document(4, 3, {make_layer(1, {}, proto::LayerType::Raster, 4, 3, 0)});
    // Row 2 fits, row 3 lies below the layer, and the stored bytes hold only two rows.
    doc.record_paint_edit(0, Bytes(8 * 3, 1), Bytes(8 * 2, 9), Rect{2, 1, 4, 4}, "Brush", std::nullopt,
                          std::nullopt, std::nullopt, std::nullopt);
    redo(doc);  // nothing to redo: the entry is applied
    doc.jump_to_history(-1);
    EXPECT_EQ(doc.layers[0].pixels.size(), 48u);
    doc.jump_to_history(0);
    // Columns 2 and 3 of rows 1 and 2 are written; these two checks take the first and the last of
    // those pixels.
    EXPECT_EQ(doc.layers[0].pixels[(1 * 4 + 2) * 4], 9);
    EXPECT_EQ(doc.layers[0].pixels[(2 * 4 + 3) * 4], 9);
    // A region wider than the layer is skipped instead of wrapping into the next row.
    Document doc3 = make_document(4, 3, {make_layer(1, {}, proto::LayerType::Raster, 4, 3, 0)});
    // Six pixels are 24 bytes but a layer row has 16, so a plain copy would spill 8 bytes into row
    // 1.
    doc3.record_paint_edit(0, Bytes(6 * 4, 0), Bytes(6 * 4, 9), Rect{0, 0, 6, 1}, "Brush", std::nullopt,
                           std::nullopt, std::nullopt, std::nullopt);
    undo(doc3);
    redo(doc3);
    EXPECT_EQ(doc3.layers[0].pixels, Bytes(48, 0));
}

TEST(MaskEdit, UndoRecreatesARemovedMask) {
    Layer l = make_layer(1, {}, proto::LayerType::Raster, 3, 2);
    l.mask = Bytes(6, 0);
    Document doc = make_document(3, 2, {l});
    doc.record_mask_edit(0, Bytes(6, 0), "Mask");  // unchanged
    EXPECT_EQ(doc.history.size(), 0u);
    // The region is columns 1 and 2 of row 1, which are mask bytes 4 and 5.
    doc.record_mask_stroke(0, Bytes{10, 20}, Bytes{30, 40}, Rect{1, 1, 3, 2}, "Mask Brush");
    ASSERT_EQ(doc.history.size(), 1u);
    // With the mask gone, undo has to build one filled with 255, fully visible, before it writes
    // 10 and 20 back into the stroke's region.
    doc.layers[0].mask.reset();
    doc.layers[0].effects_dirty = false;
    undo(doc);
    EXPECT_EQ(doc.layers[0].mask, (Bytes{255, 255, 255, 255, 10, 20}));
    EXPECT_TRUE(doc.layers[0].effects_dirty);

    (*doc.layers[0].mask)[0] = 0;
    // This call takes the whole previous mask and reads the new one from the layer, while the
    // stroke call is given both halves for its region.
    doc.record_mask_edit(0, Bytes{255, 255, 255, 255, 10, 20}, "Mask");
    undo(doc);
    EXPECT_EQ((*doc.layers[0].mask)[0], 255);
}

// A mask moved with its layer keeps the bytes that land on the canvas, cut
// to it; what leaves the canvas is gone, and a short mask reads as default.
TEST(ShiftedMask, KeepsWhatLandsOnTheCanvasCutToIt) {
    // A 3 x 2 mask at rows 1..2, columns 2..4 of a 6 x 4 canvas, default 9.
    const MaskState mask{Bytes{1, 2, 3, 4, 5, 6}, proto::MaskBounds{1, 2, 3, 5}, 9};
    struct Case {
        const char* name;
        MaskState from;
        std::int64_t dx, dy;
        MaskState expected;
    };
    // For the shift by (-3, -2) the mask covers columns -1..1 and rows -1..0. What stays is row 0
    // with columns 0 and 1, which is 5 and 6 of the second mask row. Fully off the canvas, the
    // bounds collapse to zero width at the edge. Without bounds the state comes back unchanged.
    const Case cases[] = {
        {"within the canvas", mask, 1, 1, {Bytes{1, 2, 3, 4, 5, 6}, proto::MaskBounds{2, 3, 4, 6}, 9}},
        {"past the top left", mask, -3, -2, {Bytes{5, 6}, proto::MaskBounds{0, 0, 1, 2}, 9}},
        {"past the bottom right", mask, 2, 2, {Bytes{1, 2}, proto::MaskBounds{3, 4, 4, 6}, 9}},
        {"off the canvas", mask, 10, 0, {Bytes{}, proto::MaskBounds{1, 6, 3, 6}, 9}},
        {"shorter than its bounds",
         {Bytes{1, 2, 3, 4}, proto::MaskBounds{1, 2, 3, 5}, 9},
         0,
         0,
         {Bytes{1, 2, 3, 4, 9, 9}, proto::MaskBounds{1, 2, 3, 5}, 9}},
        {"without bounds", {Bytes{1}, std::nullopt, 9}, 3, 3, {Bytes{1}, std::nullopt, 9}},
    };
    for (const Case& c : cases) EXPECT_EQ(shifted_mask(c.from, c.dx, c.dy, 6, 4), c.expected) << c.name;
}

// A layer moved with its mask is one step: undo and redo take both.
TEST(JointStep, PixelsAndMaskUndoAndRedoTogether) {
    Document doc = make_document(2, 1, {make_layer(1)});
    Layer& l = doc.layers[0];
    l.pixels = Bytes(8, 10);
    l.mask = Bytes{7, 8};
    l.mask_bounds = proto::MaskBounds{0, 0, 1, 2};
    const Bytes pixels_before = l.pixels;
    // Bytes and bounds are captured together because the mask's size changes with its bounds, here
    // from two columns to one.
    const MaskState mask_before = MaskState::of(l);
    l.pixels = Bytes(8, 20);
    l.mask = Bytes{8};
    l.mask_bounds = proto::MaskBounds{0, 1, 1, 2};
    const MaskState mask_after = MaskState::of(l);
    // Only the old states are passed; the new ones are read from the layer, so both changes must
    // be in place before this call.
    record_pixels_with_mask(doc, 0, pixels_before, mask_before, "Move");
    ASSERT_EQ(doc.history.size(), 1u);
    EXPECT_EQ(doc.history.names().back(), "Move");
    EXPECT_TRUE(doc.modified);
    // One call on the history must bring back pixels and mask alike; with two separate steps the
    // mask or the pixels would still be in the moved state.
    ASSERT_TRUE(doc.history.undo_step(doc.layers));
    EXPECT_EQ(doc.layers[0].pixels, pixels_before);
    EXPECT_EQ(MaskState::of(doc.layers[0]), mask_before);
    ASSERT_TRUE(doc.history.redo_step(doc.layers));
    EXPECT_EQ(doc.layers[0].pixels, Bytes(8, 20));
    EXPECT_EQ(MaskState::of(doc.layers[0]), mask_after);
    // Nothing changed, nothing recorded.
    record_pixels_with_mask(doc, 0, doc.layers[0].pixels, mask_after, "Move");
    EXPECT_EQ(doc.history.size(), 1u);
}

// The call finds its layer by id and has three outcomes: an error for a refused value, false when
// there is no such layer or nothing would change, and true when a step was recorded.
TEST(Adjustment, ValidatesComparesAndRestoresTheWholeState) {
    Layer l = make_layer(7);
    l.curve_points = {{0, 0}, {255, 255}};
    l.adjustment = proto::adjustment::HueSaturation{10, 0, 0};
    Document doc = make_document(4, 4, {l});

    auto bad = doc.set_layer_adjustment(7, proto::adjustment::HueSaturation{200, 0, 0});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "adjustment hue value 200 is outside -180..=180");
    EXPECT_EQ(doc.history.size(), 0u);
    EXPECT_EQ(doc.set_layer_adjustment(99, std::nullopt), false);

    // Same adjustment, but curve points: still recorded (they are cleared).
    ASSERT_EQ(doc.set_layer_adjustment(7, proto::adjustment::HueSaturation{10, 0, 0}), true);
    EXPECT_TRUE(doc.layers[0].curve_points.empty());
    EXPECT_EQ(doc.set_layer_adjustment(7, proto::adjustment::HueSaturation{10, 0, 0}), false);

    // Clamped values are what is stored.
    ASSERT_EQ(doc.set_layer_adjustment(7, proto::adjustment::BrightnessContrast{250.0f, -3.5f}), true);
    EXPECT_EQ(doc.layers[0].adjustment, proto::Adjustment(proto::adjustment::BrightnessContrast{100.0f, -3.5f}));
    EXPECT_EQ(doc.history.entry(1).name(), "Edit Layer Adjustment");

    // Undoes both recorded edits, so the curve points cleared by the first must return along with
    // the original adjustment.
    doc.jump_to_history(-1);
    EXPECT_EQ(doc.layers[0].curve_points, l.curve_points);
    EXPECT_EQ(doc.layers[0].adjustment, l.adjustment);
}

TEST(TextEdit, RecordsChangedContentAndNaNAlwaysDiffers) {
    Layer l = make_layer(1, {}, proto::LayerType::Text);
    proto::layer_data::Text t;
    t.text = "Hi";
    l.data = t;
    Document doc = make_document(4, 4, {l});
    // l stays as it was before the edits, because the document works on its own copy, and so
    // serves as the old state in both record calls.
    doc.record_text_edit(0, l.pixels, l.data, "Edit Text");
    EXPECT_EQ(doc.history.size(), 0u);

    doc.layers[0].data.text()->text = "Hello";
    doc.layers[0].pixels[0] = 1;
    doc.record_text_edit(0, l.pixels, l.data, "Edit Text");
    ASSERT_EQ(doc.history.size(), 1u);
    undo(doc);
    EXPECT_EQ(doc.layers[0].data.text()->text, "Hi");
    EXPECT_EQ(doc.layers[0].pixels[0], 0);
    redo(doc);
    EXPECT_EQ(doc.layers[0].data.text()->text, "Hello");

    Layer n = l;
    // NaN compares unequal even to itself, so the content counts as changed although nobody edited
    // it, and a step is recorded.
    n.data.text()->size = std::numeric_limits<float>::quiet_NaN();
    Document doc2 = make_document(4, 4, {n});
    doc2.record_text_edit(0, n.pixels, n.data, "Edit Text");
    EXPECT_EQ(doc2.history.size(), 1u);
}

TEST(DocumentState, ReplaceComputesInclusiveBoundsAndRoundTrips) {
    Document doc = make_document(4, 4, {make_layer(1), make_layer(2)});
    doc.active_layer = 1;
    doc.selection_mask = std::vector<std::uint8_t>(16, 255);
    doc.selection_active = true;
    doc.selection_bounds = Rect{0, 0, 3, 3};

    Bytes mask(6 * 2, 0);
    // Set pixels are (2, 1) and (4, 0). Any nonzero value counts as selected, so the bounds run
    // from column 2 to 4 and from row 0 to 1.
    mask[1 * 6 + 2] = 1;
    mask[0 * 6 + 4] = 255;
    doc.replace_document_state({make_layer(1, {}, proto::LayerType::Raster, 6, 2)}, 6, 2, 150.0f, mask, "Test");
    EXPECT_EQ(doc.width, 6u);
    // The new layer list has a single entry, so the old active index of 1 would point past its
    // end.
    EXPECT_EQ(doc.active_layer, 0u);
    EXPECT_EQ(doc.selection_bounds, (Rect{2, 0, 4, 1}));
    EXPECT_TRUE(doc.selection_active);
    // Dirty bounds have exclusive right and bottom edges, unlike the selection bounds: the whole 6
    // x 2 canvas ends at 6 and 2.
    EXPECT_EQ(doc.dirty_bounds, (Rect{0, 0, 6, 2}));

    undo(doc);
    EXPECT_EQ(doc.width, 4u);
    EXPECT_EQ(doc.resolution_ppi, 72.0f);
    EXPECT_EQ(doc.layers.size(), 2u);
    EXPECT_EQ(doc.selection_mask, Bytes(16, 255));
    EXPECT_EQ(doc.selection_bounds, (Rect{0, 0, 3, 3}));
    redo(doc);
    EXPECT_EQ(doc.resolution_ppi, 150.0f);
    EXPECT_EQ(doc.selection_mask, mask);

    // A mask of zeros keeps no bounds and ends the selection.
    doc.replace_document_state(doc.layers, 6, 2, 150.0f, Bytes(12, 0), "Test");
    EXPECT_FALSE(doc.selection_bounds);
    EXPECT_FALSE(doc.selection_active);
}

TEST(ColorModeConversion, UndoAndRedoRestoreModeDepthAndPalette) {
    Document doc = make_document(1, 1, {make_layer(1, {}, proto::LayerType::Raster, 1, 1, 100)});
    doc.bits_per_channel = BitsPerChannel::Sixteen;
    // The caller converts the pixels, then records.
    auto before = doc.editable_raster_layers();
    doc.layers[0].pixels = {10, 10, 10, 255};
    std::vector<MultiLayerEntry> entries{{before[0].second, 0, doc.layers[0].pixels}};
    doc.record_color_mode_conversion(std::move(entries), ColorMode::Indexed, Palette{{10, 10, 10}}, "Convert to Indexed");
    EXPECT_EQ(doc.color_mode, ColorMode::Indexed);
    EXPECT_EQ(doc.bits_per_channel, BitsPerChannel::Eight);
    ASSERT_EQ(doc.palette.size(), 256u);  // an empty palette becomes the greys
    EXPECT_EQ(doc.palette[200], (std::array<std::uint8_t, 3>{200, 200, 200}));

    undo(doc);
    EXPECT_EQ(doc.layers[0].pixels, Bytes(4, 100));
    EXPECT_EQ(doc.color_mode, ColorMode::Rgb);
    // The conversion dropped the depth to eight bits, so the step must also remember the sixteen
    // it started from.
    EXPECT_EQ(doc.bits_per_channel, BitsPerChannel::Sixteen);
    EXPECT_TRUE(doc.palette.empty());
    redo(doc);
    EXPECT_EQ(doc.layers[0].pixels, (Bytes{10, 10, 10, 255}));
    EXPECT_EQ(doc.color_mode, ColorMode::Indexed);
    EXPECT_EQ(doc.palette.size(), 256u);

    // Other entries leave the mode alone, and a resized layer is skipped.
    doc.set_layer_visible(0, false);
    undo(doc);
    EXPECT_EQ(doc.color_mode, ColorMode::Indexed);
    // The entry stores 4 bytes and the layer now has 8. Undo leaves these pixels alone but still
    // restores the document's colour mode.
    doc.layers[0].pixels.resize(8);
    doc.jump_to_history(-1);
    EXPECT_EQ(doc.layers[0].pixels.size(), 8u);
    EXPECT_EQ(doc.color_mode, ColorMode::Rgb);
}

// Only indexed mode has a palette: a given one is kept, a missing one is filled with 256 entries,
// and other modes such as greyscale drop it.
TEST(ColorModeConversion, PaletteRule) {
    const Palette mine{{1, 2, 3}};
    EXPECT_EQ(palette_after_conversion(ColorMode::Indexed, mine), mine);
    EXPECT_TRUE(palette_after_conversion(ColorMode::Grayscale, mine).empty());
    EXPECT_EQ(palette_after_conversion(ColorMode::Indexed, {}).size(), 256u);
}

}  // namespace
