#pragma once
// The program behind the canvas widget: builds each frame's primitive, turns
// pointer and touch input into canvas messages in canvas pixels, pans live
// with the middle button (or the left one while Space is held), zooms with
// the wheel around the cursor and shows a crosshair over the canvas.

#include <mesk/ordra_canvas_core/canvas_pipeline.hpp>
#include <mesk/ui/cursor.hpp>
#include <mesk/ui/event.hpp>
#include <mesk/ui/interaction.hpp>
#include <mesk/ui/primitive.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace mesk::ordra_canvas_core {

struct ShaderCanvasState {
    bool touch_active = false;
    std::uint64_t touch_finger = 0;
    std::optional<std::chrono::steady_clock::time_point> last_hover_at;
    bool pan_drag_active = false;
    Vec2 pan_drag_start;
    bool has_local_pan = false;
    Vec2 local_pan;
    bool hover_sent = false;
    std::pair<std::uint32_t, std::uint32_t> last_hover_pixel{0, 0};
    bool cursor_over = false;
    bool drawing = false;
    bool panning = false;
    bool pan_with_left_button = false;
    bool touch_drawing = false;
};

namespace canvas_message {
using Instant = std::chrono::steady_clock::time_point;
struct Pressed { float x = 0, y = 0; std::uint32_t modifiers = 0; Instant at; };
struct Dragged { float x = 0, y = 0; Instant at; };
struct Released {};
struct ContextRequested { float x = 0, y = 0, window_x = 0, window_y = 0; };
struct ViewChanged { float zoom = 1, pan_x = 0, pan_y = 0; };
struct Hovered { std::uint32_t x = 0, y = 0; };
}  // namespace canvas_message

using ShaderCanvasMessage =
    std::variant<canvas_message::Pressed, canvas_message::Dragged, canvas_message::Released,
                 canvas_message::ContextRequested, canvas_message::ViewChanged, canvas_message::Hovered>;

inline constexpr float kMinZoom = 0.01f;
inline constexpr float kMaxZoom = 64.0f;
inline constexpr auto kHoverInterval = std::chrono::milliseconds(500);

struct ShaderCanvas {
    using State = ShaderCanvasState;

    std::optional<TextureUpdate> texture_update;
    SharedComposite composite_pixels;
    Vec2 pan_offset;
    std::shared_ptr<const std::vector<std::uint8_t>> selection_mask;
    std::uint32_t canvas_w = 0;
    std::uint32_t canvas_h = 0;
    float zoom = 1;
    std::uint32_t modifiers = 0;
    float anim_time = 0;
    // See CanvasFrame::anim_since.
    std::optional<std::chrono::steady_clock::time_point> anim_since;
    bool full_upload = false;
    bool space_held = false;
    bool selection_dirty = false;
    bool quick_mask = false;
    // The backdrop of transparent pixels (Uniforms::backdrop).
    float backdrop = kCheckerBackdrop;
    std::shared_ptr<std::atomic<bool>> upload_ticket;

    // The frame description the primitive is made of.
    CanvasFrame frame(const State& state, const ui::Rect& bounds) const;
    std::shared_ptr<ui::Primitive> draw(const State& state, ui::Cursor cursor, const ui::Rect& bounds) const;
    std::pair<ui::Status, std::optional<ShaderCanvasMessage>> update(State& state, const ui::Event& event,
                                                                    const ui::Rect& bounds, ui::Cursor cursor) const;
    ui::Interaction mouse_interaction(const State& state, const ui::Rect& bounds, ui::Cursor cursor) const;
};

}  // namespace mesk::ordra_canvas_core
