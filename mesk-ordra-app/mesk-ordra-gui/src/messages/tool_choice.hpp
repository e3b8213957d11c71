#pragma once
// Messages of one handler group: tool choice (handled in tools/update.cpp).

#include "messages/common.hpp"
#include <mesk/protocol/tool.hpp>

namespace mesk::ordra_gui {

namespace msg {

struct SelectTool {
    MESK_MESSAGE(0, SelectTool);
    protocol::Tool tool;
};
struct ToolShortcut {
    MESK_MESSAGE(1, ToolShortcut);
    protocol::Tool tool;
};
struct SelectToolGroup {
    MESK_MESSAGE(2, SelectToolGroup);
    protocol::Tool tool;
    std::size_t group = 0;
};
struct ToggleToolFlyout {
    MESK_MESSAGE(3, ToggleToolFlyout);
    std::size_t group = 0;
};

}  // namespace msg

namespace group {
using ToolChoice = std::variant<msg::SelectTool, msg::ToolShortcut, msg::SelectToolGroup, msg::ToggleToolFlyout>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::ToolChoice& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
