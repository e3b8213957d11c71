#pragma once
// The application's messages: everything the widgets, listeners, timers and
// tasks tell App::update. One struct per message, grouped by the handler
// file that owns them.

#include <mesk/ui/task.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace mesk::ordra_gui {

namespace msg {

// --- canvas (handlers_canvas.cpp) ---
struct CanvasViewChanged {
    float zoom = 1;
    float pan_x = 0;
    float pan_y = 0;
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

using Message = std::variant<msg::CanvasViewChanged, msg::CanvasHovered, msg::RequestRender, msg::RenderTick,
                             msg::ModifiersChanged, msg::SpaceHeld, msg::WindowResized, msg::WindowOpened,
                             msg::CaptureScreenshot, msg::ScreenshotCaptured, msg::ScreenshotSaved,
                             msg::Started>;

// Modifier bits as the application keeps them.
inline constexpr std::uint32_t kModShift = 0x4;
inline constexpr std::uint32_t kModControl = 0x20;
inline constexpr std::uint32_t kModAlt = 0x100;
inline constexpr std::uint32_t kModLogo = 0x800;

}  // namespace mesk::ordra_gui
