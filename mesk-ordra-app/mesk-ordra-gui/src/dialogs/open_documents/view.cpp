/*
 * Builds the Open Documents card over a backdrop: a title bar, one button per entry and a Close
 * button. A row sends the index of its document, and Close sends the message that closes the
 * dialog. The card is moved by the dialog's offset while the backdrop stays in place.
 */
#include "dialogs/open_documents/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"
#include "messages/files.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>

#include <string>

namespace mesk::ordra_gui::dialogs::open_documents {

std::string row_label(const Entry& entry, bool active) {
    std::string label = active ? "\u25cf " : "  ";
    label += entry.name;
    if (entry.unsaved) label += " *";
    return label;
}

ui::Element view(const Input& in) {
    const ThemePalette& p = in.palette;
    ui::Column rows;
    rows.spacing(2.0f).padding(ui::Padding(10.0f, 10.0f, 0.0f, 10.0f));
    // The index i goes out unchanged in SwitchDocument, so the entries must stand in the order
    // that message counts in; active is compared with the same index.
    for (std::size_t i = 0; i < in.entries.size(); ++i) {
        ui::Element label = ui::container(ui::text(row_label(in.entries[i], i == in.active)).size(in.text(12.0f)))
                                .width(ui::Length::fill())
                                .padding(ui::Padding(7.0f, 8.0f, 7.0f, 8.0f));
        rows.push(ui::button(std::move(label))
                      .width(ui::Length::fill())
                      .on_press(msg::SwitchDocument{i})
                      .style([p](ui::ButtonStatus s) {
                          ui::ButtonStyle st;
                          // Hovering is the one state with a fill of its own; a pressed row falls
                          // back to the panel colour.
                          st.background = s == ui::ButtonStatus::Hovered ? p.hover_bg : p.panel_bg;
                          st.text_color = p.text;
                          return st;
                      }));
    }
    // The list is as tall as its rows while the room allows, then scrolls;
    // Close stays under it, in view.
    ui::Element close =
        ui::row(ui::button(ui::text("Close").size(in.text(12.0f)))
                    .on_press(msg::CloseDialog{})
                    .style([accent = p.accent](ui::ButtonStatus s) { return dialog_primary_button_style(accent, s); }))
            .padding(ui::Padding(6.0f, 10.0f, 10.0f, 10.0f));
    // The rows fill what the window offers; the card does not share it
    // with the spaces that centre it.
    ui::Element card = ui::container(ui::column(dialog_title_bar("Open Documents", p, false, in.text(1.0f)),
                                                yielding_body(std::move(rows)), std::move(close)))
                           .width(ui::Length::shrink())
                           .padding(ui::Padding(1.0f))
                           .style(dialog_card_style(p, false));
    // The backdrop is the first layer, so the card is drawn above it.
    return ui::stack(dialog_backdrop(), shift_element(std::move(card), in.dx, in.dy))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

}  // namespace mesk::ordra_gui::dialogs::open_documents
