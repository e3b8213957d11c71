#pragma once
// The GPU canvas: the per-frame description (CanvasFrame), the long-lived
// textures (CanvasShaderPipeline) and the two per-frame steps, prepare and
// render. A canvas larger than the GPU's largest texture is split into tiles,
// each with its own pair of textures, so that it still shows whole.

#include <mesk/ordra_canvas_core/canvas_gpu.hpp>
#include <mesk/ordra_canvas_core/canvas_transform.hpp>
#include <mesk/ordra_canvas_core/shared_composite.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace mesk::ordra_canvas_core {

inline constexpr std::string_view kShaderCanvasLogTarget = "mesk_ordra_canvas_core::shader_canvas";

struct BoundsF {
    float x = 0, y = 0, width = 0, height = 0;
};

// What one frame of the canvas must show. Holds only shared handles.
struct CanvasFrame {
    std::uint32_t canvas_w = 0;
    std::uint32_t canvas_h = 0;
    float zoom = 1;
    Vec2 pan_offset;
    std::optional<TextureUpdate> texture_update;
    SharedComposite composite_pixels;
    bool full_upload = false;
    BoundsF bounds;
    std::shared_ptr<const std::vector<std::uint8_t>> selection_mask;
    bool selection_dirty = false;
    float anim_time = 0;
    // When set, the outline moves on from anim_time by the time passed
    // since this instant, read when the frame is drawn: a repaint alone
    // animates it, without a new view.
    std::optional<std::chrono::steady_clock::time_point> anim_since;
    bool quick_mask = false;
    // The backdrop of transparent pixels (Uniforms::backdrop).
    float backdrop = kCheckerBackdrop;
    // Set once this frame's uploads have reached the screen (prepared on the
    // GPU, or drawn by the software path). A view rebuilt before the frame
    // was drawn finds it unset and hands the same changes on again.
    std::shared_ptr<std::atomic<bool>> upload_ticket;
};

// The outline's animation time at the moment of drawing: anim_time moved on
// by the clock when anim_since is set, wrapped every 6 s (a whole number of
// dash cycles, so the outline never jumps).
float frame_anim_time(const CanvasFrame& f, std::chrono::steady_clock::time_point now);

struct CanvasTile {
    std::uint32_t x0 = 0, y0 = 0, width = 0, height = 0;
    TextureId composite = 0;
    TextureId selection = 0;
};

class CanvasShaderPipeline {
public:
    // Creates the program and textures for a canvas of the given size and
    // uploads the composite when its length matches.
    CanvasShaderPipeline(CanvasGpu& gpu, std::uint32_t canvas_w, std::uint32_t canvas_h,
                         std::span<const std::uint8_t> composite);

    void resize_texture(CanvasGpu& gpu, std::uint32_t canvas_w, std::uint32_t canvas_h,
                        std::span<const std::uint8_t> composite);
    // False (with a warning) when the composite does not match the size.
    bool upload_full_texture(CanvasGpu& gpu, std::span<const std::uint8_t> composite);
    void upload_dirty_region(CanvasGpu& gpu, const TextureUpdate& update);
    bool upload_selection_mask(CanvasGpu& gpu, std::span<const std::uint8_t> mask, std::uint32_t canvas_w,
                               std::uint32_t canvas_h);
    void draw(CanvasGpu& gpu) const;

    std::uint32_t canvas_w() const { return canvas_w_; }
    std::uint32_t canvas_h() const { return canvas_h_; }
    const std::vector<CanvasTile>& tiles() const { return tiles_; }

private:
    void make_textures(CanvasGpu& gpu, std::uint32_t canvas_w, std::uint32_t canvas_h);
    void write_full(CanvasGpu& gpu, std::span<const std::uint8_t> composite);

    std::uint32_t canvas_w_ = 0;
    std::uint32_t canvas_h_ = 0;
    std::vector<CanvasTile> tiles_;
};

// Uploads what changed (once per frame: a frame whose ticket is set has sent
// its changes) and writes the uniforms; creates or resizes the pipeline in
// `slot` as needed.
void prepare_canvas(const CanvasFrame& frame, CanvasGpu& gpu, std::optional<CanvasShaderPipeline>& slot);
// Draws the canvas; nothing (with a warning) without a pipeline.
void render_canvas(CanvasGpu& gpu, const std::optional<CanvasShaderPipeline>& slot);

// Splits a canvas side into pieces no longer than `max`.
std::vector<std::pair<std::uint32_t, std::uint32_t>> split_extent(std::uint32_t extent, std::uint32_t max);

}  // namespace mesk::ordra_canvas_core
