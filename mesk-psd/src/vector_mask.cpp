/*
 * Turns a block of 26-byte path records into an 8-bit coverage mask with one byte per canvas
 * pixel. The records are gathered into subpaths, each is flattened to straight edges in pixels,
 * and a subpath that merges with the one before it joins that one's group. Then, row by row, the
 * outlines of a group are united and the groups are combined in file order by their operations. A
 * row depends on no other row, so one set of scratch buffers serves them all.
 */
#include "mesk/psd/vector_mask.hpp"

#include <algorithm>
#include <cmath>

#include "mesk/psd/psd_reader.hpp"

namespace mesk::psd {

namespace {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct Knot {
    Point before;  // control point that leads into the anchor
    Point anchor;
    Point after;   // control point that leaves it
};

struct Subpath {
    std::int16_t operation = 1;
    std::vector<Knot> knots;
};

// Shape operations between path components: how each one meets what lies
// below it.
enum Operation : std::int16_t { kExclude = 0, kCombine = 1, kSubtract = 2, kIntersect = 3, kMerged = -1 };

// A 2-byte selector and 24 bytes of payload; in a knot the payload is three points of two 4-byte
// numbers each.
constexpr std::size_t kRecord = 26;
// Samples lie at y + 0.125, 0.375, 0.625 and 0.875, and each adds a quarter of the pixel's
// coverage.
constexpr int kSubRows = 4;
// Curves are cut into straight pieces of about this length, in pixels.
constexpr double kPieceLength = 1.5;
// Caps the edges made for one long segment: past 384 pixels (256 * 1.5) the pieces get longer
// instead of more numerous.
constexpr int kMaxPieces = 256;

// The cast to a signed type comes before the division by 2^24, so 0x00800000 gives 0.5 and
// 0xFF800000 gives -0.5, a point off the canvas.
double fixed_8_24(const std::uint8_t* p) { return static_cast<std::int32_t>(be32(p)) / 16777216.0; }

// Straight edges of one closed outline, in pixels.
std::vector<std::pair<Point, Point>> flatten(const Subpath& path) {
    std::vector<std::pair<Point, Point>> edges;
    const std::size_t n = path.knots.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Knot& a = path.knots[i];
        // The modulo joins the last knot to the first; cover_row needs a closed outline for its
        // winding to return to zero.
        const Knot& b = path.knots[(i + 1) % n];
        const Point p[4] = {a.anchor, a.after, b.before, b.anchor};
        // The control polygon is at least as long as the curve, so the estimate errs towards more
        // pieces. A length of 6 gives 4 pieces; a length of 0 is raised to 1.
        double len = 0.0;
        for (int k = 0; k < 3; ++k) len += std::hypot(p[k + 1].x - p[k].x, p[k + 1].y - p[k].y);
        const int pieces = std::clamp(static_cast<int>(std::ceil(len / kPieceLength)), 1, kMaxPieces);
        Point prev = p[0];
        for (int s = 1; s <= pieces; ++s) {
            const double t = static_cast<double>(s) / pieces;
            const double u = 1.0 - t;
            // Cubic Bézier in Bernstein form. At s == pieces, t is exactly 1 and u is 0, so the
            // last point equals the anchor the next segment starts from and no gap opens.
            const Point q{u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x + t * t * t * p[3].x,
                          u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y + t * t * t * p[3].y};
            edges.emplace_back(prev, q);
            prev = q;
        }
    }
    return edges;
}

// Coverage (0..1) of one outline over canvas row y, non-zero winding, with
// four sample rows and exact horizontal coverage.
void cover_row(const std::vector<std::pair<Point, Point>>& edges, std::uint32_t y, std::vector<float>& row,
               std::vector<std::pair<double, int>>& crossings) {
    std::fill(row.begin(), row.end(), 0.0f);
    const double width = static_cast<double>(row.size());
    for (int k = 0; k < kSubRows; ++k) {
        const double sy = y + (k + 0.5) / kSubRows;
        crossings.clear();
        for (const auto& [a, b] : edges) {
            // Half-open in y: where two edges meet exactly on the sample row, the shared end is
            // not counted twice. Horizontal edges fail both tests, so the division below has no
            // zero divisor.
            if ((a.y <= sy && sy < b.y) || (b.y <= sy && sy < a.y)) {
                const double x = a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y);
                crossings.emplace_back(x, a.y < b.y ? 1 : -1);
            }
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (std::size_t c = 0; c + 1 < crossings.size(); ++c) {
            winding += crossings[c].second;
            if (winding == 0) continue;
            // Clamping keeps the part of a span that lies on the canvas. A span from 2.25 to 4.5
            // adds 0.75, 1 and 0.5 of a quarter to pixels 2, 3 and 4.
            const double x0 = std::clamp(crossings[c].first, 0.0, width);
            const double x1 = std::clamp(crossings[c + 1].first, 0.0, width);
            if (x1 <= x0) continue;
            const auto i0 = static_cast<std::size_t>(x0);
            const auto i1 = static_cast<std::size_t>(x1);
            const float w = 1.0f / kSubRows;
            if (i0 == i1) {
                row[std::min(i0, row.size() - 1)] += static_cast<float>(x1 - x0) * w;
                continue;
            }
            row[i0] += static_cast<float>(static_cast<double>(i0 + 1) - x0) * w;
            for (std::size_t i = i0 + 1; i < i1; ++i) row[i] += w;
            // A span that ends at the right border has i1 == row.size(), for which there is no
            // pixel.
            if (i1 < row.size()) row[i1] += static_cast<float>(x1 - static_cast<double>(i1)) * w;
        }
    }
}

}  // namespace

std::optional<PixelBytes> rasterize_vector_mask(std::span<const std::uint8_t> block,
                                                               std::uint32_t width, std::uint32_t height) {
    if (block.size() < 8 || width == 0 || height == 0) return std::nullopt;
    const std::uint32_t flags = be32(block.data() + 4);
    if (flags & 4u) return std::nullopt;  // switched off
    const bool invert = flags & 1u;

    bool starts_full = false;
    std::vector<Subpath> paths;
    // An incomplete record at the end of the block is left unread.
    for (std::size_t at = 8; at + kRecord <= block.size(); at += kRecord) {
        const std::uint8_t* r = block.data() + at;
        switch (be16(r)) {
            // Both selectors open a subpath and are treated alike, since flatten closes every
            // outline.
            case 0:
            case 3:
                paths.push_back({static_cast<std::int16_t>(be16(r + 4)), {}});
                break;
            case 1:
            case 2:
            case 4:
            case 5:
                // A knot with no subpath opened before it has nowhere to go and is dropped.
                if (paths.empty()) break;
                // Each point is stored as y, then x, as a fraction of the canvas; hence x comes
                // from the higher offset. An x of 0.5 on a 200-pixel width is 100.
                paths.back().knots.push_back({{fixed_8_24(r + 6) * width, fixed_8_24(r + 2) * height},
                                              {fixed_8_24(r + 14) * width, fixed_8_24(r + 10) * height},
                                              {fixed_8_24(r + 22) * width, fixed_8_24(r + 18) * height}});
                break;
            case 8:
                starts_full = be16(r + 2) != 0;
                break;
            default:
                break;
        }
    }

    // Components merged into the one before them form one group.
    struct Group {
        std::int16_t operation = kCombine;
        std::vector<std::vector<std::pair<Point, Point>>> outlines;
    };
    std::vector<Group> groups;
    for (const auto& p : paths) {
        // Such subpaths add no outline but still count in `paths`, so a block with nothing else
        // gives an empty mask rather than none.
        if (p.knots.size() < 2) continue;
        if (p.operation != kMerged || groups.empty())
            groups.push_back({p.operation == kMerged ? std::int16_t{kCombine} : p.operation, {}});
        groups.back().outlines.push_back(flatten(p));
    }
    if (groups.empty() && !starts_full && !invert && paths.empty()) return std::nullopt;

    PixelBytes out(static_cast<std::size_t>(width) * height, 0);
    std::vector<float> mask(width), group(width), one(width);
    std::vector<std::pair<double, int>> crossings;
    for (std::uint32_t y = 0; y < height; ++y) {
        // The stored initial fill counts only without groups; otherwise the first group's
        // operation decides what the row starts from.
        std::fill(mask.begin(), mask.end(), starts_full && groups.empty() ? 1.0f : 0.0f);
        bool first = true;
        for (const auto& g : groups) {
            std::fill(group.begin(), group.end(), 0.0f);
            for (const auto& outline : g.outlines) {
                cover_row(outline, y, one, crossings);
                for (std::uint32_t x = 0; x < width; ++x) {
                    // Rounding may lift the sum of four quarters above 1. The union then treats
                    // coverages as independent: 0.5 with 0.5 gives 0.75.
                    const float c = std::min(one[x], 1.0f);
                    group[x] = group[x] + c - group[x] * c;
                }
            }
            // Subtracting or intersecting first cuts into a full canvas.
            if (first && (g.operation == kSubtract || g.operation == kIntersect))
                for (auto& m : mask) m = 1.0f - m;
            for (std::uint32_t x = 0; x < width; ++x) {
                const float m = mask[x], c = group[x];
                // With m and c both 0.5: exclude gives 0.5, subtract 0, intersect 0.25 and combine
                // 0.75. Unknown operation codes are combined.
                switch (g.operation) {
                    case kExclude: mask[x] = m + c - 2.0f * m * c; break;
                    case kSubtract: mask[x] = std::max(0.0f, m - c); break;
                    case kIntersect: mask[x] = m * c; break;
                    default: mask[x] = m + c - m * c; break;
                }
            }
            first = false;
        }
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * width;
        for (std::uint32_t x = 0; x < width; ++x) {
            float m = std::clamp(mask[x], 0.0f, 1.0f);
            if (invert) m = 1.0f - m;
            dst[x] = static_cast<std::uint8_t>(std::lround(m * 255.0f));
        }
    }
    return out;
}

}  // namespace mesk::psd
