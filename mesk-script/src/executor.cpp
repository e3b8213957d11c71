#include "mesk/script/executor.hpp"

#include "mesk/document/commands.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/script/blend_mode_name.hpp"
#include "mesk/script/color.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/progress.hpp"
#include "mesk/support/text.hpp"
#include "mesk/vector/draw_meter.hpp"
#include "mesk/vector/rasterize.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include <charconv>
#include <chrono>
#include <ctime>
#include <utility>

namespace mesk::script::executor {

using brush_engine::BrushStyle;

namespace {

// Processor time spent by the calling thread: what the script itself used,
// whatever else the machine is doing.
std::chrono::milliseconds thread_cpu_time() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(now.tv_sec) +
                                                                 std::chrono::nanoseconds(now.tv_nsec));
}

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

// Whether the layer at this index takes no paint from a script: it is locked
// or hidden (its paint could not be seen), or a group around it is.
bool closed_to_paint(const document::Document& doc, std::size_t index) {
    const protocol::Layer& layer = doc.layers[index];
    if (layer.locked || !layer.visible) return true;
    std::optional<std::uint64_t> parent = layer.parent_id;
    // Bounded by the list's length, so a parent loop in a damaged file ends.
    for (std::size_t step = 0; parent && step < doc.layers.size(); ++step) {
        const auto it = std::ranges::find(doc.layers, *parent, &protocol::Layer::id);
        if (it == doc.layers.end()) return false;
        if (it->locked || !it->visible) return true;
        parent = it->parent_id;
    }
    return false;
}

}  // namespace

namespace {

std::optional<BrushStyle> find_brush(std::string_view name) {
    const std::string lower = text::to_lower(name);
    for (const auto& [n, style] : kBrushNames)
        if (n == lower) return style;
    return std::nullopt;
}

// A layer's name, opacity or blend mode set as one history step, as the
// Layers panel sets it: the run keeps it and its undo gives the old value back.
template <class Set>
void set_layer_property(engine_api::Engine& engine, std::uint64_t id, std::string label, Set set) {
    auto& doc = engine.document;
    const auto it = std::ranges::find(doc.layers, id, &protocol::Layer::id);
    if (it == doc.layers.end()) return;
    const auto index = static_cast<std::size_t>(it - doc.layers.begin());
    auto before = document::LayerProperties::of(*it);
    set();
    doc.record_layer_properties(index, std::move(before), std::move(label), false);
}

}  // namespace

BrushStyle brush_style_from_name(std::string_view name) { return find_brush(name).value_or(BrushStyle::Round); }

bool is_script_brush_name(std::string_view name) { return find_brush(name).has_value(); }

std::optional<std::uint64_t> resolve_layer(const engine_api::Engine& engine, std::string_view reference) {
    if (reference == kActiveLayer) return engine.document.active_layer_id();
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
    for (const auto& l : engine.document.layers)
        if (l.name == reference) return l.id;
    return std::nullopt;
}

namespace {

std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) { return b > ~std::uint64_t{0} - a ? ~std::uint64_t{0} : a + b; }
std::uint64_t mul_sat(std::uint64_t a, std::uint64_t b) { return checked_mul(a, b).value_or(~std::uint64_t{0}); }

// What one dab of a style costs: a start, each canvas pixel it covers, and for
// the styles that draw along their whole extent (hatching lines, the
// watercolour's rim) each unit of its size, on the canvas or not. Measured per
// style and rounded up; the scattering styles set out many small marks a dab.
struct DabCost {
    std::uint64_t start, per_pixel, per_size;
};

DabCost dab_cost(BrushStyle style) {
    switch (style) {
        case BrushStyle::Leaf:
        case BrushStyle::Meadow: return {1 << 17, 256, 0};
        case BrushStyle::Dirt: return {1 << 15, 256, 0};
        case BrushStyle::Tree: return {1 << 15, 64, 0};
        case BrushStyle::Clouds: return {1 << 12, 128, 0};
        case BrushStyle::Spray: return {1 << 14, 16, 0};
        case BrushStyle::Hatch: return {1 << 12, 64, 256};
        case BrushStyle::Watercolor: return {1 << 12, 64, 16};
        default: return {1 << 10, 48, 0};
    }
}

// A stroke copies the layer for its undo entry, clears its coverage and
// compares the layer before and after: passes over the whole canvas.
constexpr std::uint64_t kStrokeCanvasWork = 8;

// The dabs of a stroke through the points, placed as the brush engine places
// them (one per step of spacing x size, at least one per segment), each costing
// what its style costs for its size.
std::uint64_t stroke_work(const std::vector<brush_engine::PressurePoint>& pts, const engine_api::BrushSettings& b,
                          BrushStyle style, std::uint64_t canvas) {
    const double step = std::max(static_cast<double>(std::clamp(b.spacing, 0.01f, 5.0f)) * b.size, 0.1);
    double dabs = 1.0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const double len = std::hypot(double{pts[i].x} - pts[i - 1].x, double{pts[i].y} - pts[i - 1].y);
        dabs += std::isfinite(len) ? std::max(std::ceil(len / step), 1.0) : 1e18;
    }
    const double side = std::isfinite(b.size) ? static_cast<double>(b.size) + 2.0 : 1e18;
    const std::uint64_t area = std::min<std::uint64_t>(saturating_cast<std::uint64_t>(side * side), canvas);
    const DabCost cost = dab_cost(style);
    const std::uint64_t dab = add_sat(add_sat(cost.start, mul_sat(cost.per_pixel, area)),
                                      mul_sat(cost.per_size, saturating_cast<std::uint64_t>(side)));
    return add_sat(mul_sat(kStrokeCanvasWork, canvas), mul_sat(saturating_cast<std::uint64_t>(dabs), dab));
}

// The pixels a new shape's drawing visits, weighed without drawing it.
std::uint64_t shape_work(const protocol::VectorShape& shape, std::uint32_t w, std::uint32_t h) {
    protocol::Layer probe;
    probe.width = w;
    probe.height = h;
    vector::DrawMeter weigh(true);
    vector::render_vector_shapes(probe, shape);
    return weigh.visits();
}

// A path as the pointer lays it by hand: points at most `step` pixels
// apart. The brushes that paint from the pointer's track (oil, wet paint,
// the mixer, bristles, hatching) lay little more than a mark at each point
// they are given, so a long segment of a script would come out as its two
// ends; the stamped tips lay their dabs along the path either way.
std::vector<brush_engine::PressurePoint> along_path(std::vector<brush_engine::PressurePoint> pts, float step) {
    if (pts.size() < 2 || !std::isfinite(step) || step <= 0.0f) return pts;
    constexpr float kMostPerSegment = 65536.0f;
    std::vector<brush_engine::PressurePoint> out;
    out.reserve(pts.size());
    out.push_back(pts[0]);
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const auto& a = pts[i - 1];
        const auto& b = pts[i];
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        if (std::isfinite(len) && len > step) {
            const float n = std::min(std::ceil(len / step), kMostPerSegment);
            for (float k = 1.0f; k < n; k += 1.0f) {
                const float t = k / n;
                out.push_back(
                    {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.pressure + (b.pressure - a.pressure) * t});
            }
        }
        out.push_back(b);
    }
    return out;
}

// How far apart the points of a path are laid: about as far as the
// pointer moves between two events by hand, or a dab step of a large brush.
constexpr float kPathStep = 4.0f;

// "10 seconds", "1 second", "250 milliseconds".
std::string duration_text(std::chrono::milliseconds time) {
    const auto ms = time.count();
    if (ms >= 1000 && ms % 1000 == 0) return fmt::format("{} second{}", ms / 1000, ms == 1000 ? "" : "s");
    return fmt::format("{} millisecond{}", ms, ms == 1 ? "" : "s");
}

constexpr std::uint64_t kShapeCopyWork = 64;  // a shape copied into the undo history
// A new layer and its undo copy are two fresh canvases; a change of the layer
// list, or finding a layer by name, walks the list (its ids, its tiles, a free
// id) once or more, at this much for each layer there.
constexpr std::uint64_t kNewLayerCanvasWork = 16;
constexpr std::uint64_t kLayerListWork = 256;

class Run {
public:
    Run(engine_api::Engine& engine, const RunLimits& limits) : engine_(engine), limits_(limits) {}

    std::expected<void, std::string> command(const ScriptCommand& command);

private:
    std::expected<void, std::string> add_layer(const std::string& name) {
        const std::uint32_t w = engine_.document.width;
        const std::uint32_t h = engine_.document.height;
        const std::uint64_t canvas = static_cast<std::uint64_t>(w) * h;
        const std::uint64_t layers = engine_.document.layers.size() + 1;
        if (layers > limits_.max_layers)
            return std::unexpected(fmt::format(
                "the script stopped: a new layer would pass the {} layers a script may build", limits_.max_layers));
        // The layers there, and this run's new ones a second time for the
        // copies their undo steps keep.
        memory::Budget budget(limits_.picture_budget);
        const std::uint64_t copies = layers_added_ + 1;
        const auto room = budget.charge(mul_sat(layers + copies, mul_sat(canvas, 4)),
                                        fmt::format("{} layers of {} × {} pixels with {} undo {}", layers, w, h, copies,
                                                    copies == 1 ? "copy" : "copies"));
        if (!room) return std::unexpected("the script stopped: " + room.error());
        if (auto ok = spend_on_layers(mul_sat(kNewLayerCanvasWork, canvas), "a new layer"); !ok) return ok;
        engine_.add_layer(name);
        ++layers_added_;
        return {};
    }

    // Paint goes on a pixel layer. Over a layer that keeps no paint (the
    // vector layer a triangle made, a text layer, a group or an adjustment),
    // a locked or hidden one, or one in a locked or hidden group, it goes on
    // a new layer on top, as the later lines of a script draw over the
    // earlier ones.
    std::expected<void, std::string> paintable_layer() {
        const auto& doc = engine_.document;
        if (doc.active_layer < doc.layers.size()) {
            const protocol::Layer& l = doc.layers[doc.active_layer];
            if (l.data.is_raster() && l.layer_type == protocol::LayerType::Raster && !l.adjustment &&
                !closed_to_paint(doc, doc.active_layer))
                return {};
        }
        return add_layer(fmt::format("Layer {}", doc.layers.size() + 1));
    }

    std::expected<void, std::string> spend(std::uint64_t work, std::string_view what) {
        if (work > limits_.max_work - std::min(spent_, limits_.max_work))
            return std::unexpected(fmt::format("the script stopped: {} would pass the {} pixel visits a script may take",
                                               what, limits_.max_work));
        spent_ += work;
        return {};
    }

    // Finding or changing a layer walks the whole list.
    std::expected<void, std::string> spend_on_layers(std::uint64_t work, std::string_view what) {
        return spend(add_sat(work, mul_sat(kLayerListWork, engine_.document.layers.size())), what);
    }

    engine_api::Engine& engine_;
    const RunLimits& limits_;
    std::uint64_t spent_ = 0;
    std::uint64_t layers_added_ = 0;
};

std::expected<void, std::string> Run::command(const ScriptCommand& command) {
    auto& engine = engine_;
    const std::uint32_t w = engine.document.width;
    const std::uint32_t h = engine.document.height;
    const std::uint64_t canvas = static_cast<std::uint64_t>(w) * h;
    return std::visit(
        [&](const auto& c) -> std::expected<void, std::string> {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, CreateLayer>) {
                return add_layer(c.name);
            } else if constexpr (std::is_same_v<T, DeleteLayer>) {
                if (auto ok = spend_on_layers(canvas, "deleting a layer"); !ok) return ok;
                if (auto id = resolve_layer(engine, c.layer)) engine.delete_layer(*id);
            } else if constexpr (std::is_same_v<T, SelectLayer>) {
                if (auto ok = spend_on_layers(0, "selecting a layer"); !ok) return ok;
                // Drawing on regardless would put the paint meant for that
                // layer on whichever one happens to be active.
                const auto id = resolve_layer(engine, c.layer);
                if (!id) {
                    const std::string missing = fmt::format("no layer named '{}'", c.layer);
                    if (c.line == 0) return std::unexpected("the script stopped: " + missing);
                    return std::unexpected(fmt::format("Line {}: {}", c.line, missing));
                }
                engine.set_active_layer(*id);
            } else if constexpr (std::is_same_v<T, RenameLayer>) {
                if (auto ok = spend_on_layers(0, "renaming a layer"); !ok) return ok;
                if (auto id = resolve_layer(engine, c.layer))
                    set_layer_property(engine, *id, "Rename Layer", [&] { engine.rename_layer(*id, c.new_name); });
            } else if constexpr (std::is_same_v<T, SetLayerOpacity>) {
                if (auto ok = spend_on_layers(0, "a layer's opacity"); !ok) return ok;
                if (auto id = resolve_layer(engine, c.layer))
                    set_layer_property(engine, *id, "Layer Opacity", [&] { engine.set_layer_opacity(*id, c.opacity); });
            } else if constexpr (std::is_same_v<T, SetBlendMode>) {
                if (auto ok = spend_on_layers(0, "a layer's blend mode"); !ok) return ok;
                if (auto id = resolve_layer(engine, c.layer))
                    set_layer_property(engine, *id, "Blend Mode", [&] {
                        engine.set_layer_blend_mode(*id, blend_mode_from_script_name(c.mode));
                    });
            } else if constexpr (std::is_same_v<T, Stroke>) {
                const BrushStyle style = brush_style_from_name(c.brush);
                // The colour's own alpha limits the paint as the opacity does:
                // a half-transparent colour paints a half-transparent stroke
                // instead of building up where the dabs overlap.
                const std::uint32_t colour = parse_hex_color(c.color);
                const float alpha = static_cast<float>(colour >> 24) / 255.0f;
                const auto brush = fresh_brush(style, c.size, c.opacity * alpha, c.hardness, c.spacing);
                std::vector<brush_engine::PressurePoint> pts;
                pts.reserve(c.points.size());
                for (const auto& p : c.points) pts.push_back({px(p.x, w), px(p.y, h), 1.0f});
                // Scattered dots: nothing is laid between them. The brush hops
                // from dot to dot at pressure 0, which lays no paint, so the
                // styles that draw one continuous path (bristles, wet paint)
                // and the stamped tips, whose steps are at most five sizes
                // apart, leave the gaps clear.
                std::vector<std::vector<brush_engine::PressurePoint>> strokes(1);
                if (c.spacing >= kDotSpacing && pts.size() > 1) {
                    for (const auto& p : pts)
                        strokes.back().insert(strokes.back().end(),
                                              {{p.x, p.y, 0.0f}, {p.x + 0.01f, p.y, 1.0f}, {p.x + 0.02f, p.y, 0.0f}});
                } else {
                    strokes.back() = std::move(pts);
                }
                const bool dots = c.spacing >= kDotSpacing;
                const float step = std::max(kPathStep, std::clamp(brush.spacing, 0.01f, 5.0f) * brush.size);
                for (const auto& stroke : strokes) {
                    if (auto ok = spend(stroke_work(stroke, brush, style, canvas), "a stroke"); !ok) return ok;
                    if (!stroke.empty())
                        if (auto ok = paintable_layer(); !ok) return ok;
                    engine.set_brush_color(colour | 0xFF000000u);
                    engine.brush = brush;
                    if (dots) engine.stroke_points(stroke);
                    else engine.stroke_points(along_path(stroke, step));
                }
                engine.set_brush_color(colour);
            } else if constexpr (std::is_same_v<T, SetBrush>) {
                engine.brush = fresh_brush(c.style ? brush_style_from_name(*c.style) : BrushStyle::Round,
                                           c.size.value_or(10.0f), c.opacity.value_or(1.0f),
                                           c.hardness.value_or(0.8f), c.spacing.value_or(0.25f));
            } else if constexpr (std::is_same_v<T, SetColor>) {
                engine.set_brush_color(parse_hex_color(c.color));
            } else if constexpr (std::is_same_v<T, FillRect>) {
                if (auto ok = spend(2 * canvas, "a filled rectangle"); !ok) return ok;
                if (auto ok = paintable_layer(); !ok) return ok;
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
                // Adding a shape copies the layer's shapes into the undo
                // history, and the layer is drawn again with the new one.
                std::uint64_t work = shape_work(protocol::VectorShape(shape), w, h);
                const auto& layers = engine.document.layers;
                if (engine.document.active_layer < layers.size())
                    if (const auto* shapes = layers[engine.document.active_layer].data.shapes())
                        work = add_sat(work, mul_sat(shapes->size(), kShapeCopyWork));
                if (auto ok = spend(work, "a vector shape"); !ok) return ok;
                // A locked or hidden vector layer keeps its shapes as they are.
                const auto& doc = engine.document;
                if (doc.active_layer < doc.layers.size() && closed_to_paint(doc, doc.active_layer))
                    engine.add_vector_shape_in_new_layer(protocol::VectorShape(std::move(shape)));
                else engine.add_vector_shape(protocol::VectorShape(std::move(shape)));
            }
            return {};
        },
        command);
}

}  // namespace

std::expected<void, std::string> execute_script(engine_api::Engine& engine, std::span<const ScriptCommand> commands,
                                                const RunLimits& limits) {
    Run run(engine, limits);
    const auto started = thread_cpu_time();
    const progress::Handle watch = progress::here();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const ScriptCommand& command = commands[i];
        if (watch.stop_requested()) return std::unexpected(std::string(progress::kStoppedText));
        if (thread_cpu_time() - started >= limits.max_time)
            return std::unexpected(fmt::format("the script stopped: it ran past the {} a script may take",
                                               duration_text(limits.max_time)));
        watch.report(i, commands.size());
        try {
            if (auto ok = run.command(command); !ok) return ok;
        } catch (const std::bad_alloc&) {
            return std::unexpected(std::string("the script stopped: there is not enough memory for its next command"));
        } catch (const std::length_error&) {
            return std::unexpected(std::string("the script stopped: there is not enough memory for its next command"));
        }
    }
    return {};
}

}  // namespace mesk::script::executor
