// The node editor window as data: lists, node row, toolbar and the card for
// a document without paths.
#include "messages/svg_editor.hpp"
#include "panels/panel_picture.hpp"
#include "dialogs/svg_editor/model.hpp"
#include "dialogs/svg_editor/view.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/text_input.hpp>

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::panels::svg_editor;
namespace ui = mesk::ui;

namespace {

// The views are drawn with this palette, and RowStyles reads its expected colours from it, so the
// background checks carry no colour values of their own.
const ThemePalette kPalette = ThemePalette::for_preset(ThemePreset::Photopea);

// Path 0 has three nodes and path 1 has four. The different counts let a test tell from the number
// of node rows which path is listed.
SvgEditorState two_paths() {
    SvgEditorState s;
    s.document.paths = {{{8, 50}, {58, 50}, {58, 22}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    s.document.view_box = {0, 0, 100, 100};
    return s;
}

// The returned pointers point into the element tree of `v`, so `v` must outlive them. Buttons
// without a message are skipped before `pred` runs, so `pred` can rely on a real message.
std::vector<const ui::Button*> buttons_with(const ui::Element& v, auto pred) {
    std::vector<const ui::Button*> out;
    for (const ui::Button* b : ui::find_all<ui::Button>(v))
        if (b->message() && pred(*b->message())) out.push_back(b);
    return out;
}

TEST(SvgEditorView, ListsAndHintWithoutSelection) {
    SvgEditorState s = two_paths();
    s.selected_path = 9;  // past the end: the last path is shown
    s.selected_node = 1;
    const ui::Element v = view(s, dialogs::Frame{kPalette});
    const std::string text = ui::text_content(v);
    EXPECT_NE(text.find("Path 1  \u00B7  3 nodes"), std::string::npos);
    EXPECT_NE(text.find("Path 2  \u00B7  4 nodes"), std::string::npos);
    const auto nodes = buttons_with(v, [](const ui::Msg& m) { return m.as<msg::SvgEditorSelectNode>() != nullptr; });
    // Four rows mean path 1 is listed; path 0 would give three.
    ASSERT_EQ(nodes.size(), 4u);
    // The row's message carries the index of the path actually shown, 1, and not the stored 9, so
    // a click names an existing path.
    EXPECT_EQ(nodes[0]->message()->as<msg::SvgEditorSelectNode>()->path, 1u);
    // The node selection names a node of the shown path: the fields show.
    EXPECT_NE(text.find("NODE #2"), std::string::npos);

    s.selected_path = 0;
    s.selected_node = 3;  // no such node in path 0
    const std::string hint = ui::text_content(view(s, dialogs::Frame{kPalette}));
    // A node index past the end is not pulled back to the last node as a path index is: the hint
    // takes the place of the fields and of "Delete node".
    EXPECT_NE(hint.find("Select and drag a white node, or click a gray edge handle to insert."), std::string::npos);
    EXPECT_EQ(hint.find("Delete node"), std::string::npos);
}

TEST(SvgEditorView, NodeRowAndToolbar) {
    SvgEditorState s = two_paths();
    s.select_node(0, 0);
    s.x_text = "8x";  // shown as stored
    s.zoom = 0.8333333f;
    const ui::Element v = view(s, dialogs::Frame{kPalette});
    const std::string text = ui::text_content(v);
    // The row is written from the document's coordinates, so it still reads 8 while the X field's
    // text is "8x".
    EXPECT_NE(text.find("01          8         50"), std::string::npos);
    EXPECT_NE(text.find("NODE #1 X"), std::string::npos);
    const auto fields = ui::find_all<ui::TextInput>(v);
    // The fields are told apart only by their order in the tree: X, Y, then grid step. An input
    // added before or between them shifts the indices below.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0]->message_for_input("3")->as<msg::SvgEditorSetNodeX>()->text, "3");
    EXPECT_EQ(fields[1]->message_for_input("4")->as<msg::SvgEditorSetNodeY>()->text, "4");
    EXPECT_EQ(fields[2]->message_for_input("1")->as<msg::SvgEditorSetGridStep>()->text, "1");
    // 0.8333333 x 100 is 83.33, shown as a whole percent.
    EXPECT_NE(text.find("83%"), std::string::npos);
    struct Case {
        const char* label;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        bool (*check)(const ui::Msg&);
    };
    // The zoom factors are reciprocals: 1.2 x 0.8333333 is about 1. They are compared exactly, so
    // the view has to send these same float values.
    for (const Case c : {Case{"Delete node", [](const ui::Msg& m) { return m.as<msg::SvgEditorDeleteNode>() != nullptr; }},
                         {"Insert after", [](const ui::Msg& m) { return m.as<msg::SvgEditorInsertAfterSelected>() != nullptr; }},
                         {"Fit", [](const ui::Msg& m) { return m.as<msg::SvgEditorFit>() != nullptr; }},
                         {"-", [](const ui::Msg& m) { return m.as<msg::SvgEditorZoom>()->factor == 0.8333333f; }},
                         {"+", [](const ui::Msg& m) { return m.as<msg::SvgEditorZoom>()->factor == 1.2f; }},
                         {"Save", [](const ui::Msg& m) { return m.as<msg::SvgEditorApply>() != nullptr; }},
                         {"Cancel", [](const ui::Msg& m) { return m.as<msg::SvgEditorCancel>() != nullptr; }}}) {
        const ui::Button* b = ui::find_button(v, c.label);
        // Stops the test at a missing button, since the check below dereferences its message.
        ASSERT_TRUE(b && b->message()) << c.label;
        EXPECT_TRUE(c.check(*b->message())) << c.label;
    }
    const auto snap = ui::find_all<ui::Checkbox>(v);
    ASSERT_EQ(snap.size(), 1u);
    // The message holds the value wanted after the click, not the current one.
    EXPECT_EQ(snap[0]->toggle_message()->as<msg::SvgEditorSetSnap>()->value, true);
}

TEST(SvgEditorView, Labels) {
    EXPECT_EQ(node_row_label(0, 8, 50), "01          8         50");
    // Rows count from one, so index 99 reads 100 and outgrows the two-digit padding. A third is
    // cut to four decimals, while -12345.5 gets no trailing zeros.
    EXPECT_EQ(node_row_label(99, 1.0f / 3.0f, -12345.5f), "100     0.3333   -12345.5");
    // A float of this size moves in steps of 8, so 123456789 is stored as 123456792 and the label
    // shows the stored value.
    EXPECT_EQ(node_row_label(0, 123456789.0f, 0), "01   123456792          0");
    EXPECT_EQ(zoom_text(1.0f), "100%");
    EXPECT_EQ(zoom_text(1.2f), "120%");
    EXPECT_EQ(zoom_text(0.25f), "25%");
}

TEST(SvgEditorView, RowStyles) {
    using S = ui::ButtonStatus;
    EXPECT_EQ(svg_editor_path_row_style(kPalette, false, S::Hovered).background, std::optional(kPalette.hover_bg));
    // Selection outranks the button's status: a pressed selected row keeps the accent.
    EXPECT_EQ(svg_editor_path_row_style(kPalette, true, S::Pressed).background, std::optional(kPalette.accent));
    EXPECT_EQ(svg_editor_node_row_style(kPalette, false, S::Hovered).background, std::optional(kPalette.hover_bg));
    EXPECT_EQ(svg_editor_node_row_style(kPalette, false, S::Pressed).background, std::optional(kPalette.panel_bg));
    // Tests the contrast with the accent and not a particular text colour, so the colour may
    // change as long as it stays readable.
    EXPECT_GE(contrast_ratio(svg_editor_node_row_style(kPalette, true, S::Active).text_color, kPalette.accent),
              kReadableContrast);
}

TEST(SvgEditorView, DocumentWithoutPathsShowsACardToClose) {
    const ui::Element v = view(SvgEditorState{}, dialogs::Frame{kPalette});
    const std::string text = ui::text_content(v);
    EXPECT_NE(text.find("SVG Node Editor"), std::string::npos);
    EXPECT_NE(text.find("No polygons to edit"), std::string::npos);
    // The heading's absence shows that the card replaces the editor and is not drawn over it.
    EXPECT_EQ(text.find("ELEMENTS"), std::string::npos);
    const ui::Button* close = ui::find_button(v, "Close");
    ASSERT_TRUE(close);
    // Close sends the same message as the toolbar's Cancel, so both leave by one route.
    EXPECT_TRUE(close->message()->as<msg::SvgEditorCancel>());
}

// Checks only that the sample exists; the picture is written for viewing and compared with nothing
// here.
TEST(SvgEditorView, Picture) {
    const auto sample = sample_editor();
    ASSERT_TRUE(sample);
    test::write_panel_picture(view(*sample, dialogs::Frame{kPalette}), {1000, 760}, "svg-editor-window");
}

}  // namespace
