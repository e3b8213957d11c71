#pragma once
// A canvas program: draw and event handlers over a rectangle of the window
// with a per-widget state that survives rebuilds. A program P provides
//     using State = ...;   (default-constructible)
//     std::vector<Geometry> draw(const State&, Renderer&, const Rect& bounds, Cursor) const;
//     std::pair<Status, std::optional<M>> update(State&, const Event&, const Rect& bounds, Cursor) const;
// and optionally
//     Interaction mouse_interaction(const State&, const Rect& bounds, Cursor) const;

#include <mesk/ui/builder.hpp>
#include <mesk/ui/geometry_frame.hpp>
#include <mesk/ui/widget.hpp>

#include <optional>

namespace mesk::ui {

template <class P>
class Canvas final : public Widget {
public:
    using State = typename P::State;

    explicit Canvas(P program) : program_(std::move(program)) {}
    MESK_UI_SETTER(Canvas, width, Length, width_)
    MESK_UI_SETTER(Canvas, height, Length, height_)

    const P& program() const { return program_; }

    Sizing size() const override { return {width_, height_}; }
    Node layout(Tree&, Renderer&, const Limits& limits) override {
        return Node(limits.width(width_).height(height_).resolve(width_, height_, {}));
    }
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle&, Layout layout, Cursor cursor,
              const Rect& viewport) const override {
        Rect b = layout.bounds();
        if (b.width < 1 || b.height < 1 || !b.intersects(viewport)) return;
        auto geometries = program_.draw(tree.state_as<State>(), renderer, b, cursor);
        renderer.push_clip(b);
        for (const auto& g : geometries) g.draw(renderer, b.position(), viewport);
        renderer.pop_clip();
    }
    Tag tag() const override { return Tag::of<State>(); }
    std::any state() const override { return State{}; }
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer&, Shell& shell,
                    const Rect&) override {
        auto [status, message] = program_.update(tree.state_as<State>(), event, layout.bounds(), cursor);
        if (message) shell.publish(Msg(std::move(*message)));
        if (status == Status::Captured) shell.request_redraw();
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
Canvas<P> canvas(P program) { return Canvas<P>(std::move(program)); }

}  // namespace mesk::ui
