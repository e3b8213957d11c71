#pragma once
// A seed fill of the active layer in two halves: the job reads the layer and
// the selection in place and works out what the fill changes without changing
// anything, so it may run off the window's thread while the document takes
// no edits; the plan it gives is then put in as one history step.

#include <cstdint>
#include <optional>
#include <span>

#include "mesk/brush_engine/canvas.hpp"
#include "mesk/engine_api/raster_ops.hpp"

namespace mesk::engine_api {

class Engine;

struct FillJob {
    std::uint64_t layer_id = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The layer's pixels and the selection, read in place.
    std::span<const std::uint8_t> pixels;
    brush_engine::Selection mask;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t color = 0;
    std::uint8_t tolerance = 0;
    bool contiguous = true;
};

// The job of a fill from (x, y); none without an active layer or on a
// locked one.
std::optional<FillJob> active_fill_job(const Engine& engine, std::int32_t x, std::int32_t y, std::uint32_t color,
                                       std::uint8_t tolerance, bool contiguous);
// What the fill changes; nothing when it changes nothing.
std::optional<FillPlan> run_fill_job(const FillJob& job);
// Puts the plan in on the layer `layer_id` as one "Flood Fill" entry; false
// (and nothing changed) when that layer is gone, locked or the plan does not
// fit it.
bool apply_fill_plan(Engine& engine, std::uint64_t layer_id, FillPlan plan);

}  // namespace mesk::engine_api
