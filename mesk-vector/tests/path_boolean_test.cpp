#include "mesk/vector/path_boolean.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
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

// Whether the result, filled as a free path is (even-odd), covers a point.
bool covers(const Pts& poly, float x, float y) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const PointF a = poly[j], b = poly[i];
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return !poly.empty() && in;
}

// The filled result against what the operation must cover, on a grid of
// points that lie on no edge.
void expect_covers(const Pts& result, const std::function<bool(float, float)>& want, const std::string& what) {
    ASSERT_GE(result.size(), 3u) << what;
    for (float y = -2.5f; y < 20; y += 1.0f)
        for (float x = -2.5f; x < 20; x += 1.0f)
            ASSERT_EQ(covers(result, x, y), want(x, y)) << what << " at " << x << "," << y;
}

bool in_box(float x, float y, float x0, float y0, float x1, float y1) { return x > x0 && x < x1 && y > y0 && y < y1; }

TEST(PathBoolean, OverlappingSquares) {
    EXPECT_TRUE(same_cycle(path_boolean(Op::Union, kA, kB),
                           Pts{{0, 0}, {10, 0}, {10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {0, 10}}));
    EXPECT_TRUE(same_cycle(path_boolean(Op::Intersect, kA, kB), Pts{{10, 5}, {10, 10}, {5, 10}, {5, 5}}));
    EXPECT_TRUE(
        same_cycle(path_boolean(Op::Subtract, kA, kB), Pts{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}));
    // The input order does not matter.
    EXPECT_EQ(path_boolean(Op::Union, reversed(kA), reversed(kB)), path_boolean(Op::Union, kA, kB));
    EXPECT_EQ(path_boolean(Op::Intersect, reversed(kA), kB), path_boolean(Op::Intersect, kA, kB));
    const auto a = [](float x, float y) { return in_box(x, y, 0, 0, 10, 10); };
    const auto b = [](float x, float y) { return in_box(x, y, 5, 5, 15, 15); };
    expect_covers(path_boolean(Op::Xor, kA, kB), [&](float x, float y) { return a(x, y) != b(x, y); }, "xor");
}

TEST(PathBoolean, DisjointIdenticalAndNestedSquares) {
    const Pts a{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Pts b{{5, 5}, {6, 5}, {6, 6}, {5, 6}};
    EXPECT_TRUE(path_boolean(Op::Intersect, a, b).empty());
    // Both pieces, and nothing between them.
    expect_covers(
        path_boolean(Op::Union, a, b),
        [](float x, float y) { return in_box(x, y, 0, 0, 1, 1) || in_box(x, y, 5, 5, 6, 6); }, "apart");
    EXPECT_TRUE(same_cycle(path_boolean(Op::Subtract, a, b), a));

    EXPECT_TRUE(same_cycle(path_boolean(Op::Union, kA, kA), kA));
    EXPECT_TRUE(same_cycle(path_boolean(Op::Intersect, kA, kA), kA));
    EXPECT_TRUE(path_boolean(Op::Subtract, kA, kA).empty());
    EXPECT_TRUE(path_boolean(Op::Xor, kA, kA).empty());

    const Pts inner{{2, 2}, {4, 2}, {4, 4}, {2, 4}};
    EXPECT_TRUE(same_cycle(path_boolean(Op::Union, kA, inner), kA));
    EXPECT_TRUE(same_cycle(path_boolean(Op::Intersect, kA, inner), inner));
    // A hole: the square with the inner one cut out.
    expect_covers(
        path_boolean(Op::Subtract, kA, inner),
        [](float x, float y) { return in_box(x, y, 0, 0, 10, 10) && !in_box(x, y, 2, 2, 4, 4); }, "hole");
    EXPECT_TRUE(path_boolean(Op::Subtract, inner, kA).empty());
}

TEST(PathBoolean, NonConvexOutlines) {
    EXPECT_TRUE(same_cycle(path_boolean(Op::Union, kL, kB),
                           Pts{{0, 0}, {12, 0}, {12, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 12}, {0, 12}}));
    // The corner of the square inside the L is a corner of the notch.
    EXPECT_TRUE(
        same_cycle(path_boolean(Op::Subtract, kL, kB), Pts{{0, 0}, {12, 0}, {12, 5}, {5, 5}, {5, 12}, {0, 12}}));
    EXPECT_TRUE(
        same_cycle(path_boolean(Op::Intersect, kL, kB), Pts{{12, 5}, {12, 8}, {8, 8}, {8, 12}, {5, 12}, {5, 5}}));
    // A U whose arms a bar crosses: the bar minus the U is three pieces.
    const Pts u{{0, 0}, {3, 0}, {3, 10}, {7, 10}, {7, 0}, {10, 0}, {10, 13}, {0, 13}};
    const Pts bar{{-2, 4}, {12, 4}, {12, 6}, {-2, 6}};
    const auto in_u = [](float x, float y) { return in_box(x, y, 0, 0, 10, 13) && !in_box(x, y, 3, -1, 7, 10); };
    const auto in_bar = [](float x, float y) { return in_box(x, y, -2, 4, 12, 6); };
    expect_covers(
        path_boolean(Op::Subtract, bar, u), [&](float x, float y) { return in_bar(x, y) && !in_u(x, y); },
        "bar minus u");
    expect_covers(
        path_boolean(Op::Union, u, bar), [&](float x, float y) { return in_bar(x, y) || in_u(x, y); }, "u and bar");
    expect_covers(
        path_boolean(Op::Intersect, u, bar), [&](float x, float y) { return in_bar(x, y) && in_u(x, y); },
        "u across bar");
}

TEST(PathBoolean, SharedEdgesAndSelfCrossingOutlines) {
    // Squares side by side merge into one rectangle; cut apart again.
    const Pts left{{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    const Pts right{{5, 0}, {10, 0}, {10, 5}, {5, 5}};
    EXPECT_TRUE(same_cycle(path_boolean(Op::Union, left, right), Pts{{0, 0}, {10, 0}, {10, 5}, {0, 5}}));
    EXPECT_TRUE(same_cycle(path_boolean(Op::Subtract, Pts{{0, 0}, {10, 0}, {10, 5}, {0, 5}}, right), left));
    // A pentagram clipped by a square that holds it.
    const Pts pentagram{{50, 0}, {79, 90}, {2, 34}, {98, 34}, {21, 90}};
    EXPECT_GE(path_boolean(Op::Intersect, pentagram, Pts{{0, 0}, {100, 0}, {100, 100}, {0, 100}}).size(), 3u);
    // Collinear points keep their square.
    const Pts with_collinear{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(same_cycle(path_boolean(Op::Intersect, with_collinear, kB), Pts{{10, 5}, {10, 10}, {5, 10}, {5, 5}}));
}

TEST(PathBoolean, NonFiniteInputDoesNotStopTheProgram) {
    const Pts bad{{0, 0}, {NAN, 1}, {INFINITY, 5}, {0, 10}};
    for (Op op : {Op::Union, Op::Intersect, Op::Subtract, Op::Xor}) (void)path_boolean(op, bad, kB);
    SUCCEED();
}

// The loops of an outline joined by cuts come apart whole, whichever loop the
// cut leaves from, and join again; an outline without a cut is its own loop.
TEST(OutlineLoops, CutsThereAndBackSeparateTheLoops) {
    EXPECT_EQ(outline_loops(kL), std::vector<Pts>{kL});
    EXPECT_TRUE(outline_loops(Pts{{0, 0}, {1, 1}}).empty());

    const Pts hole1{{2, 2}, {4, 2}, {4, 4}, {2, 4}};
    const Pts hole2{{6, 6}, {8, 6}, {8, 8}, {6, 8}};
    const Pts with_one = path_boolean(Op::Subtract, kA, hole1);
    // Each hole joined on at its own corner of the square.
    const Pts with_two{{0, 0},   {2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}, {0, 0},   {10, 0},
                       {10, 10}, {8, 8}, {6, 8}, {6, 6}, {8, 6}, {8, 8}, {10, 10}, {0, 10}};
    const Pts apart = path_boolean(Op::Union, Pts{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, Pts{{5, 5}, {6, 5}, {6, 6}, {5, 6}});
    struct Case {
        const char* what;
        Pts outline;
        std::vector<Pts> loops;  // each as a set of corners, either way round
    };
    const Case cases[] = {
        {"one hole", with_one, {kA, hole1}},
        {"two holes", with_two, {kA, hole1, hole2}},
        {"two pieces", apart, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{5, 5}, {6, 5}, {6, 6}, {5, 6}}}},
        // The cut at the end of the list, wrapping round to its start.
        {"cut at the seam",
         Pts{{2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         {kA, reversed(hole1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto loops = outline_loops(c.outline);
        ASSERT_EQ(loops.size(), c.loops.size());
        for (const Pts& want : c.loops) {
            const bool found = std::any_of(loops.begin(), loops.end(), [&](const Pts& got) {
                return same_cycle(got, want) || same_cycle(got, reversed(want));
            });
            EXPECT_TRUE(found) << want.size() << " corners from " << want[0].x << "," << want[0].y;
        }
        // Joined again, either way round, they come apart into the same loops.
        for (const bool turned : {false, true}) {
            std::vector<Pts> given = loops;
            if (turned)
                for (Pts& loop : given) loop = reversed(loop);
            const auto again = outline_loops(joined_loops(given));
            ASSERT_EQ(again.size(), loops.size()) << turned;
            for (const Pts& loop : loops)
                EXPECT_TRUE(std::any_of(again.begin(), again.end(), [&](const Pts& got) {
                    return same_cycle(got, loop) || same_cycle(got, reversed(loop));
                })) << turned;
        }
    }
}

TEST(PathBoolean, OperationNames) {
    EXPECT_EQ(path_boolean_name(Op::Union), "Union");
    EXPECT_EQ(path_boolean_name(Op::Xor), "Xor");
}

}  // namespace
}  // namespace mesk::vector
