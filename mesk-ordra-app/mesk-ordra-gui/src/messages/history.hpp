#pragma once
// Messages of one handler group: undo, redo, the History panel's steps and layer selection by id (handled in panels/history/update.cpp).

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

}  // namespace msg

namespace group {
using History = std::variant<msg::Undo, msg::Redo, msg::SelectLayer, msg::JumpToHistory>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::History& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
