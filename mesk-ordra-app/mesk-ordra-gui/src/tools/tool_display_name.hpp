#pragma once
// The name a tool is shown by (status bar): "Flood Fill", "Vision Tools".

#include <mesk/engine_api/tool.hpp>

#include <string_view>

namespace mesk::ordra_gui {

std::string_view tool_display_name(engine_api::ToolKind kind);

}  // namespace mesk::ordra_gui
