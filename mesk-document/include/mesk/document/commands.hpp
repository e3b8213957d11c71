#pragma once
// The history command kinds. Each owns copies of the state before and after
// its edit and writes one half back into the layer list (and, for the kinds
// that reach further, into a shared record). Commands address their layer by
// the index it had when they were recorded, by its id, or take the whole list.
// The kinds that keep one state record per half are swap commands: the record
// and the function that puts it back.

#include "mesk/document/layer_list.hpp"
#include "mesk/document/rect.hpp"
#include "mesk/document/shared_state.hpp"
#include "mesk/history/swap_command.hpp"
#include "mesk/protocol/layer_adjustment_state.hpp"
#include "mesk/protocol/layer_data.hpp"
#include "mesk/protocol/vector_shape.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mesk::document {

using Shapes = std::vector<protocol::VectorShape>;

// --- layer-tree commands ------------------------------------------------

class AddLayerCommand final : public HistoryCommand {
public:
    AddLayerCommand(Layer layer, std::optional<std::uint64_t> active_before,
                    std::optional<std::uint64_t> active_after, std::string label, SharedActiveLayerHandle shared,
                    std::size_t insert_index);
    void undo(LayerList& layers) override;
    void redo(LayerList& layers) override;
    std::string name() const override { return label_; }

private:
    Layer layer_;
    std::optional<std::uint64_t> active_before_;
    std::optional<std::uint64_t> active_after_;
    std::string label_;
    SharedActiveLayerHandle shared_;
    std::size_t insert_index_;
};

class DeleteLayerCommand final : public HistoryCommand {
public:
    DeleteLayerCommand(std::optional<std::uint64_t> active_before, std::optional<std::uint64_t> active_after,
                       LayerList removed, std::string label, SharedActiveLayerHandle shared,
                       std::size_t insert_index);
    void undo(LayerList& layers) override;
    void redo(LayerList& layers) override;
    std::string name() const override { return label_; }

private:
    std::optional<std::uint64_t> active_before_;
    std::optional<std::uint64_t> active_after_;
    LayerList removed_;
    std::string label_;
    SharedActiveLayerHandle shared_;
    std::size_t insert_index_;
};

class HierarchyChangeCommand final : public HistoryCommand {
public:
    HierarchyChangeCommand(std::optional<std::uint64_t> active_before, std::optional<std::uint64_t> active_after,
                           LayerList before, LayerList after, std::string label, SharedActiveLayerHandle shared);
    void undo(LayerList& layers) override;
    void redo(LayerList& layers) override;
    std::string name() const override { return label_; }

private:
    std::optional<std::uint64_t> active_before_;
    std::optional<std::uint64_t> active_after_;
    LayerList before_;
    LayerList after_;
    std::string label_;
    SharedActiveLayerHandle shared_;
};

// --- pixel, property and document commands ------------------------------

// A layer's visibility, by the index it had.
void put_visible(LayerList& layers, std::size_t index, const bool& visible);
using ToggleVisibilityCommand = history::SwapCommand<LayerList, std::size_t, bool, &put_visible>;

// A layer's buffer and its size, for edits that change both at once.
struct LayerBufferState {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes pixels;
};

void put_layer_buffer(LayerList& layers, std::size_t index, const LayerBufferState& state);
using LayerBufferCommand = history::SwapCommand<LayerList, std::size_t, LayerBufferState, &put_layer_buffer>;

// A layer's impasto floats and wetness time, in the order they are stored.
struct ImpastoState {
    std::int64_t wetness_updated_unix_ms = 0;
    float impasto_depth = 0.0f;
    float impasto_angle = 45.0f;
    float impasto_altitude = 45.0f;
    float drying_half_life_secs = 0.0f;
    bool operator==(const ImpastoState&) const = default;
    static ImpastoState of(const Layer& layer);
};

// Before and after copies of a one-byte-per-pixel map; an absent half means
// the layer had no such map.
struct MapPair {
    std::optional<Bytes> before;
    std::optional<Bytes> after;
    bool unchanged() const;
};

// One half of a pixel edit.
struct PixelEditHalf {
    Bytes pixels;                         // whole buffer, or the region's rows
    std::optional<Shapes> shapes;         // present: the layer holds these shapes
    std::optional<ImpastoState> impasto;  // absent: the edit did not touch them
};

class PixelEditCommand final : public HistoryCommand {
public:
    PixelEditCommand(PixelEditHalf before, PixelEditHalf after, std::string label,
                     std::optional<MapPair> wetness, std::optional<MapPair> heightmap, std::size_t index,
                     std::optional<Rect> region);
    void undo(LayerList& layers) override { apply(layers, before_, false); }
    void redo(LayerList& layers) override { apply(layers, after_, true); }
    std::string name() const override { return label_; }

private:
    void apply(LayerList& layers, const PixelEditHalf& half, bool after) const;

    PixelEditHalf before_;
    PixelEditHalf after_;
    std::string label_;
    std::optional<MapPair> wetness_;
    std::optional<MapPair> heightmap_;
    std::size_t index_;
    std::optional<Rect> region_;
};

// A layer's adjustment, by its id.
void put_adjustment(LayerList& layers, std::uint64_t id, const protocol::LayerAdjustmentState& state);
using AdjustmentEditCommand =
    history::SwapCommand<LayerList, std::uint64_t, protocol::LayerAdjustmentState, &put_adjustment>;

class MaskEditCommand final : public HistoryCommand {
public:
    MaskEditCommand(Bytes before, Bytes after, std::string label, std::size_t index, std::optional<Rect> region)
        : before_(std::move(before)), after_(std::move(after)), label_(std::move(label)), index_(index),
          region_(region) {}
    void undo(LayerList& layers) override { apply(layers, before_); }
    void redo(LayerList& layers) override { apply(layers, after_); }
    std::string name() const override { return label_; }

private:
    void apply(LayerList& layers, const Bytes& bytes) const;

    Bytes before_;
    Bytes after_;
    std::string label_;
    std::size_t index_;
    std::optional<Rect> region_;
};

// Everything a layer's mask is: its bytes (absent: the layer has no mask),
// the rectangle they cover and the value outside it.
struct MaskState {
    std::optional<Bytes> mask;
    std::optional<protocol::MaskBounds> bounds;
    std::uint8_t default_color = 0;
    bool operator==(const MaskState&) const = default;
    static MaskState of(const Layer& layer);
};

// A step that gives a layer a mask, takes it away or replaces it whole; undo
// and redo put back the mask as it was on each side.
void put_mask_state(LayerList& layers, std::size_t index, const MaskState& state);
using MaskStateCommand = history::SwapCommand<LayerList, std::size_t, MaskState, &put_mask_state>;

// The plain properties of a layer record that the Layers panel sets: its
// name, opacity and blend mode.
struct LayerProperties {
    std::string name;
    float opacity = 1.0f;
    blend::BlendMode blend_mode = blend::BlendMode::Normal;
    bool operator==(const LayerProperties&) const = default;
    static LayerProperties of(const Layer& layer);
};

// A change of one layer's properties; the layer is found by its id, so the
// step holds across moves in the stack.
void put_layer_properties(LayerList& layers, std::uint64_t id, const LayerProperties& state);
using LayerPropertiesCommand = history::SwapCommand<LayerList, std::uint64_t, LayerProperties, &put_layer_properties>;

class TextEditCommand final : public HistoryCommand {
public:
    TextEditCommand(Bytes before_pixels, Bytes after_pixels, std::string label, protocol::LayerData before,
                    protocol::LayerData after, std::size_t index)
        : before_pixels_(std::move(before_pixels)), after_pixels_(std::move(after_pixels)),
          label_(std::move(label)), before_(std::move(before)), after_(std::move(after)), index_(index) {}
    void undo(LayerList& layers) override { apply(layers, before_pixels_, before_); }
    void redo(LayerList& layers) override { apply(layers, after_pixels_, after_); }
    std::string name() const override { return label_; }

private:
    void apply(LayerList& layers, const Bytes& pixels, const protocol::LayerData& data) const;

    Bytes before_pixels_;
    Bytes after_pixels_;
    std::string label_;
    protocol::LayerData before_;
    protocol::LayerData after_;
    std::size_t index_;
};

class DocumentSnapshotCommand final : public HistoryCommand {
public:
    DocumentSnapshotCommand(LayerList before, LayerList after, std::string label, SelectionSnapshot selection_before,
                            SelectionSnapshot selection_after, SharedSelectionHandle shared)
        : before_(std::move(before)), after_(std::move(after)), label_(std::move(label)),
          selection_before_(std::move(selection_before)), selection_after_(std::move(selection_after)),
          shared_(std::move(shared)) {}
    void undo(LayerList& layers) override;
    void redo(LayerList& layers) override;
    std::string name() const override { return label_; }

private:
    LayerList before_;
    LayerList after_;
    std::string label_;
    SelectionSnapshot selection_before_;
    SelectionSnapshot selection_after_;
    SharedSelectionHandle shared_;
};

// The pixels of one layer before and after a colour-mode conversion.
struct MultiLayerEntry {
    Bytes before;
    std::size_t index = 0;
    Bytes after;
};

class MultiLayerPixelEditCommand final : public HistoryCommand {
public:
    // `converted_palette` is the palette the conversion produced; the
    // snapshots are the document's mode, depth and palette before and after.
    MultiLayerPixelEditCommand(Palette converted_palette, std::vector<MultiLayerEntry> entries, std::string label,
                               ColorModeSnapshot before, ColorModeSnapshot after, SharedColorModeHandle shared)
        : converted_palette_(std::move(converted_palette)), entries_(std::move(entries)), label_(std::move(label)),
          before_(std::move(before)), after_(std::move(after)), shared_(std::move(shared)) {}
    void undo(LayerList& layers) override;
    void redo(LayerList& layers) override;
    std::string name() const override { return label_; }

    const Palette& converted_palette() const { return converted_palette_; }

private:
    Palette converted_palette_;
    std::vector<MultiLayerEntry> entries_;
    std::string label_;
    ColorModeSnapshot before_;
    ColorModeSnapshot after_;
    SharedColorModeHandle shared_;
};

}  // namespace mesk::document
