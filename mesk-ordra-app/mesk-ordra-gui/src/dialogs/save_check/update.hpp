#pragma once
// The Save Check dialog's answers: go on with the save that asked (it asks
// its next question, if any, then writes), or take it through Save As (as a
// MESK file when the question was about flattening). Cancel is the dialog
// host's: the save, and a close waiting for it, stop there.

#include "app/fwd.hpp"

namespace mesk::ordra_gui::dialogs::save_check {

ui::Task go_on(App& app);
ui::Task save_as(App& app);

}  // namespace mesk::ordra_gui::dialogs::save_check
