#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/layer_id.hpp"

using namespace mesk::protocol;

namespace {

std::vector<Layer> layers_with_ids(std::initializer_list<std::uint64_t> ids) {
    std::vector<Layer> out(ids.size());
    std::size_t i = 0;
    for (auto id : ids) out[i++].id = id;
    return out;
}

}  // namespace

TEST(LayerId, RaisesAboveTheDocumentBeforeTakingAnId) {
    struct Case {
        std::uint64_t counter;
        std::vector<Layer> layers;
        std::uint64_t expected_id;
        std::uint64_t counter_after;
    };
    std::vector<Case> cases;
    cases.push_back({7, {}, 7, 8});                             // no layers: no raise
    cases.push_back({7, layers_with_ids({3, 41, 12}), 42, 43});  // raised to largest + 1
    cases.push_back({100, layers_with_ids({41}), 100, 101});     // already above: unchanged
    cases.push_back({42, layers_with_ids({41}), 42, 43});        // exactly at largest + 1
    for (const auto& c : cases) {
        reset_layer_id_counter_for_tests(c.counter);
        EXPECT_EQ(allocate_layer_id(c.layers), c.expected_id) << "counter " << c.counter;
        EXPECT_EQ(peek_layer_id_counter(), c.counter_after);
    }
}

TEST(LayerId, NeverWrapsAtTheTopOfTheRange) {
    // A document holding the top ids leaves no fresh id for itself: refused, not
    // wrapped to 0, and the counter stays usable for other documents.
    reset_layer_id_counter_for_tests(5);
    EXPECT_EQ(allocate_layer_id(layers_with_ids({UINT64_MAX})), std::nullopt);
    EXPECT_EQ(allocate_layer_id(layers_with_ids({3, UINT64_MAX - 1})), std::nullopt);
    EXPECT_EQ(peek_layer_id_counter(), 5u);
    EXPECT_EQ(allocate_layer_id({}), 5u);

    // The last id below the sentinel is still handed out, once.
    reset_layer_id_counter_for_tests(UINT64_MAX - 1);
    EXPECT_EQ(allocate_layer_id({}), UINT64_MAX - 1);
    EXPECT_EQ(allocate_layer_id({}), std::nullopt);
    EXPECT_EQ(peek_layer_id_counter(), UINT64_MAX);

    // The largest id just below: its successor is the last id handed out.
    reset_layer_id_counter_for_tests(1);
    EXPECT_EQ(allocate_layer_id(layers_with_ids({UINT64_MAX - 2})), UINT64_MAX - 1);
    EXPECT_EQ(allocate_layer_id({}), std::nullopt);
    reset_layer_id_counter_for_tests(1);
}

TEST(LayerId, ConcurrentCallersNeverShareAnId) {
    reset_layer_id_counter_for_tests(1);
    constexpr int kThreads = 8, kEach = 2000;
    std::vector<std::vector<std::uint64_t>> got(kThreads);
    std::vector<std::thread> threads;
    const auto doc = layers_with_ids({500});
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) got[t].push_back(*allocate_layer_id(doc));
        });
    for (auto& th : threads) th.join();
    std::set<std::uint64_t> all;
    for (const auto& v : got) all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(*all.begin(), 501u);
}
