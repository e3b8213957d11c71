/*
 * Removes haze by estimating how much of each pixel is scene and how much is haze colour. The
 * darkest channel, spread by min_filter, ranks the pixels for the haze colour and gives a coarse
 * transmission map. A guided filter built from guided_box_mean then fits that map to the
 * brightness of the image, so it follows edges. The last loop uses the smoothed map to undo the
 * mixing. Transparent pixels are kept out of every stage, and the source bytes stay in place until
 * the result is complete.
 */
#include "mesk/filter/dehaze.hpp"

#include "alpha.hpp"
#include "params.hpp"
#include "pixel.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace mesk::filter {

namespace {

constexpr std::int64_t kGuideRadius = 60;
// Gives windows of up to 15 by 15 pixels, cut off at the image border.
constexpr std::int64_t kDarkRadius = 7;

// Minimum over a window of half-size r along rows, then along columns: the
// same as the square window, in O(r) per value instead of O(r^2).
std::vector<std::uint8_t> min_filter(const std::vector<std::uint8_t>& in, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> tmp(in.size()), out(in.size());
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x) {
            std::uint8_t m = 255;
            for (std::int64_t xx = std::max<std::int64_t>(x - kDarkRadius, 0);
                 xx <= std::min<std::int64_t>(x + kDarkRadius, w - 1); ++xx)
                m = std::min(m, in[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(xx)]);
            tmp[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = m;
        }
    for (std::int64_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t m = 255;
            for (std::int64_t yy = std::max<std::int64_t>(y - kDarkRadius, 0);
                 yy <= std::min<std::int64_t>(y + kDarkRadius, h - 1); ++yy)
                m = std::min(m, tmp[static_cast<std::size_t>(yy) * w + x]);
            out[static_cast<std::size_t>(y) * w + x] = m;
        }
    return out;
}

}  // namespace

// Mean over a square window around each value, taken from a table of running sums, so the cost per
// value does not depend on the radius. v must hold w * h values.
std::vector<double> guided_box_mean(const std::vector<double>& v, std::uint32_t w, std::uint32_t h) {
    const std::size_t sw = static_cast<std::size_t>(w) + 1;
    // The extra row and column of zeros let windows touching the top or left edge use the same
    // formula as the others.
    std::vector<double> s(sw * (static_cast<std::size_t>(h) + 1), 0.0);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            s[(y + 1) * sw + x + 1] = ((v[y * w + x] + s[y * sw + x + 1]) + s[(y + 1) * sw + x]) - s[y * sw + x];
    std::vector<double> out(v.size());
    for (std::int64_t y = 0; y < h; ++y) {
        const auto y0 = static_cast<std::size_t>(std::max<std::int64_t>(y - kGuideRadius, 0));
        const auto y1 = static_cast<std::size_t>(std::min<std::int64_t>(y + kGuideRadius, h - 1));
        for (std::int64_t x = 0; x < w; ++x) {
            const auto x0 = static_cast<std::size_t>(std::max<std::int64_t>(x - kGuideRadius, 0));
            const auto x1 = static_cast<std::size_t>(std::min<std::int64_t>(x + kGuideRadius, w - 1));
            const double sum =
                ((s[(y1 + 1) * sw + x1 + 1] - s[y0 * sw + x1 + 1]) - s[(y1 + 1) * sw + x0]) + s[y0 * sw + x0];
            // Divides by the values really inside the clipped window: the corner of a 100 by 100
            // image averages 61 * 61 = 3721 of them.
            out[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] =
                sum / static_cast<double>((x1 - x0 + 1) * (y1 - y0 + 1));
        }
    }
    return out;
}

void dehaze(Image image, const nlohmann::json& p) {
    // The default strength of 50 gives omega = 0.5.
    const auto omega = static_cast<float>(params::get_real(p, "strength", 50.0) / 100.0);
    const std::uint32_t w = image.width, h = image.height;
    if (!detail::has_pixels(image.pixels.size(), w, h)) return;
    const std::size_t n = static_cast<std::size_t>(w) * h;
    const std::uint8_t* src = image.pixels.data();
    // Only the pixels that show take part: a fully transparent pixel adds
    // nothing to the darkest channels, the haze colour or the guided means,
    // whatever colour it hides, and keeps its bytes.
    auto shows = [&](std::size_t i) { return src[i * 4 + 3] != 0; };
    const bool opaque = detail::fully_opaque(image.pixels);

    // Hidden pixels get 255, which can never lower a minimum, so they do not affect visible
    // neighbours.
    std::vector<std::uint8_t> dark(n);
    for (std::size_t i = 0; i < n; ++i)
        dark[i] = shows(i) ? std::min({src[i * 4], src[i * 4 + 1], src[i * 4 + 2]}) : std::uint8_t{255};
    const std::vector<std::uint8_t> dark_min = min_filter(dark, w, h);
    dark = {};

    // Atmospheric light: the mean colour of the haziest k pixels.
    std::vector<std::uint32_t> order;
    order.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (shows(i)) order.push_back(static_cast<std::uint32_t>(i));
    if (order.empty()) return;
    // One pixel in 100,000, rounded up: 250,000 visible pixels give k = 3, and 50,000 give 1.
    std::size_t k = static_cast<std::size_t>(std::ceil(static_cast<double>(order.size()) * 0.00001));
    k = std::clamp<std::size_t>(k, 1, order.size());
    // Highest dark value first. Ties keep pixel order, so the choice of the k pixels is
    // repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return dark_min[a] > dark_min[b]; });
    double sum[3] = {0, 0, 0};
    for (std::size_t j = 0; j < k; ++j)
        for (int c = 0; c < 3; ++c) sum[c] += src[static_cast<std::size_t>(order[j]) * 4 + c];
    order = {};
    float atm[3];
    for (int c = 0; c < 3; ++c) atm[c] = static_cast<float>(sum[c]) / static_cast<float>(k) / 255.0f;

    // The box means of the guided filter, over the pixels that show.
    std::vector<double> shown_share;
    if (!opaque) {
        std::vector<double> ones(n);
        for (std::size_t i = 0; i < n; ++i) ones[i] = shows(i) ? 1.0 : 0.0;
        shown_share = guided_box_mean(ones, w, h);
    }
    auto mean = [&](const std::vector<double>& v) {
        if (opaque) return guided_box_mean(v, w, h);
        // Zeroes the hidden values, then divides by the visible share to get the mean of the
        // visible ones alone. If half a window shows and holds 0.8 throughout, the box mean is 0.4
        // and 0.4 / 0.5 gives 0.8 again.
        std::vector<double> shown(v);
        for (std::size_t i = 0; i < n; ++i)
            if (!shows(i)) shown[i] = 0.0;
        std::vector<double> m = guided_box_mean(shown, w, h);
        for (std::size_t i = 0; i < n; ++i) m[i] = shown_share[i] > 0.0 ? m[i] / shown_share[i] : 0.0;
        return m;
    };

    std::vector<double> guide(n), pl(n), tmp(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The darker the neighbourhood, the less haze is assumed: a dark value of 0 gives 1, and
        // 255 at omega 0.5 gives 0.5.
        const float t_raw = 1.0f + (static_cast<float>(dark_min[i]) / -255.0f) * omega;
        pl[i] = t_raw;
        guide[i] = src[i * 4 + 2] * 0.114 / 255.0 + (src[i * 4 + 1] * 0.587 / 255.0 + src[i * 4] * 0.299 / 255.0);
    }
    // These four means must be taken before the loop that overwrites tmp and pl. guide has to
    // survive, as the final loop reads it again.
    const std::vector<double> mean_i = mean(guide);
    const std::vector<double> mean_p = mean(pl);
    for (std::size_t i = 0; i < n; ++i) tmp[i] = guide[i] * guide[i];
    const std::vector<double> corr_ii = mean(tmp);
    for (std::size_t i = 0; i < n; ++i) tmp[i] = guide[i] * pl[i];
    const std::vector<double> corr_ip = mean(tmp);
    // a goes into tmp, b into pl: both inputs are no longer needed.
    for (std::size_t i = 0; i < n; ++i) {
        const double var_i = corr_ii[i] - mean_i[i] * mean_i[i];
        const double cov_ip = corr_ip[i] - mean_i[i] * mean_p[i];
        // a and b are the local line that predicts transmission from brightness. The small
        // constant rules where brightness hardly varies: a goes towards 0 and b towards the plain
        // mean, which smooths flat areas.
        const double a = cov_ip / (var_i + 0.0001);
        tmp[i] = a;
        pl[i] = mean_p[i] - a * mean_i[i];
    }
    const std::vector<double> mean_a = mean(tmp);
    const std::vector<double> mean_b = mean(pl);

    PixelBytes out(image.pixels.size(), 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!shows(i)) {
            std::copy_n(src + i * 4, 4, out.data() + i * 4);
            continue;
        }
        float t = static_cast<float>(mean_a[i] * guide[i] + mean_b[i]);
        // The floor limits how far the division below can amplify a colour; the negated test also
        // catches NaN.
        if (!(t >= 0.1f)) t = 0.1f;
        for (int c = 0; c < 3; ++c) {
            // Moves the colour away from the haze colour: a value of 0.6 with haze 0.9 and t = 0.5
            // becomes -0.3 / 0.5 + 0.9 = 0.3.
            const float j = (static_cast<float>(src[i * 4 + c]) / 255.0f - atm[c]) / t + atm[c];
            out[i * 4 + c] = detail::unit_to_byte(detail::clamp01(j));
        }
        out[i * 4 + 3] = src[i * 4 + 3];
    }
    // Only now may the buffer be replaced, because src points into the old one.
    image.pixels = std::move(out);
}

}  // namespace mesk::filter
