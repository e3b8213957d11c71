#include "mesk/vector/path_boolean.hpp"

#include <algorithm>
#include <cmath>

namespace mesk::vector {
namespace {

struct P {
    double x, y;
};
using Poly = std::vector<P>;

P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
double cross(P u, P v) { return u.x * v.y - u.y * v.x; }

bool is_convex(const Poly& poly) {
    const std::size_t n = poly.size();
    int sign = 0;
    for (std::size_t m = 1; m <= n; ++m) {
        const P p0 = poly[m - 1], p1 = poly[m % n], p2 = poly[(m + 1) % n];
        const double c = cross(p1 - p0, p2 - p0);
        if (!(std::fabs(c) > 1e-12)) continue;
        const int s = c > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    return true;
}

Poly normalize_orientation(const Poly& poly) {
    if (poly.size() < 3) return poly;
    double s = 0.0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const P a = poly[i], b = poly[(i + 1) % poly.size()];
        s += (b.x - a.x) * (b.y + a.y);
    }
    if (s > 0.0) return Poly(poly.rbegin(), poly.rend());
    return poly;
}

bool point_in_polygon(P p, const Poly& poly) {
    const std::size_t n = poly.size();
    if (n < 2) return false;
    bool inside = false;
    auto edge = [&](P a, P b) {
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    };
    for (std::size_t i = 1; i < n; ++i) edge(poly[i - 1], poly[i]);
    edge(poly[n - 1], poly[0]);
    return inside;
}

void edge_crossings(const Poly& a, const Poly& b, Poly& out) {
    const std::size_t n = a.size(), k = b.size();
    for (std::size_t l = 0; l < n; ++l) {
        const P p0 = a[l], p1 = a[(l + 1) % n];
        const P dp = p1 - p0;
        for (std::size_t m = 0; m < k; ++m) {
            const P q0 = b[m], q1 = b[(m + 1) % k];
            const P dq = q1 - q0;
            const double den = cross(dp, dq);
            if (!(std::fabs(den) >= 1e-12)) continue;
            const double s = cross(q0 - p0, dq) / den;
            const double r = cross(q0 - p0, dp) / den;
            if (s >= 0.0 && s <= 1.0 && r >= 0.0 && r <= 1.0) out.push_back({p0.x + s * dp.x, p0.y + s * dp.y});
        }
    }
}

// Total order for the angle sort: a crossing or point that is not a number
// sorts after every real angle instead of breaking the sort.
double sort_key(double angle) { return std::isnan(angle) ? INFINITY : angle; }

Poly order_by_angle(const Poly& pts) {
    const std::size_t k = pts.size();
    if (k < 3) return {};
    double sx = 0.0, sy = 0.0;
    for (const P& p : pts) sx += p.x, sy += p.y;
    const double cx = sx / static_cast<double>(k), cy = sy / static_cast<double>(k);
    std::vector<std::pair<double, P>> keyed;
    keyed.reserve(k);
    for (const P& p : pts) keyed.push_back({sort_key(std::atan2(p.y - cy, p.x - cx)), p});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Poly out;
    out.reserve(k);
    for (const auto& [angle, p] : keyed) out.push_back(p);
    return out;
}

Poly clip_polygon(const Poly& subject, const Poly& clipper) {
    Poly output = subject;
    const std::size_t n = clipper.size();
    for (std::size_t i = 0; i < n && !output.empty(); ++i) {
        const P b = clipper[i], c = clipper[(i + 1) % n];
        const P e = c - b;
        const Poly input = std::move(output);
        output.clear();
        auto inside = [&](P p) { return cross(e, p - b) >= -1e-9; };
        auto crossing = [&](P d, P g, Poly& to) {
            const double den = cross(b - c, d - g);
            if (!(std::fabs(den) >= 1e-12)) return;
            const double s = cross(e, d - b) / (-den);
            if (!(s >= 0.0 && s <= 1.0)) return;
            const double t = cross(b - d, d - g) / den;
            to.push_back({b.x + t * e.x, b.y + t * e.y});
        };
        P d = input.back();
        for (const P& g : input) {
            if (inside(g)) {
                if (!inside(d)) crossing(d, g, output);
                output.push_back(g);
            } else if (inside(d)) {
                crossing(d, g, output);
            }
            d = g;
        }
    }
    return output;
}

// Outside some edge's half-plane of a normalised convex polygon.
bool outside_convex(P p, const Poly& poly) {
    const std::size_t n = poly.size();
    for (std::size_t l = 1; l <= n; ++l) {
        const P s = poly[l - 1], t = poly[l % n];
        if (cross(t - s, p - s) < -1e-9) return true;
    }
    return false;
}

Poly union_convex(const Poly& a, const Poly& b) {
    const Poly an = normalize_orientation(a), bn = normalize_orientation(b);
    Poly gathered;
    for (const P& p : an)
        if (outside_convex(p, bn)) gathered.push_back(p);
    for (const P& p : bn)
        if (outside_convex(p, an)) gathered.push_back(p);
    edge_crossings(an, bn, gathered);
    return order_by_angle(gathered);
}

Poly union_general(const Poly& a, const Poly& b) {
    const Poly an = normalize_orientation(a), bn = normalize_orientation(b);
    Poly gathered;
    for (const P& p : an)
        if (!point_in_polygon(p, bn)) gathered.push_back(p);
    for (const P& p : bn)
        if (!point_in_polygon(p, an)) gathered.push_back(p);
    edge_crossings(an, bn, gathered);
    return order_by_angle(gathered);
}

Poly intersect_convex(const Poly& a, const Poly& b) {
    Poly r = clip_polygon(normalize_orientation(a), normalize_orientation(b));
    if (r.size() < 3) return {};
    return r;
}

Poly intersect_general(const Poly& a, const Poly& b) {
    const Poly an = normalize_orientation(a), bn = normalize_orientation(b);
    Poly gathered;
    for (const P& p : an)
        if (point_in_polygon(p, bn)) gathered.push_back(p);
    for (const P& p : bn)
        if (point_in_polygon(p, an)) gathered.push_back(p);
    edge_crossings(an, bn, gathered);
    return order_by_angle(gathered);
}

Poly subtract_general(const Poly& a, const Poly& b) {
    const Poly an = normalize_orientation(a);
    const Poly br(b.rbegin(), b.rend());
    Poly gathered;
    for (const P& p : an)
        if (!point_in_polygon(p, br)) gathered.push_back(p);
    edge_crossings(an, br, gathered);
    return order_by_angle(gathered);
}

// The convex family's difference: the kept vertices of A and the crossings,
// ordered by angle, as in the general family. Its inputs in Xor (the union and
// the intersection) need not be convex, so no half-plane test is used here.
Poly subtract_convex(const Poly& a, const Poly& b) { return subtract_general(a, b); }

}  // namespace

std::string_view path_boolean_name(PathBooleanOp op) {
    switch (op) {
        case PathBooleanOp::Union: return "Union";
        case PathBooleanOp::Intersect: return "Intersect";
        case PathBooleanOp::Subtract: return "Subtract";
        case PathBooleanOp::Xor: return "Xor";
    }
    return "Union";
}

std::vector<protocol::PointF> path_boolean(PathBooleanOp op, std::span<const protocol::PointF> a,
                                           std::span<const protocol::PointF> b) {
    if (a.size() < 3 || b.size() < 3) return {};
    Poly pa, pb;
    pa.reserve(a.size());
    pb.reserve(b.size());
    for (const auto& p : a) pa.push_back({p.x, p.y});
    for (const auto& p : b) pb.push_back({p.x, p.y});
    const bool convex = is_convex(pa) && is_convex(pb);
    auto unite = convex ? union_convex : union_general;
    auto intersect = convex ? intersect_convex : intersect_general;
    auto subtract = convex ? subtract_convex : subtract_general;
    Poly r;
    switch (op) {
        case PathBooleanOp::Union: r = unite(pa, pb); break;
        case PathBooleanOp::Intersect: r = intersect(pa, pb); break;
        case PathBooleanOp::Subtract: r = subtract(pa, pb); break;
        case PathBooleanOp::Xor: r = subtract(unite(pa, pb), intersect(pa, pb)); break;
    }
    std::vector<protocol::PointF> out;
    if (r.size() < 3) return out;
    out.reserve(r.size());
    for (const P& p : r) out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    return out;
}

}  // namespace mesk::vector
