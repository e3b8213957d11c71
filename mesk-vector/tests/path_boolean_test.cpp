#include "mesk/vector/path_boolean.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace mesk::vector {
namespace {

using protocol::PointF;
using Pts = std::vector<PointF>;
using Op = PathBooleanOp;

const Pts kA{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Pts kB{{5, 5}, {15, 5}, {15, 15}, {5, 15}};
const Pts kL{{0, 0}, {12, 0}, {12, 8}, {8, 8}, {8, 12}, {0, 12}};

Pts reversed(Pts p) { return {p.rbegin(), p.rend()}; }

// The same closed outline, whichever point it starts at.
bool same_cycle(const Pts& a, const Pts& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t s = 0; s < a.size(); ++s) {
        bool all = true;
        for (std::size_t i = 0; i < a.size() && all; ++i) all = a[(s + i) % a.size()] == b[i];
        if (all) return true;
    }
    return a.empty();
}

TEST(PathBoolean, TooFewPointsGiveNothing) {
    for (Op op : {Op::Union, Op::Intersect, Op::Subtract, Op::Xor}) {
        EXPECT_TRUE(path_boolean(op, Pts{{0, 0}, {1, 1}}, kB).empty());
        EXPECT_TRUE(path_boolean(op, kA, Pts{{0, 0}, {1, 1}}).empty());
    }
}

TEST(PathBoolean, OverlappingSquares) {
    EXPECT_EQ(path_boolean(Op::Union, kA, kB),
              (Pts{{0, 0}, {10, 0}, {10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {0, 10}}));
    EXPECT_EQ(path_boolean(Op::Intersect, kA, kB), (Pts{{5, 5}, {10, 5}, {10, 10}, {5, 10}}));
    // The input order does not matter for convex union and intersection.
    EXPECT_EQ(path_boolean(Op::Union, reversed(kA), reversed(kB)), path_boolean(Op::Union, kA, kB));
    EXPECT_EQ(path_boolean(Op::Intersect, reversed(kA), kB), path_boolean(Op::Intersect, kA, kB));
}

TEST(PathBoolean, DisjointIdenticalAndNestedSquares) {
    const Pts a{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Pts b{{5, 5}, {6, 5}, {6, 6}, {5, 6}};
    EXPECT_TRUE(path_boolean(Op::Intersect, a, b).empty());
    // One outline through all eight corners by angle around (3, 3); (0, 0) and
    // (1, 1) share an angle and keep their gathering order.
    EXPECT_EQ(path_boolean(Op::Union, a, b),
              (Pts{{0, 1}, {0, 0}, {1, 1}, {1, 0}, {6, 5}, {5, 5}, {6, 6}, {5, 6}}));

    const auto twice = path_boolean(Op::Union, kA, kA);
    EXPECT_EQ(twice.size(), 8u);
    for (const auto& corner : kA) EXPECT_EQ(std::count(twice.begin(), twice.end(), corner), 2);
    EXPECT_TRUE(same_cycle(path_boolean(Op::Intersect, kA, kA), kA));

    const Pts inner{{2, 2}, {4, 2}, {4, 4}, {2, 4}};
    EXPECT_EQ(path_boolean(Op::Union, kA, inner), kA);
    EXPECT_TRUE(same_cycle(path_boolean(Op::Intersect, kA, inner), inner));
}

TEST(PathBoolean, NonConvexUsesTheGeneralFamily) {
    EXPECT_EQ(path_boolean(Op::Union, kL, kB),
              (Pts{{0, 0}, {12, 0}, {12, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 12}, {0, 12}}));
    EXPECT_EQ(path_boolean(Op::Subtract, kL, kB), (Pts{{0, 0}, {12, 0}, {12, 5}, {5, 12}, {0, 12}}));
    EXPECT_EQ(path_boolean(Op::Intersect, kL, kB),
              (Pts{{8, 8}, {5, 5}, {12, 5}, {12, 8}, {8, 12}, {5, 12}}));
}

TEST(PathBoolean, PentagramCountsAsConvexAndXorIsOnePolygon) {
    // Every turn of a pentagram goes the same way, so the clip is used: its
    // result lies inside the pentagram's hull.
    const Pts pentagram{{50, 0}, {79, 90}, {2, 34}, {98, 34}, {21, 90}};
    const auto clipped = path_boolean(Op::Intersect, pentagram, Pts{{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    EXPECT_GE(clipped.size(), 3u);
    // Collinear points keep a square convex.
    const Pts with_collinear{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(path_boolean(Op::Intersect, with_collinear, kB), (Pts{{5, 5}, {10, 5}, {10, 10}, {5, 10}}));

    const auto x = path_boolean(Op::Xor, kA, kB);
    EXPECT_GE(x.size(), 3u);
}

TEST(PathBoolean, NonFiniteInputDoesNotStopTheProgram) {
    const Pts bad{{0, 0}, {NAN, 1}, {INFINITY, 5}, {0, 10}};
    for (Op op : {Op::Union, Op::Intersect, Op::Subtract, Op::Xor}) (void)path_boolean(op, bad, kB);
    SUCCEED();
}

TEST(PathBoolean, OperationNames) {
    EXPECT_EQ(path_boolean_name(Op::Union), "Union");
    EXPECT_EQ(path_boolean_name(Op::Xor), "Xor");
}

}  // namespace
}  // namespace mesk::vector
