#pragma once
// The engine's private caches and stroke state, for the library's own free
// functions (stroke start, stroke finish, the compositing helpers), its tests
// and the tests of importers that fill those caches. The application never
// includes it: it reaches the caches only through the engine's operations.

#include "mesk/engine_api/engine.hpp"

namespace mesk::engine_api {

struct EngineInternals {
    static auto& below_cache(Engine& e) { return e.below_cache; }
    static auto& below_cache_active_idx(Engine& e) { return e.below_cache_active_idx; }
    static auto& below_cache_dirty(Engine& e) { return e.below_cache_dirty; }
    static auto& composite_buffer(Engine& e) { return e.composite_buffer; }
    static auto& tile_layers(Engine& e) { return e.tile_layers; }
    static auto& layer_source_map(Engine& e) { return e.layer_source_map; }
    static auto& effect_source_map(Engine& e) { return e.effect_source_map; }
    static auto& finished_strokes(Engine& e) { return e.finished_strokes; }
    static auto& held_effects(Engine& e) { return e.held_effects; }
    static auto& held_styles(Engine& e) { return e.held_styles; }
    static auto& held_effects_layer(Engine& e) { return e.held_effects_layer; }
    static auto& stroke_before(Engine& e) { return e.stroke_before; }
    static auto& stroke_before_buf(Engine& e) { return e.stroke_before_buf; }
    static auto& stroke_mask(Engine& e) { return e.stroke_mask; }
    static auto& stroke_before_tiles(Engine& e) { return e.stroke_before_tiles; }
    static const auto& stroke_before_tiles(const Engine& e) { return e.stroke_before_tiles; }
    static auto& stroke_cache_mask(Engine& e) { return e.stroke_cache_mask; }
    static auto& stroke_scratch(Engine& e) { return e.stroke_scratch; }
    static auto& last_stroke_point(Engine& e) { return e.last_stroke_point; }
    static auto& last_dab_point(Engine& e) { return e.last_dab_point; }
    static auto& last_stroke_bounds(Engine& e) { return e.last_stroke_bounds; }
    static auto& wet_paint_state(Engine& e) { return e.wet_paint_state; }
    static auto& layer_effects_present(Engine& e) { return e.layer_effects_present; }
    static const Bytes& starting_pixels(const Engine& e, const protocol::Layer& l) { return e.starting_pixels(l); }
    static std::optional<std::size_t> find_layer(const Engine& e, std::uint64_t id) { return e.find_layer(id); }
    // The layer's own pixels were replaced outside a stroke: it is synced
    // again, and its effects are drawn again from the new pixels.
    static void mark_pixels_replaced(Engine& e, protocol::Layer& l);
    // Appends a finished layer on top with a fresh id, active, recorded as
    // "Add Layer: {}" with its content; the new id, or 0 when none is left.
    static std::uint64_t add_filled_layer(Engine& e, protocol::Layer layer);
};

}  // namespace mesk::engine_api
