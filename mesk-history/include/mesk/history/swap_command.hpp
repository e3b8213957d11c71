#pragma once
// The command of every edit that keeps a whole state from before and after:
// undo writes the one before back, redo the one after. `Put` writes a state
// into the list at the command's target (a layer's index or its id); an
// edit of a new kind is a state record, its `Put` and one alias.

#include <string>
#include <utility>

#include "mesk/history/command.hpp"

namespace mesk::history {

template <typename Layers, typename Target, typename State, void (*Put)(Layers&, Target, const State&)>
class SwapCommand final : public Command<Layers> {
public:
    SwapCommand(Target target, State before, State after, std::string label)
        : target_(std::move(target)), before_(std::move(before)), after_(std::move(after)), label_(std::move(label)) {}
    void undo(Layers& layers) override { Put(layers, target_, before_); }
    void redo(Layers& layers) override { Put(layers, target_, after_); }
    std::string name() const override { return label_; }

    const Target& target() const { return target_; }
    const State& before() const { return before_; }
    const State& after() const { return after_; }

private:
    Target target_;
    State before_;
    State after_;
    std::string label_;
};

}  // namespace mesk::history
