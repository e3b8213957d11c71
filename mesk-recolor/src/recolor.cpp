/*
 * Moves pixels that resemble a source colour towards a target colour, working in Oklab, by brush
 * strokes or by a flood fill. A pixel's strength is the product of its colour match, mask value,
 * opacity and, for the brush, the dab's falloff; recolor_pixel blends by that strength. A session
 * keeps initial unchanged and writes output from it, while coverage records how far dabs have
 * reached into each pixel, so overlapping dabs do not add up. stroke_to lays dabs from last_point
 * to the new point and remembers its settings for can_continue. The flood gathers weights first
 * and paints afterwards.
 */
#include "mesk/recolor/recolor.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

namespace mesk::recolor {

namespace {

constexpr float kEps = 1.1920929e-7f;

// Smoothstep: maps 0 to 0, 0.5 to 0.5 and 1 to 1 with flat ends. It does not clamp, so u must
// already lie in 0..1.
float smooth(float u) { return (3.0f - 2.0f * u) * u * u; }

// Assembles the bytes by shifts, so the first byte is the lowest whatever the machine's byte
// order.
std::uint32_t pixel_at(const Bytes& px, std::size_t k) {
    return static_cast<std::uint32_t>(px[k * 4]) | (static_cast<std::uint32_t>(px[k * 4 + 1]) << 8) |
           (static_cast<std::uint32_t>(px[k * 4 + 2]) << 16) | (static_cast<std::uint32_t>(px[k * 4 + 3]) << 24);
}

// Widening before the multiplication keeps a product such as 65536 * 65536 from wrapping in 32
// bits.
std::size_t pixel_count(std::uint32_t w, std::uint32_t h) { return static_cast<std::size_t>(w) * h; }

// Writes the recoloured pixel k of `from` into `to`; true when it changed.
bool recolor_pixel(const Bytes& from, Bytes& to, std::size_t k, float s, const Lab& source, const Lab& target,
                   std::uint32_t target_color, bool preserve_alpha) {
    const std::uint32_t c = pixel_at(from, k);
    const Lab p = srgb_to_oklab(c);
    const Lab t = recolor_target(p, source, target);
    // A straight mix in Oklab: s = 0 keeps the pixel's colour and s = 1 gives the shaded target.
    const Lab m{p[0] + (t[0] - p[0]) * s, p[1] + (t[1] - p[1]) * s, p[2] + (t[2] - p[2]) * s};
    const std::uint32_t rgb = oklab_to_srgb(m);
    const float alpha = static_cast<float>(c >> 24);
    // Without preserve_alpha the alpha moves with the same strength: from 255 towards 0 at s = 0.5
    // it is 127.5, stored as 128.
    const std::uint8_t a =
        preserve_alpha
            ? static_cast<std::uint8_t>(c >> 24)
            : static_cast<std::uint8_t>(
                  std::clamp(std::round(alpha + (static_cast<float>(target_color >> 24) - alpha) * s), 0.0f, 255.0f));
    const std::uint8_t out[4] = {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                                 static_cast<std::uint8_t>(rgb >> 16), a};
    std::uint8_t* dst = to.data() + k * 4;
    // The comparison is with what `to` holds now, not with `from`, so writing the same result
    // again reports no change.
    if (std::equal(out, out + 4, dst)) return false;
    std::copy(out, out + 4, dst);
    return true;
}

}  // namespace

// Splits the a/b difference into a part along the source's hue (dc) and a part across it (dh),
// then weighs hue far above chroma and lightness. Lighter, darker or duller versions of the source
// therefore stay close to it.
float recolor_distance(const Lab& p, const Lab& s) {
    const float cs = std::sqrt(s[1] * s[1] + s[2] * s[2]);
    float dc, dh;
    // A nearly grey source has no dependable hue direction, and dividing by its chroma would blow
    // up, so the raw a and b differences are used.
    if (cs <= 0.015f) {
        dc = p[1] - s[1];
        dh = p[2] - s[2];
    } else {
        const float ux = s[1] / cs, uy = s[2] / cs;
        const float dx = p[1] - s[1], dy = p[2] - s[2];
        dc = ux * dx + uy * dy;
        // What remains of the difference after removing dc, by Pythagoras. Rounding can push it
        // slightly below zero, where the square root would give NaN.
        dh = std::sqrt(std::max(0.0f, dx * dx + dy * dy - dc * dc));
        const float q = ux * p[1] + uy * p[2];
        // A negative q means the pixel lies on the opposite side of grey. With the source at a =
        // 0.2 and the pixel at a = -0.1, both with b = 0, dh would be 0; the penalty makes it
        // 0.25, which counts as 0.45 after weighting.
        if (q < 0.0f) dh += -2.5f * q;
    }
    const float dl = 0.2f * (p[0] - s[0]), c = 0.35f * dc, h = 1.8f * dh;
    return std::sqrt(dl * dl + c * c + h * h);
}

// Gives 1 up to inner, 0 from tol on, and a smooth fall between. With tolerance 0.595 and hardness
// 0.45, inner is about 0.268, so a distance of 0.43 weighs about 0.51. The floor on tol lets the
// source colour itself match even at tolerance 0.
float recolor_color_weight(float d, float tolerance, float hardness) {
    const float tol = std::max(tolerance, 0.001f);
    const float inner = tol * std::clamp(hardness, 0.0f, 1.0f);
    const float span = tol - inner;
    // Tested before the outer limit, so at hardness 1, where inner equals tol, a distance of
    // exactly tol still counts in full.
    if (d <= inner) return 1.0f;
    if (d >= tol) return 0.0f;
    if (span <= kEps) return 1.0f;
    return std::clamp(1.0f - smooth((d - inner) / span), 0.0f, 1.0f);
}

// Carries the pixel's shading over to the target: its lightness offset from the source is added to
// the target's lightness, and its chroma relative to the source scales the target's. With
// lightness 0.5, source 0.6 and target 0.45, L becomes 0.45 - 0.1 * 1.245, about 0.326.
Lab recolor_target(const Lab& p, const Lab& s, const Lab& t) {
    const float cp = std::sqrt(p[1] * p[1] + p[2] * p[2]), cs = std::sqrt(s[1] * s[1] + s[2] * s[2]),
                ct = std::sqrt(t[1] * t[1] + t[2] * t[2]);
    // The limits keep a washed-out or very vivid pixel within half to twice the target's chroma; a
    // nearly grey source offers no usable ratio.
    const float ratio = cs > 0.015f ? std::clamp(cp / cs, 0.5f, 2.0f) : 1.0f;
    const float L = std::clamp(t[0] + (p[0] - std::clamp(s[0], 0.02f, 0.98f)) * 1.245f, 0.0f, 1.0f);
    const float C = std::clamp(ratio * ct * 1.25f, 0.0f, 0.4f);
    Lab out{L, 0.0f, 0.0f};
    // A grey target has no hue to scale, so a and b stay 0 and the division is avoided.
    if (ct > 0.001f) {
        out[1] = t[1] / ct * C;
        out[2] = t[2] / ct * C;
    }
    return oklab_gamut_clip(out);
}

std::optional<SampledColor> sample_source_color(const Bytes& px, std::uint32_t w, std::uint32_t h, std::uint32_t x,
                                                std::uint32_t y, std::uint32_t sample_size) {
    if (x >= w || y >= h || px.size() != pixel_count(w, h) * 4) return std::nullopt;
    // The window spans half pixels to each side: sizes 0 and 1 read one pixel, 3 reads 3x3, 4
    // reads 5x5, and 31 or more reads 31x31. Signed 64-bit values let x - half go below zero
    // before it is clamped.
    const std::int64_t half = std::min<std::uint32_t>(sample_size, 31) / 2;
    const std::int64_t x0 = std::max<std::int64_t>(x - half, 0), x1 = std::min<std::int64_t>(x + half, w - 1);
    const std::int64_t y0 = std::max<std::int64_t>(y - half, 0), y1 = std::min<std::int64_t>(y + half, h - 1);
    double sum[4] = {0, 0, 0, 0};
    std::uint64_t count = 0;
    for (std::int64_t j = y0; j <= y1; ++j) {
        for (std::int64_t i = x0; i <= x1; ++i) {
            const std::uint8_t* p = px.data() + (static_cast<std::size_t>(j) * w + i) * 4;
            // Fully transparent pixels would pull the average towards colours nobody sees; if the
            // window holds nothing else, there is no sample.
            if (p[3] == 0) continue;
            for (int c = 0; c < 4; ++c) sum[c] += p[c];
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    SampledColor out;
    std::uint32_t packed = 0;
    for (int c = 0; c < 4; ++c) {
        out.rgba[c] = static_cast<std::uint8_t>(std::clamp(std::round(sum[c] / static_cast<double>(count)), 0.0, 255.0));
        packed |= static_cast<std::uint32_t>(out.rgba[c]) << (8 * c);
    }
    // Taken from the rounded bytes, so lab and rgba describe the same colour.
    out.lab = srgb_to_oklab(packed);
    return out;
}

std::optional<RecolorSession> RecolorSession::create(Bytes pixels, std::optional<Mask> mask, std::uint32_t width,
                                                     std::uint32_t height, float start_x, float start_y,
                                                     std::uint32_t sample_size, std::uint32_t target_color,
                                                     std::optional<SampledColor> source) {
    const std::size_t n = pixel_count(width, height);
    if (width == 0 || height == 0 || pixels.size() != n * 4) return std::nullopt;
    if (mask && mask->size() != n) return std::nullopt;
    // A given source skips the sampling, and with it the demand that the start point lie on the
    // canvas near a visible pixel.
    if (!source) {
        auto to_index = [](float v) {
            // The upper bound is the largest float below 2^32, so the conversion stays in range.
            // Negative coordinates become 0, while ones beyond the far edges make the sampling
            // fail.
            return static_cast<std::uint32_t>(std::clamp(std::trunc(std::max(v, 0.0f)), 0.0f, 4294967040.0f));
        };
        source = sample_source_color(pixels, width, height, to_index(start_x), to_index(start_y), sample_size);
        if (!source) return std::nullopt;
    }
    RecolorSession s;
    // The copy must come before the move on the next line, which gives up the contents of pixels.
    s.output = pixels;
    s.initial = std::move(pixels);
    s.coverage.assign(n, 0);
    s.mask = std::move(mask);
    s.last_point = {start_x, start_y};
    s.source = source->lab;
    s.target_color = target_color;
    s.target_lab = srgb_to_oklab(target_color);
    s.width = width;
    s.height = height;
    return s;
}

void RecolorSession::stroke_to(std::uint32_t w, std::uint32_t h, float x, float y, float size, float hardness,
                               float tolerance, float opacity, bool preserve_alpha, bool complete_partial) {
    if (w != width || h != height) return;
    // Stored unclamped, as passed in, since can_continue compares them exactly.
    params = RecolorParams{hardness, tolerance, opacity, preserve_alpha, complete_partial};
    const float dx = x - last_point[0], dy = y - last_point[1];
    const float d = std::sqrt(dx * dx + dy * dy);
    // Dabs lie at most a quarter of the size apart, but no closer than needed for 1 pixel: size 20
    // over a distance of 30 gives step 5, n = 6 and seven dabs, both ends included.
    const float step = std::max(0.25f * size, 1.0f);
    const float nf = std::ceil(d / step);
    // A NaN distance fails the comparison and gives 0, so one dab is tried, which apply_dab turns
    // down.
    const std::uint32_t n = nf > 0.0f ? static_cast<std::uint32_t>(std::min(nf, 4294967040.0f)) : 0;
    if (n < 2) {
        apply_dab(x, y, size, hardness, tolerance, opacity, preserve_alpha, complete_partial);
    } else {
        const float lx = last_point[0], ly = last_point[1];
        for (std::uint32_t i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            apply_dab(lx + dx * t, ly + dy * t, size, hardness, tolerance, opacity, preserve_alpha, complete_partial);
        }
    }
    last_point = {x, y};
}

void RecolorSession::apply_dab(float x, float y, float size, float hardness, float tolerance, float opacity,
                               bool preserve_alpha, bool complete_partial) {
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    hardness = std::clamp(hardness, 0.0f, 1.0f);
    // The size is the dab's diameter, as for every other brush and as the
    // cursor outline shows it.
    const float r = std::max(size * 0.5f, 1.0f);
    // Must precede the conversions to integers below, which have no defined result for NaN.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) return;
    const auto lo = [](float v, std::uint32_t n) {
        return static_cast<std::int64_t>(std::clamp(v, 0.0f, static_cast<float>(n) - 1.0f));
    };
    const float fx0 = std::floor(x - r), fx1 = std::ceil(x + r), fy0 = std::floor(y - r), fy1 = std::ceil(y + r);
    if (fx1 < 0.0f || fy1 < 0.0f || fx0 > static_cast<float>(width) - 1.0f || fy0 > static_cast<float>(height) - 1.0f)
        return;
    const std::int64_t i0 = lo(fx0, width), i1 = lo(fx1, width), j0 = lo(fy0, height), j1 = lo(fy1, height);
    for (std::int64_t j = j0; j <= j1; ++j) {
        for (std::int64_t i = i0; i <= i1; ++i) {
            const float cx = static_cast<float>(i) + 0.5f - x, cy = static_cast<float>(j) + 0.5f - y;
            const float d2 = cx * cx + cy * cy;
            if (d2 > r * r) continue;
            const std::size_t k = static_cast<std::size_t>(j) * width + static_cast<std::size_t>(i);
            const std::uint8_t cov = coverage[k];
            // Nearly full coverage counts as complete, which saves repainting pixels for a barely
            // visible gain.
            if (complete_partial && cov >= 248) continue;
            const float t = std::min(std::sqrt(d2) / r, 1.0f);
            float f = 1.0f;
            // t is at most 1, so t > hardness implies hardness < 1 and the divisor is not zero.
            if (t > hardness) f = std::clamp(1.0f - smooth((t - hardness) / (1.0f - hardness)), 0.0f, 1.0f);
            float sel = 1.0f;
            if (mask) {
                if ((*mask)[k] == 0) continue;
                sel = static_cast<float>((*mask)[k]) / 255.0f;
            }
            // When completing, a pixel that an earlier dab touched takes full falloff at once:
            // coverage 128 goes to 255 if the mask allows it.
            const float w = complete_partial && cov > 0 ? 1.0f : f;
            const auto nc = static_cast<std::uint8_t>(std::clamp(std::round(w * sel * 255.0f), 0.0f, 255.0f));
            // Only a dab that reaches further than before repaints the pixel, so overlaps keep the
            // strongest dab instead of piling up.
            if (nc <= cov) continue;
            if (initial[k * 4 + 3] == 0) continue;
            const float cw = recolor_color_weight(recolor_distance(srgb_to_oklab(pixel_at(initial, k)), source),
                                                  tolerance, hardness);
            const float strength = w * sel * cw * opacity;
            if (strength <= kEps) continue;
            // Set only after the colour match has passed, so a pixel rejected now stays open to a
            // later dab with a wider tolerance.
            coverage[k] = nc;
            if (recolor_pixel(initial, output, k, std::min(strength, 1.0f), source, target_lab, target_color,
                              preserve_alpha))
                changed = true;
        }
    }
}

// Tells whether a new stroke may extend this session: the pixels must still equal output, and
// mask, source, target and settings must match. Before the first stroke_to, params is empty and
// the answer is false.
bool RecolorSession::can_continue(const Bytes& pixels, const std::optional<Mask>& m, std::uint32_t w,
                                  std::uint32_t h, const SampledColor& src, std::uint32_t target, float hardness,
                                  float tolerance, float opacity, bool preserve_alpha, bool complete_partial) const {
    if (pixels != output || pixels.size() != pixel_count(w, h) * 4) return false;
    if (m.has_value() != mask.has_value() || (m && *m != *mask)) return false;
    for (int c = 0; c < 3; ++c)
        if (!(std::abs(src.lab[c] - source[c]) <= kEps)) return false;
    if (target != target_color || !params) return false;
    auto same = [](float a, float b) { return !std::isnan(a) && !std::isnan(b) && a == b; };
    return same(params->hardness, hardness) && same(params->tolerance, tolerance) &&
           same(params->opacity, opacity) && params->preserve_alpha == preserve_alpha &&
           params->complete_partial == complete_partial;
}

std::optional<Bytes> flood_recolor(const Bytes& pixels, const std::optional<Mask>& mask, std::uint32_t width,
                                   std::uint32_t height, std::uint32_t seed_x, std::uint32_t seed_y,
                                   std::uint32_t sample_size, std::optional<SampledColor> source,
                                   std::uint32_t target_color, float hardness, float tolerance, float opacity,
                                   bool preserve_alpha, bool contiguous) {
    const std::size_t n = pixel_count(width, height);
    if (seed_x >= width || seed_y >= height || pixels.size() != n * 4) return std::nullopt;
    // A mask of another size would be read past its end: refuse it.
    if (mask && mask->size() != n) return std::nullopt;
    if (!source) source = sample_source_color(pixels, width, height, seed_x, seed_y, sample_size);
    if (!source) return std::nullopt;
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    const float tol = std::max(tolerance, 0.001f);
    const Lab src = source->lab, target = srgb_to_oklab(target_color);
    std::vector<float> weight(n, 0.0f);
    auto sel_of = [&](std::size_t k) { return mask ? static_cast<float>((*mask)[k]) / 255.0f : 1.0f; };
    if (!contiguous) {
        for (std::size_t k = 0; k < n; ++k) {
            if ((mask && (*mask)[k] == 0) || pixels[k * 4 + 3] == 0) continue;
            const float wt =
                sel_of(k) * opacity * recolor_color_weight(recolor_distance(srgb_to_oklab(pixel_at(pixels, k)), src),
                                                           tolerance, hardness);
            if (wt > kEps) weight[k] = wt;
        }
    } else {
        // Colours that match only faintly end a contiguous fill: the limit is 0.12 at hardness 0
        // and 0.08 from about one third upwards. The global branch keeps them.
        const float min_weight = std::max((1.0f - hardness) * 0.12f, 0.08f);
        std::vector<std::uint8_t> visited(n, 0);
        std::deque<std::size_t> queue;
        const std::size_t seed = static_cast<std::size_t>(seed_y) * width + seed_x;
        // Marked when queued rather than when taken out, so a pixel enters the queue at most once.
        visited[seed] = 1;
        queue.push_back(seed);
        while (!queue.empty()) {
            const std::size_t k = queue.front();
            queue.pop_front();
            if ((mask && (*mask)[k] == 0) || pixels[k * 4 + 3] == 0) continue;
            const Lab lab = srgb_to_oklab(pixel_at(pixels, k));
            const float d = recolor_distance(lab, src);
            if (d >= tol) continue;
            const float cw = recolor_color_weight(d, tolerance, hardness);
            if (cw < min_weight) continue;
            const float wt = sel_of(k) * opacity * cw;
            if (wt <= kEps) continue;
            weight[k] = wt;
            const std::uint32_t x = static_cast<std::uint32_t>(k % width), y = static_cast<std::uint32_t>(k / width);
            auto visit = [&](bool ok, std::size_t nk) {
                if (!ok || visited[nk]) return;
                const Lab o = srgb_to_oklab(pixel_at(pixels, nk));
                const float dl = o[0] - lab[0], da = o[1] - lab[1], db = o[2] - lab[2];
                // Stops at a sharp edge between neighbours even if both match the source. The
                // pixel is left unvisited, so the fill can still reach it from a neighbour of
                // closer colour.
                if (std::sqrt(dl * dl + da * da + db * db) > 0.28f) return;
                visited[nk] = 1;
                queue.push_back(nk);
            };
            // The bounds tests keep the fill from wrapping into the next row; an index that
            // underflows is passed along but not used.
            visit(x > 0, k - 1);
            visit(x + 1 < width, k + 1);
            visit(y > 0, k - width);
            visit(y + 1 < height, k + width);
        }
    }
    Bytes out = pixels;
    bool changed = false;
    // The |= evaluates its right side each time; a short-circuiting || would stop painting after
    // the first change.
    for (std::size_t k = 0; k < n; ++k)
        if (weight[k] > 0.0f)
            changed |= recolor_pixel(pixels, out, k, std::min(weight[k], 1.0f), src, target, target_color,
                                     preserve_alpha);
    if (!changed) return std::nullopt;
    return out;
}

}  // namespace mesk::recolor
