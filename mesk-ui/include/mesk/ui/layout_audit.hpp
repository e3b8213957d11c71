#pragma once
// Checks a laid-out tree against the space it was given, from the layout
// alone: every node inside its parent (a scrolling node's child may run past
// its bottom: that part is reached by scrolling), every text run inside its
// node, no two text runs on top of each other, and every scrolling area tall
// enough to show what it scrolls.

#include <mesk/ui/layout.hpp>

#include <string>
#include <vector>

namespace mesk::ui {

struct LayoutFault {
    enum class Kind : unsigned char {
        OutsideParent,  // a node runs past its parent (or the frame)
        TextCut,        // a text run is larger than its node
        TextOverlap,    // two text runs overlap
        Unreachable,    // a scrolling area too low to show its content
    };
    Kind kind;
    Rect rect;         // absolute
    Rect other;        // the parent, the text's node or the other text run
    std::string text;  // the text involved, when there is one
    std::string other_text;
};

// Smallest height a scrolling area must keep to show a row of what it scrolls.
inline constexpr float kMinScrollHeight = 16;

// `frame` is the rectangle the root must stay in (a pane, a dialog card).
std::vector<LayoutFault> audit_layout(const Node& root, Rect frame);

// One line per fault, for test failure messages.
std::string describe(const std::vector<LayoutFault>& faults);

// How far below its own top a node's content reaches: its height, or more
// when children run past its bottom (children of clipping or scrolling nodes
// are not followed: their content is cut or scrolled).
float content_bottom(const Node& node);

}  // namespace mesk::ui
