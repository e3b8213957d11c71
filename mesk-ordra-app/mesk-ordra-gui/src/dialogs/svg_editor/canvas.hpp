#pragma once
// The SVG node editor's canvas: the edited paths fitted into the canvas over
// a grid, a white handle on every node and a grey one in the middle of every
// edge. A press on a node selects it and drags it, a press on an edge handle
// inserts a node there, a press elsewhere clears the node selection; the
// middle button pans and the wheel zooms. It only sends messages.

#include "theme/theme_palette.hpp"

#include <mesk/vector/svg_editor.hpp>
#include <mesk/ui/canvas.hpp>
#include <mesk/ui/event.hpp>
#include <mesk/ui/interaction.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::panels::svg_editor {

struct SvgEditorCanvasState {
    std::optional<std::pair<std::size_t, std::size_t>> drag;  // (path, node) being dragged
    std::optional<ui::Point> last_cursor;                      // at the last panning step
    bool panning = false;
};

// The fit of the view box into a canvas of size (W, H): scale and offset.
struct Fit {
    float scale = 1.0f;
    ui::Point offset;
    std::array<float, 4> view_box{};

    ui::Point to_screen(float x, float y) const;
    ui::Point to_svg(ui::Point p) const;
};

struct SvgEditorCanvas {
    using State = SvgEditorCanvasState;

    std::optional<std::size_t> selected_node;  // a node of the shown path
    std::vector<std::vector<mesk::vector::SvgNode>> paths;
    std::array<float, 4> view_box{0.0f, 0.0f, 1.0f, 1.0f};
    std::size_t selected_path = 0;  // the shown path
    std::pair<float, float> pan{0.0f, 0.0f};
    ThemePalette palette;
    float zoom = 1.0f;
    float grid_size = 0.05f;

    Fit fit(ui::Size size) const;
    // The nearest node within 10 px; ties keep the lower path, then node.
    std::optional<std::pair<std::size_t, std::size_t>> node_at(ui::Size size, ui::Point p) const;
    // The nearest edge midpoint within 9 px: (path, first node of the edge).
    std::optional<std::pair<std::size_t, std::size_t>> edge_handle_at(ui::Size size, ui::Point p) const;

    std::vector<ui::Geometry> draw(const State& state, ui::Renderer& renderer, const ui::Rect& bounds,
                                   ui::Cursor cursor) const;
    std::pair<ui::Status, std::optional<ui::Msg>> update(State& state, const ui::Event& event, const ui::Rect& bounds,
                                                         ui::Cursor cursor) const;
    ui::Interaction mouse_interaction(const State& state, const ui::Rect& bounds, ui::Cursor cursor) const;
};

}  // namespace mesk::ordra_gui::panels::svg_editor
