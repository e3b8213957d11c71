#pragma once
// The Save Error dialog's answers: save to the suggested copy path, or try
// the same save again.

namespace mesk::ui {
class Task;
}

namespace mesk::ordra_gui {
class App;
}

namespace mesk::ordra_gui::dialogs::save_error {

ui::Task save_to_suggested_path(App& app);
ui::Task try_again(App& app);

}  // namespace mesk::ordra_gui::dialogs::save_error
