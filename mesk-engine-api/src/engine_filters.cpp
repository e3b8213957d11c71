// The engine's bridges to the filters: filtering the active layer with or
// without history, and the colour-mode conversion of the whole document.

#include "mesk/engine_api/engine.hpp"
#include "mesk/engine_api/color_mode_job.hpp"
#include "mesk/engine_api/filter_job.hpp"
#include "engine_internals.hpp"

#include "mesk/filter/color_mode.hpp"
#include "mesk/filter/filter.hpp"
#include "mesk/filter/selection_blend.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/progress.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace mesk::engine_api {

namespace {

using protocol::Layer;
using protocol::LayerType;

// A throw-away layer holding a copy of the caller's pixels.
Layer filter_layer(Bytes pixels, std::uint32_t width, std::uint32_t height) {
    // Pixels come in by value, so a caller may hand over a temporary by move or pass its own
    // buffer and keep it. Fields other than size and pixels keep their defaults, so a filter run
    // on this layer sees no id, lock or style of the real one.
    Layer layer;
    layer.width = width;
    layer.height = height;
    layer.pixels = std::move(pixels);
    return layer;
}

// The shorter buffer sets the length and the target is never resized: a 400-byte result going into
// 300 bytes fills those 300 and drops the rest, and an empty one writes nothing.
void copy_back(const Bytes& from, Bytes& to) {
    std::memcpy(to.data(), from.data(), std::min(from.size(), to.size()));
}

// Puts back the pixels outside the selection and fades a feathered edge; a
// mask that does not fit the layer is ignored, so the whole layer stays
// filtered.
void restore_unselected(Layer& layer, const Bytes& before, const std::optional<Bytes>& mask) {
    // The product is taken in 64 bits because 70000 × 70000 no longer fits in 32. The mask has one
    // byte per pixel and must match exactly, while the pixel buffers need at least four bytes per
    // pixel: a 100 × 50 layer takes a 5000-byte mask and 20000 bytes of pixels.
    if (!mask || layer.height == 0) return;
    const std::uint64_t count = std::uint64_t{layer.width} * layer.height;
    if (mask->size() != count || before.size() < count * 4 || layer.pixels.size() < count * 4) return;
    filter::blend_by_selection(layer.pixels, before, *mask);
}

}  // namespace

// Filters a copy and writes it back over the caller's buffer. No outcome is reported: the copy
// goes back whatever the filter did. The selection plays no part here, so callers that honour one
// keep the old pixels and call restore_unselected afterwards.
void run_filter_on_pixels(std::string_view id, const nlohmann::json& params, Bytes& pixels, std::uint32_t width,
                          std::uint32_t height) {
    Layer layer = filter_layer(pixels, width, height);
    filter::apply_filter_or_log(layer, id, params);
    copy_back(layer.pixels, pixels);
}

// The reporting counterpart of run_filter_on_pixels: the mask goes to the filter itself, and the
// result has three outcomes: an error, false for nothing changed, and true for new pixels in the
// buffer.
std::expected<bool, std::string> run_filter_on_pixels_masked(std::string_view id, const nlohmann::json& params,
                                                             Bytes& pixels, std::uint32_t width,
                                                             std::uint32_t height,
                                                             std::optional<std::span<const std::uint8_t>> mask) {
    // Four bytes per pixel, exactly: 3 × 2 pixels need 24 bytes. Widening the first factor keeps
    // the whole product in 64 bits.
    if (pixels.size() != std::uint64_t{width} * height * 4)
        return std::unexpected(std::string("Layer pixel buffer does not match its dimensions"));
    Layer layer = filter_layer(pixels, width, height);
    auto r = filter::apply_filter(layer, id, params, mask);
    // The caller's buffer is written only on true, so after an error or false it still holds the
    // old pixels, and the caller needs no restoring step.
    if (r && *r) copy_back(layer.pixels, pixels);
    return r;
}

// Does nothing when no layer is active, and records its step whether or not the filter changed a
// pixel. try_apply_filter_to_active_layer is the variant that refuses with a reason and skips the
// step when nothing changed.
void Engine::apply_filter_to_active_layer(std::string_view id, const nlohmann::json& params) {
    const std::optional<Bytes> mask = document.selection_mask;
    if (document.active_layer >= document.layers.size()) return;
    const std::size_t index = document.active_layer;
    Layer& layer = document.layers[index];
    // This copy serves twice: restore_unselected reads it to bring back the unselected pixels,
    // then the undo step takes it over. The blend must therefore come before the move into
    // record_pixel_edit.
    Bytes before = layer.pixels;
    run_filter_on_pixels(id, params, layer.pixels, layer.width, layer.height);
    restore_unselected(layer, before, mask);
    EngineInternals::mark_pixels_replaced(*this, layer);
    document.record_pixel_edit(index, std::move(before), std::nullopt, fmt::format("Filter: {}", id));
    document.modified = true;
    document.composite_dirty = true;
}

// Refusals come from the cheapest check on: active layer, type, lock, then memory. An error or
// false leaves the layer's pixels and the history without a new step.
std::expected<bool, std::string> Engine::try_apply_filter_to_active_layer(std::string_view id,
                                                                          const nlohmann::json& params) {
    if (document.active_layer >= document.layers.size()) return std::unexpected(std::string("No active layer"));
    const std::size_t index = document.active_layer;
    Layer& layer = document.layers[index];
    if (layer.layer_type != LayerType::Raster)
        return std::unexpected(std::string("The active layer is not an editable raster layer"));
    if (layer.locked) return std::unexpected(std::string("The active layer is locked"));
    // The step keeps the pixels from before, and the filter makes its result
    // beside the layer.
    if (auto room = make_room(2 * std::uint64_t{layer.pixels.size()},
                              fmt::format("The filter's copies of {} × {} pixels", layer.width, layer.height));
        !room)
        return std::unexpected(std::move(room.error()));
    const std::optional<Bytes> mask = document.selection_mask;
    // Copied only once make_room has agreed. For a 1000 × 1000 layer of 4,000,000 bytes, the
    // request above is for 8,000,000.
    Bytes before = layer.pixels;
    std::optional<std::span<const std::uint8_t>> view;
    if (mask) view = std::span<const std::uint8_t>(*mask);
    auto r = run_filter_on_pixels_masked(id, params, layer.pixels, layer.width, layer.height, view);
    // Passes on both the error and the plain false; the copy in before is dropped and the layer is
    // not invalidated.
    if (!r || !*r) return r;
    document.record_pixel_edit(index, std::move(before), std::nullopt, fmt::format("Filter: {}", id));
    invalidate_layer(index);
    return true;
}

// First of three steps: this gathers what the filter needs, run_filter_job computes from the job
// alone, and commit_filter_job puts the result into the document. With checked false, having no
// active layer is the only refusal; with it true, the layer must also be raster and unlocked.
std::expected<FilterJob, std::string> active_layer_filter_job(const Engine& engine, std::string_view id,
                                                              const nlohmann::json& params, bool checked) {
    const auto& document = engine.document;
    if (document.active_layer >= document.layers.size()) return std::unexpected(std::string("No active layer"));
    const Layer& layer = document.layers[document.active_layer];
    if (checked && layer.layer_type != LayerType::Raster)
        return std::unexpected(std::string("The active layer is not an editable raster layer"));
    if (checked && layer.locked) return std::unexpected(std::string("The active layer is locked"));
    FilterJob job;
    job.id = std::string(id);
    // Held through a shared pointer to const, so copies of the job share one parameter object that
    // none of them can alter.
    job.params = std::make_shared<const nlohmann::json>(params);
    // Index and id are both kept: the commit finds the layer by index and uses the id to confirm
    // that the same layer still sits there.
    job.index = document.active_layer;
    job.layer_id = layer.id;
    job.width = layer.width;
    job.height = layer.height;
    job.pixels = layer.pixels;
    if (document.selection_mask) job.mask = Bytes(document.selection_mask->begin(), document.selection_mask->end());
    job.checked = checked;
    return job;
}

// Takes no engine and touches no document. An empty optional means that nothing changed, which
// only a checked job reports; an unchecked one hands back pixels even if the filter left them
// alone.
std::expected<std::optional<PixelBytes>, std::string> run_filter_job(const FilterJob& job) {
    const std::uint64_t count = std::uint64_t{job.width} * job.height;
    if (job.checked && job.pixels.size() != count * 4)
        return std::unexpected(std::string("Layer pixel buffer does not match its dimensions"));
    Layer layer;
    layer.width = job.width;
    layer.height = job.height;
    // The filter works on a second buffer because the job is const and its pixels are needed again
    // as the "before" side of the selection blend.
    layer.pixels.assign(job.pixels.begin(), job.pixels.end());
    if (job.checked) {
        std::optional<std::span<const std::uint8_t>> mask;
        if (job.mask) mask = std::span<const std::uint8_t>(*job.mask);
        auto changed = filter::apply_filter(layer, job.id, *job.params, mask);
        if (!changed) return std::unexpected(std::move(changed.error()));
        if (!*changed) return std::optional<PixelBytes>{};
        return std::optional<PixelBytes>(std::move(layer.pixels));
    }
    filter::apply_filter_or_log(layer, job.id, *job.params);
    // The same conditions as in restore_unselected, with the job's own pixels as the earlier
    // state. If they do not hold, the whole layer stays filtered.
    if (job.mask && job.height != 0 && job.mask->size() == count && job.pixels.size() >= count * 4 &&
        layer.pixels.size() >= count * 4)
        filter::blend_by_selection(layer.pixels, job.pixels, *job.mask);
    return std::optional<PixelBytes>(std::move(layer.pixels));
}

// The document may have changed since the job was made. If the index is out of range, another
// layer now sits there, or the buffer size differs, the result is dropped silently and nothing is
// recorded.
void commit_filter_job(Engine& engine, const FilterJob& job, PixelBytes filtered) {
    auto& document = engine.document;
    if (job.index >= document.layers.size()) return;
    Layer& layer = document.layers[job.index];
    if (layer.id != job.layer_id || filtered.size() != layer.pixels.size()) return;
    // The swap hands the old buffer to the undo step without copying it. It comes from the live
    // layer, not from the job, so undo returns to what the layer held at the moment of the commit.
    Bytes before = std::exchange(layer.pixels, std::move(filtered));
    // Each kind of job ends as its direct counterpart does: checked like
    // try_apply_filter_to_active_layer, unchecked like apply_filter_to_active_layer.
    if (job.checked) {
        document.record_pixel_edit(job.index, std::move(before), std::nullopt, fmt::format("Filter: {}", job.id));
        engine.invalidate_layer(job.index);
        return;
    }
    EngineInternals::mark_pixels_replaced(engine, layer);
    document.record_pixel_edit(job.index, std::move(before), std::nullopt, fmt::format("Filter: {}", job.id));
    document.modified = true;
    document.composite_dirty = true;
}

// Runs as apply_filter_to_active_layer does, but records no step and leaves document.modified as
// it was. The old pixels live only until the selection blend is done.
void Engine::apply_filter_without_history(std::string_view id, const nlohmann::json& params) {
    const std::optional<Bytes> mask = document.selection_mask;
    if (document.active_layer >= document.layers.size()) return;
    Layer& layer = document.layers[document.active_layer];
    const Bytes before = layer.pixels;
    run_filter_on_pixels(id, params, layer.pixels, layer.width, layer.height);
    restore_unselected(layer, before, mask);
    EngineInternals::mark_pixels_replaced(*this, layer);
    document.composite_dirty = true;
}

// Collects the unlocked raster layers, each with its index and id for the later commit. Other
// layers are passed over, and a document with none to convert is refused, whatever the target.
std::expected<ColorModeJob, std::string> color_mode_job(const Engine& engine, document::ColorMode target,
                                                        const ColorModeOptions& options) {
    using document::ColorMode;
    const auto& document = engine.document;
    ColorModeJob job;
    job.target = target;
    for (std::size_t i = 0; i < document.layers.size(); ++i) {
        const Layer& layer = document.layers[i];
        if (layer.layer_type == LayerType::Raster && !layer.locked)
            job.layers.push_back({i, layer.id, layer.width, layer.height, layer.pixels});
    }
    if (job.layers.empty()) return std::unexpected(std::string("No editable raster layers to convert"));
    job.params = nlohmann::json::object();
    if (target == ColorMode::Indexed) {
        // Asking for 1 colour gives 2, and asking for 1000 gives 256. Targets other than Indexed
        // and Bitmap leave the parameters an empty object.
        job.params["colors"] = std::clamp<std::uint32_t>(options.colors, 2, 256);
        job.params["palette"] = options.palette;
        job.params["dither"] = options.dither;
    } else if (target == ColorMode::Bitmap) {
        job.params["threshold"] = std::uint32_t{options.threshold};
    }
    job.mask = document.selection_mask;
    return job;
}

// Summed in 64 bits: layers of 100 × 50 and 200 × 100 give 5000 + 20000 = 25000.
// run_color_mode_job divides its progress by this.
std::uint64_t color_mode_job_pixels(const ColorModeJob& job) {
    std::uint64_t count = 0;
    for (const auto& part : job.layers) count += std::uint64_t{part.width} * part.height;
    return count;
}

// Works from the job alone. On success it returns one entry per job layer, in the same order; an
// error or a stop discards the layers already converted, so no partial conversion reaches the
// commit.
std::expected<ConvertedLayers, std::string> run_color_mode_job(const ColorModeJob& job) {
    using document::ColorMode;
    ConvertedLayers out;
    filter::Mask view;
    if (job.mask) view = std::span<const std::uint8_t>(*job.mask);
    // At least 1, so layers without any area do not lead to a division by zero.
    const std::uint64_t total = std::max<std::uint64_t>(color_mode_job_pixels(job), 1);
    std::uint64_t done = 0;
    for (const auto& part : job.layers) {
        if (progress::stop_requested()) return std::unexpected(std::string(progress::kStoppedText));
        const std::uint64_t count = std::uint64_t{part.width} * part.height;
        // Each layer gets a share of the progress by its area: with 5000 and 20000 pixels the
        // first runs from 0 to 0.2 and the second from 0.2 to 1. done is raised only afterwards,
        // since both ends are computed from its old value.
        const progress::Stage stage(double(done) / double(total), double(done + count) / double(total));
        done += count;
        Layer layer = filter_layer(Bytes(part.pixels.begin(), part.pixels.end()), part.width, part.height);
        // The image refers to the layer's own buffer, which is why the converted pixels are taken
        // from layer.pixels further down.
        const filter::Image image{layer.pixels, layer.width, layer.height};
        // Starts as "unchanged", which is what the Rgb case returns: that target converts no
        // pixels.
        std::expected<bool, std::string> r = false;
        switch (job.target) {
        case ColorMode::Grayscale: r = filter::apply_filter(layer, "grayscale", job.params, view); break;
        case ColorMode::Indexed: {
            auto ir = filter::indexed(image, job.params, view);
            if (!ir) {
                r = std::unexpected(std::move(ir.error()));
            } else {
                r = ir->changed;
                // The first layer that yields a palette supplies the one in the result; those of
                // later layers are not taken.
                if (out.palette.empty() && !ir->palette.empty())
                    out.palette.assign(ir->palette.begin(), ir->palette.end());
            }
            break;
        }
        case ColorMode::Bitmap: r = filter::bitmap(image, job.params, view); break;
        case ColorMode::Cmyk: r = filter::cmyk(image, job.params, view); break;
        case ColorMode::Rgb: break;
        }
        if (!r) return std::unexpected(std::move(r.error()));
        // An unchanged layer still gets an empty entry, because the commit pairs results with job
        // layers by position.
        if (*r) out.pixels.emplace_back(std::move(layer.pixels));
        else out.pixels.emplace_back();
    }
    // Asked once more because a stop during the last layer would not meet the check at the top of
    // the loop.
    if (progress::stop_requested()) return std::unexpected(std::string(progress::kStoppedText));
    return out;
}

// Returns true only if some layer's pixels changed. A conversion that changes just the mode, depth
// or palette still records its step but returns false.
bool commit_color_mode_job(Engine& engine, const ColorModeJob& job, ConvertedLayers converted) {
    auto& document = engine.document;
    // Everything is checked before the first write: one layer removed or moved since the job was
    // made refuses the whole conversion, and no layer is left half converted.
    if (converted.pixels.size() != job.layers.size()) return false;
    for (const auto& part : job.layers)
        if (part.index >= document.layers.size() || document.layers[part.index].id != part.id) return false;
    bool any_changed = false;
    std::vector<document::MultiLayerEntry> entries;
    for (std::size_t i = 0; i < job.layers.size(); ++i) {
        const std::size_t index = job.layers[i].index;
        Layer& layer = document.layers[index];
        Bytes before;
        // Some conversions report every layer as changed: a layer already in
        // the mode comes back as it was and keeps its pixels.
        if (converted.pixels[i] && converted.pixels[i]->size() == layer.pixels.size() &&
            *converted.pixels[i] != layer.pixels) {
            before = std::exchange(layer.pixels, std::move(*converted.pixels[i]));
            layer.dirty = true;
            engine.invalidate_layer(index);
            any_changed = true;
        } else {
            // Layers that keep their pixels enter the step too, with equal before and after
            // states, so it covers each layer of the job.
            before = layer.pixels;
        }
        entries.push_back({std::move(before), index, layer.pixels});
    }
    // The mode the document is already in, with every pixel as it was: no
    // step to undo, and the redo steps stay.
    if (!any_changed && document.color_mode == job.target &&
        document.bits_per_channel == document::BitsPerChannel::Eight &&
        document.palette == document::palette_after_conversion(job.target, document.palette))
        return false;
    document.record_color_mode_conversion(std::move(entries), job.target, std::move(converted.palette),
                                          fmt::format("Convert to {}", document::color_mode_name(job.target)));
    document.composite_dirty = true;
    return any_changed;
}

// Runs the three steps in one go on the calling thread. False covers both a conversion that
// changed no pixels and one that the commit refused.
std::expected<bool, std::string> Engine::convert_color_mode(document::ColorMode target,
                                                            const ColorModeOptions& options) {
    auto job = color_mode_job(*this, target, options);
    if (!job) return std::unexpected(std::move(job.error()));
    auto converted = run_color_mode_job(*job);
    if (!converted) {
        document.composite_dirty = true;
        return std::unexpected(std::move(converted.error()));
    }
    return commit_color_mode_job(*this, *job, std::move(*converted));
}

}  // namespace mesk::engine_api
