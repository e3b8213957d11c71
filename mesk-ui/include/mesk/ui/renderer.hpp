#pragma once
// The drawing and text-measuring surface that widgets use. The Qt renderer
// implements it with QPainter; it is plain C++ so that widget code and tests
// stay free of Qt.

#include <mesk/ui/image_handle.hpp>
#include <mesk/ui/path.hpp>
#include <mesk/ui/style.hpp>
#include <mesk/ui/text_spec.hpp>

#include <cstddef>
#include <memory>
#include <optional>

namespace mesk::ui {

class Primitive;

struct Quad {
    Rect bounds;
    Border border;
    Shadow shadow;
};

enum class FilterMethod : unsigned char { Linear, Nearest };

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void fill_quad(const Quad& quad, Color background) = 0;
    virtual void fill_text(const TextSpec& text, const Rect& bounds, Color color, const Rect& clip) = 0;
    virtual void draw_image(const ImageHandle& image, const Rect& bounds, FilterMethod filter, float opacity) = 0;
    virtual void draw_svg(const SvgHandle& svg, std::optional<Color> tint, const Rect& bounds) = 0;
    virtual void fill_path(const Path& path, Color color, FillRule rule) = 0;
    virtual void stroke_path(const Path& path, const Stroke& stroke) = 0;
    virtual void draw_primitive(const std::shared_ptr<Primitive>& primitive, const Rect& bounds) = 0;

    virtual void push_clip(const Rect& clip) = 0;
    virtual void pop_clip() = 0;
    virtual void push_translation(Vector v) = 0;
    virtual void pop_translation() = 0;
    // Turns everything drawn until the matching pop by `radians` (clockwise
    // on screen) about `pivot`.
    virtual void push_rotation(Point pivot, float radians) = 0;
    virtual void pop_rotation() = 0;

    // Size of the text laid out within `bounds` (wrapping at its width).
    virtual Size measure_text(const TextSpec& text, Size bounds) = 0;
    // Single-line helpers for carets and selections: x of the caret before
    // byte `index`, and the byte index of the caret nearest to x.
    virtual float caret_x(const TextSpec& text, std::size_t index) = 0;
    virtual std::size_t hit_caret(const TextSpec& text, float x) = 0;

    virtual Font default_font() const { return Font{}; }
    virtual float default_size() const { return 16; }
};

}  // namespace mesk::ui
