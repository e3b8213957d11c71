/*
 * Wraps one child element and turns pointer events over it into application messages. The chained
 * setters store each message, or a callable that builds one from a point or vector, in type-erased
 * form; a handler left unset stays empty. Sizing questions and operations are passed straight to
 * the child, while hover and the last pointer position live in the widget tree's state rather than
 * in this object.
 */
#pragma once
// Reports pointer presses, releases, moves, entry and exit over its child,
// and may choose the pointer cursor.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>

namespace mesk::ui {

class MouseArea final : public Widget {
public:
    // Starts as not hovered with no last position; state() creates it and tag() identifies its
    // type.
    struct State {
        bool is_hovered = false;
        std::optional<Point> last_position;
    };

    explicit MouseArea(Element content);
    // The setters need a temporary or a moved area and return a reference to that same object, so
    // a chain must be consumed within its own expression. Setting a message again replaces the
    // earlier one.
    template <class M> MouseArea&& on_press(M m) && { on_press_ = Msg(std::move(m)); return std::move(*this); }
    // A left press, with where it landed relative to the area's top-left corner.
    template <class F> MouseArea&& on_press_at(F f) && { on_press_at_ = erase_message<Point>(std::move(f)); return std::move(*this); }
    template <class M> MouseArea&& on_release(M m) && { on_release_ = Msg(std::move(m)); return std::move(*this); }
    template <class M> MouseArea&& on_right_press(M m) && { on_right_press_ = Msg(std::move(m)); return std::move(*this); }
    template <class M> MouseArea&& on_right_release(M m) && { on_right_release_ = Msg(std::move(m)); return std::move(*this); }
    template <class M> MouseArea&& on_middle_press(M m) && { on_middle_press_ = Msg(std::move(m)); return std::move(*this); }
    template <class M> MouseArea&& on_enter(M m) && { on_enter_ = Msg(std::move(m)); return std::move(*this); }
    template <class M> MouseArea&& on_exit(M m) && { on_exit_ = Msg(std::move(m)); return std::move(*this); }
    // Pointer position relative to the area's top-left corner.
    template <class F> MouseArea&& on_move(F f) && { on_move_ = erase_message<Point>(std::move(f)); return std::move(*this); }
    // As for on_move and on_press_at, erase_message calls its captured copy as const, so a mutable
    // lambda does not compile.
    template <class F> MouseArea&& on_scroll(F f) && { on_scroll_ = erase_message<Vector>(std::move(f)); return std::move(*this); }
    MESK_UI_SETTER(MouseArea, interaction, std::optional<Interaction>, interaction_)

    const Msg* press_message() const { return on_press_ ? &*on_press_ : nullptr; }
    // The message of a left press at `local` (relative to the area).
    std::optional<Msg> press_message_at(Point local) const {
        // The positional handler wins: with both set, the on_press message is not returned here,
        // though press_message() still reports it.
        if (on_press_at_) return on_press_at_(local);
        if (on_press_) return *on_press_;
        return std::nullopt;
    }
    const Msg* right_press_message() const { return on_right_press_ ? &*on_right_press_ : nullptr; }

    Sizing size() const override { return content_[0].widget().size(); }
    bool yields_width() const override { return content_[0].widget().yields_width(); }
    bool yields_height() const override { return content_[0].widget().yields_height(); }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    Tag tag() const override { return Tag::of<State>(); }
    std::any state() const override { return State{}; }
    // The child gets this area's own layout, not layout.child(0), so both must share one node. Its
    // state is the first child tree, which has to exist before this call.
    void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override {
        content_[0].widget().operate(tree.children[0], layout, renderer, operation);
    }
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;
    std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
    std::span<const Element> child_elements() const override { return content_; }

private:
    // Holds the child at index 0, which the forwarding methods read unchecked; a vector lets
    // child_elements() hand it out as a span.
    std::vector<Element> content_;
    std::optional<Msg> on_press_, on_release_, on_right_press_, on_right_release_, on_middle_press_, on_enter_, on_exit_;
    std::function<Msg(Point)> on_move_;
    std::function<Msg(Point)> on_press_at_;
    std::function<Msg(Vector)> on_scroll_;
    std::optional<Interaction> interaction_;
};

inline MouseArea mouse_area(Element content) { return MouseArea(std::move(content)); }

}  // namespace mesk::ui
