// The Move tool's press: the selected pixels of the active layer (all of them
// when nothing is selected; the selected greys of the mask being edited) are lifted into a floating box (the layer
// keeps a transparent hole, the engine's selection is removed while the canvas keeps its outline) and the box follows
// the pointer at once. Apply or Cancel finishes the move. A text layer moves whole instead, its text kept editable: the
// drag moves its position and the release records one step.
#include "painting/press.hpp"

#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "raster/mask_edits.hpp"
#include "text/text_box.hpp"
#include "text/text_move.hpp"
#include "transform/lift.hpp"
#include "transform/mask_box.hpp"

#include <mesk/support/log.hpp>
#include <mesk/support/numeric.hpp>

#include <algorithm>

namespace mesk::ordra_gui::handlers {

ui::Task press_move(App& app, const msg::CanvasPressed& m) {
    // A press beside a floating box places it, and does no more: lifting
    // again would drop the pixels it holds or take the whole layer.
    if (app.active_tab().transform) {
        app.apply_running_transform();
        return app.finish_update();
    }
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    const auto& doc = engine.document;
    auto mask = selection_copy(tab);
    const std::uint32_t w = doc.width, h = doc.height;
    // Without a selection the whole layer moves, wherever the press is.
    const bool whole_layer = !mask;
    if (whole_layer) mask.emplace(std::size_t(w) * h, std::uint8_t{255});
    const std::uint32_t px = saturate_u32(m.x), py = saturate_u32(m.y);
    if (!whole_layer && (px >= w || py >= h || (*mask)[std::size_t(py) * w + px] == 0)) return app.finish_update();
    // Only a raster layer that may be changed gives up pixels.
    if (doc.active_layer >= doc.layers.size()) return app.finish_update();
    const auto& layer = doc.layers[doc.active_layer];
    // A layer the press cannot move says why instead of doing nothing.
    const auto refuse = [&] {
        show_status(app, unpaintable_text(doc), std::chrono::seconds(5), true);
        return app.finish_update();
    };
    // A hidden layer would move where the user cannot see it.
    if (layer.locked || !layer.visible || closing_group(doc, doc.active_layer)) return refuse();
    // A selection of the mask being edited moves the mask's greys, on any
    // kind of layer, and the pixels stay; without a selection the layer
    // moves with its mask, as everywhere else.
    const bool on_mask = !whole_layer && raster::mask_is_edited(tab);
    if (!on_mask && whole_layer && layer.layer_type == protocol::LayerType::Text) {
        if (const auto data = engine.text_layer_data(layer.id)) {
            TextBoxDrag drag;
            drag.layer_id = layer.id;
            drag.handle = BoxHandle::Move;
            drag.press_x = m.x;
            drag.press_y = m.y;
            drag.text_x = data->x;
            drag.text_y = data->y;
            drag.text_size = data->size;
            drag.text_angle = data->angle;
            drag.zoom = tab.zoom;
            tab.text_box_drag = drag;
            tab.text_mask_at_press = text_mask_of(engine, layer.id);
        }
        return app.finish_update();
    }
    if (!on_mask && layer.layer_type != protocol::LayerType::Raster) return refuse();
    const auto selected = std::count_if(mask->begin(), mask->end(), [](auto v) { return v != 0; });
    if (!(on_mask ? lift_mask_selection(app, tab, std::move(*mask)) : lift_selection(app, tab, std::move(*mask))))
        return app.finish_update();
    if (whole_layer) {
        // No selection to show around the box, nor to bring back on Cancel;
        // the layer's mask moves with it.
        tab.selection_before_transform.reset();
        tab.set_selection(std::nullopt);
        tab.transform_carries_mask = true;
    }
    const DirtyRect b = tab.transform->canvas_bounds(w, h).value_or(DirtyRect{});
    log::debug(kAppLogTarget, "[TransformMove] begin atomic transaction bounds=({}, {}, {}, {}), selected_pixels={}",
               b.x0, b.y0, b.x1, b.y1, selected);
    // The box follows the pointer from this press on.
    tab.transform_handle = BoxHandle::Move;
    tab.transform_drag_point = std::pair{m.x, m.y};
    return app.finish_update();
}

}  // namespace mesk::ordra_gui::handlers
