#pragma once
// Straightforward step-by-step forms of the mask operations, used to check the
// fast versions on many small random masks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "mesk/selection/selection_mask.hpp"

namespace ref {

using mesk::selection::SelectionMask;

// Grow and shrink on a selection of only 0 and 255, as they always were:
// unselected pixels next to a selected one become 255; selected pixels next
// to an unselected one or the image edge become 0.
inline SelectionMask binary_expand(SelectionMask m, int w, int h, int n) {
    for (int it = 0; it < n; ++it) {
        const SelectionMask prev = m;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (prev[y * w + x] != 0) continue;
                const bool hit = (x > 0 && prev[y * w + x - 1]) || (x + 1 < w && prev[y * w + x + 1]) ||
                                 (y > 0 && prev[(y - 1) * w + x]) || (y + 1 < h && prev[(y + 1) * w + x]);
                if (hit) m[y * w + x] = 255;
            }
    }
    return m;
}

inline SelectionMask binary_contract(SelectionMask m, int w, int h, int n) {
    for (int it = 0; it < n; ++it) {
        const SelectionMask prev = m;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (prev[y * w + x] == 0) continue;
                const bool keep = x > 0 && prev[y * w + x - 1] && x + 1 < w && prev[y * w + x + 1] && y > 0 &&
                                  prev[(y - 1) * w + x] && y + 1 < h && prev[(y + 1) * w + x];
                if (!keep) m[y * w + x] = 0;
            }
    }
    return m;
}

// Each step every pixel takes the largest (grow) or smallest (shrink) value
// of itself and its four neighbours; grow ignores neighbours outside the
// image, shrink counts them as 0.
inline SelectionMask cross_steps(SelectionMask m, int w, int h, int n, bool grow) {
    for (int it = 0; it < n; ++it) {
        const SelectionMask prev = m;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t v = prev[y * w + x];
                const int nx[] = {x - 1, x + 1, x, x}, ny[] = {y, y, y - 1, y + 1};
                for (int k = 0; k < 4; ++k) {
                    const bool inside = nx[k] >= 0 && nx[k] < w && ny[k] >= 0 && ny[k] < h;
                    if (!inside && grow) continue;
                    const std::uint8_t u = inside ? prev[ny[k] * w + nx[k]] : 0;
                    v = grow ? std::max(v, u) : std::min(v, u);
                }
                m[y * w + x] = v;
            }
    }
    return m;
}

inline SelectionMask expand(const SelectionMask& m, int w, int h, int n) { return cross_steps(m, w, h, n, true); }

inline SelectionMask contract(const SelectionMask& m, int w, int h, int n) { return cross_steps(m, w, h, n, false); }

// What shrinking by n takes away.
inline SelectionMask border(const SelectionMask& m, int w, int h, int n) {
    const SelectionMask eroded = contract(m, w, h, n);
    SelectionMask out(m.size());
    for (std::size_t i = 0; i < m.size(); ++i) out[i] = static_cast<std::uint8_t>(m[i] - eroded[i]);
    return out;
}

inline SelectionMask smooth(const SelectionMask& m, int w, int h, int r) {
    SelectionMask out(m.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t sum = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    sum += m[std::clamp(y + dy, 0, h - 1) * w + std::clamp(x + dx, 0, w - 1)];
            out[y * w + x] = static_cast<std::uint8_t>(sum / static_cast<std::uint32_t>((2 * r + 1) * (2 * r + 1)));
        }
    return out;
}

inline SelectionMask feather(const SelectionMask& m, int w, int h, float radius) {
    // Every pixel: the largest of its own value and each selected pixel's
    // value x the fall-off at its distance, scanned over the whole window.
    const long long R = std::min<long long>(static_cast<long long>(std::ceil(radius)), w + h);
    SelectionMask out(m.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t best = m[y * w + x];
            for (long long dy = -R; dy <= R; ++dy)
                for (long long dx = -R; dx <= R; ++dx) {
                    const long long sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h || m[sy * w + sx] == 0) continue;
                    const float d2 = static_cast<float>(dx * dx + dy * dy);
                    if (d2 > radius * radius) continue;
                    const float t = std::min(std::sqrt(d2) / radius, 1.0f);
                    const float s = 1.0f - t;
                    const float v = ((3.0f - 2.0f * s) * (s * s)) * static_cast<float>(m[sy * w + sx]);
                    best = std::max(best, static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)));
                }
            out[y * w + x] = best;
        }
    return out;
}

// Sparse random masks with partial values, so edges, holes and isolated pixels all occur.
inline SelectionMask random_mask(std::mt19937& rng, int w, int h, int density_percent) {
    SelectionMask m(static_cast<std::size_t>(w) * h, 0);
    std::uniform_int_distribution<int> pct(0, 99), val(1, 255);
    for (auto& v : m)
        if (pct(rng) < density_percent) v = pct(rng) < 70 ? 255 : static_cast<std::uint8_t>(val(rng));
    return m;
}

}  // namespace ref
