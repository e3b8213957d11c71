#include "mesk/vector/path_boolean.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>

namespace mesk::vector {
namespace {

struct P {
    double x, y;
};
using Poly = std::vector<P>;

P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator*(P a, double k) { return {a.x * k, a.y * k}; }
double cross(P u, P v) { return u.x * v.y - u.y * v.x; }
double dot(P u, P v) { return u.x * v.x + u.y * v.y; }

// Twice the signed area: positive for an outline running counter-clockwise
// in a y-up frame.
double area2(const Poly& poly) {
    double s = 0.0;
    for (std::size_t i = 0; i < poly.size(); ++i) s += cross(poly[i], poly[(i + 1) % poly.size()]);
    return s;
}

// The outline without points that are not numbers and without repeats; its
// interior on the left of every edge (positive area).
Poly cleaned(std::span<const protocol::PointF> pts) {
    Poly out;
    out.reserve(pts.size());
    for (const auto& p : pts) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        const P q{p.x, p.y};
        if (!out.empty() && out.back().x == q.x && out.back().y == q.y) continue;
        out.push_back(q);
    }
    while (out.size() > 1 && out.front().x == out.back().x && out.front().y == out.back().y) out.pop_back();
    if (area2(out) < 0.0) std::reverse(out.begin(), out.end());
    return out;
}

// Even-odd, as a free path is filled.
bool inside(P p, const Poly& poly) {
    const std::size_t n = poly.size();
    bool in = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const P a = poly[j], b = poly[i];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
}

// One piece of an edge between two cut points, and where it lies against the
// other outline.
enum class Side : std::uint8_t { Outside, Inside, SameWay, OtherWay };

struct Piece {
    P from, to;
    Side side;
};

struct Cut {
    double t;
    P at;
};

// Every edge of each outline cut where the other outline meets it, the
// meeting points computed once so both outlines share them exactly.
void cut_edges(const Poly& a, const Poly& b, double eps, std::vector<std::vector<Cut>>& ca,
               std::vector<std::vector<Cut>>& cb) {
    const std::size_t n = a.size(), k = b.size();
    ca.assign(n, {});
    cb.assign(k, {});
    const auto on_edge = [&](P p, P s, P d, double len2, double& t) {
        t = dot(p - s, d) / len2;
        if (t <= 0.0 || t >= 1.0) return false;
        const P foot = s + d * t;
        return std::hypot(p.x - foot.x, p.y - foot.y) <= eps;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const P a0 = a[i], a1 = a[(i + 1) % n], da = a1 - a0;
        const double la = dot(da, da);
        if (!(la > 0.0)) continue;
        for (std::size_t j = 0; j < k; ++j) {
            const P b0 = b[j], b1 = b[(j + 1) % k], db = b1 - b0;
            const double lb = dot(db, db);
            if (!(lb > 0.0)) continue;
            double t = 0.0;
            // A vertex of one outline lying on an edge of the other cuts it there.
            if (on_edge(b0, a0, da, la, t)) ca[i].push_back({t, b0});
            if (on_edge(a0, b0, db, lb, t)) cb[j].push_back({t, a0});
            const double den = cross(da, db);
            if (std::fabs(den) <= 1e-12 * std::sqrt(la * lb)) continue;
            const double s = cross(b0 - a0, db) / den;
            const double r = cross(b0 - a0, da) / den;
            if (s <= 0.0 || s >= 1.0 || r <= 0.0 || r >= 1.0) continue;
            const P at = a0 + da * s;
            // Crossings at a vertex were found above.
            if (std::hypot(at.x - a0.x, at.y - a0.y) <= eps || std::hypot(at.x - a1.x, at.y - a1.y) <= eps ||
                std::hypot(at.x - b0.x, at.y - b0.y) <= eps || std::hypot(at.x - b1.x, at.y - b1.y) <= eps)
                continue;
            ca[i].push_back({s, at});
            cb[j].push_back({r, at});
        }
    }
}

double distance_to_segment(P p, P s, P e) {
    const P d = e - s;
    const double l = dot(d, d);
    const double t = l > 0.0 ? std::clamp(dot(p - s, d) / l, 0.0, 1.0) : 0.0;
    const P f = s + d * t;
    return std::hypot(p.x - f.x, p.y - f.y);
}

// The pieces of `poly`'s edges, each placed against `other`.
std::vector<Piece> pieces(const Poly& poly, std::vector<std::vector<Cut>>& cuts, const Poly& other, double eps) {
    std::vector<Piece> out;
    const std::size_t n = poly.size(), k = other.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto& c = cuts[i];
        std::sort(c.begin(), c.end(), [](const Cut& x, const Cut& y) { return x.t < y.t; });
        P from = poly[i];
        const auto add = [&](P to) {
            if (std::hypot(to.x - from.x, to.y - from.y) <= eps) return;
            const P mid = (from + to) * 0.5;
            Side side = inside(mid, other) ? Side::Inside : Side::Outside;
            for (std::size_t j = 0; j < k; ++j) {
                const P o0 = other[j], o1 = other[(j + 1) % k];
                if (distance_to_segment(mid, o0, o1) <= eps && distance_to_segment(from, o0, o1) <= eps &&
                    distance_to_segment(to, o0, o1) <= eps) {
                    side = dot(to - from, o1 - o0) > 0.0 ? Side::SameWay : Side::OtherWay;
                    break;
                }
            }
            out.push_back({from, to, side});
            from = to;
        };
        for (const Cut& cut : c) add(cut.at);
        add(poly[(i + 1) % n]);
    }
    return out;
}

// Joins the kept pieces end to end into closed outlines. Where several pieces
// leave one point, the walk takes the sharpest right turn, so outlines that
// touch at a point stay apart.
std::vector<Poly> loops(const std::vector<Piece>& kept, double eps) {
    // Points closer than the tolerance are one point.
    std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> ids;
    std::vector<P> points;
    const double cell = eps * 4.0;
    const auto id_of = [&](P p) {
        const std::int64_t gx = std::llround(p.x / cell), gy = std::llround(p.y / cell);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = ids.find({gx + dx, gy + dy});
                if (it != ids.end() && std::hypot(points[it->second].x - p.x, points[it->second].y - p.y) <= eps * 2)
                    return it->second;
            }
        ids[{gx, gy}] = points.size();
        points.push_back(p);
        return points.size() - 1;
    };
    struct Edge {
        std::size_t from, to;
        bool used = false;
    };
    std::vector<Edge> edges;
    std::vector<std::vector<std::size_t>> leaving;
    for (const Piece& piece : kept) {
        const std::size_t f = id_of(piece.from), t = id_of(piece.to);
        if (f == t) continue;
        edges.push_back({f, t});
        leaving.resize(points.size());
        leaving[f].push_back(edges.size() - 1);
    }
    leaving.resize(points.size());
    std::vector<Poly> out;
    for (std::size_t first = 0; first < edges.size(); ++first) {
        if (edges[first].used) continue;
        std::vector<std::size_t> walk{first};
        edges[first].used = true;
        bool closed = false;
        while (walk.size() <= edges.size()) {
            const Edge& last = edges[walk.back()];
            if (last.to == edges[first].from) {
                closed = true;
                break;
            }
            const P in = points[last.to] - points[last.from];
            std::size_t best = edges.size();
            double best_turn = 0.0;
            for (std::size_t e : leaving[last.to]) {
                if (edges[e].used) continue;
                const P d = points[edges[e].to] - points[edges[e].from];
                const double turn = std::atan2(cross(in, d), dot(in, d));
                if (best == edges.size() || turn < best_turn) best = e, best_turn = turn;
            }
            if (best == edges.size()) break;
            edges[best].used = true;
            walk.push_back(best);
        }
        if (!closed) continue;
        Poly loop;
        for (std::size_t e : walk) loop.push_back(points[edges[e].from]);
        // Points in the middle of a straight run are no corners.
        Poly corners;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const P prev = loop[(i + loop.size() - 1) % loop.size()], here = loop[i],
                    next = loop[(i + 1) % loop.size()];
            const P u = here - prev, v = next - here;
            if (std::fabs(cross(u, v)) <= 1e-12 * std::hypot(u.x, u.y) * std::hypot(v.x, v.y) && dot(u, v) > 0.0)
                continue;
            corners.push_back(here);
        }
        if (corners.size() >= 3 && std::fabs(area2(corners)) > eps * eps) out.push_back(std::move(corners));
    }
    return out;
}

// One outline of every loop: the largest piece, with each other loop (a hole
// or a separate piece) joined to it along a cut to its nearest point. The cut
// runs there and back, so under the even-odd fill it covers nothing and every
// hole stays open.
Poly joined(std::vector<Poly> parts) {
    if (parts.empty()) return {};
    // Largest first; loops of equal area keep their order.
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t i = 0; i < parts.size(); ++i) order.emplace_back(-area2(parts[i]), i);
    std::sort(order.begin(), order.end());
    if (!(-order.front().first > 0.0)) return {};
    Poly out = std::move(parts[order.front().second]);
    for (std::size_t p = 1; p < order.size(); ++p) {
        const Poly& part = parts[order[p].second];
        std::size_t bi = 0, bj = 0;
        double best = INFINITY;
        for (std::size_t i = 0; i < out.size(); ++i)
            for (std::size_t j = 0; j < part.size(); ++j) {
                const double d = std::hypot(out[i].x - part[j].x, out[i].y - part[j].y);
                if (d < best) best = d, bi = i, bj = j;
            }
        Poly spliced(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(bi) + 1);
        for (std::size_t j = 0; j <= part.size(); ++j) spliced.push_back(part[(bj + j) % part.size()]);
        spliced.insert(spliced.end(), out.begin() + static_cast<std::ptrdiff_t>(bi), out.end());
        out = std::move(spliced);
    }
    return out;
}

Poly combine(PathBooleanOp op, const Poly& a, const Poly& b) {
    double scale = 0.0;
    for (const Poly* poly : {&a, &b})
        for (const P& p : *poly) scale = std::max({scale, std::fabs(p.x), std::fabs(p.y)});
    const double eps = std::max(scale, 1.0) * 1e-9;
    std::vector<std::vector<Cut>> ca, cb;
    cut_edges(a, b, eps, ca, cb);
    const auto pa = pieces(a, ca, b, eps);
    const auto pb = pieces(b, cb, a, eps);
    std::vector<Piece> kept;
    const auto keep = [&](const std::vector<Piece>& from, std::initializer_list<Side> sides, bool reverse) {
        for (const Piece& piece : from)
            if (std::find(sides.begin(), sides.end(), piece.side) != sides.end())
                kept.push_back(reverse ? Piece{piece.to, piece.from, piece.side} : piece);
    };
    // Both outlines run with their inside on the left; a boundary both share
    // is taken once, from the first.
    switch (op) {
        case PathBooleanOp::Union:
            keep(pa, {Side::Outside, Side::SameWay}, false);
            keep(pb, {Side::Outside}, false);
            break;
        case PathBooleanOp::Intersect:
            keep(pa, {Side::Inside, Side::SameWay}, false);
            keep(pb, {Side::Inside}, false);
            break;
        case PathBooleanOp::Subtract:
            keep(pa, {Side::Outside, Side::OtherWay}, false);
            keep(pb, {Side::Inside}, true);
            break;
        case PathBooleanOp::Xor:
            keep(pa, {Side::Outside}, false);
            keep(pb, {Side::Outside}, false);
            keep(pa, {Side::Inside}, true);
            keep(pb, {Side::Inside}, true);
            break;
    }
    return joined(loops(kept, eps));
}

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

std::vector<std::vector<protocol::PointF>> outline_loops(std::span<const protocol::PointF> outline) {
    using Loop = std::vector<protocol::PointF>;
    const auto key = [](protocol::PointF p, protocol::PointF q) {
        const auto bits = [](float v) { return std::uint64_t{std::bit_cast<std::uint32_t>(v == 0.0f ? 0.0f : v)}; };
        return std::pair{(bits(p.x) << 32) | bits(p.y), (bits(q.x) << 32) | bits(q.y)};
    };
    std::vector<Loop> out;
    std::vector<Loop> work{Loop(outline.begin(), outline.end())};
    while (!work.empty()) {
        Loop loop = std::move(work.back());
        work.pop_back();
        const std::size_t n = loop.size();
        if (n < 3) continue;
        // The first edge whose way back comes later: a cut from one loop to
        // the next, which runs i -> i + 1 and back j -> j + 1.
        std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> edges;
        std::optional<std::pair<std::size_t, std::size_t>> cut;
        for (std::size_t k = 0; k < n && !cut; ++k) {
            const protocol::PointF a = loop[k], b = loop[(k + 1) % n];
            if (a == b) continue;
            if (const auto back = edges.find(key(b, a)); back != edges.end()) cut = std::pair{back->second, k};
            else edges.emplace(key(a, b), k);
        }
        if (!cut) {
            out.push_back(std::move(loop));
            continue;
        }
        const auto [i, j] = *cut;
        // Between the cut's ends: from i + 1 up to j, where the cut returns.
        work.emplace_back(loop.begin() + static_cast<std::ptrdiff_t>(i + 1),
                          loop.begin() + static_cast<std::ptrdiff_t>(j));
        // The rest: from past the cut's return round to i.
        Loop rest;
        for (std::size_t k = j + 2; k < n; ++k) rest.push_back(loop[k]);
        for (std::size_t k = (j + 2 > n ? j + 2 - n : 0); k <= i; ++k) rest.push_back(loop[k]);
        work.push_back(std::move(rest));
    }
    return out;
}

std::vector<protocol::PointF> joined_loops(std::span<const std::vector<protocol::PointF>> loops) {
    std::vector<Poly> parts;
    double largest = 0.0;
    for (const auto& loop : loops) {
        Poly part;
        for (const auto& p : loop)
            if (std::isfinite(p.x) && std::isfinite(p.y)) part.push_back({p.x, p.y});
        if (part.size() < 3 || area2(part) == 0.0) continue;
        if (std::fabs(area2(part)) > std::fabs(largest)) largest = area2(part);
        parts.push_back(std::move(part));
    }
    // The largest loop runs with its inside on the left, as the joining
    // expects; the others keep their way round relative to it.
    if (largest < 0.0)
        for (Poly& part : parts) std::reverse(part.begin(), part.end());
    std::vector<protocol::PointF> out;
    for (const P& p : joined(std::move(parts))) out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    return out;
}

std::vector<protocol::PointF> path_boolean(PathBooleanOp op, std::span<const protocol::PointF> a,
                                           std::span<const protocol::PointF> b) {
    const Poly pa = cleaned(a), pb = cleaned(b);
    std::vector<protocol::PointF> out;
    if (pa.size() < 3 || pb.size() < 3) return out;
    const Poly r = combine(op, pa, pb);
    if (r.size() < 3) return out;
    out.reserve(r.size());
    for (const P& p : r) out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    return out;
}

}  // namespace mesk::vector
