/*
 * Turns the running text edit's cursor and selection into canvas geometry. text_caret lays the
 * editor's current text out with its layer's style, converts the editor's byte offsets to
 * character indices, and hands both to caret_from_places. That function needs no engine: it shifts
 * the places by the text's anchor and groups the selected ones into bands by line.
 */
#include "text/text_caret.hpp"

#include "text/inline_edit.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/support/text.hpp>
#include <mesk/text/render_text.hpp>

#include <algorithm>

namespace mesk::ordra_gui::canvas {

TextCaret caret_from_places(std::span<const mesk::text::CaretPlace> places, float anchor_x, float anchor_y,
                            std::size_t cursor, std::optional<std::size_t> anchor) {
    TextCaret out;
    if (places.empty()) return out;
    // The empty check above keeps this unsigned subtraction from wrapping.
    const std::size_t last = places.size() - 1;
    const auto top = [&](std::size_t i) {
        return TextCaret::Point{anchor_x + places[i].top_x, anchor_y + places[i].top_y};
    };
    const auto bottom = [&](std::size_t i) {
        return TextCaret::Point{anchor_x + places[i].bottom_x, anchor_y + places[i].bottom_y};
    };
    cursor = std::min(cursor, last);
    out.line = {top(cursor), bottom(cursor)};
    if (!anchor) return out;
    // Ordered so that a selection made backwards gives the same bands; equal ends skip the loop
    // and leave none.
    const std::size_t from = std::min(std::min(*anchor, last), cursor);
    const std::size_t to = std::max(std::min(*anchor, last), cursor);
    // Each line's band runs from the first place of the range on it to the
    // last; a place opening a new line closes the band before it.
    std::size_t start = from;
    for (std::size_t i = from + 1; i <= to; ++i) {
        if (places[i].line == places[start].line && i != to) continue;
        const std::size_t end = places[i].line == places[start].line ? i : i - 1;
        // A line with a single place in the range has no width to show, so it gets no band.
        if (end > start) out.bands.push_back({top(start), top(end), bottom(end), bottom(start)});
        start = i;
    }
    return out;
}

std::optional<TextCaret> text_caret(const engine_api::Engine& engine, const InlineTextEdit& edit) {
    const auto layer = edit.layer();
    if (!layer) return std::nullopt;
    const auto data = engine.text_layer_data(*layer);
    if (!data) return std::nullopt;
    // The places of the editor's text, drawn in its layer's style.
    const std::string& typed = edit.content.text();
    const auto places = [&]() -> std::optional<std::vector<mesk::text::CaretPlace>> {
        // Held only within this lambda; the places are moved out before it is released.
        auto lock = engine.font_cache.lock();
        if (!engine.font_cache.cache) return std::nullopt;
        auto p = mesk::text::caret_places(
            *engine.font_cache.cache, mesk::text::TextParams{typed, data->font, data->size, data->color, data->angle,
                                                             data->alignment, data->orientation, data->effects});
        if (!p) return std::nullopt;
        return std::move(*p);
    }();
    if (!places) return std::nullopt;
    // The editor counts bytes, the places count characters.
    const auto characters = [&](std::size_t offset) {
        // Clamped because substr throws when the offset lies past the end.
        return mesk::text::char_count(std::string_view(typed).substr(0, std::min(offset, typed.size())));
    };
    const auto anchor = edit.content.anchor();
    return caret_from_places(*places, data->x, data->y, characters(edit.content.cursor()),
                             anchor ? std::optional(characters(*anchor)) : std::nullopt);
}

}  // namespace mesk::ordra_gui::canvas
