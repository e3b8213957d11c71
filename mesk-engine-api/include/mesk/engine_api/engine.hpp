#pragma once
// The editing engine of one open document: the application, the scripts and
// the assistant change a document almost only through it. It owns the
// document, the per-layer tiles and composite caches, the brush and stroke
// state, the clone stamp, the custom shape library and the font cache.
// Every operation runs on the main thread.
//
// The operations are grouped by concern; each group lives in its own source
// file of this library.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mesk/brush_engine/dab.hpp"
#include "mesk/brush_engine/media_models.hpp"
#include "mesk/brush_engine/stroke.hpp"
#include "mesk/document/document.hpp"
#include "mesk/engine_api/brush_settings.hpp"
#include "mesk/engine_api/clone_stamp.hpp"
#include "mesk/engine_api/custom_shapes.hpp"
#include "mesk/engine_api/hooks.hpp"
#include "mesk/engine_api/layer_style_lists.hpp"
#include "mesk/protocol/adjustment.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/protocol/text_metrics.hpp"
#include "mesk/protocol/tool.hpp"
#include "mesk/tile/tiled_layer.hpp"

#include <nlohmann/json_fwd.hpp>

namespace mesk::engine_api {

using document::Bytes;
using document::Rect;

// Log targets of the engine.
inline constexpr std::string_view kLogTarget = "mesk_engine_api";
inline constexpr std::string_view kCompositeLogTarget = "mesk_engine_api::partial_composite";
inline constexpr std::string_view kLayerOpsLogTarget = "mesk_engine_api::layer_property_ops";
inline constexpr std::string_view kStrokeCacheLogTarget = "mesk_engine_api::stroke_cache";

// The stroked layer and, for a vector layer, its shapes at stroke start.
struct StrokeBefore {
    std::uint64_t layer_id = 0;
    std::optional<std::vector<protocol::VectorShape>> shapes;
};

struct StrokePoint {
    float x = 0.0f;
    float y = 0.0f;
    float pressure = 1.0f;
};

// Canvas area a running stroke may have changed; ends exclusive.
struct StrokeBounds {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
};

// The fonts of text layers behind the lock the text renderer takes too. Empty
// until the text subsystem loads a font.
class FontCacheCell {
public:
    FontCacheCell() = default;
    FontCacheCell(FontCacheCell&& other) noexcept : cache(std::move(other.cache)) {}
    FontCacheCell& operator=(FontCacheCell&& other) noexcept {
        if (this != &other) cache = std::move(other.cache);
        return *this;
    }
    std::unique_lock<std::mutex> lock() const { return std::unique_lock(mutex_); }

    std::shared_ptr<text::FontCache> cache;  // under the lock

private:
    mutable std::mutex mutex_;
};

// The queue of strokes finished on background threads; defined by the stroke code.
struct FinishedStrokeQueue;

// A view of the composite buffer and the rectangle that was recomposited.
struct CompositeRegion {
    std::span<const std::uint8_t> pixels;  // width x height x 4
    Rect rect;
};

// Options of a colour-mode conversion: the palette name and colour count of
// Indexed, its dithering, and the threshold of Bitmap.
struct ColorModeOptions {
    std::string palette = "adaptive";
    std::uint16_t colors = 256;
    bool dither = false;
    std::uint8_t threshold = 128;
};

struct EngineCommand;
struct EngineEvent;
class PathPolicy;

class Engine {
public:
    // A document with one "Background" layer, transparent or opaque white.
    // Fails for a canvas too large to hold in memory.
    static std::expected<Engine, std::string> create(std::string name, std::uint32_t width, std::uint32_t height,
                                                     bool transparent);
    // A copy of another engine's document with its own caches and an empty history.
    static std::expected<Engine, std::string> duplicate_document(const Engine& source);

    Engine(Engine&&) noexcept;
    Engine& operator=(Engine&&) noexcept;
    ~Engine();

    void set_active_tool(const protocol::Tool& tool);

    // --- composites, tiles and caches -------------------------------------
    // Recomposites the dirty rectangle; nothing when nothing is dirty.
    std::optional<CompositeRegion> render_composite_region();
    // The canvas buffer render_composite_region draws into, handed to a
    // caller that keeps it as its one copy of the composite (empty when the
    // engine holds none), and handed back before the next render, which
    // redraws only the dirty rectangle of what the buffer holds.
    Bytes take_composite_buffer();
    void lend_composite_buffer(Bytes buffer);
    // The full composite; clears the dirty state.
    Bytes get_composite_pixels();
    // The full composite; leaves the dirty state alone.
    Bytes composite_full();
    // Brings tiles, vector rasters and effect renders up to date.
    void sync_dirty_tiles();
    void pre_tile_all_layers();
    void invalidate_layer(std::size_t index);
    void invalidate_effect_caches();
    // Re-keys tile_layers after a change of the layer list.
    void reorder_tile_layers(std::span<const std::uint64_t> old_ids);

    // --- layer tree ---------------------------------------------------------
    std::uint64_t add_layer(std::string name);
    std::uint64_t add_layer_with_pixels(std::string name, Bytes pixels, std::uint32_t width, std::uint32_t height);
    void delete_layer(std::uint64_t id);
    // Removes a layer that never entered the history (a new text left
    // empty) without recording an entry.
    void discard_layer(std::uint64_t id);
    // Records a layer that entered the list without an entry (a new text,
    // once its edit is committed) as added: undo takes it away again and
    // makes `active_before` the active layer.
    void record_added_layer(std::uint64_t id, std::optional<std::uint64_t> active_before, std::string label);
    std::expected<std::uint64_t, document::DocumentError> group_layer(std::uint64_t id, std::string group_name);
    std::expected<bool, document::DocumentError> ungroup_group(std::uint64_t group_id);
    std::expected<bool, document::DocumentError> remove_layer_from_group(std::uint64_t id);
    std::expected<bool, document::DocumentError> move_layer_up(std::uint64_t id);
    std::expected<bool, document::DocumentError> move_layer_down(std::uint64_t id);
    bool merge_down();
    void flatten();

    // --- adjustment layers --------------------------------------------------
    // With `record` false the layer enters without an entry (shown while its
    // dialog is open): record_added_layer records it, discard_layer takes it
    // away, and the redo steps stay as they were.
    std::expected<std::uint64_t, protocol::AdjustmentError> try_add_adjustment_layer(std::string name,
                                                                                     protocol::Adjustment adjustment,
                                                                                     bool record = true);
    std::expected<bool, protocol::AdjustmentError> try_set_layer_adjustment(
        std::uint64_t id, std::optional<protocol::Adjustment> adjustment);
    std::optional<protocol::Adjustment> layer_adjustment(std::uint64_t id) const;

    // --- layer masks --------------------------------------------------------
    void add_layer_mask(std::uint64_t id);
    void remove_layer_mask(std::uint64_t id);
    void toggle_layer_mask(std::uint64_t id);
    void set_layer_mask(std::uint64_t id, Bytes mask, std::optional<protocol::MaskBounds> bounds);

    // --- active layer and properties ----------------------------------------
    void set_active_layer(std::uint64_t id);
    void set_layer_visible(std::uint64_t id, bool visible);
    void set_layer_opacity(std::uint64_t id, float opacity);
    void set_layer_blend_mode(std::uint64_t id, blend::BlendMode mode);
    void toggle_layer_collapsed(std::uint64_t id);
    void rename_layer(std::uint64_t id, std::string name);
    // (paintable, id of the active layer)
    std::pair<bool, std::optional<std::uint64_t>> active_layer_is_paintable() const;

    // --- pixel access and edits ----------------------------------------------
    std::optional<Bytes> layer_pixels(std::uint64_t id) const;
    void set_layer_pixels(std::uint64_t id, Bytes pixels);
    std::optional<Bytes> active_layer_pixels() const;
    void set_active_layer_pixels(Bytes pixels);
    void record_layer_pixel_edit(Bytes before, std::size_t index, std::string label);
    void clear_active_layer();

    // --- selections -----------------------------------------------------------
    void select_all();
    void deselect();
    void invert_selection();
    void select_rect(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1);
    void create_selection_lasso(std::span<const std::pair<std::uint32_t, std::uint32_t>> points);
    void create_selection_polygon(std::span<const std::pair<std::uint32_t, std::uint32_t>> vertices);
    // Not `contiguous`: every pixel of the seed's colour, connected or not.
    void create_selection_magic_wand(std::uint32_t seed_x, std::uint32_t seed_y, std::uint8_t tolerance,
                                     bool contiguous = true);
    void set_selection_mask(selection::SelectionMask mask);
    void grow_selection(std::uint32_t n);
    void shrink_selection(std::uint32_t n);
    void border_selection(std::uint32_t n);
    void smooth_selection(std::int32_t radius);
    void feather_selection(float radius);
    void clear_selection_pixels();
    // Per-pixel weight of masked operations: 1 without a mask, else byte / 255.
    float selection_weight(std::size_t pixel_index) const;

    // --- clone stamp -----------------------------------------------------------
    CloneStampSettings set_clone_settings(const CloneStampSettings& settings);
    struct CloneSource {
        float x = 0.0f;
        float y = 0.0f;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };
    std::expected<CloneSource, CloneStampError> set_clone_source(float x, float y);
    void clear_clone_source();
    CloneStampError begin_clone_stroke(float x, float y, float pressure);
    CloneStampError clone_stroke_to(float x, float y, float pressure);
    CloneStampError end_clone_stroke();
    void cancel_clone_stroke();
    CloneStampError refresh_clone_source_snapshot();
    CloneStampError clone_dab(float x, float y, float pressure);

    // --- layer styles (engine_styles.cpp) ---------------------------------------
    // `styles`, then every `effects` entry of a kind no earlier entry has, as a style.
    std::vector<protocol::LayerStyle> layer_styles(std::uint64_t id) const;
    // Replaces the style of its kind (or appends it) and drops the effects of that kind.
    void set_layer_style(std::uint64_t id, protocol::LayerStyle style);
    // Removes the styles and effects of kind 0..9, when a style of that kind exists.
    void remove_layer_style(std::uint64_t id, std::uint32_t kind);
    // The layer's stored style and effect lists, untouched; none for an unknown id.
    std::optional<LayerStyleLists> layer_style_lists(std::uint64_t id) const;
    // Puts both lists back as one step (no history entry), as taken by
    // layer_style_lists; an unknown id changes nothing.
    void restore_layer_style_lists(std::uint64_t id, LayerStyleLists lists);
    // Makes the change of one layer's style lists since `styles_before` and
    // `effects_before` one undoable history entry named `label`.
    void record_layer_style_edit(std::uint64_t id, std::vector<protocol::LayerStyle> styles_before,
                                 std::vector<protocol::LayerEffect> effects_before, std::string label);

    // --- brush strokes -----------------------------------------------------------
    // An interactive stroke: begin_stroke on the press, stroke_to for every
    // point, end_stroke_async on release. The stroke is recorded as one history
    // entry by apply_finished_strokes once its finisher thread has queued it.
    void begin_stroke(std::uint64_t layer_id, float x, float y);
    // Builds ahead what the first stroke on the active layer would otherwise
    // build on its press: the composite of the layers below it. The window
    // calls it when a layer is made, so that its first stroke costs what the
    // ones after it do.
    void ready_strokes();
    // The pointer of a painting tool is at (x, y) over the canvas. Where it
    // rests (comes again near where it was last), the pages of the active
    // layer that a stroke pressed there would paint first (the brush's reach
    // and a margin about the point) are made ahead in the background, so
    // that the first stroke on a new layer costs what later ones do. Pages
    // made so and never painted are given back once they pass a small
    // budget: the layer's memory follows what is painted on it.
    void ready_strokes_at(float x, float y);
    void stroke_to(std::uint64_t layer_id, float x, float y, float pressure);
    void end_stroke_async(std::uint64_t layer_id);
    // Whether a finished stroke waits to be recorded (or is still being finished).
    bool has_finished_strokes() const;
    // Records the finished strokes that are ready, in the order the strokes
    // ended; true when at least one record was taken.
    bool apply_finished_strokes();
    // Waits for every stroke still finishing, then records them all.
    bool apply_all_finished_strokes();
    // Gives effects and styles held aside by a stroke back to their layer.
    void release_held_effects();
    // Whole strokes and shapes painted on request, each one history entry.
    void stroke_points(std::span<const brush_engine::PressurePoint> points);
    void draw_ellipse(float cx, float cy, float rx, float ry);
    void fill_rect(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::uint32_t color);
    void draw_rectangle(float x0, float y0, float x1, float y1);
    void draw_line(float x0, float y0, float x1, float y1);
    // A line of the brush colour with no history entry.
    void paint_line_on_layer(std::uint64_t layer_id, float x0, float y0, float x1, float y1, float pressure);
    bool dry_paint_layer();
    void flood_fill(std::int32_t x, std::int32_t y, std::uint32_t color, std::uint8_t tolerance, bool contiguous = true);

    // --- batch commands (engine_batch.cpp, types in batch.hpp) ---------------------
    // Runs the commands in order; file commands touch only what `policy`
    // allows (none without one). Always ends with a BatchDone event.
    std::vector<EngineEvent> execute_commands(std::span<const EngineCommand> commands);
    std::vector<EngineEvent> execute_commands(std::span<const EngineCommand> commands, const PathPolicy& policy);

    // --- lifecycle and history ---------------------------------------------------
    void reset_document();
    void rebuild_caches();
    bool undo();
    bool redo();
    void jump_to_history(std::int32_t index);
    void refresh_text_layers_after_history();
    // Records strokes that finished in the background and are not in the
    // history yet; history moves, layer-tree changes, whole-document
    // transforms, crops and resets call it first, so that a stroke is never
    // recorded against a layer list it was not painted on.
    void record_finished_strokes();

    // --- PSD import ------------------------------------------------------------------
    // Reads the whole PSD file first, then replaces the document with its
    // layers and colour mode; on failure the document is left as it was.
    std::expected<void, std::string> import_psd(const std::string& path);

    // --- PSD export ------------------------------------------------------------------
    // Brings the layers up to date with their tiles, composites the whole
    // document and writes it as a PSD file in one atomic step; on failure an
    // existing file at `path` is left as it was.
    std::expected<void, std::string> export_psd(const std::string& path);

    // --- whole-document transforms -------------------------------------------------
    void resize_canvas(std::uint32_t width, std::uint32_t height);
    std::expected<bool, std::string> resize_image(std::uint32_t width, std::uint32_t height,
                                                  std::uint8_t resample_filter, float resolution_ppi);
    std::expected<bool, std::string> rotate_90_clockwise();
    std::expected<bool, std::string> rotate_90_counterclockwise();
    std::expected<bool, std::string> rotate_180();
    std::expected<bool, std::string> flip_horizontal();
    std::expected<bool, std::string> flip_vertical();
    void crop(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);

    // --- vector shapes (vector_ops.cpp) --------------------------------------------
    // Into the active layer when it holds shapes, else into a new vector layer.
    void add_vector_shape(protocol::VectorShape shape);
    // Into a new vector layer on top, which becomes active; one "Add Vector
    // Shape" entry whose undo brings the earlier active layer back.
    void add_vector_shape_in_new_layer(protocol::VectorShape shape);
    std::uint64_t add_vector_layer(std::string name, Bytes pixels, std::uint32_t width, std::uint32_t height,
                                   std::vector<protocol::VectorShape> shapes,
                                   std::optional<std::vector<std::uint8_t>> source);
    void set_vector_shapes(std::uint64_t id, std::vector<protocol::VectorShape> shapes);
    std::optional<std::vector<protocol::VectorShape>> active_layer_vector_shapes() const;
    void delete_vector_shape(std::uint64_t id, std::size_t index);
    void reorder_vector_shape(std::uint64_t id, std::size_t from, std::size_t to);
    bool path_boolean(std::uint64_t id, std::uint8_t op, std::size_t a, std::size_t b);
    void set_vector_shape_svg(std::uint64_t id, std::size_t index, std::string svg);
    void set_line_caps(std::uint64_t id, std::size_t index, protocol::LineCap start, protocol::LineCap end);
    void toggle_vector_shape_fill(std::uint64_t id, std::size_t index, bool fill);
    void set_vector_shape_fill_color(std::uint64_t id, std::size_t index, std::uint32_t rgba);
    void set_vector_shape_stroke_color(std::uint64_t id, std::size_t index, std::uint32_t rgba);
    void set_vector_shape_stroke_width(std::uint64_t id, std::size_t index, float width);
    void set_vector_shape_opacity(std::uint64_t id, std::size_t index, float opacity);
    void set_vector_shape_hardness(std::uint64_t id, std::size_t index, float hardness);
    void rotate_vector_shape(std::uint64_t id, std::size_t index, float angle);
    void resize_vector_shape(std::uint64_t id, std::size_t index, float x1, float y1, float x2, float y2);

    // --- text layers (text_ops.cpp) -------------------------------------------------
    std::optional<std::string> default_font_name() const;
    bool has_font(std::string_view name) const;
    // The distance from a text's top to its first baseline in the font that
    // draws `font` at `size` (0 when no font draws it).
    float text_ascent(std::string_view font, float size) const;
    // That ascent and the distance between two lines' baselines.
    protocol::TextMetrics text_metrics(std::string_view font, float size) const;
    std::expected<void, std::string> load_font(std::string name, std::span<const std::uint8_t> bytes);
    std::vector<std::string> font_names() const;
    // The new layer's id, or 0 when the text could not be rendered.
    std::uint64_t create_text_layer(std::string text, std::string font, float size, float x, float y,
                                    std::uint32_t rgba, float angle, protocol::TextAlignment alignment,
                                    protocol::TextOrientation orientation, std::vector<protocol::TextEffect> effects);
    struct TextUpdate {
        std::optional<std::string> text, font;
        std::optional<float> size;
        std::optional<std::uint32_t> color;
        std::optional<float> x, y, angle;
        std::optional<protocol::TextAlignment> alignment;
        std::optional<protocol::TextOrientation> orientation;
        std::optional<std::vector<protocol::TextEffect>> effects;
    };
    // Draws the text layer again with the update; when it cannot be drawn
    // (no font, too large, ...) the layer and its text stay as they were and
    // the reason is returned. Nothing happens to other layers.
    std::expected<void, std::string> update_text_layer(std::uint64_t id, TextUpdate update);
    std::expected<void, std::string> set_text_layer_size(std::uint64_t id, float size);
    std::expected<void, std::string> set_text_layer_position(std::uint64_t id, float x, float y);
    std::expected<void, std::string> set_text_layer_angle(std::uint64_t id, float angle);
    std::optional<protocol::layer_data::Text> text_layer_data(std::uint64_t id) const;
    void set_text_layer_pixels_and_data(std::uint64_t id, Bytes pixels, protocol::layer_data::Text data,
                                        std::uint32_t width, std::uint32_t height);
    void push_text_edit_snapshot(std::uint64_t id, Bytes pixels_before, protocol::layer_data::Text data_before,
                                 std::string label);

    // --- file entry points ------------------------------------------------------------
    // Opens a file into this engine, which is fresh (every open makes one):
    // the reader of its extension (psd, kra, mesk, else a picture), then the
    // cost of the open beyond its layers (its composite) is checked against
    // the process's memory account before the tile maps are made. Gives the
    // warnings of a KRA file, or the text to show.
    std::expected<std::vector<std::string>, std::string> open_file(const std::filesystem::path& path);
    // Loads replace the whole document; a failed load leaves it as it was.
    std::expected<void, std::string> open_image(const std::filesystem::path& path);
    // Opened, a native file gives one line for each part of a damaged file
    // that was left out (a preview cut off, a pattern that cannot be read).
    std::expected<std::vector<std::string>, std::string> open_native(const std::filesystem::path& path);
    // Saves leave the document unchanged; each writes its file atomically.
    std::expected<void, std::string> save_native(const std::filesystem::path& path);
    std::expected<void, std::string> save_flattened_image(const std::filesystem::path& path,
                                                          std::string_view extension);
    // Used by every importer: moves a loaded layer into the document, keeping
    // the source pixels its styles and effects are rendered from.
    void adopt_loaded_layer(protocol::Layer layer);
    // Renders every text layer again after an import; failures are logged
    // with `message` ("... {}") and the layer keeps the importer's pixels.
    void rerender_imported_text_layers(std::string_view message);

    // --- memory ---------------------------------------------------------------------
    // Room for `bytes` more in the process's memory account: when it is short,
    // the oldest undo steps of this document go first; nothing when there is
    // room then, else the text to show ("{what} need {size}; ...").
    std::expected<void, std::string> make_room(std::uint64_t bytes, std::string_view what);

    // --- filters, colour modes and Apply Image (engine_filters.cpp, apply_image.cpp) ---
    // Filters the active layer (inside the selection, when its mask fits the
    // layer) and records "Filter: {id}". No checks of kind or lock: the
    // callers make them. A failing filter only logs a warning.
    void apply_filter_to_active_layer(std::string_view id, const nlohmann::json& params);
    // The same after checking that the active layer is an unlocked raster
    // layer; returns whether the pixels changed or the text to show.
    std::expected<bool, std::string> try_apply_filter_to_active_layer(std::string_view id,
                                                                      const nlohmann::json& params);
    // apply_filter_to_active_layer without a history entry (previews).
    void apply_filter_without_history(std::string_view id, const nlohmann::json& params);
    // Converts every unlocked raster layer to the mode and records it as one
    // history entry that also restores mode, depth and palette. On a filter
    // error every layer is put back and the error returned.
    std::expected<bool, std::string> convert_color_mode(document::ColorMode target, const ColorModeOptions& options);
    // Blends the raster layer `source_id` into the active raster layer,
    // weighted by opacity and the selection; records "Apply Image".
    // channel: 0 RGB, 1 red, 2 green, 3 blue, 4 alpha.
    std::expected<bool, std::string> apply_image(std::uint64_t source_id, std::uint8_t channel,
                                                 std::uint8_t blend_mode, float opacity, bool invert);
    // Moves a raster layer's content to an edge (0 left, 1 right, 2 top,
    // 3 bottom) or the centre (4, 5) of a canvas-sized buffer.
    // Moves the layer's visible content to a canvas edge or the centre as one
    // history step; false when nothing moved.
    std::expected<bool, std::string> align_layer(std::uint64_t id, std::uint8_t mode);
    std::expected<bool, std::string> align_active_layer(std::uint8_t mode);

    // --- KRA files (engine_kra.cpp) ---------------------------------------------------
    // Reads the whole archive first: a failure leaves the document as it was.
    // Opened, it gives one line for each layer whose data could not be read.
    std::expected<std::vector<std::string>, std::string> import_kra(const std::filesystem::path& path);
    // Writes the layers atomically; the document is not changed.
    std::expected<void, std::string> export_kra(const std::filesystem::path& path);

    // --- brush state the application sets -------------------------------------------
    std::uint32_t brush_color() const { return brush_color_; }
    void set_brush_color(std::uint32_t rgba) { brush_color_ = rgba; }
    bool erasing() const { return erase_; }
    void set_erase(bool erase) { erase_ = erase; }
    // Strokes, fills and filters go to the active layer's mask instead of its pixels.
    bool editing_mask() const { return editing_mask_; }
    void set_editing_mask(bool editing) { editing_mask_ = editing; }
    // A brush stroke has begun and not yet been handed to its finisher.
    bool stroke_running() const { return stroke_before.has_value(); }

    // --- the record ----------------------------------------------------------------
    document::Document document;
    FontCacheCell font_cache;
    BrushSettings brush;
    CustomShapeLibrary custom_shapes;
    float rainbow_hue = 0.0f;
    float rainbow_hue_step = 0.5f;
    bool rainbow_enabled = false;
    CloneStampState clone_stamp;

private:
    // The engine's own caches and stroke state: reached from outside only
    // through the operations above (the library's sources and tests use
    // EngineInternals).
    friend struct EngineInternals;

    // A layer's own pixels, before its effects are drawn.
    const Bytes& starting_pixels(const protocol::Layer& layer) const;

    std::vector<std::uint32_t> sketch_state;
    std::optional<StrokeBefore> stroke_before;
    std::optional<Bytes> stroke_before_buf;
    // One flag per 64 x 64 tile of the stroked layer: whether this stroke has
    // copied that tile's pixels into stroke_before_buf yet (the buffer holds
    // stale bytes elsewhere). All set when the buffer was filled at once.
    std::vector<std::uint8_t> stroke_before_tiles;
    std::optional<Bytes> mask_before_buf;
    std::vector<std::optional<tile::TiledLayer>> tile_layers;
    std::unordered_map<std::uint64_t, std::vector<std::uint8_t>> layer_source_map;  // SVG text of vector layers
    std::optional<std::vector<protocol::LayerEffect>> held_effects;
    std::optional<std::vector<protocol::LayerStyle>> held_styles;
    std::optional<Bytes> stroke_mask;
    std::optional<Bytes> composite_buffer;
    std::optional<Bytes> stroke_scratch;
    std::optional<Bytes> below_cache;
    std::optional<std::size_t> below_cache_active_idx;
    std::unordered_map<std::uint64_t, Bytes> effect_source_map;
    std::optional<Bytes> stroke_cache_mask;
    std::optional<std::string> stroke_label;
    std::shared_ptr<FinishedStrokeQueue> finished_strokes;  // made by the stroke code
    std::optional<Bytes> wetness_before;
    std::optional<Bytes> heightmap_before;
    std::optional<Bytes> stroke_aux_buf;
    std::optional<StrokePoint> last_stroke_point;
    // Where the stroke's last dab was laid; the next lies the brush spacing
    // further along the path.
    std::optional<StrokePoint> last_dab_point;
    // How far the running stroke's pointer has gone along its path: the
    // stroke dynamics run from their start to their end values over it.
    float stroke_travel = 0.0f;
    std::optional<StrokeBounds> last_stroke_bounds;
    std::uint32_t brush_color_ = 0xFF000000u;  // opaque black
    bool erase_ = false;
    bool editing_mask_ = false;
    bool below_cache_dirty = true;
    bool layer_effects_present = false;
    bool wetness_saved = false;
    bool heightmap_saved = false;
    std::optional<brush_engine::WetBrushState> wet_paint_state;
    brush_engine::SketchContext sketch_points;
    std::optional<std::uint64_t> held_effects_layer;  // the layer held_effects and held_styles belong to
    // The rectangles of one layer whose pages ready_strokes_at made ahead
    // since they were last given back, and the bytes of pages they span.
    struct ReadiedPages {
        std::uint64_t layer_id = 0;
        std::vector<StrokeBounds> rects;
        std::size_t bytes = 0;
        std::optional<StrokePoint> pointer;  // where ready_strokes_at last saw it
    };
    ReadiedPages readied_pages;
    // Makes ahead the pages about (x, y) on the active layer, unless those
    // made last hold them already.
    void ready_pages_about(float x, float y);
    // Gives back the pages made ahead that hold nothing painted.
    void give_back_readied_pages();

    Engine() = default;

    // The shared steps after a change of the layer list.
    void tree_refresh(std::span<const std::uint64_t> old_ids);
    void view_refresh();
    void drop_below_cache();
    void whole_canvas_dirty();
    // The layer's effects are drawn again: its cache, the composite and the
    // cache of what lies below are stale.
    void mark_effects_changed(protocol::Layer& layer);
    // The shared steps of delete_layer and discard_layer.
    void remove_layer(std::uint64_t id, bool record);
    std::vector<std::uint64_t> layer_ids() const;
    std::optional<std::size_t> find_layer(std::uint64_t id) const;
    // The step after undo, redo and jumps.
    void after_history_step();
    void forget_clone_source();
    bool clone_stroke_active() const { return clone_stamp.stroke_layer.has_value(); }
    CloneStampError take_source_snapshot();
};

// (id, copy of pixels) of every layer with an enabled effect or style entry,
// non-empty pixels and no entry in `sources` yet, in layer order.
std::vector<std::pair<std::uint64_t, Bytes>> layers_with_active_effects(
    std::span<const protocol::Layer> layers, const std::unordered_map<std::uint64_t, Bytes>& sources);

// Runs filter `id` on an RGBA8 buffer of width x height pixels without a
// mask; a failing filter is logged and leaves the pixels as they were.
void run_filter_on_pixels(std::string_view id, const nlohmann::json& params, Bytes& pixels, std::uint32_t width,
                          std::uint32_t height);
// Runs filter `id` with an optional selection mask; the buffer is written
// back only when it changed. Returns the changed flag or the filter's error.
std::expected<bool, std::string> run_filter_on_pixels_masked(std::string_view id, const nlohmann::json& params,
                                                             Bytes& pixels, std::uint32_t width,
                                                             std::uint32_t height,
                                                             std::optional<std::span<const std::uint8_t>> mask);
// The per-pixel blend of Apply Image; Pass Through (27) blends as Normal.
std::uint32_t blend_pixel_by_mode(std::uint32_t backdrop, std::uint32_t source, std::uint8_t mode, float opacity);

// One trace record built from a prepared message (the stroke start and the
// partial compositor use it).
void log_dispatch(std::string_view message, std::string_view target, std::string_view module_path,
                  std::string_view file, std::uint32_t line);

}  // namespace mesk::engine_api
