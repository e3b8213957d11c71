/*
 * Two widgets, each holding a handle to shared picture data plus a width and a height. A parent
 * reads those lengths through size(), then calls layout() to get a node and draw() to paint at
 * that node's place. Image adds how the picture fits, is filtered and fades, while Svg adds a
 * function that picks a tint from the hover state.
 */
#pragma once
// Pictures from RGBA pixels and SVG icons with an optional tint.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <functional>
#include <optional>

namespace mesk::ui {

// How a picture fills its bounds.
enum class ContentFit : unsigned char { Contain, Cover, Fill, None, ScaleDown };

// The rectangle a picture of `natural` size takes inside `bounds`.
Rect fit_content(ContentFit fit, Size natural, const Rect& bounds);

class Image final : public Widget {
public:
    explicit Image(ImageHandle handle) : handle_(std::move(handle)) {}
    MESK_UI_SETTER(Image, width, Length, width_)
    MESK_UI_SETTER(Image, height, Length, height_)
    MESK_UI_SETTER(Image, content_fit, ContentFit, fit_)
    MESK_UI_SETTER(Image, filter_method, FilterMethod, filter_)
    MESK_UI_SETTER(Image, opacity, float, opacity_)

    const ImageHandle& handle() const { return handle_; }

    Sizing size() const override { return {width_, height_}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;

private:
    // Copying the widget copies an id and a shared pointer, not the pixels. A default-made handle
    // has no pixels, so its width() and height() are 0.
    ImageHandle handle_;
    Length width_ = Length::shrink();
    Length height_ = Length::shrink();
    ContentFit fit_ = ContentFit::Contain;
    FilterMethod filter_ = FilterMethod::Linear;
    float opacity_ = 1;
};

inline Image image(ImageHandle handle) { return Image(std::move(handle)); }

class Svg final : public Widget {
public:
    // The tint replaces every colour of the icon, keeping its shape.
    using StyleFn = std::function<std::optional<Color>(bool hovered)>;

    explicit Svg(SvgHandle handle) : handle_(std::move(handle)) {}
    MESK_UI_SETTER(Svg, width, Length, width_)
    MESK_UI_SETTER(Svg, height, Length, height_)
    Svg& tint(Color c) & { style_ = [c](bool) { return std::optional<Color>(c); }; return *this; }
    // Inside the body `*this` is an lvalue, so this call picks the & overload above instead of
    // calling itself.
    Svg&& tint(Color c) && { tint(c); return std::move(*this); }
    Svg&& style(StyleFn f) && { style_ = std::move(f); return std::move(*this); }

    const SvgHandle& handle() const { return handle_; }
    // Calling an empty std::function throws, hence the test first. Without a style there is no
    // tint; after tint(c) the answer is c, hovered or not.
    std::optional<Color> tint_color(bool hovered = false) const { return style_ ? style_(hovered) : std::nullopt; }

    Sizing size() const override { return {width_, height_}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;

private:
    SvgHandle handle_;
    // Fill, unlike Image's shrink: fill_factor() is 1 here and 0 there.
    Length width_ = Length::fill();
    Length height_ = Length::shrink();
    StyleFn style_;
};

inline Svg svg(SvgHandle handle) { return Svg(std::move(handle)); }

}  // namespace mesk::ui
