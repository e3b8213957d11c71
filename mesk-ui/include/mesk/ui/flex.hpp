/*
 * Lays out a list of children along one axis, with Column and Row as thin front ends over a shared
 * base. The base keeps the children, lengths, padding and alignment; the derived classes fix the
 * axis and offer setters named for it. Children arrive as a whole vector, one by one through push,
 * or through the variadic helpers, and their order in the vector is the order of the arguments or
 * pushes.
 */
#pragma once
// Column and Row: children side by side along one axis with spacing,
// padding and cross-axis alignment. Fixed and shrinking children are laid
// out first; the space left is shared by the filling children in proportion
// to their portions.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <optional>

namespace mesk::ui {

enum class Axis : unsigned char { Horizontal, Vertical };

// Takes its settings as parameters and not from a Flex, so it does not depend on that class. The
// trees are passed as mutable state, while the children are read only.
Node flex_resolve(Axis axis, Renderer& renderer, const Limits& limits, Length width, Length height,
                  const Padding& padding, float spacing, Alignment align_items, std::span<const Element> children,
                  std::span<Tree> trees);

class Flex : public Widget {
public:
    Flex(Axis axis, std::vector<Element> children);

    Sizing size() const override;
    bool yields_width() const override;
    bool yields_height() const override;
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
    std::span<const Element> child_elements() const override { return children_; }

    Axis axis() const { return axis_; }
    float spacing_value() const { return spacing_; }

protected:
    // Protected so that the setters of Column and Row can write the fields directly. Those setters
    // live in the derived classes so that a chain keeps the concrete type and push stays available
    // after it.
    Axis axis_;
    std::vector<Element> children_;
    float spacing_ = 0;
    Padding padding_;
    // Unless set, a flex fills along an axis when any child does.
    std::optional<Length> width_;
    std::optional<Length> height_;
    // Used while the matching optional above is empty; an explicit length takes precedence over
    // it.
    Length auto_width_ = Length::shrink();
    Length auto_height_ = Length::shrink();
    // Has to see each child that push adds, or the automatic lengths would miss a filling one.
    void enclose(const Element& child);
    // Limits the cross axis only; Infinity leaves it unlimited.
    float max_extent_ = Infinity;  // max width of a column, max height of a row
    Alignment align_ = Alignment::Start;
    bool clip_ = false;
};

class Column final : public Flex {
public:
    Column() : Flex(Axis::Vertical, {}) {}
    explicit Column(std::vector<Element> children) : Flex(Axis::Vertical, std::move(children)) {}
    // The order matters: enclose reads the element, which is moved from by the next statement.
    Column& push(Element e) & { enclose(e); children_.push_back(std::move(e)); return *this; }
    Column&& push(Element e) && { enclose(e); children_.push_back(std::move(e)); return std::move(*this); }
    MESK_UI_SETTER(Column, spacing, float, spacing_)
    MESK_UI_SETTER(Column, padding, Padding, padding_)
    MESK_UI_SETTER(Column, width, std::optional<Length>, width_)
    MESK_UI_SETTER(Column, height, std::optional<Length>, height_)
    MESK_UI_SETTER(Column, max_width, float, max_extent_)
    MESK_UI_SETTER(Column, align_x, Alignment, align_)
    MESK_UI_SETTER(Column, clip, bool, clip_)
};

class Row final : public Flex {
public:
    Row() : Flex(Axis::Horizontal, {}) {}
    explicit Row(std::vector<Element> children) : Flex(Axis::Horizontal, std::move(children)) {}
    Row& push(Element e) & { enclose(e); children_.push_back(std::move(e)); return *this; }
    Row&& push(Element e) && { enclose(e); children_.push_back(std::move(e)); return std::move(*this); }
    MESK_UI_SETTER(Row, spacing, float, spacing_)
    MESK_UI_SETTER(Row, padding, Padding, padding_)
    MESK_UI_SETTER(Row, width, std::optional<Length>, width_)
    MESK_UI_SETTER(Row, height, std::optional<Length>, height_)
    MESK_UI_SETTER(Row, max_height, float, max_extent_)
    MESK_UI_SETTER(Row, align_y, Alignment, align_)
    MESK_UI_SETTER(Row, clip, bool, clip_)
};

template <class... E>
Column column(E&&... children) {
    // Building the vector in place lets move-only arguments through, which an initializer list
    // would have to copy. The comma fold runs left to right, so column(a, b, c) reserves three
    // slots and fills them in that order; with no arguments the column is empty.
    std::vector<Element> v;
    v.reserve(sizeof...(E));
    (v.emplace_back(std::forward<E>(children)), ...);
    return Column(std::move(v));
}
template <class... E>
Row row(E&&... children) {
    std::vector<Element> v;
    v.reserve(sizeof...(E));
    (v.emplace_back(std::forward<E>(children)), ...);
    return Row(std::move(v));
}

}  // namespace mesk::ui
