/*
 * Keeps the layout tree and a map of values in step by pane id. split(), close() and drop() change
 * the map only once the layout has agreed, so a refused call leaves the values as they were.
 * swap(), resize() and the maximize calls go to the layout alone, because values are keyed by id
 * and not by position. A state starts as one pane or from a Configuration, which build() turns
 * into nodes and map entries in one walk.
 */
#pragma once
// The state behind a pane grid: its split tree (PaneLayout) and one value per
// pane. Kept apart from the widget so that application state can hold one
// without the widget headers.

#include <mesk/ui/pane_layout.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace mesk::ui {

// The application's pane grid state: the layout and a value per pane.
template <class T>
class PaneGridState {
public:
    // A tree description used to build a state.
    struct Configuration {
        bool is_split = false;
        SplitAxis axis = SplitAxis::Horizontal;
        float ratio = 0.5f;
        // Shared pointers let the type contain itself and stay copyable. Both must be set when
        // is_split is true, since build() dereferences them.
        std::shared_ptr<Configuration> first, second;
        std::optional<T> value;
        static Configuration pane(T v) { Configuration c; c.value = std::move(v); return c; }
        static Configuration split(SplitAxis axis, float ratio, Configuration a, Configuration b) {
            Configuration c;
            c.is_split = true;
            c.axis = axis;
            c.ratio = ratio;
            c.first = std::make_shared<Configuration>(std::move(a));
            c.second = std::make_shared<Configuration>(std::move(b));
            return c;
        }
    };

    explicit PaneGridState(T first) { panes_.emplace(layout_.panes().front(), std::move(first)); }
    explicit PaneGridState(const Configuration& config) {
        std::uint64_t counter = 0;
        PaneNode root = build(config, counter);
        // Handing over the final count keeps later ids unique: a split of two panes ends at 3, so
        // the next split() names its pane 4 and its split node 5.
        layout_ = PaneLayout(std::move(root), counter);
    }

    const PaneLayout& layout() const { return layout_; }
    // Splitting, closing or dropping through this reference bypasses panes_; the members below
    // update both.
    PaneLayout& layout() { return layout_; }
    const std::map<PaneId, T>& panes() const { return panes_; }
    const T* get(PaneId pane) const {
        auto it = panes_.find(pane);
        return it == panes_.end() ? nullptr : &it->second;
    }
    std::optional<PaneId> split(PaneId pane, SplitAxis axis, T value) {
        auto id = layout_.split(pane, axis);
        if (id) panes_.emplace(*id, std::move(value));
        return id;
    }
    std::optional<T> close(PaneId pane) {
        auto it = panes_.find(pane);
        if (it == panes_.end() || !layout_.close(pane)) return std::nullopt;
        T v = std::move(it->second);
        panes_.erase(it);
        return v;
    }
    bool swap(PaneId a, PaneId b) { return layout_.swap(a, b); }
    bool resize(SplitId split, float ratio) { return layout_.resize(split, ratio); }
    std::optional<PaneId> drop(PaneId pane, const PaneTarget& target) {
        auto it = panes_.find(pane);
        if (it == panes_.end()) return std::nullopt;
        auto moved = layout_.drop(pane, target);
        // A changed id means the old key is gone from the layout, so the value is moved to the new
        // one.
        if (moved && *moved != pane) {
            T v = std::move(it->second);
            panes_.erase(it);
            panes_.emplace(*moved, std::move(v));
        }
        return moved;
    }
    void maximize(PaneId pane) { layout_.maximize(pane); }
    void restore() { layout_.restore(); }
    std::optional<PaneId> maximized() const { return layout_.maximized(); }

private:
    PaneNode build(const Configuration& c, std::uint64_t& counter) {
        if (!c.is_split) {
            PaneId id = ++counter;
            // A leaf without a value still takes an id, but get() returns null for it.
            if (c.value) panes_.emplace(id, *c.value);
            return PaneNode::leaf(id);
        }
        PaneNode n;
        n.is_split = true;
        // Numbered before its children: a root split of two panes is 1, the panes 2 and 3.
        n.split = ++counter;
        n.axis = c.axis;
        n.ratio = c.ratio;
        n.first = std::make_unique<PaneNode>(build(*c.first, counter));
        n.second = std::make_unique<PaneNode>(build(*c.second, counter));
        return n;
    }

    PaneLayout layout_;
    std::map<PaneId, T> panes_;
};

}  // namespace mesk::ui
