#include "mesk/fx/distance.hpp"

#include <algorithm>
#include <limits>

#include "mesk/support/parallel.hpp"

namespace mesk::fx {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The lower envelope of parabolas, with scratch reused between lines.
struct Envelope {
    std::vector<std::size_t> v;  // parabola positions
    std::vector<float> z;        // boundaries
    std::vector<float> fcopy;
    std::vector<std::uint64_t> icopy;

    template <bool Indexed>
    void run(std::span<float> f, std::span<std::uint64_t> index) {
        const std::size_t n = f.size();
        if (n == 0) return;
        v.resize(n);
        z.resize(n + 1);
        fcopy.assign(f.begin(), f.end());
        if constexpr (Indexed) icopy.assign(index.begin(), index.end());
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
            while (s <= z[k] && k > 0) {
                --k;
                s = meet(q, v[k]);
            }
            ++k;
            v[k] = q;
            z[k] = s;
            z[k + 1] = kInf;
        }
        k = 0;
        for (std::size_t q = 0; q < n; ++q) {
            while (z[k + 1] < static_cast<float>(q)) ++k;
            const float d = static_cast<float>(q) - static_cast<float>(v[k]);
            f[q] = d * d + fcopy[v[k]];
            if constexpr (Indexed) index[q] = icopy[v[k]];
        }
    }
};

template <bool Indexed>
void transform_2d(std::span<float> plane, std::span<std::uint64_t> index, std::uint32_t width, std::uint32_t height) {
    const std::size_t w = width;
    const std::size_t h = height;
    if (w == 0 || h == 0 || plane.size() < w * h) return;
    // Columns, gathered with the row stride.
    parallel::parallel_for(
        0, w,
        [&](std::size_t x0, std::size_t x1) {
            Envelope env;
            std::vector<float> col(h);
            std::vector<std::uint64_t> icol(Indexed ? h : 0);
            for (std::size_t x = x0; x < x1; ++x) {
                for (std::size_t y = 0; y < h; ++y) col[y] = plane[y * w + x];
                if constexpr (Indexed)
                    for (std::size_t y = 0; y < h; ++y) icol[y] = index[y * w + x];
                env.run<Indexed>(col, icol);
                for (std::size_t y = 0; y < h; ++y) plane[y * w + x] = col[y];
                if constexpr (Indexed)
                    for (std::size_t y = 0; y < h; ++y) index[y * w + x] = icol[y];
            }
        },
        16);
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
    std::vector<float> plane(n, kFar);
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
    if (index.size() < f.size()) return;
    Envelope env;
    env.run<true>(f, index.first(f.size()));
}

void distance_transform_2d(std::span<float> plane, std::uint32_t width, std::uint32_t height) {
    transform_2d<false>(plane, {}, width, height);
}

std::vector<float> inside_distance_map(std::span<const std::uint8_t> shape, std::uint32_t width,
                                       std::uint32_t height) {
    auto plane = sites(shape, static_cast<std::size_t>(width) * height, false);
    distance_transform_2d(plane, width, height);
    return plane;
}

std::vector<float> outside_distance_map(std::span<const std::uint8_t> shape, std::uint32_t width,
                                        std::uint32_t height) {
    auto plane = sites(shape, static_cast<std::size_t>(width) * height, true);
    distance_transform_2d(plane, width, height);
    return plane;
}

std::vector<std::uint64_t> nearest_shape_pixel_map(std::span<const std::uint8_t> shape, std::uint32_t width,
                                                   std::uint32_t height) {
    const std::size_t n = static_cast<std::size_t>(width) * height;
    auto plane = sites(shape, n, true);
    std::vector<std::uint64_t> index(n, 0);
    for (std::size_t i = 0; i < n && i < shape.size(); ++i)
        if (shape[i] != 0) index[i] = i;
    transform_2d<true>(plane, index, width, height);
    return index;
}

}  // namespace mesk::fx
