// The Canvas panel's view: the GPU canvas program of this frame, the overlay
// above it, the inline text editor and the shape action bar, and the status
// bar, built from the panel's input alone.
#include "panels/canvas/view.hpp"
#include "selection/selection_drag.hpp"
#include "widgets/bordered_box.hpp"

#include "panels/canvas/canvas_view.hpp"
#include "messages/shapes.hpp"
#include "messages/text_edit.hpp"
#include "widget_messages/inline_text_keys.hpp"

#include <mesk/ordra_canvas_core/texture_update.hpp>
#include <mesk/support/log.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/shader.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_editor.hpp>
#include <mesk/ui/text_input.hpp>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace mesk::ordra_gui::canvas {

namespace {

// Truncated to a whole number of pixels, saturating; NaN gives 0.
std::uint32_t whole_pixels(float v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0f) return 4294967295u;
    return static_cast<std::uint32_t>(v);
}

// The labels of the shape action bar, in order.
constexpr std::string_view kActionLabels[] = {"Apply", "Cancel", "Flip H", "Flip V", "Delete"};

// A button of the shape action bar over the picture, in the theme's panel
// colours and the interface font.
ui::Element action_button(std::string_view label, ui::Msg message, const PanelInput& in) {
    const ThemePalette& palette = in.palette;
    auto style = [surface = palette.panel_bg, hover = palette.hover_bg, text = palette.text,
                  border = palette.border](ui::ButtonStatus status) {
        ui::ButtonStyle s;
        s.background = status == ui::ButtonStatus::Hovered ? hover : surface;
        s.text_color = text;
        s.border = ui::Border{border, 1, ui::Radius(4)};
        return s;
    };
    return ui::button(ui::text(std::string(label)).size(in.text_size).font(in.font))
        .padding(ui::Padding(3, 8))
        .style(style)
        .on_press(std::move(message));
}

ui::Element status_bar(const PanelInput& in) {
    const ThemePalette& pal = in.palette;
    // The tool a step under the small text size and the rest two steps
    // under it (11 and 10 at the default setting), in the interface font.
    const float tool_size = in.small_text_size - 1;
    const float size = in.small_text_size - 2;
    const auto label = [&](std::string s, float text_size) {
        return ui::text(std::move(s)).size(text_size).font(in.font);
    };
    ui::Row row_a;
    row_a.spacing(4).align_y(ui::Alignment::Center);
    row_a.push(label(in.tool_name, tool_size));
    row_a.push(ui::Rule::horizontal(1));
    row_a.push(label(drag_size_text(in.overlay.selection_drag, in.overlay.shape_drag, in.canvas_w, in.canvas_h), size));
    if (!in.editing_mask)
        return ui::container(std::move(row_a)).padding(ui::Padding(2, 8)).width(ui::Length::fill());
    const ui::BoxStyle badge_style =
        bordered_box(ui::Color{pal.success.r, pal.success.g, pal.success.b, 0.16f}, pal.success);
    auto badge =
        ui::container(label("MASK EDITING", size).color(pal.success)).padding(ui::Padding(1, 4)).style(badge_style);
    ui::Column col;
    col.push(ui::row(std::move(badge), std::move(row_a)).spacing(6).align_y(ui::Alignment::Center));
    if (in.mask_notice) col.push(label(*in.mask_notice, size).color(pal.error));
    ui::BoxStyle frame;
    frame.border = ui::Border{pal.success, 1, ui::Radius(0)};
    return ui::container(std::move(col)).padding(ui::Padding(2, 8)).width(ui::Length::fill()).style(frame);
}

std::uint64_t pending_area(const DirtyRect& r) {
    return r.x1 > r.x0 && r.y1 > r.y0 ? std::uint64_t{r.x1 - r.x0} * (r.y1 - r.y0) : 0;
}

}  // namespace

ordra_canvas_core::ShaderCanvas shader_canvas_for(const PanelInput& in) {
    ordra_canvas_core::ShaderCanvas c;
    UploadCells cells = in.cells;
    // A frame that was built but never drawn leaves its changes to this one.
    if (cells.upload_ticket && !cells.upload_ticket->load()) {
        if (cells.unconfirmed_full) cells.full_upload = true;
        if (cells.unconfirmed_selection) cells.selection_dirty = true;
        if (cells.unconfirmed_region)
            cells.dirty_region = cells.dirty_region
                                     ? ordra_canvas_core::unite(*cells.dirty_region, *cells.unconfirmed_region)
                                     : *cells.unconfirmed_region;
    }
    std::optional<DirtyRect> pending = std::exchange(cells.dirty_region, std::nullopt);
    bool full = std::exchange(cells.full_upload, false);
    // A change over most of the canvas is sent from the composite itself when
    // the frame is drawn: packing a copy of it first would double the bytes
    // moved, on the window's thread (64 MiB at 4096 x 4096).
    if (pending && 2 * pending_area(*pending) >= std::uint64_t{in.canvas_w} * in.canvas_h) full = true;
    if (full) pending.reset();
    cells.unconfirmed_region = pending;
    cells.unconfirmed_full = full;
    cells.upload_ticket = std::make_shared<std::atomic<bool>>(false);
    c.upload_ticket = cells.upload_ticket;
    if (!full && pending) {
        auto packed = in.composite_pixels
                          ? in.composite_pixels->read([&](std::span<const std::uint8_t> px) {
                                return ordra_canvas_core::texture_update::pack_dirty_region(px, in.canvas_w, *pending);
                            })
                          : ordra_canvas_core::texture_update::pack_dirty_region({}, in.canvas_w, *pending);
        if (packed) {
            c.texture_update = std::move(*packed);
        } else {
            log::error(kCanvasLogTarget, "failed to pack canvas texture update: {}", packed.error());
            cells.full_upload = true;
        }
    }
    c.composite_pixels = in.composite_pixels;
    c.pan_offset = {in.pan_offset.first, in.pan_offset.second};
    c.selection_mask = in.selection_overlay;
    c.canvas_w = in.canvas_w;
    c.canvas_h = in.canvas_h;
    c.zoom = in.zoom;
    c.modifiers = in.modifiers;
    // Wraps every 6 s, so the moving dashes never jump.
    c.anim_time = 2.0f * (static_cast<float>(in.selection_turns % 3) + in.selection_phase);
    c.anim_since = in.selection_phase_at;
    c.full_upload = full;
    c.space_held = in.space_held;
    c.selection_dirty = std::exchange(cells.selection_dirty, false);
    cells.unconfirmed_selection = c.selection_dirty;
    c.quick_mask = in.quick_mask;
    c.backdrop = in.backdrop;
    return c;
}

std::pair<float, float> shape_action_bar_size(float text_size) {
    std::size_t characters = 0;
    for (std::string_view label : kActionLabels) characters += label.size();
    constexpr float kButtonFrame = 2 * 8 + 2;  // padding and border of one button
    constexpr float kButtons = std::size(kActionLabels);
    const float width =
        0.62f * text_size * static_cast<float>(characters) + kButtons * kButtonFrame + (kButtons - 1) * 4;
    return {width, 1.3f * text_size + 15};
}

std::pair<float, float> shape_action_bar_position(const Quad& b, float z, std::pair<float, float> view,
                                                  std::uint32_t dw, std::uint32_t dh, std::pair<float, float> pan,
                                                  std::pair<float, float> bar) {
    const auto [vw, vh] = view;
    const auto [bw, bh] = bar;
    const float left = std::clamp(((b[0] + b[2]) / 2) * z + (vw - static_cast<float>(dw) * z) / 2 + pan.first - bw / 2,
                                  4.0f, std::max(vw - bw - 4, 4.0f));
    const float top = std::clamp((std::max(b[1], b[3]) + 10) * z + (vh - static_cast<float>(dh) * z) / 2 + pan.second,
                                 4.0f, std::max(vh - bh - 4, 4.0f));
    return {left, top};
}

std::string drag_size_text(const std::optional<Quad>& sel, const std::optional<Quad>& shape, std::uint32_t canvas_w,
                           std::uint32_t canvas_h) {
    std::string out;
    if (sel) {
        // The pixels the selection will hold, not the pointer's travel.
        const auto [w, h] = selected_rect_size({(*sel)[0], (*sel)[1]}, {(*sel)[2], (*sel)[3]}, canvas_w, canvas_h);
        out = fmt::format("Selection: {}×{}", w, h);
    }
    if (shape) {
        if (!out.empty()) out += " | ";
        out += fmt::format("Shape: {}×{}", whole_pixels(std::fabs((*shape)[2] - (*shape)[0])),
                           whole_pixels(std::fabs((*shape)[3] - (*shape)[1])));
    }
    return out;
}

ui::Element inline_text_editor_element(const InlineEditorInput& in) {
    auto transparent = [](ui::TextInputStatus) {
        ui::TextInputStyle s;
        s.background = ui::Color::Transparent;
        s.border = ui::Border{ui::Color::Transparent, 0, ui::Radius(0)};
        s.placeholder = ui::Color::Transparent;
        s.value = ui::Color::Transparent;
        s.selection = ui::Color::Transparent;
        return s;
    };
    auto editor = ui::TextEditor(*in.content)
                      .on_action([](ui::EditorAction a) { return msg::InlineTextEditorAction{std::move(a)}; })
                      .key_binding(widget_messages::inline_text_key_binding)
                      .width(ui::Length::fixed(1))
                      .height(ui::Length::fixed(1))
                      .padding(ui::Padding(0))
                      .line_height(ui::LineHeight::relative(1.3f))
                      .style(transparent);
    auto holder = ui::container(std::move(editor))
                      .id(ui::WidgetId(std::string(kInlineTextEditorId)))
                      .width(ui::Length::fixed(1))
                      .height(ui::Length::fixed(1))
                      .padding(ui::Padding(0));
    return ui::container(std::move(holder)).padding(ui::Padding(in.y, 0, 0, in.x));
}

ui::Element canvas_panel_view(const PanelInput& in) {
    // The tool overlay shows the cursor of the tool, but presses pass through
    // it to the canvas below; anything above it (the text editor, the shape
    // action bar, popups, dialogs) keeps them from the canvas.
    ui::Stack area;
    area.push(ui::shader(CanvasWidget{shader_canvas_for(in)}).width(ui::Length::fill()).height(ui::Length::fill()));
    area.push_see_through(overlay_canvas(in.overlay));
    if (in.inline_editor && in.inline_editor->content) area.push(inline_text_editor_element(*in.inline_editor));
    if (in.shape_bounds) {
        const auto [left, top] =
            shape_action_bar_position(*in.shape_bounds, in.zoom, in.viewport_size, in.canvas_w, in.canvas_h,
                                      in.pan_offset, shape_action_bar_size(in.text_size));
        auto bar = ui::row(action_button(kActionLabels[0], msg::ApplyShapeEdit{}, in),
                           action_button(kActionLabels[1], msg::CancelShapeEdit{}, in),
                           action_button(kActionLabels[2], msg::FlipShapeHorizontal{}, in),
                           action_button(kActionLabels[3], msg::FlipShapeVertical{}, in),
                           action_button(kActionLabels[4], msg::DeleteSelectedShape{}, in))
                       .spacing(4);
        area.push(ui::container(std::move(bar)).padding(ui::Padding(top, 0, 0, left)));
    }
    if (in.held_by) {
        // Over everything: the document takes no edits while its work runs.
        ui::BoxStyle dim;
        dim.background = ui::Color::rgba(0, 0, 0, 0.35f);
        area.push(ui::container(task_progress_card(*in.held_by, in.palette))
                      .width(ui::Length::fill())
                      .height(ui::Length::fill())
                      .center()
                      .style(dim));
    }
    return ui::column(ui::container(std::move(area)).width(ui::Length::fill()).height(ui::Length::fill()),
                      status_bar(in))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

}  // namespace mesk::ordra_gui::canvas
