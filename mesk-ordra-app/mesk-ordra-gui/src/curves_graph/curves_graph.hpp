#pragma once
// The tone-curve graph: a canvas program that draws control points in curve
// units (0..255 on both axes) over a plot and turns presses and drags into
// the caller's messages. A press near a point grabs it (drags move it only
// vertically); a press elsewhere adds a point; the release that ends a press
// finishes the edit. Used by the Curves dialog and the adjustment-layer
// editor, each with its own messages.

#include "theme/theme_palette.hpp"

#include <mesk/ui/canvas.hpp>
#include <mesk/ui/event.hpp>
#include <mesk/ui/message.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace mesk::ordra_gui {

namespace curves_graph {

// Margins of the plot inside the graph: 38 left, 14 top, 14 right, 30 below.
inline constexpr float kLeft = 38.0f;
inline constexpr float kTop = 14.0f;
// A press within this many pixels of a point grabs it.
inline constexpr float kGrabRadius = 12.0f;

// The plot rectangle of a graph of w x h: from (kLeft, kTop) to (right,
// bottom), each side at least one pixel long.
struct Plot {
    float right = 0;
    float bottom = 0;
    float width() const { return right - kLeft; }
    float height() const { return bottom - kTop; }
};
Plot plot(float w, float h);

// A pointer position relative to the graph as a curve point, both axes
// clamped to 0..255.
std::pair<float, float> to_curve_domain(float w, float h, float px, float py);
// Where a curve point (clamped to 0..255) is drawn, relative to the graph.
ui::Point to_screen(float w, float h, float x, float y);

// The tones of a picture behind the curve: for each input level 0..255 the
// share of pixels at that luminance, scaled so the highest bin is 1.
using Histogram = std::array<float, 256>;
// Of RGBA8 pixels, counting those not fully transparent; nothing when none is.
std::shared_ptr<const Histogram> tone_histogram(std::span<const std::uint8_t> rgba);

}  // namespace curves_graph

// What one graph widget remembers between events.
struct CurvesGraphState {
    bool dragging = false;  // a point is grabbed
    std::size_t index = 0;  // the grabbed point's position in the list
    bool pressed = false;   // the left button went down inside and is still down
};

struct CurvesGraph {
    using State = CurvesGraphState;
    using PointMoved = std::function<ui::Msg(std::size_t index, float y)>;
    using PointAdded = std::function<ui::Msg(float x, float y)>;
    using EditFinished = std::function<ui::Msg()>;

    std::vector<std::pair<float, float>> points;
    std::shared_ptr<const PointMoved> on_move;
    std::shared_ptr<const PointAdded> on_add;
    std::shared_ptr<const EditFinished> on_finish;
    ThemePalette palette;
    // Drawn under the curve when present.
    std::shared_ptr<const curves_graph::Histogram> histogram;
    // The axis labels' text size, which follows the dialog's text size.
    float label_size = 11.0f;

    std::vector<ui::Geometry> draw(const State& state, ui::Renderer&, const ui::Rect& bounds, ui::Cursor) const;
    std::pair<ui::Status, std::optional<ui::Msg>> update(State& state, const ui::Event& event, const ui::Rect& bounds,
                                                         ui::Cursor cursor) const;
    ui::Interaction mouse_interaction(const State& state, const ui::Rect& bounds, ui::Cursor cursor) const;
};

// A graph over `points` whose callbacks build the caller's messages, e.g.
// make_curves_graph(points, palette, [](std::size_t i, float y) { return msg::X{i, y}; }, ...).
template <class Move, class Add, class Finish>
CurvesGraph make_curves_graph(std::vector<std::pair<float, float>> points, const ThemePalette& palette, Move move,
                              Add add, Finish finish) {
    CurvesGraph g;
    g.points = std::move(points);
    g.on_move = std::make_shared<const CurvesGraph::PointMoved>(ui::erase_message<std::size_t, float>(std::move(move)));
    g.on_add = std::make_shared<const CurvesGraph::PointAdded>(ui::erase_message<float, float>(std::move(add)));
    g.on_finish = std::make_shared<const CurvesGraph::EditFinished>(ui::erase_message<>(std::move(finish)));
    g.palette = palette;
    return g;
}

namespace curves_graph {

// The drawing of a graph of `size`, in its own coordinates (nothing when
// it is narrower or lower than one pixel).
ui::Geometry draw(const CurvesGraph& graph, ui::Size size);
// One event for a graph at `bounds`; positions in the event and the cursor
// are window coordinates.
std::pair<ui::Status, std::optional<ui::Msg>> update(const CurvesGraph& graph, CurvesGraphState& state,
                                                     const ui::Event& event, const ui::Rect& bounds,
                                                     ui::Cursor cursor);
ui::Interaction mouse_interaction(const CurvesGraphState& state, const ui::Rect& bounds, ui::Cursor cursor);

}  // namespace curves_graph

}  // namespace mesk::ordra_gui
