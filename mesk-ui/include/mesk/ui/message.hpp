#pragma once
// A type-erased application message. Elements carry messages of the
// application's own type (which must be copyable: a button hands out its
// message on every press); tests read them back with `as<T>()`.

#include <any>
#include <functional>
#include <type_traits>
#include <utility>

namespace mesk::ui {

class Msg {
public:
    Msg() = default;
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Msg>>>
    Msg(T&& value) : value_(std::forward<T>(value)) {}

    bool empty() const { return !value_.has_value(); }
    template <class T>
    const T* as() const { return std::any_cast<T>(&value_); }
    template <class T>
    T take() && { return std::any_cast<T&&>(std::move(value_)); }
    const std::type_info& type() const { return value_.type(); }

private:
    std::any value_;
};

// Wraps a callable returning an application message into one returning Msg.
template <class... Args, class F>
std::function<Msg(Args...)> erase_message(F&& f) {
    return [fn = std::forward<F>(f)](Args... args) -> Msg { return Msg(fn(std::forward<Args>(args)...)); };
}

}  // namespace mesk::ui
