/*
 * Sizes and draws images and icons, and hosts content that is built to suit the space available.
 * The picture widgets settle their box in layout and skip drawing when it lies outside the
 * viewport; an image is then fitted into its box, while an icon fills it. Responsive calls its
 * view function during layout with the largest size on offer and keeps the result until that size
 * changes. Its other methods pass the work to that content, using the first child of both the
 * state tree and the layout.
 */
#include <mesk/ui/image.hpp>
#include <mesk/ui/responsive.hpp>

namespace mesk::ui {

// Returns the rectangle to draw into, centred on the bounds. A 200 x 100 picture in a 100 x 100
// box at the origin has scales 0.5 and 1: Contain gives 100 x 50 at y = 25, and Cover gives 200 x
// 100 at x = -50, past the box on both sides.
Rect fit_content(ContentFit fit, Size natural, const Rect& bounds) {
    // A picture without a size has no ratio to keep, and this return also avoids dividing by zero
    // below.
    if (natural.width <= 0 || natural.height <= 0) return bounds;
    float sx = bounds.width / natural.width, sy = bounds.height / natural.height;
    float s = 1;
    switch (fit) {
        case ContentFit::Fill: return bounds;
        case ContentFit::Contain: s = std::min(sx, sy); break;
        case ContentFit::Cover: s = std::max(sx, sy); break;
        case ContentFit::None: s = 1; break;
        // The 1 in the list prevents enlarging: a 16 x 16 picture in a 64 x 64 box stays 16 x 16,
        // placed 24 in from each side.
        case ContentFit::ScaleDown: s = std::min({sx, sy, 1.0f}); break;
    }
    Size sz{natural.width * s, natural.height * s};
    return {bounds.x + (bounds.width - sz.width) / 2, bounds.y + (bounds.height - sz.height) / 2, sz.width, sz.height};
}

Node Image::layout(Tree&, Renderer&, const Limits& limits) {
    Size natural{static_cast<float>(handle_.width()), static_cast<float>(handle_.height())};
    Limits l = limits.width(width_).height(height_);
    Size size = l.resolve(width_, height_, natural);
    // A shrinking side follows the other one's scale, keeping the aspect ratio.
    if (natural.width > 0 && natural.height > 0 && fit_ == ContentFit::Contain) {
        // A 200 x 100 picture with a fixed height of 50 gets a width of 100. If the limit cuts
        // that width, the height stays as it is and drawing centres a smaller picture in the box.
        if (width_.kind == Length::Kind::Shrink && height_.kind != Length::Kind::Shrink)
            size.width = std::min(size.height * natural.width / natural.height, l.max.width);
        else if (height_.kind == Length::Kind::Shrink && width_.kind != Length::Kind::Shrink)
            size.height = std::min(size.width * natural.height / natural.width, l.max.height);
    }
    return Node(size);
}

void Image::draw(const Tree&, Renderer& renderer, const DrawStyle&, Layout layout, Cursor, const Rect& viewport) const {
    Rect b = layout.bounds();
    if (!b.intersects(viewport)) return;
    Size natural{static_cast<float>(handle_.width()), static_cast<float>(handle_.height())};
    Rect r = fit_content(fit_, natural, b);
    // Cover and None can give a rectangle larger than the box. Only then is a clip pushed, and the
    // same flag decides the pop, which keeps the two paired.
    bool clip = r.width > b.width || r.height > b.height;
    if (clip) renderer.push_clip(b);
    renderer.draw_image(handle_, r, filter_, opacity_);
    if (clip) renderer.pop_clip();
}

Node Svg::layout(Tree&, Renderer&, const Limits& limits) {
    Limits l = limits.width(width_).height(height_);
    // The 16 x 16 natural size is what an icon gets when both sides shrink and the limits allow
    // it.
    Size size = l.resolve(width_, height_, {16, 16});
    // Icons are square unless both sides are given.
    if (height_.kind == Length::Kind::Shrink) size.height = std::min(size.width, l.max.height);
    // Runs after the height is settled, so a height cut by its limit narrows the width too.
    if (width_.kind == Length::Kind::Shrink) size.width = std::min(size.height, l.max.width);
    return Node(size);
}

void Svg::draw(const Tree&, Renderer& renderer, const DrawStyle&, Layout layout, Cursor cursor, const Rect& viewport) const {
    Rect b = layout.bounds();
    if (!b.intersects(viewport)) return;
    renderer.draw_svg(handle_, tint_color(cursor.is_over(b)), b);
}

// ---- Responsive ------------------------------------------------------------

std::vector<Tree> Responsive::children() const { return {Tree()}; }

std::span<const Element> Responsive::child_elements() const {
    if (content_.empty() && view_) {
        // Inspection before layout: build for an unbounded size.
        auto& self = const_cast<Responsive&>(*this);
        // Leaves built_for_ unset, so the first layout still replaces this content with one built
        // for the real size.
        self.content_.push_back(view_({Infinity, Infinity}));
    }
    return content_;
}

Node Responsive::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    Size size = limits.max;
    // The view function runs again only for a new size or when nothing is built, so the content
    // stays the same over repeated layouts at one size.
    if (!built_for_ || !(*built_for_ == size) || content_.empty()) {
        content_.clear();
        content_.push_back(view_(size));
        built_for_ = size;
        if (tree.children.empty()) tree.children.emplace_back();
        // Matches the state tree to the new content before layout, draw or events use the two
        // together.
        tree.children[0].diff(content_[0]);
    }
    Node inner = content_[0].widget().layout(tree.children[0], renderer, Limits{{}, size});
    std::vector<Node> kids;
    kids.push_back(std::move(inner));
    // The content is laid out with no minimum, while this node fills the space it is offered,
    // however small the content is.
    return Node(limits.resolve(Length::fill(), Length::fill(), {}), std::move(kids));
}

void Responsive::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                      const Rect& viewport) const {
    if (content_.empty()) return;
    content_[0].widget().draw(tree.children[0], renderer, style, layout.child(0), cursor, viewport);
}

void Responsive::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    if (!content_.empty()) content_[0].widget().operate(tree.children[0], layout.child(0), renderer, operation);
}

Status Responsive::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                            Shell& shell, const Rect& viewport) {
    if (content_.empty()) return Status::Ignored;
    return content_[0].widget().on_event(tree.children[0], event, layout.child(0), cursor, renderer, shell, viewport);
}

Interaction Responsive::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                          Renderer& renderer) const {
    if (content_.empty()) return Interaction::None;
    return content_[0].widget().mouse_interaction(tree.children[0], layout.child(0), cursor, viewport, renderer);
}

std::unique_ptr<Overlay> Responsive::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    if (content_.empty()) return nullptr;
    return content_[0].widget().overlay(tree.children[0], layout.child(0), renderer, translation);
}

}  // namespace mesk::ui
