// The Script panel's messages through App::update: editing, running the
// script on the active document, errors and Clear.
#include "finish_work.hpp"
#include "test_support.hpp"

#include <mesk/script/default_script.hpp>

#include <algorithm>

using namespace mesk::ordra_gui;
using test::boot;
namespace ui = mesk::ui;

namespace {

std::vector<std::string> layer_names(const App& app) {
    std::vector<std::string> names;
    for (const auto& layer : app.active_tab().engine.document.layers) names.push_back(layer.name);
    return names;
}

bool any_pixel_drawn(const App& app, const std::string& layer_name) {
    for (const auto& layer : app.active_tab().engine.document.layers)
        if (layer.name == layer_name)
            for (std::size_t i = 3; i < layer.pixels.size(); i += 4)
                if (layer.pixels[i] != 0) return true;
    return false;
}

// Types a whole new text into the editor as the user would: select all, paste.
void type_script(App& app, std::string text) {
    app.update(msg::ScriptEditorAction{ui::EditorAction{ui::EditorAction::SelectAll{}}});
    app.update(msg::ScriptEditorAction{ui::EditorAction{ui::EditorAction::Paste{std::move(text)}}});
}

}  // namespace

TEST(ScriptPanel, StartsWithTheExampleAndRunsTheLandscape) {
    App app = boot();
    EXPECT_EQ(app.script_editor.text(), mesk::script::kDefaultScript);
    EXPECT_EQ(app.script_text, mesk::script::kDefaultScript);
    EXPECT_EQ(app.script_text.size(), 1582u);
    EXPECT_EQ(std::ranges::count(app.script_text, '\n'), 113);
    EXPECT_FALSE(app.script_error);
    EXPECT_FALSE(app.active_tab().unsaved());

    const auto before = layer_names(app);
    test::finish_work(app, app.update(msg::RunScript{}));
    EXPECT_FALSE(app.script_error);
    EXPECT_FALSE(app.script_running);
    std::vector<std::string> expected = before;
    for (const char* n : {"Sky", "FarMountains", "MidMountains", "Lake", "Shore", "Ground", "Flowers"}) {
        expected.push_back(n);
        EXPECT_TRUE(any_pixel_drawn(app, n)) << n;
    }
    EXPECT_EQ(layer_names(app), expected);
    EXPECT_TRUE(app.active_tab().unsaved());
    // The canvas and the layer rows were refreshed after the message.
    EXPECT_EQ(app.active_tab().layer_rows.size(), expected.size());
    EXPECT_FALSE(app.active_tab().engine.document.composite_dirty);
}

TEST(ScriptPanel, AnErrorRunsNothingAndStaysUntilTheNextRun) {
    App app = boot();
    const auto before = layer_names(app);
    type_script(app, "layer A\ncolor #FF0000\nrect 10,10\n");
    EXPECT_EQ(app.script_text, "layer A\ncolor #FF0000\nrect 10,10\n");
    test::finish_work(app, app.update(msg::RunScript{}));
    ASSERT_TRUE(app.script_error);
    EXPECT_TRUE(app.script_error->starts_with("Line 3")) << *app.script_error;
    EXPECT_EQ(app.script_error_line, 3u);
    EXPECT_EQ(layer_names(app), before);  // not even the first two lines ran
    EXPECT_FALSE(app.active_tab().unsaved());

    // Editing keeps the error on show; the next good run clears it.
    app.update(msg::ScriptEditorAction{ui::EditorAction{ui::EditorAction::Move{ui::Motion::DocumentEnd}}});
    app.update(msg::ScriptEditorAction{ui::EditorAction{ui::EditorAction::Backspace{}}});
    EXPECT_TRUE(app.script_error);
    type_script(app, "layer A\ncolor #FF0000\nrect 10,10 40,40\n");
    test::finish_work(app, app.update(msg::RunScript{}));
    EXPECT_FALSE(app.script_error);
    EXPECT_FALSE(app.script_error_line);
    EXPECT_TRUE(any_pixel_drawn(app, "A"));
}

TEST(ScriptPanel, ALayerThatIsNotThereStopsTheRunAtItsLine) {
    // Found only while the script runs: what ran before the line stays, as
    // with any run that stops, and the editor marks the line as for a fault
    // the parser finds.
    App app = boot();
    const auto before = layer_names(app);
    type_script(app, "layer Sky\nrect 0,0 800,600\nselect_layer NoSuchName\nlayer After\nrect 0,0 800,600\n");
    test::finish_work(app, app.update(msg::RunScript{}));
    ASSERT_TRUE(app.script_error);
    EXPECT_EQ(*app.script_error, "Line 3: no layer named 'NoSuchName'");
    EXPECT_EQ(app.script_error_line, 3u);
    auto expected = before;
    expected.push_back("Sky");
    EXPECT_EQ(layer_names(app), expected);
    EXPECT_TRUE(any_pixel_drawn(app, "Sky"));
    EXPECT_TRUE(app.active_tab().unsaved());
    EXPECT_FALSE(app.script_running);
}

TEST(ScriptPanel, ClearEmptiesTheEditorAndTheTextThatRuns) {
    App app = boot();
    type_script(app, "layer B\nbogus\n");
    test::finish_work(app, app.update(msg::RunScript{}));
    ASSERT_TRUE(app.script_error);
    const auto before = layer_names(app);

    app.update(msg::ClearScript{});
    EXPECT_FALSE(app.script_error);
    EXPECT_FALSE(app.script_error_line);
    EXPECT_EQ(app.script_text, "");
    EXPECT_EQ(app.script_editor.text(), "");
    test::finish_work(app, app.update(msg::RunScript{}));
    EXPECT_EQ(layer_names(app), before);
    EXPECT_FALSE(app.script_error);

    // What is typed next is all there is to run.
    app.update(msg::ScriptEditorAction{ui::EditorAction{ui::EditorAction::Insert{"layer C"}}});
    EXPECT_EQ(app.script_text, "layer C");
    test::finish_work(app, app.update(msg::RunScript{}));
    EXPECT_EQ(layer_names(app).back(), "C");
}

TEST(ScriptPanel, ARunThatChangesNothingLeavesTheDocumentSaved) {
    // The unsaved mark says whether the document differs from its file: a
    // run of comments and colours adds no step and leaves it as it was.
    App app = boot();
    type_script(app, "# nothing to draw\ncolor #ff0000\n");
    test::finish_work(app, app.update(msg::RunScript{}));
    EXPECT_FALSE(app.script_error);
    EXPECT_FALSE(app.active_tab().unsaved());
    EXPECT_TRUE(app.active_tab().engine.document.history.empty());
}

TEST(ScriptPanel, TheTimeLimitOfThePreferencesStopsALongScript) {
    // Far more work than a second of the processor: stopped by the shortest
    // limit, with what it drew kept and the lines after it not run.
    App app = boot();
    app.settings.script_time_limit = 1;
    type_script(app, "layer Work\nrepeat 8000 {\ngradient 0,0 800,600 #000000 #FFFFFF 24\n}\nlayer After\n");
    test::finish_work(app, app.update(msg::RunScript{}));
    ASSERT_TRUE(app.script_error);
    EXPECT_EQ(*app.script_error, "the script stopped: it ran past the 1 second a script may take");
    EXPECT_TRUE(any_pixel_drawn(app, "Work"));
    EXPECT_EQ(std::ranges::count(layer_names(app), "After"), 0);
    EXPECT_FALSE(app.script_running);
}

// A run that only sets layer properties is kept as a step of its own,
// which undo takes back and redo brings again.
TEST(ScriptPanel, ARunThatSetsLayerPropertiesIsOneStep) {
    App app = boot();
    auto& doc = app.active_tab().engine.document;
    type_script(app, "layer_opacity 0.5\nblend multiply\n");
    test::finish_work(app, app.update(msg::RunScript{}));
    EXPECT_FALSE(app.script_error);
    ASSERT_EQ(doc.history.size(), 1u);
    EXPECT_EQ(doc.history.names().back(), "Run Script");
    EXPECT_FLOAT_EQ(doc.layers[0].opacity, 0.5f);
    EXPECT_EQ(doc.layers[0].blend_mode, mesk::blend::BlendMode::Multiply);
    EXPECT_TRUE(app.active_tab().unsaved());
    app.update(msg::Undo{});
    EXPECT_FLOAT_EQ(doc.layers[0].opacity, 1.0f);
    EXPECT_EQ(doc.layers[0].blend_mode, mesk::blend::BlendMode::Normal);
    EXPECT_FALSE(app.active_tab().unsaved());
    app.update(msg::Redo{});
    EXPECT_FLOAT_EQ(doc.layers[0].opacity, 0.5f);
    EXPECT_EQ(doc.layers[0].blend_mode, mesk::blend::BlendMode::Multiply);
}

TEST(ScriptPanel, SetScriptTextReplacesTheScriptButNotTheEditor) {
    App app = boot();
    app.update(msg::SetScriptText{"layer D"});
    EXPECT_EQ(app.script_text, "layer D");
    EXPECT_EQ(app.script_editor.text(), mesk::script::kDefaultScript);
    test::finish_work(app, app.update(msg::RunScript{}));
    EXPECT_EQ(layer_names(app).back(), "D");
}

// A run paints as the same strokes and fills by hand do: inside the
// selection only, and the selection stays as it was.
TEST(ScriptPanel, ARunPaintsOnlyInsideTheSelection) {
    App app = boot();
    const auto& doc = app.active_tab().engine.document;
    app.update(msg::SelectRectStart{100, 100});
    app.update(msg::SelectRectDrag{300, 220});
    app.update(msg::SelectRectEnd{});
    ASSERT_TRUE(doc.selection_mask);
    const std::vector<std::uint8_t> selected(doc.selection_mask->begin(), doc.selection_mask->end());
    type_script(app, "layer Filled\ncolor #FF0000\nrect 0,0 800,600\nlayer Stroked\nsize 60\ndraw 0,160 800,160\n");
    test::finish_work(app, app.update(msg::RunScript{}));
    ASSERT_FALSE(app.script_error) << *app.script_error;
    for (const char* name : {"Filled", "Stroked"}) {
        const auto layer = std::ranges::find(doc.layers, std::string(name), &mesk::protocol::Layer::name);
        ASSERT_NE(layer, doc.layers.end()) << name;
        ASSERT_EQ(layer->pixels.size(), selected.size() * 4) << name;
        std::size_t inside = 0, outside = 0;
        for (std::size_t i = 0; i < selected.size(); ++i)
            if (layer->pixels[i * 4 + 3] != 0) ++(selected[i] ? inside : outside);
        EXPECT_GT(inside, 0u) << name;
        EXPECT_EQ(outside, 0u) << name << " painted outside the selection";
        if (std::string_view(name) == "Filled") {
            EXPECT_EQ(inside, std::size_t(std::ranges::count_if(selected, [](std::uint8_t v) { return v != 0; })));
        }
    }
    ASSERT_TRUE(doc.selection_mask);
    EXPECT_TRUE(std::ranges::equal(*doc.selection_mask, selected));
}

// Over a soft selection edge the paint fades as it does by hand: less of
// it, never a darker colour.
TEST(ScriptPanel, ARunFadesThePaintOverASoftSelectionEdge) {
    App app = boot();
    auto& engine = app.active_tab().engine;
    const std::uint32_t w = engine.document.width, h = engine.document.height;
    std::vector<std::uint8_t> ramp(std::size_t(w) * h);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = std::uint8_t((i % w) * 255 / (w - 1));
    engine.set_selection_mask(ramp);
    type_script(app, "layer Soft\ncolor #FF8000\nrect 0,0 800,600\n");
    test::finish_work(app, app.update(msg::RunScript{}));
    ASSERT_FALSE(app.script_error) << *app.script_error;
    const auto& layers = engine.document.layers;
    const auto soft = std::ranges::find(layers, std::string("Soft"), &mesk::protocol::Layer::name);
    ASSERT_NE(soft, layers.end());
    std::size_t faded = 0;
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        const std::uint8_t* p = &soft->pixels[i * 4];
        EXPECT_NEAR(p[3], ramp[i], 1) << "pixel " << i;
        if (p[3] == 0) continue;
        faded += p[3] < 255;
        ASSERT_EQ(p[0], 255) << "pixel " << i;
        ASSERT_NEAR(p[1], 128, 1) << "pixel " << i;
        ASSERT_EQ(p[2], 0) << "pixel " << i;
    }
    EXPECT_GT(faded, 0u);
}
