#pragma once
// A selection: one byte per canvas pixel, row-major (pixel (x, y) at
// y * width + x); 0 unselected, 255 fully selected, values between partly.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace mesk::selection {

using SelectionMask = std::vector<std::uint8_t>;

// A new all-zero mask of width x height bytes, or the error text when the size
// is beyond what the editor allocates.
std::expected<SelectionMask, std::string> new_mask(std::uint32_t width, std::uint32_t height);

// Whether `mask` has exactly width x height bytes (computed in 64 bits). The
// in-place operations leave a mask of any other length untouched.
bool fits(const SelectionMask& mask, std::uint32_t width, std::uint32_t height);

}  // namespace mesk::selection
