// The menu actions that change the active document directly: Fill, Stroke,
// Free Transform, Duplicate (document and layer), Crop, Reselect, Invert and
// the rotations and flips.
#include "menus/command_rows.hpp"

#include "app/app.hpp"
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "messages/ticks.hpp"
#include "messages/tool_choice.hpp"
#include "painting/press.hpp"
#include "raster/mask_edits.hpp"
#include "selection/outline.hpp"
#include "tasks/filter.hpp"
#include "tasks/whole_document.hpp"
#include "text/system_font.hpp"
#include "text/text_move.hpp"
#include "transform/lift.hpp"
#include "transform/mask_box.hpp"
#include "transform/preview.hpp"
#include "transform/selection_box.hpp"

#include <mesk/document/commands.hpp>
#include <mesk/document/document.hpp>
#include <mesk/document/layer_tree.hpp>
#include <mesk/document/transform_kind.hpp>
#include <mesk/engine_api/canvas_room.hpp>
#include <mesk/protocol/layer_id.hpp>
#include <mesk/support/log.hpp>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <span>
#include <unordered_map>

namespace mesk::ordra_gui::menus {

namespace {

using K = MenuAction::Kind;
using Bytes = std::vector<std::uint8_t>;

const protocol::Layer* active_layer(const DocumentTab& tab) {
    const auto& doc = tab.engine.document;
    return doc.active_layer < doc.layers.size() ? &doc.layers[doc.active_layer] : nullptr;
}

// Copies of layers[start..index] with fresh ids, the parents inside the run
// pointed at the copies; none when the document has no ids left.
std::optional<document::LayerList> copy_layer_run(const document::LayerList& layers, std::size_t start,
                                                  std::size_t index) {
    document::LayerList copies;
    std::unordered_map<std::uint64_t, std::uint64_t> fresh;
    for (std::size_t i = start; i <= index; ++i) {
        const auto id = protocol::allocate_layer_id(layers);
        if (!id) return std::nullopt;
        fresh.emplace(layers[i].id, *id);
        copies.push_back(layers[i].clone());
        copies.back().id = *id;
        copies.back().invalidate();
    }
    for (auto& copy : copies)
        if (copy.parent_id)
            if (const auto it = fresh.find(*copy.parent_id); it != fresh.end()) copy.parent_id = it->second;
    return copies;
}

std::optional<Bytes> selection_mask(const DocumentTab& tab) {
    const auto& mask = tab.engine.document.selection_mask;
    if (!mask) return std::nullopt;
    return Bytes(mask->begin(), mask->end());
}

// The bounding rectangle (x, y, width, height) of the set bytes of a
// width-wide mask; none when nothing is set.
struct MaskRect {
    std::uint32_t x, y, width, height;
};
std::optional<MaskRect> mask_bounds(std::span<const std::uint8_t> mask, std::uint32_t width) {
    if (width == 0) return std::nullopt;
    std::uint32_t x0 = std::numeric_limits<std::uint32_t>::max(), y0 = x0, x1 = 0, y1 = 0;
    bool any = false;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == 0) continue;
        const auto x = static_cast<std::uint32_t>(i % width), y = static_cast<std::uint32_t>(i / width);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        any = true;
    }
    if (!any) return std::nullopt;
    return MaskRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

ui::Task refresh(App& app) {
    // No change is noted here: each command records its own entry when it
    // changes the document, and the mark follows the history from there.
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

bool active_raster_is_paintable(const DocumentTab& tab) {
    const protocol::Layer* layer = active_layer(tab);
    return layer && layer->layer_type == protocol::LayerType::Raster && tab.engine.active_layer_is_paintable().first;
}

ui::Task refuse_unpaintable(App& app, std::string_view command) {
    log::warn(kAppLogTarget, "{} blocked: active layer is not an editable raster layer", command);
    show_status(app, fmt::format("{} needs an unlocked raster layer", command), std::chrono::seconds(6), true);
    return app.finish_update();
}

bool filters_wait(const DocumentTab& tab) { return tab.engine.editing_mask() || tab.transform.has_value(); }

bool active_layer_takes_filters(const DocumentTab& tab) {
    return active_raster_is_paintable(tab) && !filters_wait(tab);
}

std::string why_filters_wait(const DocumentTab& tab, std::string_view command) {
    if (tab.transform)
        return fmt::format("{} is unavailable while pixels float in a transform box: apply or cancel it first",
                           command);
    return fmt::format("{} is unavailable while MASK EDITING is active", command);
}

ui::Task refuse_filter(App& app, std::string_view command) {
    if (app.documents.empty() || !active_raster_is_paintable(app.active_tab())) return refuse_unpaintable(app, command);
    // The filters work on the layer's pixels: not on the mask being painted,
    // and not on pixels lifted out of the layer, which a filter run now would
    // miss while it changed the rest of the layer.
    const std::string why = why_filters_wait(app.active_tab(), command);
    log::warn(kAppLogTarget, "{}", why);
    show_status(app, why, std::chrono::seconds(6), true);
    return app.finish_update();
}

namespace {

// The mask being edited takes an edit command; a locked layer keeps it.
bool mask_takes_edit(const DocumentTab& tab) {
    const protocol::Layer* layer = active_layer(tab);
    return raster::mask_is_edited(tab) && layer && !layer->locked;
}

std::optional<std::span<const std::uint8_t>> span_of(const std::optional<Bytes>& mask) {
    if (!mask) return std::nullopt;
    return std::span<const std::uint8_t>(*mask);
}

}  // namespace

ui::Task fill(App& app) {
    DocumentTab& tab = app.active_tab();
    const PackedColor c = app.primary_color;
    const std::uint8_t rgba[4] = {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), std::uint8_t(c >> 24)};
    const auto mask = selection_mask(tab);
    if (raster::mask_is_edited(tab)) {
        // The mask takes the colour's grey, on any kind of layer.
        if (!mask_takes_edit(tab)) return refuse_unpaintable(app, "Fill");
        app.end_layer_preview_before_edit();
        raster::fill_mask(tab.engine, rgba, span_of(mask), "Fill");
        return refresh(app);
    }
    if (!active_raster_is_paintable(tab)) return refuse_unpaintable(app, "Fill");
    app.end_layer_preview_before_edit();
    auto& engine = tab.engine;
    auto old = engine.active_layer_pixels();
    if (!old) return app.finish_update();
    PixelBytes filled = *old;
    const std::size_t pixels = filled.size() / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint32_t m = !mask ? 255u : i < mask->size() ? (*mask)[i] : 0u;
        if (m == 0) continue;
        std::uint8_t* p = filled.data() + i * 4;
        if (m == 255) {
            std::copy(rgba, rgba + 4, p);
            continue;
        }
        // A partly selected pixel takes the colour by the selection's
        // strength, mixed with what it held (alpha-weighted), so a feathered
        // edge fades instead of ending hard.
        const float t = float(m) / 255.0f;
        const float old_a = float(p[3]) * (1.0f - t), new_a = float(rgba[3]) * t;
        const float a = old_a + new_a;
        for (int k = 0; k < 3; ++k)
            p[k] = a > 0.0f ? std::uint8_t(std::lround((float(p[k]) * old_a + float(rgba[k]) * new_a) / a)) : rgba[k];
        p[3] = std::uint8_t(std::lround(a));
    }
    if (filled == *old) return app.finish_update();
    engine.set_active_layer_pixels(std::move(filled));
    engine.record_layer_pixel_edit(std::move(*old), engine.document.active_layer, "Fill");
    return refresh(app);
}

ui::Task stroke_selection(App& app) {
    DocumentTab& tab = app.active_tab();
    // On the mask being edited the stroke paints the mask, as the brush does.
    const bool on_mask = raster::mask_is_edited(tab);
    if (on_mask ? !mask_takes_edit(tab) : !active_raster_is_paintable(tab)) return refuse_unpaintable(app, "Stroke");
    const auto mask = selection_mask(tab);
    if (!mask) {
        log::info(kAppLogTarget, "Stroke: no active selection \u2014 nothing to stroke");
        show_failure(app, "Stroke needs a selection to follow");
        return app.finish_update();
    }
    if (std::none_of(mask->begin(), mask->end(), [](std::uint8_t v) { return v != 0; })) {
        log::info(kAppLogTarget, "Stroke: selection mask is empty");
        show_failure(app, "Stroke needs a selection to follow");
        return app.finish_update();
    }
    auto& engine = tab.engine;
    const auto points = selection::mask_outline_paths(*mask, engine.document.width, engine.document.height);
    if (points.empty()) {
        log::info(kAppLogTarget, "Stroke: selection has no boundary");
        return app.finish_update();
    }
    app.end_layer_preview_before_edit();
    const std::uint64_t layer_id = active_layer(tab)->id;
    const bool was_editing_mask = engine.editing_mask();
    engine.set_editing_mask(on_mask);
    app.sync_brush_to_document();
    engine.set_brush_color(app.primary_color);
    engine.begin_stroke(layer_id, points.front().first, points.front().second);
    for (std::size_t i = 1; i < points.size(); ++i) engine.stroke_to(layer_id, points[i].first, points[i].second, 1.0f);
    engine.end_stroke_async(layer_id);
    engine.set_editing_mask(was_editing_mask);
    // The stroke's history entry comes when its finisher reports it; until
    // then the stroke still finishing marks the document, and noting a change
    // here would keep the mark after an undo back to the saved state.
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

namespace {

// The rectangle around a layer's visible pixels as a mask, so that a whole
// layer's transform box hugs what it holds (all zero for an empty layer).
Bytes content_rectangle(const document::Document& doc, const protocol::Layer& layer) {
    const std::uint32_t w = doc.width, h = doc.height;
    Bytes mask(std::size_t{w} * h, 0);
    std::uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t alpha = (std::size_t{y} * w + x) * 4 + 3;
            if (alpha >= layer.pixels.size() || layer.pixels[alpha] == 0) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    for (std::uint32_t y = y0; y <= y1 && x0 <= x1; ++y)
        std::fill_n(mask.begin() + std::ptrdiff_t(std::size_t{y} * w + x0), x1 - x0 + 1, std::uint8_t{255});
    return mask;
}

}  // namespace

// Lifts the selected pixels into a floating box as the Move tool's press
// does, so that Cancel puts the layer back and undoing Apply restores the
// layer as it was before the lift. With nothing selected it takes the whole
// layer, as the Move tool does.
ui::Task free_transform(App& app) {
    DocumentTab& tab = app.active_tab();
    auto mask = selection_mask(tab);
    app.apply_running_transform();
    const protocol::Layer* layer = active_layer(tab);
    const bool whole_layer = !mask;
    // A selection of the mask being edited transforms the mask's greys, on
    // any kind of layer; without one the layer goes with its mask.
    const bool on_mask = !whole_layer && raster::mask_is_edited(tab);
    if (!layer || layer->locked || (!on_mask && layer->layer_type != protocol::LayerType::Raster))
        return refuse_unpaintable(app, "Free Transform");
    if (whole_layer) mask = content_rectangle(tab.engine.document, *layer);
    if (!(on_mask ? lift_mask_selection(app, tab, std::move(*mask)) : lift_selection(app, tab, std::move(*mask)))) {
        show_failure(app, whole_layer ? "Free Transform found nothing to transform: the layer is empty"
                                      : "Free Transform found nothing to transform: the selection is empty");
        return app.finish_update();
    }
    if (whole_layer) {
        // No selection to show around the box, nor to bring back on Cancel;
        // the layer's mask is transformed with it.
        tab.selection_before_transform.reset();
        tab.set_selection(std::nullopt);
        tab.transform_carries_mask = true;
    }
    return handlers::render_now(app);
}

// Puts the selection's outline in a transform box of its own: the handles
// scale, turn and move the outline, and no layer's pixels change.
ui::Task transform_selection(App& app) {
    // A box still open is placed first; its selection is the one taken.
    app.apply_running_transform();
    DocumentTab& tab = app.active_tab();
    if (!open_selection_transform(tab)) {
        show_failure(app, "Transform Selection needs a selection");
        return app.finish_update();
    }
    stage_transform_preview(tab, std::nullopt);
    app.invalidate_panels();
    return handlers::render_now(app);
}

ui::Task duplicate_document(App& app) {
    const std::string name = app.active_tab().name;
    // A text drag or a text being typed ends as its step first: the copy
    // holds the text as it shows.
    app.finish_inline_text_edit();
    auto copy = engine_api::Engine::duplicate_document(app.active_tab().engine);
    if (!copy) {
        log::error(kAppLogTarget, "Duplicate document failed: {}", copy.error());
        show_failure(app, "Duplicate document failed: " + copy.error());
        return app.finish_update();
    }
    const std::string copy_name = name + " copy";
    copy->document.name = copy_name;
    app.documents.push_back(DocumentTab::from_document(std::move(*copy), copy_name, std::nullopt, false));
    app.active_document = app.documents.size() - 1;
    // The copy starts with the built-in font only; its texts keep theirs.
    load_document_fonts(app);
    app.show_welcome = false;
    app.clone_message.reset();
    app.clone_pick_armed = false;
    app.apply_clone_settings_to_document();
    app.sync_brush_to_document();
    app.active_tab().engine.set_brush_color(app.primary_color);
    app.invalidate_panels();
    return app.finish_update();
}

ui::Task duplicate_layer(App& app) {
    // A text drag and a box of lifted pixels end as their steps first: the
    // copy holds the text and the pixels where they are.
    end_text_move(app);
    app.apply_running_transform();
    DocumentTab& tab = app.active_tab();
    if (!active_layer(tab)) return app.finish_update();
    auto& engine = tab.engine;
    auto& doc = engine.document;
    // Strokes still finishing belong to the list before the copy.
    engine.record_finished_strokes();
    if (auto ok = doc.validate_hierarchy(); !ok) {
        const std::string why = "Duplicate Layer failed: " + ok.error().message();
        log::warn(kAppLogTarget, "{}", why);
        show_failure(app, why);
        return app.finish_update();
    }
    // The layer with everything inside it: a group's run of descendants
    // ends at the group, so the copied run goes directly above it, in the
    // same group, and keeps the picture as it was.
    const std::size_t index = doc.active_layer;
    const std::size_t start = document::subtree_start(doc.layers, index);
    auto copies = copy_layer_run(doc.layers, start, index);
    if (!copies) {
        log::warn(kAppLogTarget, "Duplicate Layer: {}", kNoNewLayerText);
        show_failure(app, std::string(kNoNewLayerText));
        return app.finish_update();
    }
    copies->back().name += " copy";
    const std::uint64_t copy_id = copies->back().id;
    const std::size_t at = index + 1;
    const std::size_t count = copies->size();
    std::vector<std::uint64_t> old_ids;
    old_ids.reserve(doc.layers.size());
    for (const auto& layer : doc.layers) old_ids.push_back(layer.id);
    const auto active_before = doc.active_layer_id();
    if (count == 1) {
        // The entry holds the copy whole, so that a redo brings back the same
        // layer with the same id.
        doc.layers.insert(doc.layers.begin() + static_cast<std::ptrdiff_t>(at), copies->front().clone());
        doc.history.push(std::make_unique<document::AddLayerCommand>(std::move(copies->front()), active_before, copy_id,
                                                                     "Duplicate Layer", doc.shared_active_layer, at));
    } else {
        document::LayerList before = protocol::clone_layers(doc.layers);
        doc.layers.insert(doc.layers.begin() + static_cast<std::ptrdiff_t>(at),
                          std::make_move_iterator(copies->begin()), std::make_move_iterator(copies->end()));
        // Points the active index back at the source, so that making the
        // copy active below drops what was kept for the source.
        doc.record_hierarchy_change(std::move(before), active_before, copy_id, "Duplicate Layer");
        doc.active_layer = index;
    }
    engine.reorder_tile_layers(old_ids);
    for (std::size_t i = at; i < at + count; ++i) engine.invalidate_layer(i);
    engine.set_active_layer(copy_id);
    return refresh(app);
}

ui::Task crop(App& app) {
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    const auto mask = selection_mask(tab);
    if (!mask) return ui::Task::done(msg::SelectTool{protocol::Tool{protocol::ToolKind::Crop}});
    const auto rect = mask_bounds(*mask, engine.document.width);
    if (!rect) return ui::Task::done(msg::SelectTool{protocol::Tool{protocol::ToolKind::Crop}});
    app.end_layer_preview_before_edit();
    const std::uint64_t pushes = engine.document.history.pushes();
    auto before = handlers::selection_copy(tab);
    engine.crop(rect->x, rect->y, rect->width, rect->height);
    handlers::deselect_with_step(tab, pushes, std::move(before));
    tab.full_upload = true;
    return refresh(app);
}

// Reselect is a selection step like the others: Undo gives back the
// selection it replaced.
ui::Task reselect(App& app) {
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    tab.selection_steps.follow(engine.document.history);
    // Right after a Reselect the newest step holds the selection it replaced.
    const auto* kept = tab.selection_steps.earlier(engine.document.history, tab.reselected ? 1 : 0);
    if (!kept) return app.finish_update();
    const auto& now = engine.document.selection_mask;
    // Already the selection, or a mask of a canvas since resized: no step.
    if (kept->same_as(now)) return app.finish_update();
    const std::size_t pixels = std::size_t(engine.document.width) * engine.document.height;
    if (kept->has_mask() && kept->mask_size() != pixels) return app.finish_update();
    auto target = kept->unpack(engine.document.width, engine.document.height);
    handlers::remember_selection(tab);
    if (target) engine.set_selection_mask(std::move(*target));
    else engine.deselect();
    tab.reselected = true;
    tab.selection_sync_pending = true;
    app.selection_phase = 0.0f;
    app.selection_phase_turns = 0;
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

ui::Task invert_negative(App& app) {
    DocumentTab& tab = app.active_tab();
    // A mask's negative hides what it showed: the greys turn, in the
    // selection when there is one.
    if (raster::mask_is_edited(tab) && !tab.transform) {
        if (!mask_takes_edit(tab)) return refuse_unpaintable(app, "Invert");
        app.end_layer_preview_before_edit();
        raster::invert_mask(tab.engine, span_of(selection_mask(tab)), "Invert");
        return refresh(app);
    }
    if (!active_layer_takes_filters(tab)) return refuse_filter(app, "Invert");
    app.end_layer_preview_before_edit();
    return tasks::filter_active_layer(app, "invert", nlohmann::json::object());
}

namespace {

// Turning or flipping a large document runs as a task; none when the
// document is small, or the turn is refused (answered at once, as ever).
std::optional<ui::Task> turn_as_task(App& app, MenuAction::Kind kind) {
    using document::DocumentTransformKind;
    std::optional<DocumentTransformKind> turn;
    switch (kind) {
        case K::Rotate90Cw: turn = DocumentTransformKind::Rotate90Clockwise; break;
        case K::Rotate90Ccw: turn = DocumentTransformKind::Rotate90Counterclockwise; break;
        case K::Rotate180: turn = DocumentTransformKind::Rotate180; break;
        case K::FlipHorizontal: turn = DocumentTransformKind::FlipHorizontal; break;
        case K::FlipVertical: turn = DocumentTransformKind::FlipVertical; break;
        default: return std::nullopt;
    }
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    const bool quarter = kind == K::Rotate90Cw || kind == K::Rotate90Ccw;
    const std::uint32_t w = quarter ? engine.document.height : engine.document.width;
    const std::uint32_t h = quarter ? engine.document.width : engine.document.height;
    if (!tasks::whole_document_runs_as_task(tab, w, h)) return std::nullopt;
    engine.cancel_clone_stroke();
    engine.record_finished_strokes();
    if (!engine_api::room_for_canvas(engine.document, w, h, false)) return std::nullopt;
    const char* label = quarter || kind == K::Rotate180 ? "Rotating the image" : "Flipping the image";
    return tasks::change_whole_document(
        app, label, [turn = *turn](document::Document& d) { return d.rotate_or_flip(turn); },
        [](App& a, DocumentTab& target, const std::expected<bool, std::string>& done) -> ui::Task {
            if (!done) {
                log::error(kAppLogTarget, "Image transform failed: {}", done.error());
                show_failure(a, "Image transform failed: " + done.error());
                return a.finish_update();
            }
            if (!*done) return a.finish_update();
            target.set_selection(target.engine.document.selection_mask);
            target.full_upload = true;
            return refresh(a);
        });
}

}  // namespace

ui::Task turn_document(App& app, MenuAction::Kind kind) {
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    app.apply_running_transform();
    app.end_layer_preview_before_edit();
    if (auto task = turn_as_task(app, kind)) return std::move(*task);
    std::expected<bool, std::string> done = false;
    switch (kind) {
    case K::Rotate90Cw: done = engine.rotate_90_clockwise(); break;
    case K::Rotate90Ccw: done = engine.rotate_90_counterclockwise(); break;
    case K::Rotate180: done = engine.rotate_180(); break;
    case K::FlipHorizontal: done = engine.flip_horizontal(); break;
    case K::FlipVertical: done = engine.flip_vertical(); break;
    default: return app.finish_update();
    }
    if (!done) {
        log::error(kAppLogTarget, "Image transform failed: {}", done.error());
        show_failure(app, "Image transform failed: " + done.error());
        return app.finish_update();
    }
    // The canvas outline, Crop and the tools follow the turned selection mask.
    if (*done) tab.set_selection(engine.document.selection_mask);
    tab.full_upload = true;
    return refresh(app);
}

std::uint8_t align_kind(std::string_view word) {
    if (word == "right") return 1;
    if (word == "top") return 2;
    if (word == "bottom") return 3;
    if (word == "center" || word == "hcenter") return 4;
    if (word == "middle" || word == "vcenter") return 5;
    return 0;
}

}  // namespace mesk::ordra_gui::menus
