// Brush previews: a stroke painted into an engine of its own.
#include "mesk/engine_api/engine.hpp"
#include "mesk/engine_api/paint_dabs.hpp"

#include <algorithm>

namespace mesk::engine_api {

// Replays the points through stroke_points on a fresh one-layer engine, so the preview is painted
// by the engine's own stroke code and leaves open documents alone.
std::vector<std::uint8_t> render_brush_preview(std::uint32_t width, std::uint32_t height, const BrushSettings& settings,
                                               std::uint32_t color, std::span<const DabPoint> points) {
    auto engine = Engine::create("Untitled", width, height, true);
    if (!engine) return {};
    engine->set_active_layer(engine->add_layer("Preview"));
    engine->brush = settings;
    // Raised on the engine's copy; a size of 0.3 previews as 1 and the caller's settings keep
    // their value.
    engine->brush.size = std::max(engine->brush.size, 1.0f);
    engine->set_brush_color(color);
    engine->set_erase(false);
    std::vector<brush_engine::PressurePoint> pts;
    pts.reserve(points.size());
    for (const auto& p : points) pts.push_back({p.x, p.y, p.pressure});
    engine->stroke_points(pts);
    const Bytes composite = engine->get_composite_pixels();
    return {composite.begin(), composite.end()};
}

}  // namespace mesk::engine_api
