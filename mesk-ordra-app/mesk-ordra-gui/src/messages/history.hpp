#pragma once
// Messages of one handler group: undo, redo, the History panel's steps, the end of a slider drag and layer selection by id (handled in panels/history/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct Undo { MESK_MESSAGE(33, Undo); };
struct Redo { MESK_MESSAGE(34, Redo); };
struct SelectLayer {
    MESK_MESSAGE(35, SelectLayer);
    std::uint64_t layer_id = 0;
};
struct JumpToHistory {
    MESK_MESSAGE(81, JumpToHistory);
    std::int32_t cursor = 0;
};
// A value slider was let go, stepped or given a typed value: the next move
// of a slider starts a history step of its own.
struct SliderReleased { MESK_MESSAGE(493, SliderReleased); };

}  // namespace msg

namespace group {
using History = std::variant<msg::Undo, msg::Redo, msg::SelectLayer, msg::JumpToHistory, msg::SliderReleased>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::History& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
