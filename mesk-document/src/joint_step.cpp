/*
 * Records an edit that may change a layer's content and its mask together as a single history
 * entry, and computes masks moved across the canvas. The recording functions run after the edit:
 * the caller hands over the state from before, the layer supplies the state after, and a command
 * is built for each half that differs. The halves then go to the history alone or wrapped in one
 * joint command, which replays them in order and undoes them backwards.
 */
#include "mesk/document/joint_step.hpp"

#include "mesk/document/document.hpp"

#include <algorithm>
#include <cstring>

namespace mesk::document {

// Backwards, so each part meets the layers as they were right after it ran.
void JointCommand::undo(LayerList& layers) {
    for (auto part = parts_.rbegin(); part != parts_.rend(); ++part) (*part)->undo(layers);
}

void JointCommand::redo(LayerList& layers) {
    for (auto& part : parts_) part->redo(layers);
}

namespace {

// Pushes the parts as one entry; nothing without parts.
void push_joint(Document& doc, std::vector<std::unique_ptr<HistoryCommand>> parts, std::string label) {
    // Returning before modified is set keeps an edit that changed nothing from marking the
    // document as changed.
    if (parts.empty()) return;
    doc.modified = true;
    // A lone part goes in unwrapped; the recorders gave it a copy of the same label, so label is
    // not needed here.
    if (parts.size() == 1) doc.history.push(std::move(parts.front()));
    else doc.history.push(std::make_unique<JointCommand>(std::move(parts), std::move(label)));
}

void add_mask_part(std::vector<std::unique_ptr<HistoryCommand>>& parts, const Layer& layer, std::size_t index,
                   MaskState before, const std::string& label) {
    MaskState after = MaskState::of(layer);
    // Compared before the moves below, and label is copied because the caller still needs it for
    // the joint entry.
    if (after != before)
        parts.push_back(std::make_unique<MaskStateCommand>(index, std::move(before), std::move(after), label));
}

}  // namespace

void record_pixels_with_mask(Document& doc, std::size_t index, Bytes before_pixels, MaskState mask_before,
                             std::string label) {
    if (index >= doc.layers.size()) return;
    const Layer& layer = doc.layers[index];
    std::vector<std::unique_ptr<HistoryCommand>> parts;
    // The after half copies the layer's pixels, because the layer goes on using its own buffer.
    if (before_pixels != layer.pixels)
        parts.push_back(std::make_unique<PixelEditCommand>(PixelEditHalf{std::move(before_pixels), {}, {}},
                                                           PixelEditHalf{layer.pixels, {}, {}}, label, std::nullopt,
                                                           std::nullopt, index, std::nullopt));
    add_mask_part(parts, layer, index, std::move(mask_before), label);
    push_joint(doc, std::move(parts), std::move(label));
}

void record_text_with_mask(Document& doc, std::size_t index, Bytes before_pixels, protocol::LayerData before_content,
                           MaskState mask_before, std::string label) {
    if (index >= doc.layers.size()) return;
    const Layer& layer = doc.layers[index];
    std::vector<std::unique_ptr<HistoryCommand>> parts;
    // One command carries pixels and text data together, so a change in either stores both.
    if (before_pixels != layer.pixels || before_content != layer.data)
        parts.push_back(std::make_unique<TextEditCommand>(std::move(before_pixels), layer.pixels, label,
                                                          std::move(before_content), layer.data, index));
    add_mask_part(parts, layer, index, std::move(mask_before), label);
    push_joint(doc, std::move(parts), std::move(label));
}

void record_shapes_with_mask(Document& doc, std::size_t index, Shapes before_shapes, MaskState mask_before,
                             std::string label) {
    if (index >= doc.layers.size()) return;
    const Layer& layer = doc.layers[index];
    const Shapes* after = layer.data.shapes();
    if (!after) return;
    std::vector<std::unique_ptr<HistoryCommand>> parts;
    if (before_shapes != *after)
        parts.push_back(std::make_unique<ShapeEditCommand>(index, std::move(before_shapes), *after, label));
    add_mask_part(parts, layer, index, std::move(mask_before), label);
    push_joint(doc, std::move(parts), std::move(label));
}

MaskState shifted_mask(const MaskState& mask, std::int64_t dx, std::int64_t dy, std::uint32_t width,
                       std::uint32_t height) {
    if (!mask.mask || !mask.bounds) return mask;
    const protocol::MaskBounds& b = *mask.bounds;
    const std::int64_t cols = std::max<std::int64_t>(0, std::int64_t{b.right} - b.left);
    const std::int64_t rows = std::max<std::int64_t>(0, std::int64_t{b.bottom} - b.top);
    // The moved rectangle, cut to the canvas (a rectangle reaching past its
    // top or left edge would hide the whole layer).
    const std::int64_t left = std::clamp<std::int64_t>(b.left + dx, 0, width);
    const std::int64_t top = std::clamp<std::int64_t>(b.top + dy, 0, height);
    // Using left as the lower bound keeps the width from going negative. On a canvas 10 wide,
    // columns 2 to 6 moved by 7 give left 9 and right 10; moved by -4 they give 0 and 2.
    const std::int64_t right = std::clamp<std::int64_t>(b.left + cols + dx, left, width);
    const std::int64_t bottom = std::clamp<std::int64_t>(b.top + rows + dy, top, height);
    MaskState out;
    out.default_color = mask.default_color;
    out.bounds = protocol::MaskBounds{static_cast<std::int32_t>(top), static_cast<std::int32_t>(left),
                                      static_cast<std::int32_t>(bottom), static_cast<std::int32_t>(right)};
    const std::size_t out_cols = static_cast<std::size_t>(right - left);
    Bytes bytes(out_cols * static_cast<std::size_t>(bottom - top), mask.default_color);
    const Bytes& from = *mask.mask;
    for (std::int64_t y = top; y < bottom && out_cols > 0; ++y) {
        // The source row and column of the first byte of this row.
        const std::int64_t sy = y - dy - b.top, sx = left - dx - b.left;
        // Moved by -4 as above, sx is 0 + 4 - 2 = 2, so the two columns cut off on the left are
        // skipped. Where the source is shorter than its bounds, the bytes not copied keep the
        // default colour.
        const std::uint64_t at = static_cast<std::uint64_t>(sy * cols + sx);
        const std::size_t n = at < from.size() ? std::min<std::size_t>(out_cols, from.size() - at) : 0;
        if (n > 0) std::memcpy(bytes.data() + static_cast<std::size_t>(y - top) * out_cols, from.data() + at, n);
    }
    out.mask = std::move(bytes);
    return out;
}

}  // namespace mesk::document
