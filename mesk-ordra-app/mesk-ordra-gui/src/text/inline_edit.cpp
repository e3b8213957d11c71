// The operations around an inline text edit: building it from a layer,
// writing it back, keeping the pivot after a re-render, normalising a blank
// text layer's raster and snapshots.
#include "text/inline_edit.hpp"
#include "settings/control_ranges.hpp"
#include "text/edit_notes.hpp"

#include "app/app.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "messages/text_edit.hpp"
#include "messages/ticks.hpp"
#include "text/system_font.hpp"
#include "text/text_box.hpp"

#include <mesk/document/layer_tree.hpp>
#include <mesk/engine_api/engine.hpp>
#include <mesk/engine_api/text_refresh_report.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/text.hpp>
#include <mesk/text/font_catalogue.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace mesk::ordra_gui {

namespace {
constexpr std::string_view kAppTarget = "mesk_ordra_gui::app";
}

std::string default_font_name() { return "default"; }

// Two failures are told apart: the engine refuses the bytes, or the catalogue lists the family but
// no bytes come back. A family the catalogue does not list leaves `failure` empty, so nothing is
// logged or shown and new_text_font picks a substitute. Nothing is redrawn here;
// load_document_fonts does that for existing texts.
void load_system_font(App& app, const std::string& family) {
    if (app.documents.empty() || !app.font_database) return;
    auto& engine = app.active_tab().engine;
    if (engine.has_font(family)) return;
    std::optional<std::string> failure;
    if (auto bytes = text::map_font_file(*app.font_database, family)) {
        if (auto loaded = engine.load_font(family, *bytes); !loaded) failure = loaded.error();
    } else if (app.font_database->face_of(family)) {
        failure = "its file cannot be read";
    }
    if (!failure) return;
    log::warn(kAppTarget, "Failed to load selected font '{}': {}", family, *failure);
    show_status(app,
                fmt::format("Font {} could not be loaded ({}); the text is drawn with another font", family, *failure),
                std::chrono::seconds(8), true);
}

void load_document_fonts(App& app) {
    if (app.documents.empty() || !app.font_database) return;
    auto& engine = app.active_tab().engine;
    bool loaded = false;
    for (std::size_t i = 0; i < engine.document.layers.size(); ++i) {
        const auto* data = engine.document.layers[i].data.text();
        // A family an earlier layer has just loaded is skipped here, so ten layers in one font
        // load it once. Unlisted families are skipped too, since loading could not bring them in.
        if (!data || engine.has_font(data->font) || !app.font_database->face_of(data->font)) continue;
        // The name is copied because `data` points into the document of the engine that the next
        // call changes.
        const std::string family = data->font;
        load_system_font(app, family);
        loaded = loaded || engine.has_font(family);
    }
    // When no font was added, a redraw would give the same pictures, so the composite and panels
    // stay as they are.
    if (!loaded) return;
    // One redraw after the loop covers all the loaded fonts, instead of one for each font.
    engine.refresh_text_layers_after_history();
    engine.document.composite_dirty = true;
    app.invalidate_composite();
    app.invalidate_panels();
}

std::string new_text_font(const engine_api::Engine& engine, const std::string& wanted) {
    // The engine's answer counts, not the catalogue's, so load_system_font has to run first for a
    // system family to be found, as press_new_text does.
    if (engine.has_font(wanted)) return wanted;
    const auto names = engine.font_names();
    return names.empty() ? default_font_name() : names.front();
}

float new_text_size(float setting) {
    // The test comes before the clamp, so infinity gives the default size rather than the upper
    // limit, and NaN never reaches the clamp.
    return std::isfinite(setting) ? controls::kTextSize.clamp(setting) : ToolSettings{}.text_size;
}

// `text` is copied because both the edit and the editor content need it, while the font and
// effects are moved out of the by-value parameter. The layer ids and `before` stay empty: until
// the caller sets an id, layer() is empty and resolve_text_font writes nothing.
InlineTextEdit inline_text_editor_content(protocol::layer_data::Text data) {
    InlineTextEdit e;
    e.text = data.text;
    e.content = ui::TextEditorContent(data.text);
    e.font = std::move(data.font);
    e.effects = std::move(data.effects);
    e.size = data.size;
    e.color = protocol::pack_color(data.color);
    e.x = data.x;
    e.y = data.y;
    e.angle = data.angle;
    e.alignment = data.alignment;
    e.orientation = data.orientation;
    return e;
}

std::expected<void, std::string> resolve_text_font(const InlineTextEdit& edit, engine_api::Engine& engine) {
    const auto layer = edit.layer();
    if (!layer) return {};
    // A family this machine lacks is drawn with the first installed font,
    // but the text keeps asking for its own: an edit of a word must not
    // change the font the file names.
    if (!engine.has_font(edit.font)) {
        const auto names = engine.font_names();
        log::warn(kAppTarget, "Font '{}' not found; falling back to '{}'", edit.font,
                  names.empty() ? default_font_name() : names.front());
    }
    // Every style field is filled from the edit, so the layer follows the edit as a whole.
    // rerender_text_layer, by contrast, sets only the position.
    engine_api::Engine::TextUpdate u;
    u.text = edit.text;
    u.font = edit.font;
    u.size = edit.size;
    u.color = edit.color;
    u.x = edit.x;
    u.y = edit.y;
    u.angle = edit.angle;
    u.alignment = edit.alignment;
    u.orientation = edit.orientation;
    u.effects = edit.effects;
    // The result is held back so that the raster check below runs whether or not the update
    // succeeded.
    auto drawn = engine.update_text_layer(*layer, std::move(u));
    DocumentTab::normalize_text_layer(engine, *layer);
    return drawn;
}

// Only the text and style are taken from the layer; the layer ids and `before` stay, so the edit
// goes on and can still be compared with its starting point.
void take_back_text_edit(InlineTextEdit& edit, const engine_api::Engine& engine) {
    const auto layer = edit.layer();
    if (!layer) return;
    auto data = engine.text_layer_data(*layer);
    if (!data) return;
    // The editor content is rebuilt only for a different text, so refusing a mere style change
    // leaves the cursor where it was. The comparison and the rebuild must come before the text is
    // moved out of `data`.
    if (data->text != edit.text) {
        edit.content = ui::TextEditorContent(data->text);
        edit.content.perform(ui::EditorAction{ui::EditorAction::Move{ui::Motion::DocumentEnd}});
        edit.text = std::move(data->text);
    }
    edit.font = std::move(data->font);
    edit.effects = std::move(data->effects);
    edit.size = data->size;
    edit.color = protocol::pack_color(data->color);
    edit.x = data->x;
    edit.y = data->y;
    edit.angle = data->angle;
    edit.alignment = data->alignment;
    edit.orientation = data->orientation;
}

void show_text_refused(App& app, std::string_view reason) {
    show_failure(app, fmt::format("The text was left as it was: {}", reason));
}

void show_text_refresh_failures(App& app, std::span<const engine_api::TextRefreshFailure> failures) {
    if (failures.empty()) return;
    const auto& first = failures.front();
    // With several failures only the first is named and the rest are counted: three failures read
    // "3 text layers could not be drawn again", followed by the first layer's name and reason.
    if (failures.size() == 1) {
        show_failure(app, fmt::format("Text layer {} could not be drawn again ({}); it keeps its last picture",
                                      first.layer_name, first.reason));
        return;
    }
    show_failure(app, fmt::format("{} text layers could not be drawn again ({}: {}); they keep their last pictures",
                                  failures.size(), first.layer_name, first.reason));
}

bool apply_running_text_edit(App& app) {
    if (app.documents.empty()) return false;
    DocumentTab& tab = app.active_tab();
    if (!tab.text_edit) return false;
    // On a refusal the edit is taken back before the panels refresh, so they show the restored
    // values. note_text_edit_change is not reached, and `change_noted` keeps its earlier value.
    if (auto drawn = resolve_text_font(*tab.text_edit, tab.engine); !drawn) {
        take_back_text_edit(*tab.text_edit, tab.engine);
        show_text_refused(app, drawn.error());
        app.invalidate_panels();
        return false;
    }
    note_text_edit_change(tab);
    app.invalidate_composite();
    app.invalidate_panels();
    return true;
}

void note_text_edit_change(DocumentTab& tab) {
    if (!tab.text_edit) return;
    const InlineTextEdit& edit = *tab.text_edit;
    // A new text changes the document once something is typed (left blank,
    // its layer goes when the edit ends); a re-edit only while its layer
    // differs from what the edit found.
    bool changed = true;
    // For a new text, "  " counts as unchanged and " a" as changed.
    if (edit.new_layer_id) {
        changed = !mesk::text::trim(edit.text).empty();
    } else if (edit.before && edit.editing_layer_id) {
        // The whole text data is compared, so a style or position change counts as much as a typed
        // letter. A layer whose text data is gone counts as changed.
        const auto data = tab.engine.text_layer_data(*edit.editing_layer_id);
        changed = !data || *data != edit.before->data;
    }
    // The mark is assigned, not accumulated: typing a letter into an existing text and deleting it
    // again brings it back to false.
    tab.change_noted = changed;
}

void set_inline_text(InlineTextEdit& edit, std::string text) {
    // The content is built first, because the next line moves the string away.
    edit.content = ui::TextEditorContent(text);
    edit.text = std::move(text);
}

// Taken before a change, this pivot can be handed to rerender_text_layer afterwards, which moves
// the layer so that the pivot returns to the same point.
std::optional<std::tuple<std::uint64_t, float, float>> text_layer_box_bounds(const engine_api::Engine& engine,
                                                                             TextOrigin origin,
                                                                             const InlineTextEdit& edit) {
    const auto layer = edit.layer();
    if (!layer) return std::nullopt;
    auto data = engine.text_layer_data(*layer);
    if (!data) return std::nullopt;
    const TextBox box = canvas::text_box_bounds(*layer, std::move(*data), origin);
    return std::tuple{*layer, box.pivot_x, box.pivot_y};
}

std::optional<std::pair<float, float>> App::rerender_text_layer(engine_api::Engine& engine, std::uint64_t layer_id,
                                                                TextOrigin origin, float pivot_x, float pivot_y) {
    auto data = engine.text_layer_data(layer_id);
    if (!data) return std::nullopt;
    // The position is read before `data` is moved into text_box_bounds.
    const float ax = data->x, ay = data->y;
    const TextBox box = canvas::text_box_bounds(layer_id, std::move(*data), origin);
    // The pivot lies at a fixed offset from the text position, so shifting the position shifts the
    // pivot equally. With the text at x 100, its pivot now at 130 and the wanted pivot at 150, the
    // new x is 150 + 100 - 130 = 120.
    const float x = pivot_x + ax - box.pivot_x;
    const float y = pivot_y + ay - box.pivot_y;
    // A non-finite pivot or an overflowing sum must not be written into the layer as its position.
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    engine_api::Engine::TextUpdate u;
    u.x = x;
    u.y = y;
    if (!engine.update_text_layer(layer_id, std::move(u))) return std::nullopt;
    DocumentTab::normalize_text_layer(engine, layer_id);
    return std::pair{x, y};
}

// Gives a blank text's layer a pixel buffer that matches its stated size, four bytes per pixel. A
// text with visible characters is left alone, as is a layer without text data or layer info.
// Repeated calls are harmless: once the length fits, nothing is written or invalidated.
void DocumentTab::normalize_text_layer(engine_api::Engine& engine, std::uint64_t layer_id) {
    const auto data = engine.text_layer_data(layer_id);
    if (!data) return;
    if (!mesk::text::trim(data->text).empty()) return;
    const auto info = engine.document.layer_info(layer_id);
    if (!info) return;
    // Widening the width first makes the product 64-bit, which two 32-bit sides cannot overflow.
    // Below 2^62 the multiplication by four fits as well; a 3 by 2 layer gives 6 pixels and 24
    // bytes.
    const std::uint64_t area = std::uint64_t{info->width} * info->height;
    if (area >= (std::uint64_t{1} << 62)) {
        log::error(kAppTarget, "Text layer {} dimensions overflow RGBA buffer length: {}x{}", layer_id, info->width,
                   info->height);
        return;
    }
    const std::uint64_t expected = area * 4;
    auto& layers = engine.document.layers;
    const auto index = document::find_layer_index(layers, layer_id);
    if (!index) return;
    PixelBytes pixels = layers[*index].pixels;
    if (pixels.size() == expected) return;
    log::debug(kAppTarget, "Normalizing live text layer {} raster from {} to {} bytes", layer_id, pixels.size(),
               expected);
    // Added bytes are zero, hence fully transparent pixels; a buffer that is too long is cut at
    // its end.
    pixels.resize(static_cast<std::size_t>(expected), 0);
    layers[*index].pixels = std::move(pixels);
    // The pixels were replaced directly in the document, so the engine has to be told that this
    // layer changed.
    engine.invalidate_layer(*index);
}

std::optional<TextLayerSnapshot> text_layer_data(const engine_api::Engine& engine, std::uint64_t layer_id) {
    const auto& layers = engine.document.layers;
    const auto index = document::find_layer_index(layers, layer_id);
    if (!index) return std::nullopt;
    auto data = engine.text_layer_data(layer_id);
    const auto info = engine.document.layer_info(layer_id);
    // Pixels, text data and size are taken together or not at all, so a snapshot always has all
    // that commit_text_layer hands back.
    if (!data || !info) return std::nullopt;
    const auto& pixels = layers[*index].pixels;
    // The pixels are copied, so later drawing into the layer does not alter the snapshot.
    return TextLayerSnapshot{{pixels.begin(), pixels.end()}, std::move(*data), info->width, info->height};
}

void DocumentTab::commit_text_layer(const TextLayerSnapshot& snapshot, engine_api::Engine& engine,
                                    std::uint64_t layer_id) {
    // Pixels, data and size go back in one call, so the layer gets the picture that belongs to
    // that text.
    engine.set_text_layer_pixels_and_data(layer_id, snapshot.pixels, snapshot.data, snapshot.width, snapshot.height);
}

ui::Task inline_text_editor_focus_task() {
    using namespace std::chrono_literals;
    // If the edit has ended by the time the delayed message arrives, its handler finds no running
    // edit and does not move the focus.
    return ui::Task::batch({ui::Task::done(msg::RequestRender{}), ui::Task::delayed(16ms, msg::FocusInlineTextEditor{})});
}

}  // namespace mesk::ordra_gui
