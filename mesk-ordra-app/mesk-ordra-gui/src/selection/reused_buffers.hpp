#pragma once
// The memory of selection buffers the canvas has let go of. Each new
// selection needs a copy of its mask and an overlay, one byte per canvas
// pixel (16 MiB each at 4096 x 4096); taking the pages of a buffer from an
// earlier selection saves faulting in fresh ones on every click.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mesk::ordra_gui::selection {

// n bytes whose contents do not matter to the caller (it writes every one):
// the storage of a retired buffer of that size that no reader holds any more,
// else a new zeroed vector.
std::vector<std::uint8_t> reused_bytes(std::size_t n);
// Keeps a buffer the canvas showed until its last reader lets it go; only a
// few are kept, the oldest dropped first. The buffer must have been made as a
// writable vector (std::make_shared<std::vector<std::uint8_t>>): its storage
// is taken again.
void retire(std::shared_ptr<const std::vector<std::uint8_t>> buffer);

}  // namespace mesk::ordra_gui::selection
