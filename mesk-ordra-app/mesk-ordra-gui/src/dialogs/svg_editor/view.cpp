/*
 * Lays out the node editor window from its state and holds no state of its own. The view first
 * settles which path and node to show, then hands that same pair to the lists, the canvas and the
 * node fields so that they agree. Buttons, rows and text fields change nothing themselves: they
 * send messages, and the next view is built from the state the handlers leave. Coordinate and grid
 * fields show the stored texts and not the numbers, which lets unfinished input survive a rebuild.
 */
#include "dialogs/svg_editor/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/svg_editor.hpp"
#include "dialogs/svg_editor/canvas.hpp"
#include "dialogs/svg_editor/model.hpp"
#include "widgets/bordered_box.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/font.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace mesk::ordra_gui::panels::svg_editor {

namespace {

const ui::LineHeight kLine = ui::LineHeight::relative(1.3f);

ui::Text label(std::string text, float size) { return ui::text(std::move(text)).size(size).line_height(kLine); }

ui::Element tool_button(std::string text, float size, ui::Padding padding, ui::Msg message) {
    ui::Button b(label(std::move(text), size));
    b.padding(padding);
    b.on_press(std::move(message));
    return b;
}

ui::BoxStyle pane_style(const ThemePalette& p) { return bordered_box(p.window_bg, p.border); }

// The caller has to pass a `shown` below the number of paths, since it indexes them without a
// check; view clamps it.
ui::Element lists(const SvgEditorState& st, std::size_t shown, std::optional<std::size_t> node,
                  const dialogs::Frame& f) {
    const ThemePalette& p = f.palette;
    const auto& paths = st.document.paths;
    ui::Column c;
    c.spacing(3.0f).align_x(ui::Alignment::Start);
    c.push(label("ELEMENTS", f.text(13.0f)));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const bool selected = i == shown;
        // Rows are numbered from 1 while their messages carry the index from 0, so "Path 1" sends
        // 0.
        ui::Button row(label(fmt::format("Path {}  \u00B7  {} nodes", i + 1, paths[i].size()), f.text(13.0f)));
        row.padding(ui::Padding(3.0f, 6.0f))
            .style([p, selected](ui::ButtonStatus s) { return svg_editor_path_row_style(p, selected, s); })
            .on_press(msg::SvgEditorSelectPath{i});
        c.push(std::move(row));
    }
    c.push(ui::Space::with_height(ui::Length::fixed(8.0f)));
    c.push(label("NODES", f.text(13.0f)));
    const auto& nodes = paths[shown];
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        // An empty optional equals no index, so with no node selected no row is highlighted.
        const bool selected = node == k;
        ui::Button row(label(node_row_label(k, nodes[k].x, nodes[k].y), f.text(13.0f)).font(ui::Font::monospace()));
        row.padding(ui::Padding(3.0f, 6.0f))
            .style([p, selected](ui::ButtonStatus s) { return svg_editor_node_row_style(p, selected, s); })
            .on_press(msg::SvgEditorSelectNode{shown, k});
        c.push(std::move(row));
    }
    // The width follows the text size, so the monospaced rows keep their room when the text is
    // enlarged; the height fills the row beside the canvas.
    return ui::container(ui::scrollable(std::move(c)).width(ui::Length::fill()).height(ui::Length::fill()))
        .width(ui::Length::fixed(f.text(220.0f)))
        .height(ui::Length::fill())
        .padding(ui::Padding(8.0f))
        .style(pane_style(p));
}

ui::Element node_row(const SvgEditorState& st, std::optional<std::size_t> node, const dialogs::Frame& f) {
    // The fields and Delete need a node to act on, so a hint takes their place until one is
    // selected.
    if (!node)
        return ui::row(label("Select and drag a white node, or click a gray edge handle to insert.", f.text(12.0f)));
    return ui::row(label("NODE", f.text(13.0f)), label(fmt::format("#{}", *node + 1), f.text(13.0f)),
                   label("X", f.text(13.0f)),
                   ui::text_input("X", st.x_text).width(ui::Length::fixed(f.text(96.0f))).on_input([](std::string t) {
                       return msg::SvgEditorSetNodeX{std::move(t)};
                   }),
                   label("Y", f.text(13.0f)),
                   ui::text_input("Y", st.y_text).width(ui::Length::fixed(f.text(96.0f))).on_input([](std::string t) {
                       return msg::SvgEditorSetNodeY{std::move(t)};
                   }),
                   tool_button("Delete node", f.text(13.0f), ui::Padding(4.0f, 8.0f), msg::SvgEditorDeleteNode{}))
        .spacing(4.0f)
        .align_y(ui::Alignment::Center);
}

// The two zoom factors are reciprocals, so "-" takes back one "+": 100% goes to 120% and back to
// 100%. At a zoom limit this no longer holds, because the handler clamps: "+" at 800% stays there,
// and "-" then gives 667%.
ui::Element toolbar(const SvgEditorState& st, const dialogs::Frame& f) {
    const ui::Padding small(4.0f, 8.0f), large(6.0f, 14.0f);
    return ui::row(
               tool_button("Insert after", f.text(13.0f), small, msg::SvgEditorInsertAfterSelected{}),
               tool_button("Fit", f.text(13.0f), small, msg::SvgEditorFit{}),
               tool_button("-", f.text(10.0f), small, msg::SvgEditorZoom{0.8333333f}),
               tool_button("+", f.text(10.0f), small, msg::SvgEditorZoom{1.2f}),
               label(zoom_text(st.zoom), f.text(12.0f)),
               ui::checkbox("Snap", st.snap_to_grid).on_toggle([](bool on) { return msg::SvgEditorSetSnap{on}; }),
               label("Grid", f.text(13.0f)),
               ui::text_input("Grid", st.grid_text).width(ui::Length::fixed(f.text(64.0f))).on_input([](std::string t) {
                   return msg::SvgEditorSetGridStep{std::move(t)};
               }),
               ui::horizontal_space(), tool_button("Save", f.text(13.0f), large, msg::SvgEditorApply{}),
               tool_button("Cancel", f.text(13.0f), large, msg::SvgEditorCancel{}))
        .spacing(4.0f)
        .align_y(ui::Alignment::Center);
}

// A document without paths: a small card to leave by Close (or Escape).
ui::Element empty_card(const dialogs::Frame& f) {
    // Close sends the editor's Cancel, which clears the editor state along with the open dialog.
    const ThemePalette& p = f.palette;
    ui::Element body =
        ui::column(dialogs::dialog_title_bar("SVG Node Editor", p, false, f.text_size / 14.0f),
                   ui::container(label("No polygons to edit", f.text(14.0f))).padding(ui::Padding(24.0f)),
                   ui::container(tool_button("Close", f.text(13.0f), ui::Padding(6.0f, 14.0f), msg::SvgEditorCancel{}))
                       .padding(ui::Padding(0.0f, 24.0f, 16.0f, 24.0f)));
    ui::Element card = ui::container(std::move(body)).padding(ui::Padding(1.0f)).style(dialogs::dialog_card_style(p, true));
    return ui::stack(dialogs::dialog_backdrop(), dialogs::shift_element(std::move(card), f.dx, f.dy))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

}  // namespace

// Eight is a minimum width: a longer coordinate such as "-1234.5678" is printed in full and pushes
// its row out of line. The number likewise grows to three digits from node 100.
std::string node_row_label(std::size_t index, float x, float y) {
    return fmt::format("{:02}   {:>8}   {:>8}", index + 1, format_coordinate(x), format_coordinate(y));
}

// Rounded to whole percent for display only, so a zoom of 0.8333 reads "83%". The handler's limits
// keep the read-out within 25% and 800%.
std::string zoom_text(float zoom) { return fmt::format("{:.0f}%", zoom * 100.0f); }

// The button status is ignored: an unselected row has the hover colour at all times and does not
// react to the pointer.
ui::ButtonStyle svg_editor_path_row_style(const ThemePalette& p, bool selected, ui::ButtonStatus) {
    ui::ButtonStyle s;
    s.background = selected ? p.accent : p.hover_bg;
    s.text_color = selected ? text_on(p.accent) : p.text;
    s.border = ui::Border{ui::Color::Transparent, 0.0f, ui::Radius(3)};
    return s;
}

// Selection wins over hovering, so the selected row keeps its accent under the pointer. An
// unselected row is lit just for Hovered; a pressed one falls back to the panel colour.
ui::ButtonStyle svg_editor_node_row_style(const ThemePalette& p, bool selected, ui::ButtonStatus status) {
    ui::ButtonStyle s;
    if (selected) {
        s.background = p.accent;
        s.text_color = text_on(p.accent);
    } else {
        s.background = status == ui::ButtonStatus::Hovered ? p.hover_bg : p.panel_bg;
        s.text_color = p.text;
    }
    s.border = ui::Border{ui::Color::Transparent, 0.0f, ui::Radius(3)};
    return s;
}

ui::Element view(const SvgEditorState& st, const dialogs::Frame& f) {
    const ThemePalette& p = f.palette;
    const auto& paths = st.document.paths;
    if (paths.empty()) return empty_card(f);
    // The empty case has returned above, so size() - 1 cannot wrap. A stale index shows the last
    // path: with two paths, 5 becomes 1.
    const std::size_t shown = std::min(st.selected_path, paths.size() - 1);
    // The node is checked against the path really shown; an index past its end counts as no
    // selection. The state itself is left alone, as it is const here.
    const std::optional<std::size_t> node =
        st.selected_node && *st.selected_node < paths[shown].size() ? st.selected_node : std::nullopt;

    SvgEditorCanvas program;
    program.selected_node = node;
    program.paths = paths;
    program.view_box = st.document.view_box;
    program.selected_path = shown;
    program.pan = st.pan;
    program.palette = p;
    program.zoom = st.zoom;
    // The grid size is passed whether or not snapping is on; the canvas is not told about
    // snapping.
    program.grid_size = st.grid_size;
    ui::Element canvas = ui::container(ui::canvas(std::move(program)).width(ui::Length::fill()).height(ui::Length::fill()))
                             .width(ui::Length::fill())
                             .height(ui::Length::fill())
                             .style(pane_style(p));

    ui::Element caption = ui::row(label("Direct path editing with live document preview", f.text(14.0f)),
                                  ui::horizontal_space(), label("Wheel: zoom  \u00B7  Middle-drag: pan", f.text(12.0f)))
                              .align_y(ui::Alignment::Center);
    ui::Element work = ui::row(lists(st, shown, node, f), std::move(canvas)).spacing(8.0f).height(ui::Length::fill());
    // The content is 920 by 640 inside a frame of 920 by 680, so the two sizes have to change
    // together. They are fixed, unlike the list width and the fonts, which grow with the text
    // size.
    ui::Element content = ui::column(std::move(caption), std::move(work), node_row(st, node, f), toolbar(st, f))
                              .spacing(8.0f)
                              .padding(ui::Padding(12.0f))
                              .width(ui::Length::fixed(920.0f))
                              .height(ui::Length::fixed(640.0f));
    return dialogs::dialog_fixed_frame("SVG Node Editor", std::move(content), 920.0f, 680.0f, f);
}

}  // namespace mesk::ordra_gui::panels::svg_editor
