#pragma once
// A colour-mode conversion in steps, for a document converted off the
// window's thread: the job is made on the window's thread (every unlocked
// raster layer, the parameters and a copy of the selection), run on any
// thread while the document takes no edits (it reads the layers' pixels in
// place), and its layers are put in on the window's thread as one history
// entry that also restores mode, depth and palette.
// Engine::convert_color_mode runs the three steps at once.

#include "mesk/engine_api/engine.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mesk::engine_api {

struct ColorModeJob {
    struct LayerPart {
        std::size_t index = 0;
        std::uint64_t id = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::span<const std::uint8_t> pixels;
    };
    document::ColorMode target = document::ColorMode::Rgb;
    nlohmann::json params;
    std::vector<LayerPart> layers;
    std::optional<PixelBytes> mask;
};

struct ConvertedLayers {
    // In the order of the job's layers; a layer left as it was has no pixels.
    std::vector<std::optional<PixelBytes>> pixels;
    document::Palette palette;
};

// The job, or "No editable raster layers to convert".
std::expected<ColorModeJob, std::string> color_mode_job(const Engine& engine, document::ColorMode target,
                                                        const ColorModeOptions& options);
// The converted layers, or the first filter's error. Stopped on request
// (mesk::progress), it answers with progress::kStoppedText.
std::expected<ConvertedLayers, std::string> run_color_mode_job(const ColorModeJob& job);
// Puts the layers in and records the conversion; whether any pixel changed.
// Nothing is done when a layer is no longer where the job found it.
bool commit_color_mode_job(Engine& engine, const ColorModeJob& job, ConvertedLayers converted);

// How many pixels the job converts.
std::uint64_t color_mode_job_pixels(const ColorModeJob& job);

}  // namespace mesk::engine_api
