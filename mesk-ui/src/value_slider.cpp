/*
 * Shows a label and value inside a slider bar with a stepper column at its right edge, and turns
 * presses, drags, steps and typed numbers into messages. Event handling doesn't alter the widget's
 * own value: it publishes a snapped candidate, and the bar moves once the widget is built with a
 * new value. The drag, the owning finger and the typed entry live in the tree state. Layout also
 * fits the text and leaves it in that state for drawing, so layout has to run before draw.
 */
#include <mesk/ui/value_slider.hpp>

#include <mesk/support/text.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace mesk::ui {

namespace {

// Guards the divisions below: a linear step no larger than this doesn't snap, and a range no wider
// than this counts as empty.
constexpr float kEpsilon = std::numeric_limits<float>::epsilon();

// Text width by estimate, never measured: the view runs after every message.
float estimate(std::size_t chars, float size) { return static_cast<float>(chars) * size * 0.56f; }

// Checks characters, not syntax: "1-2" can be typed but parse_input turns it down. Admitting only
// these characters keeps an entry ASCII, which lets Backspace remove one byte.
bool is_entry_text(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-';
    });
}

// Drops the colour's alpha and returns an opaque one; k 0.28 keeps 72 percent of each channel.
Color darken(Color c, float k) { return Color::rgba(c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), 1); }

}  // namespace

// The scale turns logarithmic by itself when both ends are positive and the top is at least 20
// times the bottom: 20 to 20000 does, 10 to 100 doesn't, and neither does 0 to 100, whose lower
// end isn't above zero. logarithmic_ reads min_ and max_, so the class must declare those two
// before it.
ValueSlider::ValueSlider(std::string label, float value, std::pair<float, float> range, float step, std::string unit,
                         std::uint16_t decimals, ValueSliderStyle style,
                         std::shared_ptr<const std::function<Msg(float)>> on_change)
    : label_(std::move(label)),
      unit_(std::move(unit)),
      on_change_(std::move(on_change)),
      decimals_(decimals),
      min_(range.first),
      max_(range.second),
      style_(std::move(style)),
      value_(value),
      step_(step),
      // A NaN ratio compares false.
      logarithmic_(max_ / min_ >= 20.0f && 0.0f < min_ && min_ < max_) {}

float ValueSlider::snap_value(float x) const {
    // Steps are counted from min_, not from zero: with min 1 and step 5, 8 becomes 6. The clamp
    // comes after the rounding, so an end off the grid can still be reached: in 0 to 10 with step
    // 4, 10 rounds to 12 and returns to 10.
    if (!logarithmic_ && step_ > kEpsilon) x = std::round((x - min_) / step_) * step_ + min_;
    if (x < min_) return min_;
    if (x > max_) return max_;
    return x;
}

float ValueSlider::step_value(int n) const {
    float s = std::max(step_, kEpsilon);
    // On a logarithmic scale the step is a ratio: from 100 with step 0.1, one step up gives 110
    // and one down about 90.9.
    float x = logarithmic_ ? value_ * std::pow(1.0f + s, static_cast<float>(n)) : value_ + static_cast<float>(n) * s;
    return snap_value(x);
}

// Layout, drawing and hit testing all ask here, so the track ends at the same x in each of them.
float ValueSlider::stepper_width() const { return std::max(style_.stepper_size, 24.0f); }

float ValueSlider::value_at_position(float x, float width) const {
    float track = width - stepper_width();
    // On a track of 100, x 25 gives 0.25, which in a linear range of 0 to 200 is 50. Halfway along
    // a logarithmic 10 to 1000 is 100. The divisor is at least 1, so a missing track can't divide
    // by zero.
    float f = std::clamp(x / std::max(track, 1.0f), 0.0f, 1.0f);
    float v = logarithmic_ ? min_ * std::pow(max_ / min_, f) : min_ + (max_ - min_) * f;
    return snap_value(v);
}

// A drag limits the pointer to the track first, so a slider without a track
// stays at min.
float ValueSlider::value_at_track_x(float x, float width) const {
    float track = width - stepper_width();
    // A width of 20 leaves a track of -4, so x is pinned to 0 and the result is min. A pointer
    // dragged past the right end of a real track gives max.
    x = std::clamp(x, 0.0f, std::max(track, 0.0f));
    float f = std::clamp(x / std::max(track, 1.0f), 0.0f, 1.0f);
    float v = logarithmic_ ? min_ * std::pow(max_ / min_, f) : min_ + (max_ - min_) * f;
    return snap_value(v);
}

float ValueSlider::fill_fraction() const {
    if (logarithmic_) {
        float r = max_ / min_;
        // The inverse of the logarithmic branch in value_at_position: 100 in 10 to 1000 is log 10
        // over log 100, or 0.5. A logarithmic range has r of at least 20, so the divisor is never
        // zero.
        float q = std::clamp(value_ / min_, 1.0f, r);
        return std::clamp(std::log(q) / std::log(r), 0.0f, 1.0f);
    }
    float d = max_ - min_;
    if (std::fabs(d) <= kEpsilon) return 0;
    return std::clamp((value_ - min_) / d, 0.0f, 1.0f);
}

std::string ValueSlider::value_text() const {
    const bool percent = unit_ == "%";
    // With the unit "%" the value is held as a fraction: 0.25 shows as 25%, and parse_input
    // divides by 100 on the way back.
    float v = percent ? value_ * 100.0f : value_;
    char digits[96];
    // to_chars ignores the locale and writes no terminator, so the string has to be bounded by
    // end.
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, decimals_);
    // Only a huge value with many decimals overflows the buffer: show it in full form.
    std::string n = ec == std::errc{} ? std::string(digits, end) : std::to_string(v);
    // Without a label the bar shows the value alone.
    std::string out = label_.empty() ? n : label_ + ": " + n;
    if (percent) out += "%";
    else if (!unit_.empty()) out += " " + unit_;
    return out;
}

// Shrinks the text to the smallest allowed size first and only then shortens the label; the value
// is never cut. Without a width callback the estimate is used. At a fixed size 10 the estimate
// gives 5.6 a character, so "Volume: 50%" in 45 px becomes "Vo…: 50%", eight characters at 44.8.
std::pair<std::string, float> ValueSlider::fit_label_size(std::string_view text, float max_width, float size,
                                                          float min_size, const TextWidth& width) {
    const auto width_of = [&](std::string_view t, float z) {
        return width ? width(t, z) : estimate(mesk::text::char_count(t), z);
    };
    // A NaN minimum means no shrinking. The floor is never below 8, so a requested size of 6 is
    // raised to 8.
    const float floor = std::max(std::isnan(min_size) ? size : std::min(size, min_size), 8.0f);
    float z = std::max(size, floor);
    while (z > floor && width_of(text, z) > max_width) z = std::max(z - 0.5f, floor);
    if (width_of(text, z) <= max_width) return {std::string(text), z};

    const auto split = text.find(": ");
    // Text without a label has nothing to shorten and is returned whole at the floor size, even if
    // it is too wide.
    if (split == std::string_view::npos) return {std::string(text), z};
    const std::string_view prefix = text.substr(0, split);
    // The tail keeps its ": ", so it can be appended to the shortened label as it stands.
    const std::string_view tail = text.substr(split);

    std::string out;
    std::size_t i = 0;
    while (i < prefix.size()) {
        auto seq = mesk::text::decode_utf8(prefix, i);
        // A length of zero counts as one byte, so the loop moves on past bytes that don't decode.
        std::size_t len = seq.length ? seq.length : 1;
        // The candidate is the result so far, this character, the ellipsis
        // and the value.
        const std::string candidate = out + std::string(prefix.substr(i, len)) + "\u2026" + std::string(tail);
        if (width_of(candidate, z) > max_width) break;
        out.append(prefix.substr(i, len));
        i += len;
    }
    // Where not even the ellipsis fits beside the value, the value shows alone
    // rather than run past the track.
    if (i == 0 && !prefix.empty() && width_of("\u2026" + std::string(tail), z) > max_width)
        return {std::string(tail.substr(2)), z};
    if (i < prefix.size()) out += "\u2026";
    out.append(tail);
    return {std::move(out), z};
}

std::optional<float> ValueSlider::parse_input(std::string_view text) const {
    std::string_view t = mesk::text::trim(text);
    // The test for an empty unit is needed: every string ends with an empty one, and removing
    // nothing would loop for ever.
    if (!unit_.empty())
        while (t.ends_with(unit_)) t.remove_suffix(unit_.size());
    t = mesk::text::trim(t);
    std::string s(t);
    // A comma is a decimal mark, not a thousands separator: "1,5" is 1.5 and "1,000" is 1.
    std::replace(s.begin(), s.end(), ',', '.');
    if (s.empty()) return std::nullopt;
    float v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed, so "1.2.3" is refused rather than read as 1.2.
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    if (unit_ == "%") v /= 100.0f;
    return snap_value(v);
}

// Layout measures and draw paints through this same spec, so a text found to fit is drawn with the
// settings it was measured with.
TextSpec ValueSlider::text_spec(std::string_view content, float size) const {
    TextSpec spec;
    spec.content = content;
    spec.font = style_.font;
    spec.size = size;
    spec.line_height = LineHeight::relative(1.2f);
    spec.wrapping = Wrapping::None;
    spec.horizontal = Alignment::Center;
    spec.vertical = Alignment::Center;
    return spec;
}

// The value text is fitted to the track by its measured width, and shown to
// the layout audit as a run in the track (less 4 px on each side).
Node ValueSlider::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    Node node(limits.resolve(Length::fill(), Length::fixed(style_.height), {}));
    auto& st = tree.state_as<ValueSliderState>();
    // A width of 200 with a stepper of 24 leaves 168.
    const float room = std::max(node.size.width - stepper_width() - 8, 0.0f);
    const auto measure = [&](std::string_view t, float z) {
        return renderer.measure_text(text_spec(t, z), {Infinity, Infinity});
    };
    std::tie(st.shown, st.shown_size) = fit_label_size(value_text(), room, style_.text_size, style_.min_text_size,
                                                       [&](std::string_view t, float z) { return measure(t, z).width; });
    const Size ink = measure(st.shown, st.shown_size);
    Node run(Size{room, node.size.height});
    run.move_to({4, 0});
    run.flags = TextRun;
    run.ink = Rect{(room - ink.width) / 2, (node.size.height - ink.height) / 2, ink.width, ink.height};
    // The label points into the tree state, not at a local, so it stays valid after this call; the
    // next layout rewrites the string it points to.
    run.label = &st.shown;
    node.children.push_back(std::move(run));
    return node;
}

void ValueSlider::draw(const Tree& tree, Renderer& renderer, const DrawStyle&, Layout layout, Cursor cursor,
                       const Rect& viewport) const {
    const Rect b = layout.bounds();
    const float w = b.width, h = b.height;
    // The outermost hover outline lies 3 px outside the bounds, so a bar just beyond the viewport
    // may still have something to show.
    if (w < 1 || h < 1 || !b.expand(3).intersects(viewport)) return;
    const auto& st = tree.state_as<ValueSliderState>();
    const bool hovered = !disabled_ && cursor.is_over(b);
    const float stepper = stepper_width();
    const float track = std::max(w - stepper, 0.0f);
    ValueSliderStyle s = style_;
    if (disabled_) {
        s.accent = s.accent.with_alpha(s.accent.a * 0.4f);
        s.text = s.text.with_alpha(s.text.a * 0.45f);
        s.arrows = s.arrows.with_alpha(s.arrows.a * 0.3f);
    }

    // Coordinates are local to the bar from here to the pop at the end, so no return may be added
    // in between.
    renderer.push_translation({b.x, b.y});
    if (hovered) {
        // The halo fades outwards: its alpha is 0.035 at 3 px, 0.07 at 2 px and 0.105 at 1 px.
        for (int d = 3; d >= 1; --d) {
            float fd = static_cast<float>(d);
            Path halo;
            halo.rounded_rectangle({-fd, -fd}, {w + 2 * fd, h + 2 * fd}, 4 + fd);
            renderer.stroke_path(halo, Stroke{s.accent.with_alpha((4 - fd) * 0.035f), 1});
        }
    }
    Path bar;
    bar.rounded_rectangle({0, 0}, {w, h}, 4);
    renderer.fill_path(bar, darken(s.background, s.light ? 0.08f : 0.28f), FillRule::NonZero);
    const float filled = fill_fraction() * track;
    if (filled > 0) {
        Path part;
        part.rounded_rectangle({0, 0}, {filled, h}, 4);
        renderer.fill_path(part, s.accent.with_alpha(s.light ? 0.3f : 0.25f), FillRule::NonZero);
    }
    renderer.stroke_path(bar, Stroke{hovered ? s.accent : s.border, 1});
    renderer.stroke_path(Path::make_rectangle({track, 1}, {1, std::max(h - 2, 0.0f)}), Stroke{s.separator, 1});

    // An open entry replaces label and value, with a bar as its caret, and is drawn at the full
    // text size without fitting.
    const std::string entry = st.editing ? st.text + "|" : std::string();
    const TextSpec spec = st.editing ? text_spec(entry, s.text_size) : text_spec(st.shown, st.shown_size);
    // A box centred on the middle of the track, wide enough never to wrap.
    const Rect text_box{track / 2 - w, 0, 2 * w, h};
    renderer.fill_text(spec, text_box, s.text, text_box.translated({b.x, b.y}));

    const float cx = track + stepper / 2;
    // Each arrow sits in the middle of the half that press_at takes as a step up or down.
    const float up = 0.25f * h, down = 0.75f * h;
    Path arrows;
    arrows.move_to({cx, up - 2.5f}).line_to({cx - 3, up + 2}).line_to({cx + 3, up + 2}).close();
    arrows.move_to({cx, down + 2.5f}).line_to({cx - 3, down - 2}).line_to({cx + 3, down - 2}).close();
    renderer.fill_path(arrows, s.arrows, FillRule::NonZero);
    renderer.pop_translation();
}

void ValueSlider::press_at(ValueSliderState& st, Point local, float width, float height, Shell& shell) const {
    const float track = width - stepper_width();
    if (local.x >= track) {
        // A stepper press is a complete gesture: it sends the value and the release at once and
        // starts no drag, so lifting the button sends no second release.
        shell.publish(message_for(step_value(local.y < height / 2 ? 1 : -1)));
        release(shell);
        return;
    }
    // A press on the track drops a typed entry without applying it.
    st.text.clear();
    st.editing = false;
    st.dragging = true;
    shell.publish(message_for(value_at_position(local.x, width)));
}

void ValueSlider::release(Shell& shell) const {
    if (on_release_) shell.publish(*on_release_);
}

Status ValueSlider::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer&, Shell& shell,
                             const Rect&) {
    auto& st = tree.state_as<ValueSliderState>();
    if (disabled_) {
        // Disabling the slider in mid-gesture drops the drag and the entry without a message, so
        // neither resumes when it is enabled again.
        st.dragging = st.editing = false;
        st.text.clear();
        st.finger.reset();
        return Status::Ignored;
    }
    const Rect b = layout.bounds();
    const auto hover = cursor.position_over(b);
    auto cancel_entry = [&] {
        st.editing = false;
        st.text.clear();
    };

    if (auto* press = event_as<mouse::ButtonPressed>(event)) {
        if (press->button == MouseButton::Left) {
            // A press elsewhere closes the entry but stays ignored, since it isn't meant for this
            // widget.
            if (!hover) {
                if (st.editing) cancel_entry();
                return Status::Ignored;
            }
            press_at(st, Point{hover->x - b.x, hover->y - b.y}, b.width, b.height, shell);
            return Status::Captured;
        }
        // Hover isn't checked: a right press anywhere cancels an open entry.
        if (press->button == MouseButton::Right && st.editing) {
            cancel_entry();
            return Status::Captured;
        }
        return Status::Ignored;
    }
    if (auto* moved = event_as<mouse::CursorMoved>(event)) {
        // A drag goes on outside the bar, so hover isn't consulted and value_at_track_x limits the
        // pointer instead.
        if (!st.dragging) return Status::Ignored;
        auto p = cursor.land_position();
        float x = p ? p->x - b.x : 0.0f;
        (void)moved;
        shell.publish(message_for(value_at_track_x(x, b.width)));
        return Status::Captured;
    }
    if (is_button_release(event, MouseButton::Left) && st.dragging) {
        st.dragging = false;
        release(shell);
        return Status::Captured;
    }
    if (auto* f = event_as<touch::FingerPressed>(event)) {
        // One finger owns the slider until it is lifted or lost; others are ignored meanwhile.
        if (st.finger || !b.contains(f->position)) return Status::Ignored;
        st.finger = f->id;
        press_at(st, Point{f->position.x - b.x, f->position.y - b.y}, b.width, b.height, shell);
        return Status::Captured;
    }
    if (auto* f = event_as<touch::FingerMoved>(event)) {
        if (!st.dragging || st.finger != f->id) return Status::Ignored;
        shell.publish(message_for(value_at_track_x(f->position.x - b.x, b.width)));
        return Status::Captured;
    }
    if (std::holds_alternative<touch::Event>(event)) {  // lifted or lost
        std::uint64_t id = std::visit([](const auto& t) { return t.id; }, std::get<touch::Event>(event));
        if (st.finger != id) return Status::Ignored;
        // The release is sent only if a drag was running, because a stepper press has already sent
        // its own.
        if (std::exchange(st.dragging, false)) release(shell);
        st.finger.reset();
        return Status::Captured;
    }
    if (auto* key = event_as<keyboard::KeyPressed>(event)) {
        if (st.editing) {
            if (key->key.is(NamedKey::Enter)) {
                // Parsing has to come before cancel_entry, which clears the text. Text that isn't
                // a number closes the entry without a message.
                auto v = parse_input(st.text);
                cancel_entry();
                if (v) {
                    shell.publish(message_for(*v));
                    release(shell);
                }
                return Status::Captured;
            }
            if (key->key.is(NamedKey::Backspace)) {
                if (!st.text.empty()) st.text.pop_back();  // entries hold ASCII only
                return Status::Captured;
            }
            if (key->key.is(NamedKey::Escape)) {
                cancel_entry();
                return Status::Captured;
            }
            if (is_entry_text(key->text)) {
                st.text += key->text;
                return Status::Captured;
            }
            return Status::Ignored;
        }
        // Typing over the bar opens an entry without a click, and the first character is kept.
        // Once it is open, the pointer may leave.
        if (hover && is_entry_text(key->text)) {
            st.editing = true;
            st.text = key->text;
            return Status::Captured;
        }
        return Status::Ignored;
    }
    return Status::Ignored;
}

Interaction ValueSlider::mouse_interaction(const Tree&, Layout layout, Cursor cursor, const Rect&, Renderer&) const {
    return !disabled_ && cursor.is_over(layout.bounds()) ? Interaction::Pointer : Interaction::None;
}

}  // namespace mesk::ui
