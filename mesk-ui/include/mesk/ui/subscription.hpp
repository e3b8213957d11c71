#pragma once
// Subscriptions: what the program listens to while it is in a given state.
// After every update batch the runtime diffs the new list against the
// running one by identity: new timers start, vanished ones stop, unchanged
// ones keep running (and keep their phase).

#include <mesk/ui/event.hpp>
#include <mesk/ui/geometry.hpp>
#include <mesk/ui/message.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mesk::ui {

class Subscription {
public:
    struct Timer {
        std::chrono::milliseconds interval;
        Msg message;
        // Asked on each tick (on the window's thread) when set: the message
        // goes only when it says there is something new to show.
        std::function<bool()> changed;
    };
    // Sees every window event with the status the widgets gave it.
    struct Listener {
        std::function<std::optional<Msg>(const Event&, Status)> on_event;
    };
    // Draws parts of the window again every `interval`, without a message:
    // for an animation that reads the clock when it is drawn, so that the
    // program is not woken and nothing outside `region` is drawn.
    struct Repaint {
        std::chrono::milliseconds interval;
        std::vector<Rect> region;  // window coordinates
    };
    struct Recipe {
        std::string identity;
        std::variant<Timer, Listener, Repaint> kind;
    };

    Subscription() = default;
    static Subscription none() { return {}; }
    // A timer firing every `interval`; `key` tells apart timers of the same
    // interval.
    template <class M>
    static Subscription every(std::chrono::milliseconds interval, M message, std::string key = {}) {
        Subscription s;
        s.recipes_.push_back(Recipe{"every:" + std::to_string(interval.count()) + ":" + key,
                                    Timer{interval, Msg(std::move(message))}});
        return s;
    }
    // A timer that looks every `interval` and sends `message` only when
    // `changed()` is true: something read without a message (the progress of
    // work off the window's thread) moved on from what the view shows.
    template <class M>
    static Subscription every_if_changed(std::chrono::milliseconds interval, std::function<bool()> changed, M message,
                                         std::string key = {}) {
        Subscription s;
        s.recipes_.push_back(Recipe{"every:" + std::to_string(interval.count()) + ":" + key,
                                    Timer{interval, Msg(std::move(message)), std::move(changed)}});
        return s;
    }
    // Repaints `region` every `interval`; an empty region repaints nothing.
    static Subscription repaint_every(std::chrono::milliseconds interval, std::vector<Rect> region,
                                      std::string key = {}) {
        Subscription s;
        s.recipes_.push_back(Recipe{"repaint:" + std::to_string(interval.count()) + ":" + key,
                                    Repaint{interval, std::move(region)}});
        return s;
    }
    // `f(event, status)` returns an optional application message.
    template <class F>
    static Subscription listen(std::string identity, F f) {
        Subscription s;
        s.recipes_.push_back(Recipe{"listen:" + identity, Listener{[fn = std::move(f)](const Event& e, Status st) -> std::optional<Msg> {
                                        auto m = fn(e, st);
                                        if (!m) return std::nullopt;
                                        return Msg(std::move(*m));
                                    }}});
        return s;
    }
    static Subscription batch(std::vector<Subscription> subs) {
        Subscription s;
        for (auto& sub : subs)
            for (auto& r : sub.recipes_) s.recipes_.push_back(std::move(r));
        return s;
    }

    const std::vector<Recipe>& recipes() const { return recipes_; }

private:
    std::vector<Recipe> recipes_;
};

}  // namespace mesk::ui
