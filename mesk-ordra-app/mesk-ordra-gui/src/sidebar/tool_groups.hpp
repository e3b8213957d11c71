#pragma once
// The tool palette's groups and the way each tool is presented in it: label,
// icon and hint letter. One table; the tool choice handlers and the sidebar
// read it.

#include <mesk/protocol/tool.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace mesk::ordra_gui::sidebar {

struct ToolGroup {
    std::span<const protocol::Tool> tools;
    std::string_view label;
};

inline constexpr std::size_t kToolGroupCount = 21;

// The 21 groups in palette order; a group's index is its position here.
const std::array<ToolGroup, kToolGroupCount>& tool_groups();

// The group of a tool, or nothing (the smart tools, and custom shapes other
// than the palette's own).
std::optional<std::size_t> tool_group_of(const protocol::Tool& tool);

// The group the palette marks when the current tool belongs to none.
inline constexpr std::size_t kFallbackToolGroup = 7;

// "Flood Fill", "Speech Bubble", ...
std::string_view tool_label(protocol::ToolKind kind);
// The embedded icon's path, "icons/bucket.svg".
std::string_view tool_icon_path(protocol::ToolKind kind);
// The key that picks the tool, shown beside the label in a flyout; empty
// for a tool no key picks.
std::string_view tool_hint_letter(protocol::ToolKind kind);

}  // namespace mesk::ordra_gui::sidebar
