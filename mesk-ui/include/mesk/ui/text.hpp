#pragma once
// A run of text: size, font, weight, line height, colour, wrapping.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/widget.hpp>

#include <optional>
#include <string>

namespace mesk::ui {

class Text final : public Widget {
public:
    explicit Text(std::string content) : content_(std::move(content)) {}
    MESK_UI_SETTER(Text, size, std::optional<float>, size_)
    MESK_UI_SETTER(Text, font, std::optional<Font>, font_)
    MESK_UI_SETTER(Text, line_height, LineHeight, line_height_)
    MESK_UI_SETTER(Text, color, std::optional<Color>, color_)
    MESK_UI_SETTER(Text, width, Length, width_)
    MESK_UI_SETTER(Text, height, Length, height_)
    MESK_UI_SETTER(Text, wrapping, Wrapping, wrapping_)
    MESK_UI_SETTER(Text, align_x, Alignment, align_x_)
    MESK_UI_SETTER(Text, align_y, Alignment, align_y_)

    const std::string& content() const { return content_; }
    std::optional<float> text_size() const { return size_; }
    std::optional<Color> text_color() const { return color_; }
    const std::optional<Font>& text_font() const { return font_; }
    LineHeight text_line_height() const { return line_height_; }

    Sizing size() const override { return {width_, height_}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;

private:
    TextSpec text_spec(const Renderer& renderer) const;
    std::string content_;
    std::optional<float> size_;
    std::optional<Font> font_;
    LineHeight line_height_;
    std::optional<Color> color_;
    Length width_ = Length::shrink();
    Length height_ = Length::shrink();
    Wrapping wrapping_ = Wrapping::Word;
    Alignment align_x_ = Alignment::Start;
    Alignment align_y_ = Alignment::Start;
};

inline Text text(std::string content) { return Text(std::move(content)); }

}  // namespace mesk::ui
