#include "mesk/script/executor.hpp"

#include "mesk/engine_api/engine.hpp"
#include "mesk/script/blend_mode_name.hpp"
#include "mesk/script/color.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/text.hpp"

#include <charconv>
#include <utility>

namespace mesk::script::executor {

using brush_engine::BrushStyle;

namespace {

constexpr std::pair<std::string_view, BrushStyle> kBrushNames[] = {
    {"round", BrushStyle::Round},       {"default", BrushStyle::Round},     {"square", BrushStyle::Square},
    {"hardround", BrushStyle::HardRound}, {"softround", BrushStyle::SoftRound}, {"soft_round", BrushStyle::SoftRound},
    {"spray", BrushStyle::Spray},       {"pencil", BrushStyle::Pencil},     {"calligraphy", BrushStyle::Calligraphy},
    {"oil", BrushStyle::Oil},           {"charcoal", BrushStyle::Charcoal}, {"leaf", BrushStyle::Leaf},
    {"rock", BrushStyle::Rock},         {"meadow", BrushStyle::Meadow},     {"watercolor", BrushStyle::Watercolor},
    {"marker", BrushStyle::Marker},     {"sketch", BrushStyle::Sketch},     {"hatch", BrushStyle::Hatch},
    {"glow", BrushStyle::Glow},         {"airbrush", BrushStyle::Airbrush}, {"crayon", BrushStyle::Crayon},
    {"wetpaint", BrushStyle::WetPaint}, {"wet_paint", BrushStyle::WetPaint}, {"pen", BrushStyle::InkPen},
    {"inkpen", BrushStyle::InkPen},     {"clouds", BrushStyle::Clouds},     {"dirt", BrushStyle::Dirt},
    {"tree", BrushStyle::Tree},         {"bristle", BrushStyle::Bristle},   {"mixer", BrushStyle::Mixer},
    {"blender", BrushStyle::Blender},
};

// A fresh brush with only the five script-controlled settings changed.
engine_api::BrushSettings fresh_brush(BrushStyle style, float size, float opacity, float hardness, float spacing) {
    engine_api::BrushSettings b;
    b.brush_type = brush_engine::brush_type_for_style(style);
    b.size = std::max(1.0f, size);
    b.opacity = opacity;
    b.hardness = hardness;
    b.spacing = spacing;
    return b;
}

float px(float normalised, std::uint32_t extent) { return normalised * static_cast<float>(extent); }

}  // namespace

BrushStyle brush_style_from_name(std::string_view name) {
    const std::string lower = text::to_lower(name);
    for (const auto& [n, style] : kBrushNames)
        if (n == lower) return style;
    return BrushStyle::Round;
}

std::optional<std::uint64_t> resolve_layer(const engine_api::Engine& engine, std::string_view reference) {
    std::string_view digits = reference;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::uint64_t index = 0;
    const bool numeric = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (numeric) {
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (ec == std::errc() && p == digits.data() + digits.size()) {
            const auto& layers = engine.document.layers;
            if (index < layers.size()) return layers[static_cast<std::size_t>(index)].id;
            return std::nullopt;
        }
    }
    for (const auto& info : engine.document.layer_infos())
        if (info.name == reference) return info.id;
    return std::nullopt;
}

void execute_script(engine_api::Engine& engine, std::span<const ScriptCommand> commands) {
    for (const auto& command : commands) {
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                const std::uint32_t w = engine.document.width;
                const std::uint32_t h = engine.document.height;
                if constexpr (std::is_same_v<T, CreateLayer>) {
                    engine.add_layer(c.name);
                } else if constexpr (std::is_same_v<T, DeleteLayer>) {
                    if (auto id = resolve_layer(engine, c.layer)) engine.delete_layer(*id);
                } else if constexpr (std::is_same_v<T, SelectLayer>) {
                    if (auto id = resolve_layer(engine, c.layer)) engine.set_active_layer(*id);
                } else if constexpr (std::is_same_v<T, RenameLayer>) {
                    if (auto id = resolve_layer(engine, c.layer)) engine.rename_layer(*id, c.new_name);
                } else if constexpr (std::is_same_v<T, SetLayerOpacity>) {
                    if (auto id = resolve_layer(engine, c.layer)) engine.set_layer_opacity(*id, c.opacity);
                } else if constexpr (std::is_same_v<T, SetBlendMode>) {
                    if (auto id = resolve_layer(engine, c.layer))
                        engine.set_layer_blend_mode(*id, blend_mode_from_script_name(c.mode));
                } else if constexpr (std::is_same_v<T, Stroke>) {
                    engine.set_brush_color(parse_hex_color(c.color));
                    engine.brush = fresh_brush(brush_style_from_name(c.brush), c.size, c.opacity, c.hardness, c.spacing);
                    std::vector<brush_engine::PressurePoint> pts;
                    pts.reserve(c.points.size());
                    for (const auto& p : c.points) pts.push_back({px(p.x, w), px(p.y, h), 1.0f});
                    engine.stroke_points(pts);
                } else if constexpr (std::is_same_v<T, SetBrush>) {
                    engine.brush = fresh_brush(c.style ? brush_style_from_name(*c.style) : BrushStyle::Round,
                                               c.size.value_or(10.0f), c.opacity.value_or(1.0f),
                                               c.hardness.value_or(0.8f), c.spacing.value_or(0.25f));
                } else if constexpr (std::is_same_v<T, SetColor>) {
                    engine.set_brush_color(parse_hex_color(c.color));
                } else if constexpr (std::is_same_v<T, FillRect>) {
                    engine.fill_rect(saturating_cast<std::uint32_t>(px(c.x1, w)), saturating_cast<std::uint32_t>(px(c.y1, h)),
                                     saturating_cast<std::uint32_t>(px(c.x2, w)), saturating_cast<std::uint32_t>(px(c.y2, h)),
                                     parse_hex_color(c.color));
                } else if constexpr (std::is_same_v<T, VectorTriangle>) {
                    protocol::shape::FreePath shape;
                    for (const auto& p : c.points) shape.pts.push_back({px(p.x, w), px(p.y, h)});
                    shape.closed = c.closed;
                    shape.stroke = c.stroke_width;
                    const auto stroke = protocol::unpack_color(parse_hex_color(c.stroke_color));
                    const auto fill = protocol::unpack_color(parse_hex_color(c.fill_color));
                    shape.color = {stroke[0], stroke[1], stroke[2], 255};
                    shape.fill_color = {fill[0], fill[1], fill[2], 255};
                    shape.fill = true;
                    shape.opacity = 1.0f;
                    shape.hardness = 0.8f;
                    engine.add_vector_shape(protocol::VectorShape(std::move(shape)));
                }
            },
            command);
    }
}

}  // namespace mesk::script::executor
