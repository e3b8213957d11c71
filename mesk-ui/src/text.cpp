/*
 * Measures, sizes and draws a piece of text, cutting it with an ellipsis on request. Layout does
 * the cutting and keeps the shortened string in the tree state, where draw picks it up, so layout
 * has to run first. Both start from the same text_spec, so measuring and drawing agree on font,
 * size and alignment.
 */
#include <mesk/ui/text.hpp>

namespace mesk::ui {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

// Byte offsets where a UTF-8 character starts, and the end.
std::vector<std::size_t> character_starts(std::string_view s) {
    // For "a€b", where the euro sign takes three bytes, this gives 0, 1, 4, 5. The final entry
    // makes the list one longer than the number of characters.
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
    out.push_back(s.size());
    return out;
}

float where(Alignment a, float free) {
    if (a == Alignment::Center) return free / 2;
    if (a == Alignment::End) return free;
    return 0;
}

}  // namespace

std::string elide_to_width(Renderer& renderer, const TextSpec& spec, float max_width) {
    TextSpec one = spec;
    one.wrapping = Wrapping::None;
    const Size unbounded{Infinity, Infinity};
    if (renderer.measure_text(one, unbounded).width <= max_width) return std::string(spec.content);
    auto fits = [&](std::string_view prefix) {
        std::string candidate(prefix);
        // No blank before the ellipsis.
        while (!candidate.empty() && candidate.back() == ' ') candidate.pop_back();
        candidate += kEllipsis;
        TextSpec t = one;
        t.content = candidate;
        return std::pair{renderer.measure_text(t, unbounded).width <= max_width, candidate};
    };
    const auto starts = character_starts(spec.content);
    // Binary search over the number of characters kept.
    std::size_t lo = 0, hi = starts.size() - 1;
    while (lo < hi) {
        // Rounding up is needed for the loop to end: with lo = 0 and hi = 1, rounding down would
        // give mid = 0, and lo = mid would change nothing.
        std::size_t mid = (lo + hi + 1) / 2;
        if (fits(spec.content.substr(0, starts[mid])).first) lo = mid;
        else hi = mid - 1;
    }
    // The loop doesn't test lo = 0, so the result is checked once more. If even the bare ellipsis
    // is too wide, the text becomes empty.
    auto [ok, text] = fits(spec.content.substr(0, starts[lo]));
    return ok ? text : std::string();
}

TextSpec Text::text_spec(const Renderer& renderer) const {
    TextSpec s;
    s.content = content_;
    s.font = font_ ? *font_ : renderer.default_font();
    s.size = size_ ? *size_ : renderer.default_size();
    s.line_height = line_height_;
    s.wrapping = elide_ ? Wrapping::None : wrapping_;
    s.horizontal = align_x_;
    s.vertical = align_y_;
    return s;
}

Node Text::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    Limits l = limits.width(width_).height(height_);
    TextSpec spec = text_spec(renderer);
    if (elide_) {
        auto& st = tree.state_as<ElideState>();
        st.shown = elide_to_width(renderer, spec, l.max.width);
        st.cut = st.shown != content_;
        spec.content = st.shown;
    }
    Size measured = renderer.measure_text(spec, l.max);
    Node node(l.resolve(width_, height_, measured));
    node.flags = TextRun;
    if (elide_ && tree.state_as<ElideState>().cut) node.flags |= ElidedText;
    // The ink is the area the text covers inside the node: text 40 wide, centred in a node of 100,
    // starts at 30.
    node.ink = Rect{where(align_x_, node.size.width - measured.width), where(align_y_, node.size.height - measured.height),
                    content_.empty() ? 0.0f : measured.width, measured.height};
    // The node keeps a pointer to the uncut text, so this widget's string must outlive it.
    node.label = &content_;
    return node;
}

void Text::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor, const Rect& viewport) const {
    Rect b = layout.bounds();
    if (!b.intersects(viewport) || content_.empty()) return;
    TextSpec spec = text_spec(renderer);
    if (elide_) {
        spec.content = tree.state_as<ElideState>().shown;
        if (spec.content.empty()) return;
    }
    renderer.fill_text(spec, b, color_.value_or(style.text_color), viewport);
}

}  // namespace mesk::ui
