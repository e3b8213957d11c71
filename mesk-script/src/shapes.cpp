/*
 * Builds the points and commands behind the drawing shapes. Paths are jittered first if wiggle is
 * on, then become one stroke, or a chain of short strokes when the pressure changes along the way.
 * Curves and scatters yield bare points, and gradients become a row of filled rectangles. Jitter
 * and scatter use no random generator: they multiply the point's index by fixed constants, so the
 * same script gives the same picture each time.
 */
#include "mesk/script/shapes.hpp"

#include <fmt/format.h>

#include <cmath>

#include "mesk/script/color.hpp"
#include "mesk/script/expression.hpp"
#include "mesk/support/numeric.hpp"
#include "numbers.hpp"

namespace mesk::script::parser {

namespace {

// Both constants are odd, so different indices give different products even though these wrap at
// 64 bits.
constexpr std::uint64_t kK1 = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t kK3 = 0x404E2800D5A8B785ULL;

// The fewest strokes a pressure ramp is drawn with.
constexpr std::size_t kMinRampPieces = 16;

// The upper 32 bits of a 64-bit product as a unit value in [0, 1).
float unit(std::uint64_t p) {
    return static_cast<float>(static_cast<std::uint32_t>(p >> 32)) * 0x1p-32f;
}

// Leaves the points empty. The opacity set here lacks the pressure, so strokes_from_points
// overwrites it.
Stroke stroke_from_state(const ScriptState& state) {
    Stroke s;
    s.color = state.color;
    s.brush = state.brush;
    s.size = state.size;
    s.opacity = state.opacity;
    s.spacing = state.spacing;
    s.hardness = state.hardness;
    return s;
}

}  // namespace

std::vector<ScriptCommand> strokes_from_points(std::vector<Point> points, const ScriptState& state) {
    // Jitter comes before the cutting below, so the pieces of a segment stay on one straight line
    // between its moved ends.
    if (state.wiggle > 0.0f) apply_wiggle(points, state.wiggle);
    std::vector<ScriptCommand> out;
    // With constant pressure the whole path stays one stroke.
    if (state.pressure_start == state.pressure_end) {
        Stroke s = stroke_from_state(state);
        s.points = std::move(points);
        s.opacity = state.pressure_start * state.opacity;
        out.emplace_back(std::move(s));
        return out;
    }
    // A ramp needs a segment to run along. The check also keeps size() - 1 from wrapping on an
    // empty path.
    if (points.size() < 2) return out;
    // A short path is cut into pieces so that the ramp shows: a single line
    // from pressure 1 to 0 fades out instead of keeping its start value.
    const std::size_t segments = points.size() - 1;
    // Rounds up so that at least 16 pieces result: 1 segment is cut into 16, and 3 segments into
    // (16 + 3 - 1) / 3 = 6 each, 18 in all. From 16 segments on nothing is cut.
    const std::size_t split = segments >= kMinRampPieces ? 1 : (kMinRampPieces + segments - 1) / segments;
    std::vector<Point> pieces;
    pieces.reserve(segments * split + 1);
    for (std::size_t i = 0; i < segments; ++i) {
        const Point a = points[i], b = points[i + 1];
        // k stops short of split, so a segment's end is not added twice: it comes in as the start
        // of the next one, and the very last point is added after the loops.
        for (std::size_t k = 0; k < split; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(split);
            pieces.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    pieces.push_back(points.back());

    // The first piece has the start pressure and the last the end pressure.
    const float last = static_cast<float>(pieces.size() - 2);
    out.reserve(pieces.size() - 1);
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        Stroke s = stroke_from_state(state);
        s.points = {pieces[i], pieces[i + 1]};
        // With 17 points there are 16 pieces and last is 15, so f runs from 0 at i = 0 to 1 at i =
        // 15. Dividing by the number of pieces would never reach the end pressure.
        const float f = last > 0.0f ? static_cast<float>(i) / last : 0.0f;
        const float pressure = f * (state.pressure_end - state.pressure_start) + state.pressure_start;
        s.opacity = detail::clamp_keep_nan(pressure * state.opacity, 0.0f, 1.0f);
        out.emplace_back(std::move(s));
    }
    return out;
}

void apply_wiggle(std::vector<Point>& points, float amount) {
    // Written as a negation so that a NaN amount also returns here.
    if (!(amount > 0.0f)) return;
    for (std::size_t j = 0; j < points.size(); ++j) {
        // Counts from 1, because index 0 gives a product of 0 and would push the first point by
        // the full amount towards the corner.
        const std::uint64_t m = j + 1;
        const float ux = unit(m * kK1) - 0.5f;
        // A full 64-bit multiplier: one with 32 significant bits gives a
        // near-constant upper half, which lifts the path instead of jittering it.
        const float uy = unit(m * kK3) - 0.5f;
        Point& p = points[j];
        // Points are in canvas units from 0 to 1, but the amount is in reference units, so the
        // shift is added at reference scale and scaled back. Doubling the offset from ±0.5 makes
        // an amount of 4 move a point by up to 4 units either way.
        p.x = detail::clamp_keep_nan(((ux + ux) * amount + p.x * kReferenceWidth) / kReferenceWidth, 0.0f, 1.0f);
        p.y = detail::clamp_keep_nan(((uy + uy) * amount + p.y * kReferenceHeight) / kReferenceHeight, 0.0f,
                                     1.0f);
    }
}

// Gives steps + 1 points, both ends included. steps must be at least 1, as t is i divided by it.
std::vector<Point> sample_bezier(Point p0, Point p1, Point p2, Point p3, std::uint64_t steps) {
    std::vector<Point> out;
    out.reserve(steps + 1);
    const float s = static_cast<float>(steps);
    // The cubic Bernstein form, with d = 1 - t. At t = 0.5 the four points weigh 1/8, 3/8, 3/8 and
    // 1/8.
    const auto eval = [](float t, float d, float a, float b, float c, float e) {
        return t * t * t * e + (d * 3.0f * t * t * c + (d * (d * 3.0f) * t * b + d * d * d * a));
    };
    for (std::uint64_t i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / s;
        const float d = 1.0f - t;
        out.push_back({eval(t, d, p0.x, p1.x, p2.x, p3.x), eval(t, d, p0.y, p1.y, p2.y, p3.y)});
    }
    return out;
}

// The result is in the unit of the box passed in; nothing is scaled to the canvas here.
std::vector<Point> scatter_points(std::uint64_t count, float x0, float y0, float w, float h) {
    std::vector<Point> out;
    out.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const float fi = static_cast<float>(i);
        const float fx = std::fmod(fi * 0.618034f, 1.0f);
        const float fy = std::fmod(fi * 0.618034f * 0.618034f, 1.0f);
        const float rx = unit(i * kK1);
        const float ry = unit(i * kK3);
        // Mixes 70% of an even spread with 30% of a hashed offset; the two shares of x0 add up to
        // one whole. With x0 = 100, w = 200 and both rx and fx at 0.5 this is 30 + 140 + 30 = 200,
        // the middle of the box.
        const float x = rx * w * 0.3f + (fx * w + x0) * 0.7f + x0 * 0.3f;
        const float y = ry * h * 0.3f + (fy * h + y0) * 0.7f + y0 * 0.3f;
        out.push_back({x, y});
    }
    return out;
}

std::expected<std::vector<ScriptCommand>, std::string> gradient_bands(Corners c,
                                                                       const std::vector<std::string>& stops,
                                                                       std::uint64_t bands,
                                                                       const ScriptState& state) {
    std::vector<ScriptCommand> out;
    // Two stops are the least that k - 2 below can work with.
    if (bands == 0 || stops.size() < 2) return out;
    const float dx = c.x2 - c.x1;
    const float dy = c.y2 - c.y1;
    // Bands follow the longer axis; a tie goes to x.
    const bool along_x = std::fabs(dy) <= std::fabs(dx);
    // A level gradient line has no height of its own, so its bands take the full canvas height. dx
    // and dy were taken before this and keep the direction as written.
    if (along_x && std::fabs(dy) < 0.001f) {
        c.y1 = 0.0f;
        c.y2 = kReferenceHeight;
    } else if (!along_x && std::fabs(dx) < 0.001f) {
        c.x1 = 0.0f;
        c.x2 = kReferenceWidth;
    }
    const auto alpha =
        mesk::saturating_cast<std::uint8_t>(detail::clamp_keep_nan(state.opacity * 255.0f, 0.0f, 255.0f));
    const std::size_t k = stops.size();
    const float n = static_cast<float>(bands);
    const auto clamp01 = [](float v) { return detail::clamp_keep_nan(v, 0.0f, 1.0f); };

    out.reserve(bands);
    for (std::uint64_t i = 0; i < bands; ++i) {
        const float t0 = static_cast<float>(i) / n;
        // The next band computes its t0 from the same division, so neighbouring edges meet
        // exactly.
        const float t1 = static_cast<float>(i + 1) / n;
        const float tm = (t0 + t1) * 0.5f;
        const float pos = tm * static_cast<float>(k - 1);
        // The cap keeps stops[j + 1] in range. With 3 stops and 7 bands the last band has tm =
        // 13/14 and pos = 1.857, so j is 1 and f is 0.857.
        const std::size_t j = std::min(mesk::saturating_cast<std::size_t>(pos), k - 2);
        const float f = pos - static_cast<float>(j);
        auto mixed = lerp_hex_color(stops[j], stops[j + 1], f);
        // The error carries no line number; the driver's run_line adds it.
        if (!mixed) return std::unexpected(std::move(mixed.error()));

        FillRect rect;
        rect.color = fmt::format("{}{:02X}", *mixed, alpha);
        if (along_x) {
            // Corners are not sorted: with a negative dx, rect.x1 lies to the right of rect.x2.
            rect.x1 = clamp01((c.x1 + t0 * dx) / kReferenceWidth);
            rect.x2 = clamp01((c.x1 + t1 * dx) / kReferenceWidth);
            rect.y1 = clamp01(c.y1 / kReferenceHeight);
            rect.y2 = clamp01(c.y2 / kReferenceHeight);
        } else {
            rect.x1 = clamp01(c.x1 / kReferenceWidth);
            rect.x2 = clamp01(c.x2 / kReferenceWidth);
            rect.y1 = clamp01((c.y1 + t0 * dy) / kReferenceHeight);
            rect.y2 = clamp01((c.y1 + t1 * dy) / kReferenceHeight);
        }
        out.emplace_back(std::move(rect));
    }
    return out;
}

}  // namespace mesk::script::parser
