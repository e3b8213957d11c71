#pragma once
// The tool palette's groups: which group holds a tool.

#include <mesk/engine_api/tool.hpp>

#include <cstddef>
#include <optional>

namespace mesk::ordra_gui {

// The group of the tool palette that holds the tool (by kind), or nothing.
std::optional<std::size_t> tool_group_of(const engine_api::Tool& tool);

// The group the palette marks when the current tool belongs to none.
inline constexpr std::size_t kFallbackToolGroup = 7;

}  // namespace mesk::ordra_gui
