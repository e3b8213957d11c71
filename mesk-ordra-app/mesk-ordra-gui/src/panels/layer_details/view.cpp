// The Layer Details panel's body: its title, until the sheet of the active
// layer's properties is built.
#include "panels/layer_details/view.hpp"

#include <mesk/ui/flex.hpp>
#include <mesk/ui/text.hpp>

namespace mesk::ordra_gui::panels::layer_details {

ui::Element view(const State&, const Input&) {
    return ui::column(ui::text("Layer Details").size(13.0f)).padding(ui::Padding(4.0f));
}

}  // namespace mesk::ordra_gui::panels::layer_details
