/*
 * Draws a drop-down selection field and the floating menu of options that it opens. The field's
 * tree state holds the open flag, the hovered option and the scroll offset; the field and its menu
 * both read and change it. A press on the field sets the open flag, after which overlay builds a
 * Menu placed against the field's bounds. The menu handles hovering, scrolling, keys and presses,
 * and reports a choice through a callback that publishes the message and clears the flag.
 */
#include <mesk/ui/container.hpp>
#include <mesk/ui/pick_list.hpp>

namespace mesk::ui {

namespace {
// Reserved on the right of the field in both layout and draw, so the text never runs under the
// arrow.
constexpr float kHandleWidth = 14;

// Holds references to the PickList and its tree state, so it must not outlive either. The scroll
// offset and hover live in that state, not here, and so carry over when a new Menu is built.
class Menu final : public Overlay {
public:
    Menu(PickList& list, PickList::State& state, Rect field, std::function<void(Shell&, std::size_t)> choose)
        : list_(list), state_(state), field_(field), choose_(std::move(choose)) {}

    // Opens downward if the list fits there or if there is at least as much room below as above;
    // otherwise it opens upward, ending at the field's top. With bounds 600 high, a field from 400
    // to 430 and ten options of 30, it wants 302, has 170 below and 400 above, so it sits at y 98.
    Node layout(Renderer& renderer, Size bounds) override {
        float oh = list_.option_height(renderer);
        // The extra 2 is one unit of border above and below the options.
        float want = oh * static_cast<float>(list_.options().size()) + 2;
        float below = bounds.height - field_.bottom();
        float above = field_.y;
        float h, y;
        if (want <= below || below >= above) {
            h = std::min(want, std::max(below, 0.0f));
            y = field_.bottom();
        } else {
            h = std::min(want, above);
            y = field_.y - h;
        }
        // Kept for the wheel handler, which needs both heights to limit scrolling, so layout must
        // run before events.
        content_height_ = want;
        height_ = h;
        return Node(Size{field_.width, h}).move_to({field_.x, y});
    }

    void draw(Renderer& renderer, const DrawStyle&, Layout layout, Cursor cursor) override {
        const MenuStyle& ms = list_.current_menu_style();
        Rect b = layout.bounds();
        renderer.fill_quad(Quad{b, ms.border, Shadow{Color::rgba(0, 0, 0, 0.3f), {0, 2}, 6}}, ms.background);
        float oh = list_.option_height(renderer);
        renderer.push_clip(b);
        for (std::size_t i = 0; i < list_.options().size(); ++i) {
            // option_at inverts this formula, so the 1 unit inset and the offset must change in
            // both places.
            Rect r{b.x + 1, b.y + 1 + oh * static_cast<float>(i) - state_.menu_offset, b.width - 2, oh};
            if (!r.intersects(b)) continue;
            // The selected option is highlighted only until something is hovered, so at most one
            // row is lit.
            bool hot = state_.hovered == i || (!state_.hovered && list_.selected() == i);
            if (hot) renderer.fill_quad(Quad{r, {}, {}}, ms.selected_background);
            Rect tr = r.shrink(Padding(0, 10));
            TextSpec s = list_.text_spec(renderer, list_.options()[i]);
            s.vertical = Alignment::Center;
            renderer.fill_text(s, tr, hot ? ms.selected_text_color : ms.text_color, b);
        }
        renderer.pop_clip();
    }

    std::optional<std::size_t> option_at(Renderer& renderer, Layout layout, Point p) const {
        Rect b = layout.bounds();
        if (!b.contains(p)) return std::nullopt;
        float oh = list_.option_height(renderer);
        // With options 30 high and an offset of 60, a point 11 below the menu's top gives 10 + 60
        // = 70, which is option 2.
        float rel = p.y - b.y - 1 + state_.menu_offset;
        // Rejects the top border, and must come before the cast, because a negative float has no
        // valid unsigned value.
        if (rel < 0) return std::nullopt;
        auto i = static_cast<std::size_t>(rel / oh);
        if (i >= list_.options().size()) return std::nullopt;
        return i;
    }

    Status on_event(const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell) override {
        if (event_as<mouse::CursorMoved>(event)) {
            auto p = cursor.position();
            auto hovered = p ? option_at(renderer, layout, *p) : std::nullopt;
            if (hovered != state_.hovered) shell.request_redraw();
            state_.hovered = hovered;
            // Ignored even when the hover changed, so the move is not claimed from other handlers.
            return Status::Ignored;
        }
        if (auto* w = event_as<mouse::WheelScrolled>(event)) {
            if (!cursor.is_over(layout.bounds())) return Status::Ignored;
            // Line-based wheels count 60 units per line; other deltas are used as they are.
            float dy = w->unit == mouse::WheelScrolled::Unit::Lines ? w->delta.y * 60 : w->delta.y;
            // The upper limit brings the last option to the bottom border: content of 302 in a
            // height of 170 scrolls at most 132. A list that fits stays at 0.
            state_.menu_offset = std::clamp(state_.menu_offset - dy, 0.0f, std::max(content_height_ - height_, 0.0f));
            shell.request_redraw();
            return Status::Captured;
        }
        if (auto* k = event_as<keyboard::KeyPressed>(event)) {
            std::size_t n = list_.options().size();
            // Leaves early on an empty list, where n - 1 below would wrap around.
            if (n == 0) return Status::Ignored;
            // Keys start from the hovered option, then the selected one, then the first.
            std::size_t current = state_.hovered.value_or(list_.selected().value_or(0));
            switch (k->key.named) {
                case NamedKey::ArrowDown:
                    // With nothing hovered, the first press highlights the current option itself;
                    // later presses step down and stop at the last.
                    state_.hovered = state_.hovered ? std::min(current + 1, n - 1) : current;
                    break;
                case NamedKey::ArrowUp: state_.hovered = current > 0 ? current - 1 : 0; break;
                case NamedKey::Enter:
                    // The selected index is not checked against the options until here, so it may
                    // lie past the end.
                    if (current < n) choose_(shell, current);
                    break;
                case NamedKey::Escape:
                    state_.is_open = false;
                    state_.hovered.reset();
                    break;
                default: return Status::Ignored;
            }
            shell.request_redraw();
            return Status::Captured;
        }
        if (is_button_press(event, MouseButton::Left) || event_as<touch::FingerPressed>(event)) {
            std::optional<Point> p = cursor.position();
            // A touch brings its own position, which replaces the cursor's.
            if (auto* f = event_as<touch::FingerPressed>(event)) p = f->position;
            // A press outside is left unclaimed; PickList::on_event closes an open menu on any
            // press it receives.
            if (!p || !layout.bounds().contains(*p)) return Status::Ignored;
            // A press on the border matches no option but is still captured, so the menu stays
            // open.
            if (auto i = option_at(renderer, layout, *p)) choose_(shell, *i);
            return Status::Captured;
        }
        return Status::Ignored;
    }

    Interaction mouse_interaction(Layout layout, Cursor cursor, const Rect&, Renderer&) const override {
        return cursor.is_over(layout.bounds()) ? Interaction::Pointer : Interaction::None;
    }

private:
    PickList& list_;
    PickList::State& state_;
    Rect field_;
    std::function<void(Shell&, std::size_t)> choose_;
    float content_height_ = 0;
    float height_ = 0;
};

}  // namespace

TextSpec PickList::text_spec(const Renderer& renderer, std::string_view s) const {
    TextSpec t;
    t.content = s;
    t.font = font_ ? *font_ : renderer.default_font();
    t.size = text_size_ ? *text_size_ : renderer.default_size();
    t.wrapping = Wrapping::None;
    return t;
}

// Menu layout, drawing and hit testing all take the row height from here, which keeps them in
// step.
float PickList::option_height(const Renderer& renderer) const {
    TextSpec t = text_spec(renderer, "");
    return t.line_height.to_absolute(t.size) + padding_.vertical();
}

// Measures every option and the placeholder unwrapped, so the natural width does not depend on
// what is selected. A widest text of 80 gives 80 + 14 + 4 = 98 before padding.
Node PickList::layout(Tree&, Renderer& renderer, const Limits& limits) {
    float widest = 0;
    for (const auto& o : options_) widest = std::max(widest, renderer.measure_text(text_spec(renderer, o), {Infinity, Infinity}).width);
    if (!placeholder_.empty())
        widest = std::max(widest, renderer.measure_text(text_spec(renderer, placeholder_), {Infinity, Infinity}).width);
    TextSpec t = text_spec(renderer, "");
    Size intrinsic{widest + kHandleWidth + 4, t.line_height.to_absolute(t.size)};
    Limits l = limits.width(width_);
    return Node(l.resolve(width_, Length::shrink(), intrinsic.expand(padding_)));
}

void PickList::draw(const Tree& tree, Renderer& renderer, const DrawStyle&, Layout layout, Cursor cursor,
                    const Rect& viewport) const {
    const auto& st = tree.state_as<State>();
    Rect b = layout.bounds();
    if (!b.intersects(viewport)) return;
    PickListStatus status = st.is_open ? PickListStatus::Opened
                            : cursor.is_over(b) ? PickListStatus::Hovered
                                                : PickListStatus::Active;
    PickListStyle s = style_ ? style_(status) : PickListStyle{};
    renderer.fill_quad(Quad{b, s.border, {}}, s.background);
    Rect inner = b.shrink(padding_);
    Rect text_rect{inner.x, inner.y, std::max(inner.width - kHandleWidth, 0.0f), inner.height};
    // An index past the end of the options counts as no selection, and the placeholder is shown.
    bool has = selected_ && *selected_ < options_.size();
    TextSpec t = text_spec(renderer, has ? std::string_view(options_[*selected_]) : std::string_view(placeholder_));
    t.vertical = Alignment::Center;
    renderer.push_clip(text_rect);
    renderer.fill_text(t, text_rect, has ? s.text_color : s.placeholder_color, text_rect);
    renderer.pop_clip();
    // The handle: a small downward triangle.
    float cx = inner.right() - kHandleWidth / 2, cy = b.center().y;
    Path arrow;
    arrow.move_to({cx - 4, cy - 2}).line_to({cx + 4, cy - 2}).line_to({cx, cy + 3}).close();
    renderer.fill_path(arrow, s.handle_color, FillRule::NonZero);
}

Status PickList::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer&, Shell& shell,
                          const Rect&) {
    auto& st = tree.state_as<State>();
    bool press = is_button_press(event, MouseButton::Left);
    const auto* finger = event_as<touch::FingerPressed>(event);
    if (!press && !finger) return Status::Ignored;
    // A finger is tested by its own position, but does not count as over the field while the
    // cursor is levitating.
    bool over = finger ? (layout.bounds().contains(finger->position) && cursor.kind() != Cursor::Kind::Levitating)
                       : cursor.is_over(layout.bounds());
    if (st.is_open) {
        // A press anywhere but in the menu closes it; one on the field too.
        st.is_open = false;
        st.hovered.reset();
        shell.request_redraw();
        // A press elsewhere closes the menu yet stays unclaimed, so whatever lies under it can
        // still respond.
        return over ? Status::Captured : Status::Ignored;
    }
    if (over) {
        st.is_open = true;
        st.hovered.reset();
        // Each opening starts scrolled to the top, whatever the last one left.
        st.menu_offset = 0;
        shell.request_redraw();
        return Status::Captured;
    }
    return Status::Ignored;
}

Interaction PickList::mouse_interaction(const Tree&, Layout layout, Cursor cursor, const Rect&, Renderer&) const {
    return cursor.is_over(layout.bounds()) ? Interaction::Pointer : Interaction::None;
}

// Returns a menu only while the state is open, so clearing is_open is all it takes to dismiss it.
// The translation shifts the field's bounds to where the menu must be anchored.
std::unique_ptr<Overlay> PickList::overlay(Tree& tree, Layout layout, Renderer&, Vector translation) {
    auto& st = tree.state_as<State>();
    if (!st.is_open) return nullptr;
    // Captures this and the tree state by reference, so the callback is valid only as long as both
    // are. It publishes the message for the chosen index, then closes the menu; the selected index
    // is not changed here.
    auto choose = [this, &st](Shell& shell, std::size_t i) {
        shell.publish(on_select_(i));
        st.is_open = false;
        st.hovered.reset();
        shell.request_redraw();
    };
    return std::make_unique<Menu>(*this, st, layout.bounds().translated(translation), choose);
}

}  // namespace mesk::ui
