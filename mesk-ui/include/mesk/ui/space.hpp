/*
 * Provides two elements without children: Space, which takes up room and draws nothing, and Rule,
 * which draws a line. Both report their lengths through size() and settle them in layout() against
 * the limits offered. Neither overrides tag() or state(), so nothing here is remembered between
 * frames.
 */
#pragma once
// Empty space and horizontal or vertical rules.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <functional>

namespace mesk::ui {

class Space final : public Widget {
public:
    Space(Length width = Length::shrink(), Length height = Length::shrink()) : width_(width), height_(height) {}
    static Space with_width(Length w) { return Space(w, Length::shrink()); }
    static Space with_height(Length h) { return Space(Length::shrink(), h); }

    Sizing size() const override { return {width_, height_}; }
    Node layout(Tree&, Renderer&, const Limits& limits) override {
        // The last argument is a default-constructed content size, as a space has no content to
        // measure.
        return Node(limits.width(width_).height(height_).resolve(width_, height_, {}));
    }
    void draw(const Tree&, Renderer&, const DrawStyle&, Layout, Cursor, const Rect&) const override {}

private:
    Length width_;
    Length height_;
};

// Fills only the width, so in a row it pushes its neighbours apart without asking for height.
inline Space horizontal_space() { return Space(Length::fill(), Length::shrink()); }
inline Space vertical_space() { return Space(Length::shrink(), Length::fill()); }

struct RuleStyle {
    Color color = Color::rgb(0.25f, 0.25f, 0.25f);
    // Separate from the room the rule takes: Rule::horizontal(10) with this default has a 10 px
    // extent and a 1 px line.
    float width = 1;  // thickness of the line drawn in the rule's extent
    Radius radius;
};

class Rule final : public Widget {
public:
    using StyleFn = std::function<RuleStyle()>;
    // A horizontal rule `height` px tall filling the width, or a vertical one.
    static Rule horizontal(float height) { return Rule(true, height); }
    static Rule vertical(float width) { return Rule(false, width); }
    Rule& style(StyleFn f) & { style_ = std::move(f); return *this; }
    Rule&& style(StyleFn f) && { style_ = std::move(f); return std::move(*this); }

    Sizing size() const override;
    Node layout(Tree&, Renderer&, const Limits& limits) override;
    void draw(const Tree&, Renderer& renderer, const DrawStyle&, Layout layout, Cursor, const Rect&) const override;

private:
    // Private, so rules are made through horizontal() or vertical(), which keep the flag and the
    // meaning of extent in step: height when horizontal, width otherwise.
    Rule(bool horizontal, float extent) : horizontal_(horizontal), extent_(extent) {}
    bool horizontal_;
    float extent_;
    StyleFn style_;
};

}  // namespace mesk::ui
