/*
 * Turns a tool's kind into its text name through a table, and adds the custom shape's number where
 * the kind alone does not tell which shape is meant.
 */
#include "mesk/protocol/tool.hpp"

#include <array>
#include <cstddef>

namespace mesk::protocol {

std::string tool_name(const Tool& tool) {
    // Indexed by the numeric value of the kind, so the entries must follow the enumerator order:
    // value 2 gives "Eraser".
    static constexpr std::array<const char*, 39> kNames = {
        "Pen",           "Brush",          "Eraser",         "Spray",         "Recolor",         "FloodFill",
        "Eyedropper",    "VectorLine",     "VectorRect",     "VectorCircle",  "VectorArrow",     "VectorStar",
        "VectorPolygon", "VectorRhombus",  "VectorCylinder", "VectorHeart",   "VectorBubble",    "VectorGear",
        "VectorCross",   "VectorCrescent", "VectorBolt",     "VectorArrow4",  "VectorSelect",    "Text",
        "Select",        "MagicWand",      "Lasso",          "PolygonSelect", "Gradient",        "Move",
        "Crop",          "RedEyeRemoval",  "SpotRemoval",    "SmartPatch",    "AiObjectRemoval", "SmartSelect",
        "VisionSelect",  "CloneStamp",     "CustomShape"};
    const auto i = static_cast<std::size_t>(tool.kind);
    // A value of 39 or more gives "Unknown" rather than a read past the table.
    std::string name = i < kNames.size() ? kNames[i] : "Unknown";
    if (tool.kind == ToolKind::CustomShape) name += "(" + std::to_string(tool.custom_shape) + ")";
    return name;
}

}  // namespace mesk::protocol
