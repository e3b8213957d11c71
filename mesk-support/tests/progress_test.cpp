#include "mesk/support/progress.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace progress = mesk::progress;

TEST(Progress, StagesMapReportsIntoTheirPartOfTheWhole) {
    progress::Control control;
    EXPECT_FALSE(progress::stop_requested());
    progress::report(5, 10);  // nothing watched: nothing happens
    {
        progress::Scope scope(control);
        {
            progress::Stage read(0.0, 0.25);
            progress::report(1, 2);
        }
        EXPECT_DOUBLE_EQ(control.fraction(), 0.125);
        {
            progress::Stage decode(0.25, 1.0);
            {
                progress::Stage inner(0.5, 1.0);  // the second half of the decode
                progress::report(0, 4);
            }
            EXPECT_DOUBLE_EQ(control.fraction(), 0.625);
            progress::report(3, 0);  // an empty total says nothing
            progress::report(9, 4);  // past the end is the end
        }
        EXPECT_DOUBLE_EQ(control.fraction(), 1.0);
        // It never goes back.
        progress::report(0, 1);
        EXPECT_DOUBLE_EQ(control.fraction(), 1.0);
    }
    EXPECT_EQ(progress::here().control, nullptr);
}

TEST(Progress, AStopReachesTheWorkAndItsHelpers) {
    progress::Control control;
    progress::Scope scope(control);
    const progress::Handle handle = progress::here();
    bool seen_on_helper = false;
    control.request_stop();
    std::thread([&] {
        // The helper thread watches nothing of its own; the handle carries it.
        seen_on_helper = !progress::stop_requested() && handle.stop_requested();
    }).join();
    EXPECT_TRUE(seen_on_helper);
    EXPECT_TRUE(progress::stop_requested());
}
