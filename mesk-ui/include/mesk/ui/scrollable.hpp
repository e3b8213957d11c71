#pragma once
// A vertical scroll area. The content is laid out without a height limit and
// scrolled by the wheel, by dragging the scroller, or by a press on the rail.
// The offset is widget state: it survives rebuilds.
//
// A fitting scroll area (fit) lays its content out in its own height, so
// that filling children fill it, and scrolls only when the content needs
// more: then the content gets the height it needs and the width left beside
// the bar. The area always clips its content.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>

namespace mesk::ui {

enum class ScrollableStatus : unsigned char { Active, Hovered, Dragged };

struct ScrollableStyle {
    BoxStyle container;
    std::optional<Color> rail_background;
    Border rail_border;
    Color scroller = Color::rgb(0.4f, 0.4f, 0.4f);
    Border scroller_border{Color::Transparent, 0, Radius(2)};
};

ScrollableStyle default_scrollable_style(ScrollableStatus status, bool scrollbar_hovered);

struct ScrollViewport {
    float offset_y = 0;
    Rect bounds;
    Rect content_bounds;
    // 0 at the top, 1 at the bottom.
    float relative_y() const;
};

class Scrollable final : public Widget {
public:
    using StyleFn = std::function<ScrollableStyle(ScrollableStatus, bool scrollbar_hovered)>;

    struct State : ScrollableOps {
        float offset_y = 0;
        std::optional<float> relative_pending;  // a snap waiting for the next layout
        std::optional<float> grab_offset;       // pointer offset within the scroller while dragging
        Rect bounds, content_bounds;

        void snap_to(float relative_y) override { relative_pending = relative_y; }
        void scroll_to(float absolute_y) override { offset_y = absolute_y; relative_pending.reset(); }
        void scroll_by(float dy, Rect, Rect) override { offset_y += dy; }
        float max_offset() const { return std::max(content_bounds.height - bounds.height, 0.0f); }
        float clamped() const { return std::clamp(offset_y, 0.0f, max_offset()); }
    };

    explicit Scrollable(Element content);
    MESK_UI_SETTER(Scrollable, id, std::optional<WidgetId>, id_)
    MESK_UI_SETTER(Scrollable, width, Length, width_)
    MESK_UI_SETTER(Scrollable, height, Length, height_)
    MESK_UI_SETTER(Scrollable, bar_width, float, bar_width_)
    MESK_UI_SETTER(Scrollable, bar_margin, float, bar_margin_)
    MESK_UI_SETTER(Scrollable, scroller_width, float, scroller_width_)
    MESK_UI_SETTER(Scrollable, fit, bool, fit_)
    // The least height of a filling area, kept even when its parent has less
    // room (the parent then overflows and its own scroll area takes over).
    MESK_UI_SETTER(Scrollable, min_height, float, min_height_)
    Scrollable&& style(StyleFn f) && { style_ = std::move(f); return std::move(*this); }
    template <class F>
    Scrollable&& on_scroll(F f) && { on_scroll_ = erase_message<ScrollViewport>(std::move(f)); return std::move(*this); }

    Sizing size() const override { return {width_, height_}; }
    bool yields_height() const override { return fit_ && height_.kind == Length::Kind::Shrink; }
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
    std::span<const Element> child_elements() const override { return content_; }

    // Geometry of the bar for bounds, content height and offset (tests use it).
    struct Bar {
        Rect rail;
        Rect scroller;
    };
    std::optional<Bar> bar(const Rect& bounds, float content_height, float offset) const;

private:
    Node layout_fitting(Tree& child, Renderer& renderer, Size available);
    bool can_scroll(const State& st) const { return !fit_ || st.max_offset() > 0; }
    Cursor content_cursor(const State& st, Layout layout, Cursor cursor) const;
    std::vector<Element> content_;
    std::optional<WidgetId> id_;
    Length width_ = Length::shrink();
    Length height_ = Length::shrink();
    float bar_width_ = 10;
    float bar_margin_ = 0;
    float scroller_width_ = 10;
    bool fit_ = false;
    float min_height_ = 0;
    StyleFn style_;
    std::function<Msg(ScrollViewport)> on_scroll_;
};

inline Scrollable scrollable(Element content) { return Scrollable(std::move(content)); }

}  // namespace mesk::ui
