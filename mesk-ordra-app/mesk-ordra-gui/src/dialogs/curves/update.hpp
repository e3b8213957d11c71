#pragma once
// The Curves dialog's handlers: points, preview, Reset and Apply.

#include "messages/image_dialogs.hpp"

#include <nlohmann/json_fwd.hpp>

namespace mesk::ordra_gui::dialogs::curves {

ui::Task update(App& app, msg::CurvesDialogMovePoint& m);
ui::Task update(App& app, msg::CurvesDialogAddPoint& m);
ui::Task update(App& app, msg::CurvesDialogRefresh& m);
ui::Task update(App& app, msg::CurvesDialogPreview& m);
ui::Task update(App& app, msg::CurvesDialogReset& m);
ui::Task update(App& app, msg::CurvesDialogApply& m);

}  // namespace mesk::ordra_gui::dialogs::curves
