/*
 * Shows one content element through an area that may be shorter than it, and scrolls it vertically
 * with a bar at the right edge. Layout measures the content, stores the area and content sizes in
 * the tree's State and clamps the offset there; drawing, events and overlays read that offset
 * later, so layout has to run first. The content's own layout stays unscrolled: painting shifts it
 * up by the offset, while the cursor and viewport handed to it are shifted down by the same
 * amount. The bar's geometry is not stored but worked out again from bounds, content height and
 * offset.
 */
#include <mesk/ui/container.hpp>
#include <mesk/ui/layout_audit.hpp>
#include <mesk/ui/scrollable.hpp>

#include <cmath>

namespace mesk::ui {

namespace {
constexpr float kLinePixels = 60;
// Floor for the scroller's height, so very long content still leaves something to grab.
constexpr float kMinScroller = 8;
}  // namespace

// Scroll position as a fraction from 0 to 1. Content that fits has no range and gives 0, which
// also avoids dividing by zero.
float ScrollViewport::relative_y() const {
    float range = content_bounds.height - bounds.height;
    return range > 0 ? std::clamp(offset_y / range, 0.0f, 1.0f) : 0.0f;
}

ScrollableStyle default_scrollable_style(ScrollableStatus status, bool scrollbar_hovered) {
    ScrollableStyle s;
    // Dragging wins over hovering, since the cursor may leave the bar during a drag.
    if (status == ScrollableStatus::Dragged) s.scroller = Color::rgb(0.6f, 0.6f, 0.6f);
    else if (scrollbar_hovered) s.scroller = Color::rgb(0.5f, 0.5f, 0.5f);
    return s;
}

// The other methods read content_[0] unchecked, so the vector must keep this one element.
Scrollable::Scrollable(Element content) { content_.push_back(std::move(content)); }

Node Scrollable::layout_fitting(Tree& child, Renderer& renderer, Size available) {
    Widget& content = content_[0].widget();
    Node node = content.layout(child, renderer, Limits{{0, 0}, available});
    float need = content_bottom(node);
    // Half a pixel of slack keeps rounding from bringing up a bar for content that really fits.
    if (need <= available.height + 0.5f) return node;
    // Taller than the area: the content gets the height it needs beside the
    // bar (a shrinking area keeps its content's own width and grows by the
    // bar). A narrower content may wrap onto more lines: measure again.
    const float bar = std::max(bar_width_, scroller_width_) + bar_margin_;
    float width = std::max(available.width - bar, 0.0f);
    if (width_.kind == Length::Kind::Shrink) width = std::min(width, node.size.width);
    // Each pass grows the area by what still runs out. Fill children with
    // a least height share that growth, so what runs out roughly halves
    // each pass: a few more passes settle it.
    for (int pass = 0; pass < 8; ++pass) {
        // With need at 500 and a bottom measured at 540, the next pass offers 540; a bottom of
        // 540.3 then ends the loop.
        node = content.layout(child, renderer, Limits{{0, 0}, {width, need}});
        const float again = content_bottom(node);
        if (again <= need + 0.5f) break;
        need = again;
    }
    // The content may end below its node's own height. The stored content height sets the bar and
    // the scroll range, so it has to reach that end.
    node.size.height = std::max(node.size.height, need);
    return node;
}

Node Scrollable::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    Limits l = limits.width(width_).height(height_);
    Node content;
    if (fit_ && std::isfinite(l.max.height) && std::isfinite(l.max.width)) {
        // A shrinking area may use the whole height allowed. Otherwise the height is resolved with
        // an empty content size, as nothing has been measured yet.
        const float height = height_.kind == Length::Kind::Shrink ? l.max.height : l.resolve(width_, height_, {}).height;
        content = layout_fitting(tree.children[0], renderer, {l.max.width, std::max(height, min_height_)});
    } else {
        // Unlimited height lets the content report what it needs; only the width is bound.
        Limits child_limits{{0, 0}, {l.max.width, Infinity}};
        content = content_[0].widget().layout(tree.children[0], renderer, child_limits);
    }
    Size size = l.resolve(width_, height_, content.size);
    // Applied after resolving, so the minimum wins even over the limits.
    size.height = std::max(size.height, min_height_);
    // The content was measured without the bar's strip, so a shrinking area adds it back, up to
    // the width allowed.
    if (fit_ && width_.kind == Length::Kind::Shrink && content.size.height > size.height + 0.5f)
        size.width = std::min(content.size.width + std::max(bar_width_, scroller_width_) + bar_margin_, l.max.width);
    auto& st = tree.state_as<State>();
    st.bounds = Rect::from({}, size);
    st.content_bounds = Rect::from({}, content.size);
    // A requested fraction can only become pixels once the new sizes are stored. It is used once,
    // then cleared.
    if (st.relative_pending) {
        st.offset_y = *st.relative_pending * st.max_offset();
        st.relative_pending.reset();
    }
    // The content may have shrunk or the area grown since the last layout, leaving the old offset
    // out of range.
    st.offset_y = st.clamped();
    std::vector<Node> kids;
    kids.push_back(std::move(content));
    Node node(size, std::move(kids));
    node.flags |= ScrollsChildren | ClipsChildren;
    return node;
}

// Gives no bar when the content fits or the area has no height. Example: an area 200 high over
// content 800 high gives a scroller of 200 * 0.25 = 50; at offset 300 of 600 it sits 150 * 0.5 =
// 75 below the top.
std::optional<Scrollable::Bar> Scrollable::bar(const Rect& bounds, float content_height, float offset) const {
    if (content_height <= bounds.height || bounds.height <= 0) return std::nullopt;
    float total = std::max(bar_width_, scroller_width_);
    Rect rail{bounds.x + bounds.width - total - bar_margin_, bounds.y, total, bounds.height};
    float ratio = bounds.height / content_height;
    float h = std::max(bounds.height * ratio, kMinScroller);
    float range = content_height - bounds.height;
    float y = rail.y + (bounds.height - h) * (range > 0 ? std::clamp(offset / range, 0.0f, 1.0f) : 0.0f);
    Rect scroller{rail.x + (total - scroller_width_) / 2, y, scroller_width_, h};
    return Bar{rail, scroller};
}

// Over the bar, outside the area or during a drag the content gets a levitating cursor, so it
// doesn't react as if hovered. The shift by the offset matches the cursor to the unscrolled
// layout.
Cursor Scrollable::content_cursor(const State& st, Layout layout, Cursor cursor) const {
    Rect bounds = layout.bounds();
    auto b = bar(bounds, layout.child(0).bounds().height, st.clamped());
    bool over_bar = b && cursor.is_over(b->rail);
    Cursor c = (cursor.is_over(bounds) && !over_bar && !st.grab_offset) ? cursor : cursor.levitate();
    return c.translated({0, st.clamped()});
}

void Scrollable::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                      const Rect& viewport) const {
    const auto& st = tree.state_as<State>();
    Rect bounds = layout.bounds();
    auto visible = bounds.intersection(viewport);
    if (!visible) return;
    float offset = st.clamped();
    auto b = bar(bounds, layout.child(0).bounds().height, offset);
    bool bar_hovered = b && cursor.is_over(b->rail);
    ScrollableStatus status = st.grab_offset ? ScrollableStatus::Dragged
                              : cursor.is_over(bounds) ? ScrollableStatus::Hovered
                                                       : ScrollableStatus::Active;
    ScrollableStyle s = style_ ? style_(status, bar_hovered) : default_scrollable_style(status, bar_hovered);
    draw_box(renderer, bounds, s.container);
    DrawStyle inner = style;
    if (s.container.text_color) inner.text_color = *s.container.text_color;

    // The clip is pushed before the translation so that it stays fixed to the area while the
    // content moves beneath it.
    renderer.push_clip(*visible);
    renderer.push_translation({0, -offset});
    content_[0].widget().draw(tree.children[0], renderer, inner, layout.child(0), content_cursor(st, layout, cursor),
                              visible->translated({0, offset}));
    renderer.pop_translation();
    renderer.pop_clip();

    // Drawn after both pops, so the bar lies over the content and doesn't scroll with it.
    if (b) {
        if (s.rail_background || s.rail_border.width > 0)
            renderer.fill_quad(Quad{b->rail, s.rail_border, {}}, s.rail_background.value_or(Color::Transparent));
        renderer.fill_quad(Quad{b->scroller, s.scroller_border, {}}, s.scroller);
    }
}

void Scrollable::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    auto& st = tree.state_as<State>();
    Rect bounds = layout.bounds();
    operation.scrollable(st, id_ ? &*id_ : nullptr, bounds, layout.child(0).bounds(), {0, -st.clamped()});
    operation.container(id_ ? &*id_ : nullptr, bounds, [&](Operation& op) {
        content_[0].widget().operate(tree.children[0], layout.child(0), renderer, op);
    });
}

Status Scrollable::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                            Shell& shell, const Rect& viewport) {
    auto& st = tree.state_as<State>();
    Rect bounds = layout.bounds();
    float content_h = layout.child(0).bounds().height;
    // Clamping before taking the starting value keeps a mere range correction from being published
    // as a scroll.
    st.offset_y = st.clamped();
    float before = st.offset_y;
    auto notify = [&] {
        if (on_scroll_ && st.offset_y != before)
            shell.publish(on_scroll_(ScrollViewport{st.offset_y, bounds, layout.child(0).bounds()}));
        if (st.offset_y != before) shell.request_redraw();
    };

    // The content first, unless the scroller is being dragged.
    if (!st.grab_offset) {
        auto visible = bounds.intersection(viewport);
        Rect content_viewport = visible ? visible->translated({0, st.offset_y}) : Rect{};
        Status s = content_[0].widget().on_event(tree.children[0], event, layout.child(0),
                                                 content_cursor(st, layout, cursor), renderer, shell, content_viewport);
        // An inner scrollable that takes the wheel thus keeps the outer one still.
        if (s == Status::Captured) return s;
    }

    auto b = bar(bounds, content_h, st.offset_y);
    if (auto* w = event_as<mouse::WheelScrolled>(event)) {
        // Ignoring the wheel when nothing can scroll lets an enclosing scrollable use it.
        if (!cursor.is_over(bounds) || !can_scroll(st)) return Status::Ignored;
        float dy = w->unit == mouse::WheelScrolled::Unit::Lines ? w->delta.y * kLinePixels : w->delta.y;
        // A positive delta moves towards the top: one line of -1 gives dy = -60 and raises the
        // offset by 60.
        st.offset_y = std::clamp(st.offset_y - dy, 0.0f, st.max_offset());
        notify();
        return Status::Captured;
    }
    if (is_button_press(event, MouseButton::Left) && b) {
        auto p = cursor.position_over(b->rail);
        if (!p) return Status::Ignored;
        // The second test accepts a press beside a scroller narrower than its rail, at the same
        // height.
        if (b->scroller.contains(*p) || (p->y >= b->scroller.y && p->y < b->scroller.bottom())) {
            st.grab_offset = p->y - b->scroller.y;
        } else {
            // A press on the rail centres the scroller there and grabs it.
            st.grab_offset = b->scroller.height / 2;
        }
        // Reverses the placement done in bar(). With a track of 150, a range of 600 and a scroller
        // 50 high, a rail press 125 below the top grabs at 25 and gives 100 / 150 * 600 = 400. A
        // press on the scroller itself leaves the offset where it was.
        float track = bounds.height - b->scroller.height;
        if (track > 0) st.offset_y = std::clamp((p->y - *st.grab_offset - bounds.y) / track, 0.0f, 1.0f) * st.max_offset();
        notify();
        return Status::Captured;
    }
    if (auto* m = event_as<mouse::CursorMoved>(event)) {
        // There is no test for being over the area, so a drag goes on when the cursor strays
        // outside.
        if (!st.grab_offset || !b) return Status::Ignored;
        float track = bounds.height - b->scroller.height;
        if (track > 0)
            st.offset_y = std::clamp((cursor.land_position().value_or(m->position).y - *st.grab_offset - bounds.y) / track, 0.0f, 1.0f) * st.max_offset();
        notify();
        return Status::Captured;
    }
    // Doesn't ask for a bar, so a drag still ends if the content came to fit meanwhile.
    if (is_button_release(event, MouseButton::Left) && st.grab_offset) {
        st.grab_offset.reset();
        shell.request_redraw();
        return Status::Captured;
    }
    return Status::Ignored;
}

Interaction Scrollable::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                          Renderer& renderer) const {
    const auto& st = tree.state_as<State>();
    Rect bounds = layout.bounds();
    auto b = bar(bounds, layout.child(0).bounds().height, st.clamped());
    // The bar hides the content's own cursor shape, also while a drag strays over the content.
    if (st.grab_offset || (b && cursor.is_over(b->rail))) return Interaction::Idle;
    auto visible = bounds.intersection(viewport);
    return content_[0].widget().mouse_interaction(tree.children[0], layout.child(0), content_cursor(st, layout, cursor),
                                                  visible ? visible->translated({0, st.clamped()}) : Rect{}, renderer);
}

// Overlays are placed from the unscrolled layout, so the scroll shift is added to the translation
// to keep them beside their widget.
std::unique_ptr<Overlay> Scrollable::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    auto& st = tree.state_as<State>();
    return content_[0].widget().overlay(tree.children[0], layout.child(0), renderer,
                                        translation + Vector{0, -st.clamped()});
}

}  // namespace mesk::ui
