#pragma once
// Steps that change a layer and its mask together, as one history entry: a
// layer moved or transformed takes its mask along, and undo puts back both.

#include "mesk/document/commands.hpp"
#include "mesk/document/layer_list.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mesk::document {

class Document;

// Several commands undone and redone as one entry: redo runs them in order,
// undo newest first.
class JointCommand final : public HistoryCommand {
public:
    JointCommand(std::vector<std::unique_ptr<HistoryCommand>> parts, std::string label)
        : parts_(std::move(parts)), label_(std::move(label)) {}
    void undo(LayerList& layers) override;
    void redo(LayerList& layers) override;
    std::string name() const override { return label_; }

private:
    std::vector<std::unique_ptr<HistoryCommand>> parts_;
    std::string label_;
};

// A step that changes only a vector layer's shapes; the layer is drawn from
// them again.
void put_layer_shapes(LayerList& layers, std::size_t index, const Shapes& shapes);
using ShapeEditCommand = history::SwapCommand<LayerList, std::size_t, Shapes, &put_layer_shapes>;

// Records, as one entry labelled `label`, the layer at `index` going from
// `before_pixels` and `mask_before` to the pixels and mask it holds now.
// Nothing is recorded when neither changed.
void record_pixels_with_mask(Document& doc, std::size_t index, Bytes before_pixels, MaskState mask_before,
                             std::string label);

// The same for a text layer: its pixels, its text content and its mask.
void record_text_with_mask(Document& doc, std::size_t index, Bytes before_pixels, protocol::LayerData before_content,
                           MaskState mask_before, std::string label);

// The same for a vector layer: its shapes and its mask.
void record_shapes_with_mask(Document& doc, std::size_t index, Shapes before_shapes, MaskState mask_before,
                             std::string label);

// `mask` moved by (dx, dy) canvas pixels on a canvas of `width` x `height`:
// the bytes that land on the canvas keep their values, cropped to it, and
// everything else takes the default colour. A state without a mask or
// without bounds is given back as it is (such a mask is not applied).
MaskState shifted_mask(const MaskState& mask, std::int64_t dx, std::int64_t dy, std::uint32_t width,
                       std::uint32_t height);

}  // namespace mesk::document
