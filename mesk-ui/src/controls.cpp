/*
 * A checkbox, a toggler and a slider, each drawn directly from quads, paths and text without child
 * widgets. The values they show are members that events do not change: an event publishes a
 * message with the new value, and the control shows it once the view is built again with that
 * value. The checkbox and toggler ignore their trees, while the slider keeps there whether it is
 * being dragged.
 */
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/slider.hpp>
#include <mesk/ui/toggler.hpp>

#include <cmath>

namespace mesk::ui {

namespace {
// Tells whether the event is a left press or a touch inside the bounds. A touch is judged by the
// finger's position and not the cursor's. Both toggles act on this press, without waiting for the
// release.
bool pressed_over(const Event& event, Layout layout, Cursor cursor) {
    if (is_button_press(event, MouseButton::Left)) return cursor.is_over(layout.bounds());
    if (auto* f = event_as<touch::FingerPressed>(event))
        return cursor.kind() != Cursor::Kind::Levitating && layout.bounds().contains(f->position);
    return false;
}
}  // namespace

// ---- Checkbox --------------------------------------------------------------

TextSpec Checkbox::text_spec(const Renderer& r) const {
    // Layout and drawing both take the text from here, so the label is drawn with the font and
    // size it was measured with.
    TextSpec t;
    t.content = label_;
    t.font = font_ ? *font_ : r.default_font();
    t.size = text_size_ ? *text_size_ : r.default_size();
    return t;
}

Node Checkbox::layout(Tree&, Renderer& renderer, const Limits& limits) {
    Limits l = limits.width(width_);
    Size text{};
    // The label gets the width left beside the box and unlimited height, so it can wrap: with 100
    // available, a box of 16 and a spacing of 8, it has 76. The clamp keeps a very narrow width
    // from going negative.
    if (!label_.empty())
        text = renderer.measure_text(text_spec(renderer), {std::max(l.max.width - box_size_ - spacing_, 0.0f), Infinity});
    // Without a label the spacing is dropped too, leaving just the box.
    Size intrinsic{box_size_ + (label_.empty() ? 0 : spacing_ + text.width), std::max(box_size_, text.height)};
    return Node(l.resolve(width_, Length::shrink(), intrinsic));
}

void Checkbox::draw(const Tree&, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                    const Rect& viewport) const {
    Rect b = layout.bounds();
    if (!b.intersects(viewport)) return;
    ToggleStatus status = !on_toggle_ ? ToggleStatus::Disabled
                          : cursor.is_over(b) ? ToggleStatus::Hovered
                                              : ToggleStatus::Active;
    CheckboxStyle s = style_ ? style_(status, checked_) : CheckboxStyle{};
    Rect box{b.x, b.y + (b.height - box_size_) / 2, box_size_, box_size_};
    renderer.fill_quad(Quad{box, s.border, {}}, checked_ ? s.checked_background : s.background);
    if (checked_) {
        Path mark;
        // The tick's points are fractions of the box, so it scales along: in a box of 20 it runs
        // from (4.4, 10.4) through (8.4, 14.4) to (15.6, 6).
        mark.move_to({box.x + box_size_ * 0.22f, box.y + box_size_ * 0.52f})
            .line_to({box.x + box_size_ * 0.42f, box.y + box_size_ * 0.72f})
            .line_to({box.x + box_size_ * 0.78f, box.y + box_size_ * 0.3f});
        Stroke stroke;
        stroke.color = s.icon_color;
        // The stroke is an eighth of the box, but boxes below 12 keep 1.5 so the tick stays
        // visible.
        stroke.width = std::max(1.5f, box_size_ / 8);
        stroke.cap = LineCap::Round;
        stroke.join = LineJoin::Round;
        renderer.stroke_path(mark, stroke);
    }
    if (!label_.empty()) {
        Rect tr{box.right() + spacing_, b.y, std::max(b.width - box_size_ - spacing_, 0.0f), b.height};
        TextSpec t = text_spec(renderer);
        t.vertical = Alignment::Center;
        Color c = s.text_color.value_or(style.text_color);
        // Halving the colour's present alpha, not setting it to a half, keeps a translucent text
        // colour fainter still.
        if (status == ToggleStatus::Disabled) c = c.with_alpha(c.a * 0.5f);
        renderer.fill_text(t, tr, c, viewport);
    }
}

Status Checkbox::on_event(Tree&, const Event& event, Layout layout, Cursor cursor, Renderer&, Shell& shell, const Rect&) {
    if (on_toggle_ && pressed_over(event, layout, cursor)) {
        // checked_ itself is left alone; the message carries its opposite.
        shell.publish(on_toggle_(!checked_));
        return Status::Captured;
    }
    return Status::Ignored;
}

Interaction Checkbox::mouse_interaction(const Tree&, Layout layout, Cursor cursor, const Rect&, Renderer&) const {
    return on_toggle_ && cursor.is_over(layout.bounds()) ? Interaction::Pointer : Interaction::None;
}

// ---- Toggler ---------------------------------------------------------------

TextSpec Toggler::text_spec(const Renderer& r) const {
    TextSpec t;
    t.content = label_;
    t.font = r.default_font();
    t.size = text_size_ ? *text_size_ : r.default_size();
    return t;
}

Node Toggler::layout(Tree&, Renderer& renderer, const Limits& limits) {
    Limits l = limits.width(width_);
    Size text{};
    // Unlike the checkbox's label, this one is measured without a width limit, so the available
    // width does not make it wrap.
    if (!label_.empty()) text = renderer.measure_text(text_spec(renderer), {Infinity, Infinity});
    // The switch is twice as wide as it is high: with a size of 16, a spacing of 8 and a label 50
    // wide, the whole comes to 90.
    Size intrinsic{2 * size_ + (label_.empty() ? 0 : spacing_ + text.width), std::max(size_, text.height)};
    return Node(l.resolve(width_, Length::shrink(), intrinsic));
}

void Toggler::draw(const Tree&, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                   const Rect& viewport) const {
    Rect b = layout.bounds();
    if (!b.intersects(viewport)) return;
    TogglerStyle s = style_ ? style_(cursor.is_over(b), toggled_) : TogglerStyle{};
    // The switch sits at the right end; the label fills the space before it.
    Rect sw{b.right() - 2 * size_, b.y + (b.height - size_) / 2, 2 * size_, size_};
    if (!label_.empty()) {
        TextSpec t = text_spec(renderer);
        t.vertical = Alignment::Center;
        renderer.fill_text(t, Rect{b.x, b.y, std::max(sw.x - b.x - spacing_, 0.0f), b.height},
                           s.text_color.value_or(style.text_color), viewport);
    }
    renderer.fill_quad(Quad{sw, Border{Color::Transparent, 0, Radius(size_ / 2)}, {}},
                       toggled_ ? s.toggled_background : s.background);
    // The knob keeps the same gap on all sides. For a size of 20 the gap is 3 and the knob 14, so
    // in the switch of 40 it starts at 3 when off and at 23 when on.
    float pad = size_ * 0.15f;
    float d = size_ - 2 * pad;
    float x = toggled_ ? sw.right() - pad - d : sw.x + pad;
    renderer.fill_quad(Quad{Rect{x, sw.y + pad, d, d}, Border{Color::Transparent, 0, Radius(d / 2)}, {}}, s.foreground);
}

Status Toggler::on_event(Tree&, const Event& event, Layout layout, Cursor cursor, Renderer&, Shell& shell, const Rect&) {
    if (on_toggle_ && pressed_over(event, layout, cursor)) {
        shell.publish(on_toggle_(!toggled_));
        return Status::Captured;
    }
    return Status::Ignored;
}

Interaction Toggler::mouse_interaction(const Tree&, Layout layout, Cursor cursor, const Rect&, Renderer&) const {
    return on_toggle_ && cursor.is_over(layout.bounds()) ? Interaction::Pointer : Interaction::None;
}

// ---- Slider ----------------------------------------------------------------

float Slider::value_at(const Rect& bounds, float x) const {
    // An empty or reversed range has one answer, and leaving here also keeps such bounds away from
    // the final clamp, which requires min_ not to exceed max_.
    if (!(max_ > min_)) return min_;
    float f = bounds.width > 0 ? std::clamp((x - bounds.x) / bounds.width, 0.0f, 1.0f) : 0.0f;
    float v = min_ + (max_ - min_) * f;
    // Steps count from min_, not from zero: with a minimum of 1 and a step of 2, 5.8 becomes 5.
    if (step_ > 0) v = min_ + std::round((v - min_) / step_) * step_;
    // Rounding can pass the end: in 0 to 10 with a step of 4, the right edge rounds to 12 and is
    // brought back to 10.
    return std::clamp(v, min_, max_);
}

Node Slider::layout(Tree&, Renderer&, const Limits& limits) {
    Sizing s = size();
    return Node(limits.width(s.width).height(s.height).resolve(s.width, s.height, {0, height_}));
}

void Slider::draw(const Tree& tree, Renderer& renderer, const DrawStyle&, Layout layout, Cursor cursor,
                  const Rect& viewport) const {
    Rect b = layout.bounds();
    if (!b.intersects(viewport)) return;
    const auto& st = tree.state_as<State>();
    SliderStyle s = style_ ? style_(cursor.is_over(b), st.dragging) : SliderStyle{};
    // This is the reverse of value_at: the value's share of the range, held within 0 and 1 so that
    // a value outside it is drawn at an end. An empty range puts the handle at the left.
    float f = max_ > min_ ? std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f) : 0.0f;
    float cy = b.center().y;
    float hx = b.x + f * b.width;
    Border round{Color::Transparent, 0, Radius(s.rail_width / 2)};
    renderer.fill_quad(Quad{Rect{b.x, cy - s.rail_width / 2, b.width, s.rail_width}, round, {}}, s.rail);
    renderer.fill_quad(Quad{Rect{b.x, cy - s.rail_width / 2, hx - b.x, s.rail_width}, round, {}}, s.rail_filled);
    float r = s.handle_radius;
    Border hb = s.handle_border;
    hb.radius = Radius(r);
    // The handle is centred on the value's position, so at either end it reaches past the rail by
    // its radius.
    renderer.fill_quad(Quad{Rect{std::clamp(hx - r, b.x - r, b.right() - r), cy - r, 2 * r, 2 * r}, hb, {}}, s.handle);
}

Status Slider::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer&, Shell& shell, const Rect&) {
    auto& st = tree.state_as<State>();
    Rect b = layout.bounds();
    if (is_button_press(event, MouseButton::Left)) {
        // A press on the slider moves the value there at once and starts the drag.
        auto p = cursor.position_over(b);
        if (!p) return Status::Ignored;
        st.dragging = true;
        shell.publish(on_change_(value_at(b, p->x)));
        return Status::Captured;
    }
    if (auto* m = event_as<mouse::CursorMoved>(event)) {
        // While dragging, moves count even outside the bounds; value_at then gives the nearest end
        // for a pointer beyond the rail.
        if (!st.dragging) return Status::Ignored;
        shell.publish(on_change_(value_at(b, cursor.land_position().value_or(m->position).x)));
        return Status::Captured;
    }
    // The drag ends wherever the button is released. on_release_ is optional and carries no new
    // value, as the moves have already published it.
    if (is_button_release(event, MouseButton::Left) && st.dragging) {
        st.dragging = false;
        if (on_release_) shell.publish(*on_release_);
        return Status::Captured;
    }
    return Status::Ignored;
}

Interaction Slider::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect&, Renderer&) const {
    // Dragging is tested first, so the grabbing pointer stays when the drag leaves the bounds.
    if (tree.state_as<State>().dragging) return Interaction::Grabbing;
    return cursor.is_over(layout.bounds()) ? Interaction::Grab : Interaction::None;
}

}  // namespace mesk::ui
