/*
 * Computes squared Euclidean distances from each pixel to the nearest site, and on request the
 * index of that site. A plane starts with 0 at sites and kFar elsewhere; a one-dimensional pass
 * then runs over the columns and after that over the rows, which together give the two-dimensional
 * result. The public functions differ in which pixels are sites and whether indices travel along.
 * Results stay squared, so a caller that needs lengths must take the root.
 */
#include "mesk/fx/distance.hpp"

#include <algorithm>
#include <limits>

#include "buffers.hpp"
#include "mesk/support/parallel.hpp"

namespace mesk::fx {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The lower envelope of parabolas, with scratch reused between lines.
struct Envelope {
    // Only the first k + 1 entries belong to the envelope; the rest is left over from popped
    // parabolas or earlier lines.
    std::vector<std::size_t> v;  // parabola positions
    // Parabola v[i] is the lowest from z[i] to z[i + 1], hence one entry more than in v.
    std::vector<float> z;        // boundaries
    // The heights before the pass, needed because f is overwritten while later positions still
    // read them.
    std::vector<float> fcopy;
    std::vector<std::uint64_t> icopy;

    // Replaces f[q] by the minimum over p of (q - p)² + f[p], in linear time. For {0, 100, 4},
    // parabola 1 enters at 50.5, but parabola 2 meets it at -46.5 and removes it, then meets
    // parabola 0 at 2. The result is {0, 1, 4}.
    template <bool Indexed>
    void run(std::span<float> f, std::span<std::uint64_t> index) {
        const std::size_t n = f.size();
        if (n == 0) return;
        v.resize(n);
        z.resize(n + 1);
        fcopy.assign(f.begin(), f.end());
        if constexpr (Indexed) icopy.assign(index.begin(), index.end());
        // The position where parabola q drops below parabola p. It needs q > p, or the divisor is
        // zero or negative. Two infinite heights would give NaN, so positions without a site need
        // a finite height.
        const auto meet = [&](std::size_t q, std::size_t p) {
            const float fq = static_cast<float>(q);
            const float fp = static_cast<float>(p);
            return ((fcopy[q] + fq * fq) - (fcopy[p] + fp * fp)) / (2.0f * fq - 2.0f * fp);
        };
        std::size_t k = 0;
        v[0] = 0;
        z[0] = -kInf;
        z[1] = kInf;
        for (std::size_t q = 1; q < n; ++q) {
            float s = meet(q, v[k]);
            // The new parabola wins before the last one even becomes lowest, so the last one is
            // nowhere visible and goes. The -infinity in z[0] keeps the first from being popped
            // for any finite s.
            while (s <= z[k] && k > 0) {
                --k;
                s = meet(q, v[k]);
            }
            ++k;
            v[k] = q;
            z[k] = s;
            z[k + 1] = kInf;
        }
        // The second walk only moves forward, as q grows; the infinite last boundary ends it.
        k = 0;
        for (std::size_t q = 0; q < n; ++q) {
            while (z[k + 1] < static_cast<float>(q)) ++k;
            const float d = static_cast<float>(q) - static_cast<float>(v[k]);
            f[q] = d * d + fcopy[v[k]];
            if constexpr (Indexed) index[q] = icopy[v[k]];
        }
    }
};

// A plane smaller than width times height is left untouched. With Indexed, index must hold at
// least as many entries, which is not checked here.
template <bool Indexed>
void transform_2d(std::span<float> plane, std::span<std::uint64_t> index, std::uint32_t width, std::uint32_t height) {
    const std::size_t w = width;
    const std::size_t h = height;
    if (w == 0 || h == 0 || plane.size() < w * h) return;
    // Columns, gathered a block at a time so that each row is read in order.
    constexpr std::size_t kBlock = 16;
    // Rounds up: a width of 40 makes 3 blocks, the last with 8 columns.
    const std::size_t blocks = (w + kBlock - 1) / kBlock;
    parallel::parallel_for(
        0, blocks,
        [&](std::size_t b0, std::size_t b1) {
            Envelope env;
            // Each gathered column lies in one piece of h values, as run needs a contiguous span.
            std::vector<float> cols(kBlock * h);
            std::vector<std::uint64_t> icols(Indexed ? kBlock * h : 0);
            for (std::size_t b = b0; b < b1; ++b) {
                const std::size_t x0 = b * kBlock;
                const std::size_t bw = std::min(kBlock, w - x0);
                for (std::size_t y = 0; y < h; ++y)
                    for (std::size_t c = 0; c < bw; ++c) {
                        cols[c * h + y] = plane[y * w + x0 + c];
                        if constexpr (Indexed) icols[c * h + y] = index[y * w + x0 + c];
                    }
                for (std::size_t c = 0; c < bw; ++c) {
                    std::span<std::uint64_t> icol;
                    if constexpr (Indexed) icol = std::span(icols).subspan(c * h, h);
                    env.run<Indexed>(std::span(cols).subspan(c * h, h), icol);
                }
                for (std::size_t y = 0; y < h; ++y)
                    for (std::size_t c = 0; c < bw; ++c) {
                        plane[y * w + x0 + c] = cols[c * h + y];
                        if constexpr (Indexed) index[y * w + x0 + c] = icols[c * h + y];
                    }
            }
        },
        1);
    // Rows are contiguous already and are transformed in place. They take the column results as
    // heights, so the column pass must be complete first.
    parallel::parallel_for(
        0, h,
        [&](std::size_t y0, std::size_t y1) {
            Envelope env;
            for (std::size_t y = y0; y < y1; ++y) {
                std::span<std::uint64_t> irow;
                if constexpr (Indexed) irow = index.subspan(y * w, w);
                env.run<Indexed>(plane.subspan(y * w, w), irow);
            }
        },
        16);
}

std::vector<float> sites(std::span<const std::uint8_t> shape, std::size_t n, bool inside_shape) {
    auto plane = detail::plane_of<float>(n, kFar);
    // A shape that is too short yields a plane without sites instead of reading past its end.
    if (shape.size() < n) return plane;
    for (std::size_t i = 0; i < n; ++i)
        if ((shape[i] != 0) == inside_shape) plane[i] = 0.0f;
    return plane;
}

}  // namespace

void distance_transform_1d(std::span<float> f) {
    Envelope env;
    env.run<false>(f, {});
}

void distance_transform_1d_indexed(std::span<float> f, std::span<std::uint64_t> index) {
    // Leaves f unchanged when the index is too short.
    if (index.size() < f.size()) return;
    Envelope env;
    env.run<true>(f, index.first(f.size()));
}

void distance_transform_2d(std::span<float> plane, std::uint32_t width, std::uint32_t height) {
    transform_2d<false>(plane, {}, width, height);
}

// Sites are the pixels outside the shape, so those get 0: the row {0, 1, 1, 1, 0} gives {0, 1, 4,
// 1, 0}. The image border does not count as outside, so a shape that fills the image has no site
// at all.
std::vector<float> inside_distance_map(std::span<const std::uint8_t> shape, std::uint32_t width, std::uint32_t height) {
    auto plane = sites(shape, static_cast<std::size_t>(width) * height, false);
    distance_transform_2d(plane, width, height);
    return plane;
}

// The mirror case: pixels of the shape get 0, the others their squared distance to it.
std::vector<float> outside_distance_map(std::span<const std::uint8_t> shape, std::uint32_t width,
                                        std::uint32_t height) {
    auto plane = sites(shape, static_cast<std::size_t>(width) * height, true);
    distance_transform_2d(plane, width, height);
    return plane;
}

// Every shape pixel starts with its own index, which the passes hand on to the pixels nearest to
// it. For an empty shape all indices stay 0, which looks like pixel 0, so only the distance tells
// the two apart.
NearestShape nearest_shape(std::span<const std::uint8_t> shape, std::uint32_t width, std::uint32_t height) {
    const std::size_t n = static_cast<std::size_t>(width) * height;
    NearestShape out{sites(shape, n, true), detail::plane_of<std::uint64_t>(n)};
    for (std::size_t i = 0; i < n && i < shape.size(); ++i)
        if (shape[i] != 0) out.index[i] = i;
    // The squared distances carried along are those of the plain transform:
    // both pick the same parabola at every position.
    transform_2d<true>(out.distance, out.index, width, height);
    return out;
}

std::vector<std::uint64_t> nearest_shape_pixel_map(std::span<const std::uint8_t> shape, std::uint32_t width,
                                                   std::uint32_t height) {
    return nearest_shape(shape, width, height).index;
}

}  // namespace mesk::fx
