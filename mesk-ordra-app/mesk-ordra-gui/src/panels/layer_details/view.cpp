// The Layer Details panel: the active layer's properties as label and value
// pairs, from the cached rows; no controls.
#include "panels/layer_details/view.hpp"

#include "panels/panel_style.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/wrap.hpp>

#include <cmath>
#include <fmt/format.h>

namespace mesk::ordra_gui::panels::layer_details {

namespace {

// A multiple of the text size, shared by labels and values so that both keep the same line height:
// 16.9 at size 13.
const ui::LineHeight kLine = ui::LineHeight::relative(1.3f);

// Raster has no case of its own: it and any type not listed take the default.
std::string_view type_name(protocol::LayerType t) {
    switch (t) {
    case protocol::LayerType::Vector: return "Vector";
    case protocol::LayerType::Text: return "Text";
    case protocol::LayerType::Mask: return "Mask";
    case protocol::LayerType::Group: return "Group";
    default: return "Raster";
    }
}

std::string yes_no(bool v) { return v ? "Yes" : "No"; }

ui::Element sheet(const protocol::LayerInfo& r, float size) {
    ui::Column c;
    c.spacing(3);
    c.push(detail_row("Name:", r.name, size));
    c.push(detail_row("ID:", std::to_string(r.id), size));
    c.push(detail_row("Type:", std::string(type_name(r.layer_type)), size));
    c.push(detail_row("Size:", fmt::format("{}x{}", r.width, r.height), size));
    c.push(ui::Rule::horizontal(1));
    c.push(detail_row("Blend:", std::string(blend::blend_mode_name(r.blend_mode)), size));
    c.push(detail_row("Opacity:", opacity_text(r.opacity), size));
    c.push(detail_row("Visible:", yes_no(r.visible), size));
    c.push(detail_row("Locked:", yes_no(r.locked), size));
    c.push(detail_row("Clip Mask:", yes_no(r.clipping_mask), size));
    c.push(detail_row("Parent:", parent_text(r.parent_id), size));
    c.push(ui::Rule::horizontal(1));
    c.push(detail_row("Effects:", yes_no(r.has_effects), size));
    // Follows is_vector rather than the layer type, so a vector layer without shapes reads "0
    // shapes" and "None" is kept for layers that are not vector.
    c.push(detail_row("Vector:", r.is_vector ? fmt::format("{} shapes", r.vector_shape_count) : std::string("None"),
                      size));
    c.push(detail_row("Collapsed:", yes_no(r.collapsed), size));
    return c;
}

}  // namespace

std::string opacity_text(float opacity) {
    // nearbyint follows the current rounding mode, by default halves to even: 0.125 gives 12.5 and
    // reads "12%", 0.375 gives 37.5 and reads "38%". The value is not clamped, so 1.5 would read
    // "150%".
    return fmt::format("{}%", static_cast<long long>(std::nearbyint(opacity * 100.0f)));
}

std::string parent_text(std::optional<std::uint64_t> parent) {
    // Tests whether there is a parent, not its value: an id of 0 would read "Some(0)".
    return parent ? fmt::format("Some({})", *parent) : std::string("None");
}

ui::Element detail_row(std::string label, std::string value, float text_size) {
    // The value moves under its label where a narrow pane with large text
    // leaves it no room beside it.
    return ui::wrap(ui::text(std::move(label)).size(text_size).line_height(kLine),
                    ui::text(std::move(value)).size(text_size).line_height(kLine).wrapping(ui::Wrapping::WordOrGlyph))
        .spacing(4)
        .line_spacing(0);
}

ui::Element view(const State&, const Input& input) {
    // Stays null when no row has the active id, as with an empty list; the pointer goes into the
    // caller's rows and is used only within this call.
    const protocol::LayerInfo* row = nullptr;
    for (const auto& r : input.rows)
        if (r.id == input.active_id) {
            row = &r;
            break;
        }
    const float size = input.text_size;
    // The hint is set one step over the sheet's text, 14 at the default 13.
    ui::Element content =
        row ? sheet(*row, size) : ui::Element(ui::text("No layer selected").size(size + 1.0f).line_height(kLine));
    return ui::container(ui::column(ui::scrollable(std::move(content)).width(ui::Length::fill())).padding(4))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(panel_card_style(input.palette));
}

}  // namespace mesk::ordra_gui::panels::layer_details
