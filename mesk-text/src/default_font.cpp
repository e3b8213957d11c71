/*
 * Hands out the embedded font as a view over data with static lifetime, so callers own and free
 * nothing.
 */
#include "mesk/text/default_font.hpp"

#include <cstddef>

namespace mesk::text {
namespace detail {
extern const char kDefaultFontData[];
extern const std::size_t kDefaultFontData_size;
}  // namespace detail

std::span<const std::uint8_t> default_font_bytes() {
    return {reinterpret_cast<const std::uint8_t*>(detail::kDefaultFontData), detail::kDefaultFontData_size};
}

}  // namespace mesk::text
