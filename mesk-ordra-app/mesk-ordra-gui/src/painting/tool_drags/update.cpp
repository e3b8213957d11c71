// The follow-up messages of the Lasso, PolygonSelect, Gradient, VisionSelect
// and Crop tools: the points and rectangles of their drags, and what their
// end makes of them.
#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "messages/tool_drags.hpp"
#include "painting/press.hpp"
#include "raster/gradient.hpp"

#include <mesk/engine_api/mask_paint.hpp>

#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::handlers {

namespace {

// Nearest whole pixel (halves away from zero), negative values giving 0.
std::pair<std::uint32_t, std::uint32_t> whole_point(float x, float y) {
    return {saturate_u32(std::round(x)), saturate_u32(std::round(y))};
}

// Turns the taken points into a selection when they make an area.
template <class Build>
ui::Task finish_outline(App& app, std::vector<std::pair<std::uint32_t, std::uint32_t>> points, Build build) {
    // Two points or fewer enclose nothing. In the replacing mode such an outline drops the present
    // selection, otherwise it changes nothing.
    if (points.size() <= 2) return outline_without_area(app);
    DocumentTab& tab = app.active_tab();
    // Copied before the build puts a new mask in its place; the commit needs the earlier one to
    // combine with and to undo to.
    auto previous = selection_copy(tab);
    build(tab.engine, points);
    app.commit_selection_mask(std::move(previous));
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}

ui::Task drags(App& app, msg::LassoPoint& m) {
    auto& points = app.active_tab().lasso_points;
    const auto p = whole_point(m.x, m.y);
    // Only a repeat of the last point is dropped: drags at x 10.2 and then 10.4 on the same row
    // both round to 10 and leave one point. A path may still cross an earlier point.
    if (points.empty() || points.back() != p) points.push_back(p);
    return app.finish_update();
}

ui::Task drags(App& app, msg::LassoFinish&) {
    // The list is emptied as it is taken, so the next outline starts fresh even when this one has
    // too few points.
    return finish_outline(app, std::exchange(app.active_tab().lasso_points, {}),
                          [](auto& engine, const auto& points) { engine.create_selection_lasso(points); });
}

ui::Task drags(App& app, msg::PolygonPoint& m) {
    // Added without the closing test of a canvas press and without dropping repeats; the polygon
    // ends with PolygonFinish.
    app.active_tab().polygon_points.push_back(whole_point(m.x, m.y));
    return app.finish_update();
}

ui::Task drags(App& app, msg::PolygonFinish&) {
    return finish_outline(app, std::exchange(app.active_tab().polygon_points, {}),
                          [](auto& engine, const auto& points) { engine.create_selection_polygon(points); });
}

ui::Task drags(App& app, msg::GradientDragStart& m) {
    // Both ends start at the press, so a release without a drag runs the gradient from a point to
    // itself.
    app.active_tab().gradient_drag = PointDrag{{m.x, m.y}, {m.x, m.y}};
    // Needed for the rest of the drag: the canvas sends GradientDrag and GradientDragEnd for this
    // tool only while a stroke is active.
    app.tool_state.stroke_active = true;
    return app.finish_update();
}

ui::Task drags(App& app, msg::GradientDrag& m) {
    DocumentTab& tab = app.active_tab();
    if (tab.gradient_drag) tab.gradient_drag->current = {m.x, m.y};
    // The VisionSelect drag reuses this message for its region.
    if (app.tool_state.tool.kind == protocol::ToolKind::VisionSelect && tab.region_drag)
        tab.region_drag->current = {m.x, m.y};
    return app.finish_update();
}

ui::Task drags(App& app, msg::GradientDragEnd&) {
    DocumentTab& tab = app.active_tab();
    // Taking the drag clears it, so a second end message finds none and paints nothing.
    const auto drag = std::exchange(tab.gradient_drag, std::nullopt);
    if (!drag) return app.finish_update();
    // Ended before the pixels are read below, so the gradient and its undo copy start from the
    // layer without the running preview.
    app.end_layer_preview_before_edit();
    auto& engine = tab.engine;
    const auto mask = selection_copy(tab);
    const bool on_mask = engine.editing_mask();
    // While the mask is edited the gradient runs over the mask read as grey,
    // the usual way to fade a layer out.
    if (auto pixels = on_mask ? engine_api::active_mask_as_pixels(engine) : engine.active_layer_pixels()) {
        // Kept for two uses: the comparison that tells whether the layer changed, and the state
        // that undo returns to.
        PixelBytes before = *pixels;
        std::optional<std::span<const std::uint8_t>> mask_span;
        // The span only points into the copy above, which has to live until the fill is done.
        if (mask) mask_span = std::span<const std::uint8_t>(*mask);
        raster::fill_gradient(*pixels, engine.document.width, engine.document.height, drag->start.first,
                              drag->start.second, drag->current.first, drag->current.second,
                              app.settings.tool_settings.gradient_type == 1, app.primary_color, app.secondary_color,
                              app.settings.tool_settings.gradient_opacity, mask_span);
        // The mask call gets the entry's label and its result says whether to mark the document;
        // the layer branch compares and records by itself.
        if (on_mask) {
            if (engine_api::set_active_mask_from_pixels(engine, *pixels, "Gradient")) tab.note_change();
        } else if (*pixels != before) {
            // The pixels are moved away here, so the comparison with the earlier copy has to come
            // first.
            engine.set_active_layer_pixels(std::move(*pixels));
            // Recorded, so that undoing an earlier entry cannot silently drop it.
            engine.record_layer_pixel_edit(std::move(before), engine.document.active_layer, "Gradient");
            tab.note_change();
        }
    }
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}

ui::Task drags(App& app, msg::CropDragStart& m) {
    DocumentTab& tab = app.active_tab();
    tab.crop.begin(m.x, m.y, tab.engine.document.width, tab.engine.document.height);
    return app.finish_update();
}

ui::Task drags(App& app, msg::CropDrag& m) {
    SelectionDrag& crop = app.active_tab().crop;
    // A move without a running drag leaves the box as it is; the canvas sends CropDrag for the
    // Crop tool whether or not a stroke is active.
    if (crop.dragging) crop.update(m.x, m.y);
    return app.finish_update();
}

ui::Task drags(App& app, msg::CropDragEnd&) {
    SelectionDrag& crop = app.active_tab().crop;
    // Only the drag ends here. The rectangle stays for ApplyCrop to use or CancelCrop to drop.
    crop.dragging = false;
    crop.start.reset();
    return app.finish_update();
}

ui::Task drags(App& app, msg::ApplyCrop&) {
    DocumentTab& tab = app.active_tab();
    const auto rect = tab.crop.rect;
    // Each side must be more than one pixel: a box 1 wide and 50 high is refused and stays on the
    // canvas, and so is one with a NaN side.
    if (!rect || !(rect->width > 1.0f) || !(rect->height > 1.0f)) return app.finish_update();
    app.end_layer_preview_before_edit();
    // The count shows afterwards whether the crop recorded an entry: 12 before and 13 after means
    // it did, 12 again means nothing was cropped.
    const std::uint64_t pushes = tab.engine.document.history.pushes();
    auto before = selection_copy(tab);
    tab.engine.crop(saturate_u32(rect->x), saturate_u32(rect->y), saturate_u32(rect->width),
                    saturate_u32(rect->height));
    const bool cropped = tab.engine.document.history.pushes() != pushes;
    // After a recorded crop the earlier selection is kept with that entry; without one, dropping a
    // selection becomes a step of its own.
    deselect_with_step(tab, pushes, std::move(before));
    tab.crop = SelectionDrag{};
    // A box over the whole canvas crops nothing and records no step.
    if (cropped) tab.note_change();
    app.invalidate_composite();
    app.invalidate_panels();
    return render_now(app);
}

ui::Task drags(App& app, msg::CancelCrop&) {
    app.active_tab().crop = SelectionDrag{};
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::ToolDrags& m) {
    // The handlers above take the active tab unchecked, and these messages arrive as follow-ups of
    // a canvas event, so the documents are checked here once for all of them.
    if (app.documents.empty()) return app.finish_update();
    return std::visit([&](auto& message) { return drags(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
