#pragma once
// The colour wheel: a hue ring around a saturation-lightness square of the
// colour's hue, with markers for the edited colour and a second colour.
// Presses and drags on it pick colours; inside the colour selector they edit
// the selector's colour, elsewhere they set the primary colour through the
// deferred live pick (start, moves, end).

#include "messages/types.hpp"

#include <mesk/ui/canvas.hpp>
#include <mesk/ui/cursor.hpp>
#include <mesk/ui/event.hpp>
#include <mesk/ui/geometry_frame.hpp>
#include <mesk/ui/message.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace mesk::ui {
class Renderer;
}

namespace mesk::ordra_gui::color_picker {

// Per canvas widget: the drag and the finger that runs it.
struct ColorWheelState {
    bool dragging = false;
    std::optional<std::uint64_t> finger;
};

// Everything measured from the canvas size; recomputed at every draw and pick.
struct WheelGeometry {
    float cx = 0, cy = 0;
    float outer = 0, inner = 0, marker_ring = 0;
    float square = 0, left = 0, top = 0;

    static WheelGeometry of(float width, float height);
};

struct ColorWheelCanvas {
    using State = ColorWheelState;

    bool in_selector = false;
    Rgba8 color{0, 0, 0, 255};
    Rgba8 other{255, 255, 255, 255};

    // The whole picture in canvas coordinates: 120 ring segments, 400 cells,
    // then the markers of the colour and of the other colour.
    ui::Geometry geometry(ui::Size size) const;

    std::vector<ui::Geometry> draw(const State& state, ui::Renderer& renderer, const ui::Rect& bounds,
                                   ui::Cursor cursor) const;
    std::pair<ui::Status, std::optional<ui::Msg>> update(State& state, const ui::Event& event, const ui::Rect& bounds,
                                                         ui::Cursor cursor) const;
};

// The colour under (x, y), relative to the canvas's top-left corner, in a
// canvas of width x height: the square first, then the ring band from 5 px
// inside the inner radius to 8 px beyond the outer one. Every pick keeps the
// colour's alpha.
std::optional<Rgba8> wheel_color_at(const ColorWheelCanvas& wheel, float width, float height, float x, float y);

// The wheel as a widget of the given size.
ui::Element color_wheel(ColorWheelCanvas wheel, ui::Length width, ui::Length height);

}  // namespace mesk::ordra_gui::color_picker
