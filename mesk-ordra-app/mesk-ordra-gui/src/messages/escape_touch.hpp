#pragma once
// Messages of one handler group: Escape key and touch input (handled in escape_touch/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct TouchInput {
    MESK_MESSAGE(454, TouchInput);
    float x = 0;
    float y = 0;
    bool down = false;
};
struct EscapePressed { MESK_MESSAGE(455, EscapePressed); };

}  // namespace msg

namespace group {
using EscapeTouch = std::variant<msg::TouchInput, msg::EscapePressed>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::EscapeTouch& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
