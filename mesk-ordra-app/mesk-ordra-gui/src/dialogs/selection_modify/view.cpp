/*
 * Holds the table of selection operations and builds the dialog from the row that matches the
 * operation's name. The row gives the slider its range, step and unit here, and tells the Apply
 * handler which change to make, so the two can't disagree.
 */
#include "dialogs/selection_modify/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"
#include "messages/image_dialogs.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>

#include <array>
#include <string>

namespace mesk::ordra_gui::dialogs::selection_modify {

namespace {

// Several names may share one call: Erode shrinks like Shrink but stops at 50, and Fade feathers
// like Feather with its own range and step.
constexpr std::array<Operation, 7> kOperations{{
    {"Grow", 5, 1, 100, 1, "px", Call::Grow},
    {"Shrink", 5, 1, 100, 1, "px", Call::Shrink},
    {"Feather", 10, 0, 250, 1, "px", Call::Feather},
    {"Border", 5, 1, 200, 1, "px", Call::Border},
    {"Erode", 5, 1, 50, 1, "px", Call::Shrink},
    {"Fade", 8, 0, 100, 0.5f, "radius", Call::Feather},
    {"Smooth", 5, 1, 100, 1, "px", Call::Smooth},
}};
// Call::None makes Apply leave the mask alone for an unknown name.
constexpr Operation kOther{"", 5, 1, 100, 1, "px", Call::None};

}  // namespace

const Operation& operation(std::string_view name) {
    // Both tables have static storage, so the returned reference stays valid for the life of the
    // program.
    for (const Operation& op : kOperations)
        if (op.name == name) return op;
    return kOther;
}

ui::Element view(const Input& in) {
    const Operation& op = operation(in.operation);
    ui::Element column =
        ui::column(dialog_slider("Value (" + std::string(op.unit) + ")", in.value, {op.min, op.max}, op.step, "", 0,
                                 in.palette, in.text_size, [](float v) { return msg::SetSelectionModifyAmount{v}; }),
                   ui::Rule::horizontal(1.0f),
                   ui::row(dialog_primary_button("Apply", msg::ApplySelectionModify{}, in),
                           dialog_secondary_button("Cancel", msg::CloseDialog{}, in))
                       .spacing(12.0f))
            .spacing(8.0f)
            .padding(ui::Padding(16.0f))
            .width(ui::Length::fixed(in.text(350.0f)));
    return dialog_frame(std::string(in.operation), std::move(column), in);
}

}  // namespace mesk::ordra_gui::dialogs::selection_modify
