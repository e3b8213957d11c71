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

std::uint64_t base_layer(App& app) { return app.active_tab().engine.document.layers.at(0).id; }

// Adds an adjustment layer of `kind` above the only layer, through the picker.
std::uint64_t add_adjustment(App& app, std::uint8_t kind) {
    app.update(msg::OpenAdjustmentPicker{base_layer(app)});
    app.update(msg::AddAdjustmentLayer{kind});
    EXPECT_TRUE(app.adjustment_session);
    return app.adjustment_session ? app.adjustment_session->layer_id : 0;
}

Adjustment stored(App& app, std::uint64_t id) { return *app.active_tab().engine.layer_adjustment(id); }


std::vector<std::string> history_names(App& app) {
    std::vector<std::string> out;
    const auto& h = app.active_tab().engine.document.history;
    for (std::size_t i = 0; i < h.size(); ++i) out.push_back(h.entry(i).name());
    return out;
}

void lock(App& app, std::uint64_t id) {
    for (auto& l : app.active_tab().engine.document.layers)
        if (l.id == id) l.locked = true;
}

}  // namespace

TEST(AdjustmentMessages, AddingOpensTheEditorOnANewActiveLayerAndMarksUnsaved) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t id = add_adjustment(app, 1);
    auto& doc = app.active_tab().engine.document;
    EXPECT_EQ(doc.active_layer_id(), id);
    EXPECT_EQ(doc.layer_info(id)->name, "Curves");
    EXPECT_EQ(stored(app, id), adjustment_session::default_adjustment(1));
    EXPECT_EQ(app.open_dialog, DialogKind::AdjustmentLayer);
    EXPECT_TRUE(app.active_tab().unsaved());
    EXPECT_FALSE(app.adjustment_picker_target);
    EXPECT_EQ(app.adjustment_session->curve_points.size(), 17u);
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
    app.status_message.reset();
    const std::uint64_t extra = app.active_tab().engine.add_layer("Extra");
    app.update(msg::OpenAdjustmentPicker{extra});
    EXPECT_EQ(app.adjustment_picker_target, extra);
    app.active_tab().engine.delete_layer(extra);
    app.update(msg::AddAdjustmentLayer{0});
    EXPECT_FALSE(app.adjustment_picker_target);
    EXPECT_FALSE(app.adjustment_session);
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers);
    EXPECT_EQ(app.open_dialog, DialogKind::None);
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, gone);

    // A document whose ids reach the top of the range has none to give: no
    // dialog opens over a layer that was never added.
    app.status_message.reset();
    auto& doc = app.active_tab().engine.document;
    doc.layers.at(0).id = mesk::protocol::kLayerIdExhausted - 1;
    app.update(msg::OpenAdjustmentPicker{doc.layers.at(0).id});
    app.update(msg::AddAdjustmentLayer{1});
    EXPECT_FALSE(app.adjustment_session);
    EXPECT_EQ(app.open_dialog, DialogKind::None);
    EXPECT_EQ(doc.layers.size(), layers);
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "The adjustment layer was not added: the document has no layer id left to give");
}

TEST(AdjustmentMessages, HueSaturationValuesAreClampedAndWrittenAtOnce) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t id = add_adjustment(app, 0);
    struct Case {
        mesk::ui::Msg message;
        pa::HueSaturation expected;
    };
    const std::vector<Case> cases = {
        {msg::SetAdjustmentHue{250}, {180, 0, 0}},
        {msg::SetAdjustmentHue{-250}, {-180, 0, 0}},
        {msg::SetAdjustmentSaturation{101}, {-180, 100, 0}},
        {msg::SetAdjustmentLightness{-300}, {-180, 100, -100}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(c.message); }));
        EXPECT_EQ(stored(app, id), Adjustment(c.expected));
    }
    const auto names = history_names(app);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Edit Layer Adjustment"), 4);
    app.update(msg::SetAdjustmentLightness{-999});  // -100 again: no change, no entry
    EXPECT_EQ(history_names(app).size(), names.size());
}

TEST(AdjustmentMessages, BrightnessContrastClampAndOtherKindsOnlyPush) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t bc = add_adjustment(app, 3);
    app.update(msg::SetAdjustmentBrightness{150.0f});
    app.update(msg::SetAdjustmentContrast{-20.5f});
    EXPECT_EQ(stored(app, bc), Adjustment(pa::BrightnessContrast{100.0f, -20.5f}));
    // A hue message on this kind writes nothing but still pushes and renders.
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::SetAdjustmentHue{10}); }));
    EXPECT_EQ(stored(app, bc), Adjustment(pa::BrightnessContrast{100.0f, -20.5f}));
}

TEST(AdjustmentMessages, CurveEditsReachTheLayerOnlyWithTheCommit) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t id = add_adjustment(app, 1);
    const std::size_t entries = history_names(app).size();
    app.update(msg::MoveCurvePoint{8, 200.0f});
    app.update(msg::AddCurvePoint{300.0f, -5.0f});
    app.update(msg::MoveCurvePoint{99, 10.0f});  // past the end: ignored
    EXPECT_EQ(stored(app, id), adjustment_session::default_adjustment(1));
    EXPECT_EQ(history_names(app).size(), entries);
    const auto& points = app.adjustment_session->curve_points;
    ASSERT_EQ(points.size(), 18u);
    EXPECT_EQ(points.back(), CurvePoint(255.0f, 0.0f));  // after (255, 255): stable by x
    EXPECT_EQ(points[8], CurvePoint(127.0f, 200.0f));

    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::CommitCurve{}); }));
    const Adjustment committed = stored(app, id);
    const auto& c = std::get<pa::Curves>(committed);
    EXPECT_EQ(c.lut_r[127], 200);
    EXPECT_EQ(c.lut_g[127], 127);
    EXPECT_EQ(history_names(app).back(), "Edit Layer Adjustment");
    EXPECT_EQ(history_names(app).size(), entries + 1);

    app.update(msg::SelectCurveChannel{1});
    EXPECT_EQ(app.adjustment_session->curve_points[8], CurvePoint(127.0f, 127.0f));
}

TEST(AdjustmentMessages, GradientStopMessages) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t id = add_adjustment(app, 2);
    AdjustmentSession& s = *app.adjustment_session;
    ASSERT_EQ(s.gradient_stops.size(), 9u);
    app.update(msg::RemoveGradientStop{});
    app.update(msg::RemoveGradientStop{});
    app.update(msg::SelectGradientStop{99});
    EXPECT_EQ(s.selected_stop, 6u);
    app.update(msg::SetGradientStopColor{0, 12.5f});
    EXPECT_EQ(s.gradient_stops[6].color[0], 13);
    app.update(msg::SetGradientStopColor{3, 40.0f});  // no such channel: nothing written, still pushed
    EXPECT_EQ(s.gradient_stops[6].color, (std::array<std::uint8_t, 3>{13, 255, 255}));
    app.update(msg::SetGradientStopPosition{-1.0f});
    EXPECT_EQ(s.selected_stop, 6u);
    EXPECT_EQ(s.gradient_stops[0].color[0], 13);  // sorted to the front; index 6 now names another
    const Adjustment after = stored(app, id);
    EXPECT_EQ(std::get<pa::GradientMap>(after).lut_r[0], 13);
    app.update(msg::AddGradientStop{});
    EXPECT_EQ(s.gradient_stops.size(), 8u);
}

TEST(AdjustmentMessages, EditsOnALockedLayerChangeNothingAndReturnNoTask) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t id = add_adjustment(app, 2);
    lock(app, id);
    const Adjustment before = stored(app, id);
    const auto stops = app.adjustment_session->gradient_stops;
    for (const mesk::ui::Msg& m : std::vector<mesk::ui::Msg>{
             msg::SetAdjustmentHue{20}, msg::AddGradientStop{}, msg::RemoveGradientStop{},
             msg::SetGradientStopPosition{0.3f}, msg::SetGradientStopColor{0, 9.0f}, msg::AddCurvePoint{3, 3},
             msg::CommitCurve{}}) {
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
    app.update(msg::ApplyAdjustmentEdit{});
    lock(app, id);
    app.update(msg::LayerAdjustmentEdit{id});
    EXPECT_FALSE(app.adjustment_session);
    EXPECT_EQ(app.open_dialog, DialogKind::None);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_EQ(app.status_message->text, "Cannot edit \"Hue / Saturation\": the layer is locked");
}

TEST(AdjustmentMessages, CancelOfAnAddedLayerDeletesItAndRestoresTheActiveLayer) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t base = base_layer(app);
    ASSERT_FALSE(app.active_tab().unsaved());
    const std::uint64_t id = add_adjustment(app, 0);
    app.update(msg::SetAdjustmentHue{30});
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::CancelAdjustmentEdit{}); }));
    auto& doc = app.active_tab().engine.document;
    EXPECT_FALSE(doc.layer_info(id));
    EXPECT_EQ(doc.active_layer_id(), base);
    // The dialog's steps and their reversal stay in the history: the
    // document no longer stands at its saved position, and says so.
    EXPECT_TRUE(app.active_tab().unsaved());
    EXPECT_FALSE(app.adjustment_session);
    EXPECT_EQ(app.open_dialog, DialogKind::None);
}

TEST(AdjustmentMessages, CancelOfAnEditWritesTheInitialAdjustmentBack) {
    App app = test::app_with_canvas(8, 8);
    const std::uint64_t id = add_adjustment(app, 3);
    app.update(msg::SetAdjustmentBrightness{40.0f});
    app.update(msg::ApplyAdjustmentEdit{});
    EXPECT_TRUE(app.active_tab().unsaved());
    app.active_tab().mark_saved();
    app.active_tab().engine.set_active_layer(base_layer(app));

    app.update(msg::LayerAdjustmentEdit{id});
    ASSERT_TRUE(app.adjustment_session);
    EXPECT_EQ(app.active_tab().engine.document.active_layer_id(), id);
    app.update(msg::SetAdjustmentBrightness{-70.0f});
    EXPECT_EQ(stored(app, id), Adjustment(pa::BrightnessContrast{-70.0f, 0.0f}));
    // Escape / Close reaches the same Cancel.
    app.update(msg::CloseDialog{});
    EXPECT_EQ(stored(app, id), Adjustment(pa::BrightnessContrast{40.0f, 0.0f}));
    EXPECT_EQ(app.active_tab().engine.document.active_layer_id(), base_layer(app));
    EXPECT_TRUE(app.active_tab().unsaved()) << "the history holds the edit and its reversal";
    EXPECT_EQ(app.open_dialog, DialogKind::None);

    app.update(msg::LayerAdjustmentEdit{base_layer(app)});  // no adjustment: nothing opens
    EXPECT_FALSE(app.adjustment_session);
}

TEST(AdjustmentMessages, ASessionWhoseDocumentClosedEndsWithoutWritingElsewhere) {
    App app = test::app_with_canvas(8, 8);
    app.documents.push_back(DocumentTab::from_document(*mesk::engine_api::Engine::create("b", 8, 8, false), "b",
                                                       std::nullopt, false));
    const std::uint64_t id = add_adjustment(app, 0);  // on document 0
    (void)id;
    app.documents.erase(app.documents.begin());
    app.active_document = 0;
    const auto layers = app.active_tab().engine.document.layers.size();
    const auto entries = history_names(app).size();

    app.update(msg::SetAdjustmentHue{50});
    EXPECT_FALSE(app.adjustment_session);
    EXPECT_EQ(app.open_dialog, DialogKind::None);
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
    app.active_tab().mark_saved();
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::RemoveLayerAdjustment{id}); }));
    EXPECT_FALSE(app.active_tab().engine.layer_adjustment(id));
    EXPECT_TRUE(app.active_tab().unsaved());
}
