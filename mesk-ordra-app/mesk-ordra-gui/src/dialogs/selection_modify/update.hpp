#pragma once
// The Select > Modify dialog's handlers: the amount and Apply.

#include "messages/image_dialogs.hpp"

namespace mesk::ordra_gui::dialogs::selection_modify {

ui::Task update(App& app, msg::SetSelectionModifyAmount& m);
ui::Task update(App& app, msg::ApplySelectionModify& m);

// The amount as whole pixels: truncated, negative and NaN 0, capped at the
// largest 32-bit value.
std::uint32_t whole_pixels(float amount);

}  // namespace mesk::ordra_gui::dialogs::selection_modify
