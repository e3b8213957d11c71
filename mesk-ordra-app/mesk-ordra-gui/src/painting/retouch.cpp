// Red-eye and spot removal on the canvas: one dab per press, drags repeat
// the dab, and the press with its drag is one history entry.
#include "painting/press.hpp"

#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "painting/red_eye_tool.hpp"

#include <chrono>
#include <string>
#include <utility>

namespace mesk::ordra_gui::handlers {

using protocol::ToolKind;

// One retouch dab at a point; true when it changed the layer. The press
// keeps the layer's pixels from before; the drag repeats the dab, and its
// end records the press and the drag as one history entry.
bool retouch_dab(App& app, float x, float y, std::optional<PixelBytes>* before) {
    const ToolSettings& s = app.settings.tool_settings;
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    auto pixels = engine.active_layer_pixels();
    if (!pixels) return false;
    const auto mask = selection_copy(tab);
    const std::uint32_t w = engine.document.width, h = engine.document.height;
    if (before) *before = *pixels;
    const bool changed = app.tool_state.tool.kind == ToolKind::RedEyeRemoval
                             ? red_eye_tool::remove_red_eye(*pixels, mask, w, h, x, y, s.red_eye_size,
                                                            s.red_eye_opacity, s.red_eye_tolerance)
                             : red_eye_tool::remove_spot(*pixels, mask, w, h, x, y, s.spot_size, s.spot_opacity);
    if (changed) engine.set_active_layer_pixels(std::move(*pixels));
    return changed;
}

void record_retouch(App& app, DocumentTab& tab) {
    auto before = std::exchange(tab.retouch_before, std::nullopt);
    if (!before) return;
    const char* label = app.tool_state.tool.kind == ToolKind::RedEyeRemoval ? "Red-eye Removal" : "Spot Removal";
    tab.engine.record_layer_pixel_edit(std::move(before->first), before->second, label);
}

void end_retouch_drag(App& app) {
    if (app.documents.empty() || !app.active_tab().retouch_before) return;
    record_retouch(app, app.active_tab());
    app.tool_state.stroke_active = false;
    app.tool_state.last_stroke_point.reset();
    app.invalidate_composite();
    app.invalidate_panels();
}

namespace {

// Why the active layer cannot take a retouch, when it cannot: it must be an
// unlocked, shown pixel layer. A text or vector layer draws its pixels again
// from its text or shapes, which would drop the retouch.
std::optional<std::string> why_no_retouch(const document::Document& doc) {
    if (doc.active_layer >= doc.layers.size()) return unpaintable_text(doc);
    const protocol::Layer& layer = doc.layers[doc.active_layer];
    if (layer.locked || !layer.visible || layer.adjustment || closing_group(doc, doc.active_layer))
        return unpaintable_text(doc);
    if (layer.layer_type == protocol::LayerType::Text || layer.layer_type == protocol::LayerType::Vector)
        return "This tool cannot work on \"" + layer.name + "\": it is drawn from its " +
               (layer.layer_type == protocol::LayerType::Text ? "text" : "shapes");
    if (layer.layer_type != protocol::LayerType::Raster) return unpaintable_text(doc);
    return std::nullopt;
}

}  // namespace

ui::Task press_retouch(App& app, const msg::CanvasPressed& m) {
    if (auto why = why_no_retouch(app.active_tab().engine.document)) {
        show_status(app, *why, std::chrono::seconds(5), true);
        return app.finish_update();
    }
    // A drag whose release never came is recorded before the next one starts.
    end_retouch_drag(app);
    std::optional<PixelBytes> before;
    if (!retouch_dab(app, m.x, m.y, &before) || !before) return app.finish_update();
    DocumentTab& tab = app.active_tab();
    // Recorded when the drag ends, with every dab the drag adds.
    tab.retouch_before = std::pair{std::move(*before), tab.engine.document.active_layer};
    app.tool_state.stroke_active = true;
    record_point(app.tool_state, {m.x, m.y}, m.input_instant);
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}

}  // namespace mesk::ordra_gui::handlers
