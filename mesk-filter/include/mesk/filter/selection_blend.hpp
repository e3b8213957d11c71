#pragma once
// How a filtered layer meets its selection: unselected pixels come back as they
// were and a feathered edge fades between the two.

#include <cstdint>
#include <span>

namespace mesk::filter {

// Mixes filtered RGBA pixels with the ones from before by selection strength:
// mask 0 gives back the pixel from before, 255 keeps the filtered one; alpha
// mixes by the mask and the colours by the mask and their alpha. Only the
// pixels all three spans hold are touched.
void blend_by_selection(std::span<std::uint8_t> pixels, std::span<const std::uint8_t> before,
                        std::span<const std::uint8_t> mask);

}  // namespace mesk::filter
