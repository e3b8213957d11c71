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

inline SelectionMask expand(SelectionMask m, int w, int h, int n) {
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

inline SelectionMask contract(SelectionMask m, int w, int h, int n) {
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

inline SelectionMask border(const SelectionMask& m, int w, int h, int n) {
    if (n == 0) return m;
    const SelectionMask eroded = contract(m, w, h, n);
    SelectionMask out(m.size());
    for (std::size_t i = 0; i < m.size(); ++i) out[i] = (m[i] != 0 && eroded[i] == 0) ? m[i] : 0;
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
    const int R = static_cast<int>(std::ceil(radius));
    const auto at = [&](int x, int y) { return m[std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)]; };
    std::vector<std::uint8_t> reach(m.size(), 0);  // 0 none, 1 near, 2 selected
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (m[y * w + x] != 0) {
                reach[y * w + x] = 2;
                continue;
            }
            bool found = false;
            for (int dy = -R; dy <= R && !found; ++dy)
                for (int dx = -R; dx <= R && !found; ++dx) {
                    if (static_cast<float>(dx * dx + dy * dy) > radius * radius) continue;
                    if (at(x + dx, y + dy) != 0) found = true;
                }
            if (found) reach[y * w + x] = 1;
        }
    SelectionMask out(m.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            if (reach[i] == 2) {
                out[i] = 255;
            } else if (reach[i] == 1) {
                float d2 = std::numeric_limits<float>::max();
                for (int dy = -R; dy <= R; ++dy)
                    for (int dx = -R; dx <= R; ++dx)
                        if (at(x + dx, y + dy) != 0) d2 = std::min(d2, static_cast<float>(dx * dx + dy * dy));
                const float t = std::min(std::sqrt(d2) / radius, 1.0f);
                const float s = 1.0f - t;
                const float v = ((3.0f - 2.0f * s) * (s * s)) * 255.0f;
                out[i] = static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f));
            }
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
