#pragma once
// The name a tool is shown by (status bar): "Flood Fill", "Vision Tools".

#include <mesk/protocol/tool.hpp>

#include <string_view>

namespace mesk::ordra_gui {

std::string_view tool_display_name(protocol::ToolKind kind);

}  // namespace mesk::ordra_gui
