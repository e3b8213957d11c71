#pragma once
// One open image: its layers (a flat postorder list), undo history,
// selection, canvas size and resolution, and the flags that tell the engine
// what to recomposite. Only the main thread uses a document.

#include "mesk/document/color_mode.hpp"
#include "mesk/document/commands.hpp"
#include "mesk/document/document_error.hpp"
#include "mesk/document/layer_list.hpp"
#include "mesk/document/rect.hpp"
#include "mesk/document/shared_state.hpp"
#include "mesk/document/transform_kind.hpp"
#include "mesk/protocol/adjustment.hpp"
#include "mesk/protocol/layer_info.hpp"
#include "mesk/protocol/pattern.hpp"
#include "mesk/selection/selection_mask.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mesk::document {

// Canvases whose RGBA8 buffer would reach 2^32 bytes are refused.
inline constexpr std::uint64_t kMaxCanvasBytes = (std::uint64_t{1} << 32) - 1;

// Nothing when a width x height canvas fits; else the user-visible refusal.
std::expected<void, std::string> check_canvas_size(std::uint32_t width, std::uint32_t height);

// The document palette a conversion to `target` leaves: empty for every mode
// but Indexed; an Indexed document keeps a non-empty palette and gets the 256
// greys for an empty one.
Palette palette_after_conversion(ColorMode target, const Palette& current);

// A layer mask spread over the whole canvas: mask_default_color outside its
// bounds. Nothing when the layer has no mask or no bounds; an error text when
// the mask holds fewer bytes than its bounds cover.
std::expected<std::optional<Bytes>, std::string> mask_to_canvas(const Layer& layer, std::uint32_t canvas_width,
                                                                std::uint32_t canvas_height);

class Document {
public:
    // An empty 0 x 0 document without layers.
    Document();
    // An empty document of the given canvas size, or the refusal text when the
    // canvas is empty or too large to hold in memory.
    static std::expected<Document, std::string> create(std::string name, std::uint32_t width, std::uint32_t height);

    Document(Document&&) noexcept = default;
    Document& operator=(Document&&) noexcept = default;

    // --- fields -----------------------------------------------------------
    std::string name;
    LayerList layers;
    History history;
    std::optional<selection::SelectionMask> selection_mask;  // one byte per canvas pixel
    SharedSelectionHandle shared_selection;
    SharedActiveLayerHandle shared_active_layer;
    SharedColorModeHandle shared_color_mode;
    Palette palette;
    std::size_t active_layer = 0;
    std::optional<Rect> dirty_bounds;
    std::optional<Rect> selection_bounds;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float resolution_ppi = 72.0f;
    float zoom = 1.0f;
    std::pair<float, float> pan{0.0f, 0.0f};
    bool modified = false;
    bool composite_dirty = true;
    bool selection_active = false;
    BitsPerChannel bits_per_channel = BitsPerChannel::Eight;
    ColorMode color_mode = ColorMode::Rgb;
    // The patterns the layers' pattern overlays draw, kept from the file they
    // came from and written back with the document.
    std::vector<protocol::Pattern> patterns;

    // --- layer tree -------------------------------------------------------
    std::expected<void, DocumentError> validate_hierarchy() const;
    // Appends a new transparent canvas-sized layer at the top, makes it
    // active and records "Add Layer: {}". Nothing when no fresh layer id is
    // left or the canvas is too large to hold a layer.
    std::optional<std::uint64_t> add_layer(std::string layer_name);
    std::expected<bool, DocumentError> delete_layer(std::uint64_t id);
    // Removes the layer and its subtree like delete_layer, but records no
    // history entry: for a layer that never entered the history (a new text
    // left empty), whose removal must leave the undo and redo lists as they
    // were.
    std::expected<bool, DocumentError> discard_layer(std::uint64_t id);
    std::expected<bool, DocumentError> move_layer_up(std::uint64_t id);
    std::expected<bool, DocumentError> move_layer_down(std::uint64_t id);
    std::expected<bool, DocumentError> ungroup(std::uint64_t id);
    std::expected<bool, DocumentError> remove_from_group(std::uint64_t id);

    // Grows the dirty rectangle by a brush point of the given radius.
    void expand_dirty_bounds(std::uint32_t x, std::uint32_t y, float radius);
    // (index, copy of the pixels) of every unlocked Raster layer.
    std::vector<std::pair<std::size_t, Bytes>> editable_raster_layers() const;
    // Makes the layer list a copy of `source`.
    void restore_layers(const LayerList& source);
    std::optional<protocol::LayerInfo> layer_info(std::uint64_t id) const;
    std::vector<protocol::LayerInfo> layer_infos() const;
    // Id of the active layer, when the index is inside the list.
    std::optional<std::uint64_t> active_layer_id() const;

    // --- history ----------------------------------------------------------
    void clear_history();
    void record_hierarchy_change(LayerList before, std::optional<std::uint64_t> active_before,
                                 std::optional<std::uint64_t> active_after, std::string label);
    void jump_to_history(std::int32_t target);
    // The step protocol: publish before, restore and reselect after.
    void publish_shared_state();
    // Copies the selection, canvas size and resolution back, and the colour
    // mode, channel depth and palette.
    void restore_shared_selection();
    void reselect_shared_active_layer();

    // --- recorders --------------------------------------------------------
    void set_layer_visible(std::size_t index, bool visible);
    void record_pixel_edit(std::size_t index, Bytes before_pixels, std::optional<Shapes> before_shapes,
                           std::string label);
    // A step that replaced the layer's buffer and size (from `before` to what
    // the layer holds now). Nothing is recorded when both are unchanged.
    void record_layer_buffer_edit(std::size_t index, LayerBufferState before, std::string label);
    void record_shape_edit(std::size_t index, std::optional<Shapes> before_shapes, std::string label);
    void record_paint_edit(std::size_t index, Bytes before, Bytes after, Rect region, std::string label,
                           std::optional<MapPair> wetness, std::optional<MapPair> heightmap,
                           std::optional<ImpastoState> impasto_before, std::optional<ImpastoState> impasto_after);
    std::expected<bool, protocol::AdjustmentError> set_layer_adjustment(std::uint64_t id,
                                                                        std::optional<protocol::Adjustment> adj);
    void record_mask_edit(std::size_t index, Bytes before, std::string label);
    // A step that added, removed or replaced the mask of the layer at
    // `index`, from `before` to the layer's mask now. Recorded even when
    // nothing changed, so the step is listed.
    void record_mask_change(std::size_t index, MaskState before, std::string label);
    void record_mask_stroke(std::size_t index, Bytes before, Bytes after, Rect region, std::string label);
    // A change of the name, opacity or blend mode of the layer at `index`,
    // from `before` to what it holds now; nothing when they are unchanged.
    // With `merge`, a change that follows one of the same label on the same
    // layer at the top of the history replaces that entry (a slider drag is
    // one step), unless that entry is where the document was last saved.
    void record_layer_properties(std::size_t index, LayerProperties before, std::string label, bool merge);
    void record_text_edit(std::size_t index, Bytes before_pixels, protocol::LayerData before_content,
                          std::string label);
    void replace_document_state(LayerList new_layers, std::uint32_t new_width, std::uint32_t new_height,
                                float new_resolution_ppi, std::optional<Bytes> new_selection_mask,
                                std::string label);
    // Records a colour-mode conversion whose pixels the caller has already
    // converted: sets the mode to `target`, the depth to eight bits and the
    // palette (palette_after_conversion), and pushes one entry whose undo and
    // redo restore pixels, mode, depth and palette together. Nothing is
    // recorded without entries; the mode is set either way.
    void record_color_mode_conversion(std::vector<MultiLayerEntry> entries, ColorMode target,
                                      Palette converted_palette, std::string label);

    // --- whole-document transforms (all-or-nothing, one history entry) -----
    // Cuts the canvas to the rectangle (clamped to the canvas); everything
    // moves to the new origin. An empty rectangle does nothing.
    void crop(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h);
    std::expected<bool, std::string> rotate_or_flip(DocumentTransformKind kind);
    std::expected<bool, std::string> resize_image(std::uint32_t new_width, std::uint32_t new_height,
                                                  ResampleFilter filter, float new_resolution_ppi);
    std::expected<bool, std::string> resize_canvas(std::uint32_t new_width, std::uint32_t new_height,
                                                   CanvasAnchor horizontal, CanvasAnchor vertical);

private:
    std::expected<bool, DocumentError> remove_layer(std::uint64_t id, bool record);
    SelectionSnapshot selection_snapshot() const;
    ColorModeSnapshot color_mode_snapshot() const;
    void whole_canvas_dirty();
};

}  // namespace mesk::document
