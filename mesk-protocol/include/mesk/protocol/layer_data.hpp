#pragma once
// What a layer's pixels are made from when they are not painted directly:
// nothing (Raster), a list of shapes (Vector) or a text with its typography (Text).

#include <string>
#include <variant>
#include <vector>

#include "mesk/protocol/color.hpp"
#include "mesk/protocol/text_effect.hpp"
#include "mesk/protocol/vector_shape.hpp"

namespace mesk::protocol {

namespace layer_data {

struct Raster {
    bool operator==(const Raster&) const = default;
};

struct Vector {
    std::vector<VectorShape> shapes{};  // drawing order: later shapes cover earlier ones
    bool operator==(const Vector&) const = default;
};

struct Text {
    std::string text{};
    std::string font{};
    float size = 0.0f;  // glyph size in pixels
    Color color{};
    float x = 0.0f;      // anchor, canvas pixels
    float y = 0.0f;
    float angle = 0.0f;  // degrees
    TextAlignment alignment = TextAlignment::Left;
    TextOrientation orientation = TextOrientation::Horizontal;
    std::vector<TextEffect> effects{};
    // Results of the last render: where the layer's pixels sit on the canvas and
    // the size of the text block before rotation.
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    float unrotated_w = 0.0f;
    float unrotated_h = 0.0f;
    bool operator==(const Text&) const = default;
};

}  // namespace layer_data

// Variant order is the stored numbering: 0 Raster, 1 Vector, 2 Text.
struct LayerData : std::variant<layer_data::Raster, layer_data::Vector, layer_data::Text> {
    using variant::variant;
    using variant::operator=;
    LayerData() = default;
    // Copying, moving, comparing and freeing walk every alternative; they are
    // compiled once, in the library, rather than in every file that keeps one.
    LayerData(const LayerData&);
    LayerData(LayerData&&) noexcept;
    LayerData& operator=(const LayerData&);
    LayerData& operator=(LayerData&&) noexcept;
    ~LayerData();

    bool is_raster() const { return index() == 0; }
    bool is_vector() const { return index() == 1; }
    bool is_text() const { return index() == 2; }

    // The shapes of a Vector layer, or nothing.
    const std::vector<VectorShape>* shapes() const {
        const auto* v = std::get_if<layer_data::Vector>(this);
        return v ? &v->shapes : nullptr;
    }
    std::vector<VectorShape>* shapes() {
        auto* v = std::get_if<layer_data::Vector>(this);
        return v ? &v->shapes : nullptr;
    }
    const layer_data::Text* text() const { return std::get_if<layer_data::Text>(this); }
    layer_data::Text* text() { return std::get_if<layer_data::Text>(this); }

    // Number of shapes of a Vector layer, else 0.
    std::size_t shape_count() const {
        const auto* s = shapes();
        return s ? s->size() : 0;
    }

    bool operator==(const LayerData& o) const;
};

}  // namespace mesk::protocol
