/*
 * Draws a canvas frame in one of two ways: through the GL pipeline kept in the primitive's
 * storage, or pixel by pixel into a software target. The GL way needs prepare before render in
 * each frame, since prepare uploads and render only draws. The software way reads the composite
 * directly under its read lock and shades each pixel with the C++ twin of the fragment shader.
 * After a full software picture, the moving outline can be redrawn alone, and the same-picture
 * tests compare two frames to tell whether anything but the outline's phase differs.
 */
#include <mesk/ordra_canvas_core/canvas_primitive.hpp>

#include "gl_canvas_gpu.hpp"

#include <mesk/ordra_canvas_core/canvas_shader.hpp>
#include <mesk/support/parallel.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace mesk::ordra_canvas_core {
namespace {

// What the renderer keeps between frames: the GL objects and the textures.
struct GlCanvasState {
    GlCanvasGpu gpu;
    std::optional<CanvasShaderPipeline> pipeline;
};
using GlCanvasSlot = std::shared_ptr<GlCanvasState>;

// Clamps before scaling, so rounding stays within 0 to 255; 0.5 becomes 127.5 and rounds up to
// 128.
std::uint8_t to_byte(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

// The image pixels worth working out: the primitive's bounds within the
// image and the painter's clip, as begin and end columns and rows.
struct Span {
    int x_begin, y_begin, x_end, y_end;
};
// Ends are exclusive, and an end at or before its begin means nothing to draw. A clip at x -10
// with width 100 on an image 64 wide gives columns 0 to 64. A visible rectangle without area sets
// no further limit.
Span drawn_span(const ui::SoftwareTarget& t) {
    Span s{std::max(t.clip.x, 0), std::max(t.clip.y, 0), std::min(t.clip.x + t.clip.width, t.width),
           std::min(t.clip.y + t.clip.height, t.height)};
    if (t.visible.width > 0 && t.visible.height > 0) {
        s.x_begin = std::max(s.x_begin, t.visible.x);
        s.y_begin = std::max(s.y_begin, t.visible.y);
        s.x_end = std::min(s.x_end, t.visible.x + t.visible.width);
        s.y_end = std::min(s.y_end, t.visible.y + t.visible.height);
    }
    return s;
}

}  // namespace

// The GL state is made on the first call and found again in storage later, so textures outlive the
// single primitive. The context is bound before any upload, and the bounds come from this call,
// not from the stored frame.
void CanvasShaderPrimitive::prepare(ui::GpuContext& gpu, ui::PrimitiveStorage& storage, const ui::Rect& bounds,
                                    const ui::Viewport&) {
    GlCanvasSlot* slot = storage.get<GlCanvasSlot>();
    if (!slot) slot = &storage.store(std::make_shared<GlCanvasState>());
    (*slot)->gpu.bind(gpu.gl());
    CanvasFrame frame = frame_;
    frame.bounds = {bounds.x, bounds.y, bounds.width, bounds.height};
    prepare_canvas(frame, (*slot)->gpu, (*slot)->pipeline);
}

void CanvasShaderPrimitive::render(ui::GpuContext& gpu, ui::PrimitiveStorage& storage, const ui::PhysicalRect&) {
    GlCanvasSlot* slot = storage.get<GlCanvasSlot>();
    if (!slot) {
        // Nothing was prepared: the empty pipeline makes render_canvas log and return before it
        // touches the unbound GPU object.
        std::optional<CanvasShaderPipeline> none;
        GlCanvasGpu unused;
        render_canvas(unused, none);
        return;
    }
    (*slot)->gpu.bind(gpu.gl());
    render_canvas((*slot)->gpu, (*slot)->pipeline);
}

void CanvasShaderPrimitive::render_software(ui::SoftwareTarget& target, ui::PrimitiveStorage&, const ui::Rect& bounds) {
    CanvasFrame frame = frame_;
    frame.bounds = {bounds.x, bounds.y, bounds.width, bounds.height};
    render_canvas_software(frame, target);
    if (frame_.upload_ticket) frame_.upload_ticket->store(true);
}

// Relies on the target still holding the full picture of the same view, because just the outline's
// pixels are written again.
bool CanvasShaderPrimitive::render_software_moving(ui::SoftwareTarget& target, ui::PrimitiveStorage&,
                                                   const ui::Rect& bounds) {
    CanvasFrame frame = frame_;
    frame.bounds = {bounds.x, bounds.y, bounds.width, bounds.height};
    render_canvas_outline_software(frame, target);
    return true;
}

namespace {

// The same composite, unchanged since the frame before (its changes come
// with the frame that has them), seen the same way. Frames of one view (one
// upload ticket) carry the same changes, which the picture of the first
// already shows: the window drawn again while nothing happens.
bool same_view(const CanvasFrame& a, const CanvasFrame& b) {
    // Two frames without a ticket do not count as one view, hence the test for null.
    const bool one_view = a.upload_ticket && a.upload_ticket == b.upload_ticket;
    if (!one_view && (a.full_upload || a.texture_update || a.selection_dirty)) return false;
    // Composites are compared by pointer, not by content. That is enough because frames of
    // different views that announce changes were turned away above.
    return a.composite_pixels && a.composite_pixels == b.composite_pixels && a.canvas_w == b.canvas_w &&
           a.canvas_h == b.canvas_h && a.zoom == b.zoom && a.pan_offset.x == b.pan_offset.x &&
           a.pan_offset.y == b.pan_offset.y && a.quick_mask == b.quick_mask && a.backdrop == b.backdrop;
}

}  // namespace

bool CanvasShaderPrimitive::same_picture(const ui::Primitive& drawn) const {
    const auto* before = dynamic_cast<const CanvasShaderPrimitive*>(&drawn);
    if (!before) return false;
    // A selection on either side rules this out, since its outline moves with time even when the
    // view stands still.
    return same_view(frame_, before->frame_) && !frame_.selection_mask && !before->frame_.selection_mask;
}

bool CanvasShaderPrimitive::same_still_picture(const ui::Primitive& drawn) const {
    const auto* before = dynamic_cast<const CanvasShaderPrimitive*>(&drawn);
    // The outline's phase is left out: its own frames draw where it moved.
    return before && same_view(frame_, before->frame_) && frame_.selection_mask == before->frame_.selection_mask;
}

void render_canvas_outline_software(const CanvasFrame& f, ui::SoftwareTarget& t) {
    const float bw = f.bounds.width, bh = f.bounds.height;
    // Written as negated comparisons so that NaN sizes are turned away along with zero and
    // negative ones.
    if (!(bw > 0) || !(bh > 0) || !(t.scale > 0) || f.canvas_w == 0 || f.canvas_h == 0 || !f.composite_pixels) return;
    const std::size_t pixel_count = static_cast<std::size_t>(f.canvas_w) * f.canvas_h;
    if (!f.selection_mask || f.selection_mask->size() != pixel_count) return;  // nothing moves
    const std::vector<std::uint8_t>& mask = *f.selection_mask;
    const Uniforms u = shader_canvas::compute_uniforms(f.canvas_w, f.canvas_h, f.zoom, f.pan_offset, bw, bh,
                                                       frame_anim_time(f, std::chrono::steady_clock::now()), true,
                                                       f.quick_mask, f.backdrop);
    const Vec2 origin = shader_canvas::clamped_origin(bw, bh, f.canvas_w, f.canvas_h, f.zoom, f.pan_offset);
    const auto [x_begin, y_begin, x_end, y_end] = drawn_span(t);
    // The pixels, and the canvas pixels they show, as the whole picture
    // finds them; only the outline's (the selection's border) change.
    for (int py = y_begin; py < y_end; ++py) {
        // Takes the centre of the target pixel, in units before scaling: row 13 under a clip at 10
        // with scale 2 gives (3 + 0.5) / 2 = 1.75.
        const float ly = (static_cast<float>(py - t.clip.y) + 0.5f) / t.scale;
        const float cy = (ly - origin.y) / f.zoom;
        // Must come before the cast to an index, which is undefined for negative or NaN values.
        if (!(cy >= 0) || cy >= static_cast<float>(f.canvas_h)) continue;
        const std::uint8_t* mask_row = mask.data() + static_cast<std::size_t>(cy) * f.canvas_w;
        std::uint8_t* row = t.pixels + static_cast<std::size_t>(py) * t.stride;
        for (int px_ = x_begin; px_ < x_end; ++px_) {
            const float lx = (static_cast<float>(px_ - t.clip.x) + 0.5f) / t.scale;
            const float cx = (lx - origin.x) / f.zoom;
            if (!(cx >= 0) || cx >= static_cast<float>(f.canvas_w)) continue;
            const float m = mask_row[static_cast<std::size_t>(cx)] / 255.0f;
            if (!(m > canvas_shader::kOutlineLevel)) continue;
            // An empty sample will do: above the outline level the shading returns a dash colour
            // without using it.
            const canvas_shader::Rgba c = canvas_shader::shade_fragment(u, lx, ly, cx, cy, canvas_shader::Rgba{}, m);
            // As the whole picture lays it over a cleared pixel.
            std::uint8_t* out = row + static_cast<std::size_t>(px_) * 4;
            // Overwrites instead of blending. Dashes are partly transparent, so laying them over
            // the previous step would let the old dashes show through. A black dash of alpha 0.8
            // stores 0, 0, 0, 204.
            out[0] = to_byte(c.r * c.a);
            out[1] = to_byte(c.g * c.a);
            out[2] = to_byte(c.b * c.a);
            out[3] = to_byte(c.a);
        }
    }
}

void render_canvas_software(const CanvasFrame& f, ui::SoftwareTarget& t) {
    const float bw = f.bounds.width, bh = f.bounds.height;
    if (!(bw > 0) || !(bh > 0) || !(t.scale > 0) || f.canvas_w == 0 || f.canvas_h == 0 || !f.composite_pixels) return;
    const Uniforms u = shader_canvas::compute_uniforms(f.canvas_w, f.canvas_h, f.zoom, f.pan_offset, bw, bh,
                                                       frame_anim_time(f, std::chrono::steady_clock::now()),
                                                       f.selection_mask != nullptr, f.quick_mask, f.backdrop);
    const Vec2 origin = shader_canvas::clamped_origin(bw, bh, f.canvas_w, f.canvas_h, f.zoom, f.pan_offset);
    const std::size_t pixel_count = static_cast<std::size_t>(f.canvas_w) * f.canvas_h;
    // A mask of another size is ignored, as the index worked out for canvas pixels would not fit
    // it.
    const std::vector<std::uint8_t>* mask =
        f.selection_mask && f.selection_mask->size() == pixel_count ? f.selection_mask.get() : nullptr;
    // Canvas pixels per target pixel, and the samples per side averaged when
    // the footprint is too wide for an area average (the same rule as the
    // GPU's).
    const float footprint = 1.0f / (f.zoom * t.scale);
    const int n = canvas_shader::footprint_samples(footprint);
    // The lock is held until all bands are done, since they read through px.
    f.composite_pixels->read([&](std::span<const std::uint8_t> px) {
        const bool have_pixels = px.size() == pixel_count * 4;
        // Clamps to the edge, because sample points near the border can fall outside the canvas.
        auto texel = [&](float x, float y) {
            const auto ix = static_cast<std::size_t>(std::clamp(x, 0.0f, static_cast<float>(f.canvas_w) - 1.0f));
            const auto iy = static_cast<std::size_t>(std::clamp(y, 0.0f, static_cast<float>(f.canvas_h) - 1.0f));
            const std::uint8_t* p = &px[(iy * f.canvas_w + ix) * 4];
            return canvas_shader::Rgba{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
        };
        auto sample_at = [&](float cx, float cy) {
            if (n == 1) return texel(cx, cy);
            if (footprint <= canvas_shader::kMaxAreaFootprint)
                return canvas_shader::area_average(px.data(), f.canvas_w, f.canvas_h, cx, cy, footprint);
            canvas_shader::Rgba sum;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    // Spreads the sample points evenly around the centre: 8 samples over a
                    // footprint of 16 lie at -7, -5 and so on up to 7.
                    const float ox = ((static_cast<float>(i) + 0.5f) / static_cast<float>(n) - 0.5f) * footprint;
                    const float oy = ((static_cast<float>(j) + 0.5f) / static_cast<float>(n) - 0.5f) * footprint;
                    const canvas_shader::Rgba s = texel(cx + ox, cy + oy);
                    // Colour is weighted by alpha, so the hidden colour of transparent pixels does
                    // not bleed into the average. It is divided by the alpha sum below, and alpha
                    // itself by the number of samples.
                    sum.r += s.r * s.a;
                    sum.g += s.g * s.a;
                    sum.b += s.b * s.a;
                    sum.a += s.a;
                }
            const float count = static_cast<float>(n * n);
            if (sum.a <= 0) return canvas_shader::Rgba{};
            return canvas_shader::Rgba{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / count};
        };
        // Only the visible part of the bounds is worked out.
        const auto [x_begin, y_begin, x_end, y_end] = drawn_span(t);
        // With no rows the clamp below would get an upper limit under its lower one.
        if (x_end <= x_begin || y_end <= y_begin) return;
        // Rows in bands of about kBandPixels each, side by side when there
        // are several (a whole frame); the few pixels of a moving outline's
        // frame stay on this thread and wake no other.
        constexpr std::size_t kBandPixels = 16384;
        const auto rows = static_cast<std::size_t>(y_end - y_begin);
        const auto width = static_cast<std::size_t>(x_end - x_begin);
        // 1920 by 1080 gives 126 bands and 100 by 100 a single one. The limit of rows leaves each
        // band at least one row.
        const std::size_t bands = std::clamp<std::size_t>(rows * width / kBandPixels, 1, rows);
        parallel::parallel_for(0, bands, [&](std::size_t first, std::size_t last) {
            // Multiplying before dividing makes neighbouring bands meet exactly: 10 rows in 3
            // bands split at 0, 3, 6 and 10. No row belongs to two bands, so they write to the
            // target without a lock.
            const int band_y0 = y_begin + static_cast<int>(first * rows / bands);
            const int band_y1 = y_begin + static_cast<int>(last * rows / bands);
            for (int py = band_y0; py < band_y1; ++py) {
                const float ly = (static_cast<float>(py - t.clip.y) + 0.5f) / t.scale;
                const float cy = (ly - origin.y) / f.zoom;
                if (!(cy >= 0) || cy >= static_cast<float>(f.canvas_h)) continue;
                const auto iy = static_cast<std::size_t>(cy);
                std::uint8_t* row = t.pixels + static_cast<std::size_t>(py) * t.stride;
                for (int px_ = x_begin; px_ < x_end; ++px_) {
                    const float lx = (static_cast<float>(px_ - t.clip.x) + 0.5f) / t.scale;
                    const float cx = (lx - origin.x) / f.zoom;
                    if (!(cx >= 0) || cx >= static_cast<float>(f.canvas_w)) continue;
                    const std::size_t i = iy * f.canvas_w + static_cast<std::size_t>(cx);
                    canvas_shader::Rgba sample;
                    if (have_pixels) sample = sample_at(cx, cy);
                    const float m = mask ? (*mask)[i] / 255.0f : 0.0f;
                    canvas_shader::Rgba c = canvas_shader::shade_fragment(u, lx, ly, cx, cy, sample, m);
                    std::uint8_t* out = row + static_cast<std::size_t>(px_) * 4;
                    // Premultiplied, laid over what the target holds (source-over).
                    const float keep = 1.0f - c.a;
                    // An opaque colour replaces the old one, as keep is 0; a dash of alpha 0.9
                    // keeps a tenth of it.
                    out[0] = to_byte(c.r * c.a + out[0] / 255.0f * keep);
                    out[1] = to_byte(c.g * c.a + out[1] / 255.0f * keep);
                    out[2] = to_byte(c.b * c.a + out[2] / 255.0f * keep);
                    out[3] = to_byte(c.a + out[3] / 255.0f * keep);
                }
            }
        });
    });
}

}  // namespace mesk::ordra_canvas_core
