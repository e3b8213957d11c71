#pragma once
// The Select > Modify dialog: one amount for the named operation (grow,
// shrink, feather, border, erode, fade or smooth the selection), then Apply.

#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

#include <cstdint>
#include <string_view>

namespace mesk::ordra_gui::dialogs::selection_modify {

// What an operation does to the selection mask on Apply.
enum class Call : std::uint8_t { None, Grow, Shrink, Feather, Border, Smooth };

struct Operation {
    std::string_view name;
    float opening_value;
    float min;
    float max;
    float step;
    std::string_view unit;  // in the label "Value (unit)"
    Call call;
};

// The row of an operation name, matched exactly; any other name gets the
// "other" row (1 to 100 px, no call).
const Operation& operation(std::string_view name);

struct Input : Frame {
    std::string_view operation;
    float value = 0;
};

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::selection_modify
