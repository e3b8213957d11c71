#pragma once
// The application's messages: everything the widgets, listeners, timers and
// tasks tell App::update. One struct per message, grouped by the handler
// file that owns them.

#include <mesk/engine_api/tool.hpp>
#include <mesk/ui/task.hpp>

#include <chrono>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace mesk::ordra_gui {

using InputInstant = std::chrono::steady_clock::time_point;

namespace msg {

// --- painting road: press, drag, release, finished strokes (handlers_paint.cpp) ---
struct CanvasPressed {
    InputInstant input_instant;
    float x = 0;
    float y = 0;
    std::uint32_t modifiers = 0;
};
struct CanvasDragged {
    InputInstant input_instant;
    float x = 0;
    float y = 0;
};
struct CanvasReleased {};
// Sent by delayed tasks until every stroke finishing in the background is in the history.
struct PollFinishedStrokes {};

// --- history (handlers_history.cpp) ---
struct Undo {};
struct Redo {};

// --- tools and colours (handlers_tools.cpp) ---
struct SelectTool {
    engine_api::Tool tool;
};
// A single-letter tool key.
struct ToolShortcut {
    engine_api::Tool tool;
};
// A click on a group of the tool palette.
struct SelectToolGroup {
    engine_api::Tool tool;
    std::size_t group = 0;
};
struct ToggleToolFlyout {
    std::size_t group = 0;
};
struct SetPrimaryColor {
    std::uint32_t rgba = 0;
};
struct SetSecondaryColor {
    std::uint32_t rgba = 0;
};
// The colour picker being dragged: the colour shows at once, the rest waits for the commit.
struct PreviewPrimaryColor {
    std::uint32_t rgba = 0;
};
struct CommitPrimaryColor {};
struct SwapColors {};
struct ResetColors {};

// --- tool follow-ups whose own handlers come with their tools (handlers_pending.cpp) ---
struct GradientDragStart {
    float x = 0;
    float y = 0;
};
struct GradientDrag {
    float x = 0;
    float y = 0;
};
struct GradientDragEnd {};
struct SelectRectStart {
    float x = 0;
    float y = 0;
};
struct SelectRectDrag {
    float x = 0;
    float y = 0;
};
struct SelectRectEnd {};
struct ShapeDragStart {
    float x = 0;
    float y = 0;
};
struct ShapeDragUpdate {
    float x = 0;
    float y = 0;
};
struct ShapeDragEnd {};
struct CropDragStart {
    float x = 0;
    float y = 0;
};
struct CropDrag {
    float x = 0;
    float y = 0;
};
struct CropDragEnd {};
// What the canvas returns for an event it handled itself.
struct CanvasEventCaptured {};

// --- canvas (handlers_canvas.cpp) ---
struct CanvasViewChanged {
    float zoom = 1;
    float pan_x = 0;
    float pan_y = 0;
};
// A right click on the canvas: the menu's anchor in window coordinates.
struct OpenCanvasContextMenu {
    float x = 0;
    float y = 0;
};
struct CloseCanvasContextMenu {};
struct PointerPixel {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};
// The view zoom commands.
struct SetZoom {
    float zoom = 1;
};
struct ZoomBy {
    float factor = 1;
};
struct ZoomToFit {};
struct CanvasViewportResized {
    float width = 0;
    float height = 0;
};
struct CanvasHovered {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};
// Sent by finished tasks.
struct RequestRender {};
// Sent by the selection and stroke timers.
struct RenderTick {};

// --- input (handlers_input.cpp) ---
// One pen event: kind 0 position (x, y), 1 pressure (x), 2 contact, 3 lift.
struct TabletEvent {
    std::uint32_t kind = 0;
    float x = 0;
    float y = 0;
};
struct ModifiersChanged {
    std::uint32_t bits = 0;  // shift 0x4, control 0x20, alt 0x100, logo 0x800
};
struct SpaceHeld {
    bool held = false;
};

// --- window and screenshots (handlers_window.cpp) ---
struct WindowResized {
    float width = 0;
    float height = 0;
};
struct WindowOpened {
    ui::WindowId id = 0;
};
struct CaptureScreenshot {};
struct ScreenshotCaptured {
    ui::WindowScreenshot image;
};
// The screenshot file job finished: the path written, or the error text.
struct ScreenshotSaved {
    std::string path;
    std::optional<std::string> error;
};
// Runs the start-up task that App::create returned, once the run loop is up.
struct Started {};

}  // namespace msg

using Message = std::variant<
    msg::CanvasPressed, msg::CanvasDragged, msg::CanvasReleased, msg::PollFinishedStrokes, msg::Undo, msg::Redo,
    msg::SelectTool, msg::ToolShortcut, msg::SelectToolGroup, msg::ToggleToolFlyout, msg::SetPrimaryColor, msg::SetSecondaryColor, msg::PreviewPrimaryColor,
    msg::CommitPrimaryColor, msg::SwapColors, msg::ResetColors, msg::GradientDragStart, msg::GradientDrag, msg::GradientDragEnd,
    msg::SelectRectStart, msg::SelectRectDrag, msg::SelectRectEnd, msg::ShapeDragStart, msg::ShapeDragUpdate,
    msg::ShapeDragEnd, msg::CropDragStart, msg::CropDrag, msg::CropDragEnd, msg::CanvasEventCaptured,
    msg::OpenCanvasContextMenu, msg::CloseCanvasContextMenu, msg::PointerPixel, msg::CanvasViewChanged, msg::SetZoom, msg::ZoomBy, msg::ZoomToFit, msg::CanvasViewportResized,
    msg::CanvasHovered, msg::RequestRender, msg::RenderTick, msg::TabletEvent, msg::ModifiersChanged, msg::SpaceHeld,
    msg::WindowResized, msg::WindowOpened, msg::CaptureScreenshot, msg::ScreenshotCaptured, msg::ScreenshotSaved,
    msg::Started>;

// Modifier bits as the application keeps them.
inline constexpr std::uint32_t kModShift = 0x4;
inline constexpr std::uint32_t kModControl = 0x20;
inline constexpr std::uint32_t kModAlt = 0x100;
inline constexpr std::uint32_t kModLogo = 0x800;

}  // namespace mesk::ordra_gui
