/*
 * Places children from left to right and starts a new line when the next one would pass the width.
 * Sizes come first, with no limit on height, then positions; a line is finished only once its end
 * is known, because spreading and vertical centring need its full extent.
 */
#include <mesk/ui/wrap.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ui {

Node Wrap::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    const float width = limits.max.width;
    std::vector<Node> nodes(children_.size());
    for (std::size_t i = 0; i < children_.size(); ++i)
        nodes[i] = children_[i].widget().layout(tree.children[i], renderer, Limits{{}, {width, Infinity}});

    float x = 0, y = 0, line_height = 0, widest = 0;
    std::size_t line_start = 0;
    auto end_line = [&](std::size_t end) {
        const std::size_t gaps = end - line_start - 1;
        // Three children filling 80 of 100 get an extra 10 per gap, so they shift by 0, 10 and 20.
        // An infinite width has nothing to spread.
        const float extra = spread_ && gaps > 0 && std::isfinite(width) ? std::max(width - x, 0.0f) / gaps : 0.0f;
        for (std::size_t k = line_start; k < end; ++k) {
            nodes[k].move_to({nodes[k].position.x + extra * static_cast<float>(k - line_start), nodes[k].position.y});
            nodes[k].align(Alignment::Start, Alignment::Center, {0, line_height});
        }
        y += line_height;
        line_start = end;
    };
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const float w = nodes[i].size.width;
        // The first child of a line is placed even if it is too wide, so no line is empty. The
        // half pixel absorbs rounding.
        if (i > line_start && x + spacing_ + w > width + 0.5f) {
            end_line(i);
            y += line_spacing_;
            x = 0;
            line_height = 0;
        } else if (i > line_start) {
            x += spacing_;
        }
        nodes[i].move_to({x, y});
        x += w;
        widest = std::max(widest, x);
        line_height = std::max(line_height, nodes[i].size.height);
    }
    end_line(nodes.size());
    const float w = std::isfinite(width) ? width : widest;
    return Node(limits.resolve(Length::fixed(w), Length::shrink(), {w, y}), std::move(nodes));
}

void Wrap::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                const Rect& viewport) const {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        Layout child = layout.child(i);
        if (child.bounds().intersects(viewport))
            children_[i].widget().draw(tree.children[i], renderer, style, child, cursor, viewport);
    }
}

}  // namespace mesk::ui
