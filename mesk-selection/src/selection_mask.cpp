#include "mesk/selection/selection_mask.hpp"

#include <new>

#include <fmt/format.h>

#include "mesk/support/numeric.hpp"

namespace mesk::selection {

std::expected<SelectionMask, std::string> new_mask(std::uint32_t width, std::uint32_t height) {
    const auto bytes = checked_buffer_size(width, height, 1);
    if (!bytes) return std::unexpected(fmt::format("A {}x{} selection is too large", width, height));
    try {
        return SelectionMask(static_cast<std::size_t>(*bytes), 0);
    } catch (const std::bad_alloc&) {
        return std::unexpected(fmt::format("Not enough memory for a {}x{} selection", width, height));
    }
}

bool fits(const SelectionMask& mask, std::uint32_t width, std::uint32_t height) {
    return static_cast<std::uint64_t>(mask.size()) == static_cast<std::uint64_t>(width) * height;
}

}  // namespace mesk::selection
