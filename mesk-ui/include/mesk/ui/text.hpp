#pragma once
// A run of text: size, font, weight, line height, colour, wrapping. An
// elided text stays on one line and, when narrower than its string, ends in
// "…" (a tooltip can show it whole: Tooltip::when_elided).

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
    Text& elide(bool on = true) & { elide_ = on; return *this; }
    Text&& elide(bool on = true) && { elide_ = on; return std::move(*this); }

    const std::string& content() const { return content_; }
    std::optional<float> text_size() const { return size_; }
    std::optional<Color> text_color() const { return color_; }
    const std::optional<Font>& text_font() const { return font_; }
    LineHeight text_line_height() const { return line_height_; }
    bool elides() const { return elide_; }

    // What an elided text shows at the last layout (the whole text when it fits).
    struct ElideState {
        std::string shown;
        bool cut = false;
    };

    Sizing size() const override { return {width_, height_}; }
    bool yields_width() const override { return elide_ && width_.kind == Length::Kind::Shrink; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    Tag tag() const override { return elide_ ? Tag::of<ElideState>() : Tag::stateless(); }
    std::any state() const override { return elide_ ? std::any(ElideState{}) : std::any(); }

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
    bool elide_ = false;
};

// The longest start of `spec.content` that, followed by "…", fits in
// `max_width` (the whole text when it fits; "" when not even "…" fits).
std::string elide_to_width(Renderer& renderer, const TextSpec& spec, float max_width);

inline Text text(std::string content) { return Text(std::move(content)); }

}  // namespace mesk::ui
