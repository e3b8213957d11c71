#pragma once
// The parsed form of a drawing script: an ordered list of self-contained
// drawing operations. Every coordinate is normalised to 0..1 of the 800 x 600
// reference canvas, so the list does not depend on the document it is run on.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mesk::script {

// A point normalised to the reference canvas: x / 800 and y / 600.
struct Point {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Point&) const = default;
};

struct CreateLayer {
    std::string name;
    std::string kind;  // always "raster"
    bool operator==(const CreateLayer&) const = default;
};

// A layer reference is either a position in the layer list or a layer name;
// the empty reference is the active layer, which layer_opacity and blend act on.
inline constexpr std::string_view kActiveLayer{};

struct DeleteLayer {
    std::string layer;
    bool operator==(const DeleteLayer&) const = default;
};

struct SelectLayer {
    std::string layer;
    // The script line that asked for it, named when no layer answers; 0 for
    // none.
    std::uint64_t line = 0;
    bool operator==(const SelectLayer&) const = default;
};

struct RenameLayer {
    std::string layer;
    std::string new_name;
    bool operator==(const RenameLayer&) const = default;
};

struct SetLayerOpacity {
    std::string layer;
    float opacity = 1.0f;
    bool operator==(const SetLayerOpacity&) const = default;
};

struct SetBlendMode {
    std::string layer;
    std::string mode;  // lower case, as written
    bool operator==(const SetBlendMode&) const = default;
};

// A brush path carrying the complete brush settings it was written with.
// Pressure is already folded into `opacity`; `size` is in canvas pixels.
struct Stroke {
    std::vector<Point> points;
    std::string color;
    std::string brush;
    float size = 20.0f;
    float opacity = 1.0f;
    float spacing = 0.1f;
    float hardness = 0.8f;
    bool operator==(const Stroke&) const = default;
};

// Exactly one field is set by the parser.
struct SetBrush {
    std::optional<std::string> style = std::nullopt;
    std::optional<float> size = std::nullopt;
    std::optional<float> opacity = std::nullopt;
    std::optional<float> spacing = std::nullopt;
    std::optional<float> hardness = std::nullopt;
    bool operator==(const SetBrush&) const = default;
};

struct SetColor {
    std::string color;
    bool operator==(const SetColor&) const = default;
};

// Two opposite corners in no particular order.
struct FillRect {
    std::string color;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    bool operator==(const FillRect&) const = default;
};

struct VectorTriangle {
    std::vector<Point> points;
    std::string fill_color;
    std::string stroke_color;
    float stroke_width = 1.0f;
    bool closed = true;
    bool operator==(const VectorTriangle&) const = default;
};

struct Message {
    std::string text;
    bool operator==(const Message&) const = default;
};

// The variant index is the command kind number (CreateLayer 0 ... Message 11).
using ScriptCommand = std::variant<CreateLayer, DeleteLayer, SelectLayer, RenameLayer, SetLayerOpacity,
                                   SetBlendMode, Stroke, SetBrush, SetColor, FillRect, VectorTriangle, Message>;

inline constexpr const char* kScriptDoneText = "Script executed successfully";

}  // namespace mesk::script
