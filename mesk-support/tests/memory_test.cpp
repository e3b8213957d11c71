/*
 * Checks how memory needs are worded, booked and refused. Budget tests work on local objects with
 * made-up room, so their refusal texts can be compared word for word. Account tests use the one
 * account of the process and the real resident size, so they compare bounds and put the old limit
 * back. The last test changes an environment variable and restores it, since later tests in the
 * process would otherwise see it.
 */
#include "mesk/support/memory.hpp"
#include "mesk/support/written_rows.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace mesk::memory {
namespace {

TEST(MemoryBudget, SizesReadAsPeopleWriteThem) {
    // Sizes are divided by powers of 1024 and rounded to a short text: 32000 × 32000 × 4 is
    // 4096000000 bytes, or 3.81 GiB, shown as 3.8 GiB.
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {{100, "100 bytes"}, {12 << 10, "12 KiB"}, {512ULL << 20, "512 MiB"},
                 {32000ULL * 32000 * 4, "3.8 GiB"}, {25274499072ULL / 8, "2.9 GiB"}};
    for (const auto& c : cases) EXPECT_EQ(size_text(c.bytes), c.text) << c.bytes;
}

TEST(MemoryBudget, RefusalNamesThePictureItsSizeTheRoomLeftAndTheWholeBudget) {
    // The first number is the room that is free, the second the whole budget that the message
    // quotes. A refused charge books nothing, which the check of used() confirms.
    Budget budget(25274499072ULL / 8, 8ULL << 30);
    const auto huge = budget.charge_pixels(32000, 32000);
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error(), "32000 × 32000 pixels need 3.8 GiB; 2.9 GiB of the 8.0 GiB memory budget is free");
    EXPECT_EQ(budget.used(), 0u);

    // What was booked before counts in.
    ASSERT_TRUE(budget.charge_layers(10, 8192, 8192));
    // Ten layers have booked 2.5 GiB. Two more need 512 MiB, 3.0 GiB in all, which passes the room
    // of about 2.94 GiB although 512 MiB alone would fit.
    const auto more = budget.charge_layers(2, 8192, 8192);
    ASSERT_FALSE(more);
    EXPECT_EQ(more.error(),
              "2 layers of 8192 × 8192 pixels need 512 MiB more, 3.0 GiB in all; 2.9 GiB of the 8.0 GiB memory "
              "budget is free");
    EXPECT_EQ(budget.used(), 10ULL * 8192 * 8192 * 4);
    // Giving back one layer of 256 MiB lowers the booked sum to 2.25 GiB, so one more picture of
    // that size fits again.
    budget.refund(8192ULL * 8192 * 4);
    EXPECT_TRUE(budget.charge_pixels(8192, 8192));
}

// A need just past the room never reads as equal to it (or as less).
TEST(MemoryBudget, ANeedJustPastTheRoomReadsLargerThanIt) {
    // Digits are added until the two texts differ: 3 GiB plus 40 MiB and plus 20 MiB both read
    // 3.0, so two decimals give 3.04 and 3.02. Where that does not help, as with a single byte
    // over 500 MiB, the need becomes "more than" the room.
    const struct {
        std::uint64_t need, have;
        const char* need_text;
        const char* have_text;
    } cases[] = {
        {32000ULL * 32000 * 4, 25274499072ULL / 8, "3.8 GiB", "2.9 GiB"},
        {(499ULL << 20) + (84 << 10), (499ULL << 20) + (20 << 10), "499.1 MiB", "499.0 MiB"},
        {(3ULL << 30) + (40ULL << 20), (3ULL << 30) + (20ULL << 20), "3.04 GiB", "3.02 GiB"},
        {1500, 1400, "1.5 KiB", "1.4 KiB"},
        {100, 99, "100 bytes", "99 bytes"},
        {(500ULL << 20) + 1, 500ULL << 20, "more than 500 MiB", "500 MiB"},
        {1ULL << 30, (1ULL << 30) - 1024, "more than 1024 MiB", "1024 MiB"},
    };
    for (const auto& c : cases) {
        const auto [need, have] = sizes_apart(c.need, c.have);
        EXPECT_EQ(need, c.need_text) << c.need << " " << c.have;
        EXPECT_EQ(have, c.have_text) << c.need << " " << c.have;
    }

    // A layer refused for 64 KiB past what is left.
    Budget budget((499ULL << 20) + (20 << 10), 7ULL << 30);
    // This leaves 20 KiB of room. A further 64 KiB makes 499.0625 MiB, shown as 499.1, against
    // 499.0195 MiB, shown as 499.0.
    ASSERT_TRUE(budget.charge(499ULL << 20, "the first layers"));
    const auto refused = budget.charge(64 << 10, "The pixels of layer 'Background' of 4096 × 4096");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "The pixels of layer 'Background' of 4096 × 4096 need 64 KiB more, 499.1 MiB in all; 499.0 MiB of the "
              "7.0 GiB memory budget is free");
    // No size is passed here, so the text can give just lower bounds: more than the 20 KiB left,
    // and more than the 499 MiB of room in all.
    EXPECT_EQ(budget.refusal_over("The masks of layer 'M'"),
              "The masks of layer 'M' need more than 20 KiB more, more than 499 MiB in all; 499 MiB of the 7.0 GiB "
              "memory budget is free");
}

TEST(MemoryBudget, SizesBeyondSixtyFourBitsAreRefusedNotWrapped) {
    Budget budget(1ULL << 40);
    // The true need is 2^82 bytes, which wraps to 0 in 64 bits; the next one wraps to 4. Either
    // would fit the budget if the product were taken as it stands.
    EXPECT_FALSE(budget.charge_layers(1ULL << 40, 1ULL << 20, 1ULL << 20));
    EXPECT_FALSE(budget.charge_pixels(~0ULL, ~0ULL, 4));
    EXPECT_EQ(budget.used(), 0u);
    // A charge that exactly equals the room is accepted; the single byte after it is not.
    EXPECT_TRUE(budget.charge(1ULL << 40, "the whole allowance"));
    EXPECT_FALSE(budget.charge(1, "one byte more"));
}

TEST(MemoryBudget, WrittenRowsCostThePagesTheyLieOn) {
    // A short span may straddle a page border, so 80 bytes cost two pages of 4096. The cost of a
    // row is capped at the row itself: 79000 bytes touch at least 20 pages, or 81920 bytes, so
    // 80000 is taken.
    const struct {
        std::uint64_t row_bytes, span_bytes, rows, bytes;
    } cases[] = {
        {80000, 80, 20, 20 * 8192},            // a 20 x 20 square of a 20000-pixel-wide canvas: two pages a row at most
        {80000, 80000, 10, 800000},            // whole rows: just the rows
        {80000, 79000, 10, 800000},            // nearly whole rows: never more than the rows
        {1024, 512, 100, 102400},              // rows narrower than a page: the rows
        {32768, 4096 * 3, 64, 64 * 4 * 4096},  // a span three pages long may lie on four
        {80000, 0, 20, 0},
        {80000, 80, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written_rows_bytes(c.row_bytes, c.span_bytes, c.rows), c.bytes) << c.row_bytes << " " << c.span_bytes;
    EXPECT_EQ(written_rows_bytes(1ULL << 40, 1ULL << 40, 1ULL << 40), ~0ULL);  // saturates, never wraps
}

// One account for the process: what it holds resident counts against the
// limit, so a picture may take only the room that is left.
TEST(MemoryAccount, RoomIsTheLimitLessWhatTheProcessHolds) {
    // The account is shared by the whole process, so its limit is saved here and put back at the
    // end.
    Account& account = Account::process();
    const std::uint64_t before = account.limit();
    const std::uint64_t resident = resident_bytes();
    ASSERT_GT(resident, 0u);

    // The checks below ask for at most 256 MiB, not exactly that, because memory taken after the
    // sample above reduces the room.
    account.set_limit(resident + (256ULL << 20));
    EXPECT_LE(account.room(), 256ULL << 20);
    EXPECT_LE(picture_budget_bytes(), 256ULL << 20);
    EXPECT_TRUE(account.check(1 << 20, "A small layer"));
    const auto refused = account.check(1ULL << 30, "10 layers of 4096 × 4096 pixels");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("10 layers of 4096 × 4096 pixels need 1.0 GiB; ")) << refused.error();
    EXPECT_TRUE(refused.error().ends_with(" memory budget is free")) << refused.error();

    // Work booked but not yet made counts as used.
    account.book(512ULL << 20);
    // The 512 MiB booked exceed the room of at most 256 MiB. The room then stops at 0 instead of
    // wrapping below it, and releasing the same amount clears the state.
    EXPECT_TRUE(account.over());
    EXPECT_EQ(account.room(), 0u);
    account.release(512ULL << 20);
    EXPECT_FALSE(account.over());

    account.set_limit(before);
    EXPECT_EQ(account.limit(), before);
}

TEST(MemoryAccount, TheLimitComesFromTheEnvironmentOrTheMachine) {
    const char* saved = std::getenv("MESK_MEMORY_LIMIT");
    // The text is copied because setenv and unsetenv may invalidate the pointer getenv returned.
    const std::string keep = saved ? saved : "";
    const struct {
        const char* text;
        std::uint64_t bytes;  // 0: the machine's default
    } cases[] = {{"6GiB", 6ULL << 30}, {"512 MiB", 512ULL << 20}, {"1.5g", 3ULL << 29}, {"4096", 4096},
                 {"lots", 0}, {"-3GiB", 0}, {"12 parsecs", 0}};
    ::unsetenv("MESK_MEMORY_LIMIT");
    // Read while the variable is unset, so it serves as the expected value for the texts below
    // that cannot be read as a size.
    const std::uint64_t machine = default_memory_limit();
    EXPECT_LT(machine, machine_memory_bytes());
    EXPECT_GE(machine, machine_memory_bytes() / 2);
    for (const auto& c : cases) {
        ::setenv("MESK_MEMORY_LIMIT", c.text, 1);
        EXPECT_EQ(default_memory_limit(), c.bytes ? c.bytes : machine) << c.text;
    }
    if (saved) ::setenv("MESK_MEMORY_LIMIT", keep.c_str(), 1);
    else ::unsetenv("MESK_MEMORY_LIMIT");
}

}  // namespace
}  // namespace mesk::memory
