/*
 * Reduces the colors of an RGBA image in place. Options come from JSON, eligible pixels are
 * counted into a sorted histogram, a palette is built from it or from a fixed scheme, and each
 * eligible pixel takes its nearest entry, with or without error diffusion. The mask size is
 * checked before anything indexes it, and an empty histogram ends the work early, so the mapping
 * steps receive a non-empty palette. Pixels with zero alpha or a zero mask byte neither shape the
 * palette nor change.
 */
#include "mesk/filter/quantize.hpp"

#include "params.hpp"
#include "pixel.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::filter {

namespace {

// A mask is indexed without a bounds check, so it must hold a byte for each pixel. Its values act
// as on or off: 1 counts the same as 255.
bool eligible(std::span<const std::uint8_t> pixels, Mask mask, std::size_t i) {
    return pixels[i * 4 + 3] != 0 && (!mask || (*mask)[i] != 0);
}

// The strict comparison keeps the lowest index when distances tie, so palette order affects the
// result. An empty palette also yields 0, so callers need at least one color before indexing with
// it.
std::size_t nearest(const Palette& palette, Rgb c) {
    std::size_t best = 0;
    std::uint64_t best_d = UINT64_MAX;
    for (std::size_t j = 0; j < palette.size(); ++j) {
        const std::uint64_t d = color_distance(c, palette[j], false);
        if (d < best_d) {
            best_d = d;
            best = j;
        }
    }
    return best;
}

std::uint8_t lower_ascii(char c) { return static_cast<std::uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

}  // namespace

std::vector<HistogramEntry> color_histogram(std::span<const std::uint8_t> pixels, Mask mask) {
    const std::size_t n = pixels.size() / 4;
    // Sorting the packed keys gives the R, G, B order and the counts in one pass.
    std::vector<std::uint32_t> keys;
    keys.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!eligible(pixels, mask, i)) continue;
        keys.push_back((std::uint32_t{pixels[i * 4]} << 16) | (std::uint32_t{pixels[i * 4 + 1]} << 8) |
                       pixels[i * 4 + 2]);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<HistogramEntry> out;
    // Each run of equal keys becomes one entry: keys 5, 5, 9 give counts 2 and 1. Colors are thus
    // distinct and no count is zero, which adaptive_palette relies on when it divides.
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i;
        while (j < keys.size() && keys[j] == keys[i]) ++j;
        const std::uint32_t key = keys[i];
        out.push_back({Rgb{static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
                           static_cast<std::uint8_t>(key)},
                       j - i});
        i = j;
    }
    return out;
}

// Takes evenly spaced indices from the 216 combinations of six levels per channel. With wanted = 8
// the step is 27, and index 27 becomes (0, 204, 153). Below 216 entries the last index, white, is
// not reached; zero skips the loop and its division.
Palette web_palette(std::uint32_t wanted) {
    const std::uint32_t m = std::min<std::uint32_t>(216, wanted);
    Palette p;
    for (std::uint32_t j = 0; j < m; ++j) {
        const std::uint32_t k = j * 216 / m;
        p.push_back({static_cast<std::uint8_t>(51 * (k / 36)), static_cast<std::uint8_t>(51 * ((k / 6) % 6)),
                     static_cast<std::uint8_t>(51 * (k % 6))});
    }
    return p;
}

Palette gray_palette(std::uint32_t n) {
    Palette p;
    if (n < 2) n = 2;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Adding half the divisor rounds to nearest: for n = 3 the middle level is (255 + 1) / 2 =
        // 128. The minimum of two entries keeps the divisor above zero.
        const auto g = static_cast<std::uint8_t>((i * 255 + (n - 1) / 2) / (n - 1));
        p.push_back({g, g, g});
    }
    return p;
}

// Median cut: one box holding the whole histogram is split repeatedly, widest channel range first,
// until there are enough boxes, and each box is then averaged. A histogram that already fits is
// returned exactly.
Palette adaptive_palette(std::span<const HistogramEntry> hist, std::uint32_t wanted) {
    Palette out;
    if (hist.size() <= wanted) {
        for (const auto& e : hist) out.push_back(e.color);
        return out;
    }
    std::vector<std::vector<HistogramEntry>> boxes;
    boxes.emplace_back(hist.begin(), hist.end());
    auto ranges = [](const std::vector<HistogramEntry>& box) {
        std::array<int, 3> lo{255, 255, 255}, hi{0, 0, 0};
        for (const auto& e : box)
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min<int>(lo[c], e.color[c]);
                hi[c] = std::max<int>(hi[c], e.color[c]);
            }
        return std::array<int, 3>{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    };
    while (boxes.size() < wanted) {
        int best_key = -1;
        std::size_t best = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].size() < 2) continue;
            const auto r = ranges(boxes[b]);
            const int key = std::max({r[0], r[1], r[2]});
            if (key > best_key) {
                best_key = key;
                best = b;
            }
        }
        if (best_key < 0) break;
        std::vector<HistogramEntry> box = std::move(boxes[best]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(best));
        const auto r = ranges(box);
        int ch = 0;
        // Blue must beat both others and green must beat red, so ties prefer red, then green, then
        // blue.
        if (r[2] > r[0] && r[2] > r[1]) ch = 2;
        else if (r[1] > r[0]) ch = 1;
        const int c1 = (ch + 1) % 3, c2 = (ch + 2) % 3;
        // The other two channels break ties, so distinct colors have a single possible order and
        // the unstable sort stays repeatable.
        std::sort(box.begin(), box.end(), [&](const HistogramEntry& a, const HistogramEntry& b) {
            if (a.color[ch] != b.color[ch]) return a.color[ch] < b.color[ch];
            if (a.color[c1] != b.color[c1]) return a.color[c1] < b.color[c1];
            return a.color[c2] < b.color[c2];
        });
        std::uint64_t total = 0;
        for (const auto& e : box) total += e.count;
        std::uint64_t acc = 0;
        std::size_t k = 0;
        while (k < box.size()) {
            acc += box[k].count;
            ++k;
            if (2 * acc >= total) break;
        }
        // The cut follows the entry where the running count reaches half the total. Counts 1, 1, 8
        // give k = 3, and the clamp to 2 leaves one entry for the upper half. As k is at least 1,
        // the lower half is not empty either.
        const std::size_t s = std::min(k, box.size() - 1);
        std::vector<HistogramEntry> upper(box.begin() + static_cast<std::ptrdiff_t>(s), box.end());
        box.resize(s);
        // Inserting upper first and then the lower half at the same index puts both in the
        // parent's place, lower first. Box order matters because equal ranges are settled by
        // position.
        boxes.insert(boxes.begin() + static_cast<std::ptrdiff_t>(best), std::move(upper));
        boxes.insert(boxes.begin() + static_cast<std::ptrdiff_t>(best), std::move(box));
    }
    for (const auto& box : boxes) {
        std::uint64_t t = 0, sum[3] = {0, 0, 0};
        for (const auto& e : box) {
            t += e.count;
            for (int c = 0; c < 3; ++c) sum[c] += e.count * e.color[c];
        }
        Rgb col{};
        // Count-weighted mean, rounded to nearest: 10 seen three times and 20 once give (50 + 2) /
        // 4 = 13.
        for (int c = 0; c < 3; ++c) col[c] = static_cast<std::uint8_t>((sum[c] + t / 2) / t);
        out.push_back(col);
    }
    return out;
}

// Runs eight rounds of k-means: colors are assigned by perceptual distance, but the means are
// taken over the stored byte values. Needs wanted to be at least 1, which read_reduce_options
// ensures.
Palette perceptual_palette(std::span<const HistogramEntry> hist, std::uint32_t wanted) {
    Palette pal;
    if (hist.size() <= wanted) {
        for (const auto& e : hist) pal.push_back(e.color);
        return pal;
    }
    std::vector<HistogramEntry> sorted(hist.begin(), hist.end());
    auto luma = [](const Rgb& c) { return 54u * c[0] + 183u * c[1] + 19u * c[2]; };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const HistogramEntry& a, const HistogramEntry& b) { return luma(a.color) < luma(b.color); });
    const std::size_t n = wanted, total = hist.size();
    // Seeds are spread over the distinct colors in brightness order, ignoring counts: 10 colors
    // with wanted = 4 take positions 0, 2, 5 and 7. Since total exceeds n here, no position
    // repeats.
    for (std::size_t j = 0; j < n; ++j) pal.push_back(sorted[j * total / n].color);
    std::vector<std::uint64_t> cnt(n), sums(n * 3);
    for (int iter = 0; iter < 8; ++iter) {
        std::fill(cnt.begin(), cnt.end(), 0);
        std::fill(sums.begin(), sums.end(), 0);
        for (const auto& e : hist) {
            std::size_t best = 0;
            std::uint64_t bd = UINT64_MAX;
            for (std::size_t j = 0; j < n; ++j) {
                const std::uint64_t d = color_distance(e.color, pal[j], true);
                if (d < bd) {
                    bd = d;
                    best = j;
                }
            }
            cnt[best] += e.count;
            for (int c = 0; c < 3; ++c) sums[best * 3 + c] += e.count * e.color[c];
        }
        for (std::size_t j = 0; j < n; ++j) {
            // An entry that attracted no color keeps its previous value, which also avoids a
            // division by zero.
            if (cnt[j] == 0) continue;
            for (int c = 0; c < 3; ++c) pal[j][c] = static_cast<std::uint8_t>((sums[j * 3 + c] + cnt[j] / 2) / cnt[j]);
        }
    }
    std::sort(pal.begin(), pal.end());
    // Means can round to the same color, so the palette may end up smaller than wanted. unique
    // drops only adjacent duplicates, hence the sort first.
    pal.erase(std::unique(pal.begin(), pal.end()), pal.end());
    return pal;
}

// Matching is exact, so names must already be lower case. The web and gray palettes ignore the
// histogram.
std::optional<Palette> build_palette(std::string_view name, std::span<const HistogramEntry> hist,
                                     std::uint32_t wanted) {
    if (name == "adaptive") return adaptive_palette(hist, wanted);
    if (name == "perceptual") return perceptual_palette(hist, wanted);
    if (name == "web" || name == "web_safe" || name == "web-safe") return web_palette(wanted);
    if (name == "gray" || name == "grey" || name == "grayscale") return gray_palette(wanted);
    return std::nullopt;
}

// The two modes use different scales, so only distances from the same mode can be compared.
std::uint64_t color_distance(Rgb a, Rgb b, bool perceptual) {
    if (!perceptual) {
        std::uint64_t d = 0;
        for (int c = 0; c < 3; ++c) {
            const std::int64_t e = std::int64_t{a[c]} - std::int64_t{b[c]};
            d += static_cast<std::uint64_t>(e * e);
        }
        return d;
    }
    const auto& lin = detail::srgb_decode_table();
    static constexpr double kW[3] = {2126.0, 7152.0, 722.0};
    std::uint64_t d = 0;
    for (int c = 0; c < 3; ++c) {
        const double diff = static_cast<double>(lin[a[c]] - lin[b[c]]);
        // Scaling before the cast keeps small fractional differences from being truncated to zero.
        d += static_cast<std::uint64_t>(diff * diff * kW[c] * 1000000.0);
    }
    return d;
}

bool map_to_palette(PixelBytes& pixels, Mask mask, const Palette& palette) {
    bool changed = false;
    const std::size_t n = pixels.size() / 4;
    for (std::size_t i = 0; i < n; ++i) {
        if (!eligible(pixels, mask, i)) continue;
        std::uint8_t* p = pixels.data() + i * 4;
        const Rgb& e = palette[nearest(palette, {p[0], p[1], p[2]})];
        if (p[0] != e[0] || p[1] != e[1] || p[2] != e[2]) changed = true;
        p[0] = e[0];
        p[1] = e[1];
        p[2] = e[2];
    }
    return changed;
}

// Floyd-Steinberg dithering: the scan runs left to right and top to bottom, so error is passed
// only to pixels not yet visited.
bool dither_to_palette(Image image, Mask mask, const Palette& palette) {
    const std::uint32_t w = image.width, h = image.height;
    if (!detail::has_pixels(image.pixels.size(), w, h)) return false;
    PixelBytes& px = image.pixels;
    // Stays valid while pixels are rewritten because px is not resized, and eligibility holds
    // steady because alpha is not written.
    const std::span<const std::uint8_t> view(px);
    std::vector<float> err(static_cast<std::size_t>(w) * h * 3, 0.0f);
    bool changed = false;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (!eligible(view, mask, i)) continue;
            std::uint8_t* p = px.data() + i * 4;
            Rgb adj{};
            for (int c = 0; c < 3; ++c) adj[c] = detail::to_byte(static_cast<float>(p[c]) + err[i * 3 + c]);
            const Rgb& e = palette[nearest(palette, adj)];
            if (p[0] != e[0] || p[1] != e[1] || p[2] != e[2]) changed = true;
            p[0] = e[0];
            p[1] = e[1];
            p[2] = e[2];
            auto spread = [&](std::int64_t nx, std::int64_t ny, float weight) {
                // Signed 64-bit coordinates let x - 1 become -1 at the left edge instead of
                // wrapping. Shares aimed outside the image or at ineligible pixels are dropped,
                // not redistributed.
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) return;
                const std::size_t j = static_cast<std::size_t>(ny) * w + static_cast<std::size_t>(nx);
                if (!eligible(view, mask, j)) return;
                for (int c = 0; c < 3; ++c) {
                    // Measured from the adjusted byte, so anything lost in the byte conversion is
                    // not carried on. The weights sum to 16: an error of 16 sends 7 right, 3 below
                    // left, 5 below and 1 below right.
                    const float error = static_cast<float>(adj[c]) - static_cast<float>(e[c]);
                    err[j * 3 + c] += (error * weight) * 0.0625f;
                }
            };
            spread(std::int64_t{x} + 1, y, 7.0f);
            spread(std::int64_t{x} - 1, std::int64_t{y} + 1, 3.0f);
            spread(x, std::int64_t{y} + 1, 5.0f);
            spread(std::int64_t{x} + 1, std::int64_t{y} + 1, 1.0f);
        }
    }
    return changed;
}

ReduceOptions read_reduce_options(const nlohmann::json& p) {
    ReduceOptions o;
    o.colors = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(params::get_unsigned(p, "colors", 256), 2, 256));
    const nlohmann::json* name = params::find(p, "palette");
    // The second key is consulted only when the first is absent. A first key that is not a string
    // leaves the default palette in place.
    if (!name) name = params::find(p, "method");
    if (name && name->is_string()) {
        o.palette.clear();
        for (char c : name->get_ref<const std::string&>()) o.palette.push_back(static_cast<char>(lower_ascii(c)));
    }
    o.dither = params::get_bool(p, "dither", false);
    return o;
}

std::expected<bool, std::string> reduce_colors(Image image, const nlohmann::json& p, Mask mask) {
    const std::uint64_t expected = std::uint64_t{image.width} * image.height;
    // Both factors are widened to 64 bits before multiplying, so large dimensions cannot wrap and
    // match a short mask.
    if (mask && mask->size() != expected)
        return std::unexpected(
            fmt::format("malformed filter mask: expected {} bytes, got {}", expected, mask->size()));
    const ReduceOptions o = read_reduce_options(p);
    const auto hist = color_histogram(image.pixels, mask);
    // With no eligible pixels the result is false even for an unknown palette name, since the name
    // is checked afterwards.
    if (hist.empty()) return false;
    const auto palette = build_palette(o.palette, hist, o.colors);
    if (!palette) return std::unexpected(fmt::format("unknown reduce_colors palette: {}", o.palette));
    return o.dither ? dither_to_palette(image, mask, *palette) : map_to_palette(image.pixels, mask, *palette);
}

}  // namespace mesk::filter
