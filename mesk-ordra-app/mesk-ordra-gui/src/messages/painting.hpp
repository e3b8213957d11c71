#pragma once
// Messages of one handler group: canvas press, drag and release (handled in painting/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct CanvasPressed {
    MESK_MESSAGE(14, CanvasPressed);
    InputInstant input_instant;
    float x = 0;
    float y = 0;
    std::uint32_t modifiers = 0;
};
struct CanvasDragged {
    MESK_MESSAGE(15, CanvasDragged);
    InputInstant input_instant;
    float x = 0;
    float y = 0;
};
struct CanvasReleased { MESK_MESSAGE(16, CanvasReleased); };
struct CanvasEventCaptured {
    MESK_MESSAGE(25, CanvasEventCaptured);
    static constexpr bool kChangesNothing = true;
};

}  // namespace msg

namespace group {
using Painting = std::variant<msg::CanvasPressed, msg::CanvasDragged, msg::CanvasReleased, msg::CanvasEventCaptured>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Painting& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
