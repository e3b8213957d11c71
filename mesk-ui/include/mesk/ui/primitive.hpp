#pragma once
// Custom GPU primitives (the shader element). A primitive is drawn with
// OpenGL in place when the window has a context; without one (headless
// rendering) the same frame is drawn by its software path.

#include <mesk/ui/geometry.hpp>

#include <any>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>

class QOpenGLExtraFunctions;

namespace mesk::ui {

struct Viewport {
    Size logical;
    float scale = 1;
};

// Integer rectangle in physical framebuffer pixels, origin top-left.
struct PhysicalRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Storage kept across frames, one value per type (textures, programs).
class PrimitiveStorage {
public:
    template <class T>
    T* get() {
        auto it = items_.find(typeid(T));
        return it == items_.end() ? nullptr : std::any_cast<T>(&it->second);
    }
    template <class T>
    T& store(T value) {
        auto& slot = items_[typeid(T)];
        slot = std::move(value);
        return *std::any_cast<T>(&slot);
    }
    void clear() { items_.clear(); }

private:
    std::unordered_map<std::type_index, std::any> items_;
};

// The OpenGL 3.3 context of the window, current while primitives run.
class GpuContext {
public:
    virtual ~GpuContext() = default;
    virtual QOpenGLExtraFunctions& gl() = 0;
    virtual unsigned framebuffer() const = 0;
    virtual int framebuffer_width() const = 0;
    virtual int framebuffer_height() const = 0;
};

// A premultiplied RGBA8 image region the software path draws into.
struct SoftwareTarget {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;  // bytes per row
    float scale = 1;
    PhysicalRect clip;  // the primitive's bounds in physical pixels, within the image
    // The part of the image worth drawing (the painter's clip); a primitive
    // may leave pixels outside it alone. Empty: all of `clip`.
    PhysicalRect visible;
};

class Primitive {
public:
    virtual ~Primitive() = default;
    // Uploads what the frame needs; runs with the context current.
    virtual void prepare(GpuContext& gpu, PrimitiveStorage& storage, const Rect& bounds, const Viewport& viewport) {}
    // Draws into the current framebuffer; viewport and scissor are set to `clip`.
    virtual void render(GpuContext& gpu, PrimitiveStorage& storage, const PhysicalRect& clip) = 0;
    // Draws the same frame without a GPU.
    virtual void render_software(SoftwareTarget& target, PrimitiveStorage& storage, const Rect& bounds) = 0;
    // Draws again, within `target.visible`, only what follows the clock (an
    // animation's frame), where the target holds this primitive's own
    // picture from an earlier frame. False when it cannot: the part is then
    // cleared and drawn whole.
    virtual bool render_software_moving(SoftwareTarget& target, PrimitiveStorage& storage, const Rect& bounds) {
        return false;
    }
    // Whether this primitive's software picture is, pixel for pixel, the one
    // `drawn` gave at the same bounds: then that one is shown again as it is.
    virtual bool same_picture(const Primitive& drawn) const { return false; }
    // Whether it is `drawn`'s picture but for what follows the clock, which
    // the animation's own repaints draw: a new frame of the window need not
    // draw it again for its sake.
    virtual bool same_still_picture(const Primitive& drawn) const { return same_picture(drawn); }
};

}  // namespace mesk::ui
