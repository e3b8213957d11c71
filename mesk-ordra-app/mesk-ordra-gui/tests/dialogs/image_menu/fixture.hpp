#pragma once
// An App on one w x h canvas with an Image-menu dialog open, and the open
// dialog's element tree alone (the window around it has fields of its own).

#include "../../dispatch_fixture.hpp"
#include "dialogs/hosting.hpp"
#include "dialogs/image_menu/update.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/inspect.hpp>

namespace mesk::ordra_gui::test {

inline ui::Element dialog_of(const App& app) {
    auto layer = dialogs::dialog_layer(app);
    return layer ? std::move(*layer) : ui::Element();
}

// Presses the button labelled `label` in the open dialog.
inline void press(App& app, std::string_view label) {
    const ui::Element view = dialog_of(app);
    const ui::Button* b = ui::find_button(view, label);
    ASSERT_TRUE(b) << label;
    ASSERT_TRUE(b->message()) << label;
    app.update(*b->message());
}

}  // namespace mesk::ordra_gui::test
