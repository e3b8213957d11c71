#include "mesk/history/history.hpp"
#include "mesk/history/swap_command.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Layers = std::vector<int>;
using mesk::history::Command;
using mesk::history::History;

// Appends its value on redo and removes the last element on undo; logs its
// own destruction so eviction and truncation can be observed.
class AppendCommand final : public Command<Layers> {
public:
    AppendCommand(int value, std::vector<int>* dropped) : value_(value), dropped_(dropped) {}
    ~AppendCommand() override {
        if (dropped_) dropped_->push_back(value_);
    }
    void undo(Layers& layers) override { layers.pop_back(); }
    void redo(Layers& layers) override { layers.push_back(value_); }
    std::string name() const override { return "Append " + std::to_string(value_); }

private:
    int value_;
    std::vector<int>* dropped_;
};

// Applies the edit to the list and records it, as the document's recorders do.
void apply_and_push(History<Layers>& h, Layers& layers, int value, std::vector<int>* dropped) {
    layers.push_back(value);
    h.push(std::make_unique<AppendCommand>(value, dropped));
}

TEST(History, NewHistoryIsEmptyWithCursorMinusOne) {
    History<Layers> h;
    EXPECT_EQ(h.cursor(), -1);
    EXPECT_EQ(h.size(), 0u);
    EXPECT_EQ(h.max_entries(), 128u);
    Layers layers;
    EXPECT_FALSE(h.undo_step(layers));
    EXPECT_FALSE(h.redo_step(layers));
    h.clear();
    EXPECT_EQ(h.cursor(), -1);
}

TEST(History, PushBeyondLimitEvictsOnlyTheOldest) {
    std::vector<int> dropped;
    History<Layers> h;
    Layers layers;
    for (int i = 0; i < 129; ++i) apply_and_push(h, layers, i, &dropped);
    EXPECT_EQ(h.size(), 128u);
    EXPECT_EQ(h.cursor(), 127);
    EXPECT_EQ(dropped, std::vector<int>{0});
    EXPECT_EQ(h.entry(0).name(), "Append 1");
    EXPECT_EQ(h.entry(127).name(), "Append 128");
}

TEST(History, PushAfterUndoDropsTheRedoTailInOrder) {
    std::vector<int> dropped;
    History<Layers> h;
    Layers layers;
    for (int i = 0; i < 5; ++i) apply_and_push(h, layers, i, &dropped);
    ASSERT_TRUE(h.undo_step(layers));
    ASSERT_TRUE(h.undo_step(layers));
    EXPECT_EQ(layers, (Layers{0, 1, 2}));
    EXPECT_EQ(h.cursor(), 2);
    apply_and_push(h, layers, 9, &dropped);
    EXPECT_EQ(dropped, (std::vector<int>{3, 4}));
    EXPECT_EQ(h.size(), 4u);
    EXPECT_EQ(h.cursor(), 3);
    EXPECT_FALSE(h.can_redo());
    EXPECT_EQ(h.names(), (std::vector<std::string>{"Append 0", "Append 1", "Append 2", "Append 9"}));
}

// Dropping the redo tail is a push without an entry: the tail goes in order,
// the cursor stays, and nothing happens with no tail.
TEST(History, DropRedoRemovesOnlyTheTail) {
    std::vector<int> dropped;
    History<Layers> h;
    Layers layers;
    for (int i = 0; i < 4; ++i) apply_and_push(h, layers, i, &dropped);
    h.drop_redo();
    EXPECT_EQ(h.size(), 4u);
    EXPECT_EQ(h.pushes(), 4u);
    h.walk_to(1, layers);
    h.drop_redo();
    EXPECT_EQ(dropped, (std::vector<int>{2, 3}));
    EXPECT_EQ(h.size(), 2u);
    EXPECT_EQ(h.cursor(), 1);
    EXPECT_FALSE(h.can_redo());
    EXPECT_EQ(h.pushes(), 5u);
    EXPECT_EQ(layers, (Layers{0, 1}));
}

TEST(History, PushAfterUndoingEverythingStartsOver) {
    std::vector<int> dropped;
    History<Layers> h;
    Layers layers;
    for (int i = 0; i < 3; ++i) apply_and_push(h, layers, i, &dropped);
    h.walk_to(-1, layers);
    EXPECT_TRUE(layers.empty());
    apply_and_push(h, layers, 7, &dropped);
    EXPECT_EQ(dropped, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(h.size(), 1u);
    EXPECT_EQ(h.cursor(), 0);
}

TEST(History, WalkUndoesNewestFirstAndStopsAtBothEnds) {
    History<Layers> h;
    Layers layers;
    for (int i = 0; i < 4; ++i) apply_and_push(h, layers, i, nullptr);
    h.walk_to(1, layers);
    EXPECT_EQ(layers, (Layers{0, 1}));
    EXPECT_EQ(h.cursor(), 1);
    h.walk_to(-1000, layers);
    EXPECT_TRUE(layers.empty());
    EXPECT_EQ(h.cursor(), -1);
    h.walk_to(1000, layers);
    EXPECT_EQ(layers, (Layers{0, 1, 2, 3}));
    EXPECT_EQ(h.cursor(), 3);
    h.walk_to(3, layers);
    EXPECT_EQ(layers, (Layers{0, 1, 2, 3}));
}

TEST(History, StepsAlternateOnOneEntry) {
    History<Layers> h;
    Layers layers;
    apply_and_push(h, layers, 5, nullptr);
    EXPECT_TRUE(h.undo_step(layers));
    EXPECT_FALSE(h.undo_step(layers));
    EXPECT_TRUE(h.redo_step(layers));
    EXPECT_FALSE(h.redo_step(layers));
    EXPECT_EQ(layers, Layers{5});
}

TEST(History, ZeroLimitKeepsNothing) {
    std::vector<int> dropped;
    History<Layers> h(0);
    Layers layers;
    apply_and_push(h, layers, 1, &dropped);
    EXPECT_EQ(h.size(), 0u);
    EXPECT_EQ(h.cursor(), -1);
    EXPECT_EQ(dropped, std::vector<int>{1});
}

}  // namespace

namespace {

// The saved position against the truth: every pushed value is new, so two
// lists are equal exactly when they are the same state of the history.
TEST(HistorySaved, AtSavedSaysWhetherTheLayersAreTheSavedOnes) {
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{128}}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            History<Layers> h(limit);
            Layers layers;
            Layers saved = layers;
            int next = 0;
            unsigned state = seed;
            const auto roll = [&state] {
                state = state * 1103515245u + 12345u;
                return (state >> 16) % 9;
            };
            for (int step = 0; step < 60; ++step) {
                switch (roll()) {
                case 0: case 1: case 2: apply_and_push(h, layers, next++, nullptr); break;
                case 3: case 4: h.undo_step(layers); break;
                case 5: h.redo_step(layers); break;
                case 6: h.walk_to(static_cast<std::int32_t>(roll()) - 1, layers); break;
                case 7: h.drop_redo(); break;
                default:
                    h.mark_saved();
                    saved = layers;
                }
                ASSERT_EQ(h.at_saved(), layers == saved)
                    << "limit " << limit << ", seed " << seed << ", step " << step;
            }
        }
    }
}

TEST(HistorySaved, ClearLeavesTheSavedStateUntilMarkedAgain) {
    History<Layers> h;
    Layers layers;
    EXPECT_TRUE(h.at_saved()) << "a new history stands on its saved start";
    apply_and_push(h, layers, 1, nullptr);
    h.mark_saved();
    h.clear();
    EXPECT_FALSE(h.at_saved());
    h.mark_saved();
    EXPECT_TRUE(h.at_saved());
}

TEST(HistorySaved, PushesCountEveryRecordedEntry) {
    History<Layers> h(1);
    Layers layers;
    apply_and_push(h, layers, 1, nullptr);
    apply_and_push(h, layers, 2, nullptr);  // evicts the first
    h.undo_step(layers);
    h.redo_step(layers);
    EXPECT_EQ(h.pushes(), 2u);
}

}  // namespace
// A step that holds memory: 64 MiB written, as a snapshot of a drawn layer.
class HeavyCommand final : public Command<Layers> {
public:
    HeavyCommand(int value, std::vector<int>* dropped) : bytes_(64u << 20, 1), value_(value), dropped_(dropped) {}
    ~HeavyCommand() override { dropped_->push_back(value_); }
    void undo(Layers& layers) override { layers.pop_back(); }
    void redo(Layers& layers) override { layers.push_back(value_); }
    std::string name() const override { return "Heavy " + std::to_string(value_); }

private:
    std::vector<std::uint8_t> bytes_;
    int value_;
    std::vector<int>* dropped_;
};

// Past the process's memory budget the oldest steps go first, the newest one
// stays, the redo tail is never cut from below, and the count is handed out once.
TEST(History, PastTheMemoryBudgetTheOldestStepsGoFirst) {
    auto& account = mesk::memory::Account::process();
    struct Restore {
        std::uint64_t limit;
        ~Restore() { mesk::memory::Account::process().set_limit(limit); }
    } restore{account.limit()};
    std::vector<int> dropped;
    {
        History<Layers> h;
        Layers layers;
        account.set_limit(mesk::memory::resident_bytes() + (200ULL << 20));
        for (int i = 0; i < 6; ++i) {
            layers.push_back(i);
            h.push(std::make_unique<HeavyCommand>(i, &dropped));
        }
        // About three 64 MiB steps fit in 200 MiB; the rest went oldest first.
        ASSERT_FALSE(dropped.empty());
        for (std::size_t k = 0; k < dropped.size(); ++k) EXPECT_EQ(dropped[k], static_cast<int>(k));
        EXPECT_LE(h.size(), 3u);
        EXPECT_EQ(h.entry(h.size() - 1).name(), "Heavy 5");
        EXPECT_EQ(h.cursor(), static_cast<std::int32_t>(h.size()) - 1);
        EXPECT_EQ(h.take_trimmed_steps(), dropped.size());
        EXPECT_EQ(h.take_trimmed_steps(), 0u);

        // Everything undone: nothing applied is left to drop, the redo tail stays.
        while (h.undo_step(layers)) {
        }
        const std::size_t kept = h.size();
        EXPECT_EQ(h.trim_to_budget(std::uint64_t{1} << 40), 0u);
        EXPECT_EQ(h.size(), kept);
    }
}

namespace {

using Slots = std::vector<std::string>;

void put_slot(Slots& slots, std::size_t index, const std::string& value) {
    if (index < slots.size()) slots[index] = value;
}
using SlotCommand = mesk::history::SwapCommand<Slots, std::size_t, std::string, &put_slot>;

// Undo and redo write their own half at the target and touch nothing else,
// however often they alternate inside a history.
TEST(SwapCommand, UndoAndRedoWriteTheirHalfAtTheTarget) {
    Slots slots = {"a", "b", "c"};
    History<Slots> h;
    slots[1] = "B";
    h.push(std::make_unique<SlotCommand>(1, "b", "B", "Rename"));
    slots[2] = "C";
    h.push(std::make_unique<SlotCommand>(2, "c", "C", "Rename"));
    const std::vector<std::pair<bool, Slots>> steps = {
        {true, {"a", "B", "c"}}, {true, {"a", "b", "c"}}, {false, {"a", "B", "c"}}, {false, {"a", "B", "C"}}};
    for (const auto& [undo, expected] : steps) {
        ASSERT_TRUE(undo ? h.undo_step(slots) : h.redo_step(slots));
        EXPECT_EQ(slots, expected);
    }
    const auto& top = dynamic_cast<const SlotCommand&>(h.entry(1));
    EXPECT_EQ(top.target(), 2u);
    EXPECT_EQ(top.before(), "c");
    EXPECT_EQ(top.after(), "C");
    EXPECT_EQ(top.name(), "Rename");
}

}  // namespace
