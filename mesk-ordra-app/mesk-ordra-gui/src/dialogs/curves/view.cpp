/*
 * Builds the Curves card from its Input and keeps no state of its own. Gestures on the graph, the
 * checkbox and the buttons become messages, and what the card shows next depends on the Input of
 * the next call. The graph and texts are gathered in one column that can shrink, while the buttons
 * are built apart from it.
 */
#include "dialogs/curves/view.hpp"

#include "curves_graph/curves_graph.hpp"
#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"
#include "messages/image_dialogs.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <vector>

namespace mesk::ordra_gui::dialogs::curves {

namespace {

const ui::Font kSans = ui::Font::generic(ui::Font::Family::SansSerif);

}  // namespace

ui::Element view(const Input& in) {
    const ThemePalette& p = in.palette;
    // The graph gets its own copy of the points, since the Input only borrows them through a span.
    // Move and add messages carry the new position; Refresh carries nothing and asks for the
    // preview to be worked out again from the stored points.
    CurvesGraph graph = make_curves_graph(
        std::vector<std::pair<float, float>>(in.points.begin(), in.points.end()), p,
        [](std::size_t index, float y) { return msg::CurvesDialogMovePoint{index, y}; },
        [](float x, float y) { return msg::CurvesDialogAddPoint{x, y}; }, [] { return msg::CurvesDialogRefresh{}; });
    graph.histogram = in.histogram;
    graph.label_size = in.text(11.0f);

    ui::Element buttons = reset_cancel_apply(msg::CurvesDialogReset{}, msg::CurvesDialogApply{}, in.can_apply, in);

    // The graph, the texts and Preview give way in a low window; the buttons
    // stay in view.
    ui::Column col;
    col.spacing(8.0f);
    col.push(
        ui::row(ui::text("Channel:").font(kSans).size(in.text(13.0f)), ui::text("RGB").font(kSans).size(in.text(13.0f)))
            .spacing(8.0f));
    // The graph is as wide as the card allows, at most 520 - 2 * 16 = 488 inside the padding,
    // while its height is fixed.
    col.push(ui::canvas(std::move(graph)).width(ui::Length::fill()).height(ui::Length::fixed(360.0f)));
    col.push(
        ui::text("Click to add a point. Drag a point vertically to shape the curve.").font(kSans).size(in.text(12.0f)));
    // An empty error adds no line, so the message takes up room only after a failed Apply.
    if (!in.error.empty())
        col.push(ui::text("Curves could not be applied: " + std::string(in.error))
                     .font(kSans)
                     .size(in.text(12.0f))
                     .color(p.error));
    col.push(ui::Rule::horizontal(1.0f));
    // The tick shows the Input's preview value; a click only sends the wanted value, and the
    // handler does the stashing or restoring.
    col.push(
        ui::checkbox("Preview", in.preview).size(12.0f).spacing(8.0f).text_size(in.text(16.0f)).on_toggle([](bool on) {
            return msg::CurvesDialogPreview{on};
        }));
    ui::Element card = ui::column(yielding_body(std::move(col)), std::move(buttons))
                           .spacing(8.0f)
                           .padding(ui::Padding(16.0f))
                           .width(ui::Length::fixed(kCardWidth));
    // As tall as what it holds, which grows with the text size.
    return dialog_width_frame("Curves", std::move(card), kCardWidth, in);
}

}  // namespace mesk::ordra_gui::dialogs::curves
