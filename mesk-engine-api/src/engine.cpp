// The engine record: construction, tool notifications and the shared helpers
// of the other operation groups.

#include "mesk/engine_api/engine.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <array>

#include "mesk/protocol/layer_id.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/memory.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::engine_api {

EngineHooks& engine_hooks() {
    static EngineHooks hooks;
    return hooks;
}

void log_dispatch(std::string_view message, std::string_view target, std::string_view module_path,
                  std::string_view file, std::uint32_t line) {
    if (!log::enabled(log::Level::Trace, target)) return;
    (void)module_path;
    (void)file;
    (void)line;
    log::trace(target, "{}", message);
}

std::expected<Engine, std::string> Engine::create(std::string name, std::uint32_t width, std::uint32_t height,
                                                  bool transparent) {
    if (!checked_buffer_size(width, height, 4, document::kMaxCanvasBytes))
        return std::unexpected(std::string("pixel buffer size overflow"));
    const auto id = protocol::allocate_layer_id({});
    if (!id) return std::unexpected(std::string("no layer id left"));

    // A white background is drawn on every pixel; a transparent one costs nothing.
    if (!transparent) {
        const auto room = memory::Account::process().check(
            std::uint64_t{width} * height * 4, fmt::format("A white background of {} × {} pixels", width, height));
        if (!room) return std::unexpected(room.error());
    }
    protocol::Layer background;
    background.id = *id;
    background.name = "Background";
    background.width = width;
    background.height = height;
    background.pixels = large_buffer::make(static_cast<std::size_t>(width) * height * 4, transparent ? 0 : 255);

    Engine engine;
    document::Document& doc = engine.document;
    doc.name = std::move(name);
    doc.width = width;
    doc.height = height;
    doc.layers.push_back(std::move(background));
    doc.active_layer = 0;
    doc.composite_dirty = true;
    doc.shared_active_layer->store(*id);
    doc.shared_selection->store(
        document::SelectionSnapshot{std::nullopt, 0, std::nullopt, width, height, 72.0f, false});

    engine.custom_shapes.folder = default_custom_shapes_folder();
    engine.custom_shapes.refresh();
    return engine;
}

Engine::Engine(Engine&&) noexcept = default;
Engine& Engine::operator=(Engine&&) noexcept = default;
// The canvas-sized caches go back to the large-buffer pool for the next
// document (the layers give back their own).
Engine::~Engine() {
    for (auto* buffer : {&stroke_before_buf, &mask_before_buf, &stroke_mask, &composite_buffer, &stroke_scratch,
                         &below_cache, &stroke_cache_mask, &wetness_before, &heightmap_before, &stroke_aux_buf})
        if (*buffer) large_buffer::give_back(std::move(**buffer));
}

void Engine::set_active_tool(const protocol::Tool& tool) {
    log::info(kLogTarget, "[engine] active tool changed to {}", protocol::tool_name(tool));
}

// --- helpers shared by the operation groups ------------------------------------

std::vector<std::uint64_t> Engine::layer_ids() const {
    std::vector<std::uint64_t> ids;
    ids.reserve(document.layers.size());
    for (const auto& l : document.layers) ids.push_back(l.id);
    return ids;
}

std::optional<std::size_t> Engine::find_layer(std::uint64_t id) const {
    const auto& layers = document.layers;
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].id == id) return i;
    return std::nullopt;
}

void Engine::whole_canvas_dirty() { document.dirty_bounds = Rect{0, 0, document.width, document.height}; }

void Engine::drop_below_cache() {
    // Its storage goes to the pool: the next stroke's cache takes it back.
    if (below_cache) large_buffer::give_back(std::move(*below_cache));
    below_cache.reset();
    below_cache_active_idx.reset();
    below_cache_dirty = true;
}

void Engine::tree_refresh(std::span<const std::uint64_t> old_ids) {
    // A change of the stack that leaves the active layer without a mask
    // (Flatten, Merge Down) ends mask editing: left on, the next fill or
    // stroke would make a mask the layer never had.
    const auto& doc = document;
    if (doc.active_layer >= doc.layers.size() || !doc.layers[doc.active_layer].mask) editing_mask_ = false;
    reorder_tile_layers(old_ids);
    document.composite_dirty = true;
    whole_canvas_dirty();
    drop_below_cache();
}

void Engine::view_refresh() {
    whole_canvas_dirty();
    below_cache_dirty = true;
}

}  // namespace mesk::engine_api
