#pragma once
// The overlay above the GPU canvas: everything that is not document pixels
// (tool outlines, handles, boxes, shape previews, the brush cursor, the
// clone-stamp aids, the pen-pressure bar). It follows the pointer to know
// which handle lies under it, picks the cursor and zooms with the wheel; it
// never changes the document. A fresh program is built on every view; the
// toolkit keeps one interaction state per overlay widget.

#include "selection/combine_mode.hpp"
#include "text/text_box.hpp"
#include "text/text_caret.hpp"
#include "transform/box_handle.hpp"
#include "transform/transform_box.hpp"

#include <mesk/protocol/tool.hpp>
#include <mesk/ordra_canvas_core/shared_composite.hpp>
#include <mesk/protocol/transform_handle.hpp>
#include <mesk/protocol/vector_shape.hpp>
#include <mesk/ui/canvas.hpp>
#include <mesk/ui/cursor.hpp>
#include <mesk/ui/event.hpp>
#include <mesk/ui/geometry_frame.hpp>
#include <mesk/ui/image_handle.hpp>
#include <mesk/ui/interaction.hpp>
#include <mesk/ui/message.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <optional>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::canvas {

using protocol::TransformHandle;

// What the cached clone brush preview was made from.
struct ClonePreviewKey {
    std::int32_t rx = 0;
    std::int32_t ry = 0;
    std::uint32_t size = 0;
    std::uint8_t mirror = 0;  // bit 0 mirror x, bit 1 mirror y
    std::uint64_t hash = 0;
    friend bool operator==(const ClonePreviewKey&, const ClonePreviewKey&) = default;
};

// The overlay's per-widget state. The preview cells are shared and mutable:
// the draw routine sees the state read-only but refreshes the cache.
struct CanvasInteractionState {
    std::optional<std::chrono::steady_clock::time_point> last_move_at;
    std::shared_ptr<std::optional<ui::ImageHandle>> preview_image = std::make_shared<std::optional<ui::ImageHandle>>();
    std::shared_ptr<std::optional<ClonePreviewKey>> preview_key = std::make_shared<std::optional<ClonePreviewKey>>();
    std::uint64_t move_count = 0;
    bool cursor_inside = false;
    BoxHandle hovered_box_handle = BoxHandle::None;
    BoxHandle hovered_text_handle = BoxHandle::None;
    TransformHandle hovered_shape_handle = TransformHandle::None;
};

// What the clone-stamp aids draw with: the dab diameter, the share of its
// radius that fades, and the mirroring of the sample.
struct CloneAidSettings {
    float size = 40.0f;
    float smooth = 0.0f;
    bool mirror_x = false;
    bool mirror_y = false;
    bool operator==(const CloneAidSettings&) const = default;
};

// The composite the clone preview samples, with the document size.
struct CloneSourceSnapshot {
    ordra_canvas_core::SharedComposite pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

using Quad = std::array<float, 4>;  // two points (x0, y0, x1, y1) or a box (left, top, right, bottom)
using Point2 = std::pair<float, float>;

struct CanvasProgram {
    using State = CanvasInteractionState;

    std::vector<std::pair<std::uint32_t, std::uint32_t>> lasso_points;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> polygon_points;
    std::optional<TransformBox> transform_box;
    std::optional<protocol::VectorShape> pending_shape;
    std::optional<Quad> crop_rect;  // (x, y, width, height)
    bool crop_visible = false;
    protocol::Tool tool;
    std::optional<TextBox> text_box;
    // The caret and selection of the text being typed.
    std::optional<TextCaret> text_caret;
    Point2 pan{0.0f, 0.0f};
    std::optional<CloneSourceSnapshot> clone_source_snapshot;
    std::optional<Quad> selection_drag;
    std::optional<Quad> shape_drag;
    std::optional<Quad> gradient_line;
    std::optional<Point2> clone_offset;
    std::optional<Quad> shape_box;
    std::optional<Point2> brush_point;
    CloneAidSettings clone_settings;
    std::optional<Point2> clone_source;
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
    float zoom = 1.0f;
    float pen_pressure = 1.0f;
    std::uint32_t star_points = 5;
    std::uint32_t polygon_sides = 6;
    float rect_radius = 0.0f;
    float brush_size = 10.0f;
    float shape_angle = 0.0f;
    float rotate_angle = 0.0f;
    bool clone_sampling = false;
    bool stroke_active = false;
    bool rotate_hint = false;
    bool corner_hint = false;
    bool wheel_inverted = false;  // the "Invert scroll direction" preference
    SelectionCombineMode selection_mode = SelectionCombineMode::Replace;
    TransformHandle active_shape_handle = TransformHandle::None;
    // The view size the document tab holds; a different widget size is
    // reported so that placements computed outside the widget follow it.
    std::optional<Point2> reported_viewport;
    // Where the tab believes the canvas sits in the window.
    Point2 reported_origin{0.0f, 0.0f};

    // Where the canvas image lies in the widget: (x, y, width, height).
    std::array<float, 4> canvas_rect(float view_width, float view_height) const;
    // Wheel zoom about the pointer: the new pan and zoom, none for a zero delta;
    // turning the wheel away zooms in, or out when the wheel is inverted.
    std::optional<std::pair<Point2, float>> wheel_zoom(const ui::mouse::WheelScrolled& wheel, ui::Point pointer,
                                                       const ui::Rect& bounds) const;
    std::pair<ui::Status, std::optional<ui::Msg>> update(State& state, const ui::Event& event, const ui::Rect& bounds,
                                                         ui::Cursor cursor) const;
    void handle_pointer_event(State& state, float widget_x, float widget_y, float abs_x, float abs_y,
                              const ui::Rect& bounds) const;
    ui::Interaction mouse_interaction(const State& state, const ui::Rect& bounds, ui::Cursor cursor) const;
    std::vector<ui::Geometry> draw(const State& state, ui::Renderer& renderer, const ui::Rect& bounds,
                                   ui::Cursor cursor) const;

    // The layers of a frame, for the draw routine and for tests.
    bool has_main_layer() const;
    void draw_main_layer(ui::Frame& frame, const State& state, const ui::Rect& bounds) const;
    void draw_shape_preview(ui::Frame& frame, const ui::Rect& bounds) const;
    void draw_clone_marker(ui::Frame& frame, const ui::Rect& bounds, ui::Cursor cursor) const;
    // Builds the clone brush preview layer; false when it is not shown.
    bool draw_clone_preview(ui::Frame& frame, const State& state, const ui::Rect& bounds, ui::Cursor cursor) const;
    // Builds the cursor layer; false when it is not shown.
    bool draw_cursor_layer(ui::Frame& frame, const State& state, const ui::Rect& bounds, ui::Cursor cursor) const;
};

// The pen-pressure bar at the bottom left; nothing at full pressure.
void draw_pressure_bar(ui::Frame& frame, const ui::Rect& bounds, float fraction);

// The clone preview image for a key (D x D RGBA8, D from the clone size),
// sampled from an RGBA8 composite of the given size.
ui::RgbaPixels clone_preview_pixels(std::span<const std::uint8_t> composite, std::uint32_t width,
                                    std::uint32_t height, std::int32_t rx, std::int32_t ry,
                                    const CloneAidSettings& settings);
// The content hash of the area around a sample point (one pixel in 49).
std::uint64_t clone_preview_hash(std::span<const std::uint8_t> composite, std::uint32_t width, std::uint32_t height,
                                 std::int32_t rx, std::int32_t ry, float size);

// The overlay widget filling its space.
ui::Canvas<CanvasProgram> overlay_canvas(CanvasProgram program);

}  // namespace mesk::ordra_gui::canvas
