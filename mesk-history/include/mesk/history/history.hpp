#pragma once
// The bounded undo stack: commands oldest first and a signed cursor on the
// last applied one (-1 when nothing is applied). Entries above the cursor are
// the redo tail; pushing drops them, and a push beyond the limit evicts the
// oldest entry. A push that leaves the process past its memory budget drops
// the oldest entries too (never the one just made); take_trimmed_steps()
// counts them so the window can say so. The history also keeps the position
// its document's file holds (marked at each save and open), so whether the
// layers differ from the file is computed, never guessed.

#include "mesk/history/command.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/memory.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mesk::history {

inline constexpr std::size_t kDefaultMaxEntries = 128;

template <typename Layers>
class History {
public:
    using CommandPtr = std::unique_ptr<Command<Layers>>;

    explicit History(std::size_t max_entries = kDefaultMaxEntries) : max_entries_(max_entries) {}

    History(History&&) noexcept = default;
    History& operator=(History&&) noexcept = default;

    // Takes a command that has already been applied and makes it the newest
    // applied entry.
    void push(CommandPtr command) {
        if (!command) return;
        // The position is computed in 32 bits like the cursor, then widened.
        const std::int64_t pos32 = static_cast<std::int64_t>(cursor_) + 1;
        std::size_t position = static_cast<std::size_t>(pos32 < 0 ? 0 : pos32);
        ++pushes_;
        if (entries_.size() > position) drop_tail_from(position);
        else position = entries_.size();
        entries_.push_back(std::move(command));
        cursor_ = static_cast<std::int32_t>(position);
        if (position >= max_entries_) {
            CommandPtr oldest = std::move(entries_.front());
            entries_.erase(entries_.begin());
            oldest.reset();
            cursor_ = static_cast<std::int32_t>(position) - 1;
            // The state before the evicted entry can no longer be reached.
            if (saved_ != kUnreachable) saved_ = saved_ < 0 ? kUnreachable : saved_ - 1;
        }
        trim_to_budget();
    }

    // Drops the oldest entries while the process is past its memory budget
    // (or has less room than `more` bytes), keeping the newest; returns how
    // many went.
    std::size_t trim_to_budget(std::uint64_t more = 0) {
        const auto& account = memory::Account::process();
        const auto short_of_room = [&] { return more == 0 ? account.over() : account.room() < more; };
        if (!short_of_room()) return 0;
        // Kept spare buffers go before any step the user could still undo.
        large_buffer::trim();
        std::size_t dropped = 0;
        // After a push the newest entry stays; before a step every applied
        // entry may go. The redo tail is never dropped from below.
        const std::int32_t lowest = more == 0 ? 1 : 0;
        while (!entries_.empty() && cursor_ >= lowest && short_of_room()) {
            CommandPtr oldest = std::move(entries_.front());
            entries_.erase(entries_.begin());
            oldest.reset();
            --cursor_;
            if (saved_ != kUnreachable) saved_ = saved_ < 0 ? kUnreachable : saved_ - 1;
            ++dropped;
        }
        trimmed_ += dropped;
        return dropped;
    }

    // Steps dropped for memory since the last call.
    std::size_t take_trimmed_steps() { return std::exchange(trimmed_, 0); }

    // Drops every entry, oldest first.
    void clear() {
        for (auto& e : entries_) e.reset();
        entries_.clear();
        cursor_ = -1;
        // The layers that went with the entries may differ from the file.
        saved_ = kUnreachable;
    }

    // Replaces the newest entry, which the cursor stands on, by a command
    // that already holds its change and the ones made since: the state of
    // that position is new, so it counts as a push.
    void replace_newest(CommandPtr command) {
        if (!command || cursor_ < 0 || static_cast<std::size_t>(cursor_) + 1 != entries_.size()) return;
        ++pushes_;
        if (saved_ == cursor_) saved_ = kUnreachable;
        entries_.back() = std::move(command);
    }
    // Drops the newest entry, which the cursor stands on, after its change
    // was taken back by other means: the position before it holds the state.
    void drop_newest() {
        if (cursor_ < 0 || static_cast<std::size_t>(cursor_) + 1 != entries_.size()) return;
        ++pushes_;
        if (saved_ == cursor_) saved_ = kUnreachable;
        entries_.pop_back();
        --cursor_;
    }

    // Drops the redo tail, as a push would, without adding an entry: a change
    // that was taken back to record it again came back to where it began.
    void drop_redo() {
        const std::int64_t next = static_cast<std::int64_t>(cursor_) + 1;
        if (next < 0 || static_cast<std::size_t>(next) >= entries_.size()) return;
        ++pushes_;
        drop_tail_from(static_cast<std::size_t>(next));
    }

    // The present position is the one the document's file holds (a save or
    // an open).
    void mark_saved() { saved_ = cursor_; }
    // Whether the cursor stands where the last save or open left it.
    bool at_saved() const { return saved_ == cursor_; }
    // How many entries were ever pushed; a step that left it unchanged
    // recorded nothing.
    std::uint64_t pushes() const { return pushes_; }

    // Undoes the entry at the cursor and lowers the cursor; false when
    // nothing is applied.
    bool undo_step(Layers& layers) {
        if (cursor_ < 0 || static_cast<std::size_t>(cursor_) >= entries_.size()) return false;
        entries_[static_cast<std::size_t>(cursor_)]->undo(layers);
        --cursor_;
        return true;
    }

    // Redoes the entry just above the cursor; false at the newest entry.
    bool redo_step(Layers& layers) {
        const std::int64_t next = static_cast<std::int64_t>(cursor_) + 1;
        if (next < 0 || static_cast<std::size_t>(next) >= entries_.size()) return false;
        entries_[static_cast<std::size_t>(next)]->redo(layers);
        cursor_ = static_cast<std::int32_t>(next);
        return true;
    }

    // Moves the cursor to `target` (-1 = before the oldest entry) by undoing
    // newest first or redoing oldest first; stops at either end.
    void walk_to(std::int32_t target, Layers& layers) {
        if (target < cursor_) {
            for (std::int64_t n = static_cast<std::int64_t>(cursor_) - target; n > 0; --n)
                if (!undo_step(layers)) break;
        } else if (target > cursor_) {
            for (std::int64_t n = static_cast<std::int64_t>(target) - cursor_; n > 0; --n)
                if (!redo_step(layers)) break;
        }
    }

    std::int32_t cursor() const { return cursor_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::size_t max_entries() const { return max_entries_; }
    bool can_undo() const { return cursor_ >= 0; }
    bool can_redo() const { return static_cast<std::int64_t>(cursor_) + 1 < static_cast<std::int64_t>(entries_.size()); }

    const Command<Layers>& entry(std::size_t index) const { return *entries_[index]; }
    Command<Layers>& entry(std::size_t index) { return *entries_[index]; }

    // The labels of all entries, oldest first (the History panel's rows).
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        out.reserve(entries_.size());
        for (const auto& e : entries_) out.push_back(e->name());
        return out;
    }

private:
    void drop_tail_from(std::size_t position) {
        // The file's state lay in the dropped tail: no position reaches it now.
        if (saved_ >= static_cast<std::int64_t>(position)) saved_ = kUnreachable;
        // Drop the redo tail oldest first, as the entries were recorded.
        for (std::size_t i = position; i < entries_.size(); ++i) entries_[i].reset();
        entries_.resize(position);
    }

    std::vector<CommandPtr> entries_;
    std::size_t max_entries_;
    std::int32_t cursor_ = -1;
    // The cursor of the last save or open; kUnreachable once its state has
    // left the history. A new history stands on its saved, empty start.
    static constexpr std::int64_t kUnreachable = -2;
    std::int64_t saved_ = -1;
    std::uint64_t pushes_ = 0;
    std::size_t trimmed_ = 0;
};

}  // namespace mesk::history
