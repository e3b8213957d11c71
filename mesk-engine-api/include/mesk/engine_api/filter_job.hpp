#pragma once
// Filtering the active layer in steps, for a filter that runs off the
// window's thread: the job is made on the window's thread (the layer's
// place, the parameters and a copy of the selection), run on any thread
// while the document takes no edits (it reads the layer's pixels in place),
// and its pixels are put in on the window's thread with one "Filter: {id}"
// entry. The two forms of Engine are kept: the plain one
// (apply_filter_to_active_layer) and the checked one
// (try_apply_filter_to_active_layer), whose checks and answers a job made
// `checked` keeps.

#include "mesk/engine_api/engine.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mesk::engine_api {

struct FilterJob {
    std::string id;
    std::shared_ptr<const nlohmann::json> params;
    std::size_t index = 0;
    std::uint64_t layer_id = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The layer's pixels, read in place while the document takes no edits.
    std::span<const std::uint8_t> pixels;
    std::optional<PixelBytes> mask;
    bool checked = false;
};

// The job, or the checked form's refusal ("No active layer", a layer that
// is no raster or is locked).
std::expected<FilterJob, std::string> active_layer_filter_job(const Engine& engine, std::string_view id,
                                                              const nlohmann::json& params, bool checked = false);
// The filtered pixels; nothing when a checked filter changed nothing; the
// checked filter's refusal.
std::expected<std::optional<PixelBytes>, std::string> run_filter_job(const FilterJob& job);
// Puts the pixels in place of the layer's as one step; nothing when the
// layer is no longer where the job found it.
void commit_filter_job(Engine& engine, const FilterJob& job, PixelBytes filtered);

}  // namespace mesk::engine_api
