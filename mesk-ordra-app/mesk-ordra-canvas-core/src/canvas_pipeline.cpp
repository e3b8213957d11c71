/*
 * Keeps the canvas on the GPU as texture tiles, each pairing an RGBA composite texture with a
 * one-byte selection texture. In a frame prepare_canvas comes first: it creates or resizes the
 * pipeline in the caller's slot, or sends just the changed pixels, and then writes the uniforms.
 * render_canvas afterwards draws what the slot holds. The frame's upload ticket is shared between
 * redraws of one view and stops them from sending the same changes twice.
 */
#include <mesk/ordra_canvas_core/canvas_pipeline.hpp>

#include <mesk/ordra_canvas_core/perf.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/numeric.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace mesk::ordra_canvas_core {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTarget = kShaderCanvasLogTarget;

// Widened to 64 bits before multiplying: 65536 by 65536 would wrap to 0 in 32 bits, and an empty
// composite would then pass the size checks.
std::uint64_t rgba_len(std::uint32_t w, std::uint32_t h) { return static_cast<std::uint64_t>(w) * h * 4; }

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

float frame_anim_time(const CanvasFrame& f, Clock::time_point now) {
    if (!f.anim_since || now <= *f.anim_since) return f.anim_time;
    const double moved = static_cast<double>(f.anim_time) + std::chrono::duration<double>(now - *f.anim_since).count();
    // The shader repeats its dashes every 12 units and moves them 12 units a second, so 6 seconds
    // hold a whole number of cycles and the wrap shows no jump. A phase of 5.5 with one second
    // gone gives 6.5, wrapped to 0.5.
    return static_cast<float>(std::fmod(moved, 6.0));
}

// Cuts one side into (start, length) parts of at most max, in order and without gaps: 10000 with a
// max of 4096 gives (0, 4096), (4096, 4096) and (8192, 1808).
std::vector<std::pair<std::uint32_t, std::uint32_t>> split_extent(std::uint32_t extent, std::uint32_t max) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> parts;
    max = std::max<std::uint32_t>(max, 1);
    extent = std::max<std::uint32_t>(extent, 1);  // a zero side still gets a 1-pixel texture
    // The step is the length of the part itself, so start ends exactly on extent and cannot wrap
    // around, even for an extent near the 32-bit limit.
    for (std::uint32_t start = 0; start < extent; start += std::min(max, extent - start))
        parts.emplace_back(start, std::min(max, extent - start));
    return parts;
}

CanvasShaderPipeline::CanvasShaderPipeline(CanvasGpu& gpu, std::uint32_t w, std::uint32_t h,
                                           std::span<const std::uint8_t> composite) {
    log::debug(kTarget, "[CanvasShaderPipeline::new] Creating pipeline for {}×{} canvas, format={}", w, h, "Rgba8");
    gpu.create_program();
    make_textures(gpu, w, h);
    // A 0 by 0 canvas expects 0 bytes, which an empty span matches, yet its tile is 1 by 1 pixel;
    // the emptiness test keeps write_full from reading there.
    if (composite.size() == rgba_len(w, h) && !composite.empty()) {
        write_full(gpu, composite);
        log::debug(kTarget, "[CanvasShaderPipeline::new] Uploaded initial {}×{} texture ({} bytes)", w, h,
                   composite.size());
        perf::record_upload(composite.size(), true);
    }
    log::info(kTarget, "[CanvasShaderPipeline::new] Pipeline created successfully for {}×{} canvas", w, h);
}

// Replaces the whole tile set, row by row from the top left. No old pixels carry over, so callers
// write the composite afterwards.
void CanvasShaderPipeline::make_textures(CanvasGpu& gpu, std::uint32_t w, std::uint32_t h) {
    for (const CanvasTile& t : tiles_) {
        gpu.destroy_texture(t.composite);
        gpu.destroy_texture(t.selection);
    }
    tiles_.clear();
    const std::uint32_t max = gpu.max_texture_size();
    const auto columns = split_extent(w, max);
    const auto rows = split_extent(h, max);
    for (auto [y0, th] : rows)
        for (auto [x0, tw] : columns)
            tiles_.push_back(CanvasTile{x0, y0, tw, th, gpu.create_texture(TextureFormat::Rgba8, tw, th),
                                        gpu.create_texture(TextureFormat::R8, tw, th)});
    canvas_w_ = w;
    canvas_h_ = h;
}

// Checks nothing itself: callers first make sure that the composite has the canvas's full length.
// Each tile is read in place with the whole canvas row as stride, so a tile at x0 4096, y0 0
// starts at byte 16384.
void CanvasShaderPipeline::write_full(CanvasGpu& gpu, std::span<const std::uint8_t> composite) {
    const std::size_t row = static_cast<std::size_t>(canvas_w_) * 4;
    for (const CanvasTile& t : tiles_)
        gpu.write_texture(t.composite, TextureFormat::Rgba8, 0, 0, t.width, t.height,
                          composite.data() + t.y0 * row + static_cast<std::size_t>(t.x0) * 4, row);
}

void CanvasShaderPipeline::resize_texture(CanvasGpu& gpu, std::uint32_t w, std::uint32_t h,
                                          std::span<const std::uint8_t> composite) {
    log::info(kTarget, "[CanvasShaderPipeline::resize_texture] {}×{} → {}×{}", canvas_w_, canvas_h_, w, h);
    make_textures(gpu, w, h);
    if (composite.size() == rgba_len(w, h) && !composite.empty()) {
        write_full(gpu, composite);
        perf::record_upload(composite.size(), true);
    }
}

bool CanvasShaderPipeline::upload_full_texture(CanvasGpu& gpu, std::span<const std::uint8_t> composite) {
    const std::uint64_t expected = rgba_len(canvas_w_, canvas_h_);
    if (canvas_w_ == 0 || canvas_h_ == 0 || composite.size() != expected) {
        log::warn(kTarget, "[CanvasShaderPipeline::upload_full_texture] size mismatch: pixels={} expected={} canvas={}x{}",
                  composite.size(), expected, canvas_w_, canvas_h_);
        return false;
    }
    write_full(gpu, composite);
    perf::record_upload(composite.size(), true);
    log::debug(kTarget, "[CanvasShaderPipeline::upload_full_texture] uploaded {}x{} texture ({} bytes)", canvas_w_,
               canvas_h_, composite.size());
    return true;
}

void CanvasShaderPipeline::upload_dirty_region(CanvasGpu& gpu, const TextureUpdate& u) {
    auto start = Clock::now();
    const DirtyRect& r = u.region;
    const std::uint8_t* base = u.pixels ? u.pixels->data() : nullptr;
    if (!base || r.x1 <= r.x0 || r.y1 <= r.y0) return;
    // Packing validated the rectangle against the composite; it is clipped to
    // the textures as well, which may belong to a canvas of another size.
    for (const CanvasTile& t : tiles_) {
        // The overlap of rectangle and tile, in canvas pixels. For columns 4000 to 4200 and tiles
        // 4096 wide, the first tile takes 4000 to 4096 and the second 4096 to 4200.
        const std::uint32_t x0 = std::max(r.x0, t.x0), x1 = std::min(r.x1, t.x0 + t.width);
        const std::uint32_t y0 = std::max(r.y0, t.y0), y1 = std::min(r.y1, t.y0 + t.height);
        if (x0 >= x1 || y0 >= y1) continue;
        // The packed pixels begin at the rectangle's corner, so the source offset counts from r
        // while the destination counts from the tile. The second tile of that example reads from
        // byte 384 of each row and writes at column 0.
        const std::uint8_t* first = base + static_cast<std::size_t>(y0 - r.y0) * u.bytes_per_row +
                                    static_cast<std::size_t>(x0 - r.x0) * 4;
        gpu.write_texture(t.composite, TextureFormat::Rgba8, x0 - t.x0, y0 - t.y0, x1 - x0, y1 - y0, first,
                          u.bytes_per_row);
    }
    auto elapsed = Clock::now() - start;
    perf::record_duration("gpu_upload", elapsed);
    perf::record_upload(u.pixels->size(), false);
    log::debug(kTarget, "[CanvasShaderPipeline::upload_dirty_region] {}×{} region at ({},{}) → {:.2f}ms, {} bytes",
               r.x1 - r.x0, r.y1 - r.y0, r.x0, r.y0, ms(elapsed), u.pixels->size());
}

bool CanvasShaderPipeline::upload_selection_mask(CanvasGpu& gpu, std::span<const std::uint8_t> mask,
                                                 std::uint32_t w, std::uint32_t h) {
    const std::uint64_t expected = static_cast<std::uint64_t>(w) * h;
    if (mask.size() != expected || w != canvas_w_ || h != canvas_h_) {
        log::warn(kTarget, "[CanvasShaderPipeline::upload_selection_mask] Size mismatch: mask={} but canvas={}×{}={}",
                  mask.size(), w, h, expected);
        return false;
    }
    // The tile of such a canvas still has a pixel, but the mask has no byte to fill it from.
    if (expected == 0) return true;
    for (const CanvasTile& t : tiles_)
        gpu.write_texture(t.selection, TextureFormat::R8, 0, 0, t.width, t.height,
                          mask.data() + static_cast<std::size_t>(t.y0) * w + t.x0, w);
    return true;
}

void CanvasShaderPipeline::draw(CanvasGpu& gpu) const {
    // A side of 0 counts as 1 to keep the divisions finite. A tile at 4096 on a canvas 10000 wide
    // starts at fraction 0.4096.
    const float w = static_cast<float>(std::max<std::uint32_t>(canvas_w_, 1));
    const float h = static_cast<float>(std::max<std::uint32_t>(canvas_h_, 1));
    for (const CanvasTile& t : tiles_)
        gpu.draw_tile(t.composite, t.selection,
                      TileFraction{static_cast<float>(t.x0) / w, static_cast<float>(t.y0) / h,
                                   static_cast<float>(t.width) / w, static_cast<float>(t.height) / h});
}

void prepare_canvas(const CanvasFrame& f, CanvasGpu& gpu, std::optional<CanvasShaderPipeline>& slot) {
    const auto start = Clock::now();
    std::optional<perf::Instant> input_at;
    if (f.texture_update && f.texture_update->input_at) input_at = f.texture_update->input_at;
    else if (f.full_upload) input_at = perf::last_input_instant();

    // Holds the composite's read lock while fn uploads, so writers wait and fn must not write to
    // the same composite. Without a composite fn gets an empty span, which the size checks turn
    // away.
    auto with_pixels = [&](auto&& fn) {
        if (f.composite_pixels) f.composite_pixels->read(fn);
        else fn(std::span<const std::uint8_t>());
    };
    // A frame drawn again without a new view (each step of the moving
    // outline) sent its changes the first time: a whole canvas and its
    // selection mask are not sent again four times a second.
    const bool sent = f.upload_ticket && f.upload_ticket->load();
    // The first two cases ignore the ticket, because new textures need the whole composite
    // whatever was sent before. One case at most runs: a full upload already covers what a dirty
    // rectangle would bring.
    if (!slot) {
        log::info(kTarget, "[CanvasShaderPrimitive::prepare] First frame — creating pipeline");
        with_pixels([&](std::span<const std::uint8_t> px) { slot.emplace(gpu, f.canvas_w, f.canvas_h, px); });
    } else if (slot->canvas_w() != f.canvas_w || slot->canvas_h() != f.canvas_h) {
        with_pixels([&](std::span<const std::uint8_t> px) { slot->resize_texture(gpu, f.canvas_w, f.canvas_h, px); });
    } else if (!sent && f.full_upload) {
        with_pixels([&](std::span<const std::uint8_t> px) { slot->upload_full_texture(gpu, px); });
    } else if (!sent && f.texture_update) {
        slot->upload_dirty_region(gpu, *f.texture_update);
    }
    // Comes after the composite step, which may just have made the selection textures written
    // here.
    if (!sent && f.selection_dirty && f.selection_mask)
        slot->upload_selection_mask(gpu, *f.selection_mask, f.canvas_w, f.canvas_h);
    if (f.upload_ticket) f.upload_ticket->store(true);

    gpu.write_uniforms(shader_canvas::compute_uniforms(f.canvas_w, f.canvas_h, f.zoom, f.pan_offset, f.bounds.width,
                                                       f.bounds.height, frame_anim_time(f, Clock::now()),
                                                       f.selection_mask != nullptr, f.quick_mask, f.backdrop));
    const auto elapsed = Clock::now() - start;
    perf::record_duration("gpu_prepare", elapsed);
    perf::record_gpu_prepare(input_at);
    if (log::enabled(log::Level::Trace, kTarget)) {
        auto whole = [](float v) { return saturating_cast<std::uint32_t>(v); };
        log::trace(kTarget, "[CanvasShaderPrimitive::prepare] {:.2f}ms | viewport={}×{} | canvas={}×{} | zoom={:.2f}",
                   ms(elapsed), whole(f.bounds.width), whole(f.bounds.height), f.canvas_w, f.canvas_h, f.zoom);
    }
}

void render_canvas(CanvasGpu& gpu, const std::optional<CanvasShaderPipeline>& slot) {
    if (!slot) {
        log::warn(kTarget, "[CanvasShaderPrimitive::render] No pipeline in storage — skipping");
        return;
    }
    slot->draw(gpu);
}

}  // namespace mesk::ordra_canvas_core
