/*
 * Gives one child and everything it opens another default text size while the window's renderer
 * still does the work. Each widget method builds a SizedRenderer on the stack around the renderer
 * it was handed and passes that down for the length of the call. An overlay lives on after the
 * call that made it, so it goes out wrapped in a SizedOverlay, which keeps just the size and
 * builds the same stack wrapper again in its own methods. No wrapper is stored, so none can refer
 * to a renderer from an earlier call.
 */
#include <mesk/ui/default_text_size.hpp>

namespace mesk::ui {

namespace {

// Hands every call on to the window's renderer but answers another default
// text size.
class SizedRenderer final : public Renderer {
public:
    // The base is held by reference and must outlive this object. That holds here because each
    // instance is a local of the call that received the renderer.
    SizedRenderer(Renderer& base, float size) : base_(base), size_(size) {}

    void fill_quad(const Quad& quad, Color background) override { base_.fill_quad(quad, background); }
    void fill_text(const TextSpec& text, const Rect& bounds, Color color, const Rect& clip) override {
        base_.fill_text(text, bounds, color, clip);
    }
    void draw_image(const ImageHandle& image, const Rect& bounds, FilterMethod filter, float opacity) override {
        base_.draw_image(image, bounds, filter, opacity);
    }
    void draw_svg(const SvgHandle& svg, std::optional<Color> tint, const Rect& bounds) override {
        base_.draw_svg(svg, tint, bounds);
    }
    void fill_path(const Path& path, Color color, FillRule rule) override { base_.fill_path(path, color, rule); }
    void stroke_path(const Path& path, const Stroke& stroke) override { base_.stroke_path(path, stroke); }
    void draw_primitive(const std::shared_ptr<Primitive>& primitive, const Rect& bounds) override {
        base_.draw_primitive(primitive, bounds);
    }
    void push_clip(const Rect& clip) override { base_.push_clip(clip); }
    void pop_clip() override { base_.pop_clip(); }
    void push_translation(Vector v) override { base_.push_translation(v); }
    void pop_translation() override { base_.pop_translation(); }
    void push_rotation(Point pivot, float radians) override { base_.push_rotation(pivot, radians); }
    void pop_rotation() override { base_.pop_rotation(); }
    // The spec goes through unchanged: a size already written in it is measured as it stands. The
    // other default is seen just by code that asks default_size() before it fills in a spec.
    Size measure_text(const TextSpec& text, Size bounds) override { return base_.measure_text(text, bounds); }
    float caret_x(const TextSpec& text, std::size_t index) override { return base_.caret_x(text, index); }
    std::size_t hit_caret(const TextSpec& text, float x) override { return base_.hit_caret(text, x); }
    Font default_font() const override { return base_.default_font(); }
    // The one answer that does not come from the base. With wrappers nested, the innermost wins:
    // 14 around 20 around the window's renderer answers 14.
    float default_size() const override { return size_; }

private:
    Renderer& base_;
    float size_;
};

// The content's menus and other overlays, drawn by the window's renderer
// after the content, keep the content's default text size.
class SizedOverlay final : public Overlay {
public:
    // Takes ownership of the inner overlay, which must not be null: the methods below call it
    // without a test, and both places that build a SizedOverlay return early on null.
    SizedOverlay(std::unique_ptr<Overlay> inner, float size) : inner_(std::move(inner)), size_(size) {}

    Node layout(Renderer& renderer, Size bounds) override {
        SizedRenderer r(renderer, size_);
        return inner_->layout(r, bounds);
    }
    void draw(Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor) override {
        SizedRenderer r(renderer, size_);
        inner_->draw(r, style, layout, cursor);
    }
    void operate(Layout layout, Renderer& renderer, Operation& operation) override {
        SizedRenderer r(renderer, size_);
        inner_->operate(layout, r, operation);
    }
    Status on_event(const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell) override {
        SizedRenderer r(renderer, size_);
        return inner_->on_event(event, layout, cursor, r, shell);
    }
    Interaction mouse_interaction(Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override {
        SizedRenderer r(renderer, size_);
        return inner_->mouse_interaction(layout, cursor, viewport, r);
    }
    bool is_over(Layout layout, Renderer& renderer, Point cursor) const override {
        SizedRenderer r(renderer, size_);
        return inner_->is_over(layout, r, cursor);
    }
    // An overlay opened from this one, such as a submenu, is wrapped as well, or it would be
    // handed the plain renderer and its default size. The wrapping repeats at each depth.
    std::unique_ptr<Overlay> overlay(Layout layout, Renderer& renderer) override {
        SizedRenderer r(renderer, size_);
        auto nested = inner_->overlay(layout, r);
        if (!nested) return nullptr;
        return std::make_unique<SizedOverlay>(std::move(nested), size_);
    }

private:
    std::unique_ptr<Overlay> inner_;
    float size_;
};

}  // namespace

// The child's node is returned as it is, with no node of its own around it. That is why the
// methods below hand their layout to the child unchanged, while the tree does go one step down, to
// children[0].
Node DefaultTextSize::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    SizedRenderer r(renderer, size_);
    return child_[0].widget().layout(tree.children[0], r, limits);
}

void DefaultTextSize::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                           const Rect& viewport) const {
    SizedRenderer r(renderer, size_);
    child_[0].widget().draw(tree.children[0], r, style, layout, cursor, viewport);
}

void DefaultTextSize::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    SizedRenderer r(renderer, size_);
    child_[0].widget().operate(tree.children[0], layout, r, operation);
}

Status DefaultTextSize::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                                 Shell& shell, const Rect& viewport) {
    SizedRenderer r(renderer, size_);
    return child_[0].widget().on_event(tree.children[0], event, layout, cursor, r, shell, viewport);
}

Interaction DefaultTextSize::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                               Renderer& renderer) const {
    SizedRenderer r(renderer, size_);
    return child_[0].widget().mouse_interaction(tree.children[0], layout, cursor, viewport, r);
}

// The local renderer ends with this call, so the overlay returned must not depend on it; the
// SizedOverlay carries the size by value instead.
std::unique_ptr<Overlay> DefaultTextSize::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    SizedRenderer r(renderer, size_);
    auto inner = child_[0].widget().overlay(tree.children[0], layout, r, translation);
    // Null means the child has no overlay open, and it must stay null: a wrapper around it would
    // look like an open overlay and fail at its first call.
    if (!inner) return nullptr;
    return std::make_unique<SizedOverlay>(std::move(inner), size_);
}

}  // namespace mesk::ui
