// The layer, mask, rename and history-jump handlers through App::update.
#include "app/status.hpp"
#include "dispatch_fixture.hpp"
#include "rendered_now.hpp"

#include <nlohmann/json.hpp>

#include <functional>

#include <mesk/protocol/adjustment.hpp>
#include <mesk/protocol/layer_id.hpp>
#include <mesk/support/log.hpp>

using namespace mesk::ordra_gui;
using test::boot;
namespace ui = mesk::ui;

namespace {

// Reads the document's own record and not layer_rows, the rows kept for the panel, so a test can
// compare the two. The reference points into the layer list and may dangle once layers are added
// or removed. An unknown id throws, which ends the test at once.
const mesk::protocol::Layer& layer(App& app, std::uint64_t id) {
    for (const auto& l : app.active_tab().engine.document.layers)
        if (l.id == id) return l;
    throw std::runtime_error("no layer");
}

// Takes the names from the tab's list for the panel, dropping the index stored beside each one.
std::vector<std::string> history(App& app) {
    std::vector<std::string> names;
    for (const auto& [index, name] : app.active_tab().history_names) names.push_back(name);
    return names;
}

// Gives 0 when no layer is active.
std::uint64_t active_id(App& app) { return app.active_tab().engine.document.active_layer_id().value_or(0); }

TEST(LayerCommands, AddNamesFromTheRecordCountAndDeleteClosesTheMenu) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    // These two layers go straight to the engine and not through App::update; the booted document
    // already has one layer.
    tab.engine.add_layer("a");
    tab.engine.add_layer("b");  // three records
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::AddLayer{}); }));
    // The number is the count of layers before the add plus one: 3 + 1 = 4.
    EXPECT_EQ(tab.layer_rows.back().name, "Layer 4");
    EXPECT_TRUE(tab.unsaved());
    const std::uint64_t fourth = tab.layer_rows.back().id;

    app.layer_context_menu = LayerContextMenu{fourth, 1, 2, LayerEditTarget::Pixels};
    // Mask editing is switched on by hand so that the check below can show the delete ending it.
    tab.engine.set_editing_mask(true);
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::DeleteLayer{fourth}); }));
    EXPECT_FALSE(app.layer_context_menu);
    EXPECT_FALSE(tab.engine.editing_mask());
    EXPECT_EQ(tab.layer_rows.size(), 3u);
    app.update(msg::AddLayer{});
    // Deleting the fourth layer brought the count back to three, so the next name is "Layer 4"
    // again. The number is no running counter, and a name may come back.
    EXPECT_EQ(tab.layer_rows.back().name, "Layer 4");
}

TEST(LayerCommands, NewLayerWithNoIdLeftSaysSoAndChangesNothing) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    auto& doc = tab.engine.document;
    // The one layer gets the last id below kLayerIdExhausted, which leaves none for a new layer.
    doc.layers.at(0).id = mesk::protocol::kLayerIdExhausted - 1;
    // The size is copied before the update, so the check after it compares with the old state.
    const auto steps = doc.history.size();
    app.update(msg::AddLayer{});
    EXPECT_EQ(doc.layers.size(), 1u);
    EXPECT_EQ(doc.history.size(), steps);
    EXPECT_FALSE(tab.unsaved());
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_EQ(app.status_message->text, kNoNewLayerText);
}

TEST(LayerCommands, VisibilityOpacityBlendAndMerge) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    // The id is kept rather than the row, since the updates below refresh the rows.
    const std::uint64_t bottom = tab.layer_rows.at(0).id;
    app.update(msg::ToggleLayerVisibility{bottom});
    EXPECT_FALSE(tab.layer_rows.at(0).visible);
    app.update(msg::ToggleLayerVisibility{bottom});
    EXPECT_TRUE(tab.layer_rows.at(0).visible);

    app.update(msg::SetLayerOpacity{bottom, 0.25f});
    EXPECT_FLOAT_EQ(tab.layer_rows.at(0).opacity, 0.25f);
    app.update(msg::SetLayerBlendMode{bottom, mesk::blend::BlendMode::Multiply});
    EXPECT_EQ(tab.layer_rows.at(0).blend_mode, mesk::blend::BlendMode::Multiply);

    app.update(msg::AddLayer{});
    ASSERT_EQ(tab.layer_rows.size(), 2u);
    // The layer just added is the active one, so the merge takes it down into the bottom layer.
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::MergeDown{}); }));
    EXPECT_EQ(tab.layer_rows.size(), 1u);
}

// The moves of one opacity drag are one step; the next drag, after the
// slider was let go, is a step of its own, and undo takes them back one by one.
TEST(LayerCommands, EachOpacityDragIsOneStep) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    const std::uint64_t id = tab.layer_rows.at(0).id;
    // A reference, so each size() below reads the history as it is at that moment.
    const auto& history = tab.engine.document.history;
    const std::size_t entries = history.size();
    // One drag is a run of opacity messages closed by SliderReleased. The release is what
    // separates one drag's step from the next one's.
    const auto drag = [&](std::initializer_list<float> values) {
        for (float v : values) app.update(msg::SetLayerOpacity{id, v});
        app.update(msg::SliderReleased{});
    };
    drag({0.9f, 0.8f, 0.7f});
    EXPECT_EQ(history.size(), entries + 1);
    drag({0.6f, 0.4f});
    EXPECT_EQ(history.size(), entries + 2);
    drag({0.3f});  // a stepper click
    EXPECT_EQ(history.size(), entries + 3);
    app.update(msg::Undo{});
    // Each undo lands on the last value of the drag before: from 0.3 to 0.4, then to 0.7, then to
    // the 1.0 the layer began with. The values in the middle of a drag, such as 0.6 or 0.8, are
    // never stopped at.
    EXPECT_FLOAT_EQ(tab.layer_rows.at(0).opacity, 0.4f);
    app.update(msg::Undo{});
    EXPECT_FLOAT_EQ(tab.layer_rows.at(0).opacity, 0.7f);
    app.update(msg::Undo{});
    EXPECT_FLOAT_EQ(tab.layer_rows.at(0).opacity, 1.0f);
}

// A Merge Down that merges nothing (the bottom layer active, or a hidden
// layer in the pair) changes nothing, not even the unsaved mark; a hidden
// layer is the one reason the user can act on, so it is said.
// With no layer to toggle (none active) nothing changes, and the saved
// document stays unmarked: the eye or the lock of no layer.
TEST(LayerCommands, VisibilityOrLockOfNoLayerLeavesTheMark) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    // Marking the document saved first means that any change made by the toggles below would show
    // as unsaved.
    tab.mark_saved();
    app.update(msg::ToggleLayerVisibility{0});
    app.update(msg::ToggleLayerVisibility{987654});
    app.update(msg::ToggleLayerLock{0});
    app.update(msg::ToggleLayerLock{987654});
    EXPECT_FALSE(tab.unsaved());
    // Asks the history as well as the tab, since a recorded step would move it off the saved
    // position.
    EXPECT_TRUE(tab.engine.document.history.at_saved());
}

// A refused merge changes nothing and says why, also on the bottom layer,
// with nothing to merge into.
TEST(LayerCommands, AMergeDownThatIsRefusedChangesNothing) {
    using Setup = std::function<void(App&, std::uint64_t bottom, std::uint64_t top)>;
    // Each setup starts from a bottom layer and a new, active layer above it, and must bring about
    // exactly one reason for refusal. The last member is the full text the user is shown.
    const struct {
        const char* what;
        Setup setup;
        const char* said;
    } cases[] = {
        {"bottom",
         [](App& app, std::uint64_t bottom, std::uint64_t) { app.active_tab().engine.set_active_layer(bottom); },
         "Merge Down needs a layer below the active one"},
        {"hidden lower",
         [](App& app, std::uint64_t bottom, std::uint64_t) { app.update(msg::ToggleLayerVisibility{bottom}); },
         "Merge Down needs both layers visible: show the hidden layer first"},
        {"hidden upper",
         [](App& app, std::uint64_t, std::uint64_t top) { app.update(msg::ToggleLayerVisibility{top}); },
         "Merge Down needs both layers visible: show the hidden layer first"},
        {"group below",
         [](App& app, std::uint64_t bottom, std::uint64_t top) {
             // Grouping makes the new group active, so the top layer has to be chosen again;
             // otherwise the merge would start from the group and not from the layer above it.
             app.update(msg::GroupLayer{bottom});
             app.active_tab().engine.set_active_layer(top);
         },
         "Merge Down merges single layers: a group cannot be merged or merged into"},
        {"group's first layer over a layer outside it",
         [](App& app, std::uint64_t, std::uint64_t top) {
             // The top layer now has a parent and the bottom one has none, so the two are
             // neighbours in the list but not in the tree.
             app.update(msg::GroupLayer{top});
             app.active_tab().engine.set_active_layer(top);
         },
         "Merge Down needs the layer below in the same group"},
        {"clipped below, unclipped above",
         [](App& app, std::uint64_t, std::uint64_t) {
             // A third layer goes on top and becomes the active one. Index 1 is then the former
             // top layer, which is clipped while the layer to be merged into it is not.
             app.update(msg::AddLayer{});
             app.active_tab().engine.document.layers.at(1).clipping_mask = true;
         },
         "Merge Down into a clipped layer needs the layer above clipped too"},
        {"others clipped to the upper layer",
         [](App& app, std::uint64_t, std::uint64_t top) {
             app.update(msg::AddLayer{});
             // The third layer is clipped to the one at index 1, which is then made active:
             // merging it away would take the base from the layer above.
             app.active_tab().engine.document.layers.at(2).clipping_mask = true;
             app.active_tab().engine.set_active_layer(top);
         },
         "Merge Down cannot merge a layer others are clipped to: unclip them first"},
        {"locked below",
         [](App& app, std::uint64_t bottom, std::uint64_t) { app.update(msg::ToggleLayerLock{bottom}); },
         "Merge Down cannot change the locked layer below: unlock it first"},
        {"adjustment below",
         [](App& app, std::uint64_t, std::uint64_t) {
             // The bottom record is turned into an adjustment directly, without a message. The
             // values do not matter to the refusal, only that an adjustment is there.
             app.active_tab().engine.document.layers.at(0).adjustment =
                 mesk::protocol::adjustment::HueSaturation{90, 0, 0};
         },
         "Merge Down cannot merge into an adjustment layer: it has no pixels to hold the result"},
    };
    // Every case gets a fresh app, so no setup carries over into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        App app = boot();
        DocumentTab& tab = app.active_tab();
        const std::uint64_t bottom = tab.layer_rows.at(0).id;
        app.update(msg::AddLayer{});
        const std::uint64_t top = tab.layer_rows.at(1).id;
        c.setup(app, bottom, top);
        // The setup itself records steps, marks the document unsaved and may leave a status text.
        // All of that is cleared or counted here, after the setup, so the checks below see the
        // merge alone.
        tab.mark_saved();
        app.status_message.reset();
        const std::size_t rows = tab.layer_rows.size();
        const std::size_t entries = tab.engine.document.history.size();
        app.update(msg::MergeDown{});
        EXPECT_EQ(tab.layer_rows.size(), rows);
        EXPECT_EQ(tab.engine.document.history.size(), entries);
        EXPECT_FALSE(tab.unsaved());
        // Asserted, since the next line reads through the optional.
        ASSERT_TRUE(app.status_message);
        EXPECT_EQ(app.status_message->text, c.said);
    }
}

// Merge Down onto a text layer, whose pixels cover only its text's box:
// the text becomes a plain layer holding both pictures, in one step that
// undo takes back.
TEST(LayerCommands, MergeDownOntoATextLayerTurnsItIntoPixels) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    const auto text =
        engine.create_text_layer("Title", "default", 24.0f, 10.0f, 10.0f, 0xFF000000u, 0.0f,
                                 mesk::protocol::TextAlignment::Left, mesk::protocol::TextOrientation::Horizontal, {});
    // An id of 0 would mean that no text layer was made.
    ASSERT_NE(text, 0u);
    // The test is about a lower layer that is not as wide as the document. Were the widths equal,
    // the merge would have nothing to extend and the checks below would prove little.
    ASSERT_NE(layer(app, text).width, engine.document.width);
    app.update(msg::AddLayer{});
    tab.mark_saved();
    app.status_message.reset();
    const std::size_t rows = tab.layer_rows.size();
    // The whole picture as it looks before the merge. The added layer is empty, so the merge must
    // give the same bytes back.
    const auto picture = engine.get_composite_pixels();
    app.update(msg::MergeDown{});
    // A refusal would make the checks below fail without a reason, so its text is reported here.
    if (app.status_message) ADD_FAILURE() << app.status_message->text;
    EXPECT_EQ(tab.layer_rows.size(), rows - 1);
    // The lower layer keeps its id through the merge; its type becomes Raster and its width that
    // of the document.
    EXPECT_EQ(layer(app, text).layer_type, mesk::protocol::LayerType::Raster);
    EXPECT_EQ(layer(app, text).width, engine.document.width);
    EXPECT_EQ(engine.get_composite_pixels(), picture);
    EXPECT_TRUE(tab.unsaved());
    app.update(msg::Undo{});
    EXPECT_EQ(tab.layer_rows.size(), rows);
    EXPECT_EQ(layer(app, text).layer_type, mesk::protocol::LayerType::Text);
    // Undo goes back to the step at which the document was marked saved, so the unsaved mark goes
    // away as well.
    EXPECT_FALSE(tab.unsaved());
}

TEST(LayerCommands, FlattenLeavesOneBackgroundAndOneMoreHistoryEntry) {
    App app = boot();
    app.update(msg::AddLayer{});
    app.update(msg::AddLayer{});
    DocumentTab& tab = app.active_tab();
    const std::size_t entries = tab.history_names.size();
    app.update(msg::FlattenImage{});
    ASSERT_EQ(tab.layer_rows.size(), 1u);
    EXPECT_EQ(tab.layer_rows[0].name, "Background");
    // The earlier steps stay in the list and flattening adds its own at the end.
    ASSERT_EQ(tab.history_names.size(), entries + 1);
    EXPECT_EQ(tab.history_names.back().second, "Flatten Image");
}

TEST(LayerCommands, LockRecordsNoHistoryAndRefreshesOnlyTheRows) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    app.update(msg::AddLayer{});
    const std::uint64_t id = tab.layer_rows.back().id;
    // The cursor is taken after the layer was added, so any step recorded by the lock would move
    // it.
    const auto cursor = tab.engine.document.history.cursor();
    EXPECT_TRUE(app.update(msg::ToggleLayerLock{id}).is_none());
    EXPECT_TRUE(layer(app, id).locked);
    // The lock must reach the stored record, checked above, as well as the row the panel draws.
    EXPECT_TRUE(tab.layer_rows.back().locked);
    EXPECT_EQ(tab.engine.document.history.cursor(), cursor);
    // The add is still the only step: locking cannot be undone through the history.
    EXPECT_EQ(history(app), (std::vector<std::string>{"Add Layer: Layer 2"}));
    app.update(msg::ToggleLayerLock{id});
    EXPECT_FALSE(layer(app, id).locked);
    // A missing layer: nothing to change.
    EXPECT_TRUE(app.update(msg::ToggleLayerLock{999}).is_none());
}

TEST(LayerCommands, TreeMovesGroupsAndCollapse) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    app.update(msg::AddLayer{});
    // Rows run from the bottom layer up, so index 0 is the lowest.
    const std::uint64_t bottom = tab.layer_rows.at(0).id, top = tab.layer_rows.at(1).id;

    // The top layer cannot move up: unchanged, no task, still saved.
    tab.mark_saved();
    EXPECT_TRUE(app.update(msg::MoveLayerUp{top}).is_none());
    EXPECT_FALSE(tab.unsaved());
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::MoveLayerDown{top}); }));
    // One move down swaps the two, which puts the former top layer at index 0 for the rest of this
    // test.
    EXPECT_EQ(tab.layer_rows.at(0).id, top);
    EXPECT_EQ(history(app).back(), "Move Layer Down");

    // A refusal is logged with the engine's text and said in the window.
    mesk::log::Capture capture;
    // The bottom layer is a plain layer, so there is no group to dissolve and the engine refuses.
    EXPECT_TRUE(app.update(msg::UngroupGroup{bottom}).is_none());
    bool logged = false;
    // The log line starts with the engine call and its argument; the reason after "rejected: " is
    // left open here and checked in the status text below.
    for (const auto& r : capture.records()) logged = logged || r.message.starts_with("ungroup_group(" + std::to_string(bottom) + ") rejected: ");
    EXPECT_TRUE(logged);
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "Ungroup Group was refused: layer " + std::to_string(bottom) + " is not a group");
    EXPECT_TRUE(app.status_message->warning);
    app.status_message.reset();

    // Grouping makes the group active and names it from the record count.
    app.layer_context_menu = LayerContextMenu{bottom, 0, 0, LayerEditTarget::Pixels};
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::GroupLayer{bottom}); }));
    EXPECT_FALSE(app.layer_context_menu);
    const auto& group = tab.layer_rows.back();
    // Two layers plus one give the 3, the same counting as for new layers.
    EXPECT_EQ(group.name, "Group 3");
    EXPECT_EQ(active_id(app), group.id);
    // The id is copied because `group` refers into layer_rows, and the updates below may rebuild
    // those rows.
    const std::uint64_t group_id = group.id;

    // Collapse ends without a task and without recompositing.
    tab.composite_marked = false;
    EXPECT_TRUE(app.update(msg::ToggleLayerCollapsed{group_id}).is_none());
    EXPECT_TRUE(tab.layer_rows.back().collapsed);

    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::RemoveLayerFromGroup{bottom}); }));
    // Without a parent the layer stands at the top level of the tree again.
    EXPECT_FALSE(tab.engine.document.layer_info(bottom)->parent_id);

    // Layers that no longer form a tree refuse every move, each with a word.
    tab.engine.document.layers.at(0).parent_id = 424242;
    // The elements of a braced list are const, so the loop takes each message as a copy, which can
    // then be moved into update.
    for (ui::Msg m : {ui::Msg(msg::MoveLayerUp{bottom}), ui::Msg(msg::MoveLayerDown{bottom}),
                      ui::Msg(msg::GroupLayer{bottom})}) {
        // Cleared each time, so that a text left by the message before cannot pass for this one's.
        app.status_message.reset();
        app.update(std::move(m));
        ASSERT_TRUE(app.status_message);
        // The expected id is that of the layer with the missing parent, read from the record and
        // not from the message that was sent.
        EXPECT_TRUE(app.status_message->text.ends_with(" was refused: layer " +
                                                       std::to_string(tab.engine.document.layers.at(0).id) +
                                                       " references missing parent 424242"))
            << app.status_message->text;
    }
    // The tree is mended first, so the refusal below comes from the unknown id and not from the
    // missing parent.
    tab.engine.document.layers.at(0).parent_id.reset();

    // A stale id leaves an open menu open.
    app.layer_context_menu = LayerContextMenu{bottom, 0, 0, LayerEditTarget::Pixels};
    EXPECT_TRUE(app.update(msg::GroupLayer{424242}).is_none());
    EXPECT_TRUE(app.layer_context_menu);
}

TEST(LayerMasks, MaskStepsKeepEveryPixelAcrossUndoAndRedo) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    app.update(msg::AddLayer{});
    const std::uint64_t bottom = tab.layer_rows.at(0).id;
    auto& pixels = tab.engine.document.layers.at(0).pixels;
    // The bytes wrap at 256: index 37 gives 259, stored as 3. A varied pattern, unlike a plain
    // fill, shows bytes that were moved or altered, and colour under low alpha is covered too.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 7);
    // `auto` drops the reference, so this is a copy that later steps cannot change.
    const auto before = pixels;

    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::AddLayerMask{bottom}); }));
    // The layer added above was active until now; masking the bottom one makes that active and
    // turns mask editing on.
    EXPECT_EQ(active_id(app), bottom);
    EXPECT_TRUE(tab.engine.editing_mask());
    EXPECT_EQ(history(app).back(), "Add Layer Mask");
    EXPECT_TRUE(tab.mask_thumbnails.contains(bottom));
    EXPECT_EQ(layer(app, bottom).pixels, before);
    app.update(msg::Undo{});
    EXPECT_EQ(layer(app, bottom).pixels, before);
    app.update(msg::Redo{});
    EXPECT_EQ(layer(app, bottom).pixels, before);

    // Toggle: the mask goes ("Remove Layer Mask"), then comes back all 255.
    app.update(msg::ToggleLayerMask{bottom});
    EXPECT_EQ(history(app).back(), "Remove Layer Mask");
    EXPECT_FALSE(layer(app, bottom).mask);
    EXPECT_FALSE(tab.engine.editing_mask());
    // The thumbnails are kept by layer id, and the entry has to go with the mask or the panel
    // would still have a picture for it.
    EXPECT_FALSE(tab.mask_thumbnails.contains(bottom));
    app.update(msg::ToggleLayerMask{bottom});
    EXPECT_EQ(history(app).back(), "Add Layer Mask");
    // Asserted, as the check below reads through the optional mask.
    ASSERT_TRUE(layer(app, bottom).mask);
    EXPECT_TRUE(std::ranges::all_of(*layer(app, bottom).mask, [](std::uint8_t v) { return v == 255; }));
}

// Every mask step's history entry holds the layer's whole mask on both
// sides: undo gives back the mask as it was (or none, and mask editing
// ends), redo the mask the step made; the pixels never change.
TEST(LayerMasks, UndoAndRedoOfEachMaskStepRestoreTheMask) {
    using mesk::document::MaskState;
    // painted_mask_first says whether the layer starts with a mask, so that undo is tried both
    // towards a mask and towards none.
    struct Step {
        const char* what;
        bool painted_mask_first;
        std::function<void(App&, std::uint64_t)> run;
    };
    // A rectangle is dragged from 3, 4 to 20, 12, ended, and then turned into the mask. The
    // message carries no id, so the lambda leaves its second parameter unnamed and takes it only
    // to fit Step::run.
    const auto selection_to_mask = [](App& app, std::uint64_t) {
        app.update(msg::SelectRectStart{3, 4});
        app.update(msg::SelectRectDrag{20, 12});
        app.update(msg::SelectRectEnd{});
        app.update(msg::SelectionToLayerMask{});
    };
    const Step steps[] = {
        {"Add", false, [](App& app, std::uint64_t id) { app.update(msg::AddLayerMask{id}); }},
        {"Remove", true, [](App& app, std::uint64_t id) { app.update(msg::RemoveLayerMask{id}); }},
        {"Toggle off", true, [](App& app, std::uint64_t id) { app.update(msg::ToggleLayerMask{id}); }},
        {"Toggle on", false, [](App& app, std::uint64_t id) { app.update(msg::ToggleLayerMask{id}); }},
        {"Selection to mask, no mask before", false, selection_to_mask},
        {"Selection to mask over a painted mask", true, selection_to_mask},
    };
    for (const Step& step : steps) {
        App app = test::app_with_canvas(40, 30);
        DocumentTab& tab = app.active_tab();
        const std::uint64_t id = tab.engine.document.layers.at(0).id;
        if (step.painted_mask_first) {
            // One byte for each pixel of the 40 by 30 canvas, 1200 in all.
            std::vector<std::uint8_t> painted(40 * 30);
            // The pattern wraps at 256, so index 20 gives 260, stored as 4. A mask rebuilt as all
            // 255 could not pass for it.
            for (std::size_t i = 0; i < painted.size(); ++i) painted[i] = std::uint8_t(i * 13);
            // The bounds list 30 before 40, the reverse of the order used for the canvas above;
            // swapped, they would not describe the canvas.
            tab.engine.set_layer_mask(id, painted, mesk::protocol::MaskBounds{0, 0, 30, 40});
            tab.engine.document.layers[0].mask_default_color = 7;
        }
        // Inside this loop the name hides the helper function layer(). The checks after the step
        // read layers.at(0) anew rather than through this reference.
        const auto& layer = tab.engine.document.layers.at(0);
        const MaskState before = MaskState::of(layer);
        const auto pixels = layer.pixels;
        const std::size_t entries = tab.engine.document.history.size();
        step.run(app, id);
        const MaskState after = MaskState::of(tab.engine.document.layers.at(0));
        // The step must have done something, or the undo and redo checks below would pass on a
        // mask that never changed.
        EXPECT_NE(after, before) << step.what;
        EXPECT_EQ(tab.engine.document.history.size(), entries + 1) << step.what;

        app.update(msg::Undo{});
        EXPECT_EQ(MaskState::of(tab.engine.document.layers.at(0)), before) << step.what;
        // Applies only to steps that began without a mask: undo then leaves nothing to edit, and
        // strokes must go to the pixels again.
        if (!before.mask) EXPECT_FALSE(tab.engine.editing_mask()) << step.what << ": the next stroke paints pixels";
        // The thumbnail is there exactly when the mask is, so undo has to refresh the panel's
        // pictures too.
        EXPECT_EQ(tab.mask_thumbnails.contains(id), before.mask.has_value()) << step.what;
        app.update(msg::Redo{});
        EXPECT_EQ(MaskState::of(tab.engine.document.layers.at(0)), after) << step.what;
        EXPECT_EQ(tab.engine.document.layers.at(0).pixels, pixels) << step.what;
    }
}

// A mask step right after a mask stroke whose record is not taken yet: the
// stroke is its own step before the mask step, and undoing the mask step
// gives back the mask with the stroke in it.
TEST(LayerMasks, AMaskStepRightAfterAStrokeKeepsTheStroke) {
    const std::pair<const char*, std::function<void(App&, std::uint64_t)>> steps[] = {
        {"Remove", [](App& app, std::uint64_t id) { app.update(msg::RemoveLayerMask{id}); }},
        {"Toggle off", [](App& app, std::uint64_t id) { app.update(msg::ToggleLayerMask{id}); }},
    };
    for (const auto& [what, run] : steps) {
        SCOPED_TRACE(what);
        App app = test::app_with_canvas(40, 30);
        DocumentTab& tab = app.active_tab();
        const std::uint64_t id = tab.engine.document.layers.at(0).id;
        // A new mask is 255 throughout, which lets `painted` below tell a stroke by any other
        // value.
        app.update(msg::AddLayerMask{id});
        app.update(msg::SelectTool{test::Tool{test::ToolKind::Brush}});
        test::press(app, 5, 5);
        test::drag(app, 30, 20);
        // Finished strokes are not polled here, unlike in the tests further down: the mask step
        // has to arrive while the stroke's record is still waiting.
        app.update(msg::CanvasReleased{});
        run(app, id);
        // Toggling an existing mask off records the same step name as removing it, so one check
        // serves both cases.
        EXPECT_EQ(history(app).back(), "Remove Layer Mask");
        // False means either no mask or a mask without a stroke. That is why the mask's presence
        // is asserted separately after the second undo.
        const auto painted = [&] {
            const auto& mask = tab.engine.document.layers.at(0).mask;
            return mask && std::ranges::any_of(*mask, [](std::uint8_t v) { return v != 255; });
        };
        app.update(msg::Undo{});
        EXPECT_TRUE(painted()) << "the mask came back without the stroke";
        // The first undo took back the removal and this one takes back the stroke; the step that
        // added the mask is still in place, so an unpainted mask remains.
        app.update(msg::Undo{});
        ASSERT_TRUE(tab.engine.document.layers.at(0).mask);
        EXPECT_FALSE(painted()) << "the stroke is a step of its own";
    }
}

// A mask being edited, then a new layer: the next stroke paints the new
// layer's pixels, as on any layer without a mask; none is made for it.
TEST(LayerMasks, ANewLayerAfterAMaskEditTakesTheStrokeOnItsPixels) {
    App app = test::app_with_canvas(40, 30);
    DocumentTab& tab = app.active_tab();
    app.update(msg::AddLayerMask{tab.engine.document.layers.at(0).id});
    // Asserted first, since without a mask being edited the new layer would have nothing to end.
    ASSERT_TRUE(tab.engine.editing_mask());
    app.update(msg::AddLayer{});
    EXPECT_FALSE(tab.engine.editing_mask());
    app.update(msg::SelectTool{test::Tool{test::ToolKind::Brush}});
    test::press(app, 5, 5);
    test::drag(app, 30, 20);
    app.update(msg::CanvasReleased{});
    while (tab.engine.has_finished_strokes()) app.update(msg::PollFinishedStrokes{});
    // Read after the polling loop, when the stroke has been taken into the document; index 1 is
    // the new layer above the masked one.
    const auto& added = tab.engine.document.layers.at(1);
    EXPECT_FALSE(added.mask);
    // A byte other than 0 shows that the stroke landed in this layer's pixels and not in a mask.
    EXPECT_TRUE(std::ranges::any_of(added.pixels, [](std::uint8_t v) { return v != 0; }));
    // Compared by its start, so whatever follows in the step's name does not matter.
    EXPECT_TRUE(tab.engine.document.history.names().back().starts_with("Brush Stroke"));
}

// A step that leaves the active layer without a mask (Flatten, Merge Down of
// a masked layer) ends mask editing: the next fill or stroke changes the
// pixels, as on any layer without a mask, and its undo gives back exactly
// the layer the step left, with no mask made for it.
TEST(LayerMasks, AStepThatLeavesTheActiveLayerMasklessEndsMaskEditing) {
    // The messages are const and each is sent once for every tool, so update gets a copy every
    // time.
    const std::pair<const char*, ui::Msg> steps[] = {{"Flatten", msg::FlattenImage{}}, {"Merge Down", msg::MergeDown{}}};
    for (const auto& [what, step] : steps) {
        // A fill and a stroke both have to choose between mask and pixels, so both are tried after
        // each step.
        for (const test::ToolKind tool : {test::ToolKind::FloodFill, test::ToolKind::Brush}) {
            SCOPED_TRACE(std::string(what) + (tool == test::ToolKind::Brush ? ", stroke" : ", fill"));
            App app = test::app_with_canvas(40, 30);
            DocumentTab& tab = app.active_tab();
            app.update(msg::AddLayer{});
            const auto& doc = tab.engine.document;
            app.update(msg::AddLayerMask{doc.layers.at(0).id});
            // The second mask goes on the upper layer, which leaves that one active with its mask
            // being edited when the step runs.
            app.update(msg::AddLayerMask{doc.layers.at(1).id});
            ASSERT_TRUE(tab.engine.editing_mask());
            app.update(step);
            // These are the conditions of the test: one layer is left and it has no mask. Without
            // them the checks below would say nothing about mask editing.
            ASSERT_EQ(doc.layers.size(), 1u);
            ASSERT_FALSE(doc.layers.at(0).mask);
            EXPECT_FALSE(tab.engine.editing_mask());
            // A copy taken after the step and before the tool, the exact state that undo must give
            // back.
            const auto left = doc.layers.at(0).pixels;

            app.update(msg::SelectTool{test::Tool{tool}});
            // Both tools get the same press, drag and release. The polling that follows runs for
            // both and ends at once when no stroke is waiting.
            test::press(app, 5, 5);
            test::drag(app, 30, 20);
            app.update(msg::CanvasReleased{});
            while (tab.engine.has_finished_strokes()) app.update(msg::PollFinishedStrokes{});
            EXPECT_FALSE(doc.layers.at(0).mask);
            // Comparing inside EXPECT_TRUE makes a failure print the short text and not the
            // contents of the buffers.
            EXPECT_TRUE(doc.layers.at(0).pixels != left) << "the pixels were not changed";

            app.update(msg::Undo{});
            EXPECT_FALSE(doc.layers.at(0).mask) << "the undo left a mask the layer never had";
            // The undo takes back the fill or stroke alone; the flattened or merged layer stays as
            // it was.
            EXPECT_TRUE(doc.layers.at(0).pixels == left) << "the undo did not give back the pixels";
        }
    }
}

TEST(LayerMasks, RemovingAnotherLayersMaskMakesItActive) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    app.update(msg::AddLayer{});
    const std::uint64_t bottom = tab.layer_rows.at(0).id, top = tab.layer_rows.at(1).id;
    app.update(msg::AddLayerMask{bottom});
    // Choosing the top layer moves the active layer away from the masked one, so the check below
    // can see it come back.
    app.update(msg::LayerTargetSelect{top, LayerEditTarget::Pixels});
    // The menu is opened by hand on the mask of the bottom layer, to show that removing the mask
    // closes it.
    app.layer_context_menu = LayerContextMenu{bottom, 0, 0, LayerEditTarget::Mask};
    app.update(msg::RemoveLayerMask{bottom});
    EXPECT_EQ(active_id(app), bottom);
    EXPECT_FALSE(tab.engine.editing_mask());
    EXPECT_FALSE(app.layer_context_menu);
    EXPECT_EQ(history(app).back(), "Remove Layer Mask");
}

TEST(LayerMasks, AnIdThatNamesNoLayerChangesAndRecordsNothing) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    app.update(msg::AddLayer{});
    // The cursor and the active layer are both noted, because the mask messages normally change
    // both.
    const auto cursor = tab.engine.document.history.cursor();
    const auto active = active_id(app);
    for (ui::Msg m : {ui::Msg(msg::AddLayerMask{777}), ui::Msg(msg::RemoveLayerMask{777}), ui::Msg(msg::ToggleLayerMask{777})})
        EXPECT_TRUE(app.update(std::move(m)).is_none());
    EXPECT_EQ(tab.engine.document.history.cursor(), cursor);
    EXPECT_EQ(active_id(app), active);
}

TEST(LayerContextMenu, OpensOnAnExistingTargetAndLogsStaleOnes) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    app.update(msg::AddLayer{});
    const std::uint64_t bottom = tab.layer_rows.at(0).id;
    // Set beforehand so that opening the menu on the pixels has something to turn off.
    tab.engine.set_editing_mask(true);
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::OpenLayerContextMenu{bottom, 30, 40, LayerEditTarget::Pixels}); }));
    // Opening the menu also chooses its layer: the added one was active before.
    EXPECT_EQ(active_id(app), bottom);
    EXPECT_FALSE(tab.engine.editing_mask());
    ASSERT_TRUE(app.layer_context_menu);
    EXPECT_EQ(app.layer_context_menu->x, 30);
    EXPECT_EQ(app.layer_context_menu->target, LayerEditTarget::Pixels);

    mesk::log::Capture capture;
    // The layer exists but has no mask, so a menu for its mask has no target. The menu opened
    // above is closed by this as well, as the check after the log shows.
    EXPECT_TRUE(app.update(msg::OpenLayerContextMenu{bottom, 1, 1, LayerEditTarget::Mask}).is_none());
    EXPECT_TRUE(capture.contains("Layer context target is stale: id=" + std::to_string(bottom) + " target=Mask"));
    EXPECT_FALSE(app.layer_context_menu);
    // Here the layer itself is missing, and the log names the id and the target that were asked
    // for.
    EXPECT_TRUE(app.update(msg::OpenLayerContextMenu{555, 1, 1, LayerEditTarget::Pixels}).is_none());
    EXPECT_TRUE(capture.contains("Layer context target is stale: id=555 target=Pixels"));

    // A click outside closes the menu and the adjustment picker with it.
    app.layer_context_menu = LayerContextMenu{bottom, 0, 0, LayerEditTarget::Pixels};
    app.adjustment_picker_target = bottom;
    app.update(msg::CloseLayerContextMenu{});
    EXPECT_FALSE(app.layer_context_menu);
    EXPECT_FALSE(app.adjustment_picker_target);

    // The picker is opened again to show that starting a rename closes it too, so the two are not
    // open together.
    app.adjustment_picker_target = bottom;
    app.update(msg::LayerRenameStart{bottom});
    EXPECT_FALSE(app.adjustment_picker_target);
    EXPECT_TRUE(app.layer_rename);
}

// A live filter preview ends with any choice of edit target: the previewed
// layer gets its own pixels back, untouched by the stash later, and the
// chosen filter is dropped.
TEST(LayerTargetSelect, EndsALiveFilterPreview) {
    using namespace mesk::ordra_gui::test;
    // Choosing the previewed layer again must end the preview just as choosing another one does.
    for (const bool same_layer : {false, true}) {
        SCOPED_TRACE(same_layer ? "same layer" : "other layer");
        App app = app_with_canvas(16, 8);
        DocumentTab& tab = app.active_tab();
        // A copy of the pixels before any filter, compared with at the end.
        const Pixels original = layer_pixels(app);
        const std::uint64_t base = tab.engine.document.layers.at(0).id;
        app.update(msg::AddLayer{});
        // The new layer became active when it was added, so the base layer is chosen again before
        // the filter starts.
        app.update(msg::LayerTargetSelect{base, LayerEditTarget::Pixels});
        app.update(msg::SelectFilter{FilterDialogKind::BoxBlur});
        app.update(msg::SetFilterParam{"radius", std::make_shared<const nlohmann::json>(3)});
        app.update(msg::SetFilterPreview{true});
        // The preview writes into the layer's own pixels. If it had changed nothing, finding the
        // original below would prove nothing.
        ASSERT_NE(layer_pixels(app), original);

        const std::uint64_t target = same_layer ? base : tab.engine.document.layers.at(1).id;
        EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::LayerTargetSelect{target, LayerEditTarget::Pixels}); }));
        EXPECT_EQ(layer_pixels(app), original);
        // With the stash gone, no later step can write these old pixels over newer ones.
        EXPECT_FALSE(app.layer_preview_stash);
        EXPECT_FALSE(app.filter_preview_on);
        EXPECT_EQ(app.selected_filter, FilterDialogKind::None);
        // Having no parameters and having an empty set both count as dropped.
        EXPECT_FALSE(app.filter_params && !app.filter_params->empty());
        EXPECT_EQ(active_id(app), target);
    }
}

// The vector-shape selection belongs to its layer: choosing another layer
// drops it, choosing the same one again (here its mask) keeps it.
TEST(LayerTargetSelect, AnotherLayerDropsTheShapeSelection) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    app.update(msg::AddLayer{});
    const std::uint64_t bottom = tab.layer_rows.at(0).id, top = tab.layer_rows.at(1).id;
    app.update(msg::AddLayerMask{top});
    // Sets by hand what a chosen shape leaves behind: four values in the tab and, in the app, the
    // edit snapshot that names its tab and layer. Values other than the defaults make a missed
    // reset visible.
    auto pick_shape = [&] {
        tab.selected_shape = 2;
        tab.shape_cycle_index = 3;
        tab.shape_handle = mesk::protocol::TransformHandle::TopLeft;
        tab.floating_shape = mesk::protocol::VectorShape{};
        app.shape_edit_snapshot = state::ShapeEditSnapshot{tab.serial, top, std::vector<mesk::protocol::VectorShape>(1)};
    };
    pick_shape();
    // The same layer, but its mask: only the edit target changes, so the shape stays chosen.
    app.update(msg::LayerTargetSelect{top, LayerEditTarget::Mask});
    EXPECT_TRUE(tab.engine.editing_mask());
    EXPECT_EQ(tab.selected_shape, 2u);
    EXPECT_TRUE(app.shape_edit_snapshot);

    // Another layer drops all five values together; one left over would point at a shape of the
    // layer left behind.
    app.update(msg::LayerTargetSelect{bottom, LayerEditTarget::Pixels});
    EXPECT_EQ(active_id(app), bottom);
    EXPECT_FALSE(tab.engine.editing_mask());
    EXPECT_FALSE(tab.selected_shape);
    EXPECT_EQ(tab.shape_cycle_index, 0u);
    EXPECT_EQ(tab.shape_handle, mesk::protocol::TransformHandle::None);
    EXPECT_FALSE(tab.floating_shape);
    EXPECT_FALSE(app.shape_edit_snapshot);
}

TEST(LayerRename, TrimsKeepsBlankNamesAndWarnsForDeletedLayers) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    const std::uint64_t id = tab.layer_rows.at(0).id;
    // Typing without an open rename is ignored and does not open one.
    app.update(msg::LayerRenameInput{"ignored"});
    EXPECT_FALSE(app.layer_rename);

    app.update(msg::LayerRenameStart{id});
    ASSERT_TRUE(app.layer_rename);
    EXPECT_EQ(app.layer_rename->text, "Background");
    // A name of blanks alone is refused at the confirm. Nothing is renamed, and the text stays as
    // typed, not trimmed.
    app.update(msg::LayerRenameInput{" \t "});
    EXPECT_TRUE(app.update(msg::LayerRenameConfirm{}).is_none());
    ASSERT_TRUE(app.layer_rename);  // the dialog stays, with its text
    EXPECT_EQ(app.layer_rename->text, " \t ");
    EXPECT_EQ(tab.layer_rows.at(0).name, "Background");

    const auto cursor = tab.engine.document.history.cursor();
    // The first character is U+3000, a space outside ASCII, so trimming has to know more than
    // blanks, tabs and line breaks. What is left is "Sky".
    app.update(msg::LayerRenameInput{"\u3000 Sky \n"});
    app.update(msg::LayerRenameConfirm{});
    EXPECT_FALSE(app.layer_rename);
    EXPECT_EQ(tab.layer_rows.at(0).name, "Sky");
    EXPECT_TRUE(tab.unsaved());
    // The name is stored with the layer: one entry, which undo takes back.
    EXPECT_EQ(tab.engine.document.history.cursor(), cursor + 1);
    app.update(msg::Undo{});
    EXPECT_EQ(tab.engine.document.layers.at(0).name, "Background");
    app.update(msg::Redo{});
    EXPECT_EQ(tab.engine.document.layers.at(0).name, "Sky");

    mesk::log::Capture capture;
    // A rename of an existing layer is opened first. The start with a missing id then closes it
    // rather than leaving it open for the old layer.
    app.update(msg::LayerRenameStart{id});
    app.update(msg::LayerRenameStart{4040});
    EXPECT_FALSE(app.layer_rename);
    EXPECT_TRUE(capture.contains("LayerRenameStart(4040): layer no longer exists"));

    app.update(msg::AddLayer{});
    const std::uint64_t doomed = tab.layer_rows.back().id;
    app.update(msg::LayerRenameStart{doomed});
    // The layer goes while its rename is open. The confirm finds no layer, logs it and closes the
    // rename, unlike the confirm of a blank name.
    app.update(msg::DeleteLayer{doomed});
    app.update(msg::LayerRenameInput{"Gone"});
    EXPECT_TRUE(app.update(msg::LayerRenameConfirm{}).is_none());
    EXPECT_FALSE(app.layer_rename);
    EXPECT_TRUE(capture.contains("LayerRenameConfirm(" + std::to_string(doomed) + "): layer no longer exists"));
}

TEST(LayerRename, KeepsItsDocumentAcrossASwitchAndEndsWithIt) {
    App app = boot();
    const std::uint64_t id = app.active_tab().layer_rows.at(0).id;
    auto engine = mesk::engine_api::Engine::create("Other", 64, 64, true);
    ASSERT_TRUE(engine);
    // Adding to the vector may move the tabs it holds, so this test goes through app.documents
    // each time and keeps no DocumentTab reference.
    app.documents.push_back(DocumentTab::from_document(std::move(*engine), "Other", std::nullopt, false));
    // The tab was added without a message, so its rows are refreshed by hand before the first one
    // is read below.
    app.documents[1].panel_cache_refresh();
    // A fresh document's first layer may carry the same id as the first document's.
    const std::uint64_t other_id = app.documents[1].layer_rows.at(0).id;

    app.update(msg::LayerRenameStart{id});
    // The switch comes between start and confirm. Looked up by id in the active document, the
    // rename could hit a layer of the wrong one.
    app.active_document = 1;
    app.update(msg::LayerRenameInput{"Renamed"});
    app.update(msg::LayerRenameConfirm{});
    // The name goes to the document in which the rename was started, and that one alone becomes
    // unsaved.
    EXPECT_EQ(app.documents[0].layer_rows.at(0).name, "Renamed");
    EXPECT_TRUE(app.documents[0].unsaved());
    EXPECT_EQ(app.documents[1].engine.document.layer_info(other_id)->name, "Background");
    EXPECT_FALSE(app.documents[1].unsaved());

    // Its document closed: the confirm renames nothing anywhere.
    app.active_document = 0;
    app.update(msg::LayerRenameStart{id});
    // Erasing the first tab moves the other one to index 0, so from here on documents[0] is
    // "Other".
    app.documents.erase(app.documents.begin());
    app.active_document = 0;
    app.update(msg::LayerRenameInput{"Elsewhere"});
    EXPECT_TRUE(app.update(msg::LayerRenameConfirm{}).is_none());
    EXPECT_FALSE(app.layer_rename);
    // The remaining layer may have the very id of the rename, yet it keeps its name because its
    // document is another one.
    EXPECT_EQ(app.documents[0].engine.document.layer_info(other_id)->name, "Background");
}

TEST(HistoryJump, MovesTheDocumentToThePressedStep) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    app.update(msg::AddLayer{});
    app.update(msg::AddLayer{});
    app.update(msg::AddLayer{});
    // Three steps, numbered 0 to 2, on top of the one layer the document began with.
    ASSERT_EQ(tab.history_names.size(), 3u);
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::JumpToHistory{0}); }));
    EXPECT_EQ(tab.history_cursor_seen, 0);
    // Step 0 is the state after the first add, not before it: 1 + 1 = 2 layers.
    EXPECT_EQ(tab.layer_rows.size(), 2u);
    // Jumping back kept the later steps, so a jump forward reaches them again: 1 + 3 = 4 layers.
    app.update(msg::JumpToHistory{2});
    EXPECT_EQ(tab.history_cursor_seen, 2);
    EXPECT_EQ(tab.layer_rows.size(), 4u);
    app.update(msg::JumpToHistory{2});  // the current step again: nothing moves
    EXPECT_EQ(tab.layer_rows.size(), 4u);
}

}  // namespace
