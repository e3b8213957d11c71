// Apply Image (one raster layer blended into the active one) and the
// alignment of a layer's content on the canvas.

#include "mesk/engine_api/engine.hpp"
#include "mesk/engine_api/apply_image_job.hpp"
#include "engine_internals.hpp"

#include "mesk/blend/blend_pixel.hpp"
#include "mesk/document/joint_step.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/progress.hpp"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <span>

namespace mesk::engine_api {

namespace {

using protocol::Layer;
using protocol::LayerType;

// Blends one raster layer into the active one under the selection, and moves a layer's visible
// content to an edge or the centre of the canvas. Apply Image runs in three steps: apply_image_job
// checks the request and gathers its inputs, run_apply_image_job works out new pixels without
// touching the document, and commit_apply_image_job puts them in place with a history entry.
// Engine::apply_image runs the three in a row. Both features read a layer through starting_pixels,
// so they work on the pixels stored in effect_source_map when the layer has an entry there.
constexpr std::uint8_t kPassThrough = 27;

// `i` counts pixels, not bytes. The first byte (red) lands in the lowest eight bits and alpha in
// the highest, whatever the byte order of the machine; store undoes exactly this.
std::uint32_t load(std::span<const std::uint8_t> px, std::size_t i) {
    std::uint32_t v = 0;
    for (int c = 0; c < 4; ++c) v |= std::uint32_t{px[i * 4 + c]} << (8 * c);
    return v;
}

void store(Bytes& px, std::size_t i, std::uint32_t v) {
    for (int c = 0; c < 4; ++c) px[i * 4 + c] = static_cast<std::uint8_t>(v >> (8 * c));
}

// The colour Apply Image feeds to the blend for one source pixel.
std::uint32_t fed_colour(std::uint32_t s, std::uint8_t channel, bool invert) {
    // Channels 1 to 3 spread red, green or blue over the three colours and keep the alpha. Channel
    // 4 turns the alpha into an opaque grey, so that a transparent source pixel still takes part
    // as black. Other values feed the pixel as it is.
    std::uint8_t r = s & 0xFF, g = (s >> 8) & 0xFF, b = (s >> 16) & 0xFF, a = (s >> 24) & 0xFF;
    switch (channel) {
    case 1: g = b = r; break;
    case 2: r = b = g; break;
    case 3: r = g = b; break;
    case 4:
        r = g = b = a;
        a = 255;
        break;
    default: break;
    }
    // Inverts after the channel was picked and leaves alpha alone: with channel 4 a source alpha
    // of 64 becomes grey 191 at alpha 255.
    if (invert) {
        r = static_cast<std::uint8_t>(255 - r);
        g = static_cast<std::uint8_t>(255 - g);
        b = static_cast<std::uint8_t>(255 - b);
    }
    return std::uint32_t{r} | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16) | (std::uint32_t{a} << 24);
}

}  // namespace

std::uint32_t blend_pixel_by_mode(std::uint32_t backdrop, std::uint32_t source, std::uint8_t mode, float opacity) {
    // Modes from Pass Through upwards have no per-pixel blend here and fall back to mode 0, so the
    // index handed on stays below 27.
    const std::uint32_t index = mode < kPassThrough ? mode : 0;
    return blend::blend_pixel(backdrop, source, index, opacity);
}

const Bytes& Engine::starting_pixels(const Layer& layer) const {
    // The answer is a reference into the map or the layer, so a caller that replaces the layer's
    // pixels must copy what it still needs first.
    auto it = effect_source_map.find(layer.id);
    return it != effect_source_map.end() ? it->second : layer.pixels;
}

std::expected<ApplyImageJob, std::string> apply_image_job(const Engine& engine, std::uint64_t source_id,
                                                          std::uint8_t channel, std::uint8_t blend_mode,
                                                          float opacity, bool invert) {
    auto fail = [](const char* text) { return std::unexpected(std::string(text)); };
    const auto& document = engine.document;
    // The finite test is needed for NaN, which both comparisons would let through.
    if (!std::isfinite(opacity) || opacity < 0.0f || opacity > 1.0f)
        return fail("Opacity must be between 0% and 100%");
    if (blend_mode == kPassThrough) return fail("Pass Through is not valid for Apply Image");
    const std::optional<std::size_t> source_index = EngineInternals::find_layer(engine, source_id);
    if (!source_index) return fail("The selected source layer no longer exists");
    const Layer& source = document.layers[*source_index];
    if (source.layer_type != LayerType::Raster) return fail("The source layer must be a raster layer");
    if (document.active_layer >= document.layers.size()) return fail("No active target layer");
    const std::size_t target_index = document.active_layer;
    const Layer& target = document.layers[target_index];
    if (target.layer_type != LayerType::Raster) return fail("The active target must be a raster layer");
    if (target.locked) return fail("The active target layer is locked");
    // Equal sizes let one pixel index address source, target and mask alike in
    // run_apply_image_job.
    if (source.width != target.width || source.height != target.height)
        return fail("Source and target layer dimensions must match");
    const std::uint64_t count = std::uint64_t{target.width} * target.height;
    // Keeps count x 4, the size in bytes, within 64 bits: the largest count let through is 2^62 -
    // 1, which gives 2^64 - 4.
    if (count > (std::uint64_t{1} << 62) - 1) return fail("Layer dimensions overflow addressable memory");
    const Bytes& src_px = EngineInternals::starting_pixels(engine, source);
    const Bytes& tgt_px = EngineInternals::starting_pixels(engine, target);
    // Compares by dividing the buffer size, and the remainder test refuses a buffer that ends in
    // the middle of a pixel.
    if (src_px.size() / 4 != count || src_px.size() % 4 != 0 || tgt_px.size() / 4 != count || tgt_px.size() % 4 != 0)
        return fail("Source or target pixel buffer is invalid");
    if (document.selection_mask && document.selection_mask->size() != count)
        return fail("Selection mask dimensions do not match the target layer");
    ApplyImageJob job;
    job.target_index = target_index;
    // The id goes along with the index so that the commit can tell when another layer has taken
    // that place in the list.
    job.target_id = target.id;
    job.width = target.width;
    job.height = target.height;
    job.source = src_px;
    job.target = tgt_px;
    job.mask = document.selection_mask;
    job.channel = channel;
    job.blend_mode = blend_mode;
    job.opacity = opacity;
    job.invert = invert;
    return job;
}

// Gives nothing both when a stop was requested and when no pixel changed; the caller cannot tell
// the two apart. The document stays as it was in either case.
std::optional<AppliedImage> run_apply_image_job(const ApplyImageJob& job) {
    const std::uint32_t w = job.width, h = job.height;
    // Both layers may be the same one: the source is read from the job's
    // span, which the output never aliases.
    Bytes out(job.target.begin(), job.target.end());
    // The selection byte becomes a share from 0 to 1, and no mask counts as fully selected. A byte
    // of 128 with an opacity of 0.5 gives a weight of about 0.25.
    const auto weight_at = [&](std::size_t i) {
        if (!job.mask) return 1.0f;
        return i < job.mask->size() ? static_cast<float>((*job.mask)[i]) / 255.0f : 0.0f;
    };
    std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
    bool changed = false;
    constexpr std::uint32_t kBand = 64;  // rows between looks at Cancel
    for (std::uint32_t y = 0; y < h; ++y) {
        if (y % kBand == 0) {
            if (progress::stop_requested()) return std::nullopt;
            progress::report(y, h);
        }
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t i = std::size_t{y} * w + x;
            const float weight = weight_at(i) * job.opacity;
            // Written as a negation so that a NaN weight is skipped as well as zero.
            if (!(weight > 0.0f)) continue;
            const std::uint32_t o = load(out, i);
            const std::uint32_t source = load(job.source, i);
            const std::uint32_t r =
                blend_pixel_by_mode(o, fed_colour(source, job.channel, job.invert), job.blend_mode, weight);
            // Pixels that come out the same do not widen the bounds, so a fill of equal colour
            // ends as no change and makes no history entry.
            if (r == o) continue;
            store(out, i, r);
            changed = true;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            // The far edges are exclusive: a single changed pixel at (3, 5) gives the rectangle 3,
            // 5, 4, 6.
            x1 = std::max(x1, x + 1);
            y1 = std::max(y1, y + 1);
        }
    }
    if (!changed) return std::nullopt;
    return AppliedImage{std::move(out), Rect{x0, y0, x1, y1}};
}

bool commit_apply_image_job(Engine& engine, const ApplyImageJob& job, AppliedImage applied) {
    auto& document = engine.document;
    if (job.target_index >= document.layers.size()) return false;
    Layer& target = document.layers[job.target_index];
    // The layer list may differ from when the job was made; a moved or removed target, or a result
    // of another size, is refused before anything is written.
    if (target.id != job.target_id || applied.pixels.size() != job.target.size()) return false;
    // Copied before the next line replaces the layer's buffer, since the job's span may point into
    // that buffer.
    Bytes before(job.target.begin(), job.target.end());
    target.pixels = std::move(applied.pixels);
    document.record_pixel_edit(job.target_index, std::move(before), std::nullopt, "Apply Image");
    engine.invalidate_layer(job.target_index);
    document.dirty_bounds = applied.bounds;
    return true;
}

std::expected<bool, std::string> Engine::apply_image(std::uint64_t source_id, std::uint8_t channel,
                                                     std::uint8_t blend_mode, float opacity, bool invert) {
    auto job = apply_image_job(*this, source_id, channel, blend_mode, opacity, invert);
    if (!job) return std::unexpected(std::move(job.error()));
    auto applied = run_apply_image_job(*job);
    // False covers a stop, a blend that changed nothing and a refused commit; errors come from the
    // checks in apply_image_job alone.
    if (!applied) return false;
    return commit_apply_image_job(*this, *job, std::move(*applied));
}

std::expected<bool, std::string> Engine::align_layer(std::uint64_t id, std::uint8_t mode) {
    auto fail = [](const char* text) { return std::unexpected(std::string(text)); };
    const std::optional<std::size_t> index = find_layer(id);
    if (!index) return fail("The layer no longer exists");
    Layer& layer = document.layers[*index];
    if (layer.layer_type != LayerType::Raster) return fail("Only a raster layer can be aligned");
    if (layer.locked) return fail("The layer is locked");
    // Signed 64-bit values, because the differences below go negative when the content is larger
    // than the canvas.
    const std::int64_t cw = document.width, ch = document.height, lw = layer.width, lh = layer.height;
    const Bytes& px = starting_pixels(layer);
    if (px.size() / 4 < static_cast<std::uint64_t>(lw * lh)) return fail("The layer's pixel buffer is invalid");

    // The content is what is not fully transparent, so a canvas-sized layer
    // moves too, and aligning again to another edge works.
    std::int64_t bx0 = lw, by0 = lh, bx1 = 0, by1 = 0;
    for (std::int64_t y = 0; y < lh; ++y)
        for (std::int64_t x = 0; x < lw; ++x)
            if (px[static_cast<std::size_t>((y * lw + x) * 4 + 3)] != 0) {
                bx0 = std::min(bx0, x);
                by0 = std::min(by0, y);
                bx1 = std::max(bx1, x + 1);
                by1 = std::max(by1, y + 1);
            }
    // Content-free layers leave the starting values, bx1 = 0 and bx0 = lw. Testing x is enough, as
    // x and y bounds change together.
    if (bx1 <= bx0) return false;
    const std::int64_t w = bx1 - bx0, h = by1 - by0;
    // Each edge moves the content along one axis only; it keeps its place on
    // the other.
    std::int64_t ox = bx0, oy = by0;
    // On a canvas 100 wide, content 30 wide goes to x = 0 for mode 0, 70 for mode 1 and 35 for
    // mode 4. Modes 2, 3 and 5 do the same along y, and other values centre on both axes.
    switch (mode) {
    case 0: ox = 0; break;
    case 1: ox = cw - w; break;
    case 2: oy = 0; break;
    case 3: oy = ch - h; break;
    case 4: ox = (cw - w) / 2; break;
    case 5: oy = (ch - h) / 2; break;
    default:
        ox = (cw - w) / 2;
        oy = (ch - h) / 2;
        break;
    }
    // Content larger than the canvas keeps its top-left part.
    ox = std::max<std::int64_t>(ox, 0);
    oy = std::max<std::int64_t>(oy, 0);
    Bytes out(static_cast<std::size_t>(cw * ch * 4), 0);
    // Either count can be negative when a layer larger than the canvas has its content beyond the
    // canvas edge; the loop condition then keeps a negative length from reaching memcpy as a huge
    // size.
    const std::int64_t rows = std::min(h, ch - oy), cols = std::min(w, cw - ox);
    for (std::int64_t j = 0; j < rows && cols > 0; ++j) {
        const auto from = static_cast<std::size_t>(((by0 + j) * lw + bx0) * 4);
        std::memcpy(out.data() + ((oy + j) * cw + ox) * 4, px.data() + from, static_cast<std::size_t>(cols * 4));
    }
    if (layer.width == document.width && layer.height == document.height && px == out) return false;
    // `px` may refer to layer.pixels, so the old state is copied before the new pixels are moved
    // in.
    document::LayerBufferState before{layer.width, layer.height, px};
    // The mask goes along with the content, as the Move tool takes it.
    document::MaskState mask_before = document::MaskState::of(layer);
    document::MaskState mask_after =
        document::shifted_mask(mask_before, ox - bx0, oy - by0, document.width, document.height);
    layer.width = document.width;
    layer.height = document.height;
    layer.pixels = std::move(out);
    layer.dirty = true;
    if (mask_after == mask_before) {
        document.record_layer_buffer_edit(*index, std::move(before), "Align Layer");
    } else {
        // The mask is put on the layer before mask_after is moved into its command. Buffer and
        // mask share one joint entry, so a single undo takes both back; modified is set by hand as
        // this branch pushes to the history directly.
        document::put_mask_state(document.layers, *index, mask_after);
        std::vector<std::unique_ptr<document::HistoryCommand>> parts;
        parts.push_back(std::make_unique<document::LayerBufferCommand>(
            *index, std::move(before), document::LayerBufferState{layer.width, layer.height, layer.pixels},
            "Align Layer"));
        parts.push_back(std::make_unique<document::MaskStateCommand>(*index, std::move(mask_before),
                                                                     std::move(mask_after), "Align Layer"));
        document.modified = true;
        document.history.push(std::make_unique<document::JointCommand>(std::move(parts), "Align Layer"));
    }
    invalidate_layer(*index);
    document.composite_dirty = true;
    return true;
}

std::expected<bool, std::string> Engine::align_active_layer(std::uint8_t mode) {
    if (document.active_layer >= document.layers.size()) return std::unexpected(std::string("No active layer"));
    return align_layer(document.layers[document.active_layer].id, mode);
}

}  // namespace mesk::engine_api
