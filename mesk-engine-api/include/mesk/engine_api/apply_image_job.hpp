#pragma once
// Apply Image in steps, for a large layer blended off the window's thread:
// the job is made (and every check made) on the window's thread, run on any
// thread while the document takes no edits (it reads both layers' pixels in
// place), and its result is put in on the window's thread as one "Apply
// Image" entry. Engine::apply_image runs the three steps at once.

#include "mesk/engine_api/engine.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

namespace mesk::engine_api {

struct ApplyImageJob {
    std::size_t target_index = 0;
    std::uint64_t target_id = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> source;
    std::span<const std::uint8_t> target;
    std::optional<PixelBytes> mask;
    std::uint8_t channel = 0;
    std::uint8_t blend_mode = 0;
    float opacity = 1.0f;
    bool invert = false;
};

struct AppliedImage {
    PixelBytes pixels;
    Rect bounds;  // what changed, ends exclusive
};

// The job, or the text of the refusal (a bad opacity, a missing or non-raster
// layer, a locked target, sizes that differ).
std::expected<ApplyImageJob, std::string> apply_image_job(const Engine& engine, std::uint64_t source_id,
                                                          std::uint8_t channel, std::uint8_t blend_mode,
                                                          float opacity, bool invert);
// The blended target; nothing when no pixel changes or the work was stopped
// (mesk::progress).
std::optional<AppliedImage> run_apply_image_job(const ApplyImageJob& job);
// Puts the pixels in place of the target's as one step; false when the
// target is no longer where the job found it.
bool commit_apply_image_job(Engine& engine, const ApplyImageJob& job, AppliedImage applied);

}  // namespace mesk::engine_api
