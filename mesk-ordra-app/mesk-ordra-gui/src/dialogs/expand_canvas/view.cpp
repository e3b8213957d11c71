/*
 * Builds the prompt shown when a pasted picture does not fit the canvas: a question with both
 * sizes above an Expand and a Cancel button. It compares no sizes itself and only prints those it
 * is given. Expand sends the general DialogConfirm message, so the choice of what to do is made by
 * that message's handler, and Cancel sends CloseDialog.
 */
#include "dialogs/expand_canvas/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"
#include "messages/image_dialogs.hpp"

#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <fmt/format.h>

namespace mesk::ordra_gui::dialogs::expand_canvas {

ui::Element view(const Input& in) {
    const ExpandCanvasSizes& s = in.sizes;
    // The picture's size comes first, then the canvas's: for 1920x1080 on 800x600 it reads "Pasted
    // image (1920x1080) is larger than the canvas (800x600)."
    std::string question = fmt::format(
        "Pasted image ({}x{}) is larger than the canvas ({}x{}). Expand the document to fit the pasted content?",
        s.picture_width, s.picture_height, s.canvas_width, s.canvas_height);
    // Column spacing is zero, so the Space elements alone set the gaps: 12 above the question,
    // added to the padding of 24, and 16 between it and the buttons.
    ui::Element column = ui::column(ui::Space(ui::Length::shrink(), ui::Length::fixed(12.0f)),
                                    ui::text(std::move(question))
                                        .size(in.text(12.0f))
                                        .line_height(ui::LineHeight::relative(1.3f))
                                        .width(ui::Length::fill()),
                                    ui::Space(ui::Length::shrink(), ui::Length::fixed(16.0f)),
                                    ui::row(dialog_primary_button("Expand", msg::DialogConfirm{}, in),
                                            ui::Space(ui::Length::fixed(8.0f), ui::Length::shrink()),
                                            dialog_secondary_button("Cancel", msg::CloseDialog{}, in)))
                             .spacing(0.0f)
                             // The question is longer than a line: the column takes its
                             // greatest width, and the text wraps within it.
                             .width(ui::Length::fixed(in.text(420.0f)))
                             .padding(ui::Padding(24.0f));
    return dialog_frame("Expand Canvas", std::move(column), in);
}

}  // namespace mesk::ordra_gui::dialogs::expand_canvas
