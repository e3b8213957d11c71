#pragma once
// The Curves dialog's handlers: points, preview, Reset and Apply.

#include "messages/image_dialogs.hpp"

#include <nlohmann/json_fwd.hpp>

#include <utility>

namespace mesk::ordra_gui::dialogs::curves {

// Where the dialog opens: beside the picture it previews when the canvas
// area has room, so that the preview stays in sight.
std::pair<float, float> opening_offset(const App& app);

ui::Task update(App& app, msg::CurvesDialogMovePoint& m);
ui::Task update(App& app, msg::CurvesDialogAddPoint& m);
ui::Task update(App& app, msg::CurvesDialogRefresh& m);
ui::Task update(App& app, msg::CurvesDialogPreview& m);
ui::Task update(App& app, msg::CurvesDialogReset& m);
ui::Task update(App& app, msg::CurvesDialogApply& m);

}  // namespace mesk::ordra_gui::dialogs::curves
