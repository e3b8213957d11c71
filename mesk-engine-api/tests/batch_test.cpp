/*
 * Runs lists of commands through Engine::execute_commands and checks both the events that come
 * back and the state of the document. Events appear in command order and a batch closes with
 * BatchDone, which carries the canvas size. A command that has no effect may give no event, or may
 * still echo its id, depending on its kind, so the tests pin this down by exact comparison or by
 * counting. File commands also pass through a PathPolicy, and the log is captured to see that a
 * refused save is reported there.
 */
#include "engine_internals.hpp"
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "mesk/engine_api/batch.hpp"
#include "mesk/support/log.hpp"

namespace mesk::engine_api {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Without a policy argument all paths are denied, so a test that wants to write a file has to ask
// for it.
std::vector<EngineEvent> run(Engine& e, std::vector<EngineCommand> cmds, const PathPolicy& policy = PathPolicy::deny_all()) {
    return e.execute_commands(cmds, policy);
}

TEST(Batch, EventsOfTheSimpleKinds) {
    Engine e = make_engine(10, 8, true);
    EXPECT_EQ(run(e, {}), (std::vector<EngineEvent>{event::BatchDone{10, 8}}));

    auto ev = run(e, {command::Undo{}, command::SetZoom{100.0f}, command::Pan{5, -2}, command::Pan{5, -2},
                      command::ResizeCanvas{10, 8}});
    // The Undo on an empty history gives no event. Pan moves add up, so the second reports (10,
    // -4), and a resize to the present size is still reported.
    const std::vector<EngineEvent> want = {event::ZoomChanged{100.0f}, event::PanChanged{5, -2},
                                           event::PanChanged{10, -4}, event::CanvasResized{10, 8},
                                           event::BatchDone{10, 8}};
    EXPECT_EQ(ev, want);
    // The event repeats the requested zoom of 100, while the document holds the limit of 64.
    EXPECT_EQ(e.document.zoom, 64.0f);

    auto added = run(e, {command::AddLayer{"Ink"}});
    ASSERT_EQ(added.size(), 2u);
    const auto& la = std::get<event::LayerAdded>(added[0]);
    EXPECT_EQ(la.name, "Ink");
    EXPECT_EQ(la.index, 1u);
    EXPECT_EQ(e.document.layers[1].id, la.id);
    auto undone = run(e, {command::Undo{}, command::Redo{}, command::DeleteLayer{999999}, command::SelectLayer{424242}});
    // The number is the history cursor after the step: adding the layer was entry 0, and -1 stands
    // before it. The two commands with unknown ids still echo them.
    EXPECT_EQ(undone[0], (EngineEvent{event::Undone{-1}}));
    EXPECT_EQ(undone[1], (EngineEvent{event::Redone{0}}));
    EXPECT_EQ(undone[2], (EngineEvent{event::LayerDeleted{999999}}));
    EXPECT_EQ(undone[3], (EngineEvent{event::ActiveLayerChanged{424242}}));
}

TEST(Batch, MergeDownIsReportedOnlyWhenSomethingWasMerged) {
    Engine e = make_engine(2, 2, true);
    // The bottom layer is active: nothing lies below it.
    EXPECT_EQ(run(e, {command::MergeDown{}}), (std::vector<EngineEvent>{event::BatchDone{2, 2}}));
    e.add_layer("top");
    EXPECT_EQ(run(e, {command::MergeDown{}}),
              (std::vector<EngineEvent>{event::MergedDown{}, event::BatchDone{2, 2}}));
    EXPECT_EQ(e.document.layers.size(), 1u);
}

TEST(Batch, SelectionKinds) {
    Engine e = make_engine(10, 10, true);
    run(e, {command::InvertSelection{}});
    ASSERT_TRUE(e.document.selection_mask.has_value());
    EXPECT_TRUE(e.document.selection_active);
    // The polygon has a corner left of the canvas, which must be cut off rather than refused.
    run(e, {command::SelectPolygon{{{-3.5f, 7.9f}, {9.0f, 7.0f}, {9.0f, 0.0f}}}});
    ASSERT_TRUE(e.document.selection_mask.has_value());
    EXPECT_GT(std::count(e.document.selection_mask->begin(), e.document.selection_mask->end(), 255), 0);
    run(e, {command::SelectEllipse{5, 5, 2, 2}});
    EXPECT_EQ((*e.document.selection_mask)[5 * 10 + 5], 255);
    EXPECT_EQ((*e.document.selection_mask)[0], 0);
    // Growing needs a selection to start from; after Deselect it must not create one.
    run(e, {command::Deselect{}, command::GrowSelection{2}});
    EXPECT_FALSE(e.document.selection_active);
}

TEST(Batch, StrokeKindsNeedAnActiveLayer) {
    Engine e = make_engine(16, 16, true);
    e.document.active_layer = 5;  // past the list
    run(e, {command::BeginStroke{2, 2}, command::StrokeTo{{{3, 3, 1}, {4, 4, 1}, {5, 5, 1}}}, command::EndStroke{}});
    // No stroke state may be left behind, and layer 0 must not serve as a substitute target.
    EXPECT_FALSE(EngineInternals::stroke_before(e).has_value());
    for (auto b : e.document.layers[0].pixels) ASSERT_EQ(b, 0);

    e.document.active_layer = 0;
    run(e, {command::SetColor{0xFF0000FFu}, command::StrokePoints{{{2, 2, 1}, {12, 12, 1}}},
            command::DrawLine{0, 0, 15, 15}, command::ApplyFilter{"invert", nullptr}});
    EXPECT_EQ(e.document.history.size(), 1u);  // the stroke only; the skipped kinds record nothing
    bool painted = false;
    for (std::size_t i = 0; i < e.document.layers[0].pixels.size(); i += 4)
        painted = painted || e.document.layers[0].pixels[i + 3] != 0;
    EXPECT_TRUE(painted);
}

TEST(Batch, ShapeKinds) {
    Engine e = make_engine(32, 32, true);
    protocol::shape::Rect rect;
    rect.x1 = 2;
    rect.y1 = 2;
    rect.x2 = 10;
    rect.y2 = 10;
    run(e, {command::AddShape{protocol::VectorShape(rect)}});
    const auto id = e.document.layers[e.document.active_layer].id;
    // Cleared so that the flag tested below can come from SetLineCaps alone: it leaves this
    // rectangle's shape data equal and marks the document as modified all the same.
    e.document.modified = false;
    auto before = std::get<protocol::layer_data::Vector>(e.document.layers[e.document.active_layer].data).shapes;
    run(e, {command::SetLineCaps{id, 0, protocol::LineCap::Arrow, protocol::LineCap::Flat}});
    EXPECT_EQ(std::get<protocol::layer_data::Vector>(e.document.layers[e.document.active_layer].data).shapes, before);
    EXPECT_TRUE(e.document.modified);
    run(e, {command::DragShapeHandle{id, 0, 5, 5, 8}, command::DragShapeHandle{id, 7, 5, 5, 8}});
    EXPECT_NE(std::get<protocol::layer_data::Vector>(e.document.layers[e.document.active_layer].data).shapes, before);
}

TEST(Batch, StyleEditsAreUndoable) {
    Engine e = make_engine(8, 8, true);
    const auto id = e.document.layers[0].id;
    protocol::style::ColorOverlay overlay;
    overlay.enabled = true;
    auto ev = run(e, {command::UpdateLayerStyle{id, protocol::LayerStyle(overlay)}, command::UpdateLayerStyle{777, protocol::LayerStyle(overlay)}});
    EXPECT_EQ(ev.front(), (EngineEvent{event::LayerModified{id}}));
    EXPECT_EQ(ev.size(), 2u);  // the missing layer gives no event
    EXPECT_EQ(e.document.layers[0].styles.size(), 1u);
    ASSERT_TRUE(e.undo());
    EXPECT_TRUE(e.document.layers[0].styles.empty());
}

TEST(Batch, FileCommandsFollowThePathPolicy) {
    Engine e = make_engine(6, 6, true);
    const fs::path dir = scratch_home() / "batch-files";
    fs::create_directories(dir / "inner");
    const std::string inside = (dir / "inner" / "a.png").string();
    {
        log::Capture cap;
        auto ev = run(e, {command::SaveFlattenedImage{inside, "png"}});
        EXPECT_EQ(ev.size(), 1u);  // refused: no folder was opened
        EXPECT_FALSE(fs::exists(inside));
        EXPECT_TRUE(cap.contains("Save failed: "));
    }
    const auto policy = PathPolicy::within(dir);
    // The four commands give two events plus BatchDone. The last path climbs from inner over dir
    // to the scratch folder, outside the policy's root, so it must be refused even though it
    // begins with dir.
    auto ev = run(e, {command::SaveFlattenedImage{inside, "png"}, command::SaveNative{(dir / "b.mesk").string()},
                      command::ExportKra{(dir / "missing-folder" / "c.kra").string()},
                      command::SaveNative{(dir / "inner" / ".." / ".." / "escape.mesk").string()}},
                  policy);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0], (EngineEvent{event::FileSaved{inside}}));
    EXPECT_TRUE(fs::exists(inside));
    EXPECT_FALSE(fs::exists(scratch_home() / "escape.mesk"));

    // A failed open keeps the document.
    e.add_layer("Keep");
    const auto layers = e.document.layers.size();
    auto open = run(e, {command::OpenImage{(dir / "nope.png").string()}}, policy);
    EXPECT_EQ(open.size(), 1u);
    EXPECT_EQ(e.document.layers.size(), layers);
    auto opened = run(e, {command::OpenImage{inside}}, policy);
    EXPECT_EQ(opened.front(), (EngineEvent{event::ImageOpened{inside}}));
    // A successful open replaces the whole document, so the added layer is gone and one layer
    // remains.
    EXPECT_EQ(e.document.layers.size(), 1u);
}

}  // namespace
}  // namespace mesk::engine_api
