#pragma once
// Messages of one handler group: canvas view, context menu and pointer position (handled in panels/canvas/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct OpenCanvasContextMenu {
    MESK_MESSAGE(17, OpenCanvasContextMenu);
    // The clicked image point, then the menu's anchor in window coordinates.
    float canvas_x = 0;
    float canvas_y = 0;
    float x = 0;
    float y = 0;
};
struct CloseCanvasContextMenu { MESK_MESSAGE(18, CloseCanvasContextMenu); };
struct CanvasWheelZoom {
    MESK_MESSAGE(19, CanvasWheelZoom);
    float pan_x = 0;
    float pan_y = 0;
    float zoom = 1;
};
struct SetZoom {
    MESK_MESSAGE(20, SetZoom);
    float zoom = 1;
};
struct ZoomBy {
    MESK_MESSAGE(21, ZoomBy);
    float factor = 1;
};
struct ZoomToFit { MESK_MESSAGE(22, ZoomToFit); };
struct CanvasViewportResized {
    MESK_MESSAGE(23, CanvasViewportResized);
    float width = 0;
    float height = 0;
    // The canvas's place in the window.
    float x = 0;
    float y = 0;
};
struct PointerPixel {
    MESK_MESSAGE(24, PointerPixel);
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};

}  // namespace msg

namespace group {
using CanvasView = std::variant<msg::OpenCanvasContextMenu, msg::CloseCanvasContextMenu, msg::CanvasWheelZoom, msg::SetZoom, msg::ZoomBy, msg::ZoomToFit, msg::CanvasViewportResized, msg::PointerPixel>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::CanvasView& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
