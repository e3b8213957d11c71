#pragma once
// Effects of a text layer. Only Rotation changes the rendered pixels; Warp and
// Extrude3D are stored and shown as properties.

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace mesk::protocol {

namespace text_effect {

struct Rotation {
    float angle = 0.0f;  // degrees, added to the text's own angle
    bool operator==(const Rotation&) const = default;
};

struct Warp {
    std::string kind{};
    float amount = 0.0f;
    bool operator==(const Warp&) const = default;
};

struct Extrude3D {
    float depth = 0.0f;
    float angle = 0.0f;
    std::array<float, 3> light{};
    bool operator==(const Extrude3D&) const = default;
};

}  // namespace text_effect

// Variant order is the stored numbering: 0 Rotation, 1 Warp, 2 Extrude3D.
// Equality compares kind and every value; floats compare as numbers, so a NaN
// never equals anything (a list holding one always counts as changed).
struct TextEffect : std::variant<text_effect::Rotation, text_effect::Warp, text_effect::Extrude3D> {
    using variant::variant;
    using variant::operator=;
    bool operator==(const TextEffect& o) const {
        return static_cast<const variant&>(*this) == static_cast<const variant&>(o);
    }
};

enum class TextAlignment : std::uint8_t { Left = 0, Center = 1, Right = 2, Justify = 3 };
enum class TextOrientation : std::uint8_t { Horizontal = 0, Vertical = 1 };

}  // namespace mesk::protocol
