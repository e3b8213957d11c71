// The canvas press of the selection tools that do not drag a rectangle.
#include "painting/press.hpp"

#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "messages/selection.hpp"
#include "selection/combine_mode.hpp"

#include <mesk/selection/mask_pool.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::handlers {

namespace {

std::uint8_t tolerance_of(float setting) {
    return static_cast<std::uint8_t>(std::min(255.0f, std::max(0.0f, setting)));
}

// A click adds a vertex; a click within 10 pixels of the first vertex (with
// at least three) or within 4 of the last one closes the polygon. Closing a
// polygon of fewer than three vertices encloses nothing.
ui::Task press_polygon(App& app, std::uint32_t px, std::uint32_t py) {
    DocumentTab& tab = app.active_tab();
    auto& points = tab.polygon_points;
    const auto near = [&](std::pair<std::uint32_t, std::uint32_t> p, std::int64_t reach) {
        return std::llabs(std::int64_t(p.first) - px) <= reach && std::llabs(std::int64_t(p.second) - py) <= reach;
    };
    const std::size_t n = points.size();
    const bool closing = (n > 2 && near(points.front(), 10)) || (n >= 1 && near(points.back(), 4));
    if (n == 0 || !closing) {
        points.emplace_back(px, py);
        return app.finish_update();
    }
    auto vertices = std::exchange(points, {});
    if (n <= 2) return outline_without_area(app);
    // Combined by the selection mode and undone one step at a time, as the
    // other selection tools are.
    auto previous = selection_copy(tab);
    tab.engine.create_selection_polygon(vertices);
    app.commit_selection_mask(std::move(previous));
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}

// Why the active layer has no colours for the wand: a group or an
// adjustment layer holds no pixels of its own.
std::optional<std::string> nothing_to_select_from(const DocumentTab& tab) {
    const auto& doc = tab.engine.document;
    if (doc.active_layer >= doc.layers.size()) return std::nullopt;
    const protocol::Layer& layer = doc.layers[doc.active_layer];
    if (layer.layer_type == protocol::LayerType::Group)
        return fmt::format("Nothing to select from: \"{}\" is a group; choose a layer in it", layer.name);
    if (layer.adjustment) return fmt::format("Nothing to select from: \"{}\" is an adjustment layer", layer.name);
    return std::nullopt;
}

}  // namespace

ui::Task outline_without_area(App& app) {
    DocumentTab& tab = app.active_tab();
    const bool replaces = selection::combine_mode(app.modifiers, tab.selection_mode) == SelectionCombineMode::Replace;
    if (replaces && tab.engine.document.selection_mask && !tab.transform) return ui::Task::done(msg::Deselect{});
    return app.finish_update();
}

ui::Task press_selection_tool(App& app, const msg::CanvasPressed& m) {
    DocumentTab& tab = app.active_tab();
    const std::uint32_t px = saturate_u32(m.x), py = saturate_u32(m.y);
    switch (app.tool_state.tool.kind) {
    case protocol::ToolKind::MagicWand:
    case protocol::ToolKind::SmartSelect: {
        // A click beside the picture has no colour to match: it selects
        // nothing, and in the replacing mode drops the selection there was,
        // as a click of the rectangle tool does.
        const auto& doc = tab.engine.document;
        if (!(m.x >= 0.0f) || !(m.y >= 0.0f) || px >= doc.width || py >= doc.height) {
            return outline_without_area(app);
        }
        if (const auto why = nothing_to_select_from(tab); why && !tab.engine.editing_mask()) {
            show_status(app, *why, std::chrono::seconds(6), true);
            return app.finish_update();
        }
        // The selection there was goes to the history as it is, not copied:
        // the wand makes its mask without it.
        auto& mask = tab.engine.document.selection_mask;
        std::optional<std::vector<std::uint8_t>> previous;
        if (mask) previous = std::exchange(mask, std::nullopt);
        tab.engine.create_selection_magic_wand(px, py, tolerance_of(app.settings.tool_settings.magic_wand_tolerance),
                                               app.settings.tool_settings.selection_contiguous);
        if (!mask && previous) {
            // No mask was made (no layer to read): the selection stays.
            mask = std::move(previous);
            break;
        }
        app.commit_selection_mask(std::move(previous));
        app.invalidate_composite();
        app.invalidate_panels();
        // The next click's mask: made while the user looks at this one.
        mesk::selection::prepare_mask(doc.width, doc.height);
        break;
    }
    case protocol::ToolKind::Lasso:
        tab.lasso_points.assign(1, {px, py});
        app.tool_state.stroke_active = true;
        break;
    case protocol::ToolKind::PolygonSelect: return press_polygon(app, px, py);
    case protocol::ToolKind::VisionSelect:
        app.tool_state.stroke_active = true;
        tab.region_drag = PointDrag{{m.x, m.y}, {m.x, m.y}};
        break;
    default: break;
    }
    return app.finish_update();
}

}  // namespace mesk::ordra_gui::handlers
