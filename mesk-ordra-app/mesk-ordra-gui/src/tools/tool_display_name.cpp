/*
 * Turns a tool kind into its display text by using the enum's value as an index into a fixed
 * table.
 */
#include "tools/tool_display_name.hpp"

#include <array>

namespace mesk::ordra_gui {

namespace {

// In ToolKind order.
constexpr std::array<std::string_view, 39> kNames{
    "Pen",          "Brush",       "Eraser",        "Spray",          "Recolor",         "Flood Fill",
    "Eyedropper",   "Line",        "Rectangle",     "Circle",         "Arrow",           "Star",
    "Polygon",      "Rhombus",     "Cylinder",      "Heart",          "Speech Bubble",   "Gear",
    "Cross",        "Crescent",    "Bolt",          "4-Way Arrow",    "Vector Select",   "Text",
    "Select",       "Magic Wand",  "Lasso",         "Polygon Select", "Gradient",        "Move",
    "Crop",         "Red-eye Removal", "Spot Removal", "Smart Patch", "AI Object Removal", "Smart Select",
    "Vision Tools", "Clone Stamp", "Custom Shape",
};
// CustomShape has to be the last of the 39 names, at index 38; a kind inserted before it stops the
// build until the table grows. The order of the names is not checked.
static_assert(static_cast<std::size_t>(protocol::ToolKind::CustomShape) + 1 == kNames.size());

}  // namespace

std::string_view tool_display_name(protocol::ToolKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    // A value beyond the table gives an empty view.
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

}  // namespace mesk::ordra_gui
