/*
 * Applies a tone curve made of straight lines between control points. control_points turns the
 * JSON list into sorted points that run from x = 0 to x = 255, and curves samples them once per
 * byte value into a table. Red, green and blue then all go through that one table, and alpha is
 * not touched.
 */
#include "mesk/filter/curves.hpp"

#include "params.hpp"
#include "pixel.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mesk::filter {

namespace {

struct Point {
    float x;
    float y;
};

// Orders floats as the IEEE total order does (-0 before +0).
std::int32_t total_order_key(float v) {
    const auto bits = std::bit_cast<std::int32_t>(v);
    // Flips the lower 31 bits of negative values, so they sort in the right direction as integers:
    // -0 becomes -1 and +0 stays 0.
    return bits ^ ((bits >> 31) & 0x7fffffff);
}

std::vector<Point> control_points(const nlohmann::json& params) {
    std::vector<Point> points;
    if (const nlohmann::json* list = params::get_list(params, "points")) {
        points.reserve(list->size() + 2);
        for (const nlohmann::json& e : *list) {
            // Malformed entries are skipped without an error, and elements after the first two are
            // ignored.
            if (!e.is_array() || e.size() < 2 || !e[0].is_number() || !e[1].is_number()) continue;
            const float x = static_cast<float>(e[0].get<double>());
            const float y = static_cast<float>(e[1].get<double>());
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            points.push_back({std::clamp(x, 0.0f, 255.0f), std::clamp(y, 0.0f, 255.0f)});
        }
    }
    // The sort must be stable: points of equal x keep their list order, which the merge below
    // relies on.
    std::stable_sort(points.begin(), points.end(),
                     [](const Point& a, const Point& b) { return total_order_key(a.x) < total_order_key(b.x); });
    // Points closer than the f32 epsilon to the last kept one hand it their y:
    // among equal x the last point wins.
    std::vector<Point> merged;
    merged.reserve(points.size() + 2);
    for (const Point& p : points) {
        if (!merged.empty() && p.x - merged.back().x < 1.1920929e-7f)
            merged.back().y = p.y;
        else
            merged.push_back(p);
    }
    // With both ends filled in there are at least two points, as curves needs. A list holding only
    // (128, 192) becomes (0, 0), (128, 192), (255, 255).
    if (merged.empty() || merged.front().x > 0.0f) merged.insert(merged.begin(), Point{0.0f, 0.0f});
    if (merged.back().x < 255.0f) merged.push_back(Point{255.0f, 255.0f});
    return merged;
}

}  // namespace

void curves(Image image, const nlohmann::json& params) {
    const std::vector<Point> pts = control_points(params);
    std::array<std::uint8_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        const float c = static_cast<float>(byte);
        // The first point from index 1 on whose x reaches c; the last x is 255.
        auto it = std::lower_bound(pts.begin() + 1, pts.end(), c, [](const Point& p, float v) { return p.x < v; });
        if (it == pts.end()) --it;
        const Point& a = *(it - 1);
        const Point& b = *it;
        // The lower bound on the width matters when the added (0, 0) sits just beside a first
        // point with a tiny x. For the points (0, 0) and (128, 192), byte 64 gives t = 0.5 and the
        // value 96.
        const float t = std::clamp((c - a.x) / std::max(b.x - a.x, 1.1920929e-7f), 0.0f, 1.0f);
        table[byte] = detail::to_byte(a.y + (b.y - a.y) * t);
    }
    detail::for_each_pixel(image.pixels, [&](std::uint8_t* p) {
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    });
}

}  // namespace mesk::filter
