/*
 * Builds the Save Error dialog as a tree of UI elements from one Input, keeping no state of its
 * own. view() stacks the target path in a tinted box, the error and the suggested path above a
 * group of buttons, then hands the column to dialog_frame. The buttons only carry messages; the
 * saving is left to whatever handles them.
 */
#include "dialogs/save_error/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"
#include "messages/image_dialogs.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/wrap.hpp>

#include <fmt/format.h>

#include <string>

namespace mesk::ordra_gui::dialogs::save_error {

// Black at 8% opacity tints whatever lies behind the box, so no palette colour is needed.
ui::BoxStyle path_box_style() {
    ui::BoxStyle s;
    s.background = ui::Color::rgba(0.0f, 0.0f, 0.0f, 0.08f);
    s.border.width = 0.0f;
    s.border.radius = ui::Radius(2.0f);
    return s;
}

ui::Element view(const Input& in) {
    auto gap = [](float h) { return ui::Space::with_height(ui::Length::fixed(h)); };
    auto label = [&in](const char* t) {
        return ui::text(t).size(in.text(13.0f)).line_height(ui::LineHeight::relative(1.3f));
    };
    // Column spacing is 0 so that the explicit gaps alone set the distances between rows. Text
    // sizes and the maximum width go through in.text(), while gaps and padding are plain
    // constants.
    ui::Element content = ui::column(gap(12.0f), label("Target path:"),
                                     ui::container(ui::text(std::string(in.target_path)).size(in.text(12.0f)))
                                         .padding(ui::Padding(4.0f))
                                         .style(path_box_style()),
                                     gap(8.0f), ui::text(fmt::format("Error: {}", in.error)).size(in.text(12.0f)),
                                     gap(4.0f), label("Suggested action:"),
                                     ui::text(std::string(in.suggested_path)).size(in.text(12.0f)), gap(12.0f),
                                     ui::wrap(dialog_primary_button("Save to Suggested Path", msg::DialogConfirm{}, in),
                                              dialog_secondary_button("Try Again", msg::DialogAlternative{}, in),
                                              dialog_secondary_button("Close", msg::CloseDialog{}, in))
                                         .spacing(8.0f)
                                         .line_spacing(8.0f))
                              .spacing(0.0f)
                              .max_width(in.text(420.0f))
                              .padding(ui::Padding(24.0f));
    return dialog_frame("Save Error", std::move(content), in);
}

}  // namespace mesk::ordra_gui::dialogs::save_error
