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
    if (!text::trim(in.text).empty()) return dialog_primary_button("Rename", msg::LayerRenameConfirm{}, in);
    // A blank name cannot be confirmed.
    return dialog_inert_button("Rename", in);
}

}  // namespace

ui::Element view(const Input& in) {
    // The frame's text size (the field `text` is the name typed).
    const Frame& f = in;
    const ThemePalette& p = in.palette;
    ui::Element content =
        ui::column(
            ui::text("Layer name")
                .size(f.text(13.0f))
                .color(p.text_secondary)
                .line_height(ui::LineHeight::relative(1.3f))
                .font(ui::Font::generic(ui::Font::Family::SansSerif)),
            ui::text_input("Layer name", std::string(in.text))
                .id(ui::WidgetId(std::string(kNameFieldId)))
                .width(ui::Length::fill())
                .on_input([](std::string text) { return msg::LayerRenameInput{std::move(text)}; })
                .on_submit(msg::LayerRenameConfirm{}),
            ui::row(rename_control(in), dialog_secondary_button("Cancel", msg::LayerRenameCancel{}, in)).spacing(8.0f))
            .spacing(8.0f)
            .padding(ui::Padding(14.0f))
            .width(ui::Length::fill());
    // As tall as what it holds at the text size: a fixed height cut the
    // buttons off under a larger field.
    return dialog_width_frame("Rename Layer", std::move(content), f.text(330.0f), in);
}

}  // namespace mesk::ordra_gui::dialogs::rename_layer
