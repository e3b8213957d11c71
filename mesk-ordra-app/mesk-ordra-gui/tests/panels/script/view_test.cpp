// The Script panel's view as data: the gutter, the run row, the error
// section and the reference.
#include "panels/script/view.hpp"

#include "../../laid_out_texts.hpp"
#include "../../ui_driver.hpp"
#include "messages/scripts.hpp"

#include <mesk/script/default_script.hpp>
#include <mesk/script/parser.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/text_editor.hpp>

#include <gtest/gtest.h>

#include <optional>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

namespace {

const ThemePalette kPalette = ThemePalette::for_preset(ThemePreset::Photopea);

ui::Element show(const std::string& text, std::optional<std::string> error = std::nullopt,
                 std::optional<std::uint64_t> line = std::nullopt, bool running = false) {
    static ui::TextEditorContent editor;
    static std::optional<std::string> shown_error;
    editor = ui::TextEditorContent(text);
    shown_error = std::move(error);
    return panels::script::body({editor, shown_error, line, running, kPalette, {}}, 1000.0f);
}

std::vector<const ui::Text*> texts_starting(const ui::Element& root, std::string_view prefix) {
    std::vector<const ui::Text*> out;
    for (const auto* t : ui::find_all<ui::Text>(root))
        if (t->content().starts_with(prefix)) out.push_back(t);
    return out;
}

}  // namespace

TEST(ScriptView, AtStartTheExampleIsReadyWithoutErrors) {
    const ui::Element v = show(std::string(mesk::script::kDefaultScript));
    const auto editors = ui::find_all<ui::TextEditor>(v);
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0]->content().text(), mesk::script::kDefaultScript);
    EXPECT_EQ(editors[0]->placeholder(), "Write your script here...");
    const std::string all = ui::text_content(v);
    EXPECT_TRUE(all.starts_with("MESK Script \u2014 Organic DSL")) << all.substr(0, 40);
    EXPECT_NE(all.find("Ready No errors Command Reference Layer: layer Name \u2014 create raster layer"), std::string::npos);
    EXPECT_EQ(all.find("\u25CF"), std::string::npos);  // no error mark

    const ui::Button* run = ui::find_button(v, "\u25B6 Run Script");
    const ui::Button* clear = ui::find_button(v, "Clear");
    ASSERT_TRUE(run && clear);
    EXPECT_TRUE(run->message()->as<msg::RunScript>());
    EXPECT_TRUE(clear->message()->as<msg::ClearScript>());

    // One gutter number per editor line: 113 lines and the empty one after the last line feed.
    EXPECT_EQ(texts_starting(v, "  1 ").size(), 1u);
    EXPECT_EQ(texts_starting(v, "114 ").size(), 1u);
    EXPECT_TRUE(texts_starting(v, "115").empty());
    // The reference: every entry once, with its section headers.
    for (const auto& [header, entry] : panels::script::COMMAND_REFERENCE) {
        EXPECT_EQ(texts_starting(v, entry).size(), 1u) << entry;
        if (!header.empty()) {
            EXPECT_EQ(texts_starting(v, header).size(), 1u) << header;
        }
    }
}

TEST(ScriptView, AnErrorShowsItsMessageLineHintAndGutterMark) {
    const std::string error = "Line 3: Expected 2 points for rect";
    const ui::Element v = show("layer A\ncolor #FF0000\nrect 10,10\n", error, 3u);
    const auto marked = texts_starting(v, "  3\u25CF");
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0]->text_color(), ui::Color::rgb(0.86f, 0.24f, 0.24f));
    EXPECT_EQ(texts_starting(v, "  2 ")[0]->text_color(), ui::Color::rgb(0.35f, 0.35f, 0.35f));
    EXPECT_EQ(texts_starting(v, "\u2718 " + error).size(), 1u);
    EXPECT_EQ(texts_starting(v, "  3 rect 10,10").size(), 1u);
    EXPECT_EQ(texts_starting(v, "No errors").size(), 0u);

    // A line past the end shows no line; line 0 reads as line 1.
    EXPECT_TRUE(texts_starting(show("layer A", "Line 9: x", 9u), "  9 ").empty());
    EXPECT_EQ(texts_starting(show("layer A", "Line 0: x", 0u), "  1 layer A").size(), 1u);
    // An error without a line number shows the message alone.
    const ui::Element bare = show("x", "Invalid color: #zz", std::nullopt);
    EXPECT_EQ(texts_starting(bare, "\u2718 Invalid color: #zz").size(), 1u);
}

TEST(ScriptView, AHintComesFromTheParser) {
    const std::string script = "layer A\nbogus 1\n";
    const auto parsed = mesk::script::parser::parse_script(script);
    ASSERT_FALSE(parsed);
    const auto hint = mesk::script::parser::error_hint(parsed.error());
    ASSERT_TRUE(hint) << parsed.error();
    const ui::Element v = show(script, parsed.error(), mesk::script::parser::error_line_number(parsed.error()));
    const auto hints = texts_starting(v, "\U0001F4A1 ");
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0]->content(), "\U0001F4A1 " + *hint);
    EXPECT_EQ(texts_starting(v, "  2 bogus 1").size(), 1u);
    // No hint for an error the parser has none for.
    EXPECT_TRUE(texts_starting(show("x", std::string("Line 1: something else"), 1u), "\U0001F4A1").empty());
}

TEST(ScriptView, TheStatusFollowsTheRunningFlag) {
    EXPECT_EQ(texts_starting(show("", std::nullopt, std::nullopt, true), "\u27F3 Executing...").size(), 1u);
    EXPECT_EQ(texts_starting(show(""), "Ready").size(), 1u);
    // An empty editor still has line 1 in the gutter.
    EXPECT_EQ(texts_starting(show(""), "  1 ").size(), 1u);
}

// In a pane too short for the whole column the editor gives up height so
// that Run stays in view and takes a click, down to the editor's least
// height; a tall pane keeps the full editor.
TEST(ScriptView, RunStaysInViewInAShortPane) {
    ui::TextEditorContent editor{std::string(mesk::script::kDefaultScript)};
    const std::optional<std::string> error;
    const float shortest = panels::script::kMinEditorHeight + 74.0f;
    for (const float height : {shortest, 240.0f, 300.0f, 360.0f, 500.0f}) {
        test::UiDriver driver({300, height},
                              panels::script::view({}, {editor, error, std::nullopt, false, kPalette, {}}));
        std::optional<ui::Rect> run;
        for (const auto& [text, rect] : test::laid_out_texts(driver.ui.layout()))
            if (text == "\u25B6 Run Script") run = rect;
        ASSERT_TRUE(run) << height;
        EXPECT_LE(run->bottom() + 5.0f, height) << height;
        EXPECT_TRUE(test::UiDriver::first<msg::RunScript>(driver.click(run->x + 4, run->y + run->height / 2)))
            << height;
        // The editor takes the room that is left, up to its full height.
        EXPECT_GT(run->y, std::min(height - 45.0f, panels::script::kEditorHeight + 30.0f)) << height;
        EXPECT_LT(run->y, panels::script::kEditorHeight + 50.0f) << height;
    }
}
