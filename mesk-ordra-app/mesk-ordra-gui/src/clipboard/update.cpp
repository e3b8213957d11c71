// Copy, Cut, Paste and Paste as New Layer of pictures, and the copy of text.
// The system clipboard is read and written inside tasks; every document also
// keeps its own last copied region, which a paste falls back on and which a
// paste of a picture of its size places 10 pixels right of and below it.
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "clipboard/pending_paste.hpp"
#include "document/document_tab.hpp"
#include "io/clipboard.hpp"
#include "menus/command_rows.hpp"
#include "messages/clipboard.hpp"
#include "messages/preferences.hpp"
#include "messages/ticks.hpp"
#include "painting/press.hpp"
#include "raster/mask_edits.hpp"
#include "selection/clipboard.hpp"
#include "text/inline_edit.hpp"
#include "transform/mask_box.hpp"
#include "transform/preview.hpp"
#include "transform/selection_box.hpp"

#include <mesk/engine_api/mask_paint.hpp>
#include <mesk/support/numeric.hpp>
#include <mesk/ui/clipboard.hpp>

#include <fmt/format.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

namespace mesk::ordra_gui {

namespace {

// The copy of a region a paste of the document's own picture starts from:
// 10 pixels right of and below the region, but never past the canvas's right
// or bottom edge, so a copy taken near a corner (or a canvas cropped since)
// still floats where it can be seen and grabbed.
TransformBox offset_pasted_image(const TransformBox& box, std::uint32_t canvas_width, std::uint32_t canvas_height) {
    TransformBox moved = box;
    const auto keep_on_canvas = [](float at, float size, std::uint32_t canvas) {
        const float last = float(canvas) - size;
        return std::max(0.0f, std::min(at, last));
    };
    moved.x = keep_on_canvas(box.x + 10.0f, box.width, canvas_width);
    moved.y = keep_on_canvas(box.y + 10.0f, box.height, canvas_height);
    return moved;
}

bool same_size(const std::optional<TransformBox>& region, std::uint32_t w, std::uint32_t h) {
    return region && region->source_width == w && region->source_height == h;
}

// Opens a floating transform with `box` over the active document; the layer
// stays as it is until Apply. `own` marks the document's own copied region.
void float_box(App& app, TransformBox box, bool own) {
    app.apply_running_transform();
    DocumentTab& tab = app.active_tab();
    tab.render_composite_region();
    tab.layer_before_transform = tab.engine.active_layer_pixels();
    tab.selection_before_transform = handlers::selection_copy(tab);
    tab.transform_layer = tab.engine.document.active_layer_id();
    tab.floating_paste.reset();
    if (own) tab.floating_paste = box;
    tab.composite_before_transform = tab.composite();
    tab.transform = std::move(box);
    tab.transform_handle = BoxHandle::None;
    tab.transform_drag_point.reset();
    tab.transform_at_press.reset();
    // On the mask being edited the picture is pasted as greys into the mask.
    if (raster::mask_is_edited(tab)) float_over_mask(tab);
    stage_transform_preview(tab, std::nullopt);
}

// A picture as a new "Pasted Layer" holding it on a transparent canvas-sized
// buffer; the layer comes with its pixels in one history entry.
void add_pasted_layer(App& app, std::vector<std::uint8_t> buffer) {
    app.apply_running_transform();
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    const std::uint64_t id =
        engine.add_layer_with_pixels("Pasted Layer", buffer, engine.document.width, engine.document.height);
    if (id != 0) engine.set_active_layer(id);
    tab.note_change();
    app.invalidate_composite();
    app.invalidate_panels();
}

// A whole-pixel position toward zero; not a number gives 0.
std::int32_t whole(float v) { return saturating_cast<std::int32_t>(v); }

// A picture larger than the canvas waits for the Expand Canvas dialog.
bool hold_oversized(App& app, RgbaPicture& picture, bool as_layer) {
    DocumentTab& tab = app.active_tab();
    const std::uint32_t cw = tab.engine.document.width, ch = tab.engine.document.height;
    if (picture.width <= cw && picture.height <= ch) return false;
    const ExpandCanvasSizes sizes{picture.width, picture.height, cw, ch};
    tab.pending_paste = PendingPaste{std::move(picture.pixels), picture.width, picture.height};
    tab.pending_paste_new_layer = as_layer;
    app.open_dialog = DialogKind::expand_canvas(sizes);
    return true;
}

// A paste request is taken at most once a second.
bool accept_paste_request(App& app) {
    const auto now = std::chrono::steady_clock::now();
    if (app.last_paste && now - *app.last_paste < std::chrono::seconds(1)) return false;
    app.last_paste = now;
    return true;
}

// The pixels of a copy: the active layer's, the greys of its mask while the
// mask is edited, or the composite without a layer.
std::vector<std::uint8_t> copy_source(const DocumentTab& tab) {
    const auto& doc = tab.engine.document;
    if (doc.active_layer >= doc.layers.size()) return tab.composite();
    if (raster::mask_is_edited(tab))
        if (const auto greys = engine_api::active_mask_as_pixels(tab.engine)) return {greys->begin(), greys->end()};
    const protocol::Layer& layer = doc.layers[doc.active_layer];
    if (layer.width == doc.width && layer.height == doc.height) return {layer.pixels.begin(), layer.pixels.end()};
    // A text layer keeps its pixels at the text's own size beside an offset:
    // they are copied as they are drawn on the canvas.
    std::int32_t x = 0, y = 0;
    if (const auto* text = layer.data.text()) {
        x = saturating_cast<std::int32_t>(text->offset_x);
        y = saturating_cast<std::int32_t>(text->offset_y);
    }
    return selection::clipboard::place_on_canvas(layer.pixels, layer.width, layer.height, doc.width, doc.height, x, y);
}

ui::Task put_image_task(std::vector<std::uint8_t> pixels, std::uint32_t w, std::uint32_t h) {
    return ui::Task::clipboard([pixels = std::move(pixels), w, h](ui::Clipboard& clipboard) {
        return ui::Task::done(msg::ImageCopied{io::clipboard::set_image(clipboard, pixels, w, h)});
    });
}

// The picture a floating box of pixels shows, as the canvas pixels it
// covers: what Copy and Cut take while it floats, instead of the layer
// under it with the hole the box was lifted from.
std::optional<TransformBox> floating_picture(const DocumentTab& tab) {
    const auto& doc = tab.engine.document;
    const auto bytes = checked_buffer_size(doc.width, doc.height, 4);
    if (!tab.transform || !bytes) return std::nullopt;
    std::vector<std::uint8_t> canvas(*bytes, 0);
    const auto rect = TransformBox::render_into(canvas, doc.width, doc.height, *tab.transform);
    if (!rect) return std::nullopt;
    const std::uint32_t w = rect->x1 - rect->x0, h = rect->y1 - rect->y0;
    TransformBox out;
    out.pixels.resize(std::size_t(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        std::copy_n(canvas.begin() + std::ptrdiff_t((std::size_t(rect->y0 + y) * doc.width + rect->x0) * 4),
                    std::size_t(w) * 4, out.pixels.begin() + std::ptrdiff_t(std::size_t(y) * w * 4));
    out.x = float(rect->x0);
    out.y = float(rect->y0);
    out.width = float(w);
    out.height = float(h);
    out.source_width = w;
    out.source_height = h;
    return out;
}

}  // namespace

ui::Task App::begin_paste_transform() {
    if (documents.empty() || !active_tab().copied_region) return ui::Task::none();
    const auto& doc = active_tab().engine.document;
    float_box(*this, offset_pasted_image(*active_tab().copied_region, doc.width, doc.height), true);
    return handlers::render_now(*this);
}

ui::Task App::paste_as_new_layer() {
    if (documents.empty() || !active_tab().copied_region) return ui::Task::none();
    const TransformBox& region = *active_tab().copied_region;
    const auto& doc = active_tab().engine.document;
    add_pasted_layer(*this, selection::clipboard::place_on_canvas(region.pixels, region.source_width,
                                                                   region.source_height, doc.width, doc.height,
                                                                   whole(region.x), whole(region.y)));
    return handlers::render_now(*this);
}

void clipboard::place_pending_paste(App& app) {
    if (app.documents.empty()) return;
    DocumentTab& tab = app.active_tab();
    std::optional<PendingPaste> picture = std::exchange(tab.pending_paste, std::nullopt);
    const bool as_layer = std::exchange(tab.pending_paste_new_layer, false);
    if (!picture) return;
    const std::uint32_t cw = tab.engine.document.width, ch = tab.engine.document.height;
    if (as_layer) {
        add_pasted_layer(app, selection::clipboard::center_on_canvas(picture->pixels, picture->width,
                                                                     picture->height, cw, ch));
    } else if (auto box = TransformBox::centered(std::move(picture->pixels), picture->width, picture->height, cw,
                                                 ch)) {
        float_box(app, std::move(*box), false);
    }
}

namespace handlers {

namespace {

// Why the active layer has no pixels of its own to copy: a group or an
// adjustment layer would give a transparent picture.
std::optional<std::string> nothing_to_copy(const DocumentTab& tab) {
    const auto& doc = tab.engine.document;
    if (doc.active_layer >= doc.layers.size()) return std::nullopt;
    const protocol::Layer& layer = doc.layers[doc.active_layer];
    if (layer.layer_type == protocol::LayerType::Group)
        return fmt::format("Nothing to copy: \"{}\" is a group; choose a layer in it", layer.name);
    if (layer.adjustment) return fmt::format("Nothing to copy: \"{}\" is an adjustment layer", layer.name);
    return std::nullopt;
}

ui::Task clip(App& app, msg::Copy&) {
    DocumentTab& tab = app.active_tab();
    // A box on the selection's outline gives the selection it shows; a box
    // of pixels is what is copied while it floats.
    if (tab.transform && box_holds_outline(tab)) app.apply_running_transform();
    if (tab.transform) {
        if (auto picture = floating_picture(tab)) {
            std::vector<std::uint8_t> pixels = picture->pixels;
            const std::uint32_t pw = picture->source_width, ph = picture->source_height;
            tab.copied_region = std::move(*picture);
            return put_image_task(std::move(pixels), pw, ph);
        }
    }
    if (const auto why = nothing_to_copy(tab); why && !raster::mask_is_edited(tab)) {
        show_status(app, *why, std::chrono::seconds(6), true);
        return app.finish_update();
    }
    const std::uint32_t w = tab.engine.document.width, h = tab.engine.document.height;
    std::vector<std::uint8_t> source = copy_source(tab);
    if (const auto& mask = tab.engine.document.selection_mask) {
        if (auto part = selection::clipboard::copy_masked_pixels(source, *mask, w, h)) {
            std::vector<std::uint8_t> pixels = part->pixels;
            const std::uint32_t pw = part->source_width, ph = part->source_height;
            tab.copied_region = std::move(*part);
            return put_image_task(std::move(pixels), pw, ph);
        }
        // A selection that takes no pixel leaves nothing to copy.
        if (std::none_of(mask->begin(), mask->end(), [](std::uint8_t v) { return v != 0; })) {
            show_status(app, "Copy found nothing to copy: the selection is empty", std::chrono::seconds(5), true);
            return app.finish_update();
        }
    }
    return put_image_task(std::move(source), w, h);
}

ui::Task clip(App& app, msg::Cut&) {
    DocumentTab& tab = app.active_tab();
    // A floating box of pixels is cut whole: its picture goes to the
    // clipboard and the box is taken away, leaving the hole it was lifted
    // from as one step. A box on the outline first gives its selection.
    if (tab.transform && box_holds_outline(tab)) app.apply_running_transform();
    if (tab.transform) {
        auto picture = floating_picture(tab);
        discard_floating_box(tab, "Clear Selection");
        app.invalidate_composite();
        app.invalidate_panels();
        if (!picture) return handlers::render_now(app);
        ui::Task put = put_image_task(picture->pixels, picture->source_width, picture->source_height);
        tab.copied_region = std::move(*picture);
        return put;
    }
    const auto& mask = tab.engine.document.selection_mask;
    // While the mask is edited its greys are cut, and the layer keeps its pixels.
    const bool on_mask = raster::mask_is_edited(tab);
    auto pixels = on_mask ? engine_api::active_mask_as_pixels(tab.engine) : tab.engine.active_layer_pixels();
    std::optional<TransformBox> part;
    if (mask && pixels)
        part = selection::clipboard::copy_masked_pixels(*pixels, *mask, tab.engine.document.width,
                                                        tab.engine.document.height);
    if (!part) {
        // Nothing taken: say why rather than seem to ignore the command.
        if (!mask)
            show_status(app, "Cut needs a selection: select the part to cut first", std::chrono::seconds(5), true);
        else if (!pixels) return menus::refuse_unpaintable(app, "Cut");
        else show_status(app, "Cut found nothing to cut: the selection is empty", std::chrono::seconds(5), true);
        app.invalidate_composite();
        app.invalidate_panels();
        return app.finish_update();
    }
    // A layer that keeps no cut (locked, or drawn from shapes or text) says
    // so instead of copying what it would not give up.
    const auto& doc = tab.engine.document;
    if (on_mask ? doc.layers[doc.active_layer].locked : !menus::active_raster_is_paintable(tab))
        return menus::refuse_unpaintable(app, "Cut");
    app.end_layer_preview_before_edit();
    // The clipboard is written by the task; a failure there is shown, and the
    // cut pixels can still be pasted inside the program.
    ui::Task put = put_image_task(part->pixels, part->source_width, part->source_height);
    tab.copied_region = std::move(*part);
    // The engine records the cleared pixels; clearing nothing (a transparent
    // part) records nothing and leaves the mark alone.
    if (on_mask) raster::clear_mask(tab.engine, std::span<const std::uint8_t>(*mask), "Clear Selection");
    else tab.engine.clear_selection_pixels();
    app.invalidate_composite();
    app.invalidate_panels();
    return put;
}

using PasteAnswer = std::expected<std::optional<RgbaPicture>, std::string>;

// A paste that found nothing to place says why in the status line: a
// clipboard that could not be read, or one that holds no picture.
void say_nothing_pasted(App& app, const PasteAnswer& answer) {
    if (!answer) show_failure(app, fmt::format("Could not paste: {}", answer.error()));
    else show_status(app, "Nothing to paste: the clipboard holds no picture", std::chrono::seconds(6), true);
}

// Why the active layer cannot take a paste, when it cannot: a paste floats
// over the active layer and is written into it, so a locked layer, a group,
// or a layer drawn from text or shapes would refuse or lose the picture, and
// a hidden one (or one in a hidden group) would swallow it out of sight.
// Paste as New Layer still works.
std::optional<std::string> paste_refusal(const DocumentTab& tab) {
    const auto& doc = tab.engine.document;
    // The mask being edited takes a paste on any kind of layer that is not locked.
    if (raster::mask_is_edited(tab) ? doc.layers[doc.active_layer].locked : !menus::active_raster_is_paintable(tab))
        return "Paste needs an unlocked raster layer";
    const protocol::Layer& layer = doc.layers[doc.active_layer];
    if (!layer.visible) return fmt::format("Paste needs a visible layer: \"{}\" is hidden", layer.name);
    if (const protocol::Layer* group = handlers::closing_group(doc, doc.active_layer))
        return fmt::format("Paste needs a visible layer: its group \"{}\" is {}", group->name,
                           group->locked ? "locked" : "hidden");
    return std::nullopt;
}

ui::Task refuse_paste(App& app, const std::string& why) {
    log::warn(kAppLogTarget, "Paste blocked: {}", why);
    show_status(app, why, std::chrono::seconds(6), true);
    return app.finish_update();
}

ui::Task clip(App& app, msg::Paste&) {
    if (const auto why = paste_refusal(app.active_tab())) return refuse_paste(app, *why);
    if (!accept_paste_request(app)) return app.finish_update();
    return io::clipboard::get_image_task(
        [](std::optional<RgbaPicture> picture) { return ui::Msg(msg::PasteResult{std::move(picture)}); });
}

ui::Task clip(App& app, msg::PasteAsNewLayer&) {
    if (!accept_paste_request(app)) return app.finish_update();
    return io::clipboard::get_image_task(
        [](std::optional<RgbaPicture> picture) { return ui::Msg(msg::PasteAsNewLayerResult{std::move(picture)}); });
}

ui::Task clip(App& app, msg::PasteResult& m) {
    if (!m.result) log::error(kAppLogTarget, "Failed to paste image: {}", m.result.error());
    if (const auto why = paste_refusal(app.active_tab())) return refuse_paste(app, *why);
    if (!m.result || !*m.result) {
        // The document's own copy pastes when the clipboard has none.
        if (app.active_tab().copied_region) return app.begin_paste_transform();
        if (m.result) log::info(kAppLogTarget, "No image in clipboard");
        say_nothing_pasted(app, m.result);
        return app.finish_update();
    }
    RgbaPicture& picture = **m.result;
    log::info(kAppLogTarget, "Pasted image: {}x{}", picture.width, picture.height);
    if (hold_oversized(app, picture, false)) return app.finish_update();
    DocumentTab& tab = app.active_tab();
    if (same_size(tab.copied_region, picture.width, picture.height)) {
        float_box(app, offset_pasted_image(*tab.copied_region, tab.engine.document.width, tab.engine.document.height),
                  true);
    } else if (auto box = TransformBox::centered(std::move(picture.pixels), picture.width, picture.height,
                                                 tab.engine.document.width, tab.engine.document.height)) {
        float_box(app, std::move(*box), false);
    }
    return app.finish_update();
}

ui::Task clip(App& app, msg::PasteAsNewLayerResult& m) {
    if (!m.result) log::error(kAppLogTarget, "Failed to paste as new layer: {}", m.result.error());
    if (!m.result || !*m.result) {
        if (app.active_tab().copied_region) return app.paste_as_new_layer();
        if (m.result) log::info(kAppLogTarget, "No image in clipboard for paste-as-new-layer");
        say_nothing_pasted(app, m.result);
        return app.finish_update();
    }
    RgbaPicture& picture = **m.result;
    log::info(kAppLogTarget, "Paste as new layer: {}x{}", picture.width, picture.height);
    if (hold_oversized(app, picture, true)) return app.finish_update();
    DocumentTab& tab = app.active_tab();
    const std::uint32_t cw = tab.engine.document.width, ch = tab.engine.document.height;
    const auto& region = tab.copied_region;
    add_pasted_layer(app, same_size(region, picture.width, picture.height)
                              ? selection::clipboard::place_on_canvas(picture.pixels, picture.width, picture.height,
                                                                      cw, ch, whole(region->x), whole(region->y))
                              : selection::clipboard::center_on_canvas(picture.pixels, picture.width,
                                                                       picture.height, cw, ch));
    return handlers::render_now(app);
}

ui::Task clip(App&, msg::CopyText& m) {
    return ui::Task::clipboard([text = std::move(m.text)](ui::Clipboard& clipboard) mutable {
        if (auto written = io::clipboard::set_text(clipboard, std::move(text)); !written)
            log::error(kAppLogTarget, "Clipboard error: {}", written.error());
        return ui::Task::done(msg::Ignored{});
    });
}

ui::Task clip(App& app, msg::ImageCopied& m) {
    if (m.result) {
        log::info(kAppLogTarget, "Image copied to clipboard");
    } else {
        log::error(kAppLogTarget, "Failed to copy image: {}", m.result.error());
        show_status(app, fmt::format("Could not copy the image: {}", m.result.error()), std::chrono::seconds(6), true);
    }
    return app.finish_update();
}

ui::Task clip(App&, msg::PasteText&) {
    return ui::Task::clipboard([](ui::Clipboard& clipboard) {
        return ui::Task::done(msg::PasteTextResult{io::clipboard::get_text(clipboard)});
    });
}

// Pasted text goes to the end of the document's inline text edit, which
// starts with the default text settings when none runs; the edit's layer
// shows it at once.
ui::Task clip(App& app, msg::PasteTextResult& m) {
    if (!m.result) {
        log::error(kAppLogTarget, "Clipboard error: {}", m.result.error());
        show_status(app, fmt::format("Could not paste the text: {}", m.result.error()), std::chrono::seconds(6), true);
        return app.finish_update();
    }
    if (!*m.result) {
        log::info(kAppLogTarget, "Clipboard is empty");
        return app.finish_update();
    }
    DocumentTab& tab = app.active_tab();
    if (!tab.text_edit) tab.text_edit.emplace();
    InlineTextEdit& edit = *tab.text_edit;
    set_inline_text(edit, edit.text + **m.result);
    // An edit without a layer yet changes nothing in the document.
    if (edit.layer() && tab.engine.document.layer_info(*edit.layer())) apply_running_text_edit(app);
    else app.invalidate_panels();
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::Clipboard& m) {
    if (app.documents.empty()) return app.finish_update();
    return std::visit([&](auto& message) { return clip(app, message); }, m);
}

}  // namespace handlers
}  // namespace mesk::ordra_gui
