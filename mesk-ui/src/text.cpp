#include <mesk/ui/text.hpp>

namespace mesk::ui {

TextSpec Text::text_spec(const Renderer& renderer) const {
    TextSpec s;
    s.content = content_;
    s.font = font_ ? *font_ : renderer.default_font();
    s.size = size_ ? *size_ : renderer.default_size();
    s.line_height = line_height_;
    s.wrapping = wrapping_;
    s.horizontal = align_x_;
    s.vertical = align_y_;
    return s;
}

Node Text::layout(Tree&, Renderer& renderer, const Limits& limits) {
    Limits l = limits.width(width_).height(height_);
    Size measured = renderer.measure_text(text_spec(renderer), l.max);
    return Node(l.resolve(width_, height_, measured));
}

void Text::draw(const Tree&, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor, const Rect& viewport) const {
    Rect b = layout.bounds();
    if (!b.intersects(viewport) || content_.empty()) return;
    renderer.fill_text(text_spec(renderer), b, color_.value_or(style.text_color), viewport);
}

}  // namespace mesk::ui
