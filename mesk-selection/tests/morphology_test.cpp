#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "mesk/selection/morphology.hpp"
#include "reference.hpp"

using namespace mesk::selection;

namespace {

SelectionMask single(std::uint32_t w, std::uint32_t h, std::uint32_t x, std::uint32_t y, std::uint8_t v) {
    SelectionMask m(std::size_t{w} * h, 0);
    m[std::size_t{y} * w + x] = v;
    return m;
}

}  // namespace

TEST(Morphology, GrowShrinkAndBorderBasics) {
    // A partly selected pixel spreads its own value.
    SelectionMask m = single(5, 5, 2, 2, 100);
    expand_mask(m, 5, 5, 1);
    EXPECT_EQ(m, (SelectionMask{0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 100, 100, 100, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0}));

    SelectionMask full(4 * 3, 255);
    contract_mask(full, 4, 3, 1);  // the edge counts as unselected
    EXPECT_EQ(full, (SelectionMask{0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0}));

    SelectionMask line(5 * 5, 0);
    for (int x = 0; x < 5; ++x) line[2 * 5 + x] = 255;
    contract_mask(line, 5, 5, 1);
    EXPECT_EQ(line, SelectionMask(25, 0));

    SelectionMask b(4 * 4, 255);
    border_mask(b, 4, 4, 1);
    EXPECT_EQ(b, (SelectionMask{255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255}));

    std::mt19937 rng(3);
    const SelectionMask before = ref::random_mask(rng, 6, 6, 40);
    for (auto op : {expand_mask, contract_mask, border_mask}) {
        SelectionMask same = before;
        op(same, 6, 6, 0);
        EXPECT_EQ(same, before);
    }
}

namespace {

// A disc of radius r whose edge falls off evenly over `soft` pixels either
// side of it, as a feathered selection does.
SelectionMask soft_disc(int w, int h, int cx, int cy, double r, double soft) {
    SelectionMask m(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double t = (r - std::hypot(x - cx, y - cy)) / (2 * soft) + 0.5;
            m[static_cast<std::size_t>(y) * w + x] =
                static_cast<std::uint8_t>(std::lround(255 * std::clamp(t, 0.0, 1.0)));
        }
    return m;
}

}  // namespace

// Grow and shrink move a soft edge by n pixels and keep its fall-off, so no
// partly selected ring is left inside the grown selection and the shrunk one
// ends as softly as it began; Border keeps what Shrink takes away. Along the
// row through the centre the new edge is the old one moved by n.
TEST(Morphology, GrowShrinkAndBorderMoveASoftEdgeKeepingItsFallOff) {
    constexpr int w = 96, h = 80, cx = 48, cy = 40;
    const SelectionMask disc = soft_disc(w, h, cx, cy, 22.0, 6.0);
    const auto at = [&](const SelectionMask& m, int x) { return x < w ? int{m[cy * w + x]} : 0; };
    const struct {
        const char* what;
        void (*op)(SelectionMask&, std::uint32_t, std::uint32_t, std::uint32_t);
        int n;
        int (*expected)(int before, int moved_out, int moved_in);  // from the old row at x, x - n and x + n
    } cases[] = {
        {"grow 3", expand_mask, 3, [](int, int out, int) { return out; }},
        {"grow 10", expand_mask, 10, [](int, int out, int) { return out; }},
        {"shrink 4", contract_mask, 4, [](int, int, int in) { return in; }},
        {"shrink 15", contract_mask, 15, [](int, int, int in) { return in; }},
        {"border 5", border_mask, 5, [](int before, int, int in) { return before - in; }},
        {"border 20", border_mask, 20, [](int before, int, int in) { return before - in; }},
    };
    for (const auto& c : cases) {
        SelectionMask m = disc;
        c.op(m, w, h, c.n);
        for (int x = cx + c.n; x < w - c.n; ++x)
            EXPECT_EQ(at(m, x), c.expected(at(disc, x), at(disc, x - c.n), at(disc, x + c.n))) << c.what << " at " << x;
        // Every pixel agrees with the step-by-step form.
        const SelectionMask want = c.op == expand_mask     ? ref::expand(disc, w, h, c.n)
                                   : c.op == contract_mask ? ref::contract(disc, w, h, c.n)
                                                           : ref::border(disc, w, h, c.n);
        EXPECT_EQ(m, want) << c.what;
    }
    // Grown and filled, the selection rises steadily to full from its edge inward.
    SelectionMask grown = disc;
    expand_mask(grown, w, h, 6);
    for (int x = cx; x + 1 < w; ++x) EXPECT_GE(at(grown, x), at(grown, x + 1)) << x;
}

TEST(Morphology, SmoothAveragesWithReplicatedEdges) {
    SelectionMask m = single(5, 5, 2, 2, 255);
    smooth_mask(m, 5, 5, 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(m[y * 5 + x], (x >= 1 && x <= 3 && y >= 1 && y <= 3) ? 28 : 0) << x << "," << y;

    // A corner pixel is replicated: at the corner itself it counts four times.
    SelectionMask c = single(4, 4, 0, 0, 255);
    smooth_mask(c, 4, 4, 1);
    EXPECT_EQ(c[0], 4 * 255 / 9);
    EXPECT_EQ(c[1], 2 * 255 / 9);
    EXPECT_EQ(c[5], 255 / 9);

    SelectionMask same = c;
    smooth_mask(same, 4, 4, 0);
    EXPECT_EQ(same, c);
    smooth_mask(same, 4, 4, -2);
    EXPECT_EQ(same, c);
}

TEST(Morphology, MatchesStepByStepFormsOnRandomMasks) {
    std::mt19937 rng(1234);
    const int sizes[][2] = {{1, 1}, {1, 7}, {9, 1}, {7, 5}, {13, 11}, {24, 17}, {70, 6}};
    for (const auto& sz : sizes) {
        const int w = sz[0], h = sz[1];
        for (int density : {3, 30, 85}) {
            const SelectionMask m = ref::random_mask(rng, w, h, density);
            for (int n : {1, 2, 3, 7, 40}) {
                SelectionMask a = m;
                expand_mask(a, w, h, n);
                EXPECT_EQ(a, ref::expand(m, w, h, n)) << w << "x" << h << " grow " << n;
                SelectionMask b = m;
                contract_mask(b, w, h, n);
                EXPECT_EQ(b, ref::contract(m, w, h, n)) << w << "x" << h << " shrink " << n;
                SelectionMask c = m;
                border_mask(c, w, h, n);
                EXPECT_EQ(c, ref::border(m, w, h, n)) << w << "x" << h << " border " << n;
            }
            // A selection of only 0 and 255 grows, shrinks and borders as it always did.
            SelectionMask hard = m;
            for (auto& v : hard) v = v ? 255 : 0;
            for (int n : {1, 2, 5, 40, 200}) {
                SelectionMask a = hard;
                expand_mask(a, w, h, n);
                EXPECT_EQ(a, ref::binary_expand(hard, w, h, n)) << w << "x" << h << " hard grow " << n;
                SelectionMask b = hard;
                contract_mask(b, w, h, n);
                const SelectionMask shrunk = ref::binary_contract(hard, w, h, n);
                EXPECT_EQ(b, shrunk) << w << "x" << h << " hard shrink " << n;
                SelectionMask c = hard;
                border_mask(c, w, h, n);
                for (std::size_t i = 0; i < c.size(); ++i)
                    EXPECT_EQ(c[i], hard[i] && !shrunk[i] ? 255 : 0)
                        << w << "x" << h << " hard border " << n << " at " << i;
            }
            for (int r : {1, 2, 5, 30}) {
                SelectionMask s = m;
                smooth_mask(s, w, h, r);
                EXPECT_EQ(s, ref::smooth(m, w, h, r)) << w << "x" << h << " smooth " << r;
            }
        }
    }
}

// The 3 x 3 average (a new selection's anti-aliasing) over rows long enough
// for the wide loops, soft values and hard edges alike, all the way to the
// image's edges.
TEST(Morphology, SmoothByOneMatchesTheStepByStepFormOnWideMasks) {
    std::mt19937 rng(4321);
    const int sizes[][2] = {{67, 5}, {130, 40}, {257, 3}, {2, 90}};
    for (const auto& sz : sizes) {
        const int w = sz[0], h = sz[1];
        for (int density : {5, 50, 95}) {
            SelectionMask m = ref::random_mask(rng, w, h, density);
            for (int i = 0; i < w * h; i += 7) m[i] = m[i] ? 255 : 0;
            SelectionMask s = m;
            smooth_mask(s, w, h, 1);
            EXPECT_EQ(s, ref::smooth(m, w, h, 1)) << w << "x" << h << " density " << density;
        }
    }
    SelectionMask full(300 * 20, 255);
    smooth_mask(full, 300, 20, 1);
    EXPECT_EQ(full, SelectionMask(300 * 20, 255));
}

// A small selection in a large image is averaged over its own neighbourhood:
// near every edge and corner of the image, and far from them, the result is
// that of the whole image.
TEST(Morphology, SmoothOfASmallSelectionMatchesTheWholeImage) {
    std::mt19937 rng(77);
    constexpr int w = 40, h = 30;
    const int spots[][2] = {{18, 12}, {0, 0}, {36, 0}, {0, 26}, {36, 26}, {2, 14}, {19, 27}};
    for (const auto& at : spots) {
        const SelectionMask blob = ref::random_mask(rng, 4, 3, 60);
        SelectionMask m(w * h, 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) m[(at[1] + y) * w + at[0] + x] = blob[y * 4 + x];
        for (int r : {1, 3, 9, 50}) {
            SelectionMask s = m;
            smooth_mask(s, w, h, r);
            EXPECT_EQ(s, ref::smooth(m, w, h, r)) << at[0] << "," << at[1] << " smooth " << r;
        }
    }
    SelectionMask none(w * h, 0);
    smooth_mask(none, w, h, 4);
    EXPECT_EQ(none, SelectionMask(w * h, 0));
}

TEST(Morphology, HugeStepCountsFinish) {
    SelectionMask m = single(6, 4, 1, 1, 255);
    expand_mask(m, 6, 4, UINT32_MAX);
    EXPECT_EQ(m, SelectionMask(24, 255));
    contract_mask(m, 6, 4, UINT32_MAX);
    EXPECT_EQ(m, SelectionMask(24, 0));
    SelectionMask soft = single(6, 4, 4, 2, 100);
    expand_mask(soft, 6, 4, UINT32_MAX);
    EXPECT_EQ(soft, SelectionMask(24, 100));
    contract_mask(soft, 6, 4, UINT32_MAX);
    EXPECT_EQ(soft, SelectionMask(24, 0));
    SelectionMask s = single(3, 3, 1, 1, 255);
    smooth_mask(s, 3, 3, INT32_MAX);  // the window is the replicated centre column and row
    EXPECT_EQ(s, SelectionMask(9, 0));
}

TEST(Morphology, WrongLengthMasksAreLeftAlone) {
    const SelectionMask m(10, 255);
    for (auto op : {expand_mask, contract_mask, border_mask}) {
        SelectionMask same = m;
        op(same, 4, 4, 2);
        EXPECT_EQ(same, m);
    }
    SelectionMask s = m;
    smooth_mask(s, 4, 4, 1);
    EXPECT_EQ(s, m);
}
