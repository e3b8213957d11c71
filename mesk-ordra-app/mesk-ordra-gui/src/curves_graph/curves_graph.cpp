/*
 * Draws an editable tone curve and turns mouse events into the caller's messages. Drawing and hit
 * testing share plot() and to_screen(), so a point is grabbed where it is seen, and
 * to_curve_domain() is the way back from pixels to curve units. The graph is read-only here: a
 * drag or an added point just returns a message, and the caller has to supply the changed points.
 * CurvesGraphState links a press to the moves and the release that follow. The CurvesGraph methods
 * at the end forward to the free functions.
 */
#include "curves_graph/curves_graph.hpp"

#include <mesk/ui/geometry_frame.hpp>
#include <mesk/ui/interaction.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui {

namespace curves_graph {

namespace {

float clamp255(float v) { return std::clamp(v, 0.0f, 255.0f); }

ui::Color with_alpha(ui::Color c, float a) { return ui::Color{c.r, c.g, c.b, a}; }

// The text is centred both ways on `at`, so callers place a label by its middle.
ui::CanvasText label(std::string text, ui::Point at, const ThemePalette& p, float size) {
    ui::CanvasText t;
    t.content = std::move(text);
    t.position = at;
    t.color = p.text_secondary;
    t.size = size;
    t.font = ui::Font::generic(ui::Font::Family::SansSerif);
    t.line_height = ui::LineHeight::relative(1.2f);
    t.horizontal = ui::Alignment::Center;
    t.vertical = ui::Alignment::Center;
    return t;
}

}  // namespace

std::shared_ptr<const Histogram> tone_histogram(std::span<const std::uint8_t> rgba) {
    std::array<std::uint64_t, 256> counts{};
    std::uint64_t most = 0;
    // Testing i + 3 drops an incomplete last pixel and also copes with an empty span, where size()
    // - 3 would wrap around.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // The hidden colour of a fully transparent pixel would otherwise raise a bin for a tone
        // nobody sees.
        if (rgba[i + 3] == 0) continue;
        // Rec. 709 luma in integer weights summing to 256.
        const unsigned y = (54u * rgba[i] + 183u * rgba[i + 1] + 19u * rgba[i + 2]) >> 8;
        // White gives 256 * 255 >> 8 = 255, so y stays inside the 256 bins.
        most = std::max(most, ++counts[y]);
    }
    // No pixel was counted, and the division below would be by zero; draw() leaves out a null
    // histogram.
    if (most == 0) return nullptr;
    auto h = std::make_shared<Histogram>();
    // Each bin is divided by the fullest one: 50 pixels against a peak of 200 become 0.25.
    for (std::size_t i = 0; i < counts.size(); ++i)
        (*h)[i] = static_cast<float>(static_cast<double>(counts[i]) / static_cast<double>(most));
    return h;
}

// The lower limits are kLeft + 1 and kTop + 1, which keeps the divisions by width and height away
// from zero. A graph of 300 x 200 has right 286 and bottom 170, a plot of 248 x 156.
Plot plot(float w, float h) { return {std::max(w - 14.0f, 39.0f), std::max(h - 30.0f, 15.0f)}; }

std::pair<float, float> to_curve_domain(float w, float h, float px, float py) {
    const Plot p = plot(w, h);
    // Output is measured up from the bottom because screen y grows downwards. In a 300 x 200 graph
    // the pointer at (162, 92) gives (127.5, 127.5), and one in the left margin gives input 0.
    return {clamp255(255.0f * (px - kLeft) / p.width()), clamp255(255.0f * (p.bottom - py) / p.height())};
}

ui::Point to_screen(float w, float h, float x, float y) {
    const Plot p = plot(w, h);
    return {kLeft + clamp255(x) / 255.0f * p.width(), p.bottom - clamp255(y) / 255.0f * p.height()};
}

ui::Geometry draw(const CurvesGraph& graph, ui::Size size) {
    const float w = size.width;
    const float h = size.height;
    ui::Frame f(size);
    // plot() reports at least one pixel for each side whatever the size, so a tiny graph has to be
    // caught here.
    if (w < 1.0f || h < 1.0f) return std::move(f).into_geometry();
    const ThemePalette& pal = graph.palette;
    const bool light = pal.is_light;
    const Plot pl = plot(w, h);
    const float pw = pl.width();
    const float ph = pl.height();

    // The plot is the panel colour darkened by this factor, less so in a light theme.
    const float shade = light ? 0.92f : 0.72f;
    const ui::Color bg = pal.panel_bg;
    f.fill_rectangle({kLeft, kTop}, {pw, ph}, ui::Color{bg.r * shade, bg.g * shade, bg.b * shade, 1.0f});

    if (graph.histogram) {
        ui::Path hill;
        hill.move_to({kLeft, pl.bottom});
        for (std::size_t k = 0; k < graph.histogram->size(); ++k) {
            // Dividing by 255 puts the last bin on the right edge, at the same x as curve input
            // 255.
            const float t = static_cast<float>(k) / 255.0f;
            hill.line_to({kLeft + t * pw, pl.bottom - std::clamp((*graph.histogram)[k], 0.0f, 1.0f) * ph});
        }
        // Going down to the bottom right corner first lets the closing line run along the base.
        hill.line_to({pl.right, pl.bottom}).close();
        f.fill(std::move(hill), with_alpha(pal.text_secondary, light ? 0.16f : 0.22f));
    }

    const ui::Stroke grid{with_alpha(pal.divider, light ? 0.7f : 0.55f), 1.0f};
    // Quarter lines only; 0 and 4 would fall on the plot's edges.
    for (int i = 1; i <= 3; ++i) {
        const float q = static_cast<float>(i) / 4.0f;
        f.stroke(ui::Path::line({kLeft + q * pw, kTop}, {kLeft + q * pw, pl.bottom}), grid);
        f.stroke(ui::Path::line({kLeft, kTop + q * ph}, {pl.right, kTop + q * ph}), grid);
    }
    // The diagonal marks the curve that changes nothing, output equal to input.
    f.stroke(ui::Path::line({kLeft, pl.bottom}, {pl.right, kTop}),
             ui::Stroke{with_alpha(pal.text_secondary, 0.85f), 1.0f});

    if (!graph.points.empty()) {
        ui::Path curve;
        bool first = true;
        // Straight segments in list order: nothing is sorted here, so the caller's points should
        // come in order of input.
        for (const auto& [x, y] : graph.points) {
            const ui::Point s = to_screen(w, h, x, y);
            if (first) curve.move_to(s);
            else curve.line_to(s);
            first = false;
        }
        f.stroke(std::move(curve), ui::Stroke{with_alpha(pal.accent, 0.95f), 2.0f});
    }
    // A second pass, so that the handles lie on top of the whole curve.
    for (const auto& [x, y] : graph.points) {
        const ui::Point s = to_screen(w, h, x, y);
        f.fill(ui::Path::make_circle(s, 5.5f), with_alpha(pal.accent, 1.0f));
        f.stroke(ui::Path::make_circle(s, 5.5f), ui::Stroke{pal.text, 1.0f});
    }

    // The labels' middle lines stay far enough from the edges for larger text.
    const float edge = std::max(10.0f, graph.label_size * 0.6f + 2.0f);
    // At the default label size of 11 the edge distance is 10, since 11 * 0.6 + 2 is only 8.6; at
    // size 20 it is 14.
    f.fill_text(label("Input (0-255)", {kLeft + pw / 2.0f, h - edge}, pal, graph.label_size));
    ui::CanvasText output = label("Output (0-255)", {edge, kTop + ph / 2.0f}, pal, graph.label_size);
    output.rotation = 1.5707964f;  // a quarter turn clockwise: reads top to bottom
    f.fill_text(std::move(output));
    return std::move(f).into_geometry();
}

std::pair<ui::Status, std::optional<ui::Msg>> update(const CurvesGraph& graph, CurvesGraphState& state,
                                                     const ui::Event& event, const ui::Rect& bounds,
                                                     ui::Cursor cursor) {
    using Result = std::pair<ui::Status, std::optional<ui::Msg>>;
    const Result ignored{ui::Status::Ignored, std::nullopt};
    const float w = bounds.width;
    const float h = bounds.height;

    if (ui::is_button_press(event, ui::MouseButton::Left)) {
        const auto at = cursor.position_in(bounds);
        if (!at) return ignored;
        // Set for a grab and for an added point alike, so the release after either one sends
        // on_finish.
        state.pressed = true;
        std::optional<std::size_t> nearest;
        float best = 0.0f;
        for (std::size_t i = 0; i < graph.points.size(); ++i) {
            const ui::Point s = to_screen(w, h, graph.points[i].first, graph.points[i].second);
            const float d = std::hypot(s.x - at->x, s.y - at->y);
            // The strict comparison keeps the earlier point in the list when two are equally near.
            if (d <= kGrabRadius && (!nearest || d < best)) {
                nearest = i;
                best = d;
            }
        }
        if (nearest) {
            state.dragging = true;
            // The position in the list is kept, not the point, so the caller's list must hold its
            // order while the drag lasts.
            state.index = *nearest;
            return {ui::Status::Captured, std::nullopt};
        }
        // Adding does not start a drag: the new point can be moved only after another press on it.
        const auto [x, y] = to_curve_domain(w, h, at->x, at->y);
        std::optional<ui::Msg> added;
        if (graph.on_add) added = (*graph.on_add)(x, y);
        return {ui::Status::Captured, std::move(added)};
    }
    if (const auto* moved = ui::event_as<ui::mouse::CursorMoved>(event); moved && state.dragging) {
        // Outside the bounds the drag pauses without a message and goes on when the pointer
        // returns.
        if (!bounds.contains(moved->position) || !graph.on_move) return {ui::Status::Captured, std::nullopt};
        const Plot pl = plot(w, h);
        // The event carries window coordinates, so the graph's top is taken off first. For a 300 x
        // 200 graph at y = 100, a pointer at 192 gives py = 92 and output 127.5.
        const float py = moved->position.y - bounds.y;
        const float y = std::clamp(255.0f * (pl.bottom - py) / pl.height(), 0.0f, 255.0f);
        return {ui::Status::Captured, (*graph.on_move)(state.index, y)};
    }
    if (ui::is_button_release(event, ui::MouseButton::Left)) {
        state.dragging = false;
        // A release whose press began elsewhere is left to other widgets. There is no bounds
        // check, so a press made inside is finished even when the button comes up outside.
        if (!state.pressed) return ignored;
        state.pressed = false;
        std::optional<ui::Msg> finished;
        if (graph.on_finish) finished = (*graph.on_finish)();
        return {ui::Status::Captured, std::move(finished)};
    }
    return ignored;
}

ui::Interaction mouse_interaction(const CurvesGraphState& state, const ui::Rect& bounds, ui::Cursor cursor) {
    // The pointer shape stays during a drag even when the cursor has left the graph.
    return state.dragging || cursor.is_over(bounds) ? ui::Interaction::Pointer : ui::Interaction::None;
}

}  // namespace curves_graph

std::vector<ui::Geometry> CurvesGraph::draw(const State&, ui::Renderer&, const ui::Rect& bounds, ui::Cursor) const {
    return {curves_graph::draw(*this, bounds.size())};
}

std::pair<ui::Status, std::optional<ui::Msg>> CurvesGraph::update(State& state, const ui::Event& event,
                                                                   const ui::Rect& bounds, ui::Cursor cursor) const {
    return curves_graph::update(*this, state, event, bounds, cursor);
}

ui::Interaction CurvesGraph::mouse_interaction(const State& state, const ui::Rect& bounds, ui::Cursor cursor) const {
    return curves_graph::mouse_interaction(state, bounds, cursor);
}

}  // namespace mesk::ordra_gui
