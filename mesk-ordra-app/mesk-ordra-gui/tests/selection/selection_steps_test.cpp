// The selection steps kept per history position: the packed masks they keep,
// and how the records follow the history as it drops and replaces entries.
#include "selection/selection_steps.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace mesk::ordra_gui;
using selection::KeptSelection;
using selection::SelectionSteps;

namespace {

using Mask = std::vector<std::uint8_t>;

// Masks of every shape the packing meets: empty, single bytes, runs just
// below and at the shortest packed run, long runs, short runs side by side,
// noise, a soft edge, and runs met at the very end.
std::vector<std::pair<std::string, Mask>> masks() {
    std::vector<std::pair<std::string, Mask>> out = {
        {"empty", {}},
        {"one byte", {7}},
        {"three equal", {5, 5, 5}},
        {"four equal", {5, 5, 5, 5}},
        {"literal then run", {1, 2, 3, 9, 9, 9, 9, 9, 9}},
        {"run then literal", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5}},
        {"short runs", {1, 1, 2, 2, 2, 3, 3, 1, 1, 1}},
        {"long run", Mask(100000, 255)},
    };
    Mask noise(5000);
    std::mt19937 rng(7);
    for (auto& v : noise) v = std::uint8_t(rng());
    out.emplace_back("noise", noise);
    // 300 x 200 with a square whose edge fades over 12 pixels.
    Mask soft(300 * 200, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const int d = std::min({x - 50, 250 - x, y - 40, 160 - y});
            soft[std::size_t(y) * 300 + std::size_t(x)] = std::uint8_t(std::clamp(d * 21, 0, 255));
        }
    out.emplace_back("soft edge", soft);
    Mask tail(40, 3);
    tail[39] = 4;
    out.emplace_back("a different last byte", tail);
    return out;
}

TEST(KeptSelection, GivesBackEveryMaskAndTellsItFromOthers) {
    for (const auto& [name, mask] : masks()) {
        SCOPED_TRACE(name);
        const KeptSelection kept(mask);
        EXPECT_TRUE(kept.has_mask());
        EXPECT_EQ(kept.unpack(std::uint32_t(mask.size()), 1), mask);
        EXPECT_EQ(kept.unpack(0, 0), mask);  // no canvas of its size: storage of its own
        EXPECT_TRUE(kept.same_as(mask));
        EXPECT_TRUE(kept == KeptSelection(mask));
        EXPECT_FALSE(kept.same_as(std::nullopt));
        // Each byte changed, at the start, the middle and the end.
        for (const std::size_t at : {std::size_t(0), mask.size() / 2, mask.size() - 1}) {
            if (mask.empty()) break;
            Mask other = mask;
            other[at] ^= 0x10;
            EXPECT_FALSE(kept.same_as(other)) << at;
            EXPECT_FALSE(kept == KeptSelection(other)) << at;
        }
        Mask longer = mask;
        longer.push_back(mask.empty() ? 0 : mask.back());
        EXPECT_FALSE(kept.same_as(longer));
        // Noise packs to little more than itself.
        EXPECT_LE(kept.packed_bytes(), mask.size() + mask.size() / 64 + 16);
    }
    const KeptSelection none;
    EXPECT_FALSE(none.has_mask());
    EXPECT_FALSE(none.unpack(4, 4));
    EXPECT_TRUE(none.same_as(std::nullopt));
    EXPECT_FALSE(none.same_as(Mask{}));
    EXPECT_FALSE(none == KeptSelection(Mask{}));
}

// Fifty selections of a 4096 x 4096 canvas (a marquee each, half of them
// with a soft edge) hold less than one of its masks, and come back whole.
TEST(SelectionSteps, FiftyStepsOnALargeCanvasKeepLessThanOneMask) {
    constexpr std::uint32_t side = 4096;
    Mask mask(std::size_t(side) * side);
    const auto marquee = [&](std::uint32_t i) -> const Mask& {
        std::fill(mask.begin(), mask.end(), 0);
        const std::uint32_t x0 = 10 * i, y0 = 20 * i, x1 = x0 + 1500 + 7 * i, y1 = y0 + 900;
        for (std::uint32_t y = y0; y < y1; ++y) {
            std::uint8_t* row = mask.data() + std::size_t(y) * side;
            std::fill(row + x0, row + x1, 255);
            if (i % 2)
                for (std::uint32_t e = 0; e < 16; ++e) row[x0 + e] = row[x1 - 1 - e] = std::uint8_t(16 * e);
        }
        return mask;
    };
    mesk::document::History history;
    SelectionSteps steps;
    for (std::uint32_t i = 0; i < 50; ++i) steps.record(history, KeptSelection(marquee(i)));
    EXPECT_LT(steps.kept_bytes(), std::size_t(side) * side);
    KeptSelection now(marquee(50));
    for (std::uint32_t i = 50; i-- > 0;) {
        auto previous = steps.undo(history, now);
        ASSERT_TRUE(previous) << i;
        ASSERT_TRUE(previous->same_as(marquee(i))) << i;
        now = std::move(*previous);
    }
    EXPECT_FALSE(steps.undo(history, now));
}

// An entry that does nothing: the records only look at the history's shape.
struct Plain final : mesk::document::HistoryCommand {
    void undo(mesk::document::LayerList&) override {}
    void redo(mesk::document::LayerList&) override {}
    std::string name() const override { return "Plain"; }
};

void push(mesk::document::History& history) { history.push(std::make_unique<Plain>()); }

KeptSelection one_byte(std::uint8_t v) { return KeptSelection(Mask{v}); }

// The oldest entries dropped (past the history's limit) move every position
// down: the steps made after an entry stay with it.
TEST(SelectionSteps, StepsStayWithTheirEntryWhenTheOldestEntriesGo) {
    mesk::document::History history(3);
    mesk::document::LayerList layers;
    SelectionSteps steps;
    push(history);
    push(history);
    steps.record(history, one_byte(1));  // after the second entry
    push(history);
    steps.record(history, one_byte(2));  // after the third
    push(history);
    push(history);  // past the limit: the two oldest entries go
    steps.follow(history);
    ASSERT_EQ(history.size(), 3u);
    history.undo_step(layers);
    history.undo_step(layers);
    EXPECT_EQ(steps.undo(history, one_byte(9)), one_byte(2));
    history.undo_step(layers);
    EXPECT_EQ(history.cursor(), -1);
    EXPECT_EQ(steps.undo(history, one_byte(9)), one_byte(1));
}

// The newest entry replaced in place (a property set again, a slider drag)
// keeps the steps made after it; a new entry over an undone one gets none
// of that one's steps, wherever it lies in memory (the records follow the
// history at the end of every update).
TEST(SelectionSteps, AReplacedEntryKeepsItsStepsANewOneGetsNoneOfADroppedOne) {
    mesk::document::History history;
    mesk::document::LayerList layers;
    SelectionSteps steps;
    push(history);
    steps.record(history, one_byte(1));
    steps.replacing_newest(history);
    history.replace_newest(std::make_unique<Plain>());
    EXPECT_EQ(steps.undo(history, one_byte(9)), one_byte(1));
    EXPECT_EQ(steps.redo(history, one_byte(1)), one_byte(9));
    push(history);
    steps.record(history, one_byte(2));
    history.undo_step(layers);
    steps.follow(history);
    push(history);
    steps.follow(history);
    EXPECT_FALSE(steps.undo(history, one_byte(9)));
    EXPECT_FALSE(steps.redo(history, one_byte(9)));
}

// The history taken back and a new entry made before the records look again
// (a jump and an edit in one update): the new entry is not the one taken
// back, so it gets none of that one's steps, and the steps made below it
// stay. Only an entry announced as the one made again keeps them.
TEST(SelectionSteps, AnEntryMadeWhereOneWasTakenBackIsNewUnlessItIsThatOneAgain) {
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "the same entry made again" : "a new entry");
        mesk::document::History history;
        mesk::document::LayerList layers;
        SelectionSteps steps;
        push(history);
        steps.record(history, one_byte(1));  // after the first entry
        push(history);
        steps.record(history, one_byte(2));  // after the second
        steps.follow(history);
        if (again) steps.replacing_newest(history);
        history.undo_step(layers);
        push(history);
        // No follow in between: the next use looks at the history as it is.
        if (again) {
            EXPECT_EQ(steps.undo(history, one_byte(9)), one_byte(2));
            EXPECT_EQ(steps.redo(history, one_byte(2)), one_byte(9));
        } else {
            EXPECT_FALSE(steps.undo(history, one_byte(9)));
            EXPECT_FALSE(steps.has_done(history.cursor()));
        }
        history.undo_step(layers);
        EXPECT_EQ(steps.undo(history, one_byte(9)), one_byte(1));
    }
}

}  // namespace
