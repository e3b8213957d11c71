#pragma once
// The canvas as a primitive of the toolkit's shader element: OpenGL in
// place when the window has a context, the same picture in software
// otherwise.

#include <mesk/ordra_canvas_core/canvas_pipeline.hpp>
#include <mesk/ui/primitive.hpp>

namespace mesk::ordra_canvas_core {

class CanvasShaderPrimitive final : public ui::Primitive {
public:
    explicit CanvasShaderPrimitive(CanvasFrame frame) : frame_(std::move(frame)) {}

    const CanvasFrame& frame() const { return frame_; }

    void prepare(ui::GpuContext& gpu, ui::PrimitiveStorage& storage, const ui::Rect& bounds,
                 const ui::Viewport& viewport) override;
    void render(ui::GpuContext& gpu, ui::PrimitiveStorage& storage, const ui::PhysicalRect& clip) override;
    void render_software(ui::SoftwareTarget& target, ui::PrimitiveStorage& storage, const ui::Rect& bounds) override;
    // A frame of the moving outline over this frame's own picture: the
    // outline's pixels only.
    bool render_software_moving(ui::SoftwareTarget& target, ui::PrimitiveStorage& storage,
                                const ui::Rect& bounds) override;
    // The same composite seen the same way, nothing changed since and no
    // moving outline (which follows the clock).
    bool same_picture(const ui::Primitive& drawn) const override;
    // The same, with the same selection outline moving the same way.
    bool same_still_picture(const ui::Primitive& drawn) const override;

private:
    CanvasFrame frame_;
};

// Draws a frame into a premultiplied RGBA8 region (the software path).
void render_canvas_software(const CanvasFrame& frame, ui::SoftwareTarget& target);
// Draws again only the pixels of the frame's selection outline, the ones
// that follow the clock, over the frame's picture drawn before.
void render_canvas_outline_software(const CanvasFrame& frame, ui::SoftwareTarget& target);

}  // namespace mesk::ordra_canvas_core
