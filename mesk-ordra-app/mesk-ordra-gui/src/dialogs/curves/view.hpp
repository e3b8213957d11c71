#pragma once
// The Curves dialog: one tone curve for every channel of the active layer,
// shaped on the curves graph, with a live preview, Reset, Cancel and Apply.

#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

namespace mesk::ordra_gui::dialogs::curves {

// The card's width, and its height at the default text size (a larger text
// makes it taller).
inline constexpr float kCardWidth = 520.0f;
inline constexpr float kCardHeight = 540.0f;

struct Input : Frame {
    std::span<const std::pair<float, float>> points;
    std::shared_ptr<const std::array<float, 256>> histogram;  // the layer's tones; none for an empty layer
    bool preview = false;
    bool can_apply = false;
    std::string_view error;  // why the last Apply failed; empty when it did not
};

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::curves
