#pragma once
// Text layers: a text with its font, size, colour, alignment, orientation and
// rotation rendered into an RGBA8 image placed by the layer's text offsets.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mesk/protocol/color.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/text_effect.hpp"
#include "mesk/protocol/text_metrics.hpp"
#include "mesk/text/font_cache.hpp"

namespace mesk::text {

// Text sizes beyond this many pixels are drawn at this size.
inline constexpr float kMaxTextSize = 2000.0f;

struct RenderedText {
    PixelBytes pixels;  // RGBA8, straight alpha; empty when nothing is drawn
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float offset_x = 0.0f;  // the anchor inside the image
    float offset_y = 0.0f;
    float unrotated_w = 0.0f;  // the text block before rotation
    float unrotated_h = 0.0f;
};

struct TextParams {
    std::string_view text;
    std::string_view font;
    float size = 0.0f;
    protocol::Color color{};
    float angle = 0.0f;  // degrees
    protocol::TextAlignment alignment = protocol::TextAlignment::Left;
    protocol::TextOrientation orientation = protocol::TextOrientation::Horizontal;
    std::span<const protocol::TextEffect> effects{};
};

// The store's font for a name, with the style the request wants.
struct ResolvedFont {
    const Font* font = nullptr;
    std::string name;  // the chosen font's store name
    bool want_bold = false;
    bool want_italic = false;
    bool substituted = false;  // the store has nothing of the requested family: its first font
};
std::expected<ResolvedFont, std::string> resolve_font(const FontCache& fonts, std::string_view requested);

std::expected<RenderedText, std::string> render_text(const FontCache& fonts, const TextParams& params);

// One place a caret can stand in a text as render_text draws it: a line
// across the text's line from its top to the next line's top, relative to
// the text's anchor (the layer's text x and y) and turned as the text is.
struct CaretPlace {
    float top_x = 0.0f;
    float top_y = 0.0f;
    float bottom_x = 0.0f;
    float bottom_y = 0.0f;
    std::uint32_t line = 0;
};
// The caret places of a text: one before each character (as to_utf32 reads
// the text) and one after the last, so a text of n characters has n + 1. A
// break at the end puts the last place at the start of a new line.
std::expected<std::vector<CaretPlace>, std::string> caret_places(const FontCache& fonts, const TextParams& params);

// How far the first line's baseline lies below the top of the text, in pixels,
// for the font the store gives `font` at `size` (drawn sizes are capped as
// render_text caps them); 0 when no font is found or nothing is drawn.
float text_ascent(const FontCache& fonts, std::string_view font, float size);
// The ascent and the distance between two lines' baselines, as render_text
// lays the lines out; both 0 when no font is found or nothing is drawn.
protocol::TextMetrics text_metrics(const FontCache& fonts, std::string_view font, float size);

// A new text layer (id 0: the document gives it its id) named "Text Layer".
std::expected<protocol::Layer, std::string> create_text_layer(const FontCache& fonts, const TextParams& params,
                                                              float x, float y);

// Renders the layer's own text again into its pixels; "Not a text layer" for
// other content. On failure the layer is unchanged.
std::expected<void, std::string> rerender_text_layer(const FontCache& fonts, protocol::Layer& layer);

// The width and height of the picture the text record was last drawn into,
// from the size of its block before rotation and its turn: 1 x 1 for a text
// that drew nothing.
std::pair<std::uint32_t, std::uint32_t> drawn_text_size(const protocol::layer_data::Text& text);

}  // namespace mesk::text
