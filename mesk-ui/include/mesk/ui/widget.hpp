#pragma once
// The widget interface, elements and overlays.
//
// A view returns a tree of elements (values, rebuilt freely). Each element
// wraps a widget that implements a fixed list of operations, in this order:
// size, size hint, layout, draw, tag, state, children, diff, operate,
// on_event, mouse_interaction, overlay. Per-widget state lives in the Tree,
// not in the widget.

#include <mesk/ui/cursor.hpp>
#include <mesk/ui/event.hpp>
#include <mesk/ui/interaction.hpp>
#include <mesk/ui/layout.hpp>
#include <mesk/ui/operation.hpp>
#include <mesk/ui/renderer.hpp>
#include <mesk/ui/shell.hpp>
#include <mesk/ui/tree.hpp>

#include <any>
#include <concepts>
#include <memory>
#include <span>
#include <vector>

namespace mesk::ui {

class Overlay;
class Element;

class Widget {
public:
    virtual ~Widget() = default;

    virtual Sizing size() const = 0;
    virtual Sizing size_hint() const { return size(); }
    // A row lays the children that yield out last, in the width the others
    // leave: an elided text (and what wraps only it) gives way to its
    // neighbours instead of pushing them out.
    virtual bool yields_width() const { return false; }
    // A column (and a container of shrinking height) gives the children
    // that yield height the room the others leave instead of an unlimited
    // one: a fitting scroll area as tall as its content then scrolls in a
    // low window instead of pushing out of it.
    virtual bool yields_height() const { return false; }
    virtual Node layout(Tree& tree, Renderer& renderer, const Limits& limits) = 0;
    virtual void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                      const Rect& viewport) const = 0;
    virtual Tag tag() const { return Tag::stateless(); }
    virtual std::any state() const { return {}; }
    virtual std::vector<Tree> children() const;
    virtual void diff(Tree& tree) const;
    virtual void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation);
    virtual Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                            Shell& shell, const Rect& viewport);
    virtual Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                          Renderer& renderer) const;
    virtual std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation);

    // The child elements, for the default children/diff/operate/on_event and
    // for inspecting views as data.
    virtual std::span<const Element> child_elements() const { return {}; }
};

class Element {
public:
    // An empty element: takes no space and draws nothing.
    Element();
    template <class W>
        requires std::derived_from<std::decay_t<W>, Widget>
    Element(W&& widget) : widget_(std::make_shared<std::decay_t<W>>(std::forward<W>(widget))) {}
    explicit Element(std::shared_ptr<Widget> widget) : widget_(std::move(widget)) {}

    Widget& widget() const { return *widget_; }
    template <class W>
    const W* as() const { return dynamic_cast<const W*>(widget_.get()); }

private:
    std::shared_ptr<Widget> widget_;
};

class Overlay {
public:
    virtual ~Overlay() = default;
    // `bounds` is the window's size.
    virtual Node layout(Renderer& renderer, Size bounds) = 0;
    virtual void draw(Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor) = 0;
    virtual void operate(Layout layout, Renderer& renderer, Operation& operation) {}
    virtual Status on_event(const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell) {
        return Status::Ignored;
    }
    virtual Interaction mouse_interaction(Layout layout, Cursor cursor, const Rect& viewport, Renderer& renderer) const {
        return Interaction::None;
    }
    // Whether the pointer is over the overlay (it then hides what is below).
    virtual bool is_over(Layout layout, Renderer& renderer, Point cursor) const { return layout.bounds().contains(cursor); }
    virtual std::unique_ptr<Overlay> overlay(Layout layout, Renderer& renderer) { return nullptr; }
};

// Several overlays drawn in order, the later above; events go top-most first.
class OverlayGroup final : public Overlay {
public:
    explicit OverlayGroup(std::vector<std::unique_ptr<Overlay>> children) : children_(std::move(children)) {}
    Node layout(Renderer& renderer, Size bounds) override;
    void draw(Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor) override;
    void operate(Layout layout, Renderer& renderer, Operation& operation) override;
    Status on_event(const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell) override;
    Interaction mouse_interaction(Layout layout, Cursor cursor, const Rect& viewport, Renderer& renderer) const override;
    bool is_over(Layout layout, Renderer& renderer, Point cursor) const override;
    std::unique_ptr<Overlay> overlay(Layout layout, Renderer& renderer) override;

private:
    std::vector<std::unique_ptr<Overlay>> children_;
};

// Collects the overlays of several children (layouts in step with trees).
std::unique_ptr<Overlay> children_overlay(std::span<const Element> children, std::span<Tree> trees, Layout layout,
                                          Renderer& renderer, Vector translation);

}  // namespace mesk::ui
