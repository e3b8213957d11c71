#pragma once
// When the last paste request was accepted: a second one within the same
// second is a repeat and is ignored.

#include <chrono>
#include <optional>

namespace mesk::ordra_gui::state {

struct Pasting {
    std::optional<std::chrono::steady_clock::time_point> last_paste;
};

}  // namespace mesk::ordra_gui::state
