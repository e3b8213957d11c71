/*
 * Keeps editable multi-line text with a cursor and an optional anchor, maps key presses to
 * bindings, and shows the text in a widget. on_event turns clicks, drags and keys into actions and
 * publishes them through on_action_; perform() is where an action changes the text or the cursor.
 * The widget reads the content but keeps only focus, scroll and click state in the tree. Cursor
 * and anchor are byte offsets, and lines aren't wrapped, so a line's row is its index times the
 * line height.
 */
#include <mesk/ui/text_editing.hpp>
#include <mesk/ui/text_editor.hpp>

#include <cmath>

namespace mesk::ui {

namespace ed = editing;

namespace {
constexpr std::size_t kPageLines = 20;

// An empty text gives one empty line and "a\n" gives "a" and "", matching line_count(). The
// results are views, so the string passed in must outlive them.
std::vector<std::string_view> split_lines(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = s.find('\n', start);
        if (nl == std::string_view::npos) {
            out.push_back(s.substr(start));
            break;
        }
        out.push_back(s.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}
}  // namespace

// ---- content -------------------------------------------------------------

std::optional<std::string> TextEditorContent::selection() const {
    // An anchor equal to the cursor, as a click leaves it, counts as no selection.
    if (!anchor_ || *anchor_ == cursor_) return std::nullopt;
    std::size_t b = std::min(*anchor_, cursor_), e = std::max(*anchor_, cursor_);
    return text_.substr(b, e - b);
}

std::size_t TextEditorContent::line_count() const {
    return static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1;
}

// Both numbers start at 0. The column counts characters, not bytes, so a two-byte letter before
// the cursor adds one.
std::pair<std::size_t, std::size_t> TextEditorContent::cursor_position() const {
    std::size_t line = static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(cursor_), '\n'));
    std::size_t ls = ed::line_start(text_, cursor_);
    return {line, ed::char_count(std::string_view(text_).substr(ls, cursor_ - ls))};
}

// Computes where a motion would lead without moving the cursor, so that Move and Select can share
// it.
std::size_t TextEditorContent::target(Motion m) const {
    std::string_view s = text_;
    // Keeps the column in characters while stepping from line to line. In "abc\nde" with the
    // cursor at 3, moving down goes to the line starting at 4 and, since column 3 is beyond its
    // end, stops at 6. The column comes from the current cursor each time, so passing a short line
    // shortens it for later moves.
    auto vertical = [&](long lines) {
        std::size_t ls = ed::line_start(s, cursor_);
        std::size_t col = ed::char_count(s.substr(ls, cursor_ - ls));
        std::size_t at = ls;
        for (long i = 0; i < std::labs(lines); ++i) {
            if (lines < 0) {
                // Moving up from the first line goes to the start of the text, and moving down
                // from the last goes to its end.
                if (at == 0) return std::size_t{0};
                // Offset at - 1 is the newline that ends the previous line, so line_start finds
                // where that line begins.
                at = ed::line_start(s, at - 1);
            } else {
                std::size_t le = ed::line_end(s, at);
                if (le >= s.size()) return s.size();
                at = le + 1;
            }
        }
        return ed::advance_chars(s, at, col, ed::line_end(s, at));
    };
    switch (m) {
        case Motion::Left: return ed::prev_char(s, cursor_);
        case Motion::Right: return ed::next_char(s, cursor_);
        case Motion::Up: return vertical(-1);
        case Motion::Down: return vertical(1);
        case Motion::WordLeft: return ed::prev_word(s, cursor_);
        case Motion::WordRight: return ed::next_word(s, cursor_);
        case Motion::Home: return ed::line_start(s, cursor_);
        case Motion::End: return ed::line_end(s, cursor_);
        case Motion::PageUp: return vertical(-static_cast<long>(kPageLines));
        case Motion::PageDown: return vertical(static_cast<long>(kPageLines));
        case Motion::DocumentStart: return 0;
        case Motion::DocumentEnd: return s.size();
    }
    return cursor_;
}

// Without an anchor the range is empty and this is a plain insertion. The cursor ends up after the
// new text and the anchor is dropped, since its offset may no longer fit the changed text.
void TextEditorContent::replace_selection(std::string_view with) {
    std::size_t b = cursor_, e = cursor_;
    if (anchor_) {
        b = std::min(*anchor_, cursor_);
        e = std::max(*anchor_, cursor_);
    }
    text_.replace(b, e - b, with);
    cursor_ = b + with.size();
    anchor_.reset();
}

void TextEditorContent::perform(const EditorAction& action) {
    // Both offsets are brought back to valid character starts first, because the cases below use
    // them directly as positions in the text.
    cursor_ = ed::clamp_index(text_, cursor_);
    if (anchor_) anchor_ = ed::clamp_index(text_, *anchor_);
    std::visit(
        [&](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, EditorAction::Move>) {
                auto sel = selection();
                // Left and Right collapse a selection to its near edge instead of stepping: with 2
                // to 5 selected, Left goes to 2 and Right to 5. Other motions start from the
                // cursor.
                if (sel && (a.motion == Motion::Left || a.motion == Motion::Right)) {
                    std::size_t b = std::min(*anchor_, cursor_), e = std::max(*anchor_, cursor_);
                    cursor_ = a.motion == Motion::Left ? b : e;
                } else {
                    cursor_ = target(a.motion);
                }
                anchor_.reset();
            } else if constexpr (std::is_same_v<T, EditorAction::Select>) {
                // The anchor is set just once, so repeated Select actions extend the selection
                // from the same place.
                if (!anchor_) anchor_ = cursor_;
                cursor_ = target(a.motion);
            } else if constexpr (std::is_same_v<T, EditorAction::SelectWord>) {
                auto [b, e] = ed::word_at(text_, cursor_);
                anchor_ = b;
                cursor_ = e;
            } else if constexpr (std::is_same_v<T, EditorAction::SelectLine>) {
                anchor_ = ed::line_start(text_, cursor_);
                std::size_t e = ed::line_end(text_, cursor_);
                // The newline is included, so deleting the selected line removes the whole row.
                // The last line has none and ends with the text.
                cursor_ = e < text_.size() ? e + 1 : e;
            } else if constexpr (std::is_same_v<T, EditorAction::SelectAll>) {
                anchor_ = 0;
                cursor_ = text_.size();
            } else if constexpr (std::is_same_v<T, EditorAction::Insert> || std::is_same_v<T, EditorAction::Paste>) {
                replace_selection(a.text);
            } else if constexpr (std::is_same_v<T, EditorAction::Enter>) {
                replace_selection("\n");
            } else if constexpr (std::is_same_v<T, EditorAction::Backspace>) {
                // With nothing selected, the character before the cursor is selected and then
                // replaced by nothing. At offset 0 the range is empty and the text stays as it is.
                if (!selection()) anchor_ = ed::prev_char(text_, cursor_);
                replace_selection("");
            } else if constexpr (std::is_same_v<T, EditorAction::Delete>) {
                // The same approach as Backspace, with the character after the cursor; at the end
                // of the text it does nothing.
                if (!selection()) anchor_ = ed::next_char(text_, cursor_);
                replace_selection("");
            } else if constexpr (std::is_same_v<T, EditorAction::Click>) {
                cursor_ = ed::clamp_index(text_, a.index);
                // Setting the anchor here gives a following Drag or Select its fixed end.
                anchor_ = cursor_;
            } else if constexpr (std::is_same_v<T, EditorAction::Drag>) {
                if (!anchor_) anchor_ = cursor_;
                cursor_ = ed::clamp_index(text_, a.index);
            }
        },
        action.kind);
}

// ---- bindings --------------------------------------------------------------

std::optional<Binding> Binding::from_key_press(const KeyPress& p) {
    if (p.status != KeyPress::Status::Focused) return std::nullopt;
    const Modifiers m = p.modifiers;
    auto motion = [&](Motion plain, Motion with_command) -> Binding {
        // Command picks the larger motion and Shift turns a move into a selection; the two
        // combine, so both with ArrowLeft select to the previous word start.
        Motion mo = m.command() ? with_command : plain;
        if (m.shift()) return action(EditorAction{EditorAction::Select{mo}});
        return action(EditorAction{EditorAction::Move{mo}});
    };
    switch (p.key.named) {
        case NamedKey::Enter: return action(EditorAction{EditorAction::Enter{}});
        case NamedKey::Backspace:
            if (m.command())
                return Binding{Sequence{{action(EditorAction{EditorAction::Select{Motion::WordLeft}}),
                                         action(EditorAction{EditorAction::Backspace{}})}}};
            return action(EditorAction{EditorAction::Backspace{}});
        case NamedKey::Delete:
            if (m.command())
                return Binding{Sequence{{action(EditorAction{EditorAction::Select{Motion::WordRight}}),
                                         action(EditorAction{EditorAction::Delete{}})}}};
            return action(EditorAction{EditorAction::Delete{}});
        case NamedKey::Escape: return Binding{Unfocus{}};
        case NamedKey::Tab: return action(EditorAction{EditorAction::Insert{"\t"}});
        case NamedKey::ArrowLeft: return motion(Motion::Left, Motion::WordLeft);
        case NamedKey::ArrowRight: return motion(Motion::Right, Motion::WordRight);
        // Up, Down and the page keys have no larger form, so Command makes no difference to them.
        case NamedKey::ArrowUp: return motion(Motion::Up, Motion::Up);
        case NamedKey::ArrowDown: return motion(Motion::Down, Motion::Down);
        case NamedKey::Home: return motion(Motion::Home, Motion::DocumentStart);
        case NamedKey::End: return motion(Motion::End, Motion::DocumentEnd);
        case NamedKey::PageUp: return motion(Motion::PageUp, Motion::PageUp);
        case NamedKey::PageDown: return motion(Motion::PageDown, Motion::PageDown);
        default: break;
    }
    if (m.command() && p.key.named == NamedKey::Unidentified) {
        if (p.key.character == "c") return Binding{Copy{}};
        if (p.key.character == "x") return Binding{Cut{}};
        if (p.key.character == "v") return Binding{Paste{}};
        if (p.key.character == "a") return action(EditorAction{EditorAction::SelectAll{}});
        // Returning here keeps unhandled Command shortcuts from falling through to the insertion
        // below and typing their letter.
        return std::nullopt;
    }
    // Control characters aren't inserted: the first byte must be at least 0x20 and not 0x7f. The
    // cast matters because a UTF-8 lead byte could be negative as a plain char and would fail the
    // test.
    if (!p.text.empty() && static_cast<unsigned char>(p.text[0]) >= 0x20 && p.text[0] != 0x7f)
        return action(EditorAction{EditorAction::Insert{p.text}});
    return std::nullopt;
}

// ---- widget --------------------------------------------------------------

TextSpec TextEditor::text_spec(const Renderer& renderer, std::string_view line) const {
    TextSpec s;
    s.content = line;
    s.font = font_ ? *font_ : renderer.default_font();
    s.size = size_ ? *size_ : renderer.default_size();
    s.line_height = line_height_;
    // No wrapping keeps each line on a single row. The height in layout(), the row lookup in hit()
    // and the positions in draw() depend on that.
    s.wrapping = Wrapping::None;
    return s;
}

float TextEditor::line_height(const Renderer& renderer) const {
    TextSpec s = text_spec(renderer, "");
    return s.line_height.to_absolute(s.size);
}

Node TextEditor::layout(Tree&, Renderer& renderer, const Limits& limits) {
    float lh = line_height(renderer);
    // The natural width is 0, so a long line doesn't widen the editor. An empty text still counts
    // as one line of height.
    Size intrinsic{0, lh * static_cast<float>(content_->line_count())};
    Limits l = limits.width(width_).height(height_);
    return Node(l.resolve(width_, height_, intrinsic.expand(padding_)));
}

// Turns a point into a byte offset in the whole text: the row gives the line, and the renderer
// finds the place within it.
std::size_t TextEditor::hit(Renderer& renderer, const State& st, Layout layout, Point p) const {
    Rect inner = layout.bounds().shrink(padding_);
    float lh = line_height(renderer);
    auto lines = split_lines(content_->text());
    float rel = p.y - inner.y + st.scroll_y;
    std::size_t line = rel <= 0 ? 0 : std::min(static_cast<std::size_t>(rel / lh), lines.size() - 1);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < line; ++i) offset += lines[i].size() + 1;
    return offset + renderer.hit_caret(text_spec(renderer, lines[line]), p.x - inner.x);
}

void TextEditor::draw(const Tree& tree, Renderer& renderer, const DrawStyle&, Layout layout, Cursor cursor,
                      const Rect& viewport) const {
    const auto& st = tree.state_as<State>();
    Rect bounds = layout.bounds();
    auto visible = bounds.intersection(viewport);
    if (!visible) return;
    // Without an on_action_ handler nothing can be edited, so the editor looks disabled even when
    // it has focus. Focus in turn goes before hovering.
    TextInputStatus status = !on_action_ ? TextInputStatus::Disabled
                             : st.focused ? TextInputStatus::Focused
                             : cursor.is_over(bounds) ? TextInputStatus::Hovered
                                                      : TextInputStatus::Active;
    TextInputStyle s = style_ ? style_(status) : default_text_input_style(status);
    renderer.fill_quad(Quad{bounds, s.border, {}}, s.background);
    Rect inner = bounds.shrink(padding_);
    auto clip = inner.intersection(*visible);
    // Leaving here, before push_clip, keeps the clip pushes and pops in balance.
    if (!clip) return;
    renderer.push_clip(*clip);
    float lh = line_height(renderer);
    if (content_->text().empty() && !placeholder_.empty()) {
        const auto hint = split_lines(placeholder_);
        for (std::size_t i = 0; i < hint.size(); ++i) {
            const float y = inner.y + lh * static_cast<float>(i) - st.scroll_y;
            if (!hint[i].empty())
                renderer.fill_text(text_spec(renderer, hint[i]), Rect{inner.x, y, inner.width, lh}, s.placeholder, *clip);
        }
    }
    if (content_->text().empty() && !placeholder_.empty()) {
        const auto hint = split_lines(placeholder_);
        for (std::size_t i = 0; i < hint.size(); ++i) {
            const float y = inner.y + lh * static_cast<float>(i) - st.scroll_y;
            if (!hint[i].empty())
                renderer.fill_text(text_spec(renderer, hint[i]), Rect{inner.x, y, inner.width, lh}, s.placeholder, *clip);
        }
    }
    auto lines = split_lines(content_->text());
    // With no selection both ends stay 0, so the test sel_e == sel_b below also means that a caret
    // may be shown.
    std::size_t sel_b = 0, sel_e = 0;
    if (auto a = content_->anchor(); a && *a != content_->cursor()) {
        sel_b = std::min(*a, content_->cursor());
        sel_e = std::max(*a, content_->cursor());
    }
    std::size_t offset = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float y = inner.y + lh * static_cast<float>(i) - st.scroll_y;
        std::size_t line_b = offset, line_e = offset + lines[i].size();
        // Advanced before lines out of view are skipped; otherwise the offsets of later lines
        // would be wrong.
        offset = line_e + 1;
        if (y + lh < clip->y || y > clip->bottom()) continue;
        TextSpec sp = text_spec(renderer, lines[i]);
        // The selection is cut to this line. For "abc\nde" with 1 to 5 selected, the first line is
        // marked from byte 1 to its end and the second from byte 0 to 1.
        if (sel_e > sel_b && sel_b <= line_e && sel_e >= line_b) {
            float x0 = renderer.caret_x(sp, std::max(sel_b, line_b) - line_b);
            // When the selection runs past the line, a third of the line height is added to show
            // that the newline is selected, which also makes a selected empty line visible.
            float x1 = sel_e > line_e ? renderer.caret_x(sp, lines[i].size()) + lh / 3
                                      : renderer.caret_x(sp, sel_e - line_b);
            renderer.fill_quad(Quad{Rect{inner.x + x0, y, x1 - x0, lh}, {}, {}}, s.selection);
        }
        if (!lines[i].empty()) renderer.fill_text(sp, Rect{inner.x, y, inner.width, lh}, s.value, *clip);
        std::size_t c = content_->cursor();
        // Both ends are included, since the caret may stand after the last character. The next
        // line starts at line_e + 1, so only one line can match.
        if (st.focused && sel_e == sel_b && c >= line_b && c <= line_e) {
            float x = renderer.caret_x(sp, c - line_b);
            renderer.fill_quad(Quad{Rect{inner.x + x, y, 1, lh}, {}, {}}, s.value);
        }
    }
    renderer.pop_clip();
}

void TextEditor::operate(Tree& tree, Layout, Renderer&, Operation& operation) {
    // The id goes in as a pointer and is null for an editor without one, so focus() can't target
    // it, though focus stepping still can.
    operation.focusable(tree.state_as<State>(), id_ ? &*id_ : nullptr);
}

// Carries out a binding by changing the focus state or by using the shell. Edits are only
// published as messages; the content isn't changed here.
void TextEditor::apply(const Binding& b, State& st, Shell& shell) const {
    std::visit(
        [&](const auto& k) {
            using T = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<T, Binding::Unfocus>) {
                st.unfocus();
                shell.request_redraw();
            } else if constexpr (std::is_same_v<T, Binding::Copy>) {
                // Copying needs no on_action_, so it works in a read-only editor as well.
                if (auto sel = content_->selection()) shell.clipboard().write(*sel);
            } else if constexpr (std::is_same_v<T, Binding::Cut>) {
                if (auto sel = content_->selection()) {
                    // The text is written to the clipboard before the deletion is published, while
                    // the selection still exists. Without on_action_, a cut only copies.
                    shell.clipboard().write(*sel);
                    if (on_action_) shell.publish(on_action_(EditorAction{EditorAction::Delete{}}));
                }
            } else if constexpr (std::is_same_v<T, Binding::Paste>) {
                if (on_action_) shell.publish(on_action_(EditorAction{EditorAction::Paste{shell.clipboard().read()}}));
            } else if constexpr (std::is_same_v<T, EditorAction>) {
                if (on_action_) shell.publish(on_action_(k));
            } else if constexpr (std::is_same_v<T, Binding::Custom>) {
                shell.publish(k.message);
            } else if constexpr (std::is_same_v<T, Binding::Sequence>) {
                // Runs the parts in order through this same method, so sequences may be nested.
                for (const auto& inner : k.bindings) apply(inner, st, shell);
            }
        },
        b.kind);
}

Status TextEditor::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                            Shell& shell, const Rect&) {
    auto& st = tree.state_as<State>();
    Rect bounds = layout.bounds();
    float lh = line_height(renderer);
    float max_scroll = std::max(lh * static_cast<float>(content_->line_count()) - bounds.shrink(padding_).height, 0.0f);
    // The text may have become shorter since the last event. Clamping first also gives hit() below
    // a valid scroll position.
    st.scroll_y = std::clamp(st.scroll_y, 0.0f, max_scroll);

    if (is_button_press(event, MouseButton::Left)) {
        auto p = cursor.position_over(bounds);
        if (!p) {
            if (st.focused) {
                st.unfocus();
                shell.request_redraw();
            }
            // A press outside drops the focus but isn't captured, so the widget that was pressed
            // can still react to it.
            return Status::Ignored;
        }
        st.focused = true;
        auto now = press_time(event);
        // A press counts as a repeat if it comes within 400 milliseconds and less than 4 units
        // from the previous one.
        bool repeat = now - st.last_click < std::chrono::milliseconds(400) && p->distance(st.last_click_pos) < 4;
        // Repeats cycle through 1, 2, 3 and back to 1: place the cursor, select the word, select
        // the line.
        st.click_count = repeat ? st.click_count % 3 + 1 : 1;
        st.last_click = now;
        st.last_click_pos = *p;
        if (on_action_) {
            // Click goes first because SelectWord and SelectLine work from the cursor position it
            // sets.
            shell.publish(on_action_(EditorAction{EditorAction::Click{hit(renderer, st, layout, *p)}}));
            if (st.click_count == 2) shell.publish(on_action_(EditorAction{EditorAction::SelectWord{}}));
            if (st.click_count == 3) shell.publish(on_action_(EditorAction{EditorAction::SelectLine{}}));
        }
        // Only a single click starts a drag. After a double or triple click, a small movement
        // would otherwise replace the word or line selection.
        st.dragging = st.click_count == 1;
        shell.request_redraw();
        return Status::Captured;
    }
    if (auto* m = event_as<mouse::CursorMoved>(event)) {
        if (!st.dragging || !on_action_) return Status::Ignored;
        // The pointer may have left the editor or be levitating during a drag, so the landed
        // position is used, or failing that the event's own. hit() brings a point outside the text
        // to the nearest line.
        shell.publish(on_action_(EditorAction{EditorAction::Drag{hit(renderer, st, layout, cursor.land_position().value_or(m->position))}}));
        return Status::Captured;
    }
    if (is_button_release(event, MouseButton::Left)) {
        st.dragging = false;
        // The release isn't captured, since other widgets may be waiting for it too.
        return Status::Ignored;
    }
    if (auto* w = event_as<mouse::WheelScrolled>(event)) {
        // If the text fits, the wheel event is left to others, such as a scrollable container
        // around the editor.
        if (!cursor.is_over(bounds) || max_scroll <= 0) return Status::Ignored;
        // A wheel line scrolls three text lines: with a line height of 20, a delta of -1 gives dy
        // = -60 and moves the view 60 down.
        float dy = w->unit == mouse::WheelScrolled::Unit::Lines ? w->delta.y * lh * 3 : w->delta.y;
        st.scroll_y = std::clamp(st.scroll_y - dy, 0.0f, max_scroll);
        // A redraw is enough, because draw() subtracts scroll_y itself and the node doesn't depend
        // on it.
        shell.request_redraw();
        return Status::Captured;
    }
    // Everything below is text or keyboard input, which only the focused editor takes.
    if (!st.focused) return Status::Ignored;
    if (auto* c = event_as<input_method::Commit>(event)) {
        // Text from an input method arrives whole and is inserted like typed text. An empty commit
        // is captured but publishes nothing.
        if (on_action_ && !c->text.empty()) shell.publish(on_action_(EditorAction{EditorAction::Insert{c->text}}));
        return Status::Captured;
    }
    auto* key = event_as<keyboard::KeyPressed>(event);
    if (!key) return Status::Ignored;
    KeyPress press{key->key, key->modifiers, key->text, KeyPress::Status::Focused};
    // A custom key_binding_ replaces the default mapping altogether. If it returns nothing for a
    // key, that key is ignored, with no fallback to from_key_press.
    auto binding = key_binding_ ? key_binding_(press) : Binding::from_key_press(press);
    if (!binding) return Status::Ignored;
    apply(*binding, st, shell);
    shell.request_redraw();
    return Status::Captured;
}

Interaction TextEditor::mouse_interaction(const Tree&, Layout layout, Cursor cursor, const Rect&, Renderer&) const {
    if (!cursor.is_over(layout.bounds())) return Interaction::None;
    return on_action_ ? Interaction::Text : Interaction::NotAllowed;
}

}  // namespace mesk::ui
