#include "selection/selection_steps.hpp"

#include <mesk/selection/mask_pool.hpp>

#include <algorithm>
#include <cstring>

namespace mesk::ordra_gui::selection {

namespace {

// The packed form is a list of pieces, each a count (seven bits a byte, low
// bits first) whose lowest bit tells a run (one byte repeated, which
// follows) from literal bytes (which follow as they are).
void put_count(std::vector<std::uint8_t>& out, std::uint64_t count) {
    while (count >= 0x80) {
        out.push_back(std::uint8_t(count | 0x80));
        count >>= 7;
    }
    out.push_back(std::uint8_t(count));
}

// The next count; 0 past the end or at a damaged count.
std::uint64_t take_count(const std::uint8_t*& at, const std::uint8_t* end) {
    std::uint64_t count = 0;
    for (int shift = 0; at != end && shift < 64; shift += 7) {
        const std::uint8_t byte = *at++;
        count |= std::uint64_t(byte & 0x7f) << shift;
        if (!(byte & 0x80)) return count;
    }
    return 0;
}

// How many bytes from the start of `bytes` equal its first one.
std::size_t run_length(std::span<const std::uint8_t> bytes) {
    const std::uint8_t value = bytes[0];
    const std::uint64_t word = 0x0101010101010101ull * value;
    std::size_t n = 1;
    for (std::uint64_t eight = 0; n + 8 <= bytes.size(); n += 8) {
        std::memcpy(&eight, bytes.data() + n, 8);
        if (eight != word) break;
    }
    while (n < bytes.size() && bytes[n] == value) ++n;
    return n;
}

// Shorter runs stay among the literal bytes: a piece of its own would not
// be smaller.
constexpr std::size_t kShortestRun = 4;

// Calls piece(run, value, literal) for each piece of `runs` in order; stops
// when it gives false, or at damaged data.
template <class Piece>
void each_piece(const std::vector<std::uint8_t>& runs, Piece&& piece) {
    const std::uint8_t* at = runs.data();
    const std::uint8_t* end = at + runs.size();
    while (at != end) {
        const std::uint64_t token = take_count(at, end);
        const std::uint64_t length = token >> 1;
        if (length == 0) return;
        if (token & 1) {
            if (at == end) return;
            if (!piece(length, *at++, nullptr)) return;
        } else {
            if (std::uint64_t(end - at) < length) return;
            if (!piece(length, 0, at)) return;
            at += length;
        }
    }
}

}  // namespace

KeptSelection::KeptSelection(std::span<const std::uint8_t> mask) : present_(true), size_(mask.size()) {
    std::size_t literal = 0;
    const auto put_literal = [&](std::size_t until) {
        if (until == literal) return;
        put_count(runs_, std::uint64_t(until - literal) << 1);
        runs_.insert(runs_.end(), mask.begin() + std::ptrdiff_t(literal), mask.begin() + std::ptrdiff_t(until));
    };
    for (std::size_t at = 0; at < mask.size();) {
        const std::size_t run = run_length(mask.subspan(at));
        if (run >= kShortestRun) {
            put_literal(at);
            put_count(runs_, (std::uint64_t(run) << 1) | 1);
            runs_.push_back(mask[at]);
            literal = at + run;
        }
        at += run;
    }
    put_literal(mask.size());
    runs_.shrink_to_fit();
}

std::optional<std::vector<std::uint8_t>> KeptSelection::unpack(std::uint32_t width, std::uint32_t height) const {
    if (!present_) return std::nullopt;
    std::vector<std::uint8_t> mask;
    if (std::uint64_t(width) * height == size_) {
        if (auto pooled = mesk::selection::new_mask(width, height)) mask = std::move(*pooled);
    }
    mask.resize(size_);
    std::size_t at = 0;
    each_piece(runs_, [&](std::uint64_t length, std::uint8_t value, const std::uint8_t* literal) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(length, size_ - at));
        if (literal) std::memcpy(mask.data() + at, literal, n);
        else std::memset(mask.data() + at, value, n);
        at += n;
        return at < size_;
    });
    return mask;
}

bool KeptSelection::same_as(const std::optional<mesk::selection::SelectionMask>& mask) const {
    if (!mask || !present_) return !mask && !present_;
    if (mask->size() != size_) return false;
    std::size_t at = 0;
    bool same = true;
    each_piece(runs_, [&](std::uint64_t length, std::uint8_t value, const std::uint8_t* literal) {
        if (length > size_ - at) {
            same = false;
        } else {
            const std::span<const std::uint8_t> part(mask->data() + at, std::size_t(length));
            if (literal) same = std::memcmp(part.data(), literal, part.size()) == 0;
            else same = part[0] == value && run_length(part) == part.size();
            at += part.size();
        }
        return same;
    });
    return same && at == size_;
}

bool SelectionSteps::in_step(const document::History& history) const {
    return cursor_ == history.cursor() && pushes_ == history.pushes() && positions_.size() == history.size() + 1;
}

void SelectionSteps::follow(const document::History& history) {
    const std::size_t entries = history.size();
    const std::int32_t cursor = history.cursor();
    const bool pushed = history.pushes() != pushes_;
    const auto entry = [&](std::size_t index) -> const void* { return &history.entry(index); };
    std::int32_t was = cursor_;
    // The oldest entries dropped: the position after the last of them is
    // the history's start now. Only entries that stood below the cursor go
    // that way. An oldest entry found nowhere among the records is a new
    // one, made over all of them or in place of the only one.
    if (positions_.size() > 1 && (entries == 0 || positions_[1].entry != entry(0))) {
        std::optional<std::size_t> dropped;
        if (entries == 0) dropped = positions_.size() - 1;
        for (std::size_t i = 2; entries > 0 && i < positions_.size(); ++i)
            if (positions_[i].entry == entry(0)) {
                dropped = i - 1;
                break;
            }
        if (dropped && std::int64_t(*dropped) <= std::int64_t(was) + 1) {
            positions_.erase(positions_.begin(), positions_.begin() + std::ptrdiff_t(*dropped));
            positions_[0].entry = nullptr;
            positions_[0].around.reset();
            was -= std::int32_t(*dropped);
        } else if (entries == 0) {
            positions_.assign(1, Position{});
            was = -1;
        }
    }
    // The newest entry replaced by one that holds its change and the ones
    // made since (a slider drag): its position stays. Only an entry announced
    // so counts: the same shape comes of a jump back and a new entry made
    // before the records looked, and that entry is not the one it replaces.
    const bool announced = replacing_ && replacing_->cursor == cursor && replacing_->pushes + 1 == history.pushes();
    if (replacing_ && (replacing_->cursor != cursor || replacing_->pushes != history.pushes())) replacing_.reset();
    if (pushed && announced && was == cursor && cursor >= 0 && std::size_t(cursor) + 1 == entries &&
        positions_.size() == entries + 1 && positions_.back().entry != entry(entries - 1)) {
        positions_.back().entry = entry(entries - 1);
        positions_.back().around.reset();
    }
    // Records stand for the same entries up to the first that changed.
    std::size_t kept = 1;
    while (kept < positions_.size() && kept - 1 < entries && positions_[kept].entry == entry(kept - 1)) ++kept;
    // A new entry, made at the lower of the cursors before and now, drops
    // what lay above it, and the steps undone where it was made.
    if (pushed) kept = std::min<std::size_t>(kept, std::size_t(std::max(std::min(was, cursor), -1) + 2));
    positions_.resize(kept);
    if (pushed) positions_.back().undone.clear();
    while (positions_.size() < entries + 1) {
        positions_.emplace_back();
        positions_.back().entry = entry(positions_.size() - 2);
    }
    // Below the cursor every step is made, above it every step undone: a
    // move of the history that did not pass them drops those that were not.
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const std::int64_t position = std::int64_t(i) - 1;
        if (position < cursor) positions_[i].undone.clear();
        if (position > cursor) positions_[i].done.clear();
    }
    cursor_ = cursor;
    pushes_ = history.pushes();
}

void SelectionSteps::replacing_newest(const document::History& history) {
    follow(history);
    replacing_ = Replacing{cursor_, pushes_};
}

void SelectionSteps::record(const document::History& history, KeptSelection before) {
    follow(history);
    here()->done.push_back(std::move(before));
    here()->undone.clear();
    // Steps undone above were made after a selection that is not this one.
    for (std::size_t i = std::size_t(cursor_) + 2; i < positions_.size(); ++i) positions_[i].undone.clear();
}

void SelectionSteps::record_entry(const document::History& history, KeptSelection before, KeptSelection after) {
    follow(history);
    if (cursor_ < 0) return;
    if (before == after) here()->around.reset();
    else here()->around = EntrySelection{std::move(before), std::move(after)};
}

std::optional<KeptSelection> SelectionSteps::undo(const document::History& history, const KeptSelection& now) {
    follow(history);
    auto& done = here()->done;
    while (!done.empty() && done.back() == now) done.pop_back();
    if (done.empty()) return std::nullopt;
    here()->undone.push_back(now);
    KeptSelection previous = std::move(done.back());
    done.pop_back();
    return previous;
}

std::optional<KeptSelection> SelectionSteps::redo(const document::History& history, const KeptSelection& now) {
    follow(history);
    auto& undone = here()->undone;
    while (!undone.empty() && undone.back() == now) undone.pop_back();
    if (undone.empty()) return std::nullopt;
    here()->done.push_back(now);
    KeptSelection next = std::move(undone.back());
    undone.pop_back();
    return next;
}

std::optional<KeptSelection> SelectionSteps::undo_all(const document::History& history, KeptSelection now) {
    std::optional<KeptSelection> last;
    while (auto previous = undo(history, now)) now = *(last = std::move(previous));
    return last;
}

std::optional<KeptSelection> SelectionSteps::redo_all(const document::History& history, KeptSelection now) {
    std::optional<KeptSelection> last;
    while (auto next = redo(history, now)) now = *(last = std::move(next));
    return last;
}

bool SelectionSteps::can_undo(const document::History& history,
                              const std::optional<mesk::selection::SelectionMask>& now) const {
    if (!in_step(history)) return false;
    const auto& done = positions_[std::size_t(cursor_ + 1)].done;
    return std::ranges::any_of(done, [&](const KeptSelection& kept) { return !kept.same_as(now); });
}

bool SelectionSteps::can_redo(const document::History& history,
                              const std::optional<mesk::selection::SelectionMask>& now) const {
    if (!in_step(history)) return false;
    const auto& undone = positions_[std::size_t(cursor_ + 1)].undone;
    return std::ranges::any_of(undone, [&](const KeptSelection& kept) { return !kept.same_as(now); });
}

bool SelectionSteps::has_done(std::int32_t position) const {
    const std::int64_t i = std::int64_t(position) + 1;
    return i >= 0 && std::size_t(i) < positions_.size() && !positions_[std::size_t(i)].done.empty();
}

bool SelectionSteps::has_undone(std::int32_t position) const {
    const std::int64_t i = std::int64_t(position) + 1;
    return i >= 0 && std::size_t(i) < positions_.size() && !positions_[std::size_t(i)].undone.empty();
}

bool SelectionSteps::entry_sets_selection(std::int32_t index) const {
    return index >= 0 && std::size_t(index) + 1 < positions_.size() && positions_[std::size_t(index) + 1].around;
}

std::optional<KeptSelection> SelectionSteps::undo_entry(const document::History& history, std::int32_t index,
                                                        KeptSelection now) {
    follow(history);
    if (!entry_sets_selection(index)) return std::nullopt;
    auto& around = *positions_[std::size_t(index) + 1].around;
    around.after = std::move(now);
    return around.before;
}

std::optional<KeptSelection> SelectionSteps::redo_entry(const document::History& history, std::int32_t index,
                                                        KeptSelection now) {
    follow(history);
    if (!entry_sets_selection(index)) return std::nullopt;
    auto& around = *positions_[std::size_t(index) + 1].around;
    around.before = std::move(now);
    return around.after;
}

const KeptSelection* SelectionSteps::earlier(const document::History& history, std::size_t skip) const {
    if (!in_step(history)) return nullptr;
    for (std::size_t i = std::size_t(cursor_ + 1) + 1; i-- > 0;) {
        const auto& done = positions_[i].done;
        if (skip < done.size()) return &done[done.size() - 1 - skip];
        skip -= done.size();
    }
    return nullptr;
}

void SelectionSteps::carry_up(const document::History& history, std::int32_t from) {
    const std::int64_t at = std::int64_t(from) + 1;
    if (at < 0 || std::size_t(at) >= positions_.size() || from >= history.cursor()) return;
    std::vector<KeptSelection> moved = std::move(positions_[std::size_t(at)].done);
    positions_[std::size_t(at)].done.clear();
    follow(history);
    if (!in_step(history) || moved.empty()) return;
    auto& done = here()->done;
    done.insert(done.begin(), std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
}

std::size_t SelectionSteps::kept_bytes() const {
    std::size_t bytes = 0;
    const auto add = [&](const KeptSelection& kept) { bytes += kept.packed_bytes(); };
    for (const Position& p : positions_) {
        if (p.around) {
            add(p.around->before);
            add(p.around->after);
        }
        std::ranges::for_each(p.done, add);
        std::ranges::for_each(p.undone, add);
    }
    return bytes;
}

}  // namespace mesk::ordra_gui::selection
