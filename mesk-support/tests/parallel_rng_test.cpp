/*
 * Checks that parallel work runs completely and that random sequences can be repeated. The
 * parallel tests count hits per index in atomics, since tasks may run on different threads. Serial
 * mode and the test seed are global switches, so the tests that set them also put them back.
 */
#include "mesk/support/parallel.hpp"
#include "mesk/support/rng.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(Parallel, EveryIndexRunsExactlyOnce) {
    // The length is a prime, so no even split into larger chunks exists and the last one is a
    // short remainder.
    std::vector<std::atomic<int>> hits(10007);
    mesk::parallel::parallel_for(0, hits.size(), [&](std::size_t b, std::size_t e) {
        for (auto i = b; i < e; ++i) hits[i]++;
    }, 64);
    for (auto& h : hits) ASSERT_EQ(h.load(), 1);
    mesk::parallel::parallel_for(5, 5, [&](std::size_t, std::size_t) { FAIL(); });
}

TEST(Parallel, TaskGroupWaitsForTasksTheirTasksAdd) {
    std::vector<std::atomic<int>> hits(64);
    {
        mesk::parallel::TaskGroup group;
        // Outer tasks add inner ones to the same group while wait may already be running, so wait
        // must cover both layers. Indices are captured by value because the loops move on before
        // the tasks run.
        for (std::size_t i = 0; i < 8; ++i)
            group.run([&, i] {
                for (std::size_t k = 0; k < 8; ++k) group.run([&, i, k] { hits[i * 8 + k]++; });
            });
        group.wait();
        for (auto& h : hits) ASSERT_EQ(h.load(), 1);
        // The group is used again after a wait. An exception inside a task is held and comes out
        // of the next wait.
        group.run([] { throw std::runtime_error("task failed"); });
        EXPECT_THROW(group.wait(), std::runtime_error);
    }
    // Serial, the tasks run in place, in the order they are handed over.
    const bool was = mesk::parallel::set_serial(true);
    std::vector<int> order;
    mesk::parallel::TaskGroup group;
    group.run([&] {
        order.push_back(1);
        group.run([&] { order.push_back(2); });
        order.push_back(3);
    });
    // There is no wait before this check: in serial mode run returns after the task is done, so
    // the nested 2 falls between 1 and 3.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    mesk::parallel::set_serial(was);
}

TEST(Rng, TestSeedMakesSequencesRepeatableAcrossThreads) {
    mesk::rng::set_test_seed(1234);
    std::vector<std::uint64_t> a;
    for (int i = 0; i < 8; ++i) a.push_back(mesk::rng::thread_rng().next_u64());
    // Setting the same seed again restarts this thread's sequence, and a new thread below starts
    // from the same point.
    mesk::rng::set_test_seed(1234);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(mesk::rng::thread_rng().next_u64(), a[i]);
    std::vector<std::uint64_t> b;
    std::thread([&] {
        for (int i = 0; i < 8; ++i) b.push_back(mesk::rng::thread_rng().next_u64());
    }).join();
    EXPECT_EQ(a, b);
    mesk::rng::clear_test_seed();
}

TEST(Rng, RangesStayInBoundsAndAreRoughlyUniform) {
    mesk::rng::Rng r(7);
    int buckets[10] = {};
    for (int i = 0; i < 100000; ++i) {
        float f = r.next_f32();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        // The bounds are asserted first because a value of 1.0 would index bucket 10, past the
        // array.
        buckets[static_cast<int>(f * 10)]++;
        auto v = r.range_i64(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
    }
    // With 100000 draws each bucket expects 10000 with a standard deviation near 95, so 500 leaves
    // a wide margin.
    for (int b : buckets) EXPECT_NEAR(b, 10000, 500);
    // An inverted or empty range gives its lower bound.
    EXPECT_EQ(r.range_i64(5, 4), 5);
    EXPECT_EQ(r.range_f32(2.0f, 2.0f), 2.0f);
}

TEST(Rng, SplitMix64KnownValues) {
    mesk::rng::SplitMix64 s(0);
    EXPECT_EQ(s.next(), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(s.next(), 0x6E789E6AA1B965F4ULL);
}
