#pragma once
// The editing tools: the application chooses one and reports it to the engine.

#include <cstdint>
#include <string>

namespace mesk::protocol {

enum class ToolKind : std::uint8_t {
    Pen,
    Brush,
    Eraser,
    Spray,
    Recolor,
    FloodFill,
    Eyedropper,
    VectorLine,
    VectorRect,
    VectorCircle,
    VectorArrow,
    VectorStar,
    VectorPolygon,
    VectorRhombus,
    VectorCylinder,
    VectorHeart,
    VectorBubble,
    VectorGear,
    VectorCross,
    VectorCrescent,
    VectorBolt,
    VectorArrow4,
    VectorSelect,
    Text,
    Select,
    MagicWand,
    Lasso,
    PolygonSelect,
    Gradient,
    Move,
    Crop,
    RedEyeRemoval,
    SpotRemoval,
    SmartPatch,
    AiObjectRemoval,
    SmartSelect,
    VisionSelect,
    CloneStamp,
    CustomShape,
};

// A tool; CustomShape carries the index of the shape in the custom shape list.
struct Tool {
    ToolKind kind = ToolKind::Brush;
    std::uint32_t custom_shape = 0;

    static Tool custom(std::uint32_t index) { return {ToolKind::CustomShape, index}; }
    bool operator==(const Tool&) const = default;
};

// "Brush", "VectorArrow4", "CustomShape(3)", ...
std::string tool_name(const Tool& tool);

}  // namespace mesk::protocol
