#pragma once
// The selection steps of one document. A selection change is no history
// entry, yet Undo and Redo walk through it in its place among the entries:
// the steps made at each history position are kept while that position is in
// the history. Undo takes back the newest step made where the history
// stands, then the entry below, then the steps made there, and so on; Redo
// walks the same way up. A new entry made over undone ones drops them with
// the steps made after them.
//
// Selections are kept packed: a mask is mostly long runs of equal bytes, so
// fifty steps on a large canvas hold a few of its sizes, not fifty.

#include <mesk/document/layer_list.hpp>
#include <mesk/selection/selection_mask.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mesk::ordra_gui::selection {

// A selection as the steps keep it: none, or a mask packed into runs of
// equal bytes. Equal masks pack to equal bytes.
class KeptSelection {
public:
    KeptSelection() = default;  // no selection
    explicit KeptSelection(std::span<const std::uint8_t> mask);
    static KeptSelection of(const std::optional<std::vector<std::uint8_t>>& mask) {
        return mask ? KeptSelection(*mask) : KeptSelection();
    }

    bool has_mask() const { return present_; }
    // Bytes of the mask unpacked (one per canvas pixel).
    std::size_t mask_size() const { return size_; }
    // The mask again; a mask of width x height pixels takes storage kept for
    // masks of that canvas.
    std::optional<std::vector<std::uint8_t>> unpack(std::uint32_t width, std::uint32_t height) const;
    // Whether `mask` is this selection, read without unpacking it.
    bool same_as(const std::optional<mesk::selection::SelectionMask>& mask) const;
    // Bytes the packed form holds.
    std::size_t packed_bytes() const { return runs_.capacity(); }

    bool operator==(const KeptSelection&) const = default;

private:
    bool present_ = false;
    std::size_t size_ = 0;
    std::vector<std::uint8_t> runs_;
};

// The selections a history entry that also changed the selection began with
// and left (a transform put down deselects): its undo and redo set them.
struct EntrySelection {
    KeptSelection before, after;
};

class SelectionSteps {
public:
    // Brings the records in line with `history`: the records of entries the
    // history dropped go (a new entry over undone ones, the oldest past the
    // limit or the memory budget), and so do the undone steps where a new
    // entry was made. Called before every use and after every update, so a
    // new entry made where a dropped one lived never takes its records.
    void follow(const document::History& history);
    // The newest entry, where the history stands, is about to be taken back
    // and made again holding the change made since (a slider drag that goes
    // on): the entry made in its place keeps its records. Any other entry
    // made where one was taken back is new, even when the records did not
    // look in between, and gets none of the records of the one it replaces.
    void replacing_newest(const document::History& history);

    // A selection step made where the history stands; `before` is the
    // selection it replaced. Steps undone here, and those above, go.
    void record(const document::History& history, KeptSelection before);
    // The entry at the cursor also changed the selection, from `before` to
    // the selection there is now (`after`).
    void record_entry(const document::History& history, KeptSelection before, KeptSelection after);
    // Undo at the history's position: the selection the newest step there
    // replaced, when one differs from `now`; the step then waits for Redo
    // with `now`. Steps that would change nothing are passed over and go.
    std::optional<KeptSelection> undo(const document::History& history, const KeptSelection& now);
    // Redo at the history's position: the selection the next undone step
    // there left, the mirror of undo.
    std::optional<KeptSelection> redo(const document::History& history, const KeptSelection& now);
    // Every step at the history's position undone or redone, as a History
    // jump passes them: the selection the last one gives, if any.
    std::optional<KeptSelection> undo_all(const document::History& history, KeptSelection now);
    std::optional<KeptSelection> redo_all(const document::History& history, KeptSelection now);
    // Whether undo or redo at the history's position would find a step
    // that changes `now`.
    bool can_undo(const document::History& history, const std::optional<mesk::selection::SelectionMask>& now) const;
    bool can_redo(const document::History& history, const std::optional<mesk::selection::SelectionMask>& now) const;
    // Whether steps are waiting at `position` for undo or for redo.
    bool has_done(std::int32_t position) const;
    bool has_undone(std::int32_t position) const;
    // Whether entry `index` also changed the selection.
    bool entry_sets_selection(std::int32_t index) const;
    // Undo of entry `index`: the selection it began with, when it changed
    // the selection; `now`, the selection it leaves, is the one its redo
    // gives. Redo the mirror: `now` is the one its undo gives back, so a
    // selection changed below the entry since it was made comes back too.
    std::optional<KeptSelection> undo_entry(const document::History& history, std::int32_t index, KeptSelection now);
    std::optional<KeptSelection> redo_entry(const document::History& history, std::int32_t index, KeptSelection now);
    // The selection replaced `skip` steps before the newest one made at or
    // below the history's position (Reselect brings it back).
    const KeptSelection* earlier(const document::History& history, std::size_t skip) const;
    // Entries recorded at once after steps made at `from` (strokes that
    // finished in the background): those steps came after the entries, and
    // move to the history's position.
    void carry_up(const document::History& history, std::int32_t from);
    // Bytes the kept selections hold.
    std::size_t kept_bytes() const;

private:
    struct Position {
        // The entry this position follows (none before the oldest one).
        const void* entry = nullptr;
        std::optional<EntrySelection> around;
        // Selections the steps still made here replaced, oldest first, and
        // the selections the undone steps left, the next to redo last.
        std::vector<KeptSelection> done, undone;
    };
    // Whether the records stand for `history` as it is.
    bool in_step(const document::History& history) const;
    Position* here() { return &positions_[std::size_t(cursor_ + 1)]; }

    // Position p's record at index p + 1.
    std::vector<Position> positions_ = std::vector<Position>(1);
    std::int32_t cursor_ = -1;
    std::uint64_t pushes_ = 0;
    // Where the history stood when its newest entry was announced as made
    // again (replacing_newest).
    struct Replacing {
        std::int32_t cursor;
        std::uint64_t pushes;
    };
    std::optional<Replacing> replacing_;
};

}  // namespace mesk::ordra_gui::selection
