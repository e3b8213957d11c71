// The Layer Style dialog's input: the active layer's styles and the kind chosen last.
#include "app/app.hpp"
#include "dialogs/layer_style/view.hpp"
#include "panels/layer_styles/input.hpp"
#include "dialogs/hosting.hpp"
#include "dialogs/kit/frame.hpp"

namespace mesk::ordra_gui::dialogs::layer_style {

Input input(const App& app) {
    return Input{dialog_frame_of(app), panels::layer_styles::active_layer_styles(app), app.selected_style_kind,
                 dialog_room(app).width};
}

}  // namespace mesk::ordra_gui::dialogs::layer_style
