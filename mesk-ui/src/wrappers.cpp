/*
 * Implements three widgets that each wrap one element and change a single thing about it. Two of
 * them pass each call to their child with the layout and subtree they were given, and step in only
 * on events: one holds back touches outside its bounds, the other turns a right press the child
 * left alone into a message. The third builds its content from the space available and caches both
 * the element and its node, so its methods first make sure that cache is filled and then move it
 * to where the wrapper stands.
 */
#include <mesk/ui/context_click.hpp>
#include <mesk/ui/shrink_responsive.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/touch_guard.hpp>

namespace mesk::ui {

namespace {

// The position of a finger event, or nothing for any other event. Fingers
// carry their own position: the pointer of the toolkit follows the mouse.
std::optional<Point> finger_position(const Event& event) {
    const auto* t = std::get_if<touch::Event>(&event);
    // The generic lambda needs a position of one and the same type in each alternative of
    // touch::Event, so a new kind of touch without one fails to compile here.
    if (!t) return std::nullopt;
    return std::visit([](const auto& f) { return f.position; }, *t);
}

}  // namespace

// ---- TouchGuard ------------------------------------------------------------

Node TouchGuard::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    // The child's node is returned as the wrapper's own, with no level in between. That is why the
    // other methods can hand their layout on unchanged, while the widget tree does have an extra
    // level and needs children[0].
    return child_[0].widget().layout(tree.children[0], renderer, limits);
}

void TouchGuard::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                      const Rect& viewport) const {
    child_[0].widget().draw(tree.children[0], renderer, style, layout, cursor, viewport);
}

void TouchGuard::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    child_[0].widget().operate(tree.children[0], layout, renderer, operation);
}

Status TouchGuard::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                            Shell& shell, const Rect& viewport) {
    // Touches are tested by the finger's own position, not by the cursor, which may be resting
    // elsewhere. With bounds from (0, 0) to (100, 50), a finger at (120, 10) is ignored here and
    // the child never sees it; mouse and keyboard events skip the test.
    if (std::holds_alternative<touch::Event>(event)) {
        auto p = finger_position(event);
        if (!p || !layout.bounds().contains(*p)) return Status::Ignored;
    }
    return child_[0].widget().on_event(tree.children[0], event, layout, cursor, renderer, shell, viewport);
}

Interaction TouchGuard::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                          Renderer& renderer) const {
    return child_[0].widget().mouse_interaction(tree.children[0], layout, cursor, viewport, renderer);
}

std::unique_ptr<Overlay> TouchGuard::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    return child_[0].widget().overlay(tree.children[0], layout, renderer, translation);
}

// ---- ContextClick ----------------------------------------------------------

Node ContextClick::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    return child_[0].widget().layout(tree.children[0], renderer, limits);
}

void ContextClick::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                        const Rect& viewport) const {
    child_[0].widget().draw(tree.children[0], renderer, style, layout, cursor, viewport);
}

void ContextClick::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    child_[0].widget().operate(tree.children[0], layout, renderer, operation);
}

Status ContextClick::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                              Shell& shell, const Rect& viewport) {
    // The child goes first, so a nested widget that captures the right press keeps it and nothing
    // is published for the outer one.
    if (child_[0].widget().on_event(tree.children[0], event, layout, cursor, renderer, shell, viewport) ==
        Status::Captured)
        return Status::Captured;
    if (is_button_press(event, MouseButton::Right)) {
        // Gives no position when the cursor is unavailable or outside the bounds, and the press
        // then stays Ignored for other widgets to use.
        if (auto p = cursor.position_over(layout.bounds())) {
            shell.publish(on_right_press_(*p));
            return Status::Captured;
        }
    }
    return Status::Ignored;
}

Interaction ContextClick::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                            Renderer& renderer) const {
    return child_[0].widget().mouse_interaction(tree.children[0], layout, cursor, viewport, renderer);
}

std::unique_ptr<Overlay> ContextClick::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    return child_[0].widget().overlay(tree.children[0], layout, renderer, translation);
}

// ---- ShrinkResponsive ------------------------------------------------------

ShrinkResponsive::ShrinkResponsive(std::function<Element(Size)> view)
    : view_(std::move(view)), element_(Space(Length::fixed(0), Length::shrink())) {}

void ShrinkResponsive::refresh(Tree& content_tree, Size size) {
    // Compared as floats: a NaN component always counts as a new size.
    if (size.width == size_.width && size.height == size_.height) return;
    // The size is recorded after the view has run, so if the view throws, the next call tries
    // again. The cached node belongs to the old element and has to go with it, and the diff fits
    // the stored widget state to the new element before anything uses the two together.
    element_ = view_(size);
    size_ = size;
    layout_.reset();
    content_tree.diff(element_);
}

const Node& ShrinkResponsive::ensure_layout(Tree& content_tree, Renderer& renderer) const {
    // Fills the cache even from const methods. The minimum is left empty and only the maximum is
    // set, so content may come out smaller than size_.
    if (!layout_) layout_ = element_.widget().layout(content_tree, renderer, Limits{{}, size_});
    return *layout_;
}

Layout ShrinkResponsive::shifted(Layout wrapper) const {
    // Needs a filled cache, so ensure_layout() comes first in each caller. The parent places its
    // own copy of the node, not the cached one, hence the offset: with the wrapper at (50, 20) and
    // the cached node at (5, 5) it is (45, 15), which brings the content to (50, 20).
    return Layout(*layout_, wrapper.position() - layout_->position);
}

Node ShrinkResponsive::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    // The content's tree is kept inside this widget's state rather than among tree.children,
    // because the content is not known until a size is.
    auto& content = tree.state_as<ShrinkResponsiveState>().content;
    refresh(content, limits.max);
    // Returns a copy, so the wrapper takes the size of its content and not the whole of
    // limits.max.
    return ensure_layout(content, renderer);
}

// The operations below run after layout; the cached node is normally there.
// When an event dropped it, it is laid out again within the last size, which
// needs the content's tree as the layout pass does.
void ShrinkResponsive::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
                            Cursor cursor, const Rect& viewport) const {
    // The cast is needed because a dropped node is laid out again here, and that takes the
    // content's tree as mutable.
    auto& content = const_cast<Tree&>(tree).state_as<ShrinkResponsiveState>().content;
    ensure_layout(content, renderer);
    element_.widget().draw(content, renderer, style, shifted(layout), cursor, viewport);
}

void ShrinkResponsive::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    auto& content = tree.state_as<ShrinkResponsiveState>().content;
    ensure_layout(content, renderer);
    element_.widget().operate(content, shifted(layout), renderer, operation);
}

Status ShrinkResponsive::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                                  Shell& shell, const Rect& viewport) {
    auto& content = tree.state_as<ShrinkResponsiveState>().content;
    ensure_layout(content, renderer);
    std::vector<Msg> queue;
    // The content gets a shell of its own so that a layout it invalidates can be told apart from
    // an invalidation already noted in the outer shell. Its clipboard is the outer one, and
    // merge() hands the results on.
    Shell inner(queue, shell.clipboard());
    Status status = element_.widget().on_event(content, event, shifted(layout), cursor, renderer, inner, viewport);
    // Dropped only after the event has been handled, since shifted() reads the cached node for
    // that call. The next method to run lays the content out again.
    if (inner.is_layout_invalid()) layout_.reset();
    shell.merge(inner);
    return status;
}

Interaction ShrinkResponsive::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                                Renderer& renderer) const {
    auto& content = const_cast<Tree&>(tree).state_as<ShrinkResponsiveState>().content;
    ensure_layout(content, renderer);
    return element_.widget().mouse_interaction(content, shifted(layout), cursor, viewport, renderer);
}

std::unique_ptr<Overlay> ShrinkResponsive::overlay(Tree& tree, Layout layout, Renderer& renderer,
                                                   Vector translation) {
    auto& content = tree.state_as<ShrinkResponsiveState>().content;
    // The content is built again for the size it was given, so what it shows
    // in its overlay matches the space it really has.
    refresh(content, layout.bounds().size());
    ensure_layout(content, renderer);
    return element_.widget().overlay(content, shifted(layout), renderer, translation);
}

}  // namespace mesk::ui
