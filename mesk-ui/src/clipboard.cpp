/*
 * Checks that a pixel buffer of four bytes per pixel matches the stated image dimensions, and
 * returns its size or a readable error.
 */
#include <mesk/ui/clipboard.hpp>

#include <mesk/support/numeric.hpp>

#include <fmt/format.h>

namespace mesk::ui {

std::expected<std::size_t, std::string> clipboard_image_size(std::size_t byte_count, std::uint32_t width,
                                                             std::uint32_t height) {
    const auto bytes = checked_buffer_size(width, height, 4);
    if (width == 0 || height == 0 || !bytes) return std::unexpected(fmt::format("no image of {}x{}", width, height));
    // The match is exact: a 2x3 image needs 24 bytes, and 23 or 25 are refused.
    if (byte_count != *bytes)
        return std::unexpected(fmt::format("an image of {}x{} needs {} bytes, not {}", width, height, *bytes, byte_count));
    return static_cast<std::size_t>(*bytes);
}

}  // namespace mesk::ui
