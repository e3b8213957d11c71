#pragma once
// A strip of tabs that fits its width. Tabs keep their own widths while they
// all fit; then they shrink to equal shares, never below a least width (an
// elided label inside them gives way); when even that is too wide the strip
// scrolls sideways, by the wheel or by the arrows at its ends. Whenever the
// active tab, the number of tabs or the strip's width changes, the active tab
// is scrolled into view. An element after the tabs (a "+" button) always
// stays visible at the strip's end.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>

namespace mesk::ui {

struct TabStripStyle {
    Color arrow = Color::rgb(0.8f, 0.8f, 0.8f);
    Color arrow_disabled = Color::rgba(0.8f, 0.8f, 0.8f, 0.3f);
    std::optional<Color> arrow_hover_background;
};

class TabStrip final : public Widget {
public:
    struct State {
        float offset = 0;  // how far the tabs are scrolled to the left
        std::optional<std::size_t> seen_active;
        std::size_t seen_count = 0;
        float seen_width = -1;
    };

    TabStrip(std::vector<Element> tabs, std::size_t active, Element trailing);
    MESK_UI_SETTER(TabStrip, min_tab_width, float, min_tab_)
    MESK_UI_SETTER(TabStrip, arrow_width, float, arrow_width_)
    TabStrip&& style(std::function<TabStripStyle()> f) && { style_ = std::move(f); return std::move(*this); }

    Sizing size() const override { return {Length::fill(), Length::shrink()}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    Tag tag() const override { return Tag::of<State>(); }
    std::any state() const override { return State{}; }
    void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;
    std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
    // The tabs, then the trailing element.
    std::span<const Element> child_elements() const override { return children_; }

    // Whether the strip scrolls at its last layout, and the visible part of
    // the tabs (for tests and drawing).
    static bool scrolls(Layout layout);
    static Rect tab_viewport(Layout layout);

private:
    std::size_t tab_count() const { return children_.size() - 1; }
    // The element and layout of child i (a tab, or the trailing element).
    Layout child_layout(Layout layout, std::size_t i) const;
    Cursor tab_cursor(Layout layout, Cursor cursor) const;

    std::vector<Element> children_;  // tabs, then trailing
    std::size_t active_;
    float min_tab_ = 80;
    float arrow_width_ = 18;
    std::function<TabStripStyle()> style_;
};

}  // namespace mesk::ui
