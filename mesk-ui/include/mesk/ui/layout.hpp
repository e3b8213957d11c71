#pragma once
// The result of layout: a tree of nodes, each with a size and a position
// relative to its parent. A Layout is a node seen at its absolute position.

#include <mesk/ui/length.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace mesk::ui {

// What a node tells the layout audit and the scroll-when-taller area about
// its children.
enum NodeFlag : std::uint8_t {
    ClipsChildren = 1,    // children past its bounds are cut off
    ScrollsChildren = 2,  // its child may be taller than it: the rest is reached by scrolling
    LayersChildren = 4,   // its children lie on top of each other (a stack)
    TextRun = 8,          // a run of text; `ink` is where it is drawn
    ElidedText = 16,      // a single-line text cut with "…" to fit
    ScrollsSideways = 32, // its children may run past its sides: reached by scrolling sideways
    CropsChildren = 64,   // it shows a part of a larger child on purpose (a cropped picture)
};

struct Node {
    Size size;
    Point position;  // relative to the parent node
    std::vector<Node> children;
    std::uint8_t flags = 0;
    // Text runs: the rectangle the text is drawn in, relative to the node,
    // and the text itself (owned by the element, valid while the element
    // tree lives).
    Rect ink;
    const std::string* label = nullptr;

    Node() = default;
    explicit Node(Size s) : size(s) {}
    Node(Size s, std::vector<Node> c) : size(s), children(std::move(c)) {}

    Rect bounds() const { return Rect::from(position, size); }
    Node& move_to(Point p) {
        position = p;
        return *this;
    }
    // Places this node inside `space` (starting at its current position).
    Node& align(Alignment horizontal, Alignment vertical, Size space) {
        position.x += offset(horizontal, space.width - size.width);
        position.y += offset(vertical, space.height - size.height);
        return *this;
    }

private:
    static float offset(Alignment a, float free) {
        if (a == Alignment::Center) return free / 2;
        if (a == Alignment::End) return free;
        return 0;
    }
};

class Layout {
public:
    Layout(const Node& node, Vector offset = {}) : node_(&node), origin_(offset + Vector{node.position.x, node.position.y}) {}

    Rect bounds() const { return Rect::from(Point{origin_.x, origin_.y}, node_->size); }
    Point position() const { return {origin_.x, origin_.y}; }
    std::size_t child_count() const { return node_->children.size(); }
    Layout child(std::size_t i) const { return Layout(node_->children[i], origin_); }
    const Node& node() const { return *node_; }

private:
    const Node* node_;
    Vector origin_;
};

}  // namespace mesk::ui
