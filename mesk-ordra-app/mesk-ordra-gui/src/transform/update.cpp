// The floating transform box: handle drags, Apply and Cancel; and the drag
// rectangle of the vector shape tools.
#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "messages/ticks.hpp"
#include "messages/transform.hpp"
#include "painting/press.hpp"
#include "transform/carried_mask.hpp"
#include "transform/mask_box.hpp"
#include "transform/preview.hpp"
#include "transform/selection_box.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace mesk::ordra_gui {

namespace {

// Turns the box to `angle` about the centre it had at the press; with Shift
// the angle snaps to steps of 15 degrees, as a shape's turn does. A box given
// a quarter, half or three-quarter turn is set on whole canvas pixels, so its
// pixels land on pixels instead of being spread over two.
void turn_box(TransformBox& box, const TransformBox& origin, float angle, bool snap) {
    constexpr float kStep = std::numbers::pi_v<float> / 12.0f, kQuarter = std::numbers::pi_v<float> / 2.0f;
    if (snap) angle = std::round(angle / kStep) * kStep;
    box.angle = angle;
    box.x = origin.x;
    box.y = origin.y;
    const float quarters = std::round(angle / kQuarter);
    if (!(std::fabs(angle - quarters * kQuarter) < 1e-4f) || std::fmod(quarters, 4.0f) == 0.0f) return;
    const bool across = std::fmod(std::fabs(quarters), 2.0f) == 1.0f;
    const float cx = origin.x + origin.width * 0.5f, cy = origin.y + origin.height * 0.5f;
    const float left = cx - (across ? origin.height : origin.width) * 0.5f;
    const float top = cy - (across ? origin.width : origin.height) * 0.5f;
    box.x += std::round(left) - left;
    box.y += std::round(top) - top;
}

// The corner or side across the box from a size handle, as fractions of
// the box's width and height; none for the other handles.
std::optional<std::pair<float, float>> across_from(BoxHandle handle) {
    switch (handle) {
        case BoxHandle::TopLeft: return std::pair{1.0f, 1.0f};
        case BoxHandle::Top: return std::pair{0.5f, 1.0f};
        case BoxHandle::TopRight: return std::pair{0.0f, 1.0f};
        case BoxHandle::Left: return std::pair{1.0f, 0.5f};
        case BoxHandle::Right: return std::pair{0.0f, 0.5f};
        case BoxHandle::BottomLeft: return std::pair{1.0f, 0.0f};
        case BoxHandle::Bottom: return std::pair{0.5f, 0.0f};
        case BoxHandle::BottomRight: return std::pair{0.0f, 0.0f};
        default: return std::nullopt;
    }
}

// Where that point of the turned box lies on the canvas.
std::pair<float, float> canvas_point(const TransformBox& box, std::pair<float, float> at) {
    const float lx = (at.first - 0.5f) * box.width, ly = (at.second - 0.5f) * box.height;
    const float cs = std::cos(box.angle), sn = std::sin(box.angle);
    return {box.x + box.width * 0.5f + lx * cs - ly * sn, box.y + box.height * 0.5f + lx * sn + ly * cs};
}

// Takes the preview off the composite (the backdrop comes back where the box
// was) and drops everything the transform kept.
void close_transform(DocumentTab& tab) {
    std::optional<DirtyRect> covered;
    // A box of mask greys leaves the mask to Apply or Cancel, which draw the
    // canvas again.
    if (!box_holds_outline(tab) && !tab.mask_under_transform) covered = transform_preview_reach(tab);
    tab.transform.reset();
    if (covered) stage_transform_preview(tab, covered);
    tab.transform_handle = BoxHandle::None;
    tab.transform_drag_point.reset();
    tab.transform_at_press.reset();
    tab.floating_paste.reset();
    tab.transform_layer.reset();
    tab.layer_before_transform.reset();
    tab.transform_carries_mask = false;
    tab.mask_before_transform.reset();
    tab.mask_under_transform.reset();
    tab.selection_before_transform.reset();
    tab.composite_before_transform.reset();
}

// Writes the box into its layer as one history entry and removes the
// selection. False when there was no box.
// Sets the selection a box on the outline gives, recorded as every other
// selection change is; a box put down where it was changes nothing.
void apply_selection_transform(DocumentTab& tab) {
    auto& engine = tab.engine;
    auto mask = mask_from_box(*tab.transform, engine.document.width, engine.document.height);
    close_transform(tab);
    if (engine.document.selection_mask && *engine.document.selection_mask == mask) {
        tab.selection_sync_pending = true;
        return;
    }
    handlers::remember_selection(tab);
    if (std::any_of(mask.begin(), mask.end(), [](std::uint8_t v) { return v != 0; }))
        engine.set_selection_mask(std::move(mask));
    else
        engine.deselect();
    tab.selection_sync_pending = true;
}

// A box put down drops the selection: with the step that changed the
// layer, which gives it back on undo, or as a selection step of its own.
void finish_placed_box(DocumentTab& tab, bool changed, std::optional<std::vector<std::uint8_t>> selection_before) {
    tab.engine.deselect();
    tab.set_selection(std::nullopt);
    if (changed) {
        handlers::remember_entry_selection(tab, std::move(selection_before));
        tab.note_change();
    } else if (selection_before) {
        handlers::remember_selection(tab, std::move(selection_before));
    }
}

bool apply_transform(DocumentTab& tab) {
    if (!tab.transform) return false;
    if (box_holds_outline(tab)) {
        apply_selection_transform(tab);
        return true;
    }
    auto& engine = tab.engine;
    const TransformBox box = *tab.transform;
    const std::string label = tab.floating_paste ? "Move Selection" : "Transform Apply";
    if (tab.mask_before_transform && tab.mask_under_transform) {
        auto before = std::exchange(tab.mask_before_transform, std::nullopt);
        auto under = std::exchange(tab.mask_under_transform, std::nullopt);
        const auto layer = tab.transform_layer;
        auto selection_before =
            tab.selection_before_transform ? std::move(tab.selection_before_transform) : handlers::selection_copy(tab);
        close_transform(tab);
        const bool changed = apply_mask_box(tab, box, layer, std::move(*under), std::move(*before), label);
        finish_placed_box(tab, changed, std::move(selection_before));
        return true;
    }
    std::optional<PixelBytes> before = std::exchange(tab.layer_before_transform, std::nullopt);
    if (!before) {
        if (tab.transform_layer) before = engine.layer_pixels(*tab.transform_layer);
        else before = engine.active_layer_pixels();
    }
    const auto layer = tab.transform_layer;
    // A whole layer takes its mask along.
    std::optional<document::MaskState> mask;
    if (tab.transform_carries_mask && tab.floating_paste && layer) {
        for (const auto& l : engine.document.layers)
            if (l.id == *layer)
                mask = carried_mask(l, *tab.floating_paste, box, engine.document.width, engine.document.height);
    }
    // The selection the step began with, which its undo gives back.
    auto selection_before =
        tab.selection_before_transform ? std::move(tab.selection_before_transform) : handlers::selection_copy(tab);
    close_transform(tab);
    if (!before) return true;
    // A box put down where it was lifted changes no pixels: no entry, no
    // mark; the selection it drops is a selection step, which Undo takes back.
    const bool changed = transform_apply(engine, box, engine.document.width, engine.document.height, std::move(*before),
                                         label, layer, std::move(mask));
    finish_placed_box(tab, changed, std::move(selection_before));
    return true;
}

}  // namespace

bool discard_floating_box(DocumentTab& tab, const std::string& label) {
    if (!tab.transform || box_holds_outline(tab)) return false;
    auto& engine = tab.engine;
    // A transparent box put down leaves the layer (or the mask) as the lift left it.
    TransformBox empty = *tab.transform;
    std::fill(empty.pixels.begin(), empty.pixels.end(), std::uint8_t{0});
    const auto layer = tab.transform_layer;
    auto selection = std::exchange(tab.selection_before_transform, std::nullopt);
    bool changed = false;
    if (tab.mask_before_transform && tab.mask_under_transform) {
        auto before = std::move(*std::exchange(tab.mask_before_transform, std::nullopt));
        auto under = std::move(*std::exchange(tab.mask_under_transform, std::nullopt));
        close_transform(tab);
        changed = apply_mask_box(tab, empty, layer, std::move(under), std::move(before), label);
    } else {
        std::optional<PixelBytes> before = std::exchange(tab.layer_before_transform, std::nullopt);
        close_transform(tab);
        if (before)
            changed = transform_apply(engine, empty, engine.document.width, engine.document.height, std::move(*before),
                                      label, layer);
    }
    if (changed) tab.note_change();
    if (selection) {
        engine.set_selection_mask(*selection);
        tab.set_selection(std::move(selection));
    }
    return true;
}

void App::apply_running_transform() {
    if (documents.empty() || !active_tab().transform) return;
    apply_transform(active_tab());
    invalidate_composite();
    invalidate_panels();
}

namespace handlers {

namespace {

ui::Task transform(App& app, msg::TransformDragStart& m) {
    DocumentTab& tab = app.active_tab();
    if (tab.transform) {
        tab.transform_at_press = *tab.transform;
        tab.transform_drag_point = std::pair{m.x, m.y};
    }
    return app.finish_update();
}

ui::Task transform(App& app, msg::TransformDrag& m) {
    DocumentTab& tab = app.active_tab();
    if (!tab.transform) {
        stage_transform_preview(tab, std::nullopt);
        return handlers::render_now(app);
    }
    TransformBox& box = *tab.transform;
    const auto previous = transform_preview_reach(tab);
    if (tab.transform_drag_point) {
        const auto [lx, ly] = *tab.transform_drag_point;
        const float dx = m.x - lx, dy = m.y - ly;
        switch (tab.transform_handle) {
        case BoxHandle::None: break;
        case BoxHandle::Move: {
            // Whole canvas pixels, the rest of the pointer's move kept for
            // the next one: at a zoom other than 100 % the box and its outline
            // stay on the pixels they hold.
            const float step_x = std::round(dx), step_y = std::round(dy);
            box.x += step_x;
            box.y += step_y;
            tab.transform_drag_point = std::pair{lx + step_x, ly + step_y};
            break;
        }
        case BoxHandle::Rotate:
            // The angle follows the pointer around the centre the box had when
            // the drag began, so coming back to the start gives the start angle.
            if (const auto& origin = tab.transform_at_press) {
                const float cx = origin->x + origin->width * 0.5f, cy = origin->y + origin->height * 0.5f;
                const float a0 = std::atan2(ly - cy, lx - cx), a1 = std::atan2(m.y - cy, m.x - cx);
                turn_box(box, *origin, origin->angle + a1 - a0, (app.modifiers & kModShift) != 0);
            }
            break;
        default:
            box.resize_from_handle(tab.transform_handle, dx, dy);
            tab.transform_drag_point = std::pair{m.x, m.y};
            break;
        }
    }
    // Shift keeps the source's proportions while a side or corner is
    // dragged; while the box moves or turns it leaves its shape alone.
    const bool resizing = tab.transform_handle != BoxHandle::None && tab.transform_handle != BoxHandle::Move &&
                          tab.transform_handle != BoxHandle::Rotate;
    const bool keep_aspect = resizing && (app.modifiers & kModShift) != 0;
    // The side that grows for the proportions grows away from the handle's
    // opposite corner or side, which stays where it is.
    const auto across = keep_aspect ? across_from(tab.transform_handle) : std::nullopt;
    const auto fixed = across ? std::optional(canvas_point(box, *across)) : std::nullopt;
    box.normalize(keep_aspect);
    if (fixed) {
        const auto now = canvas_point(box, *across);
        const float dx = fixed->first - now.first, dy = fixed->second - now.second;
        if (std::isfinite(dx) && std::isfinite(dy)) box.x += dx, box.y += dy;
    }
    stage_transform_preview(tab, previous);
    return handlers::render_now(app);
}

ui::Task transform(App& app, msg::TransformDragEnd&) {
    DocumentTab& tab = app.active_tab();
    tab.transform_drag_point.reset();
    tab.transform_at_press.reset();
    return app.finish_update();
}

ui::Task transform(App& app, msg::TransformApply&) {
    DocumentTab& tab = app.active_tab();
    if (!apply_transform(tab)) return app.finish_update();
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

ui::Task transform(App& app, msg::TransformCancel&) {
    DocumentTab& tab = app.active_tab();
    const bool restore_layer = tab.floating_paste && tab.layer_before_transform;
    log::debug(kAppLogTarget, "[TransformCancel] begin restore_layer={}, restore_selection={}", restore_layer,
               tab.selection_before_transform.has_value());
    auto before = std::exchange(tab.layer_before_transform, std::nullopt);
    auto selection = std::exchange(tab.selection_before_transform, std::nullopt);
    auto mask_before = std::exchange(tab.mask_before_transform, std::nullopt);
    const auto layer = tab.transform_layer;
    close_transform(tab);
    auto& engine = tab.engine;
    if (mask_before) restore_mask(tab, layer, std::move(*mask_before));
    // A paste never changed its layer; a lift is put back into the layer it
    // came from, whichever layer is active now.
    if (restore_layer) {
        if (layer) engine.set_layer_pixels(*layer, std::move(*before));
        else engine.set_active_layer_pixels(std::move(*before));
    }
    if (selection) {
        engine.set_selection_mask(*selection);
        tab.set_selection(std::move(selection));
    }
    app.invalidate_composite();
    app.invalidate_panels();
    log::debug(kAppLogTarget, "[TransformCancel] end without history snapshot");
    return app.finish_update();
}

ui::Task transform(App& app, msg::ShapeDragStart& m) {
    app.active_tab().shape_drag = PointDrag{{m.x, m.y}, {m.x, m.y}};
    return app.finish_update();
}

ui::Task transform(App& app, msg::ShapeDragUpdate& m) {
    if (auto& drag = app.active_tab().shape_drag) drag->current = {m.x, m.y};
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::Transform& m) {
    if (app.documents.empty()) return app.finish_update();
    return std::visit([&](auto& message) { return transform(app, message); }, m);
}

}  // namespace handlers
}  // namespace mesk::ordra_gui
