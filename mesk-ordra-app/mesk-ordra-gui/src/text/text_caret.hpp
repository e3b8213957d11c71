#pragma once
// The caret and the selected range of a text being typed on the canvas, as
// the overlay draws them: canvas points on the text as its layer draws it,
// turned with the text.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace mesk::text {
struct CaretPlace;
}
namespace mesk::engine_api {
class Engine;
}

namespace mesk::ordra_gui {

struct InlineTextEdit;

struct TextCaret {
    using Point = std::pair<float, float>;
    std::array<Point, 2> line{};  // the caret from its line's top to its bottom
    // The selected range, one band per line it touches: the corners top
    // start, top end, bottom end, bottom start. Empty without a selection.
    std::vector<std::array<Point, 4>> bands;
    bool operator==(const TextCaret&) const = default;
};

namespace canvas {

// The caret at character place `cursor` and the range up to `anchor`, from
// a text's caret places (relative to its anchor, which lies at anchor_x,
// anchor_y on the canvas). Places beyond the text are taken as its end.
TextCaret caret_from_places(std::span<const mesk::text::CaretPlace> places, float anchor_x, float anchor_y,
                            std::size_t cursor, std::optional<std::size_t> anchor);

// The running edit's caret and selection over its layer; none when the edit
// has no text layer or its font store cannot lay the text out.
std::optional<TextCaret> text_caret(const engine_api::Engine& engine, const InlineTextEdit& edit);

}  // namespace canvas

}  // namespace mesk::ordra_gui
