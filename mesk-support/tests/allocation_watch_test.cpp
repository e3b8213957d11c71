// The watch the decoder tests rely on sees every allocation, also those asked
// for without an exception (a reader's std::nothrow buffer, the temporary
// buffer of std::stable_sort), and frees them as it made them.
#include "allocation_watch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// Keeps the compiler from leaving out an allocation nothing reads.
void escape(void* p) { asm volatile("" : : "r"(p) : "memory"); }

}  // namespace

TEST(AllocationWatch, SeesAllocationsThatDoNotThrow) {
    constexpr std::size_t kSize = 3u << 20;
    mesk::allocation_watch::start();
    auto* one = new (std::nothrow) std::uint8_t[kSize];
    escape(one);
    mesk::allocation_watch::stop();
    ASSERT_NE(one, nullptr);
    EXPECT_GE(mesk::allocation_watch::largest(), kSize);
    delete[] one;

    struct Big {
        std::uint8_t bytes[kSize];
    };
    mesk::allocation_watch::start();
    auto* two = new (std::nothrow) Big;
    escape(two);
    mesk::allocation_watch::stop();
    ASSERT_NE(two, nullptr);
    EXPECT_GE(mesk::allocation_watch::largest(), kSize);
    delete two;

    // std::stable_sort takes its buffer with the nothrow form and gives it
    // back with a sized delete.
    std::vector<std::uint64_t> values(1 << 16);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = (i * 2654435761u) % 1000;
    mesk::allocation_watch::start();
    std::stable_sort(values.begin(), values.end());
    mesk::allocation_watch::stop();
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GE(mesk::allocation_watch::largest(), values.size() * sizeof(std::uint64_t) / 2);
}
