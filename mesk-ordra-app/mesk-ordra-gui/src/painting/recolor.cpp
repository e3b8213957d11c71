// The Recolor tool on the canvas: a press starts or continues a session
// stroke, or recolours a connected region at once in flood mode; Alt or Ctrl
// picks the colour to replace. The session ends as one "Recolor" entry.
#include "painting/press.hpp"

#include "document/document_tab.hpp"

#include <algorithm>
#include <utility>

namespace mesk::ordra_gui {

namespace handlers {

ui::Task press_recolor(App& app, const msg::CanvasPressed& m) {
    const ToolSettings& s = app.settings.tool_settings;
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    const std::uint32_t w = engine.document.width, h = engine.document.height;
    auto pixels = engine.active_layer_pixels();
    if (!pixels) return app.finish_update();
    const auto mask = selection_copy(tab);

    if (s.recolor_mode == 1) {
        // Flood mode: one click recolours the connected region at once.
        // A press beside the picture has no region to recolour.
        if (!(m.x >= 0.0f && m.y >= 0.0f && m.x < float(w) && m.y < float(h))) return app.finish_update();
        const std::uint32_t px = saturate_u32(m.x), py = saturate_u32(m.y);
        auto recoloured = recolor::flood_recolor(*pixels, mask, w, h, px, py, s.recolor_sample_size, app.recolor_source,
                                                 app.primary_color, s.recolor_hardness, s.recolor_tolerance,
                                                 s.recolor_opacity, s.recolor_preserve_alpha, s.recolor_contiguous);
        if (recoloured) {
            engine.set_active_layer_pixels(std::move(*recoloured));
            engine.record_layer_pixel_edit(std::move(*pixels), engine.document.active_layer, "Flood Recolor");
            tab.note_change();
            app.drop_recolor_session();
            app.invalidate_composite();
            app.invalidate_panels();
        }
        return app.finish_update();
    }

    const RecolorSessionKey key{app.active_document, active_layer_id(tab)};
    if (app.recolor_session_key != key) {
        app.recolor_base_pixels.reset();
        app.recolor_session.reset();
    }
    if (!app.recolor_base_pixels) app.recolor_base_pixels = *pixels;
    const auto& base = *app.recolor_base_pixels;
    const auto sample = recolor::sample_source_color(base, w, h, saturate_u32(m.x), saturate_u32(m.y),
                                                     s.recolor_sample_size);
    std::optional<recolor::SampledColor> source = app.recolor_source;
    if (!source && sample) {
        source = sample;
        if (s.recolor_single_sample) app.recolor_source = sample;
    }

    if (app.recolor_session_key == key && app.recolor_session && source) {
        recolor::RecolorSession& session = *app.recolor_session;
        if (!session.can_continue(*pixels, mask, w, h, *source, app.primary_color, s.recolor_hardness,
                                  s.recolor_tolerance, s.recolor_opacity, s.recolor_preserve_alpha,
                                  s.recolor_complete_partial)) {
            session.source = source->lab;
            session.target_color = app.primary_color;
            session.target_lab = recolor::srgb_to_oklab(app.primary_color);
            session.params = recolor::RecolorParams{s.recolor_hardness, s.recolor_tolerance, s.recolor_opacity,
                                                    s.recolor_preserve_alpha, s.recolor_complete_partial};
        }
        session.last_point = {m.x, m.y};
        session.changed = false;
    } else {
        app.recolor_session = recolor::RecolorSession::create(base, mask, w, h, m.x, m.y, s.recolor_sample_size,
                                                              app.primary_color, source);
        app.recolor_session_key = key;
        app.recolor_before = *pixels;
        if (!app.recolor_session) return app.finish_update();
    }

    app.recolor_session->stroke_to(w, h, m.x, m.y, s.recolor_size, s.recolor_hardness, s.recolor_tolerance,
                                   s.recolor_opacity, s.recolor_preserve_alpha, s.recolor_complete_partial);
    engine.set_active_layer_pixels(app.recolor_session->output);
    app.recolor_preview_pending = false;
    app.tool_state.stroke_active = true;
    record_point(app.tool_state, {m.x, m.y}, m.input_instant);
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}

// Alt or Ctrl with the Recolor tool picks the colour to replace.
ui::Task pick_recolor_source(App& app, const msg::CanvasPressed& m) {
    auto& engine = app.active_tab().engine;
    const float w = float(engine.document.width), h = float(engine.document.height);
    if (!(m.x >= 0.0f && m.y >= 0.0f && m.x < w && m.y < h)) return app.finish_update();
    auto pixels = engine.active_layer_pixels();
    if (!pixels) return app.finish_update();
    if (auto colour = recolor::sample_source_color(*pixels, engine.document.width, engine.document.height,
                                                   saturate_u32(m.x), saturate_u32(m.y),
                                                   app.settings.tool_settings.recolor_sample_size)) {
        app.recolor_source = colour;
        app.recolor_session.reset();
        app.recolor_session_key.reset();
    }
    return app.finish_update();
}

}  // namespace handlers

void App::drop_recolor_session() {
    recolor_session.reset();
    recolor_base_pixels.reset();
    recolor_session_key.reset();
    recolor_before.reset();
}

// The session's pixels belong to one layer of one document: they are written
// only while that layer is the active one and its buffer still fits them.
static bool recolor_target_is_active(const App& app) {
    if (!app.recolor_session || !app.recolor_session_key || app.documents.empty()) return false;
    if (app.recolor_session_key->document != app.active_document) return false;
    const auto& doc = app.active_tab().engine.document;
    if (doc.active_layer >= doc.layers.size()) return false;
    const auto& layer = doc.layers[doc.active_layer];
    return layer.id == app.recolor_session_key->layer_id && layer.pixels.size() == app.recolor_session->output.size();
}

void App::apply_recolor_preview() {
    if (!recolor_preview_pending || !recolor_session) return;
    recolor_preview_pending = false;
    if (!recolor_target_is_active(*this)) return;  // the preview is dropped
    active_tab().engine.set_active_layer_pixels(recolor_session->output);
    invalidate_composite();
    invalidate_panels();
}

void App::finish_recolor_session() {
    apply_recolor_preview();
    if (!recolor_session) return;
    tool_state.stroke_active = false;
    tool_state.last_stroke_point.reset();
    if (recolor_session->changed && recolor_target_is_active(*this)) {
        if (auto before = std::exchange(recolor_before, std::nullopt); before) {
            DocumentTab& tab = active_tab();
            tab.engine.record_layer_pixel_edit(std::move(*before), tab.engine.document.active_layer, "Recolor");
            tab.note_change();
            invalidate_composite();
            invalidate_panels();
        }
    }
    // Each stroke is a session of its own: the next press starts from the
    // layer as it now is, so an earlier stroke's recolouring is kept.
    drop_recolor_session();
}

}  // namespace mesk::ordra_gui
