#include "mesk/selection/selection_mask.hpp"

#include <new>

#include <fmt/format.h>

#include "mesk/support/large_buffer.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::selection {

std::expected<SelectionMask, std::string> new_mask(std::uint32_t width, std::uint32_t height) {
    const auto bytes = checked_buffer_size(width, height, 1);
    if (!bytes) return std::unexpected(fmt::format("A {}x{} selection is too large", width, height));
    try {
        const auto n = static_cast<std::size_t>(*bytes);
        SelectionMask mask;
        // A canvas-sized mask is fresh memory: huge pages, where the system
        // gives them, fault it in a few steps instead of one per 4 KiB.
        mask.reserve(n);
        large_buffer::advise(mask.data(), n);
        mask.resize(n);
        return mask;
    } catch (const std::bad_alloc&) {
        return std::unexpected(fmt::format("Not enough memory for a {}x{} selection", width, height));
    }
}

bool fits(const SelectionMask& mask, std::uint32_t width, std::uint32_t height) {
    return static_cast<std::uint64_t>(mask.size()) == static_cast<std::uint64_t>(width) * height;
}

}  // namespace mesk::selection
