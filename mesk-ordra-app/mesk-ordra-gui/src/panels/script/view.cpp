// The Script panel's body, top to bottom: title, editor with gutter, the run
// row, the error section and the command reference.
#include "panels/script/view.hpp"

#include "messages/script_text.hpp"
#include "messages/scripts.hpp"
#include "panels/panel_style.hpp"

#include <mesk/script/parser.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/responsive.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_editor.hpp>
#include <mesk/ui/wrap.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::panels::script {

// The dashes are U+2014 with one blank on either side.
const std::array<std::pair<std::string_view, std::string_view>, 22> COMMAND_REFERENCE{{
    {"Layer:", "layer Name \u2014 create raster layer"},
    {"", "vector_layer \u2014 unavailable (public engine API)"},
    {"", "select_layer Name \u2014 switch active layer"},
    {"Brush & Color:", "brush round \u2014 set brush style"},
    {"", "color #FF0000 \u2014 set foreground color"},
    {"", "size N \u2014 brush size"},
    {"", "opacity N \u2014 brush opacity"},
    {"", "hardness N \u2014 brush hardness"},
    {"", "flow N \u2014 brush flow / density"},
    {"Drawing:", "draw x1,y1 x2,y2 ... \u2014 multi-point stroke"},
    {"", "line x1,y1 x2,y2 \u2014 straight line"},
    {"", "rect x1,y1 x2,y2 \u2014 filled rect"},
    {"", "circle cx,cy \u2014 single dab"},
    {"", "triangle x1,y1 x2,y2 x3,y3 \u2014 vector triangle"},
    {"", "bezier x1,y1 cx1,cy1 cx2,cy2 x2,y2 [steps]"},
    {"Organic:", "scatter N x,y w,h [size] \u2014 golden-angle scatter"},
    {"", "gradient x1,y1 x2,y2 #hex1 #hex2 ... N"},
    {"", "wiggle N \u2014 per-point jitter"},
    {"", "pressure / pressure_start / pressure_end"},
    {"Meta:", "var name value \u2014 declare variable"},
    {"", "repeat N { ... } \u2014 loop with $i, $n"},
    {"", "set key=value key=value \u2014 multi-set"},
}};

namespace {

constexpr ui::Color kErrorRed = ui::Color::rgb(0.86f, 0.24f, 0.24f);
constexpr ui::Color kGutterGrey = ui::Color::rgb(0.35f, 0.35f, 0.35f);
constexpr ui::Color kLightGrey = ui::Color::rgb(0.78f, 0.78f, 0.78f);
// The gutter and the editor share one text size, line height and top inset,
// so that each number sits beside its line; the gutter is cut to the
// editor's height.
constexpr float kCodeSize = 12.0f;
constexpr float kCodeLineHeight = 1.3f;
constexpr float kEditorInset = 5.0f;
constexpr float kSpacing = 4.0f;
constexpr float kPadding = 6.0f;
constexpr float kTitleSize = 15.0f;
constexpr float kButtonTextSize = 13.0f;
constexpr float kButtonPaddingY = 5.0f;
// What the panel shows above and below the editor down to the run row: its
// padding, the title, the rule, the spacings and the run row (button text
// with its padding), and 2 px to spare for rounding.
constexpr float around_editor(float scale) {
    return 2 * kPadding + kTitleSize * scale * 1.3f + 1.0f + 3 * kSpacing + kButtonTextSize * scale * 1.3f +
           2 * kButtonPaddingY + 2.0f;
}

// The boxes of the editor and the error section.
ui::BoxStyle well(const ThemePalette& p) {
    ui::BoxStyle s;
    s.background = p.window_bg;
    s.border.radius = ui::Radius(4);
    return s;
}

ui::BoxStyle tinted(ui::Color background) {
    ui::BoxStyle s;
    s.background = background;
    s.border.radius = ui::Radius(2);
    return s;
}

// Line `n` of the text (counted from 1), none past the end.
std::optional<std::string_view> line_of(std::string_view text, std::uint64_t n) {
    std::size_t start = 0;
    for (std::uint64_t i = 1; i < n; ++i) {
        const auto nl = text.find('\n', start);
        if (nl == std::string_view::npos) return std::nullopt;
        start = nl + 1;
    }
    const auto nl = text.find('\n', start);
    return text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
}

ui::Element gutter(const Input& in, float height) {
    ui::Column numbers;
    const std::size_t lines = std::max<std::size_t>(in.editor.line_count(), 1);
    for (std::size_t n = 1; n <= lines; ++n) {
        const bool marked = in.error_line && *in.error_line == n;
        numbers.push(ui::text(fmt::format("{:3}{}", n, marked ? "\u25CF" : " "))
                         .font(ui::Font::monospace())
                         .size(kCodeSize * in.scale)
                         .line_height(ui::LineHeight::relative(kCodeLineHeight))
                         .color(marked ? kErrorRed : kGutterGrey)
                         .wrapping(ui::Wrapping::None));
    }
    return ui::container(std::move(numbers).padding(ui::Padding(kEditorInset, 0.0f, 0.0f, 0.0f)))
        .height(ui::Length::fixed(height))
        .crop();
}

ui::Element editor(const Input& in, float height) {
    return ui::container(ui::text_editor(in.editor)
                             .font(ui::Font::monospace())
                             .size(kCodeSize * in.scale)
                             .line_height(ui::LineHeight::relative(kCodeLineHeight))
                             .padding(ui::Padding(kEditorInset))
                             .height(ui::Length::fixed(height))
                             .placeholder("Write your script here...")
                             .on_action([](ui::EditorAction a) { return msg::ScriptEditorAction{std::move(a)}; }))
        .width(ui::Length::fill())
        .style(well(in.palette));
}

ui::Element error_section(const Input& in) {
    if (!in.error) {
        return ui::container(ui::container(ui::text("No errors").font(ui::Font::monospace()).size(12.0f * in.scale))
                                 .padding(ui::Padding(4.0f)))
            .width(ui::Length::fill())
            .style(well(in.palette));
    }
    const std::string& error = *in.error;
    ui::Column body;
    body.spacing(2.0f);
    body.push(ui::text(fmt::format("\u2718 {}", error)).size(12.0f * in.scale).font(in.font).color(kErrorRed));
    if (in.error_line) {
        const std::uint64_t n = std::max<std::uint64_t>(*in.error_line, 1);
        if (auto line = line_of(in.editor.text(), n)) {
            body.push(ui::container(ui::text(fmt::format("{:3} {}", n, *line))
                                        .font(ui::Font::monospace())
                                        .size(12.0f * in.scale)
                                        .color(kLightGrey))
                          .padding(ui::Padding(2.0f, 6.0f))
                          .style(tinted(ui::Color::rgba(0.8f, 0.2f, 0.2f, 0.2f))));
        }
    }
    if (auto hint = mesk::script::parser::error_hint(error)) {
        body.push(
            ui::container(
                ui::text(fmt::format("\U0001F4A1 {}", *hint)).font(in.font).size(13.0f * in.scale).color(kLightGrey))
                .style(tinted(ui::Color::rgba(0.04f, 0.12f, 0.24f, 0.2f))));
    }
    return ui::container(ui::container(std::move(body)).padding(ui::Padding(6.0f)))
        .width(ui::Length::fill())
        .style(well(in.palette));
}

ui::Element reference(const Input& in) {
    ui::Column rows;
    rows.spacing(2.0f);
    rows.push(ui::text("Command Reference").size(15.0f * in.scale).font(in.font).color(in.palette.text));
    for (const auto& [header, entry] : COMMAND_REFERENCE) {
        if (!header.empty())
            rows.push(
                ui::text(std::string(header)).size(13.0f * in.scale).font(in.font).color(in.palette.text_secondary));
        rows.push(
            ui::text(std::string(entry)).font(ui::Font::monospace()).size(12.0f * in.scale).color(in.palette.text));
    }
    return rows;
}

ui::Button run_button(const Input& in, const char* label) {
    return ui::button(ui::text(label).size(kButtonTextSize * in.scale).font(in.font))
        .padding(ui::Padding(kButtonPaddingY, 10.0f))
        .style(panel_button_style(in.palette));
}

}  // namespace

float editor_height(float pane_height, float scale) {
    if (!std::isfinite(pane_height)) return kEditorHeight;
    // Larger text around the editor takes its height from the editor's
    // least, so the pane's least height still shows the run row.
    const float least = std::max(kMinEditorHeight - (around_editor(scale) - around_editor(1.0f)), 40.0f);
    return std::clamp(pane_height - around_editor(scale), least, kEditorHeight);
}

ui::Element body(const Input& in, float pane_height) {
    const float height = editor_height(pane_height, in.scale);
    ui::Column col;
    col.spacing(kSpacing);
    // One line, as the editor's height counts it: a narrow pane ends it in "…".
    col.push(ui::text("MESK Script \u2014 Organic DSL")
                 .size(kTitleSize * in.scale)
                 .font(in.font)
                 .color(in.palette.text)
                 .elide());
    col.push(thin_rule(in.palette));
    col.push(ui::row(gutter(in, height), editor(in, height)).spacing(4.0f));
    // Run comes first: in a narrow pane with large text the rest of the row
    // moves to the next line.
    col.push(ui::wrap(run_button(in, "\u25B6 Run Script").on_press(msg::RunScript{}),
                      run_button(in, "Clear").on_press(msg::ClearScript{}),
                      ui::container(ui::text(in.running ? "\u27F3 Executing..." : "Ready")
                                        .size(kButtonTextSize * in.scale)
                                        .font(in.font)
                                        .color(in.palette.text_secondary))
                          .padding(ui::Padding(kButtonPaddingY, 0.0f)))
                 .spacing(6.0f)
                 .line_spacing(4.0f));
    col.push(thin_rule(in.palette));
    col.push(error_section(in));
    col.push(thin_rule(in.palette));
    col.push(reference(in));
    // The reference makes the column taller than most panes: it scrolls.
    return ui::scrollable(std::move(col).width(ui::Length::fill()).padding(ui::Padding(kPadding, 4.0f)))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

ui::Element view(const State&, const Input& in) {
    // The editor is as tall as the pane leaves room for, so that Run shows
    // without scrolling in a short pane. The values are copied: the view is
    // built again at each new pane size, after this call has returned.
    struct Shown {
        const ui::TextEditorContent* editor;
        std::optional<std::string> error;
        std::optional<std::uint64_t> error_line;
        bool running;
        ThemePalette palette;
        ui::Font font;
        float scale;
    };
    return ui::responsive(
        [shown = Shown{&in.editor, in.error, in.error_line, in.running, in.palette, in.font, in.scale}](ui::Size size) {
            return body(
                {*shown.editor, shown.error, shown.error_line, shown.running, shown.palette, shown.font, shown.scale},
                size.height);
        });
}

}  // namespace mesk::ordra_gui::panels::script
