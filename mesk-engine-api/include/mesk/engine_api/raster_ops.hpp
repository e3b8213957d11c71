#pragma once
// Operations that change one layer's pixel buffer in place: the seed fill,
// the shape fills and the dab painter. They record no history and touch no
// document; the fills set the layer's dirty flag at each pixel they write.
// Masks are one byte per layer pixel; a missing mask selects everything.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/brush_engine/canvas.hpp"
#include "mesk/document/rect.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/pixel_bytes.hpp"

namespace mesk::brush_engine {
struct WetBrushState;
}

namespace mesk::engine_api {

using SelectionBytes = std::vector<std::uint8_t>;

struct DabPoint {
    float x = 0.0f;
    float y = 0.0f;
    float pressure = 1.0f;
};

// The way a stroke was going when it reached its newest point.
struct Travel {
    float x = 0.0f;
    float y = 0.0f;
};

// What a seed fill changes, worked out without touching the layer: the
// rectangle around the pixels it changes, that rectangle's rows as they are
// (`before`) and as the fill leaves them (`after`), stored as rows_of does.
struct FillPlan {
    document::Rect changed;
    PixelBytes before;
    PixelBytes after;
};
// The plan of flood_fill below over a layer's pixels (`width` x `height`,
// four bytes each), which it only reads; nothing when the fill would change
// nothing.
std::optional<FillPlan> plan_flood_fill(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                        std::uint32_t height, std::int32_t x, std::int32_t y, std::uint32_t color,
                                        std::uint8_t tolerance, brush_engine::Selection mask = {},
                                        bool contiguous = true);
// Writes rows stored as rows_of gives them back into the rectangle `r`.
void put_rows(protocol::Layer& layer, const document::Rect& r, std::span<const std::uint8_t> rows);

// Replaces the 4-connected region of pixels within `tolerance` (per channel)
// of the seed's colour by `color`; not `contiguous`, every such pixel of the
// layer. A fully transparent pixel compares as transparent black whatever its
// colour bytes. A seed outside the layer fills nothing; a pixel the mask
// selects only in part takes the colour by that share. Answers the rectangle
// around the pixels it changed (nothing when none changed); given `before`,
// it first puts there that rectangle's rows as they were (see rows_of).
std::optional<document::Rect> flood_fill(protocol::Layer& layer, std::int32_t x, std::int32_t y, std::uint32_t color,
                                         std::uint8_t tolerance, brush_engine::Selection mask = {},
                                         bool contiguous = true, PixelBytes* before = nullptr);
// Rows x0..x1 of y0..y1 of a buffer of `width` pixels of `bpp` bytes, stored
// back to back; rows the buffer does not hold stay zero.
PixelBytes rows_of(std::span<const std::uint8_t> src, std::uint32_t width, document::Rect r, std::size_t bpp);
// Normal blend over every pixel the real-valued rectangle touches.
void fill_rect(protocol::Layer& layer, float x0, float y0, float x1, float y1, std::uint32_t color,
               brush_engine::Selection mask = {});
// An anti-aliased disc: opaque to radius - 1, fading to nothing at radius.
void fill_circle(protocol::Layer& layer, float cx, float cy, float radius, std::uint32_t color,
                 brush_engine::Selection mask = {});
// A hard-edged ellipse.
void fill_ellipse(protocol::Layer& layer, float cx, float cy, float rx, float ry, std::uint32_t color,
                  brush_engine::Selection mask = {});
// Dabs of the tip along the polyline, every spacing x size pixels; one point
// gives one dab. With `coverage` and `before` the stroke composites once over
// its starting pixels. Each dab is turned by the tip's angle and squashed by
// its roundness; with the drawing angle on it turns along the polyline, and a
// lone first point turns along `travel` when one is given. A thick-paint tip
// that smudges or picks up (Hairy to Flat Brush) mixes the colour under each
// dab (of `before` when given) into the paint it carries in `carried`, which
// lasts from call to call of one stroke (a state of this call alone when
// absent). Leaves the dirty flag to the caller.
void paint_dabs(protocol::Layer& layer, std::span<const DabPoint> points, std::uint32_t color,
                const brush_engine::BrushTip& tip, bool erase, brush_engine::Selection mask = {},
                PixelBytes* coverage = nullptr, const PixelBytes* before = nullptr,
                std::optional<Travel> travel = std::nullopt,
                std::optional<brush_engine::WetBrushState>* carried = nullptr);
// The dab painter's own colour drift (per thread, per colour); alpha kept.
std::uint32_t jitter_dab_color(std::uint32_t color, float amount);

}  // namespace mesk::engine_api
