/*
 * Declares a widget that holds one element and the box settings around it. The settings are
 * gathered by chained setters before the container is handed on as an element. A style given as a
 * fixed value or as a function ends in the same function member, which current_style evaluates on
 * request. Whether the box yields its width or height depends first on its own length and only
 * then on the content.
 */
#pragma once
// A box around one element: padding, lengths, maximum sizes, alignment of
// the content, clipping and a style (background, border, radius, shadow,
// text colour).

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>

namespace mesk::ui {

class Container final : public Widget {
public:
    using StyleFn = std::function<BoxStyle()>;

    explicit Container(Element content);
    MESK_UI_SETTER(Container, padding, Padding, padding_)
    MESK_UI_SETTER(Container, max_width, float, max_width_)
    MESK_UI_SETTER(Container, max_height, float, max_height_)
    MESK_UI_SETTER(Container, align_x, Alignment, align_x_)
    MESK_UI_SETTER(Container, align_y, Alignment, align_y_)
    MESK_UI_SETTER(Container, clip, bool, clip_)
    // Clips a content larger than the box on purpose: a picture shown in
    // part. The layout audit does not count that content as running out.
    Container& crop(bool on = true) & { clip_ = crop_ = on; return *this; }
    // Writes both flags, so crop(false) also turns off clipping that an earlier clip(true) asked
    // for.
    Container&& crop(bool on = true) && { clip_ = crop_ = on; return std::move(*this); }
    MESK_UI_SETTER(Container, id, std::optional<WidgetId>, id_)
    Container& width(Length l) & { width_ = l; return *this; }
    // The result refers to the same temporary, which lets a chain end in a move instead of a copy.
    // Store it by value; a reference to it dangles once the full expression ends.
    Container&& width(Length l) && { width_ = l; return std::move(*this); }
    Container& height(Length l) & { height_ = l; return *this; }
    Container&& height(Length l) && { height_ = l; return std::move(*this); }
    Container& center() & { align_x_ = align_y_ = Alignment::Center; return *this; }
    Container&& center() && { align_x_ = align_y_ = Alignment::Center; return std::move(*this); }
    Container& style(StyleFn f) & { style_ = std::move(f); return *this; }
    Container&& style(StyleFn f) && { style_ = std::move(f); return std::move(*this); }
    // Wraps a copy of the style in a function, so the last call of either style overload replaces
    // what was set before.
    Container& style(BoxStyle s) & { style_ = [s] { return s; }; return *this; }
    Container&& style(BoxStyle s) && { style_ = [s] { return s; }; return std::move(*this); }

    // Runs the function anew on each call, so a style computed from outside state follows that
    // state. Whatever the function captures by reference must therefore outlive the container's
    // use.
    BoxStyle current_style() const { return style_ ? style_() : BoxStyle{}; }
    const Element& content() const { return content_[0]; }
    const Padding& padding_value() const { return padding_; }

    Sizing size() const override;
    // An unset width counts as Shrink here. With another kind of length the answer is false and
    // the content is not asked.
    bool yields_width() const override {
        return (!width_ || width_->kind == Length::Kind::Shrink) && content_[0].widget().yields_width();
    }
    bool yields_height() const override {
        return (!height_ || height_->kind == Length::Kind::Shrink) && content_[0].widget().yields_height();
    }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
    std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
    std::span<const Element> child_elements() const override { return content_; }

private:
    // Several methods read element 0 without a check, so this must not become empty.
    std::vector<Element> content_;  // exactly one
    Padding padding_;
    std::optional<Length> width_;
    std::optional<Length> height_;
    // Infinity means no cap.
    float max_width_ = Infinity;
    float max_height_ = Infinity;
    Alignment align_x_ = Alignment::Start;
    Alignment align_y_ = Alignment::Start;
    bool clip_ = false;
    bool crop_ = false;
    std::optional<WidgetId> id_;
    StyleFn style_;
};

inline Container container(Element content) { return Container(std::move(content)); }

// Draws a box with the given style (background, border, shadow).
void draw_box(Renderer& renderer, const Rect& bounds, const BoxStyle& style);

}  // namespace mesk::ui
