/*
 * Draws the edited paths and turns mouse events into editor messages, without changing the paths
 * itself. Drawing, hit testing and dragging all derive the same Fit from the canvas size, view
 * box, zoom and pan, so handles are hit where they are drawn. Between events only State remembers
 * what is going on: the node being dragged, or the last cursor position of a pan. A press starts a
 * drag or a pan, moves send messages while it lasts, and the release of the same button ends it.
 */
#include "dialogs/svg_editor/canvas.hpp"

#include "messages/svg_editor.hpp"

#include <mesk/ui/geometry_frame.hpp>
#include <mesk/ui/path.hpp>

#include <cmath>
#include <limits>

namespace mesk::ordra_gui::panels::svg_editor {

namespace {

// Both reaches are in screen pixels and wider than the drawn dots, whose radii are 5 or 6 for
// nodes and 3.5 for edges, so a near miss still hits.
constexpr float kNodeReach = 10.0f;
constexpr float kEdgeReach = 9.0f;

ui::Color with_alpha(ui::Color c, float a) { return ui::Color::rgba(c.r, c.g, c.b, a); }

// Where the canvas is under the cursor: relative to its top-left corner,
// left and top edges included, right and bottom excluded.
std::optional<ui::Point> inside(const ui::Rect& bounds, ui::Cursor cursor) {
    const auto p = cursor.position();
    if (!p || p->x < bounds.x || p->y < bounds.y || p->x >= bounds.x + bounds.width ||
        p->y >= bounds.y + bounds.height)
        return std::nullopt;
    return ui::Point{p->x - bounds.x, p->y - bounds.y};
}

}  // namespace

// With scale 2, offset (124, 24) and a view box starting at (0, 0), the point (10, 10) lands at
// (144, 44).
ui::Point Fit::to_screen(float x, float y) const {
    return {(x - view_box[0]) * scale + offset.x, (y - view_box[1]) * scale + offset.y};
}

// Exact reverse of to_screen, apart from rounding. It divides by scale, which must not be 0.
ui::Point Fit::to_svg(ui::Point p) const {
    return {(p.x - offset.x) / scale + view_box[0], (p.y - offset.y) / scale + view_box[1]};
}

// Leaves 24 px free on each side at zoom 1 and centres the view box before pan is added. A 448 x
// 248 canvas with a 100 x 100 view box gives a = 4 and b = 2, so scale is 2 and the offset (124,
// 24). View box sides below 1 count as 1 when the scale is chosen.
Fit SvgEditorCanvas::fit(ui::Size size) const {
    const float vw = view_box[2], vh = view_box[3];
    const float a = (size.width - 48.0f) / std::max(vw, 1.0f);
    const float b = (size.height - 48.0f) / std::max(vh, 1.0f);
    // std::min(a, b) returns a whenever either one is NaN, so a NaN in a needs its own test; a NaN
    // in b is already passed over.
    const float m = std::isnan(a) ? b : std::min(a, b);
    Fit f;
    // A canvas narrower or lower than 48 px gives a negative m. The floor keeps the scale positive
    // before zoom is applied, so the picture isn't mirrored.
    f.scale = std::max(m, 0.01f) * zoom;
    f.offset = {(size.width - vw * f.scale) / 2.0f + pan.first, (size.height - vh * f.scale) / 2.0f + pan.second};
    f.view_box = view_box;
    return f;
}

std::optional<std::pair<std::size_t, std::size_t>> SvgEditorCanvas::node_at(ui::Size size, ui::Point p) const {
    const Fit f = fit(size);
    std::optional<std::pair<std::size_t, std::size_t>> best;
    float best_d = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < paths.size(); ++i)
        for (std::size_t k = 0; k < paths[i].size(); ++k) {
            // Distances are taken on screen, so the reach feels the same at every zoom.
            const ui::Point s = f.to_screen(paths[i][k].x, paths[i][k].y);
            const float d = std::hypot(p.x - s.x, p.y - s.y);
            if (d <= kNodeReach && d < best_d) {
                best_d = d;
                best = std::pair{i, k};
            }
        }
    return best;
}

std::optional<std::pair<std::size_t, std::size_t>> SvgEditorCanvas::edge_handle_at(ui::Size size, ui::Point p) const {
    const Fit f = fit(size);
    std::optional<std::pair<std::size_t, std::size_t>> best;
    float best_d = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto& nodes = paths[i];
        if (nodes.size() < 2) continue;
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            const auto& a = nodes[k];
            // The last node pairs with the first, closing the ring: with three nodes, k = 2 gives
            // the edge from node 2 to node 0. With two nodes both edges share a midpoint, and the
            // strict comparison below keeps k = 0.
            const auto& b = nodes[k + 1 == nodes.size() ? 0 : k + 1];
            const ui::Point sa = f.to_screen(a.x, a.y), sb = f.to_screen(b.x, b.y);
            const float d = std::hypot(p.x - (sa.x + sb.x) * 0.5f, p.y - (sa.y + sb.y) * 0.5f);
            if (d <= kEdgeReach && d < best_d) {
                best_d = d;
                best = std::pair{i, k};
            }
        }
    }
    return best;
}

std::vector<ui::Geometry> SvgEditorCanvas::draw(const State&, ui::Renderer&, const ui::Rect& bounds,
                                                ui::Cursor) const {
    const ui::Size size{bounds.width, bounds.height};
    ui::Frame frame(size);
    const Fit f = fit(size);
    frame.fill_rectangle({0.0f, 0.0f}, size, palette.window_bg);

    // The grid through the view box's origin, never denser than 8 px.
    const float d = std::max(std::max(grid_size, 0.0001f) * f.scale, 8.0f);
    const ui::Stroke grid{ui::Color::rgba(1.0f, 1.0f, 1.0f, 0.06f), 1.0f};
    // fmod keeps the sign of the offset, so a negative remainder is moved up one step to start
    // inside the canvas. An offset of -13 with d = 8 gives -5 and then 3; an offset of 124 with d
    // = 10 starts at 4 and passes through 124.
    float x0 = std::fmod(f.offset.x, d);
    if (x0 < 0) x0 += d;
    for (float x = x0; x < size.width; x += d) frame.stroke(ui::Path::line({x, 0.0f}, {x, size.height}), grid);
    float y0 = std::fmod(f.offset.y, d);
    if (y0 < 0) y0 += d;
    for (float y = y0; y < size.height; y += d) frame.stroke(ui::Path::line({0.0f, y}, {size.width, y}), grid);

    frame.stroke(ui::Path::make_rectangle(f.offset, {view_box[2] * f.scale, view_box[3] * f.scale}),
                 ui::Stroke{palette.border, 1.0f});

    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto& nodes = paths[i];
        if (nodes.empty()) continue;
        // Handles are drawn for every path, but only the shown one gets the accent colour, the
        // stronger fill and a selected node.
        const bool shown = i == selected_path;
        const ui::Color c = shown ? palette.accent : palette.text_secondary;
        ui::Path outline;
        outline.move_to(f.to_screen(nodes[0].x, nodes[0].y));
        for (std::size_t k = 1; k < nodes.size(); ++k) outline.line_to(f.to_screen(nodes[k].x, nodes[k].y));
        if (nodes.size() >= 3) outline.close();
        // The fill comes first because the stroke takes the outline by move.
        frame.fill(outline, with_alpha(c, shown ? 0.24f : 0.10f));
        frame.stroke(std::move(outline), ui::Stroke{c, 1.5f});
        // Uses the same pairing as edge_handle_at, so each grey dot sits where a press is tested.
        // Node dots follow and cover edge dots, just as update tries nodes first.
        if (nodes.size() >= 2)
            for (std::size_t k = 0; k < nodes.size(); ++k) {
                const auto& a = nodes[k];
                const auto& b = nodes[k + 1 == nodes.size() ? 0 : k + 1];
                const ui::Point sa = f.to_screen(a.x, a.y), sb = f.to_screen(b.x, b.y);
                frame.fill(ui::Path::make_circle({(sa.x + sb.x) * 0.5f, (sa.y + sb.y) * 0.5f}, 3.5f),
                           ui::Color::rgba(0.55f, 0.55f, 0.55f, 1.0f));
            }
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            const ui::Point s = f.to_screen(nodes[k].x, nodes[k].y);
            // An empty selected_node compares unequal to any k, so no dot is enlarged then.
            const bool selected = shown && selected_node == k;
            const ui::Path dot = ui::Path::make_circle(s, selected ? 6.0f : 5.0f);
            frame.fill(dot, selected ? palette.accent : ui::Color::White);
            frame.stroke(dot, ui::Stroke{ui::Color::Black, 1.5f});
        }
    }
    std::vector<ui::Geometry> out;
    out.push_back(std::move(frame).into_geometry());
    return out;
}

std::pair<ui::Status, std::optional<ui::Msg>> SvgEditorCanvas::update(State& state, const ui::Event& event,
                                                                      const ui::Rect& bounds, ui::Cursor cursor) const {
    using R = std::pair<ui::Status, std::optional<ui::Msg>>;
    const ui::Size size{bounds.width, bounds.height};
    const auto* mouse = std::get_if<ui::mouse::Event>(&event);
    if (!mouse) return R{ui::Status::Ignored, std::nullopt};
    const auto p = inside(bounds, cursor);

    if (std::holds_alternative<ui::mouse::CursorMoved>(*mouse)) {
        // Moves outside the canvas are ignored but keep the drag or pan in State, so it resumes
        // when the cursor comes back with no release in between.
        if (!p) return R{ui::Status::Ignored, std::nullopt};
        if (state.drag) {
            // The message carries the absolute position under the cursor rather than a step, so
            // rounding doesn't build up during a drag.
            const ui::Point at = fit(size).to_svg(*p);
            return R{ui::Status::Captured,
                     ui::Msg(msg::SvgEditorMoveNode{state.drag->first, state.drag->second, at.x, at.y})};
        }
        if (state.panning) {
            // If the press left no position, the first move counts from itself and pans by 0.
            const ui::Point last = state.last_cursor.value_or(*p);
            state.last_cursor = *p;
            return R{ui::Status::Captured, ui::Msg(msg::SvgEditorPan{p->x - last.x, p->y - last.y})};
        }
        return R{ui::Status::Ignored, std::nullopt};
    }
    if (const auto* press = std::get_if<ui::mouse::ButtonPressed>(mouse)) {
        if (press->button == ui::MouseButton::Middle) {
            state.panning = true;
            state.last_cursor = p;
            return R{ui::Status::Captured, std::nullopt};
        }
        if (press->button != ui::MouseButton::Left || !p) return R{ui::Status::Ignored, std::nullopt};
        // Nodes are tried before edge handles, so where their reaches overlap the node wins.
        if (const auto node = node_at(size, *p)) {
            state.drag = node;
            return R{ui::Status::Captured, ui::Msg(msg::SvgEditorSelectNode{node->first, node->second})};
        }
        if (const auto edge = edge_handle_at(size, *p))
            return R{ui::Status::Captured, ui::Msg(msg::SvgEditorInsertMidpoint{edge->first, edge->second})};
        return R{ui::Status::Captured, ui::Msg(msg::SvgEditorDeselectNode{})};
    }
    // Releases aren't tested against the bounds, so letting go outside the canvas still ends the
    // drag or pan.
    if (const auto* release = std::get_if<ui::mouse::ButtonReleased>(mouse)) {
        if (release->button == ui::MouseButton::Left) {
            state.drag.reset();
            return R{ui::Status::Captured, ui::Msg(msg::SvgEditorDragEnd{})};
        }
        if (release->button == ui::MouseButton::Middle) {
            state.panning = false;
            state.last_cursor.reset();
            return R{ui::Status::Captured, std::nullopt};
        }
        return R{ui::Status::Ignored, std::nullopt};
    }
    if (const auto* wheel = std::get_if<ui::mouse::WheelScrolled>(mouse)) {
        if (!p) return R{ui::Status::Ignored, std::nullopt};
        // Pixel deltas are scaled down, but only the sign and the near-zero test use the result:
        // each event that passes zooms by one step, however large its delta.
        const float dy =
            wheel->unit == ui::mouse::WheelScrolled::Unit::Lines ? wheel->delta.y : wheel->delta.y / 100.0f;
        if (std::fabs(dy) <= 1.1920929e-7f) return R{ui::Status::Ignored, std::nullopt};
        // The two factors are reciprocals, so one step in and one step out return to the same
        // zoom, apart from rounding.
        return R{ui::Status::Captured, ui::Msg(msg::SvgEditorZoom{dy > 0 ? 1.1f : 0.9090909f})};
    }
    return R{ui::Status::Ignored, std::nullopt};
}

// Tests in the same order as a press in update, so the cursor shape announces what a left press
// would do.
ui::Interaction SvgEditorCanvas::mouse_interaction(const State& state, const ui::Rect& bounds,
                                                   ui::Cursor cursor) const {
    if (state.drag || state.panning) return ui::Interaction::Grabbing;
    const auto p = inside(bounds, cursor);
    if (!p) return ui::Interaction::None;
    const ui::Size size{bounds.width, bounds.height};
    if (node_at(size, *p)) return ui::Interaction::Grab;
    if (edge_handle_at(size, *p)) return ui::Interaction::Crosshair;
    return ui::Interaction::Idle;
}

}  // namespace mesk::ordra_gui::panels::svg_editor
