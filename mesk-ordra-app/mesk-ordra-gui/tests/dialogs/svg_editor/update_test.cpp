// The node editor's messages through App::update: opening, live write-back
// into the shape, the fields, Save, Cancel, and the document it belongs to.
#include "dispatch_fixture.hpp"

#include "dialogs/svg_editor/model.hpp"
#include "pressed_key.hpp"
#include "rendered_now.hpp"

#include <mesk/vector/svg_editor.hpp>

using namespace mesk::ordra_gui;
using mesk::vector::SvgNode;
namespace shape = mesk::protocol::shape;
namespace svg_editor = mesk::vector::svg_editor;
namespace ui = mesk::ui;

namespace {

const std::string kSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><path d=\"M 1 1 L 9 1 L 9 9 L 1 9 Z\"/></svg>";
const std::string kTriangle =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><path d=\"M 0 0 L 10 0 L 10 10 Z\"/></svg>";

// Adds a vector layer holding a Rect and an SVG shape to the active document;
// gives the layer's id.
std::uint64_t add_shapes(App& app, const std::string& text) {
    auto& engine = app.active_tab().engine;
    engine.add_vector_shape(shape::Rect{.x1 = 0, .y1 = 0, .x2 = 5, .y2 = 5});
    engine.add_vector_shape(shape::SvgShape{.x1 = 10, .y1 = 10, .x2 = 60, .y2 = 60, .kind = "square", .svg = text});
    return *engine.document.active_layer_id();
}

std::string shape_svg(App& app, std::size_t doc = 0) {
    const auto& d = app.documents.at(doc).engine.document;
    for (const auto& layer : d.layers)
        if (const auto* shapes = layer.data.shapes(); shapes && shapes->size() > 1)
            return std::get<shape::SvgShape>((*shapes)[1]).svg;
    return {};
}

struct SvgEditorUpdate : ::testing::Test {
    App app = test::app_with_canvas(64, 64);
    std::uint64_t layer = add_shapes(app, kSquare);
    // The document with its shapes stands as saved, so the editor's own
    // effect on the unsaved mark shows.
    bool saved = (app.active_tab().mark_saved(), true);

    void open() {
        app.update(msg::OpenSvgEditor{.layer_id = layer, .shape = 1});
        ASSERT_TRUE(app.svg_editor);
    }
    panels::svg_editor::SvgEditorState& editor() { return *app.svg_editor; }
};

TEST_F(SvgEditorUpdate, OpensOnlyOnAnSvgShapeThatReads) {
    app.update(msg::OpenSvgEditor{.layer_id = layer, .shape = 0});  // a Rect
    EXPECT_FALSE(app.svg_editor);
    app.update(msg::OpenSvgEditor{.layer_id = layer, .shape = 2});  // past the end
    EXPECT_FALSE(app.svg_editor);
    app.dialog_offset = {30, 40};
    open();
    EXPECT_EQ(app.open_dialog, DialogKind::SvgEditor);
    EXPECT_EQ(app.dialog_offset, (std::pair{0.0f, 0.0f}));
    EXPECT_EQ(editor().svg_at_open, kSquare);
    EXPECT_EQ(editor().document.paths.at(0).size(), 4u);
    EXPECT_EQ(editor().grid_text, "0.05");

    // A shape whose text holds no polygon leaves the editor as it was.
    auto shapes = *app.active_tab().engine.active_layer_vector_shapes();
    std::get<shape::SvgShape>(shapes[1]).svg = "<svg><line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/></svg>";
    app.active_tab().engine.set_vector_shapes(layer, shapes);
    editor().zoom = 2.0f;
    app.update(msg::OpenSvgEditor{.layer_id = layer, .shape = 1});
    ASSERT_TRUE(app.svg_editor);
    EXPECT_EQ(editor().zoom, 2.0f);
    // and says why.
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_EQ(app.status_message->text, "Cannot edit this shape's SVG: SVG does not contain an editable path");
}

TEST_F(SvgEditorUpdate, NodeEditsWriteTheShapeLiveWithoutHistory) {
    const std::size_t history = test::history_size(app);
    open();
    app.update(msg::SvgEditorSetSnap{true});
    app.update(msg::SvgEditorMoveNode{0, 2, 1.234f, 2.226f});
    EXPECT_NEAR(editor().document.paths[0][2].x, 1.25f, 1e-5f);
    EXPECT_NEAR(editor().document.paths[0][2].y, 2.25f, 1e-5f);
    EXPECT_EQ(editor().selected_node, std::optional<std::size_t>(2));
    EXPECT_EQ(editor().x_text, "1.25");
    EXPECT_EQ(shape_svg(app), svg_editor::to_svg(editor().document));

    // A typed number moves the node by the grid; the field keeps what was typed.
    app.update(msg::SvgEditorSetNodeX{"0.126"});
    EXPECT_NEAR(editor().document.paths[0][2].x, 0.15f, 1e-6f);
    EXPECT_EQ(editor().x_text, "0.126");
    app.update(msg::SvgEditorSetNodeY{"12.5 "});
    EXPECT_NEAR(editor().document.paths[0][2].y, 2.25f, 1e-5f);
    EXPECT_EQ(editor().y_text, "12.5 ");

    // Moves to a node that does not exist change nothing but still write.
    const auto before = editor().document;
    app.update(msg::SvgEditorMoveNode{3, 0, 5, 5});
    EXPECT_EQ(editor().document, before);
    EXPECT_EQ(test::history_size(app), history);
    EXPECT_FALSE(app.active_tab().unsaved());
}

// A text that is no finite number leaves the node where it is: a node at
// infinity or not a number would write a path the shape cannot draw, and
// the document would keep it.
TEST_F(SvgEditorUpdate, TypedTextsThatAreNoFiniteNumberLeaveTheNode) {
    open();
    app.update(msg::SvgEditorSelectNode{0, 1});
    app.update(msg::SvgEditorSetNodeX{"9"});
    const std::string written = shape_svg(app);
    for (const char* text : {"nan", "inf", "-inf", "infinity", "NAN", "1e39"}) {
        SCOPED_TRACE(text);
        app.update(msg::SvgEditorSetNodeX{text});
        app.update(msg::SvgEditorSetNodeY{text});
        EXPECT_EQ(editor().document.paths[0][1], (SvgNode{9, 1}));
        EXPECT_EQ(editor().x_text, text);
        EXPECT_EQ(shape_svg(app), written);
    }
    // Nor does a number the grid would round past the largest one.
    app.update(msg::SvgEditorSetSnap{true});
    app.update(msg::SvgEditorSetGridStep{"0.000001"});
    app.update(msg::SvgEditorSetNodeX{"3e38"});
    EXPECT_TRUE(std::isfinite(editor().document.paths[0][1].x));
    EXPECT_EQ(shape_svg(app).find("inf"), std::string::npos);
}

TEST_F(SvgEditorUpdate, InsertAndDelete) {
    open();
    // No selection: between nodes 0 and 1, selecting the new node 1.
    app.update(msg::SvgEditorInsertAfterSelected{});
    ASSERT_EQ(editor().document.paths[0].size(), 5u);
    EXPECT_EQ(editor().document.paths[0][1], (SvgNode{5, 1}));
    EXPECT_EQ(editor().selected_node, std::optional<std::size_t>(1));
    // After the last node: the midpoint of the closing edge, at the end.
    app.update(msg::SvgEditorInsertMidpoint{0, 4});
    ASSERT_EQ(editor().document.paths[0].size(), 6u);
    EXPECT_EQ(editor().document.paths[0][5], (SvgNode{1, 5}));
    EXPECT_EQ(editor().selected_node, std::optional<std::size_t>(5));
    app.update(msg::SvgEditorDeleteNode{});
    EXPECT_EQ(editor().document.paths[0].size(), 5u);
    EXPECT_FALSE(editor().selected_node);
    EXPECT_EQ(editor().x_text, "");
    EXPECT_EQ(shape_svg(app), svg_editor::to_svg(editor().document));
}

TEST_F(SvgEditorUpdate, ATriangleKeepsItsNodes) {
    auto shapes = *app.active_tab().engine.active_layer_vector_shapes();
    std::get<shape::SvgShape>(shapes[1]).svg = kTriangle;
    app.active_tab().engine.set_vector_shapes(layer, shapes);
    open();
    app.update(msg::SvgEditorSelectNode{0, 1});
    app.update(msg::SvgEditorDeleteNode{});
    EXPECT_EQ(editor().document.paths[0].size(), 3u);
    EXPECT_FALSE(editor().selected_node);
    EXPECT_EQ(editor().y_text, "");
}

TEST_F(SvgEditorUpdate, ViewAndGridMessages) {
    open();
    for (int i = 0; i < 20; ++i) app.update(msg::SvgEditorZoom{1.2f});
    EXPECT_EQ(editor().zoom, 8.0f);
    for (int i = 0; i < 40; ++i) app.update(msg::SvgEditorZoom{0.8333333f});
    EXPECT_EQ(editor().zoom, 0.25f);
    app.update(msg::SvgEditorPan{3, -4});
    app.update(msg::SvgEditorPan{1, 1});
    EXPECT_EQ(editor().pan, (std::pair{4.0f, -3.0f}));
    app.update(msg::SvgEditorFit{});
    EXPECT_EQ(editor().zoom, 1.0f);
    EXPECT_EQ(editor().pan, (std::pair{0.0f, 0.0f}));

    app.update(msg::SvgEditorSetGridStep{"2.5"});
    EXPECT_EQ(editor().grid_size, 2.5f);
    for (const char* text : {"0", "-1", "1e-9", "inf", "abc"}) {
        app.update(msg::SvgEditorSetGridStep{text});
        EXPECT_EQ(editor().grid_text, text);
        EXPECT_EQ(editor().grid_size, 2.5f) << text;
    }
    // Selecting a path clears the node and its fields; an unknown path does nothing.
    app.update(msg::SvgEditorSelectNode{0, 1});
    app.update(msg::SvgEditorSelectPath{5});
    EXPECT_EQ(editor().selected_node, std::optional<std::size_t>(1));
    app.update(msg::SvgEditorSelectPath{0});
    EXPECT_FALSE(editor().selected_node);
    EXPECT_EQ(editor().x_text, "");
}

TEST_F(SvgEditorUpdate, CancelRestoresTheTextAndLeavesTheUnsavedFlag) {
    open();
    app.update(msg::SvgEditorMoveNode{0, 0, 3, 3});
    app.update(msg::SvgEditorInsertMidpoint{0, 1});
    ASSERT_NE(shape_svg(app), kSquare);
    app.update(msg::SvgEditorCancel{});
    EXPECT_EQ(shape_svg(app), kSquare);
    EXPECT_FALSE(app.svg_editor);
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_FALSE(app.active_tab().unsaved());
}

// The live writes leave no entries; Save records the whole edit as one, so
// Undo gives the opening text back and Redo the edit.
TEST_F(SvgEditorUpdate, SaveKeepsTheEditAsOneUndoableEntry) {
    const std::size_t history = test::history_size(app);
    open();
    app.update(msg::SvgEditorMoveNode{0, 0, 3, 3});
    app.update(msg::SvgEditorMoveNode{0, 1, 8, 2});
    const std::string edited = svg_editor::to_svg(editor().document);
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::SvgEditorApply{}); }));
    EXPECT_EQ(shape_svg(app), edited);
    EXPECT_TRUE(app.active_tab().unsaved());
    EXPECT_FALSE(app.svg_editor);
    ASSERT_EQ(test::history_size(app), history + 1);
    EXPECT_EQ(test::last_entry(app), "Edit SVG (square)");
    app.update(msg::Undo{});
    EXPECT_EQ(shape_svg(app), kSquare);
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), 2u);  // the shapes' layer stays
    app.update(msg::Redo{});
    EXPECT_EQ(shape_svg(app), edited);

    // Saving without a change records nothing and leaves the document as
    // saved, also when a node went away and came back.
    app.active_tab().mark_saved();
    open();
    app.update(msg::SvgEditorApply{});
    open();
    const SvgNode first = editor().document.paths[0][0];
    app.update(msg::SvgEditorMoveNode{0, 0, 5, 5});
    app.update(msg::SvgEditorMoveNode{0, 0, first.x, first.y});
    app.update(msg::SvgEditorApply{});
    EXPECT_EQ(test::history_size(app), history + 1);
    EXPECT_FALSE(app.active_tab().unsaved());
}

TEST_F(SvgEditorUpdate, DialogAnswersAndEscapeReachTheEditor) {
    open();
    app.update(msg::SvgEditorMoveNode{0, 0, 3, 3});
    app.update(msg::CloseDialog{});
    EXPECT_FALSE(app.svg_editor);
    EXPECT_EQ(shape_svg(app), kSquare);

    open();
    app.update(msg::SvgEditorMoveNode{0, 0, 3, 3});
    app.update(msg::EscapePressed{});
    EXPECT_FALSE(app.svg_editor);
    EXPECT_EQ(shape_svg(app), kSquare);

    open();
    app.update(msg::SvgEditorMoveNode{0, 0, 3, 3});
    const std::string edited = svg_editor::to_svg(editor().document);
    app.update(msg::DialogConfirm{});
    EXPECT_FALSE(app.svg_editor);
    EXPECT_EQ(shape_svg(app), edited);
    EXPECT_TRUE(app.active_tab().unsaved());
}

// The editor has written its nodes into the shape without an entry yet:
// the editor's shortcuts under it would undo the step before (the shape's
// own creation), redo, delete or save a half-made edit that Cancel then takes
// back behind the saved mark.
TEST_F(SvgEditorUpdate, TheEditorsShortcutsWaitUntilTheEditorCloses) {
    constexpr std::uint32_t C = ui::Modifiers::Control;
    const std::size_t history = test::history_size(app);
    open();
    app.update(msg::SvgEditorMoveNode{0, 0, 3, 3});
    const std::string edited = svg_editor::to_svg(editor().document);
    const auto tool = app.tool_state.tool.kind;
    const struct {
        const char* what;
        ui::Key key;
        std::uint32_t mods;
    } keys[] = {
        {"undo", ui::Key::from_character("z"), C},
        {"redo", ui::Key::from_character("y"), C},
        {"save", ui::Key::from_character("s"), C},
        {"select all", ui::Key::from_character("a"), C},
        {"Delete", ui::Key::from_named(ui::NamedKey::Delete), 0},
        {"Enter", ui::Key::from_named(ui::NamedKey::Enter), 0},
        {"eraser", ui::Key::from_character("e"), 0},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        for (const ui::Task& task : test::press_key(app, k.key, k.mods)) EXPECT_TRUE(task.is_none());
        EXPECT_EQ(shape_svg(app), edited);
        EXPECT_EQ(test::history_size(app), history);
        EXPECT_TRUE(app.svg_editor);
        EXPECT_EQ(app.tool_state.tool.kind, tool);
    }
    app.update(msg::SvgEditorApply{});
    EXPECT_EQ(test::history_size(app), history + 1);
    EXPECT_EQ(shape_svg(app), edited);
}

// A second document with the same layer id and shape layout: a switch must not
// send the editor's writes, Save or Cancel there.
struct SvgEditorTwoDocuments : SvgEditorUpdate {
    void SetUp() override {
        open();
        app.documents.push_back(DocumentTab::from_document(*mesk::engine_api::Engine::create("b", 64, 64, false), "b",
                                                           std::nullopt, false));
        app.active_document = 1;
        add_shapes(app, kTriangle);
        // Give the second document's vector layer the same id as the first's.
        auto& doc = app.active_tab().engine.document;
        doc.layers[doc.active_layer].id = layer;
        ASSERT_EQ(doc.active_layer_id(), std::optional(layer));
        app.active_tab().mark_saved();
        app.active_document = 0;
        app.update(msg::SwitchDocument{1});
        ASSERT_EQ(app.active_document, 1u);
    }
};

TEST_F(SvgEditorTwoDocuments, EditsSaveAndCancelStayInTheirDocument) {
    app.update(msg::SvgEditorMoveNode{0, 0, 3, 3});
    EXPECT_EQ(shape_svg(app, 1), kTriangle);
    EXPECT_EQ(shape_svg(app, 0), svg_editor::to_svg(editor().document));
    app.update(msg::SvgEditorApply{});
    EXPECT_EQ(shape_svg(app, 1), kTriangle);
    EXPECT_FALSE(app.documents[1].unsaved());
    EXPECT_TRUE(app.documents[0].unsaved());
}

TEST_F(SvgEditorTwoDocuments, CancelRestoresTheFirstDocument) {
    app.update(msg::SvgEditorMoveNode{0, 0, 3, 3});
    app.update(msg::SvgEditorCancel{});
    EXPECT_EQ(shape_svg(app, 0), kSquare);
    EXPECT_EQ(shape_svg(app, 1), kTriangle);
}

TEST_F(SvgEditorTwoDocuments, ClosingTheDocumentClosesTheEditorWithoutWriting) {
    app.update(msg::SvgEditorMoveNode{0, 0, 3, 3});
    app.documents[0].mark_saved();
    app.update(msg::CloseDocument{0});
    EXPECT_FALSE(app.svg_editor);
    EXPECT_FALSE(app.open_dialog.is_open());
    ASSERT_EQ(app.documents.size(), 1u);
    app.update(msg::SvgEditorMoveNode{0, 0, 7, 7});
    app.update(msg::SvgEditorCancel{});
    EXPECT_EQ(shape_svg(app, 0), kTriangle);
}

}  // namespace
