// The rectangle drag of the selection and crop tools.
#include "selection/selection_drag.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace mesk::ordra_gui;

TEST(SelectionDrag, BeginClampsAndUpdateSpansPressAndPointer) {
    SelectionDrag drag;
    drag.update(5, 5);  // no press yet
    EXPECT_FALSE(drag.rect);

    drag.begin(150, -20, 100, 80);
    EXPECT_TRUE(drag.dragging);
    EXPECT_TRUE(drag.visible);
    EXPECT_EQ(drag.start, (std::pair{100.0f, 0.0f}));
    EXPECT_EQ(drag.rect, (SelectionRect{100, 0, 0, 0}));

    // Up and left of the press: the corner is the pointer, the size positive.
    drag.begin(60, 50, 100, 80);
    drag.update(20, 10);
    EXPECT_EQ(drag.rect, (SelectionRect{20, 10, 40, 40}));
    // Leaving the canvas clamps to its edges.
    drag.update(500, 500);
    EXPECT_EQ(drag.rect, (SelectionRect{60, 50, 40, 30}));
    drag.update(-1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(drag.rect, (SelectionRect{0, 0, 60, 50}));
}

TEST(SelectionDrag, WithoutACanvasThePointerIsTakenAsItIs) {
    SelectionDrag drag;
    drag.start = std::pair{10.0f, 10.0f};
    drag.update(-5, 30);
    EXPECT_EQ(drag.rect, (SelectionRect{-5, 10, 15, 20}));
}
