#pragma once
// The Save Error dialog's answers: save to the suggested copy path, or try
// the same save again.

#include "app/fwd.hpp"

namespace mesk::ordra_gui::dialogs::save_error {

ui::Task save_to_suggested_path(App& app);
ui::Task try_again(App& app);

}  // namespace mesk::ordra_gui::dialogs::save_error
