// The Layer Style dialog's input: the active layer's styles and the kind chosen last.
#include "app/app.hpp"
#include "dialogs/layer_style/view.hpp"
#include "panels/layer_styles/input.hpp"
#include "theme/shared_theme.hpp"

namespace mesk::ordra_gui::dialogs::layer_style {

Input input(const App& app) {
    return Input{panels::layer_styles::active_layer_styles(app), app.selected_style_kind,
                 current_theme_palette(app.theme), app.dialog_offset.first, app.dialog_offset.second};
}

}  // namespace mesk::ordra_gui::dialogs::layer_style
