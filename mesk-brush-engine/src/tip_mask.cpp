/*
 * Turns a brush tip's settings into a square grid of n by n coverage bytes, 0 for empty and 255
 * for full. build_tip_mask derives n and the centre from the tip's size and hands them to one
 * builder chosen by style; the builders share no state. Square, star and round shapes are computed
 * cell by cell from the offset to the centre, while a bitmap is copied or resampled into the grid.
 * Cells are stored row after row, at row * n + col. A size that is not positive or is too large
 * gives an empty mask.
 */
#include "mesk/brush_engine/tip_mask.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mesk/support/numeric.hpp"

namespace mesk::brush_engine {
namespace {

std::uint8_t byte_of(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

TipMask square_mask(std::uint32_t n, float c, float size, float hardness) {
    TipMask m(static_cast<std::size_t>(n) * n, 0);
    // The exponent runs from 1 at hardness 0, a straight ramp, down to 0.01, almost flat up to the
    // edge. Halfway out at hardness 0, 0.5 * 255 = 127.5 rounds to 128.
    const float e = 1.0f - std::min(std::max(hardness, 0.0f), 0.99f);
    for (std::uint32_t row = 0; row < n; ++row)
        for (std::uint32_t col = 0; col < n; ++col) {
            const float ax = std::fabs(static_cast<float>(col) - c), ay = std::fabs(static_cast<float>(row) - c);
            const float q = std::isnan(ax) ? ay : std::isnan(ay) ? ax : std::max(ax, ay);
            if (q >= size) continue;
            const float w = std::clamp(q / size, 0.0f, 1.0f);
            std::uint8_t v = 0;
            if (hardness >= 1.0f)
                v = w < 1.0f ? 255 : 0;
            else
                v = byte_of(std::pow(1.0f - w, e) * 255.0f);
            m[static_cast<std::size_t>(row) * n + col] = v;
        }
    return m;
}

TipMask star_mask(std::uint32_t n, float c, const BrushTip& tip) {
    TipMask m(static_cast<std::size_t>(n) * n, 0);
    const float size = tip.size;
    const float dn = std::max(tip.density > 0.0f ? tip.density : 0.08f, 0.04f);
    const float rn = std::max(tip.roundness > 0.0f ? tip.roundness : 0.22f, 0.08f);
    // The waist between the arms: density sets it, but never above 0.12 of the size, so a density
    // of 0.5 gives the same star as 0.12.
    const float ri = std::min(dn, 0.12f) * size;
    const float spike = size - ri;
    // A higher exponent pulls the outline in faster beside each axis and thins the arms: 1.2 for
    // roundness above 0.35, rising to 4.0 at the floor of 0.08.
    const float p = rn > 0.35f ? 1.2f : 1.2f + (0.35f - rn) / 0.27f * 2.8f;
    const float f = std::max((1.0f - std::clamp(tip.hardness, 0.0f, 1.0f)) * size * 0.35f, 0.75f);
    constexpr float half_pi = std::numbers::pi_v<float> / 2.0f;
    for (std::uint32_t row = 0; row < n; ++row)
        for (std::uint32_t col = 0; col < n; ++col) {
            const float dx = static_cast<float>(col) - c, dy = static_cast<float>(row) - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            float t = std::fmod(std::atan2(dy, dx), half_pi);
            // fmod keeps the sign of the angle, so negative ones are shifted into the first
            // quarter turn. That addition can round up to exactly half_pi, which belongs to the
            // next arm's axis and is reset to 0.
            if (t < 0.0f) t += half_pi;
            if (t >= half_pi) t = 0.0f;
            const float w = std::max(std::min(t, half_pi - t) / (std::numbers::pi_v<float> / 4.0f), 0.0f);
            // The outline's radius at this angle: w is 0 on an axis, giving the full size, and 1
            // on a diagonal, giving ri.
            const float a = std::pow(1.0f - std::min(w, 1.0f), p) * spike + ri;
            std::uint8_t v = 0;
            if (d >= a)
                v = 0;
            else if (d <= std::max(a - f, 0.0f))
                v = 255;
            else
                v = byte_of(std::clamp((a - d) / f, 0.0f, 1.0f) * 255.0f);
            m[static_cast<std::size_t>(row) * n + col] = v;
        }
    return m;
}

TipMask bitmap_mask(std::uint32_t n, const BrushTip& tip) {
    const std::uint32_t bw = tip.bitmap_w, bh = tip.bitmap_h;
    const auto& src = tip.bitmap_pixels;
    if (n == bw && n == bh && src.size() == static_cast<std::size_t>(bw) * bh) return src;
    TipMask m(static_cast<std::size_t>(n) * n, 0);
    // The long side spans the mask and the other keeps the bitmap's
    // proportion, centred: a wide brush is not squeezed into a square. The
    // mask holds two cells per pixel of the dab, so a thin side keeps two
    // cells: a line of one pixel still paints one.
    const std::uint64_t long_side = std::max(bw, bh);
    const std::uint64_t thinnest = std::min<std::uint64_t>(n, 2);
    // A 100 by 10 bitmap in a mask of 40 covers 40 by 4 cells, with oy = 18, so rows 18 to 21 are
    // filled. Neither side exceeds n, so the unsigned offsets below cannot wrap.
    const std::uint64_t cw = std::max<std::uint64_t>(std::uint64_t{bw} * n / long_side, thinnest);
    const std::uint64_t ch = std::max<std::uint64_t>(std::uint64_t{bh} * n / long_side, thinnest);
    const std::uint64_t ox = (n - cw) / 2, oy = (n - ch) / 2;
    for (std::uint32_t row = 0; row < n; ++row) {
        if (row < oy || row >= oy + ch) continue;
        const std::uint64_t sr = std::min<std::uint64_t>((row - oy) * bh / ch, bh - 1);
        for (std::uint32_t col = 0; col < n; ++col) {
            if (col < ox || col >= ox + cw) continue;
            const std::uint64_t sc = std::min<std::uint64_t>((col - ox) * bw / cw, bw - 1);
            const std::uint64_t i = sr * bw + sc;
            // Bytes a short bitmap does not hold count as empty.
            if (i < src.size()) m[static_cast<std::size_t>(row) * n + col] = src[i];
        }
    }
    return m;
}

}  // namespace

TipMask build_round_tip_mask(std::uint32_t n, float c, float r, float h) {
    TipMask m(static_cast<std::size_t>(n) * n, 0);
    const float e = 1.0f - std::min(std::max(h, 0.0f), 0.99f);
    for (std::uint32_t row = 0; row < n; ++row)
        for (std::uint32_t col = 0; col < n; ++col) {
            const float dx = static_cast<float>(col) - c, dy = static_cast<float>(row) - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Written as a negation so that a NaN distance or radius is skipped too; past it r is
            // above 0 and can divide.
            if (!(d < r)) continue;
            std::uint8_t v = 255;
            if (h < 1.0f) {
                const float w = std::clamp(d / r, 0.0f, 1.0f);
                v = byte_of(std::pow(1.0f - (3.0f - 2.0f * w) * w * w, e) * 255.0f);
            }
            m[static_cast<std::size_t>(row) * n + col] = v;
        }
    return m;
}

TipMask build_tip_mask(const BrushTip& tip) {
    if (!(tip.size > 0.0f)) return {};
    const std::uint32_t n = saturating_cast<std::uint32_t>(std::ceil(2.0f * tip.size));
    // A tip this large is no brush; refuse it rather than allocate gigabytes.
    if (n == 0 || n > 16384) return {};
    // The size is a half-width: 2.5 gives n = 5 and c = 2.5.
    const float c = 0.5f * static_cast<float>(n);
    switch (tip.style) {
        case BrushStyle::Square: return square_mask(n, c, tip.size, tip.hardness);
        case BrushStyle::HardRound: return build_round_tip_mask(n, c, tip.size, 1.0f);
        case BrushStyle::SoftRound: return build_round_tip_mask(n, c, tip.size, 0.0f);
        case BrushStyle::Star: return star_mask(n, c, tip);
        case BrushStyle::Bitmap:
            if (!tip.bitmap_pixels.empty() && tip.bitmap_w != 0 && tip.bitmap_h != 0) return bitmap_mask(n, tip);
            return build_round_tip_mask(n, c, tip.size, tip.hardness);
        default: return build_round_tip_mask(n, c, tip.size, tip.hardness);
    }
}

}  // namespace mesk::brush_engine
