#pragma once
// Widget operations: a visitor that walks the widget tree with the widgets'
// states (focus by id, scrolling, text selection).

#include <mesk/ui/geometry.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace mesk::ui {

// A widget identifier chosen by the application ("layer-name") or unique.
class WidgetId {
public:
    WidgetId() : WidgetId(unique()) {}
    WidgetId(std::string name) : name_(std::move(name)) {}
    WidgetId(const char* name) : name_(name) {}
    static WidgetId unique() {
        static std::atomic<std::uint64_t> counter{0};
        return WidgetId("#" + std::to_string(++counter));
    }
    const std::string& name() const { return name_; }
    friend bool operator==(const WidgetId&, const WidgetId&) = default;

private:
    std::string name_;
};

class Focusable {
public:
    virtual ~Focusable() = default;
    virtual bool is_focused() const = 0;
    virtual void focus() = 0;
    virtual void unfocus() = 0;
};

class ScrollableOps {
public:
    virtual ~ScrollableOps() = default;
    // Relative offset 0..1 of the scrollable range.
    virtual void snap_to(float relative_y) = 0;
    virtual void scroll_to(float absolute_y) = 0;
    virtual void scroll_by(float dy, Rect bounds, Rect content_bounds) = 0;
};

class TextInputOps {
public:
    virtual ~TextInputOps() = default;
    virtual void move_cursor_to_front() = 0;
    virtual void move_cursor_to_end() = 0;
    virtual void move_cursor_to(std::size_t byte_index) = 0;
    virtual void select_all() = 0;
};

class Operation {
public:
    virtual ~Operation() = default;
    virtual void container(const WidgetId* id, Rect bounds, const std::function<void(Operation&)>& operate_on_children) {
        operate_on_children(*this);
    }
    virtual void focusable(Focusable& state, const WidgetId* id) {}
    virtual void scrollable(ScrollableOps& state, const WidgetId* id, Rect bounds, Rect content_bounds, Vector translation) {}
    virtual void text_input(TextInputOps& state, const WidgetId* id) {}
    // An operation that needs a second walk (focus next) returns it here.
    virtual std::unique_ptr<Operation> next() { return nullptr; }
};

}  // namespace mesk::ui
