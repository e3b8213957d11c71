/*
 * Turns the text of SVG path data into a list of move, line, quadratic, cubic and close segments
 * in absolute coordinates. One loop reads a command letter or an implied repeat, pulls its numbers
 * from a scanner and appends segments, carrying the current point, subpath start and last control
 * point from one command to the next. Elliptical arcs never reach the output as such, since they
 * become cubics or a straight line. Two entry points share that loop and differ only in whether a
 * number out of range discards the result.
 */
#include <cmath>
#include <numbers>

#include "mesk/svg/parse.hpp"
#include "scan.hpp"

namespace mesk::svg {
namespace {

using detail::Scanner;

// The elliptical arc from p0 to p1 as cubics (at most a quarter turn each),
// converted from the endpoint to the centre form.
void append_arc(std::vector<Segment>& out, Point p0, float rx_in, float ry_in, float x_rot_deg, bool large,
                bool sweep, Point p1) {
    if (p0 == p1) return;
    double rx = std::fabs(static_cast<double>(rx_in));
    double ry = std::fabs(static_cast<double>(ry_in));
    // A zero or non-finite radius cannot define an ellipse, and zero would also be a divisor
    // below, so the arc becomes a straight line.
    if (rx == 0.0 || ry == 0.0 || !std::isfinite(rx) || !std::isfinite(ry)) {
        out.push_back({SegmentKind::LineTo, {p1}});
        return;
    }
    const double phi = static_cast<double>(x_rot_deg) * std::numbers::pi / 180.0;
    const double cphi = std::cos(phi), sphi = std::sin(phi);
    const double dx2 = (static_cast<double>(p0.x) - p1.x) / 2.0;
    const double dy2 = (static_cast<double>(p0.y) - p1.y) / 2.0;
    const double x1p = cphi * dx2 + sphi * dy2;
    const double y1p = -sphi * dx2 + cphi * dy2;
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    // Radii too small to span both endpoints are scaled up until they just fit. From (0,0) to
    // (10,0) with radii 1 and no rotation, x1p is -5, lambda is 25 and both radii become 5, with
    // the centre at the midpoint.
    if (lambda > 1.0) {
        const double k = std::sqrt(lambda);
        rx *= k;
        ry *= k;
    }
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // After the scaling above num should be zero, but rounding can push it slightly negative, and
    // the clamp keeps sqrt from giving NaN.
    double coef = den == 0.0 ? 0.0 : std::sqrt(std::max(0.0, num / den));
    // Two ellipses generally pass through both endpoints; the sign picks the centre that matches
    // the two flags.
    if (large == sweep) coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    const double cx = cphi * cxp - sphi * cyp + (static_cast<double>(p0.x) + p1.x) / 2.0;
    const double cy = sphi * cxp + cphi * cyp + (static_cast<double>(p0.y) + p1.y) / 2.0;
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta1 = angle(1.0, 0.0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    double dtheta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    // atan2 yields the short way round, so a full turn is added or removed to make the direction
    // follow sweep. With sweep set, -90 degrees becomes 270.
    if (!sweep && dtheta > 0) dtheta -= 2 * std::numbers::pi;
    if (sweep && dtheta < 0) dtheta += 2 * std::numbers::pi;
    // This has to come before the piece count, because casting a NaN to int is undefined.
    if (!std::isfinite(dtheta) || !std::isfinite(cx) || !std::isfinite(cy)) {
        out.push_back({SegmentKind::LineTo, {p1}});
        return;
    }
    // The small subtraction stops rounding noise from adding a piece: a half turn gives about 2 -
    // 1e-9, which rounds up to 2 even if the division lands just above 2.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(dtheta) / (std::numbers::pi / 2) - 1e-9)));
    const double step = dtheta / pieces;
    // Handle length, as a factor on the derivative, that makes a cubic follow an arc of this step;
    // about 0.5523 for a quarter turn. It takes the sign of step, so arcs in either direction
    // work.
    const double t = 4.0 / 3.0 * std::tan(step / 4.0);
    auto at = [&](double a) {
        const double ex = rx * std::cos(a), ey = ry * std::sin(a);
        return Point{static_cast<float>(cphi * ex - sphi * ey + cx), static_cast<float>(sphi * ex + cphi * ey + cy)};
    };
    auto deriv = [&](double a) {
        const double ex = -rx * std::sin(a), ey = ry * std::cos(a);
        return std::pair<double, double>{cphi * ex - sphi * ey, sphi * ex + cphi * ey};
    };
    double a0 = theta1;
    for (int k = 0; k < pieces; ++k) {
        const double a1 = a0 + step;
        const Point s = at(a0);
        Point e = at(a1);
        // The last piece ends exactly on the requested point, so rounding leaves no gap before the
        // next segment, which starts there. c2 is then taken from this corrected end.
        if (k + 1 == pieces) e = p1;
        const auto [d0x, d0y] = deriv(a0);
        const auto [d1x, d1y] = deriv(a1);
        const Point c1{static_cast<float>(s.x + t * d0x), static_cast<float>(s.y + t * d0y)};
        const Point c2{static_cast<float>(e.x - t * d1x), static_cast<float>(e.y - t * d1y)};
        out.push_back({SegmentKind::CubicTo, {c1, c2, e}});
        a0 = a1;
    }
}

}  // namespace

namespace {

// Reads until the data ends or something does not parse, and keeps the segments completed before
// that point. Each exit from the loop leads to the final copy of the scanner's range flag, so
// out_of_range is set even for a partial result.
std::vector<Segment> read_segments(std::string_view d, bool& out_of_range) {
    std::vector<Segment> out;
    Scanner sc{d};
    Point cur{}, start{};
    Point last_ctrl{};
    char last_cmd = 0;
    // Survives between iterations so that numbers without a letter repeat the command: "M0 0 10 0
    // 10 10" gives one move and two lines.
    char cmd = 0;
    while (true) {
        sc.skip_space();
        if (sc.done()) break;
        const char c = sc.peek();
        if (std::isalpha(static_cast<unsigned char>(c))) {
            cmd = c;
            ++sc.i;
        } else if (cmd == 0) {
            break;  // data must start with a command
        } else if (cmd == 'M') {
            cmd = 'L';  // further pairs after a move are lines
        } else if (cmd == 'm') {
            cmd = 'l';
        } else if (cmd == 'Z' || cmd == 'z') {
            // A close takes no numbers, so repeating it on a stray number would consume nothing
            // and loop forever.
            break;
        }
        // Path data must open with a move.
        if (out.empty() && cmd != 'M' && cmd != 'm') break;
        const bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
        const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
        auto num = [&]() {
            auto v = sc.number();
            sc.skip_separator();
            return v;
        };
        // Reads x, then y. Commands with several points pass the same cur for each and update it
        // only at the end, so relative control points and end points are all offsets from the
        // segment's start.
        auto pt = [&](Point base) -> std::optional<Point> {
            auto x = num();
            if (!x) return std::nullopt;
            auto y = num();
            if (!y) return std::nullopt;
            return rel ? Point{base.x + *x, base.y + *y} : Point{*x, *y};
        };
        bool ok = true;
        switch (up) {
            case 'M': {
                auto p = pt(cur);
                // This break leaves only the switch; the check of ok after it ends the loop.
                if (!(ok = p.has_value())) break;
                out.push_back({SegmentKind::MoveTo, {*p}});
                cur = start = *p;
                break;
            }
            case 'L': {
                auto p = pt(cur);
                if (!(ok = p.has_value())) break;
                out.push_back({SegmentKind::LineTo, {*p}});
                cur = *p;
                break;
            }
            case 'H': {
                auto x = num();
                if (!(ok = x.has_value())) break;
                cur = {rel ? cur.x + *x : *x, cur.y};
                out.push_back({SegmentKind::LineTo, {cur}});
                break;
            }
            case 'V': {
                auto y = num();
                if (!(ok = y.has_value())) break;
                cur = {cur.x, rel ? cur.y + *y : *y};
                out.push_back({SegmentKind::LineTo, {cur}});
                break;
            }
            case 'C': {
                auto c1 = pt(cur);
                auto c2 = c1 ? pt(cur) : std::nullopt;
                auto e = c2 ? pt(cur) : std::nullopt;
                if (!(ok = e.has_value())) break;
                out.push_back({SegmentKind::CubicTo, {*c1, *c2, *e}});
                last_ctrl = *c2;
                cur = *e;
                break;
            }
            case 'S': {
                // The previous control point is mirrored through cur only after another cubic: cur
                // (10,0) and last_ctrl (8,3) give (12,-3). After any other command last_ctrl is
                // stale or belongs to a quadratic, so cur itself is used.
                const bool smooth = last_cmd == 'C' || last_cmd == 'S';
                const Point c1 = smooth ? Point{2 * cur.x - last_ctrl.x, 2 * cur.y - last_ctrl.y} : cur;
                auto c2 = pt(cur);
                auto e = c2 ? pt(cur) : std::nullopt;
                if (!(ok = e.has_value())) break;
                out.push_back({SegmentKind::CubicTo, {c1, *c2, *e}});
                last_ctrl = *c2;
                cur = *e;
                break;
            }
            case 'Q': {
                auto c1 = pt(cur);
                auto e = c1 ? pt(cur) : std::nullopt;
                if (!(ok = e.has_value())) break;
                out.push_back({SegmentKind::QuadTo, {*c1, *e}});
                last_ctrl = *c1;
                cur = *e;
                break;
            }
            case 'T': {
                const bool smooth = last_cmd == 'Q' || last_cmd == 'T';
                const Point c1 = smooth ? Point{2 * cur.x - last_ctrl.x, 2 * cur.y - last_ctrl.y} : cur;
                auto e = pt(cur);
                if (!(ok = e.has_value())) break;
                out.push_back({SegmentKind::QuadTo, {c1, *e}});
                // The derived control point is stored as well, so a run of T commands keeps
                // mirroring from one to the next.
                last_ctrl = c1;
                cur = *e;
                break;
            }
            case 'A': {
                auto rx = num();
                auto ry = rx ? num() : std::nullopt;
                auto rot = ry ? num() : std::nullopt;
                std::optional<bool> large, sweep;
                if (rot) {
                    // SVG allows arc flags to be packed against what follows, as in "01", which a
                    // number read would take as one value.
                    large = sc.flag();
                    sc.skip_separator();
                }
                if (large) {
                    sweep = sc.flag();
                    sc.skip_separator();
                }
                auto e = sweep ? pt(cur) : std::nullopt;
                if (!(ok = e.has_value())) break;
                // May append nothing when the end equals cur, or several cubics.
                append_arc(out, cur, *rx, *ry, *rot, *large, *sweep, *e);
                cur = *e;
                break;
            }
            case 'Z': {
                out.push_back({SegmentKind::Close, {}});
                // Drawing after a close resumes from the subpath start: "M5 5h10zl1 1" ends at
                // (6,6), not (16,6).
                cur = start;
                sc.skip_separator();
                break;
            }
            default: ok = false; break;
        }
        if (!ok) break;
        // Holds the upper-case form, so the S and T checks treat relative and absolute commands
        // alike.
        last_cmd = up;
    }
    out_of_range = sc.out_of_range;
    return out;
}

}  // namespace

// Lenient form: returns whatever was read, even if a number was out of range.
std::vector<Segment> parse_path_data(std::string_view d) {
    bool out_of_range = false;
    return read_segments(d, out_of_range);
}

// Fails only for a number out of range. Malformed data still succeeds with the segments before the
// error, and empty input gives an empty list.
std::expected<std::vector<Segment>, std::string> read_path_data(std::string_view d) {
    bool out_of_range = false;
    auto segments = read_segments(d, out_of_range);
    if (out_of_range) return std::unexpected(std::string("SVG data parsing failed cause a path holds a number out of range"));
    return segments;
}

}  // namespace mesk::svg
