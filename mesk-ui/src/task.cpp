/*
 * Builds tasks that carry operations over the widget tree: moving focus, scrolling and text
 * selection. Each function at the end wraps a lambda that makes a fresh operation when called, so
 * counters inside an operation start anew. An operation is called back with the state of a widget
 * and acts on it if it is the one wanted. Stepping the focus takes two walks, the second supplied
 * by next().
 */
#include <mesk/ui/task.hpp>

namespace mesk::ui {

// Flattens the tasks into one list, keeping their order. The entries are moved out of the tasks
// passed in.
Task Task::batch(std::vector<Task> tasks) {
    Task t;
    for (auto& task : tasks)
        for (auto& e : task.entries_) t.entries_.push_back(std::move(e));
    return t;
}

std::pair<Task, AbortHandle> Task::abortable() && {
    AbortHandle handle;
    // All entries get the flag of the same handle. It is appended, so flags from an earlier
    // abortable() stay in force.
    for (auto& e : entries_) e.aborts.push_back(handle.flag());
    return {std::move(*this), handle};
}

namespace widget_ops {
namespace {

class FocusOp final : public Operation {
public:
    explicit FocusOp(std::optional<WidgetId> target) : target_(std::move(target)) {}
    void focusable(Focusable& state, const WidgetId* id) override {
        // Whatever doesn't match loses focus, so an id that isn't found clears the focus. With no
        // target nothing matches, which is how unfocus() works.
        if (target_ && id && *id == *target_) state.focus();
        else state.unfocus();
    }

private:
    std::optional<WidgetId> target_;
};

// First walk: count focusables and find the focused one; second: move focus.
class FocusStep final : public Operation {
public:
    explicit FocusStep(int direction) : direction_(direction) {}
    void focusable(Focusable& state, const WidgetId*) override {
        // If several widgets report focus, the first one counts.
        if (state.is_focused() && !current_) current_ = count_;
        ++count_;
    }
    std::unique_ptr<Operation> next() override {
        if (count_ == 0) return nullptr;
        int target;
        if (!current_) target = direction_ > 0 ? 0 : count_ - 1;
        else target = ((*current_ + direction_) % count_ + count_) % count_;
        return std::make_unique<FocusIndex>(target);
    }

private:
    class FocusIndex final : public Operation {
    public:
        explicit FocusIndex(int target) : target_(target) {}
        void focusable(Focusable& state, const WidgetId*) override {
            // The index counts calls just as the first walk did, so both walks must meet the
            // focusables in the same order.
            if (index_++ == target_) state.focus();
            else state.unfocus();
        }

    private:
        int target_;
        int index_ = 0;
    };
    int direction_;
    int count_ = 0;
    std::optional<int> current_;
};

class ScrollOp final : public Operation {
public:
    ScrollOp(WidgetId target, bool relative, float value) : target_(std::move(target)), relative_(relative), value_(value) {}
    void scrollable(ScrollableOps& state, const WidgetId* id, Rect, Rect, Vector) override {
        // Widgets without an id are passed over, so only a matching one scrolls.
        if (!id || !(*id == target_)) return;
        if (relative_) state.snap_to(value_);
        else state.scroll_to(value_);
    }

private:
    WidgetId target_;
    bool relative_;
    float value_;
};

class TextOp final : public Operation {
public:
    TextOp(WidgetId target, bool select_all) : target_(std::move(target)), select_all_(select_all) {}
    void text_input(TextInputOps& state, const WidgetId* id) override {
        if (!id || !(*id == target_)) return;
        if (select_all_) state.select_all();
        else state.move_cursor_to_end();
    }

private:
    WidgetId target_;
    bool select_all_;
};

}  // namespace

Task focus(WidgetId id) {
    // The id is captured by value because the lambda can run after this function has returned.
    return Task::operation([id] { return std::make_unique<FocusOp>(id); });
}
Task unfocus() {
    return Task::operation([] { return std::make_unique<FocusOp>(std::nullopt); });
}
Task focus_next() {
    return Task::operation([] { return std::make_unique<FocusStep>(1); });
}
Task focus_previous() {
    return Task::operation([] { return std::make_unique<FocusStep>(-1); });
}
Task snap_to(WidgetId id, float relative_y) {
    return Task::operation([id, relative_y] { return std::make_unique<ScrollOp>(id, true, relative_y); });
}
Task scroll_to(WidgetId id, float absolute_y) {
    return Task::operation([id, absolute_y] { return std::make_unique<ScrollOp>(id, false, absolute_y); });
}
Task select_all(WidgetId id) {
    return Task::operation([id] { return std::make_unique<TextOp>(id, true); });
}
Task move_cursor_to_end(WidgetId id) {
    return Task::operation([id] { return std::make_unique<TextOp>(id, false); });
}

}  // namespace widget_ops
}  // namespace mesk::ui
