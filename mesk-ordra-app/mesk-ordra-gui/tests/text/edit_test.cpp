// Inline text editing driven through App::update: the Text press, typing,
// accepting and cancelling, re-editing a layer, the "Content:" field and the
// commands that end a running edit.
#include "dispatch_fixture.hpp"
#include "finish_work.hpp"

#include "settings/app_settings.hpp"
#include "text/inline_edit.hpp"
#include "text/text_box.hpp"
#include "rendered_now.hpp"

#include <mesk/document/layer_tree.hpp>
#include <mesk/support/log.hpp>
#include <mesk/text/default_font.hpp>
#include <mesk/text/font_catalogue.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

constexpr std::uint32_t W = 300, H = 200;

App text_app() {
    App app = app_with_canvas(W, H);
    app.update(msg::SelectTool{Tool{ToolKind::Text}});
    return app;
}

void type(App& app, std::string text) {
    app.update(msg::InlineTextEditorAction{ui::EditorAction::Insert{std::move(text)}});
}

std::uint64_t add_text(App& app, std::string text, float x, float y, float size = 30.0f) {
    auto& e = app.active_tab().engine;
    return e.create_text_layer(std::move(text), "default", size, x, y, 0xFF0000FFu, 0.0f,
                               mesk::protocol::TextAlignment::Left, mesk::protocol::TextOrientation::Horizontal, {});
}

std::optional<std::uint64_t> edit_layer(App& app) {
    const auto& edit = app.active_tab().text_edit;
    return edit ? edit->layer() : std::nullopt;
}

bool has_entry(App& app, std::string_view name) {
    const auto& h = app.active_tab().engine.document.history;
    for (std::size_t i = 0; i < h.size(); ++i)
        if (h.entry(i).name() == name) return true;
    return false;
}

}  // namespace

TEST(TextPress, OnEmptyCanvasStartsANewTextAtThePressPoint) {
    App app = text_app();
    app.font_database = std::make_shared<const mesk::text::FontCatalogue>(mesk::text::FontCatalogue::from_faces({}));
    app.settings.tool_settings.text_angle = 33.0f;
    app.text_angle_input = "33";
    app.primary_color = pack_rgba(10, 20, 30, 255);
    const ui::Task task = press(app, 40.0f, 50.0f);

    DocumentTab& tab = app.active_tab();
    ASSERT_TRUE(tab.text_edit);
    const InlineTextEdit& edit = *tab.text_edit;
    ASSERT_TRUE(edit.new_layer_id);
    EXPECT_FALSE(edit.editing_layer_id);
    EXPECT_EQ(tab.engine.document.active_layer_id(), edit.new_layer_id);
    const auto data = tab.engine.text_layer_data(*edit.new_layer_id);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text, "");
    EXPECT_EQ(data->x, 40.0f);
    EXPECT_EQ(data->y, 50.0f);
    EXPECT_EQ(mesk::protocol::pack_color(data->color), pack_rgba(10, 20, 30, 255));
    EXPECT_EQ(edit.color, pack_rgba(10, 20, 30, 255));
    EXPECT_EQ(edit.font, "default");  // the setting names a family neither the document nor the system has
    // Nothing typed yet: the box goes again if the edit ends so.
    EXPECT_FALSE(tab.unsaved());
    // The angle setting is back at 0, also in the settings file.
    EXPECT_EQ(app.settings.tool_settings.text_angle, 0.0f);
    EXPECT_EQ(app.text_angle_input, "0");
    EXPECT_EQ(AppSettings::load().tool_settings.text_angle, 0.0f);

    // A render now and the editor's focus 16 ms later.
    ASSERT_EQ(task.entries().size(), 2u);
    const auto* now = std::get_if<ui::Task::Ready>(&task.entries()[0].action);
    const auto* later = std::get_if<ui::Task::Delayed>(&task.entries()[1].action);
    ASSERT_TRUE(now && later);
    EXPECT_TRUE(now->message.as<msg::RequestRender>());
    EXPECT_TRUE(later->message.as<msg::FocusInlineTextEditor>());
    EXPECT_EQ(later->delay, std::chrono::milliseconds(16));
}

TEST(TextPress, TheSizeSettingIsClampedForTheNewText) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [setting, expected] : {std::pair{500.0f, 200.0f}, {1.0f, 4.0f}, {nan, 24.0f}, {37.5f, 37.5f}}) {
        App app = text_app();
        app.settings.tool_settings.text_size = setting;
        press(app, 20.0f, 20.0f);
        ASSERT_TRUE(app.active_tab().text_edit) << setting;
        EXPECT_EQ(app.active_tab().text_edit->size, expected) << setting;
        EXPECT_EQ(app.active_tab().engine.text_layer_data(*edit_layer(app))->size, expected) << setting;
    }
}

TEST(TextPress, OverlappingBoxesEditTheUpperLayerAndCreateNothing) {
    App app = text_app();
    const auto lower = add_text(app, "Lower text", 20.0f, 20.0f);
    const auto upper = add_text(app, "Upper text", 30.0f, 25.0f);
    ASSERT_NE(lower, 0u);
    ASSERT_NE(upper, 0u);
    const std::size_t layers = app.active_tab().engine.document.layers.size();
    press(app, 45.0f, 35.0f);
    EXPECT_EQ(edit_layer(app), upper);
    EXPECT_EQ(app.active_tab().text_edit->editing_layer_id, upper);
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers);
}

TEST(TextPress, BesideTheRunningEditCommitsItAndTheNextPressStartsAnother) {
    App app = text_app();
    press(app, 20.0f, 20.0f);
    type(app, "Hi");
    const auto first = *edit_layer(app);
    const ui::Task task = press(app, 250.0f, 180.0f);
    const auto answer = single_message(task);
    ASSERT_TRUE(answer && answer->as<msg::CommitInlineText>());
    app.update(msg::CommitInlineText{});
    EXPECT_FALSE(app.active_tab().text_edit);
    EXPECT_EQ(last_entry(app), "Add Text");
    EXPECT_EQ(app.active_tab().engine.text_layer_data(first)->text, "Hi");
    press(app, 250.0f, 180.0f);
    ASSERT_TRUE(app.active_tab().text_edit);
    EXPECT_NE(edit_layer(app), first);
}

TEST(InlineEditing, TypingRendersTheLayerAndAcceptRecordsAddText) {
    App app = text_app();
    press(app, 20.0f, 20.0f);
    const auto id = *edit_layer(app);
    auto& engine = app.active_tab().engine;
    type(app, "Hel");
    EXPECT_EQ(engine.text_layer_data(id)->text, "Hel");
    const auto short_pixels = *engine.layer_pixels(id);
    type(app, "lo");
    EXPECT_EQ(engine.text_layer_data(id)->text, "Hello");
    EXPECT_NE(*engine.layer_pixels(id), short_pixels);
    app.update(msg::InlineTextEditorAction{ui::EditorAction::Backspace{}});
    EXPECT_EQ(app.active_tab().text_edit->text, "Hell");
    EXPECT_EQ(engine.text_layer_data(id)->text, "Hell");

    app.update(msg::AcceptTextEdit{});
    EXPECT_FALSE(app.active_tab().text_edit);
    EXPECT_EQ(last_entry(app), "Add Text");
    const auto typed = *engine.layer_pixels(id);
    // Undo takes the new text's layer away, as it was before the press;
    // redo puts it back with its text.
    const std::size_t with_text = engine.document.layers.size();
    app.update(msg::Undo{});
    EXPECT_FALSE(engine.document.layer_info(id));
    EXPECT_EQ(engine.document.layers.size(), with_text - 1);
    app.update(msg::Redo{});
    ASSERT_TRUE(engine.text_layer_data(id));
    EXPECT_EQ(engine.text_layer_data(id)->text, "Hell");
    EXPECT_EQ(*engine.layer_pixels(id), typed);
}

TEST(InlineEditing, AcceptingBlankNewTextRemovesItsLayerWithoutAddText) {
    App app = text_app();
    const std::size_t layers = app.active_tab().engine.document.layers.size();
    press(app, 20.0f, 20.0f);
    const auto id = *edit_layer(app);
    type(app, "   ");
    app.update(msg::AcceptTextEdit{});
    EXPECT_FALSE(app.active_tab().text_edit);
    EXPECT_FALSE(app.active_tab().engine.document.layer_info(id));
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers);
    EXPECT_FALSE(has_entry(app, "Add Text"));
}

// A text cleared to nothing and accepted (Enter) leaves no empty layer: a new
// text makes no layer and no entry; an existing one is removed as one entry
// that undo takes back whole, with its text, mask and styles. (An empty 1 x 1
// text layer stayed in both.)
TEST(InlineEditing, AcceptingATextClearedToNothingLeavesNoLayer) {
    {
        App app = text_app();
        const std::size_t layers = app.active_tab().engine.document.layers.size();
        const std::size_t entries = history_size(app);
        press(app, 20.0f, 20.0f);
        type(app, "abc");
        for (int i = 0; i < 3; ++i) app.update(msg::InlineTextEditorAction{ui::EditorAction::Backspace{}});
        app.update(msg::AcceptTextEdit{});
        EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers);
        EXPECT_EQ(history_size(app), entries);
        EXPECT_FALSE(app.active_tab().unsaved());
    }
    for (const bool by_field : {false, true}) {
        SCOPED_TRACE(by_field ? "cleared in the Content field" : "cleared in the editor");
        App app = text_app();
        auto& engine = app.active_tab().engine;
        const auto id = add_text(app, "Old", 30.0f, 30.0f);
        mesk::protocol::style::DropShadow shadow;
        shadow.enabled = true;
        engine.set_layer_style(id, shadow);
        Pixels mask(std::size_t(W) * H, 200);
        engine.set_layer_mask(id, mask, mesk::protocol::MaskBounds{0, 0, std::int32_t(H), std::int32_t(W)});
        app.active_tab().mark_saved();
        const auto data = *engine.text_layer_data(id);
        const auto pixels = *engine.layer_pixels(id);
        const auto styles = engine.layer_styles(id);
        const std::size_t layers = engine.document.layers.size();
        const std::size_t entries = history_size(app);

        app.update(msg::EditTextLayer{id});
        if (by_field) {
            app.update(msg::TextContentInput{""});
        } else {
            app.update(msg::InlineTextEditorAction{ui::EditorAction::SelectAll{}});
            app.update(msg::InlineTextEditorAction{ui::EditorAction::Backspace{}});
        }
        ASSERT_EQ(engine.text_layer_data(id)->text, "");
        app.update(msg::AcceptTextEdit{});
        EXPECT_FALSE(app.active_tab().text_edit);
        EXPECT_FALSE(engine.document.layer_info(id));
        EXPECT_EQ(engine.document.layers.size(), layers - 1);
        EXPECT_EQ(history_size(app), entries + 1);
        EXPECT_TRUE(app.active_tab().unsaved());

        app.update(msg::Undo{});
        ASSERT_TRUE(engine.text_layer_data(id));
        EXPECT_EQ(engine.text_layer_data(id)->text, data.text);
        EXPECT_EQ(*engine.layer_pixels(id), pixels);
        EXPECT_EQ(engine.layer_styles(id), styles);
        const auto& layer = engine.document.layers[*mesk::document::find_layer_index(engine.document.layers, id)];
        EXPECT_EQ(layer.mask, std::optional(mask));
        EXPECT_FALSE(app.active_tab().unsaved());
        app.update(msg::Redo{});
        EXPECT_FALSE(engine.document.layer_info(id));
    }
}

TEST(InlineEditing, CancellingAReEditRestoresTheLayerExactly) {
    App app = text_app();
    const auto id = add_text(app, "Before", 30.0f, 30.0f);
    auto& engine = app.active_tab().engine;
    const auto pixels = *engine.layer_pixels(id);
    const auto data = *engine.text_layer_data(id);
    const auto info = *engine.document.layer_info(id);

    app.layer_context_menu = LayerContextMenu{id, 10, 10, LayerEditTarget::Pixels};
    app.update(msg::EditTextLayer{id});
    ASSERT_EQ(edit_layer(app), id);
    EXPECT_FALSE(app.layer_context_menu);
    type(app, " and a much longer line after");
    app.update(msg::SetTextSize{90.0f});
    EXPECT_NE(*engine.layer_pixels(id), pixels);
    const std::size_t entries = history_size(app);

    app.update(msg::CancelTextEdit{});
    EXPECT_FALSE(app.active_tab().text_edit);
    EXPECT_EQ(*engine.layer_pixels(id), pixels);
    EXPECT_EQ(engine.text_layer_data(id)->text, data.text);
    EXPECT_EQ(engine.text_layer_data(id)->size, data.size);
    EXPECT_EQ(engine.document.layer_info(id)->width, info.width);
    EXPECT_EQ(engine.document.layer_info(id)->height, info.height);
    EXPECT_EQ(history_size(app), entries);
}

TEST(InlineEditing, AcceptingAReEditRecordsEditTextThatUndoesToTheOldText) {
    App app = text_app();
    const auto id = add_text(app, "Old", 30.0f, 30.0f);
    app.update(msg::EditTextLayer{id});
    app.update(msg::TextContentInput{"New"});
    EXPECT_EQ(app.active_tab().engine.text_layer_data(id)->text, "New");
    app.update(msg::AcceptTextEdit{});
    EXPECT_EQ(last_entry(app), "Edit Text");
    app.update(msg::Undo{});
    EXPECT_EQ(app.active_tab().engine.text_layer_data(id)->text, "Old");
}

TEST(EditTextLayer, TheLayerBeingEditedKeepsItsEditAndAppliesATransformFirst) {
    App app = text_app();
    const auto id = add_text(app, "Keep", 30.0f, 30.0f);
    app.update(msg::EditTextLayer{id});
    type(app, "!");
    // A floating selection on the raster layer underneath.
    auto& engine = app.active_tab().engine;
    engine.set_active_layer(engine.document.layers.front().id);
    app.update(msg::SelectRectStart{100, 100});
    app.update(msg::SelectRectDrag{120, 120});
    app.update(msg::SelectRectEnd{});
    app.tool_state.tool = Tool{ToolKind::Move};
    press(app, 105.0f, 105.0f);
    app.update(msg::CanvasReleased{});
    ASSERT_TRUE(app.active_tab().transform);

    const ui::Task task = app.update(msg::EditTextLayer{id});
    EXPECT_FALSE(app.active_tab().transform);
    ASSERT_TRUE(app.active_tab().text_edit);
    EXPECT_EQ(app.active_tab().text_edit->text, "!Keep");
    // The snapshot is still the one from before the typing.
    EXPECT_EQ(app.active_tab().text_edit->before->data.text, "Keep");
    EXPECT_FALSE(task.entries().empty());
}

TEST(EditTextLayer, ARasterLayerIsRefusedWithAWarning) {
    App app = text_app();
    const auto raster = app.active_tab().engine.document.layers.front().id;
    mesk::log::Capture logs;
    const ui::Task task = app.update(msg::EditTextLayer{raster});
    EXPECT_TRUE(logs.contains(fmt::format("EditTextLayer({}): no text metadata found", raster)));
    EXPECT_FALSE(app.active_tab().text_edit);
    EXPECT_TRUE(task.entries().empty());
}

TEST(EditTextLayer, AnotherLayerEndsTheRunningEditFirst) {
    App app = text_app();
    const auto other = add_text(app, "Other", 150.0f, 100.0f);
    press(app, 20.0f, 20.0f);
    const auto created = *edit_layer(app);
    type(app, "First");
    app.update(msg::EditTextLayer{other});
    EXPECT_EQ(edit_layer(app), other);
    EXPECT_EQ(app.active_tab().engine.text_layer_data(created)->text, "First");
    EXPECT_EQ(last_entry(app), "Add Text");
}

TEST(TextContent, WithoutAnEditCreatesATextAtTheCentreOrNothing) {
    App app = text_app();
    const std::size_t layers = app.active_tab().engine.document.layers.size();
    app.update(msg::TextContentInput{""});
    EXPECT_FALSE(app.active_tab().text_edit);
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers);

    app.settings.tool_settings.text_angle = 15.0f;
    const bool rendered = rendered_now(app, [&] { return app.update(msg::TextContentInput{"Centre"}); });
    ASSERT_TRUE(app.active_tab().text_edit);
    const auto data = *app.active_tab().engine.text_layer_data(*edit_layer(app));
    EXPECT_EQ(data.text, "Centre");
    EXPECT_EQ(data.x, W * 0.5f);
    EXPECT_EQ(data.y, H * 0.5f);
    EXPECT_EQ(app.active_tab().text_edit->content.text(), "Centre");
    EXPECT_EQ(app.settings.tool_settings.text_angle, 0.0f);
    EXPECT_EQ(AppSettings::load().tool_settings.text_angle, 0.0f);
    EXPECT_TRUE(rendered);
}

TEST(InlineEditing, EndsWhenTheToolTheLayerOrTheHistoryChanges) {
    struct Case {
        const char* name;
        std::function<void(App&, std::uint64_t raster)> end;
        bool moves_history;
    };
    const std::vector<Case> cases = {
        {"tool", [](App& app, std::uint64_t) { app.update(msg::SelectTool{Tool{ToolKind::Brush}}); }, false},
        {"layer", [](App& app, std::uint64_t raster) { app.update(msg::SelectLayer{raster}); }, false},
        {"undo", [](App& app, std::uint64_t) { app.update(msg::Undo{}); }, true},
        {"jump", [](App& app, std::uint64_t) { app.update(msg::JumpToHistory{-1}); }, true},
        // The tool may be another one when the document comes back.
        {"another document and back",
         [](App& app, std::uint64_t) {
             app.update(msg::SwitchDocument{1});
             app.update(msg::SwitchDocument{0});
         },
         false},
        {"a new document, then back",
         [](App& app, std::uint64_t) {
             app.update(msg::NewDocument{32, 32});
             app.update(msg::SwitchDocument{0});
         },
         false},
    };
    // The first of two documents.
    const auto text_app = [] {
        App app = ::text_app();
        app.update(msg::NewDocument{32, 32});
        app.update(msg::SwitchDocument{0});
        return app;
    };
    for (const Case& c : cases) {
        App app = text_app();
        const auto raster = app.active_tab().engine.document.layers.front().id;
        press(app, 20.0f, 20.0f);
        const auto id = *edit_layer(app);
        type(app, "Kept");
        c.end(app, raster);
        EXPECT_FALSE(app.active_tab().text_edit) << c.name;
        EXPECT_TRUE(has_entry(app, "Add Text")) << c.name;
        // The text was recorded before the history moved: undone, the whole
        // new layer goes, and a redo brings it back with its text.
        if (c.moves_history) {
            EXPECT_FALSE(app.active_tab().engine.text_layer_data(id)) << c.name;
            app.update(msg::Redo{});
        }
        const auto data = app.active_tab().engine.text_layer_data(id);
        ASSERT_TRUE(data) << c.name;
        EXPECT_EQ(data->text, "Kept") << c.name;

        // A new text left blank is removed instead.
        App blank = text_app();
        press(blank, 20.0f, 20.0f);
        const auto blank_id = *edit_layer(blank);
        c.end(blank, blank.active_tab().engine.document.layers.front().id);
        EXPECT_FALSE(blank.active_tab().text_edit) << c.name;
        EXPECT_FALSE(has_entry(blank, "Add Text")) << c.name;
        if (!c.moves_history) EXPECT_FALSE(blank.active_tab().engine.document.layer_info(blank_id)) << c.name;
    }
}

TEST(InlineEditing, SelectingTheEditedLayerKeepsTheEditRunning) {
    App app = text_app();
    press(app, 20.0f, 20.0f);
    type(app, "Stay");
    app.update(msg::SelectLayer{*edit_layer(app)});
    ASSERT_TRUE(app.active_tab().text_edit);
    EXPECT_EQ(app.active_tab().text_edit->text, "Stay");
}

TEST(InlineEditing, CancelAndFocusWithoutAnEdit) {
    App app = text_app();
    app.active_tab().mark_saved();
    EXPECT_TRUE(rendered_now(app, [&] { return app.update(msg::CancelTextEdit{}); }));
    EXPECT_FALSE(app.active_tab().unsaved()) << "nothing was edited";
    EXPECT_TRUE(app.update(msg::FocusInlineTextEditor{}).entries().empty());
    EXPECT_TRUE(app.update(msg::InlineTextEditorAction{ui::EditorAction::Insert{"x"}}).entries().empty());
    EXPECT_FALSE(app.finish_inline_text_edit());
}

// A new text that is cancelled, or accepted blank, vanishes without a trace:
// no entry whose undo would bring back an empty text layer, and the redo
// list the user had is still there.
TEST(InlineEditing, ANewTextThatEndsEmptyLeavesTheHistoryAsItWas) {
    struct Case {
        const char* name;
        const char* typed;
        bool cancel;
    };
    for (const Case c : {Case{"cancelled", "Gone", true}, Case{"accepted blank", "   ", false}}) {
        SCOPED_TRACE(c.name);
        App app = text_app();
        auto& engine = app.active_tab().engine;
        app.update(msg::AddLayer{});
        const std::size_t layers = engine.document.layers.size();
        app.update(msg::Undo{});  // the added layer waits on the redo list
        const std::size_t entries = history_size(app);

        press(app, 20.0f, 20.0f);
        const auto id = *edit_layer(app);
        type(app, c.typed);
        if (c.cancel)
            app.update(msg::CancelTextEdit{});
        else
            app.update(msg::AcceptTextEdit{});
        EXPECT_FALSE(engine.document.layer_info(id));
        EXPECT_EQ(history_size(app), entries);
        EXPECT_FALSE(has_entry(app, "Add Text"));
        EXPECT_FALSE(has_entry(app, "Delete Layer: Text Layer"));

        app.update(msg::Redo{});
        EXPECT_EQ(engine.document.layers.size(), layers);
    }
}

// Opening a saved text for editing and ending the edit with the text as it
// was, untouched or typed back, changes nothing: no entry, and the document
// still reads as saved. A real change is an entry and marks it.
TEST(InlineEditing, AReEditThatEndsAsItBeganLeavesTheDocumentSaved) {
    App app = text_app();
    const auto id = add_text(app, "Same", 30.0f, 30.0f);
    DocumentTab& tab = app.active_tab();
    tab.mark_saved();
    ASSERT_FALSE(tab.unsaved());
    const std::size_t entries = history_size(app);

    app.update(msg::EditTextLayer{id});
    app.update(msg::AcceptTextEdit{});
    EXPECT_EQ(history_size(app), entries);
    EXPECT_FALSE(app.active_tab().unsaved());

    app.update(msg::EditTextLayer{id});
    app.update(msg::InlineTextEditorAction{ui::EditorAction::Move{ui::Motion::DocumentEnd}});
    type(app, "!");
    EXPECT_TRUE(app.active_tab().unsaved());  // while it shows the change
    app.update(msg::InlineTextEditorAction{ui::EditorAction::Backspace{}});
    EXPECT_EQ(app.active_tab().engine.text_layer_data(id)->text, "Same");
    app.update(msg::AcceptTextEdit{});
    EXPECT_EQ(history_size(app), entries);
    EXPECT_FALSE(app.active_tab().unsaved());

    app.update(msg::EditTextLayer{id});
    app.update(msg::TextContentInput{"Other"});
    app.update(msg::AcceptTextEdit{});
    EXPECT_EQ(last_entry(app), "Edit Text");
    EXPECT_TRUE(app.active_tab().unsaved());
    app.update(msg::Undo{});
    EXPECT_EQ(app.active_tab().engine.text_layer_data(id)->text, "Same");
    EXPECT_FALSE(app.active_tab().unsaved());
}

// Fonts live with each document and the font setting outlives them: a new
// text in a family the system has, and the edit of a text in a document
// opened from a file, which holds only the built-in font, keep that family
// instead of being drawn in another one.
TEST(TextFonts, ASystemFamilyTheDocumentLacksIsLoadedForANewTextAndForAnEdit) {
    const auto path = scratch_dir("text-system-font") / "extra.ttf";
    const auto bytes = mesk::text::default_font_bytes();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto fonts = std::make_shared<const mesk::text::FontCatalogue>(
        mesk::text::FontCatalogue::from_faces({mesk::text::FontFace{path.string(), 0, {"Extra Sans"}, true}}));

    App app = text_app();
    app.font_database = fonts;
    app.settings.tool_settings.text_font = "Extra Sans";
    press(app, 40.0f, 50.0f);
    ASSERT_TRUE(app.active_tab().text_edit);
    EXPECT_EQ(app.active_tab().text_edit->font, "Extra Sans");
    const auto made = edit_layer(app);
    type(app, "New");
    app.update(msg::AcceptTextEdit{});
    ASSERT_TRUE(made);
    EXPECT_EQ(app.active_tab().engine.text_layer_data(*made)->font, "Extra Sans");

    App opened = text_app();
    opened.font_database = fonts;
    auto& engine = opened.active_tab().engine;
    const auto id =
        engine.create_text_layer("Kept", "Extra Sans", 30.0f, 30.0f, 30.0f, 0xFF0000FFu, 0.0f,
                                 mesk::protocol::TextAlignment::Left, mesk::protocol::TextOrientation::Horizontal, {});
    ASSERT_FALSE(engine.has_font("Extra Sans"));
    opened.update(msg::EditTextLayer{id});
    opened.update(msg::TextContentInput{"Kept too"});
    opened.update(msg::AcceptTextEdit{});
    EXPECT_EQ(engine.text_layer_data(id)->text, "Kept too");
    EXPECT_EQ(engine.text_layer_data(id)->font, "Extra Sans");
}

// A document opened from a file, or a copy of one, holds only the built-in
// font at first, and every undo
// draws its texts anew: the system fonts its texts name are loaded with it,
// or an undo would redraw them in another font (here the built-in one with a
// bold drawn by widening, for a family whose own face is bold).
TEST(TextFonts, AnOpenedOrCopiedDocumentKeepsDrawingItsTextsInTheirFonts) {
    const auto dir = scratch_dir("text-opened-font");
    const auto font_path = dir / "extra-bold.ttf";
    const auto bytes = mesk::text::default_font_bytes();
    std::ofstream(font_path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto fonts = std::make_shared<const mesk::text::FontCatalogue>(
        mesk::text::FontCatalogue::from_faces({mesk::text::FontFace{font_path.string(), 0, {"Extra Bold"}, true}}));

    App app = text_app();
    auto& engine = app.active_tab().engine;
    ASSERT_TRUE(engine.load_font("Extra Bold", std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    const auto id =
        engine.create_text_layer("Wide", "Extra Bold", 60.0f, 20.0f, 20.0f, 0xFF0000FFu, 0.0f,
                                 mesk::protocol::TextAlignment::Left, mesk::protocol::TextOrientation::Horizontal, {});
    const auto drawn = *engine.layer_pixels(id);
    const auto file = dir / "text.mesk";
    ASSERT_TRUE(engine.save_native(file));

    App opened = text_app();
    opened.font_database = fonts;
    ASSERT_TRUE(opened.open_file_in_new_document(file));
    auto& reopened = opened.active_tab().engine;
    ASSERT_EQ(reopened.text_layer_data(id)->font, "Extra Bold");
    EXPECT_EQ(*reopened.layer_pixels(id), drawn);
    reopened.add_layer("Step");
    opened.update(msg::Undo{});
    EXPECT_EQ(*reopened.layer_pixels(id), drawn);

    // A copy of the document starts with the built-in font only, too.
    const std::size_t documents = opened.documents.size();
    opened.update(msg::MenuCommand{MenuAction{MenuAction::Duplicate}});
    ASSERT_EQ(opened.documents.size(), documents + 1);
    auto& copy = opened.active_tab().engine;
    copy.add_layer("Step");
    opened.update(msg::Undo{});
    EXPECT_EQ(*copy.layer_pixels(id), drawn);
}

// A change the text cannot be drawn with (here: too large for a layer, once
// turned or grown) is refused: the layer keeps its text and pixels, the edit
// shows what the layer holds, the status bar says why, and the edit's end
// leaves no entry and the document saved.
TEST(InlineEditing, AChangeTheTextCannotBeDrawnWithIsRefusedAndShown) {
    const std::string long_line(3000, 'W');
    const struct {
        const char* road;
        std::string text;
        float angle;
        std::function<void(App&)> change;
    } cases[] = {
        {"paste into a turned text", "Hi", 45.0f,
         [&](App& app) { app.update(msg::InlineTextEditorAction{ui::EditorAction::Paste{long_line}}); }},
        {"angle setting", long_line, 0.0f, [](App& app) { app.update(msg::SetTextAngle{45.0f}); }},
        {"rotate knob of the box", long_line, 0.0f,
         [](App& app) {
             auto& tab = app.active_tab();
             const auto id = *tab.text_edit->layer();
             const TextBox box =
                 canvas::text_box_bounds(id, *tab.engine.text_layer_data(id), app.settings.tool_settings.text_origin);
             press(app, box.pivot_x, box.pivot_y);
             ASSERT_TRUE(tab.text_box_drag);
             ASSERT_EQ(tab.text_box_drag->handle, BoxHandle::Rotate);
             drag(app, box.pivot_x, box.pivot_y + 20.0f);  // the turn starts from straight down
             drag(app, box.pivot_x - 20.0f, box.pivot_y + 20.0f);
             app.update(msg::CanvasReleased{});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        App app = text_app();
        auto& engine = app.active_tab().engine;
        const auto id = engine.create_text_layer(c.text, "default", 20.0f, 30.0f, 30.0f, 0xFF0000FFu, c.angle,
                                                 mesk::protocol::TextAlignment::Left,
                                                 mesk::protocol::TextOrientation::Horizontal, {});
        ASSERT_NE(id, 0u);
        app.active_tab().mark_saved();
        const std::size_t entries = history_size(app);
        const auto data = engine.text_layer_data(id);
        const auto pixels = engine.layer_pixels(id);
        app.settings.tool_settings.text_angle = c.angle;
        app.update(msg::EditTextLayer{id});
        app.status_message.reset();

        c.change(app);
        ASSERT_TRUE(app.status_message);
        EXPECT_EQ(app.status_message->text, "The text was left as it was: Text is too large to render");
        EXPECT_TRUE(app.status_message->warning);
        EXPECT_EQ(engine.text_layer_data(id), data);
        EXPECT_EQ(engine.layer_pixels(id), pixels);
        EXPECT_FALSE(app.active_tab().unsaved());
        ASSERT_TRUE(app.active_tab().text_edit);
        EXPECT_EQ(app.active_tab().text_edit->text, c.text);
        EXPECT_EQ(app.active_tab().text_edit->content.text(), c.text);
        EXPECT_EQ(app.active_tab().text_edit->angle, c.angle);
        EXPECT_EQ(app.settings.tool_settings.text_angle, c.angle);

        app.update(msg::AcceptTextEdit{});
        EXPECT_EQ(history_size(app), entries);
        EXPECT_FALSE(app.active_tab().unsaved());
        EXPECT_EQ(engine.text_layer_data(id), data);
    }
}

// Moving the caret, selecting, or giving a control the value it shows
// changes nothing: the mark stays as the edit found it. Typing marks the
// document, and typing back unmarks it at once.
TEST(InlineEditing, TheMarkFollowsTheTextNotTheCaret) {
    using A = ui::EditorAction;
    using ui::Motion;
    App app = text_app();
    const auto id = add_text(app, "Caret walk", 30.0f, 30.0f);
    app.active_tab().mark_saved();
    app.update(msg::EditTextLayer{id});
    ASSERT_TRUE(app.active_tab().text_edit);
    const auto size = app.active_tab().text_edit->size;
    const auto color = app.active_tab().text_edit->color;
    const struct {
        const char* road;
        std::function<void(App&)> step;
    } still[] = {
        {"arrow", [](App& a) { a.update(msg::InlineTextEditorAction{A::Move{Motion::Left}}); }},
        {"Home", [](App& a) { a.update(msg::InlineTextEditorAction{A::Move{Motion::Home}}); }},
        {"End", [](App& a) { a.update(msg::InlineTextEditorAction{A::Move{Motion::End}}); }},
        {"Shift+arrow", [](App& a) { a.update(msg::InlineTextEditorAction{A::Select{Motion::WordLeft}}); }},
        {"Ctrl+A", [](App& a) { a.update(msg::InlineTextEditorAction{A::SelectAll{}}); }},
        {"click in the text", [](App& a) { a.update(msg::InlineTextEditorAction{A::Click{3}}); }},
        {"drag in the text", [](App& a) { a.update(msg::InlineTextEditorAction{A::Drag{6}}); }},
        {"arrow before the editor has the focus",
         [](App& a) { a.update(msg::InlineTextKeyPressed{ui::Key::from_named(ui::NamedKey::ArrowRight), {}, {}}); }},
        {"the Content field's own text", [](App& a) { a.update(msg::TextContentInput{"Caret walk"}); }},
        {"the size it has", [size](App& a) { a.update(msg::SetTextSize{size}); }},
        {"the colour it has", [color](App& a) { a.update(msg::SetTextColor{color}); }},
    };
    for (const auto& c : still) {
        c.step(app);
        EXPECT_FALSE(app.active_tab().unsaved()) << c.road;
    }
    ASSERT_TRUE(app.active_tab().text_edit);
    EXPECT_EQ(app.active_tab().text_edit->text, "Caret walk");

    type(app, "!");
    EXPECT_TRUE(app.active_tab().unsaved()) << "typing";
    app.update(msg::InlineTextEditorAction{A::Backspace{}});
    EXPECT_FALSE(app.active_tab().unsaved()) << "typed back";
    app.update(msg::SetTextSize{size + 10.0f});
    EXPECT_TRUE(app.active_tab().unsaved()) << "a new size";
    app.update(msg::CancelTextEdit{});
    EXPECT_FALSE(app.active_tab().unsaved());
}

// A save while a text is typed writes the text as the edit's entry holds it:
// the edit ends first, so the file, the history and the mark agree.
TEST(InlineEditing, SavingDuringAnEditEndsItFirst) {
    App app = text_app();
    app.active_tab().path = scratch_dir("text-save-mid-edit") / "text.mesk";
    const auto id = add_text(app, "Old", 30.0f, 30.0f);
    finish_work(app, app.update(msg::Save{}));
    ASSERT_FALSE(app.active_tab().unsaved());
    auto& engine = app.active_tab().engine;

    app.update(msg::EditTextLayer{id});
    app.update(msg::TextContentInput{"New"});
    finish_work(app, app.update(msg::Save{}));
    EXPECT_FALSE(app.active_tab().text_edit);
    EXPECT_EQ(last_entry(app), "Edit Text");
    EXPECT_FALSE(app.active_tab().unsaved());
    app.update(msg::Undo{});
    EXPECT_EQ(engine.text_layer_data(id)->text, "Old");
    EXPECT_TRUE(app.active_tab().unsaved()) << "the file holds the new text";
    app.update(msg::Redo{});
    EXPECT_FALSE(app.active_tab().unsaved());

    // A new text box nothing was typed into is not saved.
    const std::size_t layers = engine.document.layers.size();
    press(app, 150.0f, 100.0f);
    ASSERT_TRUE(app.active_tab().text_edit);
    finish_work(app, app.update(msg::Save{}));
    EXPECT_FALSE(app.active_tab().text_edit);
    EXPECT_EQ(engine.document.layers.size(), layers);
    EXPECT_FALSE(app.active_tab().unsaved());
}

// Undo, Redo and History jumps draw the texts again; a text that cannot be
// drawn (here: no font at all) keeps the picture the step gave back, the
// step is still taken, and the status bar says so.
TEST(InlineEditing, ATextThatCannotBeDrawnAfterAHistoryMoveIsShown) {
    App app = text_app();
    auto& engine = app.active_tab().engine;
    const auto id = add_text(app, "Before", 30.0f, 30.0f);
    const auto before = *engine.layer_pixels(id);
    app.update(msg::EditTextLayer{id});
    app.update(msg::TextContentInput{"After the edit"});
    app.update(msg::AcceptTextEdit{});
    ASSERT_EQ(last_entry(app), "Edit Text");
    const auto after = *engine.layer_pixels(id);
    const std::int32_t top = engine.document.history.cursor();
    engine.font_cache.cache.reset();

    const std::string said =
        "Text layer Text Layer could not be drawn again (Font not found and no fallbacks available: default); it "
        "keeps its last picture";
    const struct {
        const char* road;
        ui::Msg message;
        std::int32_t cursor;
        const char* text;
        const Pixels* pixels;
    } steps[] = {
        {"Undo", msg::Undo{}, top - 1, "Before", &before},
        {"Redo", msg::Redo{}, top, "After the edit", &after},
        {"History jump", msg::JumpToHistory{top - 1}, top - 1, "Before", &before},
    };
    for (const auto& s : steps) {
        app.status_message.reset();
        app.update(s.message);
        EXPECT_EQ(engine.document.history.cursor(), s.cursor) << s.road;
        EXPECT_EQ(engine.text_layer_data(id)->text, s.text) << s.road;
        EXPECT_EQ(*engine.layer_pixels(id), *s.pixels) << s.road;
        ASSERT_TRUE(app.status_message) << s.road;
        EXPECT_EQ(app.status_message->text, said) << s.road;
        EXPECT_TRUE(app.status_message->warning) << s.road;
    }
}

// A text naming a font this machine lacks (from a file made elsewhere) is
// drawn with another font; an edit of its words keeps the family it names,
// and so does the undo of that edit.
TEST(TextFonts, AnEditOfATextInAMissingFontKeepsItsFontName) {
    App app = text_app();
    auto& engine = app.active_tab().engine;
    const auto id =
        engine.create_text_layer("Tpyo", "Absent Serif", 30.0f, 30.0f, 30.0f, 0xFF0000FFu, 0.0f,
                                 mesk::protocol::TextAlignment::Left, mesk::protocol::TextOrientation::Horizontal, {});
    ASSERT_NE(id, 0u);
    app.update(msg::EditTextLayer{id});
    app.update(msg::TextContentInput{"Typo"});
    app.update(msg::AcceptTextEdit{});
    EXPECT_EQ(engine.text_layer_data(id)->text, "Typo");
    EXPECT_EQ(engine.text_layer_data(id)->font, "Absent Serif");
    app.update(msg::Undo{});
    EXPECT_EQ(engine.text_layer_data(id)->text, "Tpyo");
    EXPECT_EQ(engine.text_layer_data(id)->font, "Absent Serif");
}

// A file whose text names a font this machine does not have shows the text
// as the file holds it; Undo and Redo of other steps leave that picture, so
// a save after them does not write the text in another font.
TEST(TextFonts, ATextInAMissingFontKeepsItsPictureThroughUndoAndRedo) {
    const auto file = scratch_dir("text-missing-font-picture") / "text.mesk";
    const auto bytes = mesk::text::default_font_bytes();
    App made = text_app();
    auto& maker = made.active_tab().engine;
    ASSERT_TRUE(maker.load_font("Gone Bold", std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    const auto id =
        maker.create_text_layer("Wide", "Gone Bold", 60.0f, 20.0f, 20.0f, 0xFF0000FFu, 0.0f,
                                mesk::protocol::TextAlignment::Left, mesk::protocol::TextOrientation::Horizontal, {});
    const auto drawn = *maker.layer_pixels(id);
    ASSERT_TRUE(maker.save_native(file));

    App app = text_app();
    app.font_database = std::make_shared<const mesk::text::FontCatalogue>(mesk::text::FontCatalogue::from_faces({}));
    ASSERT_TRUE(app.open_file_in_new_document(file));
    auto& engine = app.active_tab().engine;
    ASSERT_FALSE(engine.has_font("Gone Bold"));
    ASSERT_EQ(*engine.layer_pixels(id), drawn);
    engine.add_layer("Step");
    for (const ui::Msg& step : {ui::Msg(msg::Undo{}), ui::Msg(msg::Redo{})}) {
        app.status_message.reset();
        app.update(step);
        EXPECT_EQ(*engine.layer_pixels(id), drawn);
        EXPECT_FALSE(app.status_message);
    }
}
