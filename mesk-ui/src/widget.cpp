/*
 * Provides the default behaviour of widgets: the defaults take the children from child_elements
 * and match them by index with the state trees and, where one is needed, the layout nodes. Tree
 * carries widget state over a rebuild by comparing tags. Overlays opened by several children are
 * joined into an OverlayGroup, which paints in order and takes input in reverse. The image and SVG
 * handles share immutable data and draw their ids from one counter.
 */
#include <mesk/ui/space.hpp>
#include <mesk/ui/widget.hpp>

#include <atomic>

namespace mesk::ui {

// A default element holds a Space of zero size, so its widget pointer isn't null.
Element::Element() : widget_(std::make_shared<Space>(Length::fixed(0), Length::fixed(0))) {}

// Recursive by way of Widget::children, which builds a Tree for each child element, so one call
// creates the whole subtree.
Tree::Tree(const Element& element)
    : tag(element.widget().tag()), state(element.widget().state()), children(element.widget().children()) {}

void Tree::diff(const Element& element) {
    // With the same tag the state stays and the widget updates the tree in place. With another tag
    // the state would be of the wrong kind, so the node is replaced along with all its children.
    if (element.widget().tag() == tag) {
        element.widget().diff(*this);
    } else {
        *this = Tree(element);
    }
}

void Tree::diff_children(std::span<const Element> elements) {
    // Matching is by position: three trees against five elements are three diffs and two new
    // trees. An element inserted at the front therefore meets the state of the one it displaced.
    // The surplus is cut first so that elements[i] stays in range below.
    if (children.size() > elements.size()) children.resize(elements.size());
    for (std::size_t i = 0; i < children.size(); ++i) children[i].diff(elements[i]);
    for (std::size_t i = children.size(); i < elements.size(); ++i) children.emplace_back(elements[i]);
}

std::vector<Tree> Widget::children() const {
    std::vector<Tree> out;
    auto kids = child_elements();
    out.reserve(kids.size());
    for (const auto& e : kids) out.emplace_back(e);
    return out;
}

void Widget::diff(Tree& tree) const { tree.diff_children(child_elements()); }

void Widget::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    auto kids = child_elements();
    if (kids.empty()) return;
    // The children are walked inside the callback and with the operation it receives, so container
    // decides whether and with what they are visited.
    operation.container(nullptr, layout.bounds(), [&](Operation& op) {
        for (std::size_t i = 0; i < kids.size() && i < tree.children.size() && i < layout.child_count(); ++i)
            kids[i].widget().operate(tree.children[i], layout.child(i), renderer, op);
    });
}

Status Widget::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                        Shell& shell, const Rect& viewport) {
    auto kids = child_elements();
    Status status = Status::Ignored;
    // The loop has no early exit: the remaining children still get an event that one has captured.
    // It stops at the shortest of the three lists.
    for (std::size_t i = 0; i < kids.size() && i < tree.children.size() && i < layout.child_count(); ++i)
        status = merge(status, kids[i].widget().on_event(tree.children[i], event, layout.child(i), cursor, renderer,
                                                         shell, viewport));
    return status;
}

Interaction Widget::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                      Renderer& renderer) const {
    auto kids = child_elements();
    for (std::size_t i = kids.size(); i-- > 0;) {
        // The loop runs downwards, so indexes without a tree or node come first. They are skipped
        // rather than ending the loop, since lower ones may be valid.
        if (i >= tree.children.size() || i >= layout.child_count()) continue;
        auto it = kids[i].widget().mouse_interaction(tree.children[i], layout.child(i), cursor, viewport, renderer);
        if (it != Interaction::None) return it;
    }
    return Interaction::None;
}

std::unique_ptr<Overlay> Widget::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    return children_overlay(child_elements(), tree.children, layout, renderer, translation);
}

std::unique_ptr<Overlay> children_overlay(std::span<const Element> children, std::span<Tree> trees, Layout layout,
                                          Renderer& renderer, Vector translation) {
    std::vector<std::unique_ptr<Overlay>> found;
    for (std::size_t i = 0; i < children.size() && i < trees.size() && i < layout.child_count(); ++i) {
        if (auto o = children[i].widget().overlay(trees[i], layout.child(i), renderer, translation))
            found.push_back(std::move(o));
    }
    // None gives null, which tells the caller that nothing is open; a single overlay is passed on
    // without a group around it.
    if (found.empty()) return nullptr;
    if (found.size() == 1) return std::move(found[0]);
    return std::make_unique<OverlayGroup>(std::move(found));
}

// ---- OverlayGroup -------------------------------------------------------

Node OverlayGroup::layout(Renderer& renderer, Size bounds) {
    std::vector<Node> nodes;
    nodes.reserve(children_.size());
    // Every child is laid out against the full bounds, and node i belongs to child i; the other
    // methods rely on that through layout.child(i).
    for (auto& c : children_) nodes.push_back(c->layout(renderer, bounds));
    return Node(bounds, std::move(nodes));
}

void OverlayGroup::draw(Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor) {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        // A child below one that holds the pointer sees it levitating.
        Cursor c = cursor;
        if (auto p = cursor.position()) {
            for (std::size_t j = i + 1; j < children_.size(); ++j)
                if (children_[j]->is_over(layout.child(j), renderer, *p)) c = cursor.levitate();
        }
        children_[i]->draw(renderer, style, layout.child(i), c);
    }
}

void OverlayGroup::operate(Layout layout, Renderer& renderer, Operation& operation) {
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->operate(layout.child(i), renderer, operation);
}

Status OverlayGroup::on_event(const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell) {
    Status status = Status::Ignored;
    Cursor c = cursor;
    // The last child is painted on top, so it gets the event first. Once a child lies under the
    // pointer, those below it see a levitating cursor but still receive the event.
    for (std::size_t i = children_.size(); i-- > 0;) {
        status = merge(status, children_[i]->on_event(event, layout.child(i), c, renderer, shell));
        if (auto p = c.position(); p && children_[i]->is_over(layout.child(i), renderer, *p)) c = c.levitate();
    }
    return status;
}

Interaction OverlayGroup::mouse_interaction(Layout layout, Cursor cursor, const Rect& viewport, Renderer& renderer) const {
    for (std::size_t i = children_.size(); i-- > 0;) {
        auto it = children_[i]->mouse_interaction(layout.child(i), cursor, viewport, renderer);
        // A child that answers None passes the question to the one below it.
        if (it != Interaction::None) return it;
    }
    return Interaction::None;
}

bool OverlayGroup::is_over(Layout layout, Renderer& renderer, Point cursor) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->is_over(layout.child(i), renderer, cursor)) return true;
    return false;
}

std::unique_ptr<Overlay> OverlayGroup::overlay(Layout layout, Renderer& renderer) {
    std::vector<std::unique_ptr<Overlay>> found;
    // Asks each child for the overlay it has opened in turn, so nesting continues through a group
    // as it does through a single overlay.
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (auto o = children_[i]->overlay(layout.child(i), renderer)) found.push_back(std::move(o));
    if (found.empty()) return nullptr;
    if (found.size() == 1) return std::move(found[0]);
    return std::make_unique<OverlayGroup>(std::move(found));
}

// ---- handles -----------------------------------------------------------

std::uint64_t next_handle_id() {
    // The first id given out is 1. The atomic increment keeps ids distinct when handles are made
    // on several threads.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

std::optional<ImageHandle> ImageHandle::from_rgba(std::uint32_t width, std::uint32_t height,
                                                  std::vector<std::uint8_t> bytes) {
    // An image of 2 by 3 needs exactly 24 bytes. The product is widened first, because in 32 bits
    // 65536 by 65536 would wrap to 0 and match an empty vector.
    if (static_cast<std::uint64_t>(width) * height * 4 != bytes.size()) return std::nullopt;
    ImageHandle h;
    h.id_ = next_handle_id();
    h.pixels_ = std::make_shared<const RgbaPixels>(RgbaPixels{width, height, std::move(bytes)});
    return h;
}

SvgHandle SvgHandle::from_memory(std::string bytes) {
    SvgHandle h;
    h.id_ = next_handle_id();
    // Copies of the handle share this one string, which is const so that none can change it for
    // the others.
    h.bytes_ = std::make_shared<const std::string>(std::move(bytes));
    return h;
}

const std::string& SvgHandle::bytes() const {
    // A reference is returned, so a handle without data needs an empty string that outlives the
    // call.
    static const std::string empty;
    return bytes_ ? *bytes_ : empty;
}

}  // namespace mesk::ui
