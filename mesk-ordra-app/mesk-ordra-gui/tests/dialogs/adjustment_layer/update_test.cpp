// The adjustment-layer messages driven through App::update.
#include "dispatch_fixture.hpp"

#include <mesk/protocol/layer_id.hpp>

#include "dialogs/adjustment_layer/session.hpp"
#include "rendered_now.hpp"

#include <algorithm>

using namespace mesk::ordra_gui;
namespace pa = mesk::protocol::adjustment;
using mesk::protocol::Adjustment;

namespace {

// Reads the entry at index 0, which stays the canvas's own layer while tests add layers above it.
// at() throws if the document has no layers.
std::uint64_t base_layer(App& app) { return app.active_tab().engine.document.layers.at(0).id; }

// Adds an adjustment layer of `kind` above the only layer, through the picker.
std::uint64_t add_adjustment(App& app, std::uint8_t kind) {
    // The picker has to come first, because it records the target layer that AddAdjustmentLayer
    // needs; without a target nothing is added.
    app.update(msg::OpenAdjustmentPicker{base_layer(app)});
    app.update(msg::AddAdjustmentLayer{kind});
    EXPECT_TRUE(app.adjustment_session);
    // Falls back to id 0 when no session opened, so the test reports a failure instead of reading
    // an empty session.
    return app.adjustment_session ? app.adjustment_session->layer_id : 0;
}

// Returns a copy, so a value taken before an edit can be compared with the one after it. The layer
// must have an adjustment, since the result of the lookup is dereferenced unchecked.
Adjustment stored(App& app, std::uint64_t id) { return *app.active_tab().engine.layer_adjustment(id); }


// Copies the names out, so a list taken earlier stays as it was while the history changes.
std::vector<std::string> history_names(App& app) {
    std::vector<std::string> out;
    const auto& h = app.active_tab().engine.document.history;
    for (std::size_t i = 0; i < h.size(); ++i) out.push_back(h.entry(i).name());
    return out;
}

// Sets the flag directly on the layer, which sends no message and so cannot itself end a session
// or touch the dialog. An id that is not found locks nothing.
void lock(App& app, std::uint64_t id) {
    for (auto& l : app.active_tab().engine.document.layers)
        if (l.id == id) l.locked = true;
}

}  // namespace

TEST(AdjustmentMessages, AddingOpensTheEditorOnANewActiveLayerThatApplyRecords) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t id = add_adjustment(app, 1);
    auto& doc = app.active_tab().engine.document;
    EXPECT_EQ(doc.active_layer_id(), id);
    EXPECT_EQ(doc.layer_info(id)->name, "Curves");
    // The defaults are already on the layer while the dialog is open; Apply adds the history
    // entry, not the adjustment.
    EXPECT_EQ(stored(app, id), adjustment_session::default_adjustment(1));
    EXPECT_EQ(app.open_dialog, DialogKind::AdjustmentLayer);
    // The target is used up by the add, so a second AddAdjustmentLayer would need the picker
    // again.
    EXPECT_FALSE(app.adjustment_picker_target);
    EXPECT_EQ(app.adjustment_session->curve_points.size(), 17u);
    app.update(msg::ApplyAdjustmentEdit{});
    EXPECT_TRUE(app.active_tab().unsaved());
    EXPECT_EQ(history_names(app).back(), "Add Adjustment Layer: Curves");
}

TEST(AdjustmentMessages, StaleOrMissingTargetsAddNothing) {
    App app = test::app_with_canvas(8, 8);
    const std::size_t layers = app.active_tab().engine.document.layers.size();
    app.update(msg::AddAdjustmentLayer{0});  // no picker open
    app.update(msg::OpenAdjustmentPicker{999});
    EXPECT_FALSE(app.adjustment_picker_target);
    const std::string gone = "The adjustment layer was not added: its layer no longer exists";
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, gone);
    // Cleared so that the same text further down must come from the second case.
    app.status_message.reset();
    const std::uint64_t extra = app.active_tab().engine.add_layer("Extra");
    app.update(msg::OpenAdjustmentPicker{extra});
    EXPECT_EQ(app.adjustment_picker_target, extra);
    // The target disappears between opening the picker and choosing a kind, so the add has to look
    // the layer up again instead of trusting the stored id.
    app.active_tab().engine.delete_layer(extra);
    app.update(msg::AddAdjustmentLayer{0});
    EXPECT_FALSE(app.adjustment_picker_target);
    EXPECT_FALSE(app.adjustment_session);
    // The extra layer was added and deleted, so an unchanged count means that no adjustment layer
    // was left behind.
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers);
    EXPECT_EQ(app.open_dialog, DialogKind::None);
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, gone);

    // A document whose ids reach the top of the range has none to give: no
    // dialog opens over a layer that was never added.
    app.status_message.reset();
    auto& doc = app.active_tab().engine.document;
    // The highest id in use is now one below the exhausted mark, which leaves no id for a new
    // layer.
    doc.layers.at(0).id = mesk::protocol::kLayerIdExhausted - 1;
    app.update(msg::OpenAdjustmentPicker{doc.layers.at(0).id});
    // The target exists this time, so the refusal comes from the missing id and carries its own
    // text.
    app.update(msg::AddAdjustmentLayer{1});
    EXPECT_FALSE(app.adjustment_session);
    EXPECT_EQ(app.open_dialog, DialogKind::None);
    EXPECT_EQ(doc.layers.size(), layers);
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "The adjustment layer was not added: the document has no layer id left to give");
}

TEST(AdjustmentMessages, HueSaturationValuesAreClampedAndWrittenAtOnce) {
    App app = test::app_with_canvas(8, 8);
    // Counted before the layer is added, so the check at the end also covers the add itself.
    const auto entries = history_names(app).size();
    const std::uint64_t id = add_adjustment(app, 0);
    struct Case {
        mesk::ui::Msg message;
        pa::HueSaturation expected;
    };
    // The cases build on each other: each message changes one value and the earlier clamped ones
    // stay. Hue 250 stops at 180, and saturation 101 stops at 100.
    const std::vector<Case> cases = {
        {msg::SetAdjustmentHue{250}, {180, 0, 0}},
        {msg::SetAdjustmentHue{-250}, {-180, 0, 0}},
        {msg::SetAdjustmentSaturation{101}, {-180, 100, 0}},
        {msg::SetAdjustmentLightness{-300}, {-180, 100, -100}},
    };
    for (const Case& c : cases) {
        // Each change has to redraw the canvas as well as store the value, because the dialog
        // shows its effect while open.
        EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(c.message); }));
        EXPECT_EQ(stored(app, id), Adjustment(c.expected));
    }
    // The canvas previews each value; the history waits for Apply.
    EXPECT_EQ(history_names(app).size(), entries);
}

TEST(AdjustmentMessages, BrightnessContrastClampAndOtherKindsOnlyPush) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t bc = add_adjustment(app, 3);
    app.update(msg::SetAdjustmentBrightness{150.0f});
    app.update(msg::SetAdjustmentContrast{-20.5f});
    // Brightness 150 is cut to 100, while -20.5 is in range and keeps its fraction.
    EXPECT_EQ(stored(app, bc), Adjustment(pa::BrightnessContrast{100.0f, -20.5f}));
    // A hue message on this kind writes nothing but still pushes and renders.
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::SetAdjustmentHue{10}); }));
    EXPECT_EQ(stored(app, bc), Adjustment(pa::BrightnessContrast{100.0f, -20.5f}));
}

TEST(AdjustmentMessages, CurveEditsReachTheLayerOnlyWithTheCommit) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t id = add_adjustment(app, 1);
    const std::size_t entries = history_names(app).size();
    // Point 8 of the 17 samples sits at x 127, from 8 * 255 / 16 = 127.5 rounded down.
    app.update(msg::MoveCurvePoint{8, 200.0f});
    // Both coordinates are clamped on entry, so (300, -5) becomes (255, 0).
    app.update(msg::AddCurvePoint{300.0f, -5.0f});
    app.update(msg::MoveCurvePoint{99, 10.0f});  // past the end: ignored
    // Moving and adding points changes only the session; the layer keeps its tables until
    // CommitCurve rebuilds them.
    EXPECT_EQ(stored(app, id), adjustment_session::default_adjustment(1));
    EXPECT_EQ(history_names(app).size(), entries);
    const auto& points = app.adjustment_session->curve_points;
    // 17 samples and one added point; the move past the end added nothing.
    ASSERT_EQ(points.size(), 18u);
    EXPECT_EQ(points.back(), CurvePoint(255.0f, 0.0f));  // after (255, 255): stable by x
    EXPECT_EQ(points[8], CurvePoint(127.0f, 200.0f));

    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::CommitCurve{}); }));
    // A named copy keeps the tables alive for the reference taken on the next line; a reference
    // into a temporary would dangle.
    const Adjustment committed = stored(app, id);
    const auto& c = std::get<pa::Curves>(committed);
    EXPECT_EQ(c.lut_r[127], 200);
    // Only the selected channel, red, is rebuilt, so green still maps 127 to itself.
    EXPECT_EQ(c.lut_g[127], 127);
    // The commit renders the curve but records nothing; that is left to Apply.
    EXPECT_EQ(history_names(app).size(), entries);

    app.update(msg::SelectCurveChannel{1});
    // Switching to green replaces the red points with samples of the green table, so the move to
    // 200 is no longer among them.
    EXPECT_EQ(app.adjustment_session->curve_points[8], CurvePoint(127.0f, 127.0f));
}

TEST(AdjustmentMessages, GradientStopMessages) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t id = add_adjustment(app, 2);
    // A reference into the app's session, valid only while the dialog stays open, which none of
    // the messages below ends.
    AdjustmentSession& s = *app.adjustment_session;
    ASSERT_EQ(s.gradient_stops.size(), 9u);
    app.update(msg::RemoveGradientStop{});
    app.update(msg::RemoveGradientStop{});
    // Two removals leave seven of the nine stops, so 99 is clamped to the last index, 6.
    app.update(msg::SelectGradientStop{99});
    EXPECT_EQ(s.selected_stop, 6u);
    app.update(msg::SetGradientStopColor{0, 12.5f});
    // 12.5 is rounded half away from zero, to 13.
    EXPECT_EQ(s.gradient_stops[6].color[0], 13);
    app.update(msg::SetGradientStopColor{3, 40.0f});  // no such channel: nothing written, still pushed
    EXPECT_EQ(s.gradient_stops[6].color, (std::array<std::uint8_t, 3>{13, 255, 255}));
    // The selected stop moves below the others, and the sort then puts it first.
    app.update(msg::SetGradientStopPosition{-1.0f});
    EXPECT_EQ(s.selected_stop, 6u);
    EXPECT_EQ(s.gradient_stops[0].color[0], 13);  // sorted to the front; index 6 now names another
    const Adjustment after = stored(app, id);
    // The stop now at the front gives its colour to the start of the table, which shows that the
    // move reached the layer.
    EXPECT_EQ(std::get<pa::GradientMap>(after).lut_r[0], 13);
    app.update(msg::AddGradientStop{});
    // Seven stops were left after the removals, and the add makes eight.
    EXPECT_EQ(s.gradient_stops.size(), 8u);
}

TEST(AdjustmentMessages, EditsOnALockedLayerChangeNothingAndReturnNoTask) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t id = add_adjustment(app, 2);
    // The lock is set after the session opened, so each edit has to check it again; a check made
    // only on opening would miss this.
    lock(app, id);
    const Adjustment before = stored(app, id);
    const auto stops = app.adjustment_session->gradient_stops;
    // Gradient, hue and curve messages are mixed on purpose: the lock must stop them whether or
    // not they suit the session's kind.
    for (const mesk::ui::Msg& m : std::vector<mesk::ui::Msg>{
             msg::SetAdjustmentHue{20}, msg::AddGradientStop{}, msg::RemoveGradientStop{},
             msg::SetGradientStopPosition{0.3f}, msg::SetGradientStopColor{0, 9.0f}, msg::AddCurvePoint{3, 3},
             msg::CommitCurve{}}) {
        // A refused edit returns an empty task, so nothing is sent to be drawn.
        EXPECT_TRUE(app.update(m).entries().empty());
    }
    EXPECT_EQ(stored(app, id), before);
    EXPECT_EQ(app.adjustment_session->gradient_stops, stops);
    // Selection still works, and so does Cancel.
    app.update(msg::SelectGradientStop{2});
    EXPECT_EQ(app.adjustment_session->selected_stop, 2u);
}

TEST(AdjustmentMessages, EditingALockedLayerOpensNoDialogAndSaysWhy) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t id = add_adjustment(app, 0);
    // Apply ends the first session, so any session found below could come only from the edit
    // request.
    app.update(msg::ApplyAdjustmentEdit{});
    lock(app, id);
    app.update(msg::LayerAdjustmentEdit{id});
    EXPECT_FALSE(app.adjustment_session);
    EXPECT_EQ(app.open_dialog, DialogKind::None);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_EQ(app.status_message->text, "Cannot edit \"Hue / Saturation\": the layer is locked");
}

TEST(AdjustmentMessages, CancelOfAnAddedLayerLeavesTheDocumentAndItsHistoryAsTheyWere) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t base = base_layer(app);
    app.update(msg::AddLayer{});
    // Makes the lower layer active, so that Cancel has a choice to restore that differs from the
    // most recently added layer.
    app.active_tab().engine.set_active_layer(base);
    // Sets a clean baseline, so an unsaved mark at the end could come only from the cancelled
    // dialog.
    app.active_tab().mark_saved();
    const auto entries = history_names(app);
    const auto cursor = app.active_tab().engine.document.history.cursor();
    const std::uint64_t id = add_adjustment(app, 0);
    app.update(msg::SetAdjustmentHue{30});
    app.update(msg::SetAdjustmentSaturation{-20});
    // Cancel must redraw, because the canvas still shows the previewed hue of the layer being
    // removed.
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::CancelAdjustmentEdit{}); }));
    auto& doc = app.active_tab().engine.document;
    EXPECT_FALSE(doc.layer_info(id));
    EXPECT_EQ(doc.active_layer_id(), base);
    EXPECT_EQ(history_names(app), entries);
    // The cursor is compared as well as the names, since the same entries could be kept with a
    // different undo position.
    EXPECT_EQ(doc.history.cursor(), cursor);
    EXPECT_FALSE(app.active_tab().unsaved()) << "a cancelled dialog leaves the document as its file holds it";
    EXPECT_FALSE(app.adjustment_session);
    EXPECT_EQ(app.open_dialog, DialogKind::None);
}

TEST(AdjustmentMessages, CancelOfAnEditGivesTheInitialAdjustmentBackWithoutAnEntry) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t id = add_adjustment(app, 3);
    app.update(msg::SetAdjustmentBrightness{40.0f});
    app.update(msg::ApplyAdjustmentEdit{});
    EXPECT_TRUE(app.active_tab().unsaved());
    app.active_tab().mark_saved();
    // Opening the editor makes the adjustment layer active, so starting from the base layer lets
    // Cancel show that it puts the earlier choice back.
    app.active_tab().engine.set_active_layer(base_layer(app));
    const auto entries = history_names(app);
    // What an imported layer keeps beside its adjustment comes back too.
    const mesk::protocol::AdjustmentRaw raw{{'b', 'r', 'i', 't'}, {1, 2, 3}};
    for (auto& l : app.active_tab().engine.document.layers)
        if (l.id == id) l.adjustment_raw = raw;

    app.update(msg::LayerAdjustmentEdit{id});
    ASSERT_TRUE(app.adjustment_session);
    EXPECT_EQ(app.active_tab().engine.document.active_layer_id(), id);
    app.update(msg::SetAdjustmentBrightness{-70.0f});
    app.update(msg::SetAdjustmentContrast{25.0f});
    EXPECT_EQ(stored(app, id), Adjustment(pa::BrightnessContrast{-70.0f, 25.0f}));
    // Escape / Close reaches the same Cancel.
    app.update(msg::CloseDialog{});
    // Back to the 40 that was applied before this session, not to the kind's default of 0.
    EXPECT_EQ(stored(app, id), Adjustment(pa::BrightnessContrast{40.0f, 0.0f}));
    EXPECT_EQ(app.active_tab().engine.document.layers.back().adjustment_raw, raw);
    EXPECT_EQ(app.active_tab().engine.document.active_layer_id(), base_layer(app));
    EXPECT_EQ(history_names(app), entries);
    EXPECT_FALSE(app.active_tab().unsaved());
    EXPECT_EQ(app.open_dialog, DialogKind::None);
    // Undo still takes back the step before the dialog: the layer's add.
    app.update(msg::Undo{});
    // The layer's add and its brightness of 40 were applied as one entry, so a single undo removes
    // the layer.
    EXPECT_FALSE(app.active_tab().engine.document.layer_info(id));

    app.update(msg::LayerAdjustmentEdit{base_layer(app)});  // no adjustment: nothing opens
    EXPECT_FALSE(app.adjustment_session);
}

// The dialog records nothing while it is open: after undoing two steps, a
// dialog that previewed a change and was cancelled leaves both to redo.
TEST(AdjustmentMessages, ACancelledDialogKeepsTheRedoSteps) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t id = add_adjustment(app, 3);
    app.update(msg::SetAdjustmentBrightness{40.0f});
    app.update(msg::ApplyAdjustmentEdit{});
    app.update(msg::AddLayer{});
    app.update(msg::AddLayer{});
    app.update(msg::Undo{});
    app.update(msg::Undo{});
    const auto entries = history_names(app);
    const auto layers = app.active_tab().engine.document.layers.size();
    // Both ways into the dialog are tried on the same redo steps: first adding a new layer, then
    // editing the existing one.
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "an edited layer" : "a new layer");
        if (edit) {
            app.update(msg::LayerAdjustmentEdit{id});
            app.update(msg::SetAdjustmentBrightness{-30.0f});
        } else {
            add_adjustment(app, 0);
            app.update(msg::SetAdjustmentHue{30});
        }
        app.update(msg::CancelAdjustmentEdit{});
        // Recording even one preview step would have cut off the undone entries, as a new entry
        // does in a linear history.
        EXPECT_EQ(history_names(app), entries);
        EXPECT_EQ(stored(app, id), Adjustment(pa::BrightnessContrast{40.0f, 0.0f}));
    }
    app.update(msg::Redo{});
    app.update(msg::Redo{});
    // Both undone AddLayer steps are still there to redo, which gives back two layers.
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers + 2);
}

TEST(AdjustmentMessages, ApplyMakesTheWholeSessionOneEntryThatUndoAndRedoTakeWhole) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t base = base_layer(app);
    const auto entries = history_names(app).size();
    // A new layer: its add and every change are one entry.
    const std::uint64_t id = add_adjustment(app, 3);
    for (float b : {10.0f, 20.0f, 30.0f}) app.update(msg::SetAdjustmentBrightness{b});
    app.update(msg::ApplyAdjustmentEdit{});
    // The add and three brightness changes make one entry, not four.
    ASSERT_EQ(history_names(app).size(), entries + 1);
    EXPECT_EQ(history_names(app).back(), "Add Adjustment Layer: Brightness / Contrast");
    auto& doc = app.active_tab().engine.document;
    const std::uint64_t added = id;
    EXPECT_EQ(doc.active_layer_id(), added);
    EXPECT_EQ(stored(app, added), Adjustment(pa::BrightnessContrast{30.0f, 0.0f}));
    app.update(msg::Undo{});
    EXPECT_FALSE(doc.layer_info(added));
    // Undoing the add also gives the active layer back to the one that had it before the dialog.
    EXPECT_EQ(doc.active_layer_id(), base);
    app.update(msg::Redo{});
    // Redo restores the layer under its old id, so the id saved above still finds it.
    ASSERT_TRUE(doc.layer_info(added));
    EXPECT_EQ(stored(app, added), Adjustment(pa::BrightnessContrast{30.0f, 0.0f}));

    // An edit: one entry from the opening adjustment to the applied one.
    app.update(msg::LayerAdjustmentEdit{added});
    for (float c : {-5.0f, -15.0f}) app.update(msg::SetAdjustmentContrast{c});
    app.update(msg::SetAdjustmentBrightness{-50.0f});
    app.update(msg::ApplyAdjustmentEdit{});
    ASSERT_EQ(history_names(app).size(), entries + 2);
    EXPECT_EQ(stored(app, added), Adjustment(pa::BrightnessContrast{-50.0f, -15.0f}));
    app.update(msg::Undo{});
    // Undo jumps over the in-between contrast of -5 and the lone -15, straight to the values at
    // opening.
    EXPECT_EQ(stored(app, added), Adjustment(pa::BrightnessContrast{30.0f, 0.0f}));
    app.update(msg::Redo{});
    EXPECT_EQ(stored(app, added), Adjustment(pa::BrightnessContrast{-50.0f, -15.0f}));

    // A session that changed nothing, or came back to where it began, adds nothing.
    app.update(msg::LayerAdjustmentEdit{added});
    app.update(msg::ApplyAdjustmentEdit{});
    EXPECT_EQ(history_names(app).size(), entries + 2);
    app.update(msg::LayerAdjustmentEdit{added});
    app.update(msg::SetAdjustmentBrightness{10.0f});
    // -50 is the value at opening, so the session ends where it began despite the change to 10
    // between.
    app.update(msg::SetAdjustmentBrightness{-50.0f});
    app.update(msg::ApplyAdjustmentEdit{});
    EXPECT_EQ(history_names(app).size(), entries + 2);
    EXPECT_EQ(stored(app, added), Adjustment(pa::BrightnessContrast{-50.0f, -15.0f}));
}

TEST(AdjustmentMessages, ASessionWhoseDocumentClosedEndsWithoutWritingElsewhere) {
    App app = test::app_with_canvas(8, 8);
    // The new tab goes behind the first one, and the active index is left alone, so the session
    // below opens on document 0.
    app.documents.push_back(DocumentTab::from_document(*mesk::engine_api::Engine::create("b", 8, 8, false), "b",
                                                       std::nullopt, false));
    const std::uint64_t id = add_adjustment(app, 0);  // on document 0
    (void)id;
    // Erasing the first tab moves the second to index 0. A session that knew its document only by
    // index would now write into the wrong one.
    app.documents.erase(app.documents.begin());
    app.active_document = 0;
    const auto layers = app.active_tab().engine.document.layers.size();
    const auto entries = history_names(app).size();

    // The first edit finds the session's document gone, ends the session and closes the dialog.
    app.update(msg::SetAdjustmentHue{50});
    EXPECT_FALSE(app.adjustment_session);
    EXPECT_EQ(app.open_dialog, DialogKind::None);
    // With the session ended, Cancel and Apply have nothing to act on and must leave the remaining
    // document alone.
    app.update(msg::CancelAdjustmentEdit{});
    app.update(msg::ApplyAdjustmentEdit{});
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers);
    EXPECT_EQ(history_names(app).size(), entries);
    EXPECT_FALSE(app.active_tab().unsaved());
}

TEST(AdjustmentMessages, RemovingAnAdjustmentMarksUnsaved) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t id = add_adjustment(app, 0);
    app.update(msg::ApplyAdjustmentEdit{});
    // Apply left the document unsaved, so it is marked saved here to make the final check depend
    // on the removal alone.
    app.active_tab().mark_saved();
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::RemoveLayerAdjustment{id}); }));
    // Only the adjustment is looked up here: the removal has to clear it from the layer as well as
    // redraw the canvas.
    EXPECT_FALSE(app.active_tab().engine.layer_adjustment(id));
    EXPECT_TRUE(app.active_tab().unsaved());
}
