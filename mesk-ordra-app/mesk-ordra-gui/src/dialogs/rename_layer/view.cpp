#include "dialogs/rename_layer/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/rename.hpp"

#include <mesk/support/text.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/operation.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>

#include <string>

namespace mesk::ordra_gui::dialogs::rename_layer {

namespace {

ui::Element rename_control(const Input& in) {
    if (!text::trim(in.text).empty()) return dialog_primary_button("Rename", msg::LayerRenameConfirm{}, in.palette);
    // A blank name cannot be confirmed.
    return dialog_inert_button("Rename", in.palette);
}

}  // namespace

ui::Element view(const Input& in) {
    const ThemePalette& p = in.palette;
    ui::Element content =
        ui::column(ui::text("Layer name")
                       .size(13.0f)
                       .color(p.text_secondary)
                       .line_height(ui::LineHeight::relative(1.3f))
                       .font(ui::Font::generic(ui::Font::Family::SansSerif)),
                   ui::text_input("Layer name", std::string(in.text))
                       .id(ui::WidgetId(std::string(kNameFieldId)))
                       .width(ui::Length::fill())
                       .on_input([](std::string text) { return msg::LayerRenameInput{std::move(text)}; })
                       .on_submit(msg::LayerRenameConfirm{}),
                   ui::row(rename_control(in), dialog_secondary_button("Cancel", msg::LayerRenameCancel{}, p))
                       .spacing(8.0f))
            .spacing(8.0f)
            .padding(ui::Padding(14.0f))
            .width(ui::Length::fixed(300.0f));
    return dialog_fixed_frame("Rename Layer", std::move(content), p, 330.0f, 145.0f, in.dx, in.dy);
}

}  // namespace mesk::ordra_gui::dialogs::rename_layer
