/*
 * Paints fills, shapes and brush dabs straight into a layer's RGBA bytes, limited by an optional
 * selection mask. A flood fill works in two stages: one function only reads the pixels and returns
 * the changed rectangle with its rows before and after, and a second copies those rows into the
 * layer. Rectangles, circles and ellipses instead blend one pixel at a time through a shared
 * helper that drops pixels past the buffer's end. The dab painter walks a polyline, spaces dabs
 * along it and hands each to the brush engine, carrying picked-up paint from one dab to the next.
 */
#include "mesk/engine_api/raster_ops.hpp"

#include <mesk/support/hsl.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <unordered_map>

#include "mesk/blend/blend_pixel.hpp"
#include "mesk/brush_engine/canvas.hpp"
#include "mesk/brush_engine/dab.hpp"
#include "mesk/brush_engine/tip_mask.hpp"
#include "mesk/brush_engine/wet_paint.hpp"
#include "mesk/filter/selection_blend.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/rng.hpp"

namespace mesk::engine_api {

using protocol::Layer;

namespace {

// Yes or no only: a mask value of 1 admits a pixel as fully as 255 does. No mask admits every
// pixel, while a pixel past the mask's end is refused.
bool selected(const Layer& l, brush_engine::Selection mask, std::uint32_t x, std::uint32_t y) {
    if (!mask) return true;
    const std::uint32_t i = y * l.width + x;  // wraps as the mask's indexing does
    return i < mask->size() && (*mask)[i] != 0;
}

// The offset is computed in 64 bits so large layers do not overflow, and a buffer shorter than the
// layer's size gives null. x is not checked against the width, so a caller must clip it first or
// it would land in the next row.
std::uint8_t* pixel(Layer& l, std::uint32_t x, std::uint32_t y) {
    const std::uint64_t off = (static_cast<std::uint64_t>(y) * l.width + x) * 4;
    return off + 4 <= l.pixels.size() ? l.pixels.data() + off : nullptr;
}

// Packs the first byte lowest whatever the host's byte order, which puts alpha in the top eight
// bits. The colour arguments in this code use the same layout.
std::uint32_t read(const std::uint8_t* p) {
    return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16) |
           (static_cast<std::uint32_t>(p[3]) << 24);
}

void store(std::uint8_t* p, std::uint32_t c) {
    p[0] = static_cast<std::uint8_t>(c), p[1] = static_cast<std::uint8_t>(c >> 8);
    p[2] = static_cast<std::uint8_t>(c >> 16), p[3] = static_cast<std::uint8_t>(c >> 24);
}

// Lays the colour over the pixel in Normal mode at full opacity, so its own alpha decides how much
// shows. The layer is marked dirty only when a pixel was really there.
void blend_into(Layer& l, std::uint32_t x, std::uint32_t y, std::uint32_t color) {
    if (std::uint8_t* p = pixel(l, x, y)) {
        store(p, blend::blend_pixel(read(p), color, static_cast<std::uint32_t>(blend::BlendMode::Normal), 1.0f));
        l.dirty = true;
    }
}

// A fully transparent pixel shows no colour, so the bytes under alpha 0 do not
// count when colours are compared.
std::uint32_t shown(std::uint32_t c) { return (c >> 24) == 0 ? 0u : c; }

// All four channels, alpha included, must each differ by no more than the tolerance. With
// tolerance 10, a channel of 100 matches 110 but not 111.
bool within(std::uint32_t a, std::uint32_t b, std::uint8_t tol) {
    a = shown(a);
    b = shown(b);
    for (int i = 0; i < 4; ++i) {
        const int ca = (a >> (8 * i)) & 255, cb = (b >> (8 * i)) & 255;
        if (std::abs(ca - cb) > tol) return false;
    }
    return true;
}

// NaN-ignoring min and max, as the rectangle corners need.
float fmin_nan(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
float fmax_nan(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

}  // namespace

// Returns nothing when the start lies outside the picture, is unselected or has no bytes, and also
// when no pixel would change. Otherwise the plan holds the half-open changed rectangle and its
// tightly packed rows before and after; the source pixels are never written.
std::optional<FillPlan> plan_flood_fill(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                        std::uint32_t height, std::int32_t x, std::int32_t y, std::uint32_t color,
                                        std::uint8_t tolerance, brush_engine::Selection mask, bool contiguous) {
    // The sign is tested first, since a negative coordinate cast to unsigned would turn into a
    // huge one.
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= width || static_cast<std::uint32_t>(y) >= height)
        return std::nullopt;
    // The selection's strength at a pixel: 255 without a mask, 0 past its end.
    const auto strength_at = [&](std::uint32_t px, std::uint32_t py) -> std::uint8_t {
        if (!mask) return 255;
        const std::uint32_t i = py * width + px;  // wraps as the mask's indexing does
        return i < mask->size() ? (*mask)[i] : 0;
    };
    const auto selected = [&](std::uint32_t px, std::uint32_t py) { return strength_at(px, py) != 0; };
    const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
    if (!selected(ux, uy)) return std::nullopt;
    const auto at = [&](std::uint32_t px, std::uint32_t py) -> const std::uint8_t* {
        const std::uint64_t off = (static_cast<std::uint64_t>(py) * width + px) * 4;
        return off + 4 <= pixels.size() ? pixels.data() + off : nullptr;
    };
    const std::uint8_t* seed_px = at(ux, uy);
    if (!seed_px) return std::nullopt;
    const std::uint32_t seed = read(seed_px);
    // Every matching pixel takes the colour, even when the colour itself lies
    // within the tolerance of the seed (a light grey over a slightly darker
    // one); pixels already of that colour stay untouched. The layer is only
    // read: the rows the fill spans are copied and painted aside.
    const auto matches = [&](std::uint32_t px, std::uint32_t py) {
        const std::uint8_t* p = at(px, py);
        return p && within(read(p), seed, tolerance) && selected(px, py);
    };
    // The box starts inside out, with its low edges at the far side and its high edges at 0. If no
    // pixel is noted it stays that way, which is how an empty fill is recognised below.
    std::uint32_t x0 = width, y0 = height, x1 = 0, y1 = 0;
    const auto note = [&](std::uint32_t px, std::uint32_t py) {
        // The high edges are exclusive: a single pixel at (5, 7) gives the box 5, 7, 6, 8.
        x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px + 1), y1 = std::max(y1, py + 1);
    };
    // Contiguous: a pixel is compared with the seed once; the seen map, not
    // the new colour, is what ends the fill, and it marks the pixels to paint.
    // It is made band by band of rows as the fill reaches them, so a small
    // fill on a large canvas costs its own rows, not a canvas-sized map.
    constexpr std::uint8_t kSeen = 1, kPaint = 2;
    constexpr std::uint32_t kSeenBand = 64;  // rows
    std::vector<std::unique_ptr<std::uint8_t[]>> seen_bands;
    const auto seen = [&](std::uint32_t px, std::uint32_t py) -> std::uint8_t& {
        // Row 130 falls in band 2 as that band's row 2.
        auto& band = seen_bands[py / kSeenBand];
        // make_unique zeroes the array, and 0 is what marks a pixel as not yet reached.
        if (!band) band = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(kSeenBand) * width);
        return band[static_cast<std::size_t>(py % kSeenBand) * width + px];
    };
    if (!contiguous) {
        // Without contiguity the whole picture is scanned and no seen map exists; this pass only
        // measures the box.
        for (std::uint32_t py = 0; py < height; ++py)
            for (std::uint32_t px = 0; px < width; ++px)
                if (matches(px, py) && read(at(px, py)) != color) note(px, py);
    } else {
        // Rounded up so a last partial band has a slot: 100 rows need 2 bands.
        seen_bands.resize((height + kSeenBand - 1) / kSeenBand);
        std::vector<std::array<std::uint32_t, 2>> stack;
        stack.push_back({ux, uy});
        // The start is marked before the loop, or its neighbours would push it a second time.
        seen(ux, uy) = kSeen;
        while (!stack.empty()) {
            const auto [px, py] = stack.back();
            stack.pop_back();
            // A pixel that fails the match stays marked as seen, so it is neither painted nor
            // tested again, and the fill does not spread past it.
            if (!matches(px, py)) continue;
            // A pixel that already has the fill colour is left unpainted but still passes the fill
            // on to its neighbours.
            if (read(at(px, py)) != color) {
                seen(px, py) = kPaint;
                note(px, py);
            }
            // Marking happens on push, not on pop, so a pixel enters the stack at most once and
            // the stack cannot outgrow the picture.
            const auto visit = [&](std::uint32_t nx, std::uint32_t ny) {
                std::uint8_t& s = seen(nx, ny);
                if (s) return;
                s = kSeen;
                stack.push_back({nx, ny});
            };
            // Only the four side neighbours are visited, so a fill does not slip through a
            // diagonal gap. The edge tests also keep the unsigned coordinates from wrapping below
            // 0.
            if (px > 0) visit(px - 1, py);
            if (px + 1 < width) visit(px + 1, py);
            if (py > 0) visit(px, py - 1);
            if (py + 1 < height) visit(px, py + 1);
        }
    }
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    FillPlan plan;
    plan.changed = document::Rect{x0, y0, x1, y1};
    // Copies only the box's rows, so the plan's size follows the changed area and not the canvas.
    plan.before = rows_of(pixels, width, plan.changed, 4);
    plan.after = plan.before;
    // Painting a pixel changes no other, so the test of the first pass still holds.
    std::uint8_t fill[4];
    store(fill, color);
    const std::size_t row_bytes = static_cast<std::size_t>(x1 - x0) * 4;
    for (std::uint32_t py = y0; py < y1; ++py) {
        std::uint8_t* row = plan.after.data() + (py - y0) * row_bytes;
        for (std::uint32_t px = x0; px < x1; ++px) {
            // The contiguous case must read the map, because a matching pixel inside the box may
            // be cut off from the start. The other case repeats the match against the untouched
            // source, not against the rows being painted.
            const bool paint = contiguous ? seen(px, py) == kPaint : matches(px, py) && read(at(px, py)) != color;
            if (!paint) continue;
            std::uint8_t* p = row + static_cast<std::size_t>(px - x0) * 4;
            // Never 0 here, since a match requires the pixel to be selected.
            const std::uint8_t strength = strength_at(px, py);
            if (strength == 255) {
                // The colour replaces the pixel, alpha included; it is not composited over it as
                // in the shape fills.
                store(p, color);
                continue;
            }
            // A partly selected pixel (a feathered or smoothed edge) takes the
            // colour by the selection's strength, so the fill fades there.
            const std::uint8_t old[4] = {p[0], p[1], p[2], p[3]};
            // The old bytes are saved first because the blend needs both: the full colour in place
            // and the previous pixel to fade back to.
            std::copy_n(fill, 4, p);
            filter::blend_by_selection({p, 4}, old, {&strength, 1});
        }
    }
    return plan;
}

// Expects rows packed to the rectangle's width at four bytes a pixel, as rows_of returns them. An
// empty rectangle leaves the layer and its dirty flag alone.
void put_rows(Layer& layer, const document::Rect& r, std::span<const std::uint8_t> rows) {
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
    const std::size_t rw = static_cast<std::size_t>(r.x1 - r.x0) * 4;
    for (std::uint32_t y = r.y0; y < r.y1; ++y) {
        const std::size_t to = (static_cast<std::size_t>(y) * layer.width + r.x0) * 4;
        const std::size_t from = static_cast<std::size_t>(y - r.y0) * rw;
        // Both offsets grow with y, so once one row does not fit no later row can, and the copy
        // stops.
        if (to + rw > layer.pixels.size() || from + rw > rows.size()) break;
        std::memcpy(layer.pixels.data() + to, rows.data() + from, rw);
    }
    layer.dirty = true;
}

// Plans and applies in one call. When nothing would change, the layer and the caller's before
// buffer both stay as they were; otherwise before receives the old rows of the returned rectangle,
// enough to undo the fill.
std::optional<document::Rect> flood_fill(Layer& layer, std::int32_t x, std::int32_t y, std::uint32_t color,
                                         std::uint8_t tolerance, brush_engine::Selection mask, bool contiguous,
                                         PixelBytes* before) {
    auto plan = plan_flood_fill(layer.pixels, layer.width, layer.height, x, y, color, tolerance, mask, contiguous);
    if (!plan) return std::nullopt;
    put_rows(layer, plan->changed, plan->after);
    if (before) *before = std::move(plan->before);
    return plan->changed;
}

// Cuts a rectangle out of a wider picture into packed rows of bpp bytes a pixel. An empty
// rectangle gives an empty buffer.
PixelBytes rows_of(std::span<const std::uint8_t> src, std::uint32_t width, document::Rect r, std::size_t bpp) {
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return {};
    const std::size_t rw = static_cast<std::size_t>(r.x1 - r.x0) * bpp;
    // Every byte is written below; a large copy takes a pooled buffer and
    // shares its rows (and the first touch of fresh pages) out to the pool.
    PixelBytes out = large_buffer::make_for_overwrite(rw * (r.y1 - r.y0));
    // Handles rows b up to e, counted from the top of the rectangle. Each range writes only its
    // own rows of the output, so ranges can run at the same time without locking.
    const auto copy_rows = [&](std::size_t b, std::size_t e) {
        for (std::size_t y = r.y0 + b; y < r.y0 + e; ++y) {
            const std::size_t from = (y * width + r.x0) * bpp;
            std::uint8_t* to = out.data() + (y - r.y0) * rw;
            // A row that runs past the source's end is zeroed whole, even if its start lies
            // inside, so no output byte is left unset.
            if (from + rw > src.size()) std::memset(to, 0, rw);
            else std::memcpy(to, src.data() + from, rw);
        }
    };
    if (out.size() < large_buffer::kLargeBytes) copy_rows(0, r.y1 - r.y0);
    else parallel::parallel_for(0, r.y1 - r.y0, copy_rows, 16);
    return out;
}

// The corners may come in either order. Each touched pixel takes the full colour with no partial
// cover at the edges: x from 1.2 to 3.5 gives left 1 and right 4, so columns 1, 2 and 3 are
// painted.
void fill_rect(Layer& layer, float x0, float y0, float x1, float y1, std::uint32_t color,
               brush_engine::Selection mask) {
    const auto left = saturating_cast<std::uint32_t>(std::floor(std::max(fmin_nan(x0, x1), 0.0f)));
    const auto right = saturating_cast<std::uint32_t>(std::ceil(std::min(fmax_nan(x0, x1), static_cast<float>(layer.width))));
    const auto top = saturating_cast<std::uint32_t>(std::floor(std::max(fmin_nan(y0, y1), 0.0f)));
    const auto bottom =
        saturating_cast<std::uint32_t>(std::ceil(std::min(fmax_nan(y0, y1), static_cast<float>(layer.height))));
    // Clipping to the layer leaves an empty range when the rectangle lies wholly outside it.
    if (top >= bottom || left >= right) return;
    for (std::uint32_t y = top; y < bottom; ++y)
        for (std::uint32_t x = left; x < right; ++x)
            if (selected(layer, mask, x, y)) blend_into(layer, x, y, color);
}

// Walks whole-pixel offsets around the centre row by row and softens the last pixel of the radius
// by lowering the colour's alpha.
void fill_circle(Layer& layer, float cx, float cy, float radius, std::uint32_t color, brush_engine::Selection mask) {
    const std::int32_t r = saturating_cast<std::int32_t>(std::ceil(radius));
    const float alpha = static_cast<float>(color >> 24);
    // The counter is 64 bits wide so that stepping past the largest 32-bit radius cannot overflow.
    for (std::int64_t dy = -static_cast<std::int64_t>(r); dy <= r; ++dy) {
        const std::int32_t y = saturating_cast<std::int32_t>(std::round(cy + static_cast<float>(dy)));
        if (y < 0 || static_cast<std::uint32_t>(y) >= layer.height) continue;
        const float fdy = static_cast<float>(dy);
        // Half the width of the circle at this row, which spares visiting the corners of the
        // bounding square.
        const std::int32_t h = saturating_cast<std::int32_t>(std::ceil(std::sqrt(radius * radius - fdy * fdy)));
        for (std::int64_t dx = -static_cast<std::int64_t>(h); dx <= h; ++dx) {
            const std::int32_t x = saturating_cast<std::int32_t>(std::round(cx + static_cast<float>(dx)));
            if (x < 0 || static_cast<std::uint32_t>(x) >= layer.width) continue;
            if (!selected(layer, mask, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))) continue;
            const float fdx = static_cast<float>(dx);
            // Full cover up to one pixel inside the radius, then a linear fall to 0 at the radius.
            // For radius 10, distance 9 gives 1, 9.5 gives 0.5 and 10 gives 0. The distance comes
            // from the whole offsets, not from the rounded pixel position.
            const float k = 1.0f - std::clamp(std::sqrt(fdx * fdx + fdy * fdy) - (radius - 1.0f), 0.0f, 1.0f);
            // Written as a negation so that a NaN cover is skipped too.
            if (!(k > 0.0f)) continue;
            // Cover scales the colour's own alpha: 0.5 of 200 gives 100.
            const auto a = static_cast<std::uint32_t>(std::clamp(std::round(k * alpha), 0.0f, 255.0f));
            blend_into(layer, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), (color & 0x00FFFFFFu) | (a << 24));
        }
    }
}

// Scans the clipped bounding box and paints pixels whose integer coordinates satisfy the ellipse
// equation, with a hard edge unlike the circle's. A zero radius paints nothing, because the
// division then gives no value within 1.
void fill_ellipse(Layer& layer, float cx, float cy, float rx, float ry, std::uint32_t color,
                  brush_engine::Selection mask) {
    const auto left = saturating_cast<std::uint32_t>(std::floor(std::max(cx - rx, 0.0f)));
    const auto right = saturating_cast<std::uint32_t>(std::ceil(std::min(cx + rx, static_cast<float>(layer.width))));
    const auto top = saturating_cast<std::uint32_t>(std::floor(std::max(cy - ry, 0.0f)));
    const auto bottom = saturating_cast<std::uint32_t>(std::ceil(std::min(cy + ry, static_cast<float>(layer.height))));
    if (top >= bottom || left >= right) return;
    for (std::uint32_t y = top; y < bottom; ++y)
        for (std::uint32_t x = left; x < right; ++x) {
            const float u = (static_cast<float>(x) - cx) / rx, v = (static_cast<float>(y) - cy) / ry;
            if (u * u + v * v <= 1.0f && selected(layer, mask, x, y)) blend_into(layer, x, y, color);
        }
}

// Moves the dab colour in a bounded random walk instead of picking a fresh colour each time, so
// neighbouring dabs stay related. At amount 0.5 the hue moves by 9 times a random number and stays
// within 30 either way.
std::uint32_t jitter_dab_color(std::uint32_t color, float amount) {
    const float a = std::clamp(amount, 0.0f, 1.0f);
    // Also returns the colour unchanged for a NaN amount.
    if (!(a > 0.0f)) return color;
    // One drift per base colour and thread. It outlives the call, so a later stroke in the same
    // colour on this thread goes on from where the last one ended.
    thread_local std::unordered_map<std::uint32_t, color::HslDrift> cache;
    const color::Hsl base = color::rgb_to_hsl(color);
    color::HslDrift& o = cache[color];
    const float u1 = color::unit_symmetric(), u2 = color::unit_symmetric(), u3 = color::unit_symmetric();
    o.h = std::clamp(o.h + 18.0f * a * u1, -60.0f * a, 60.0f * a);
    o.l = std::clamp(o.l + 0.12f * a * u2, -0.35f * a, 0.35f * a);
    o.s = std::clamp(o.s + 0.1f * a * u3, -0.25f * a, 0.25f * a);
    // The drift is applied to the original colour, not to the previous result, so the limits above
    // hold around the brush colour itself.
    return color::drifted_color(color, base, o);
}

// Lays one dab at the first point, then evenly spaced dabs along each segment with pressure
// interpolated between its ends. A single point gives a single dab; travel serves only as the
// direction of that first dab.
void paint_dabs(Layer& layer, std::span<const DabPoint> points, std::uint32_t color, const brush_engine::BrushTip& tip,
                bool erase, brush_engine::Selection mask, PixelBytes* coverage, const PixelBytes* before,
                std::optional<Travel> travel, std::optional<brush_engine::WetBrushState>* carried) {
    if (points.empty()) return;
    const float s = tip.size;
    // The gap between dabs in pixels, with spacing held between 0.01 and 5 tip sizes: size 20 at
    // spacing 0.25 gives 5.
    const float step = std::min(std::max(tip.spacing, 0.01f), 5.0f) * s;
    const float o = tip.opacity;
    // Flow is the paint each dab lays: below 1, overlapping dabs build up
    // towards the opacity, which stays the stroke's ceiling.
    const float flow = std::isnan(tip.flow) ? 1.0f : std::clamp(tip.flow, 0.0f, 1.0f);
    const bool jitter_colour = tip.color_variant && tip.variant_amount > 0.0f;
    brush_engine::TipMask tip_mask;
    const bool has_mask = tip.style == brush_engine::BrushStyle::Bitmap && !tip.bitmap_pixels.empty() &&
                          tip.bitmap_w != 0 && tip.bitmap_h != 0;
    // Built once here and shared by all the dabs of the call.
    if (has_mask) tip_mask = brush_engine::build_tip_mask(tip);
    const brush_engine::Canvas canvas{layer.pixels, layer.width, layer.height, mask};
    const brush_engine::StrokeBuffers stroke{coverage, before};
    // A brush that smears takes up the colour of the picture under each dab
    // into the paint it carries, so a stroke drags colour along.
    const float smear = erase ? 0.0f : brush_engine::dab_smear(tip.style, tip);
    std::optional<brush_engine::WetBrushState> own_carried;
    // Without a state from the caller, the carried paint lasts for this call only; passing one
    // lets a stroke sent in several calls keep its paint.
    if (!carried) carried = &own_carried;
    const std::size_t n_px = static_cast<std::size_t>(layer.width) * layer.height * 4;
    // Smearing samples the before picture when it covers the whole layer. Otherwise it reads the
    // live layer, where earlier dabs may already show.
    const std::span<const std::uint8_t> picture =
        before && before->size() >= n_px ? std::span<const std::uint8_t>(before->data(), n_px)
                                         : std::span<const std::uint8_t>(layer.pixels.data(), layer.pixels.size());
    auto& rng = rng::thread_rng();
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    // The tip's angle, or the direction of travel with the drawing angle on;
    // a random share of a turn is added per dab.
    auto dab = [&](float x, float y, float p, std::optional<float> direction) {
        // The direction is random but the distance is fixed: size 20 at amount 1 shifts the dab by
        // 10 pixels. Scatter below adds a second shift of its own, 6 pixels for the same values.
        if (tip.jitter_amount > 0.0f) {
            const float th = kTurn * rng.next_f32();
            x += std::cos(th) * s * tip.jitter_amount * 0.5f;
            y += std::sin(th) * s * tip.jitter_amount * 0.5f;
        }
        if (tip.scatter_amount > 0.0f) {
            const float th = kTurn * rng.next_f32();
            x += std::cos(th) * s * tip.scatter_amount * 0.3f;
            y += std::sin(th) * s * tip.scatter_amount * 0.3f;
        }
        // Without a known direction, as for a lone dab with no travel, the tip's own angle
        // applies.
        float angle = tip.drawing_angle && direction ? *direction : tip.angle;
        if (tip.rotation_random > 0.0f) angle += rng.next_f32() * kTurn * std::min(tip.rotation_random, 1.0f);
        std::uint32_t c = jitter_colour ? jitter_dab_color(color, tip.variant_amount) : color;
        if (smear > 0.0f) {
            if (!*carried) *carried = brush_engine::new_wet_brush_state(color, 0.0f, 1);
            // Sampled at the shifted position, so the paint picked up belongs to where the dab
            // really lands.
            const auto under = brush_engine::sample_canvas_color(picture, layer.width, layer.height, x, y);
            std::uint32_t rgb = brush_engine::smeared_dab_color(**carried, under, smear, tip.pigment_mix, p);
            // A varying colour shifts the mixed paint as far as it shifts the brush colour.
            if (jitter_colour)
                for (int ch = 0; ch < 3; ++ch) {
                    // With a brush channel of 100 jittered to 120, the shift is 20, and a mixed
                    // channel of 50 becomes 70.
                    const int shift =
                        static_cast<int>((c >> (8 * ch)) & 0xFFu) - static_cast<int>((color >> (8 * ch)) & 0xFFu);
                    const int v = std::clamp(static_cast<int>((rgb >> (8 * ch)) & 0xFFu) + shift, 0, 255);
                    rgb = (rgb & ~(0xFFu << (8 * ch))) | (static_cast<std::uint32_t>(v) << (8 * ch));
                }
            // Only the colour comes from the mix; alpha stays that of the brush colour.
            c = (c & 0xFF000000u) | (rgb & 0x00FFFFFFu);
        }
        // Alpha 255 at pressure 0.5, opacity 0.8 and flow 0.5 gives 51.
        const float alpha = std::clamp(std::round(static_cast<float>(c >> 24) * std::clamp(p, 0.0f, 1.0f) * o * flow), 0.0f, 255.0f);
        c = (c & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
        // Size keeps at least a tenth of the tip however light the pressure, while alpha may still
        // fall to 0. Opacity is passed again on its own, apart from its share in the dab's alpha.
        brush_engine::stamp_tip_dab(canvas, x, y, std::max(p, 0.1f) * s, tip.hardness, c, 1.0f, erase, stroke, o,
                                    has_mask ? &tip_mask : nullptr, brush_engine::DabShape::of(angle, tip.roundness));
    };
    DabPoint prev = points[0];
    std::optional<float> heading = std::nullopt;
    // A zero travel vector is left out because atan2 would turn it into a direction of 0.
    if (travel && (travel->x != 0.0f || travel->y != 0.0f)) heading = std::atan2(travel->y, travel->x);
    dab(prev.x, prev.y, prev.pressure, heading);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const DabPoint& pt = points[i];
        const float dx = pt.x - prev.x, dy = pt.y - prev.y;
        // A repeated point adds no dab and its pressure is dropped, since the previous point stays
        // the start of the next segment.
        if (dx * dx + dy * dy == 0.0f) continue;
        const float d = std::sqrt(dx * dx + dy * dy);
        heading = std::atan2(dy, dx);
        // A tip of size 0 has no step; one dab at the end keeps the count finite.
        const std::int32_t n = step > 0.0f ? saturating_cast<std::int32_t>(std::ceil(std::max(d / step, 1.0f))) : 1;
        // A distance of 12 with a step of 5 is cut into 3 equal parts of 4, so the last dab falls
        // on the segment's end. Starting at 1 avoids stamping the shared point twice.
        for (std::int32_t k = 1; k <= n; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(n);
            dab(prev.x + static_cast<float>(k) * (dx / static_cast<float>(n)),
                prev.y + static_cast<float>(k) * (dy / static_cast<float>(n)),
                t * pt.pressure + (1.0f - t) * prev.pressure, heading);
        }
        prev = pt;
    }
}

}  // namespace mesk::engine_api
