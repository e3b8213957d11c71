/*
 * Implements a single-line text field that keeps its text in value_ and its editing state (cursor,
 * selection anchor, focus, unfinished input) in the widget tree. Events change that state and,
 * when the text changes, build a new string and publish it through on_input_; value_ itself is not
 * written here. Drawing and mouse hits both turn byte indices into x positions by measuring the
 * shown text, which is a row of '*' in secure mode. The field scrolls sideways just far enough to
 * keep the caret in view.
 */
#include <mesk/ui/container.hpp>
#include <mesk/ui/text_editing.hpp>
#include <mesk/ui/text_input.hpp>

namespace mesk::ui {

namespace ed = editing;

// Hover and focus change the border alone, while the disabled look dims the background and the
// text instead.
TextInputStyle default_text_input_style(TextInputStatus status) {
    TextInputStyle s;
    // A hint that still reads (4.5:1) on the field.
    s.placeholder = Color::rgb(0.6f, 0.6f, 0.6f);
    if (status == TextInputStatus::Hovered) s.border.color = Color::rgb(0.45f, 0.45f, 0.45f);
    if (status == TextInputStatus::Focused) s.border.color = Color::rgb(0.29f, 0.62f, 1.0f);
    if (status == TextInputStatus::Disabled) {
        s.background = Color::rgb(0.12f, 0.12f, 0.12f);
        s.value = Color::rgb(0.5f, 0.5f, 0.5f);
    }
    return s;
}

TextInput::TextInput(std::string placeholder, std::string value)
    : placeholder_(std::move(placeholder)), value_(std::move(value)) {}

// The renderer's defaults fill in an unset font or size. Layout, drawing and caret measurement all
// build their spec here, so they agree on where each character sits.
TextSpec TextInput::text_spec(const Renderer& renderer, std::string_view content) const {
    TextSpec s;
    s.content = content;
    s.font = font_ ? *font_ : renderer.default_font();
    s.size = size_ ? *size_ : renderer.default_size();
    s.line_height = line_height_;
    s.wrapping = Wrapping::None;
    return s;
}

std::string TextInput::shown() const {
    if (!secure_) return value_;
    return std::string(ed::char_count(value_), '*');
}

// The height comes from the line height and padding, not from the content, so typing does not
// resize the field. The single child node is the text area inside the padding; draw and hit both
// read it as child 0. Its width stops at zero when the padding is wider than the field.
Node TextInput::layout(Tree&, Renderer& renderer, const Limits& limits) {
    TextSpec s = text_spec(renderer, "");
    float text_h = s.line_height.to_absolute(s.size);
    Limits l = limits.width(width_);
    Size size = l.resolve(width_, Length::shrink(), Size{0, text_h}.expand(padding_));
    return Node(size, {Node(Size{std::max(size.width - padding_.horizontal(), 0.0f), text_h})
                           .move_to({padding_.left, padding_.top})});
}

namespace {
// In secure mode the shown text has one '*' per character: map indices.
std::size_t shown_index(std::string_view value, std::size_t i, bool secure) {
    return secure ? ed::char_count(value.substr(0, i)) : i;
}
// The inverse of shown_index: it walks shown_i characters from the start of the value to get back
// a byte index.
std::size_t value_index(std::string_view value, std::size_t shown_i, bool secure) {
    return secure ? ed::advance_chars(value, 0, shown_i, value.size()) : shown_i;
}
}  // namespace

// Derived anew from the caret on each call, so no scroll position is stored. With a text width of
// 100, a caret at 130 gives 31 and a caret at 50 gives 0. The extra 1 leaves room for the
// one-pixel caret at the right edge.
float TextInput::scroll_offset(Renderer& renderer, const State& st, float text_width) const {
    std::string s = shown();
    float caret = renderer.caret_x(text_spec(renderer, s), shown_index(value_, ed::clamp_index(value_, st.cursor), secure_));
    return std::max(0.0f, caret - text_width + 1);
}

// Moves the point into text coordinates, undoing the scroll, then maps the shown index back to a
// byte index in the value. With the text area at x 10 and an offset of 31, a point at 40 is
// measured at 61.
std::size_t TextInput::hit(Renderer& renderer, const State& st, Layout layout, Point p) const {
    Rect text_bounds = layout.child(0).bounds();
    std::string s = shown();
    float offset = st.focused ? scroll_offset(renderer, st, text_bounds.width) : 0;
    std::size_t i = renderer.hit_caret(text_spec(renderer, s), p.x - text_bounds.x + offset);
    return value_index(value_, i, secure_);
}

void TextInput::draw(const Tree& tree, Renderer& renderer, const DrawStyle&, Layout layout, Cursor cursor,
                     const Rect& viewport) const {
    const auto& st = tree.state_as<State>();
    Rect bounds = layout.bounds();
    if (!bounds.intersects(viewport)) return;
    // The first match wins: a field without on_input_ looks disabled even when it has focus, and
    // focus hides hover.
    TextInputStatus status = !on_input_        ? TextInputStatus::Disabled
                             : st.focused      ? TextInputStatus::Focused
                             : cursor.is_over(bounds) ? TextInputStatus::Hovered
                                               : TextInputStatus::Active;
    TextInputStyle style = style_ ? style_(status) : default_text_input_style(status);
    renderer.fill_quad(Quad{bounds, style.border, {}}, style.background);

    Rect text_bounds = layout.child(0).bounds();
    auto clip = text_bounds.intersection(viewport);
    if (!clip) return;
    std::string s = shown();
    // Text still being composed goes into the local copy at the cursor, so value_ stays as it is
    // until the input method commits.
    if (st.focused && !st.preedit.empty()) {
        // The tree is const here and value_ may have become shorter since the last event, so
        // stored indices are clamped at each use.
        std::size_t at = shown_index(value_, ed::clamp_index(value_, st.cursor), secure_);
        s.insert(at, st.preedit);
    }
    float offset = st.focused ? scroll_offset(renderer, st, text_bounds.width) : 0;
    // From here to pop_clip there must be no early return, or the clip would stay on the
    // renderer's stack.
    renderer.push_clip(*clip);
    TextSpec sp = text_spec(renderer, s);
    if (st.focused) {
        if (auto sel = st.selection()) {
            float x0 = renderer.caret_x(sp, shown_index(value_, ed::clamp_index(value_, sel->first), secure_));
            float x1 = renderer.caret_x(sp, shown_index(value_, ed::clamp_index(value_, sel->second), secure_));
            renderer.fill_quad(Quad{Rect{text_bounds.x + x0 - offset, text_bounds.y, x1 - x0, text_bounds.height}, {}, {}},
                               style.selection);
        }
    }
    // The string tested already includes composed text, so the placeholder gives way as soon as
    // composing starts.
    if (s.empty()) {
        if (!placeholder_.empty())
            renderer.fill_text(text_spec(renderer, placeholder_), text_bounds, style.placeholder, *clip);
    } else {
        // The box moves left by the offset and grows by the same amount, which keeps its right
        // edge in place: x 10, width 100 and offset 31 become x -21, width 131, still ending at
        // 110.
        Rect tb{text_bounds.x - offset, text_bounds.y, text_bounds.width + offset, text_bounds.height};
        renderer.fill_text(sp, tb, style.value, *clip);
    }
    // The caret is drawn only without a selection, and after the composed text rather than before
    // it.
    if (st.focused && !st.selection()) {
        std::size_t at = shown_index(value_, ed::clamp_index(value_, st.cursor), secure_) + st.preedit.size();
        float x = s.empty() ? 0 : renderer.caret_x(sp, at);
        renderer.fill_quad(Quad{Rect{text_bounds.x + x - offset, text_bounds.y, 1, text_bounds.height}, {}, {}},
                           style.value);
    }
    renderer.pop_clip();
}

// The state is handed to the operation without the string, so the value's byte length is stored in
// it first.
void TextInput::operate(Tree& tree, Layout, Renderer&, Operation& operation) {
    auto& st = tree.state_as<State>();
    st.value_size = value_.size();
    operation.focusable(st, id_ ? &*id_ : nullptr);
    operation.text_input(st, id_ ? &*id_ : nullptr);
}

// Every edit ends here: typing, paste, cut, deletion and commits. With "hello", a selection of 1
// to 4 and "X" inserted, the text becomes "hXo" and the cursor 2; without a selection the text
// goes in at the cursor. Callers must check that on_input_ is set, since it is called without a
// test.
void TextInput::replace_selection(State& st, Shell& shell, const std::string& value, std::string_view insert) const {
    std::string v = value;
    std::size_t b = ed::clamp_index(v, st.cursor), e = b;
    if (auto sel = st.selection()) {
        b = ed::clamp_index(v, sel->first);
        e = ed::clamp_index(v, sel->second);
    }
    v.replace(b, e - b, insert);
    st.cursor = b + insert.size();
    st.anchor.reset();
    // Copied before the move below. on_event starts from this string when it is set, so a second
    // edit builds on the first even if value_ has not caught up.
    st.pending = v;
    shell.publish(on_input_(std::move(v)));
}

Status TextInput::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                           Shell& shell, const Rect&) {
    auto& st = tree.state_as<State>();
    const std::string& value = st.pending ? *st.pending : value_;
    // The value may have changed since the last event, so the cursor and anchor are brought back
    // into range before anything slices the string with them.
    st.value_size = value.size();
    st.cursor = ed::clamp_index(value, st.cursor);
    if (st.anchor) st.anchor = ed::clamp_index(value, *st.anchor);
    Rect bounds = layout.bounds();

    if (is_button_press(event, MouseButton::Left)) {
        auto p = cursor.position_over(bounds);
        // A press elsewhere drops focus but stays Ignored, so the widget that was pressed can
        // still handle it.
        if (!p) {
            if (st.focused) st.unfocus();
            return Status::Ignored;
        }
        auto now = press_time(event);
        // A repeat needs both less than 400 ms and less than 4 units of distance from the last
        // press. Quick presses count 1, 2, 3 and then 1 again, because 3 % 3 + 1 is 1.
        bool repeat = now - st.last_click < std::chrono::milliseconds(400) && p->distance(st.last_click_pos) < 4;
        st.click_count = repeat ? st.click_count % 3 + 1 : 1;
        st.last_click = now;
        st.last_click_pos = *p;
        st.focused = true;
        std::size_t at = hit(renderer, st, layout, *p);
        // Secure mode skips word selection, which would show where the hidden words break; a
        // double click selects everything there.
        if (st.click_count == 2 && !secure_) {
            auto [b, e] = ed::word_at(value, at);
            st.anchor = b;
            st.cursor = e;
        } else if (st.click_count == 3 || (st.click_count == 2 && secure_)) {
            st.anchor = 0;
            st.cursor = value.size();
        } else {
            // Shift extends the selection from where the cursor was.
            if (!st.anchor) st.anchor = st.cursor;
            st.cursor = at;
            // A plain press puts anchor and cursor on the same index, ready for a drag to stretch.
            // With Shift, a cursor at 2 and a press at 7 select 2 to 7.
            st.anchor = st.shift ? st.anchor : std::optional<std::size_t>(at);
            st.dragging = true;
        }
        shell.request_redraw();
        return Status::Captured;
    }
    if (auto* m = event_as<mouse::CursorMoved>(event)) {
        // The bounds are not checked, so a drag goes on selecting after the pointer leaves the
        // field.
        if (st.dragging) {
            st.cursor = hit(renderer, st, layout, cursor.land_position().value_or(m->position));
            shell.request_redraw();
            return Status::Captured;
        }
        return Status::Ignored;
    }
    if (is_button_release(event, MouseButton::Left)) {
        st.dragging = false;
        return Status::Ignored;
    }
    // Handled before the focus test, because a mouse press reads Shift from the state and may be
    // the very event that gives focus.
    if (auto* mc = event_as<keyboard::ModifiersChanged>(event)) {
        st.shift = mc->modifiers.shift();
        return Status::Ignored;
    }
    if (!st.focused) return Status::Ignored;

    if (auto* c = event_as<input_method::Commit>(event)) {
        st.preedit.clear();
        if (!on_input_ || c->text.empty()) return Status::Captured;
        replace_selection(st, shell, value, c->text);
        return Status::Captured;
    }
    if (auto* pe = event_as<input_method::Preedit>(event)) {
        st.preedit = pe->text;
        shell.request_redraw();
        return Status::Captured;
    }
    auto* key = event_as<keyboard::KeyPressed>(event);
    if (!key) return Status::Ignored;
    st.shift = key->modifiers.shift();
    const Modifiers mods = key->modifiers;
    bool editable = static_cast<bool>(on_input_);
    // Shift keeps the old anchor, or sets one at the old cursor, before the cursor moves; without
    // Shift the selection is dropped.
    auto move = [&](std::size_t to) {
        if (mods.shift()) {
            if (!st.anchor) st.anchor = st.cursor;
        } else {
            st.anchor.reset();
        }
        st.cursor = to;
        shell.request_redraw();
        return Status::Captured;
    };

    // Select all and copy also work in a field without on_input_; cut then only copies, and paste
    // does nothing.
    if (mods.command() && key->key.named == NamedKey::Unidentified) {
        const std::string& c = key->key.character;
        if (c == "a") {
            st.anchor = 0;
            st.cursor = value.size();
            shell.request_redraw();
            return Status::Captured;
        }
        if ((c == "c" || c == "x") && !secure_) {
            if (auto sel = st.selection()) {
                shell.clipboard().write(value.substr(sel->first, sel->second - sel->first));
                if (c == "x" && editable) replace_selection(st, shell, value, "");
            }
            return Status::Captured;
        }
        if (c == "v") {
            if (editable) {
                std::string pasted = shell.clipboard().read();
                // A single-line field takes the first line of what was copied.
                pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
                replace_selection(st, shell, value, pasted);
            }
            return Status::Captured;
        }
    }
    switch (key->key.named) {
        case NamedKey::Enter:
            if (on_submit_) shell.publish(*on_submit_);
            return Status::Captured;
        case NamedKey::Escape:
            st.unfocus();
            shell.request_redraw();
            return Status::Captured;
        case NamedKey::Backspace:
            if (!editable) return Status::Captured;
            if (!st.selection()) {
                if (st.cursor == 0) return Status::Captured;
                // With no selection, one is made back to the previous character or word, and
                // replace_selection removes it. In "abc" with the cursor at 3, the anchor becomes
                // 2 and "c" goes.
                st.anchor = mods.command() && !secure_ ? ed::prev_word(value, st.cursor) : ed::prev_char(value, st.cursor);
            }
            replace_selection(st, shell, value, "");
            return Status::Captured;
        case NamedKey::Delete:
            if (!editable) return Status::Captured;
            if (!st.selection()) {
                if (st.cursor >= value.size()) return Status::Captured;
                st.anchor = mods.command() && !secure_ ? ed::next_word(value, st.cursor) : ed::next_char(value, st.cursor);
            }
            replace_selection(st, shell, value, "");
            return Status::Captured;
        case NamedKey::ArrowLeft:
            // Without Shift, an arrow key collapses the selection to its edge on that side instead
            // of stepping one character.
            if (!mods.shift() && st.selection()) return move(st.selection()->first);
            return move(mods.command() && !secure_ ? ed::prev_word(value, st.cursor) : ed::prev_char(value, st.cursor));
        case NamedKey::ArrowRight:
            if (!mods.shift() && st.selection()) return move(st.selection()->second);
            return move(mods.command() && !secure_ ? ed::next_word(value, st.cursor) : ed::next_char(value, st.cursor));
        case NamedKey::Home: return move(0);
        case NamedKey::End: return move(value.size());
        // Left unhandled so that the surrounding interface can use these keys, even while the
        // field has focus.
        case NamedKey::Tab:
        case NamedKey::ArrowUp:
        case NamedKey::ArrowDown: return Status::Ignored;
        default: break;
    }
    if (!key->text.empty() && !mods.command()) {
        // Filters out control characters by the first byte. The unsigned cast matters: bytes of
        // 0x80 and above, as in UTF-8 text, could otherwise be negative and fail the test.
        bool printable = static_cast<unsigned char>(key->text[0]) >= 0x20 && key->text[0] != 0x7f;
        if (printable && editable) replace_selection(st, shell, value, key->text);
        return Status::Captured;
    }
    return Status::Ignored;
}

Interaction TextInput::mouse_interaction(const Tree&, Layout layout, Cursor cursor, const Rect&, Renderer&) const {
    if (!cursor.is_over(layout.bounds())) return Interaction::None;
    return on_input_ ? Interaction::Text : Interaction::NotAllowed;
}

}  // namespace mesk::ui
