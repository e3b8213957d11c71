#pragma once
// Messages of one handler group: render ticks, pen input and finished strokes (handled in painting/ticks/update.cpp).

#include "messages/common.hpp"
#include "tools/pen_samples.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct TabletEvent {
    MESK_MESSAGE(26, TabletEvent);
    PenEventKind kind = PenEventKind::Position;
    float x = 0;
    float y = 0;
};
struct TabletPoll { MESK_MESSAGE(27, TabletPoll); };
struct ModifiersChanged {
    MESK_MESSAGE(28, ModifiersChanged);
    std::uint32_t bits = 0;
};
struct SpaceHeld {
    MESK_MESSAGE(29, SpaceHeld);
    bool held = false;
};
struct RequestRender { MESK_MESSAGE(30, RequestRender); };
struct RenderTick { MESK_MESSAGE(31, RenderTick); };
struct PollFinishedStrokes { MESK_MESSAGE(32, PollFinishedStrokes); };

}  // namespace msg

namespace group {
using Ticks = std::variant<msg::TabletEvent, msg::TabletPoll, msg::ModifiersChanged, msg::SpaceHeld, msg::RequestRender, msg::RenderTick, msg::PollFinishedStrokes>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Ticks& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
