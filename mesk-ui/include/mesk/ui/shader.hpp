#pragma once
// The shader element: a program that handles events like a canvas program
// and describes each frame as a Primitive, drawn with OpenGL in place when
// the window has a context and by the primitive's software path otherwise.
// A program P provides
//     using State = ...;
//     std::shared_ptr<Primitive> draw(const State&, Cursor, const Rect& bounds) const;
//     std::pair<Status, std::optional<M>> update(State&, const Event&, const Rect& bounds, Cursor) const;
// and optionally mouse_interaction(const State&, const Rect&, Cursor).

#include <mesk/ui/builder.hpp>
#include <mesk/ui/primitive.hpp>
#include <mesk/ui/widget.hpp>

#include <optional>

namespace mesk::ui {

template <class P>
class Shader final : public Widget {
public:
    using State = typename P::State;

    explicit Shader(P program) : program_(std::move(program)) {}
    MESK_UI_SETTER(Shader, width, Length, width_)
    MESK_UI_SETTER(Shader, height, Length, height_)

    const P& program() const { return program_; }

    Sizing size() const override { return {width_, height_}; }
    Node layout(Tree&, Renderer&, const Limits& limits) override {
        return Node(limits.width(width_).height(height_).resolve(width_, height_, {}));
    }
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle&, Layout layout, Cursor cursor,
              const Rect& viewport) const override {
        Rect b = layout.bounds();
        if (b.width < 1 || b.height < 1 || !b.intersects(viewport)) return;
        if (auto primitive = program_.draw(tree.state_as<State>(), cursor, b)) renderer.draw_primitive(primitive, b);
    }
    Tag tag() const override { return Tag::of<State>(); }
    std::any state() const override { return State{}; }
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer&, Shell& shell,
                    const Rect&) override {
        auto [status, message] = program_.update(tree.state_as<State>(), event, layout.bounds(), cursor);
        if (message) shell.publish(Msg(std::move(*message)));
        return status;
    }
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect&, Renderer&) const override {
        if constexpr (requires { program_.mouse_interaction(tree.state_as<State>(), layout.bounds(), cursor); })
            return program_.mouse_interaction(tree.state_as<State>(), layout.bounds(), cursor);
        else
            return Interaction::None;
    }

private:
    P program_;
    Length width_ = Length::fill();
    Length height_ = Length::fill();
};

template <class P>
Shader<P> shader(P program) { return Shader<P>(std::move(program)); }

}  // namespace mesk::ui
