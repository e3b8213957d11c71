/*
 * Exercises layer edits on a document whose tree is one flat list: children name their group by
 * parent id and stand before it, so a valid subtree is an unbroken run ending with its group. The
 * tests build such a list from the fixtures, apply an edit, and compare the resulting id order,
 * parent ids and active layer. The active layer is an index into the list, not an id, so it has to
 * be recomputed when layers shift. History size, undo and redo are checked next to the edits,
 * because an edit that is refused or changes nothing must leave no entry.
 */
#include "fixtures.hpp"

#include "mesk/document/layer_tree.hpp"
#include "mesk/protocol/layer_id.hpp"
#include "mesk/support/large_buffer.hpp"

#include <algorithm>
#include <cmath>

namespace {

using namespace mesk::document;
using namespace mesk::document::testing;
using Ids = std::vector<std::uint64_t>;

// A case without a wanted error must pass. The others compare the whole error value, ids included,
// so the order in which faults are looked for matters when a list has more than one.
TEST(ValidateHierarchy, ReportsTheFirstFault) {
    struct Case {
        const char* what;
        LayerList layers;
        std::optional<DocumentError> want;
    };
    std::vector<Case> cases;
    cases.push_back({"children before their group", {make_layer(1, 3), make_layer(2, 3), group(3)}, std::nullopt});
    cases.push_back({"siblings in any order", {make_layer(2, 3), make_layer(1, 3), group(3)}, std::nullopt});
    cases.push_back({"nested groups", {make_layer(1, 2), group(2, 4), make_layer(3, 4), group(4), make_layer(5)}, std::nullopt});
    // Layer 2 names group 3 as its parent but comes after it, so the run of group 3 no longer ends
    // with the group.
    cases.push_back({"an outsider inside the run", {make_layer(1, 3), group(3), make_layer(2, 3)},
                     DocumentError::non_contiguous_subtree(3)});
    cases.push_back({"child after its group", {group(3), make_layer(1, 3)}, DocumentError::non_contiguous_subtree(3)});
    // This list has two faults: id 1 occurs twice and parent 9 does not exist. The duplicate has
    // to be reported first, since parent lookups by id mean little while ids are ambiguous.
    cases.push_back({"duplicate id before any parent", {make_layer(1, 9), make_layer(1)},
                     DocumentError::duplicate_layer_id(1)});
    cases.push_back({"raster parent", {make_layer(1, 2), make_layer(2)}, DocumentError::non_group_parent(1, 2)});
    cases.push_back({"missing parent", {make_layer(1, 7)}, DocumentError::missing_parent(1, 7)});
    // The parent exists and is a group, so neither the missing-parent nor the non-group check
    // would catch this one.
    cases.push_back({"own parent, though it exists", {group(1, 1)}, DocumentError::self_parent(1)});
    // Both parents exist and are groups, so only following the chain upwards finds the loop. The
    // error names the first layer of the list.
    cases.push_back({"two groups parenting each other", {group(1, 2), group(2, 1)}, DocumentError::hierarchy_cycle(1)});
    for (auto& c : cases) {
        // Only the layers are moved out of the case; its text and wanted error are still read
        // below.
        Document doc = make_document(4, 4, std::move(c.layers));
        auto r = doc.validate_hierarchy();
        if (c.want) {
            ASSERT_FALSE(r) << c.what;
            EXPECT_EQ(r.error(), *c.want) << c.what << ": " << r.error().message();
        } else {
            EXPECT_TRUE(r) << c.what << ": " << r.error().message();
        }
    }
}

TEST(DocumentError, Messages) {
    EXPECT_EQ(DocumentError::layer_not_found(7).message(), "layer 7 was not found");
    EXPECT_EQ(DocumentError::missing_parent(3, 9).message(), "layer 3 references missing parent 9");
    EXPECT_EQ(DocumentError::non_group_parent(3, 9).message(), "layer 3 has non-group parent 9");
    EXPECT_EQ(DocumentError::non_contiguous_subtree(5).message(),
              "layer subtree containing 5 is not contiguous postorder");
}

TEST(LayerTree, WalksAndSubtreeRanges) {
    const LayerList layers{make_layer(1, 2), group(2, 4), make_layer(3, 4), group(4), make_layer(5)};
    // Siblings come back in list order, bottom to top. No parent means the top level, here group 4
    // and layer 5.
    EXPECT_EQ(sibling_ids(layers, std::nullopt), (Ids{4, 5}));
    EXPECT_EQ(sibling_ids(layers, 4), (Ids{2, 3}));
    Ids walk;
    collect_subtree_postorder(layers, 4, walk);
    EXPECT_EQ(walk, (Ids{1, 2, 3, 4}));
    // The second argument is an index, not an id. Index 3 is group 4, whose run starts at 0 with
    // layer 1; index 2 is layer 3, which has no children and so starts at itself.
    EXPECT_EQ(subtree_start(layers, 3), 0u);
    EXPECT_EQ(subtree_start(layers, 1), 0u);
    EXPECT_EQ(subtree_start(layers, 2), 2u);
    EXPECT_EQ(subtree_start(layers, 4), 4u);
    // A cycle in an unchecked list does not hang the walk.
    const LayerList cyclic{group(1, 2), group(2, 1)};
    walk.clear();
    collect_subtree_postorder(cyclic, 1, walk);
    // From 1 the walk goes to its child 2, whose child 1 was already visited. So 2 is written
    // first, then 1, and the walk ends.
    EXPECT_EQ(walk, (Ids{2, 1}));
}

TEST(AddLayer, AppendsAtTopLevelAndUndoReselects) {
    // The counter starts behind the ids in use. The new layer must get 42, one past the highest id
    // 41, and the counter must move on to 43, or a later layer could repeat an id.
    mesk::protocol::reset_layer_id_counter_for_tests(7);
    Document doc = make_document(3, 2, {make_layer(1, 3), make_layer(41, 3), group(3)});
    // Index 1 is layer 41, a child of group 3. The new layer still goes to the end of the list
    // without a parent, not into the group of the active layer.
    doc.active_layer = 1;  // inside the group
    const auto id = doc.add_layer("Paint");
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, 42u);
    EXPECT_EQ(mesk::protocol::peek_layer_id_counter(), 43u);
    ASSERT_EQ(doc.layers.size(), 4u);
    const Layer& added = doc.layers.back();
    EXPECT_EQ(added.id, 42u);
    EXPECT_FALSE(added.parent_id);
    EXPECT_EQ(added.pixels, Bytes(3 * 2 * 4, 0));
    EXPECT_EQ(doc.active_layer, 3u);
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(doc.history.entry(0).name(), "Add Layer: Paint");
    EXPECT_FALSE(doc.dirty_bounds);

    // Undo brings back the active index from before the edit, which is 1 and not the last
    // remaining layer; redo selects the added layer again at index 3.
    undo(doc);
    EXPECT_EQ(ids(doc.layers), (Ids{1, 41, 3}));
    EXPECT_EQ(doc.active_layer, 1u);
    redo(doc);
    EXPECT_EQ(ids(doc.layers), (Ids{1, 41, 3, 42}));
    EXPECT_EQ(doc.active_layer, 3u);
}

// The new layer's buffers come from the large-buffer pool, which may hold
// the painted pixels of a layer freed before: the layer, and the one its
// redo brings back, start transparent all the same.
TEST(AddLayer, NewLayerIsClearWhateverThePoolHolds) {
    constexpr std::uint32_t kSide = 1024;  // a large buffer
    // These buffers have exactly the size of the new layer's pixels, 1024 x 1024 x 4 bytes or 4
    // MiB. Should one be reused without clearing, its 0xEE bytes would show up in the checks
    // below.
    mesk::large_buffer::give_back(mesk::large_buffer::make(std::size_t{kSide} * kSide * 4, 0xEE));
    mesk::large_buffer::give_back(mesk::large_buffer::make(std::size_t{kSide} * kSide * 4, 0xEE));
    Document doc = make_document(kSide, kSide, {make_layer(1)});
    const auto clear = [](const Layer& l) {
        return std::all_of(l.pixels.begin(), l.pixels.end(), [](std::uint8_t b) { return b == 0; });
    };
    ASSERT_TRUE(doc.add_layer("Paint"));
    ASSERT_EQ(doc.layers.back().pixels.size(), std::size_t{kSide} * kSide * 4);
    EXPECT_TRUE(clear(doc.layers.back()));
    undo(doc);
    redo(doc);
    ASSERT_EQ(doc.layers.size(), 2u);
    EXPECT_TRUE(clear(doc.layers.back()));
}

// Group 3 owns indices 1 to 3. Removing that run leaves 9 and 5, and index 1, where the run began,
// now holds layer 5. A single undo has to bring back the group and both children in their old
// order.
TEST(DeleteLayer, GroupGoesWithItsSubtreeInOneEntry) {
    Document doc = make_document(4, 4, {make_layer(9), make_layer(1, 3), make_layer(2, 3), group(3), make_layer(5)});
    doc.active_layer = 1;  // a child of the deleted group
    ASSERT_EQ(doc.delete_layer(3), true);
    EXPECT_EQ(ids(doc.layers), (Ids{9, 5}));
    EXPECT_EQ(doc.active_layer, 1u);  // the layer that took the run's place
    EXPECT_EQ(doc.dirty_bounds, (Rect{0, 0, 4, 4}));
    EXPECT_EQ(doc.history.size(), 1u);
    EXPECT_EQ(doc.history.entry(0).name(), "Delete Layer: L3");

    undo(doc);
    EXPECT_EQ(ids(doc.layers), (Ids{9, 1, 2, 3, 5}));
    EXPECT_EQ(doc.active_layer, 1u);
    EXPECT_TRUE(doc.validate_hierarchy());
}

// For a layer that never entered the history: it goes like a deleted one,
// and the undo and redo lists stay as they were.
TEST(DeleteLayer, DiscardingRemovesTheSameWayWithoutTouchingTheHistory) {
    Document doc = make_document(4, 4, {make_layer(9), make_layer(1, 3), make_layer(2, 3), group(3), make_layer(5)});
    ASSERT_TRUE(doc.delete_layer(5));
    undo(doc);  // "Delete Layer: L5" waits on the redo list
    // Pushing straight into the list bypasses the history, so the entry waiting for redo stays
    // valid. Layer 7 lands at index 5.
    doc.layers.push_back(make_layer(7));  // added without an entry
    doc.active_layer = 5;
    ASSERT_EQ(doc.discard_layer(7), true);
    EXPECT_EQ(ids(doc.layers), (Ids{9, 1, 2, 3, 5}));
    // The active layer was the discarded one at the end, so the choice falls back to the new last
    // index, 4.
    EXPECT_EQ(doc.active_layer, 4u);
    EXPECT_TRUE(doc.composite_dirty);
    // The one entry is still the undone deletion of layer 5; discarding neither adds an entry nor
    // cuts off the redo list.
    EXPECT_EQ(doc.history.size(), 1u);
    EXPECT_EQ(doc.discard_layer(77).error(), DocumentError::layer_not_found(77));
    // The redo list survived: redoing deletes layer 5 as recorded.
    doc.jump_to_history(doc.history.cursor() + 1);
    EXPECT_EQ(ids(doc.layers), (Ids{9, 1, 2, 3}));
}

TEST(DeleteLayer, ActiveChoiceAfterDeletion) {
    // Deleting the active top layer selects the new last layer.
    Document doc = make_document(4, 4, {make_layer(1), make_layer(2), make_layer(3)});
    doc.active_layer = 2;
    ASSERT_TRUE(doc.delete_layer(3));
    EXPECT_EQ(doc.active_layer, 1u);
    // Deleting a layer below the active one keeps the active layer by id.
    doc.active_layer = 1;
    // Layer 2 is active at index 1. Removing layer 1 below it shifts it to index 0, and the active
    // index has to follow.
    ASSERT_TRUE(doc.delete_layer(1));
    EXPECT_EQ(doc.active_layer, 0u);
    EXPECT_EQ(doc.layers[0].id, 2u);
    // Unknown ids and broken trees leave everything alone.
    EXPECT_EQ(doc.delete_layer(77).error(), DocumentError::layer_not_found(77));
    // A second layer with id 2 makes the id ambiguous. The deletion is refused before anything is
    // removed, so both copies stay and the history keeps just the two earlier deletions.
    doc.layers.push_back(make_layer(2));
    EXPECT_EQ(doc.delete_layer(2).error(), DocumentError::duplicate_layer_id(2));
    EXPECT_EQ(doc.layers.size(), 2u);
    EXPECT_EQ(doc.history.size(), 2u);
}

TEST(MoveLayer, JumpsOverWholeSiblingSubtrees) {
    // [A, x, G, B]: x is G's child; moving A up jumps over the whole group.
    Document doc = make_document(4, 4, {make_layer(1), make_layer(2, 3), group(3), make_layer(4)});
    doc.active_layer = 0;
    ASSERT_EQ(doc.move_layer_up(1), true);
    EXPECT_EQ(ids(doc.layers), (Ids{2, 3, 1, 4}));
    EXPECT_FALSE(doc.layers[2].parent_id);
    // The active index follows layer 1 from 0 to 2, past the two layers of the group's run.
    EXPECT_EQ(doc.active_layer, 2u);
    EXPECT_EQ(doc.history.entry(0).name(), "Move Layer Up");

    // Moving the group down carries its child.
    ASSERT_EQ(doc.move_layer_up(3), true);
    // Moving group 3 up takes its child 2 along, past layer 1. The move down then gives the
    // previous order again.
    EXPECT_EQ(ids(doc.layers), (Ids{1, 2, 3, 4}));
    ASSERT_EQ(doc.move_layer_down(3), true);
    EXPECT_EQ(ids(doc.layers), (Ids{2, 3, 1, 4}));
    EXPECT_TRUE(doc.validate_hierarchy());

    // The top sibling cannot go up, the bottom one cannot go down; a lone child neither.
    const auto entries = doc.history.size();
    // The top level now reads 3, 1, 4, and layer 2 is the only child of group 3. A move with
    // nowhere to go returns false, which is not an error, and records nothing.
    EXPECT_EQ(doc.move_layer_up(4), false);
    EXPECT_EQ(doc.move_layer_down(3), false);
    EXPECT_EQ(doc.move_layer_up(2), false);
    EXPECT_EQ(doc.history.size(), entries);

    // Position -1 lies before the first entry, so this undoes all three moves at once and the
    // active index returns to 0.
    doc.jump_to_history(-1);
    EXPECT_EQ(ids(doc.layers), (Ids{1, 2, 3, 4}));
    EXPECT_EQ(doc.active_layer, 0u);
}

TEST(Ungroup, ChildrenTakeTheGroupsPlaceAndLevel) {
    // Outer group 5 holds inner group 3 with children 1 and 2 (1 has nothing below).
    Document doc = make_document(4, 4, {make_layer(1, 3), make_layer(2, 3), group(3, 5), make_layer(4, 5), group(5)});
    doc.active_layer = 2;  // the inner group
    ASSERT_EQ(doc.ungroup(3), true);
    EXPECT_EQ(ids(doc.layers), (Ids{1, 2, 4, 5}));
    // The former children now name outer group 5, the parent of the dissolved group. If they kept
    // parent 3, the tree would refer to a layer that is gone.
    EXPECT_EQ(doc.layers[0].parent_id, 5u);
    EXPECT_EQ(doc.layers[1].parent_id, 5u);
    EXPECT_EQ(doc.active_layer, 1u);  // the last direct child
    EXPECT_TRUE(doc.validate_hierarchy());
    EXPECT_EQ(doc.ungroup(1).error(), DocumentError::not_a_group(1));

    undo(doc);
    EXPECT_EQ(ids(doc.layers), (Ids{1, 2, 3, 4, 5}));
    EXPECT_EQ(doc.active_layer, 2u);
}

// With no child to select, the active index stays at 1, which layer 3 now occupies.
TEST(Ungroup, EmptyActiveGroupHandsOverToItsIndex) {
    Document doc = make_document(4, 4, {make_layer(1), group(2), make_layer(3)});
    doc.active_layer = 1;
    ASSERT_TRUE(doc.ungroup(2));
    EXPECT_EQ(ids(doc.layers), (Ids{1, 3}));
    EXPECT_EQ(doc.active_layer, 1u);
    // A child that is active stays active.
    Document doc2 = make_document(4, 4, {make_layer(1, 2), group(2), make_layer(3)});
    doc2.active_layer = 0;
    ASSERT_TRUE(doc2.ungroup(2));
    EXPECT_EQ(doc2.active_layer, 0u);
    EXPECT_EQ(doc2.layers[0].id, 1u);
}

TEST(RemoveFromGroup, NestedLayerLandsAboveItsInnerGroup) {
    Document doc = make_document(4, 4, {make_layer(1, 3), make_layer(2, 3), group(3, 5), make_layer(4, 5), group(5)});
    doc.active_layer = 0;
    // Layer 1 moves out one level only: it takes parent 5, the parent of its old group 3, and goes
    // directly after that group. Left in front of group 3, it would break up the run.
    ASSERT_EQ(doc.remove_from_group(1), true);
    EXPECT_EQ(ids(doc.layers), (Ids{2, 3, 1, 4, 5}));
    EXPECT_EQ(doc.layers[2].parent_id, 5u);
    EXPECT_EQ(doc.active_layer, 2u);
    EXPECT_TRUE(doc.validate_hierarchy());
    EXPECT_EQ(doc.history.entry(0).name(), "Remove Layer from Group");
    // Layer 5 is already at the top level, so there is nothing to leave and no entry is added.
    EXPECT_EQ(doc.remove_from_group(5), false);
    EXPECT_EQ(doc.history.size(), 1u);
}

TEST(ExpandDirtyBounds, ReachesTheLastColumnAndRow) {
    struct Case {
        std::uint32_t x, y;
        float r;
        Rect want;
    };
    // The radius is cut to a whole number of at least 1, and the box runs from point - radius to
    // point + radius + 1. For x = 5 and radius 0.5 that gives 4 to 7. For x = 500 and radius 2.9
    // the point becomes 99 and the radius 2, so the box starts at 97 and its end, 102, is cut to
    // 100.
    const Case cases[] = {
        {5, 5, 0.5f, {4, 4, 7, 7}},
        {99, 99, 3.0f, {96, 96, 100, 100}},    // exclusive ends reach the canvas size
        {500, 0, 2.9f, {97, 0, 100, 3}},       // point clamped into the canvas
        {0, 0, std::nanf(""), {0, 0, 2, 2}},   // NaN radius counts as 1
        {50, 50, 1e12f, {0, 0, 100, 100}},     // huge radius saturates
    };
    for (const auto& c : cases) {
        Document doc = make_document(100, 100);
        doc.expand_dirty_bounds(c.x, c.y, c.r);
        EXPECT_EQ(doc.dirty_bounds, c.want) << c.x << "," << c.y << " r=" << c.r;
    }
    // A second call widens the box instead of replacing it: x 9 to 12 joined with 19 to 22 gives 9
    // to 22, and y 9 to 12 joined with 4 to 7 gives 4 to 12.
    Document doc = make_document(100, 100);
    doc.expand_dirty_bounds(10, 10, 1);
    doc.expand_dirty_bounds(20, 5, 1);
    EXPECT_EQ(doc.dirty_bounds, (Rect{9, 4, 22, 12}));
}

TEST(Document, OversizeCanvasIsRefused) {
    // 65536 x 16384 x 4 bytes is exactly 2^32, one more than 32 bits can hold, while the width
    // 65535 further down just fits. The next case would overflow even a 64-bit product.
    EXPECT_EQ(Document::create("Big", 65536, 16384).error(), "pixel buffer size overflow");
    EXPECT_EQ(Document::create("Huge", 4294967295u, 4294967295u).error(), "pixel buffer size overflow");
    EXPECT_EQ(Document::create("Empty", 0, 10).error(), "document dimensions must be greater than zero");
    auto ok = Document::create("Fits", 65535, 16384);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->history.cursor(), -1);
    EXPECT_EQ(ok->history.max_entries(), 128u);
    EXPECT_EQ(ok->resolution_ppi, 72.0f);
    // A canvas size written directly is checked before a layer is allocated.
    Document doc = make_document(2, 2);
    // 70000 x 70000 x 4 is about 19.6 billion bytes. The failed call must leave neither a layer
    // nor a history entry behind.
    doc.width = 70000;
    doc.height = 70000;
    EXPECT_FALSE(doc.add_layer("Too big"));
    EXPECT_TRUE(doc.layers.empty());
    EXPECT_EQ(doc.history.size(), 0u);
}

TEST(Document, SummariesAndEditableLayers) {
    Layer locked = make_layer(2);
    locked.locked = true;
    Layer vec = make_layer(3, std::nullopt, LayerType::Text);
    // The layer type is Text but the data holds shapes. The summary reports a vector layer, so
    // that flag follows the data and not the type.
    vec.data = mesk::protocol::layer_data::Vector{{mesk::protocol::shape::Rect{}}};
    Document doc = make_document(4, 4, {make_layer(1, std::nullopt, LayerType::Raster, 4, 4, 9), locked, vec});
    EXPECT_FALSE(doc.layer_info(99));
    auto info = doc.layer_info(3);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->is_vector);
    EXPECT_EQ(info->vector_shape_count, 1u);
    EXPECT_EQ(doc.layer_infos().size(), 3u);
    // Layer 2 is left out because it is locked and layer 3 because it is not raster. Each result
    // pairs the layer's index in the list with its pixels, here 4 x 4 x 4 = 64 bytes.
    auto editable = doc.editable_raster_layers();
    ASSERT_EQ(editable.size(), 1u);
    EXPECT_EQ(editable[0].first, 0u);
    EXPECT_EQ(editable[0].second, Bytes(64, 9));
}

}  // namespace
