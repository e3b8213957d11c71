#include <mesk/ui/beside_or_below.hpp>

namespace mesk::ui {

// Both arrangements share the tree's shape, so the chosen one works on this
// widget's own tree as if it were its own.
Node BesideOrBelow::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    // Half a pixel of rounding does not make a row a column.
    wide_chosen_ = limits.max.width + 0.5f >= least_wide_width_;
    return chosen().layout(tree, renderer, limits);
}

void BesideOrBelow::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                         const Rect& viewport) const {
    chosen().draw(tree, renderer, style, layout, cursor, viewport);
}

void BesideOrBelow::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    chosen().operate(tree, layout, renderer, operation);
}

Status BesideOrBelow::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                               Shell& shell, const Rect& viewport) {
    return chosen().on_event(tree, event, layout, cursor, renderer, shell, viewport);
}

Interaction BesideOrBelow::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                             Renderer& renderer) const {
    return chosen().mouse_interaction(tree, layout, cursor, viewport, renderer);
}

std::unique_ptr<Overlay> BesideOrBelow::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    return chosen().overlay(tree, layout, renderer, translation);
}

}  // namespace mesk::ui
