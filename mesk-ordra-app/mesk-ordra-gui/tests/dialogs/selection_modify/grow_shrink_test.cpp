// Select > Modify > Grow and Shrink on a selection with a soft edge, from the
// menu: the edge moves by the given number of pixels keeping its fall-off,
// with no partly selected ring left inside, and Undo and Redo take the step
// back and forth whole.
#include "dispatch_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

constexpr int W = 64, H = 48;

std::vector<std::uint8_t> soft_disc() {
    std::vector<std::uint8_t> m(std::size_t{W} * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double t = (14.0 - std::hypot(x - 30, y - 22)) / 10.0 + 0.5;
            m[std::size_t(y) * W + x] = static_cast<std::uint8_t>(std::lround(255 * std::clamp(t, 0.0, 1.0)));
        }
    return m;
}

// Every pixel takes the largest (grow) or smallest (shrink) value within n
// four-neighbour steps; for shrink the outside of the image counts as 0.
std::vector<std::uint8_t> moved_edge(const std::vector<std::uint8_t>& m, int n, bool grow) {
    std::vector<std::uint8_t> out(m.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int v = m[std::size_t(y) * W + x];
            for (int dy = -n; dy <= n; ++dy)
                for (int dx = -(n - std::abs(dy)); dx <= n - std::abs(dy); ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    const bool inside = sx >= 0 && sy >= 0 && sx < W && sy < H;
                    if (!inside && grow) continue;
                    const int u = inside ? m[std::size_t(sy) * W + sx] : 0;
                    v = grow ? std::max(v, u) : std::min(v, u);
                }
            out[std::size_t(y) * W + x] = static_cast<std::uint8_t>(v);
        }
    return out;
}

}  // namespace

TEST(SelectionModifySoftEdge, GrowAndShrinkFromTheMenuMoveTheEdgeAndUndoRedoTakeItBackAndForth) {
    const struct {
        MenuAction action;
        int steps;
        bool grow;
    } cases[] = {{MenuAction(MenuAction::Kind::Grow), 4, true}, {MenuAction(MenuAction::Kind::Shrink), 3, false}};
    for (const auto& c : cases) {
        App app = app_with_canvas(W, H);
        const std::vector<std::uint8_t> before = soft_disc();
        app.active_tab().engine.set_selection_mask(before);
        const auto mask = [&app] {
            return app.active_tab().engine.document.selection_mask.value_or(std::vector<std::uint8_t>{});
        };

        app.update(msg::MenuCommand{c.action});
        ASSERT_TRUE(app.open_dialog.is_open()) << c.steps;
        app.update(msg::SetSelectionModifyAmount{static_cast<float>(c.steps)});
        app.update(msg::ApplySelectionModify{});
        EXPECT_FALSE(app.open_dialog.is_open());
        const std::vector<std::uint8_t> after = moved_edge(before, c.steps, c.grow);
        EXPECT_EQ(mask(), after) << (c.grow ? "grow" : "shrink");
        // Along the centre row the selection falls steadily from full to none.
        const auto got = mask();
        for (int x = 30; x + 1 < W; ++x) EXPECT_GE(got[22 * W + x], got[22 * W + x + 1]) << x;
        EXPECT_TRUE(app.active_tab().engine.document.selection_active);

        app.update(msg::Undo{});
        EXPECT_EQ(mask(), before);
        app.update(msg::Redo{});
        EXPECT_EQ(mask(), after);
    }
}
