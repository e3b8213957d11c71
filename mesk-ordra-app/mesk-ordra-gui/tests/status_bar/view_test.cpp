/*
 * Builds the status bar from plain input and checks its texts, colours and zoom slider, first in
 * the element tree and then in a finished layout. The layout checks take the slider's own value
 * text and look for that exact label among the text runs, so a shortened value counts as missing.
 * Two tests also write pictures of the bar.
 */
#include "status_bar/view.hpp"
#include "messages/canvas_view.hpp"
#include "settings/app_settings.hpp"
#include "tools/tool_display_name.hpp"
#include "ui_driver.hpp"
#include "view_pictures.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/layout_audit.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/value_slider.hpp>

#include <map>

#include <gtest/gtest.h>

namespace mesk::ordra_gui::panels::status_bar {
namespace {

using protocol::ToolKind;

// Tool and zoom keep their defaults, which the first test reads as Brush and 100%.
Input input() {
    Input in;
    in.width = 800;
    in.height = 600;
    in.palette = ThemePalette::for_preset(ThemePreset{0});
    return in;
}

TEST(StatusBarView, Texts) {
    Input in = input();
    ui::Element bar = view(in);
    EXPECT_EQ(ui::text_content(bar), "Brush   |               100%   |   800\u00d7600");
    in.tool = ToolKind::VisionSelect;
    in.cursor = {{12, 345}};
    in.zoom = 0.01f;
    bar = view(in);
    auto t = ui::text_content(bar);
    EXPECT_EQ(t.rfind("Vision Tools", 0), 0u);
    EXPECT_NE(t.find("(12, 345)"), std::string::npos);
    // The spaces around it keep a value such as 11% from matching.
    EXPECT_NE(t.find(" 1% "), std::string::npos);
    // 64 stands beyond the slider's maximum but shows its percentage.
    in.zoom = 64;
    EXPECT_NE(ui::text_content(view(in)).find("6400%"), std::string::npos);
    // 0.125 is 12.5%, a tie that goes to the even 12; rounding half up would give 13%.
    in.zoom = 0.125f;  // half to even
    EXPECT_NE(ui::text_content(view(in)).find("12%"), std::string::npos);
}

TEST(StatusBarView, MessageColoursAndZoomSlider) {
    Input in = input();
    in.message = Message{"Saved", false};
    ui::Element ok = view(in);
    in.message = Message{"Failed to export: disk full", true};
    ui::Element err = view(in);
    // Matches the whole content. A text that is not found gives an empty result, which fails the
    // comparison with a colour.
    auto colour_of = [](const ui::Element& e, std::string_view s) -> std::optional<ui::Color> {
        for (auto* t : ui::find_all<ui::Text>(e))
            if (t->content() == s) return t->text_color();
        return std::nullopt;
    };
    EXPECT_EQ(colour_of(ok, "Saved"), std::optional<ui::Color>(in.palette.success));
    EXPECT_EQ(colour_of(err, "Failed to export: disk full"), std::optional<ui::Color>(in.palette.error));

    auto sliders = ui::find_all<ui::ValueSlider>(ok);
    ASSERT_EQ(sliders.size(), 1u);
    EXPECT_TRUE(sliders[0]->logarithmic());
    EXPECT_EQ(sliders[0]->min(), 0.01f);
    EXPECT_EQ(sliders[0]->max(), 64.0f);
    in.zoom = 32.0f;  // as Ctrl++ or the wheel can make it
    EXPECT_EQ(ui::find_all<ui::ValueSlider>(view(in)).at(0)->value(), 32.0f);
    // Kept in a named variable because the pointer taken from it on the next line refers into it.
    const auto zoom_message = sliders[0]->message_for(2);
    auto* zoom = zoom_message.as<msg::SetZoom>();
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->zoom, 2);
}

// The zoom box shows its whole text, from the least zoom to the largest,
// within its track: never under its arrows, never cut.
TEST(StatusBarView, TheZoomTextKeepsClearOfItsArrows) {
    // Covers both ends of the slider's range and a value with a fraction between them.
    for (float zoom : {0.01f, 1.0f, 12.5f, 64.0f}) {
        Input in = input();
        in.zoom = zoom;
        // A large document makes the size text long, leaving the zoom box less room to spare.
        in.width = 12000;
        in.height = 12000;
        test::UiDriver d({1280, 40}, view(in));
        const auto faults = ui::audit_layout(d.ui.layout(), {0, 0, 1280, 40});
        EXPECT_TRUE(faults.empty()) << zoom << ":\n" << ui::describe(faults);
        const std::string whole = ui::find_all<ui::ValueSlider>(view(in)).at(0)->value_text();
        bool seen = false;
        // A lambda cannot name itself, so it is handed itself as the first argument to walk down
        // the children.
        const auto look = [&](const auto& self, const ui::Node& n) -> void {
            // The comparison is exact, so a run that was cut or shortened does not count.
            if ((n.flags & ui::TextRun) && n.label && *n.label == whole) seen = true;
            for (const auto& c : n.children) self(self, c);
        };
        look(look, d.ui.layout());
        EXPECT_TRUE(seen) << "\"" << whole << "\" is not shown whole";
    }
}

// Every text of the bar takes the interface font and grows with the font
// setting; at the largest setting the bar, a running task's row included,
// still shows every text whole and the zoom box its whole value.
TEST(StatusBarView, TextsFollowTheFontSetting) {
    std::map<std::string, float> at_default;
    // The default must come first: its pass fills at_default, which the larger pass compares
    // against.
    for (const float panel : {13.0f, 16.0f}) {
        AppSettings settings;
        settings.ui_font_size = panel == 13.0f ? 14.0f : 18.0f;
        settings.panel_font_size = panel;
        Input in = input();
        in.metrics = settings.ui_metrics();
        in.cursor = {{1234, 5678}};
        // The largest zoom, with a message, a task and a four-digit cursor position, fills the bar
        // while the font is also at its largest.
        in.zoom = 64;
        in.message = Message{"Saved picture.png", false};
        in.task = TaskProgress{"Opening photo.webp", 0.5f, false};
        const ui::Element bar = view(in);
        for (const ui::Text* t : ui::find_all<ui::Text>(bar)) {
            const std::string content(t->content());
            // Spacers made of blanks are skipped; they carry nothing to read.
            if (content.find_first_not_of(' ') == std::string::npos) continue;
            EXPECT_EQ(t->text_font(), std::optional<ui::Font>(in.metrics.font)) << content;
            // A text without a size of its own counts as 0 and so fails the next check instead of
            // slipping through.
            const float size = t->text_size().value_or(0);
            EXPECT_GE(size, in.metrics.small_text_size) << content;
            // Sizes are keyed by content, so both passes must show the same texts; a new one would
            // be compared with 0 and pass.
            if (panel == 13.0f) at_default[content] = size;
            else EXPECT_GT(size, at_default[content]) << content;
        }
        // The slider draws its value itself, so the loop over text elements does not reach it.
        EXPECT_EQ(ui::find_all<ui::ValueSlider>(bar).at(0)->style().text_size, in.metrics.small_text_size);
        test::UiDriver d({1600, 60}, view(in));
        const auto faults = ui::audit_layout(d.ui.layout(), {0, 0, 1600, 60});
        EXPECT_TRUE(faults.empty()) << panel << ":\n" << ui::describe(faults);
        const std::string whole = ui::find_all<ui::ValueSlider>(bar).at(0)->value_text();
        bool seen = false;
        const auto look = [&](const auto& self, const ui::Node& n) -> void {
            if ((n.flags & ui::TextRun) && n.label && *n.label == whole) seen = true;
            for (const auto& c : n.children) self(self, c);
        };
        look(look, d.ui.layout());
        EXPECT_TRUE(seen) << "\"" << whole << "\" is not shown whole at " << panel;
        // Drawn for the larger setting alone; the picture is written for looking at and is not
        // compared here.
        if (panel == 16.0f)
            test::write_rgba_png(test::draw_view(d.ui, ui::Cursor::unavailable(), in.palette.window_bg),
                                 "status_bar_font_18");
    }
    // The default setting keeps the bar's sizes: the tool 13, the rest 12.
    EXPECT_EQ(at_default["Brush"], 13.0f);
    // The cursor text stands for the smaller ones; the key is the exact text shown for 1234 and
    // 5678.
    EXPECT_EQ(at_default["(1234, 5678)"], 12.0f);
}

TEST(ToolDisplayName, NamesEveryTool) {
    EXPECT_EQ(tool_display_name(ToolKind::Pen), "Pen");
    EXPECT_EQ(tool_display_name(ToolKind::FloodFill), "Flood Fill");
    // The display name can differ from the enumerator's: VectorArrow4 reads as a 4-Way Arrow.
    EXPECT_EQ(tool_display_name(ToolKind::VectorArrow4), "4-Way Arrow");
    EXPECT_EQ(tool_display_name(ToolKind::RedEyeRemoval), "Red-eye Removal");
    EXPECT_EQ(tool_display_name(ToolKind::CustomShape), "Custom Shape");
}

// Has no expectations of its own; it lays out and draws the bar at the default font and writes the
// result as a picture.
TEST(StatusBarView, Picture) {
    Input in = input();
    in.cursor = {{120, 45}};
    in.message = Message{"Opened picture.png", false};
    test::UiDriver d({1280, 40}, view(in));
    test::write_rgba_png(test::draw_view(d.ui, ui::Cursor::unavailable(), in.palette.window_bg), "status_bar");
}

}  // namespace
}  // namespace mesk::ordra_gui::panels::status_bar
