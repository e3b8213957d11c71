#pragma once
// Storage for canvas-sized selection masks. A mask of a large canvas is many
// megabytes, and memory fresh from the system costs a page fault on the first
// write to each page: tens of milliseconds for a 16 MiB mask on a busy
// machine, where clearing memory already in use takes about one. new_mask
// takes its storage from here when a kept buffer fits, so a selection tool
// used again and again on one canvas works in memory that is already there.

#include <cstddef>
#include <cstdint>

#include "mesk/selection/selection_mask.hpp"

namespace mesk::selection {

// Keeps the storage of a mask nobody needs any more for a later new_mask. A
// few buffers of a bounded total are kept; small masks and those past the
// bound are freed. `mask` is left empty.
void recycle_mask(SelectionMask&& mask) noexcept;

// Has a buffer for a width x height mask ready in the pool for the next
// new_mask of that size: when none is kept, one is made and touched on a
// thread of its own, so the caller does not wait for it. Sizes of no large
// mask, and a size already being prepared, ask for nothing.
void prepare_mask(std::uint32_t width, std::uint32_t height);

// Bytes of mask storage the pool holds, and freeing all of it.
std::size_t pooled_mask_bytes() noexcept;
void release_pooled_masks() noexcept;

}  // namespace mesk::selection
