#pragma once
// The memory of selection buffers the canvas has let go of. Each new
// selection needs a copy of its mask and an overlay, one byte per canvas
// pixel (16 MiB each at 4096 x 4096); taking the pages of a buffer from an
// earlier selection saves faulting in fresh ones on every click.

#include <mesk/ordra_canvas_core/shared_composite.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace mesk::ordra_gui::selection {

// n bytes whose contents do not matter to the caller (it writes every one):
// the storage of a retired buffer of that size that no reader holds any more,
// else a new zeroed vector.
std::vector<std::uint8_t> reused_bytes(std::size_t n);
// width x height bytes that are zero outside `keep` (all of them without
// one); inside it they are left as they were, for the caller to write. Of a
// retired buffer only the bytes that are not zero already are written.
std::vector<std::uint8_t> reused_zeroed_outside(std::uint32_t width, std::uint32_t height,
                                                std::optional<ordra_canvas_core::DirtyRect> keep);
// The end-exclusive box of the bytes of a width x height mask that are not
// zero; none when all are (or the mask has another length).
std::optional<ordra_canvas_core::DirtyRect> nonzero_box(std::span<const std::uint8_t> mask, std::uint32_t width,
                                                        std::uint32_t height);
// Keeps a buffer the canvas showed until its last reader lets it go; only a
// few are kept, the oldest dropped first. The buffer must have been made as a
// writable vector (std::make_shared<std::vector<std::uint8_t>>): its storage
// is taken again.
void retire(std::shared_ptr<const std::vector<std::uint8_t>> buffer);

}  // namespace mesk::ordra_gui::selection
