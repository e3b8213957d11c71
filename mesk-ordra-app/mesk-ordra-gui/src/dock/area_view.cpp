/*
 * Turns the current DockState into the elements drawn for the dock and sends user input out as
 * messages, changing no state itself. dock_area starts from the pane grid, puts the right rail
 * beside it and, when needed, stacks the drop preview and then the flyout on top. The grid's drag
 * events pass through drop_message, which translates the toolkit's targets into the dock's own
 * types. Floating panels are built one at a time by floating_panel, each as a full-size layer that
 * dock_area does not add. Panel bodies come from the ViewInput's body callback, so the headers and
 * frames here work for any panel.
 */
#include "assets/assets.hpp"
#include "dock/views.hpp"
#include "messages/dock.hpp"
#include "widgets/bordered_box.hpp"
#include "widgets/tooltips.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::dock {

namespace {

constexpr float kFlyoutWidth = 320.0f;
// Has to equal dock::kSideRailWidth, which the window chrome subtracts from the dock area. If the
// two differ, the grid is drawn at another width than the one used for drop targets and relayout.
constexpr float kRailWidth = 36.0f;
// A 32 px button with the rail's 2 px padding on both sides fills the 36 px rail.
constexpr float kRailButton = 32.0f;
// Three cells side by side make the drop cross 72 px wide. drop_cross_origin subtracts half of
// that, 36, so the two change together.
constexpr float kCell = 24.0f;

// A coordinate as the width of a spacer: negative or not a number is 0.
float at_least_zero(float v) { return std::isnan(v) ? 0.0f : std::max(v, 0.0f); }

ui::Element own_icon(PanelId panel, float size) {
    return ui::svg(embedded_asset(icon_path(panel))).width(ui::Length::fixed(size)).height(ui::Length::fixed(size));
}

// Cut with "…" when the buttons leave too little room.
ui::Element title_text(PanelId panel, const UiMetrics& m, const ThemePalette& p) {
    return elided(ui::text(std::string(title(panel)))
                      .font(m.font)
                      .size(m.title_text_size)
                      .line_height(ui::LineHeight::relative(1.3f))
                      .color(p.text),
                  p);
}

ui::Element tipped(ui::Button button, std::string_view tip, TooltipSide side, const ThemePalette& p) {
    // These tooltips keep the default metrics whatever the settings say.
    return with_tooltip_str(std::move(button), tip, side, p, default_ui_metrics());
}

// A panel's body in a floating window or the flyout: clipped to the room
// below the header, scrolled when it is taller, as in a docked pane.
ui::Element fitted(ui::Element body) {
    // Fills the space left by its parent, so the caller must give the surrounding column a bounded
    // height; otherwise the body has nothing to scroll against.
    return ui::scrollable(std::move(body))
        .fit(true)
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .bar_width(6)
        .scroller_width(6);
}

ui::PaneDragEvent::Kind kind_of(const ui::PaneDragEvent& e) { return e.kind; }

// Translates the grid's drop target into the dock's. The target names either an outer edge of the
// whole grid or a region of one pane, and the std::get below relies on there being no third case.
DropTarget drop_target_of(const ui::PaneTarget& t) {
    if (const auto* edge = std::get_if<ui::PaneTarget::OnEdge>(&t.where)) {
        switch (edge->edge) {
        case ui::Edge::Top: return DockEdgeTarget{DockEdge::Top};
        case ui::Edge::Left: return DockEdgeTarget{DockEdge::Left};
        case ui::Edge::Right: return DockEdgeTarget{DockEdge::Right};
        // Leaves the switch for the return after it, so every path through this branch yields a
        // target.
        case ui::Edge::Bottom: break;
        }
        return DockEdgeTarget{DockEdge::Bottom};
    }
    const auto& on = std::get<ui::PaneTarget::OnPane>(t.where);
    // Center is the starting value, so the Center case below has nothing to assign.
    PaneRegion region = PaneRegion::Center;
    switch (on.region) {
    case ui::Region::Top: region = PaneRegion::Top; break;
    case ui::Region::Left: region = PaneRegion::Left; break;
    case ui::Region::Right: region = PaneRegion::Right; break;
    case ui::Region::Bottom: region = PaneRegion::Bottom; break;
    case ui::Region::Center: break;
    }
    return DockPaneTarget{on.pane, region};
}

// Packs all stages of a pane drag into one message type, because the grid accepts a single drag
// callback. Picked starts the drag, Dropped ends it with a target, and Canceled falls out of the
// switch to the final return.
msg::DockDropPane drop_message(const ui::PaneDragEvent& e) {
    switch (kind_of(e)) {
    case ui::PaneDragEvent::Kind::Picked: return {DockPaneDragStart{e.pane}};
    case ui::PaneDragEvent::Kind::Dropped: {
        DockDropTarget target;
        // A release over no target is still sent as a drop, with the target left empty, and not as
        // a cancel. The preview is not filled in here.
        if (e.target) target.target = drop_target_of(*e.target);
        return {DockPaneDrop{target, e.pane}};
    }
    case ui::PaneDragEvent::Kind::Canceled: break;
    }
    return {DockPaneDragCancel{}};
}

// One icon button per minimised panel, in the order of the rail's list. A press toggles that
// panel's flyout.
ui::Element side_rail(const std::vector<PanelId>& panels, const ThemePalette& p) {
    ui::Column column;
    column.spacing(3).padding(ui::Padding(4, 2));
    for (PanelId panel : panels) {
        // The style callback holds its own copy of the palette, so it does not depend on the
        // lifetime of the reference p.
        auto button = ui::button(own_icon(panel, 14))
                          .padding(6)
                          .width(ui::Length::fixed(kRailButton))
                          .height(ui::Length::fixed(kRailButton))
                          .on_press(msg::DockToggleFlyout{panel})
                          .style([p](ui::ButtonStatus st) { return flat_button_style(st, p); });
        // The rail is the rightmost part of the dock, so its tooltips open to the left.
        column.push(tipped(std::move(button), title(panel), TooltipSide::Left, p));
    }
    const ui::BoxStyle style = bordered_box(p.window_bg, p.divider);
    return ui::container(std::move(column))
        .width(ui::Length::fixed(kRailWidth))
        .height(ui::Length::fill())
        .style(style);
}

// Shows where a dragged panel would land: a tinted box over r and a cross of arrows at its centre.
// r is in dock-area pixels and the layer starts at the dock area's corner, so no conversion is
// needed.
ui::Element drop_overlay(const DockRect& r, const ThemePalette& p) {
    const ui::BoxStyle box = bordered_box(p.accent.with_alpha(0.22f), p.accent, 2.0f);
    // The box is positioned by spacers: one of height r.y above it and one of width r.x to its
    // left.
    auto highlight = ui::column(ui::Space(ui::Length::shrink(), ui::Length::fixed(at_least_zero(r.y))),
                                ui::row(ui::Space(ui::Length::fixed(at_least_zero(r.x)), ui::Length::shrink()),
                                        ui::container(ui::Space(ui::Length::fixed(0), ui::Length::fixed(0)))
                                            .width(ui::Length::fixed(r.width))
                                            .height(ui::Length::fixed(r.height))
                                            .style(box)));
    // Corner cells are empty but keep the full cell size, so the up and down arrows line up with
    // the middle column.
    auto blank = [] { return ui::Element(ui::Space(ui::Length::fixed(kCell), ui::Length::fixed(kCell))); };
    // The highlighting is fixed: the arrows are lit and the centre is not, whichever target is
    // under the pointer. Only the box shows the current choice.
    auto cross = ui::column(ui::row(blank(), drop_zone_cell("\u2191", true, p), blank()),
                            ui::row(drop_zone_cell("\u2190", true, p), drop_zone_cell("\u00d7", false, p),
                                    drop_zone_cell("\u2192", true, p)),
                            ui::row(blank(), drop_zone_cell("\u2193", true, p), blank()))
                     .spacing(1);
    const ui::Point at = drop_cross_origin(r);
    auto placed_cross = ui::column(ui::Space(ui::Length::shrink(), ui::Length::fixed(at.y)),
                                   ui::row(ui::Space(ui::Length::fixed(at.x), ui::Length::shrink()), std::move(cross)));
    // The cross comes second so that it is drawn over the tinted box.
    return ui::stack(std::move(highlight), std::move(placed_cross))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

}  // namespace

// Top-left corner that centres the 72 px cross on r. For x 200 and width 300 it is 200 + 150 - 36
// = 314. For x 10 and width 40 the sum is -6, which becomes 0, so the cross never starts left of
// or above the dock area.
ui::Point drop_cross_origin(const DockRect& r) {
    return {std::max(r.x + r.width / 2 - 36, 0.0f), std::max(r.y + r.height / 2 - 36, 0.0f)};
}

// Text and cell sizes are fixed and ignore the interface metrics, because drop_cross_origin counts
// on 24 px cells.
ui::Element drop_zone_cell(std::string_view label, bool highlighted, const ThemePalette& p) {
    const ui::BoxStyle style = bordered_box(highlighted ? p.accent : p.window_bg, p.border);
    return ui::container(ui::text(std::string(label))
                             .size(12)
                             .line_height(ui::LineHeight::relative(1.3f))
                             .color(highlighted ? p.text : p.text_muted))
        .width(ui::Length::fixed(kCell))
        .height(ui::Length::fixed(kCell))
        .center()
        .style(style);
}

// Draws one floating panel as a layer that fills its parent, with the window placed inside it at
// entry.rect.
ui::Element floating_panel(const PersistedFloatingPanel& entry, const ViewInput& in) {
    const ThemePalette& p = in.palette;
    const UiMetrics& m = in.metrics;
    const PanelId panel = entry.panel;
    // The filling spacer stretches the drag handle over all the header room left of the buttons.
    // The buttons stay outside this mouse area, so pressing one is not a press on the title.
    auto title_row = ui::mouse_area(ui::row(own_icon(panel, 14), title_text(panel, m, p),
                                            ui::Space(ui::Length::fill(), ui::Length::shrink()))
                                        .spacing(7)
                                        .align_y(ui::Alignment::Center)
                                        .height(ui::Length::fixed(m.header_height))
                                        .padding(ui::Padding(0, 8)))
                         .on_press_at([panel](ui::Point at) {
                             return msg::DockFloatingPressed{panel, ui::Vector{at.x, at.y}};
                         });
    auto header = ui::row(std::move(title_row),
                          tipped(title_icon_button(m, p, "icons/panel-auto-hide.svg", msg::DockAutoHideFloating{panel}),
                                 "Minimize to side rail", TooltipSide::Bottom, p),
                          tipped(title_icon_button(m, p, "icons/panel-redock.svg", msg::DockRedockFloating{panel}),
                                 "Redock panel", TooltipSide::Bottom, p),
                          tipped(title_icon_button(m, p, "icons/close_x.svg", msg::DockCloseFloating{panel}),
                                 "Close panel", TooltipSide::Bottom, p))
                      .spacing(0)
                      .height(ui::Length::fixed(m.header_height))
                      .align_y(ui::Alignment::Center);
    auto body = ui::column(std::move(header), fitted(in.body(panel))).height(ui::Length::fill());
    ui::BoxStyle style = bordered_box(p.panel_bg, p.accent);
    style.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, 0.5f), {5, 7}, 18};
    // The fixed size and the clipping keep the contents within entry.rect however large the body
    // is. A press on the window asks for the panel to be raised.
    auto window = ui::mouse_area(ui::container(std::move(body))
                                     .width(ui::Length::fixed(entry.rect.width))
                                     .height(ui::Length::fixed(entry.rect.height))
                                     .clip(true)
                                     .style(style))
                      .on_press(msg::DockRaiseFloating{panel});
    // Leading spacers place the window and trailing ones take up the rest. A rectangle at x 120, y
    // -5 is drawn at 120, 0.
    return ui::column(ui::Space(ui::Length::shrink(), ui::Length::fixed(at_least_zero(entry.rect.y))),
                      ui::row(ui::Space(ui::Length::fixed(at_least_zero(entry.rect.x)), ui::Length::shrink()),
                              std::move(window), ui::Space(ui::Length::fill(), ui::Length::shrink())),
                      ui::Space(ui::Length::shrink(), ui::Length::fill()))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

// The sheet for a rail panel opened temporarily. Pinning names the panel to show, while closing
// names none, since the dock holds at most one open flyout.
ui::Element side_rail_flyout(PanelId panel, ui::Element content, const ThemePalette& p, const UiMetrics& m) {
    auto header = ui::row(own_icon(panel, m.icon_size), title_text(panel, m, p),
                          ui::Space(ui::Length::fill(), ui::Length::shrink()),
                          tipped(title_icon_button(m, p, "icons/panel-pin.svg", msg::DockShowHiddenPanel{panel}),
                                 "Pin panel open", TooltipSide::Left, p),
                          title_icon_button(m, p, "icons/close_x.svg", msg::DockCloseFlyout{}))
                      .spacing(0)
                      .align_y(ui::Alignment::Center)
                      .height(ui::Length::fixed(m.header_height))
                      .padding(ui::Padding(m.control_spacing, m.content_padding));
    ui::BoxStyle style = bordered_box(p.panel_bg, p.accent);
    // The shadow falls to the left, over the panes beside the sheet.
    style.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, 0.45f), {-6, 4}, 16};
    auto sheet = ui::container(ui::column(std::move(header), fitted(std::move(content))).height(ui::Length::fill()))
                     .width(ui::Length::fixed(kFlyoutWidth))
                     .height(ui::Length::fill())
                     .clip(true)
                     .style(style);
    // This container fills the layer only to push the fixed-width sheet against its right edge.
    return ui::container(std::move(sheet))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .align_x(ui::Alignment::End)
        .align_y(ui::Alignment::Start);
}

ui::Element dock_area(const ViewInput& in) {
    const DockState& d = in.dock;
    const ThemePalette& p = in.palette;
    // True for both kinds of drag, a docked pane or a floating panel, since either one can show
    // drop_overlay.
    const bool dock_drag = d.pane_drag.has_value() || d.floating_drag.has_value();

    // The pane builder refers to in, so the ViewInput has to outlive every call of it. The spacing
    // has to agree with dock::kPaneGap, with which pane_rects computes the rectangles for drop
    // targets.
    auto grid = ui::pane_grid(d.grid, [&in](PaneId id, PanelId panel, bool) { return pane_view(in, id, panel); })
                    .spacing(4)
                    .width(ui::Length::fill())
                    .height(ui::Length::fill())
                    .on_click([](PaneId id) { return msg::DockFocusPane{id}; })
                    .on_resize(4, [](ui::PaneResizeEvent e) { return msg::DockSplitDragged{e.split, e.ratio}; })
                    .style([p, dock_drag] {
                        // During a dock drag the grid's own region highlight is made invisible,
                        // its fill alpha going from 0.15 to 0 and its border from 1 px to 0, so
                        // that it does not show beneath drop_overlay.
                        ui::PaneGridStyle s;
                        s.picked_split = p.accent;
                        s.picked_split_width = 2;
                        s.hovered_split = p.border;
                        s.hovered_split_width = 1;
                        s.hovered_region_background = p.accent.with_alpha(dock_drag ? 0.0f : 0.15f);
                        s.hovered_region_border = ui::Border{p.accent, dock_drag ? 0.0f : 1.0f, ui::Radius(0)};
                        return s;
                    });
    // A maximised pane is not picked up.
    ui::Element base = d.grid.maximized()
                           ? ui::Element(std::move(grid))
                           : ui::Element(std::move(grid).on_drag([](ui::PaneDragEvent e) { return drop_message(e); }));

    // Only the right rail is drawn, matching dock_chrome, which reserves width for that rail
    // alone.
    const auto& rail = d.rails[static_cast<std::size_t>(DockEdge::Right)];
    if (!rail.empty())
        base = ui::row(std::move(base), side_rail(rail, p)).width(ui::Length::fill()).height(ui::Length::fill());

    // A pane drag's preview takes precedence. A floating panel's preview counts only while it also
    // has a target.
    std::optional<DockRect> preview;
    if (d.pane_drag && d.pane_drag->preview) preview = d.pane_drag->preview;
    else if (d.floating_drop_target.target) preview = d.floating_drop_target.preview;

    const bool flyout = d.flyout && is_panel(*d.flyout);
    // With nothing to lay over it, the base is returned without a stack around it.
    if (!preview && !flyout) return base;
    ui::Stack layers;
    layers.width(ui::Length::fill()).height(ui::Length::fill());
    // Push order is drawing order: the base at the bottom, then the preview, then the flyout on
    // top.
    layers.push(std::move(base));
    if (preview) layers.push(drop_overlay(*preview, p));
    if (flyout) layers.push(side_rail_flyout(*d.flyout, in.body(*d.flyout), p, in.metrics));
    return layers;
}

}  // namespace mesk::ordra_gui::dock
