// Text layers: the font store, creating text layers, changing their text
// properties and recording text edits.

#include "mesk/engine_api/engine.hpp"
#include "mesk/engine_api/vector_text_hooks.hpp"
#include "mesk/protocol/layer_id.hpp"
#include "mesk/support/log.hpp"
#include "mesk/text/font_cache.hpp"
#include "mesk/text/render_text.hpp"
#include "mesk/vector/rasterize.hpp"

namespace mesk::engine_api {

using protocol::Layer;

namespace {

// Keeps the engine's text layers and the fonts they are drawn with. Font queries, font loading and
// text drawing by the engine's methods take the font store's lock first, and cope with a cache
// that has not been created yet. The property setters all go through update_text_layer, which
// writes the new values into the layer's text record, redraws the pixels from it and puts the old
// record back if drawing fails. Undo is a separate step: edits here record nothing until
// push_text_edit_snapshot is called with the state from before the edit.
std::expected<void, std::string> rerender_hook(text::FontCache* fonts, Layer& layer) {
    static const text::FontCache empty;
    return text::rerender_text_layer(fonts ? *fonts : empty, layer);
}

}  // namespace

// The table is taken by reference so that the assignments reach the shared hooks. Installing again
// stores the same two functions, so a repeated call changes nothing.
void install_vector_text_hooks() {
    auto& hooks = engine_hooks();
    hooks.rerender_text_layer = &rerender_hook;
    hooks.rasterize_vector_shapes = &vector::rasterize_vector_shapes;
}

std::optional<std::string> Engine::default_font_name() const {
    auto lock = font_cache.lock();
    // A cache can exist and still hold no font, and front() on an empty list is undefined, so both
    // cases return before it.
    if (!font_cache.cache || font_cache.cache->empty()) return std::nullopt;
    return font_cache.cache->font_names().front();
}

// Without a cache the ascent is 0. The lock is held until the measurement has been taken.
float Engine::text_ascent(std::string_view font, float size) const {
    auto lock = font_cache.lock();
    return font_cache.cache ? text::text_ascent(*font_cache.cache, font, size) : 0.0f;
}

protocol::TextMetrics Engine::text_metrics(std::string_view font, float size) const {
    auto lock = font_cache.lock();
    return font_cache.cache ? text::text_metrics(*font_cache.cache, font, size) : protocol::TextMetrics{};
}

bool Engine::has_font(std::string_view name) const {
    auto lock = font_cache.lock();
    return font_cache.cache && font_cache.cache->has_font(name);
}

std::expected<void, std::string> Engine::load_font(std::string name, std::span<const std::uint8_t> bytes) {
    auto lock = font_cache.lock();
    // The first load creates the cache. If that load fails the cache stays behind, which is why a
    // cache pointer alone does not prove that there is a font.
    if (!font_cache.cache) font_cache.cache = std::make_shared<text::FontCache>();
    return font_cache.cache->load_font(std::move(name), bytes);
}

std::vector<std::string> Engine::font_names() const {
    auto lock = font_cache.lock();
    return font_cache.cache ? font_cache.cache->font_names() : std::vector<std::string>{};
}

// Returns the new layer's id, or 0 on failure. The layer is appended to the document without
// becoming the active one, and no history entry is made here.
std::uint64_t Engine::create_text_layer(std::string text, std::string font, float size, float x, float y,
                                        std::uint32_t rgba, float angle, protocol::TextAlignment alignment,
                                        protocol::TextOrientation orientation,
                                        std::vector<protocol::TextEffect> effects) {
    static const text::FontCache empty;
    auto lock = font_cache.lock();
    const text::TextParams params{text,  font,      size,        protocol::unpack_color(rgba),
                                  angle, alignment, orientation, effects};
    // Drawing comes before the id is allocated and the layer stored, so a text that cannot be
    // drawn returns 0 with the document untouched.
    auto layer = text::create_text_layer(font_cache.cache ? *font_cache.cache : empty, params, x, y);
    if (!layer) {
        log::error(kLogTarget, "Text creation failed: {}", layer.error());
        return 0;
    }
    // Ids come from the document's counter, so they are never 0 and never
    // collide with a layer already in the document.
    const auto id = protocol::allocate_layer_id(document.layers);
    if (!id) {
        log::error(kLogTarget, "Text creation failed: {}", "no layer id is left");
        return 0;
    }
    layer->layer_type = protocol::LayerType::Text;
    layer->id = *id;
    document.layers.push_back(std::move(*layer));
    document.modified = true;
    document.composite_dirty = true;
    // The layer has been moved into the document by now, so the id comes from the local copy.
    return *id;
}

// An error means that the text could not be drawn. An unknown id, a layer that is not text and an
// update with no values all count as success and change nothing.
std::expected<void, std::string> Engine::update_text_layer(std::uint64_t id, TextUpdate u) {
    const auto i = find_layer(id);
    if (!i) return {};
    Layer& layer = document.layers[*i];
    // The rollback below writes through this pointer after the redraw, so the redraw must leave
    // the text record in place inside the layer's data.
    auto* t = layer.data.text();
    if (!t) return {};
    const bool any = u.text || u.font || u.size || u.color || u.x || u.y || u.angle || u.alignment ||
                     u.orientation || u.effects;
    if (!any) return {};
    // A text that cannot be drawn is refused whole: the record goes back to
    // what the layer's pixels show.
    auto kept = *t;
    if (u.text) t->text = std::move(*u.text);
    if (u.font) t->font = std::move(*u.font);
    if (u.size) t->size = *u.size;
    if (u.color) t->color = protocol::unpack_color(*u.color);
    if (u.x) t->x = *u.x;
    if (u.y) t->y = *u.y;
    if (u.angle) t->angle = *u.angle;
    if (u.alignment) t->alignment = *u.alignment;
    if (u.orientation) t->orientation = *u.orientation;
    if (u.effects) t->effects = std::move(*u.effects);
    std::expected<void, std::string> result;
    {
        static const text::FontCache empty;
        // The lock ends with this block, before logging and invalidation.
        auto lock = font_cache.lock();
        result = text::rerender_text_layer(font_cache.cache ? *font_cache.cache : empty, layer);
    }
    if (!result) {
        *t = std::move(kept);
        log::warn(kLogTarget, "Text layer {} was left as it was: {}", id, result.error());
        return result;
    }
    invalidate_layer(*i);
    return {};
}

std::expected<void, std::string> Engine::set_text_layer_size(std::uint64_t id, float size) {
    return update_text_layer(id, TextUpdate{.size = size});
}

std::expected<void, std::string> Engine::set_text_layer_position(std::uint64_t id, float x, float y) {
    // Both coordinates travel in one update, so a move costs one redraw and not two.
    return update_text_layer(id, TextUpdate{.x = x, .y = y});
}

std::expected<void, std::string> Engine::set_text_layer_angle(std::uint64_t id, float angle) {
    return update_text_layer(id, TextUpdate{.angle = angle});
}

// Hands out a copy, so a caller can keep it as the state before an edit while the layer changes.
std::optional<protocol::layer_data::Text> Engine::text_layer_data(std::uint64_t id) const {
    const auto i = find_layer(id);
    if (!i) return std::nullopt;
    if (const auto* t = document.layers[*i].data.text()) return *t;
    return std::nullopt;
}

void Engine::set_text_layer_pixels_and_data(std::uint64_t id, Bytes pixels, protocol::layer_data::Text data,
                                            std::uint32_t width, std::uint32_t height) {
    const auto i = find_layer(id);
    if (!i) {
        log::warn(kLogTarget, "set_text_layer_pixels_and_data: layer {} not found", id);
        return;
    }
    Layer& layer = document.layers[*i];
    // Stored as given, with no redraw, so the pixels, the text record and the size must belong
    // together.
    layer.pixels = std::move(pixels);
    layer.data = std::move(data);
    layer.width = width;
    layer.height = height;
    invalidate_layer(*i);
}

void Engine::push_text_edit_snapshot(std::uint64_t id, Bytes pixels_before, protocol::layer_data::Text data_before,
                                     std::string label) {
    const auto i = find_layer(id);
    if (!i) {
        log::warn(kLayerOpsLogTarget, "push_text_edit_snapshot: layer {} not found", id);
        return;
    }
    // The layer itself is not changed here; the earlier pixels and text record pass to the
    // history.
    document.record_text_edit(*i, std::move(pixels_before), protocol::LayerData{std::move(data_before)},
                              std::move(label));
}

}  // namespace mesk::engine_api
