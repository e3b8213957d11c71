#pragma once
// Colour weighted by alpha for the filters that mix neighbouring pixels: a
// pixel lends its colour as much as it is opaque, so the colour hidden under
// transparent pixels never shows. On a layer without transparency the
// weighted forms give the same bytes as the plain ones, which those filters
// keep for it.

#include "mesk/filter/blur_gamma.hpp"
#include "mesk/filter/image.hpp"
#include "scratch.hpp"

#include <cstdint>
#include <span>

namespace mesk::filter::detail {

// The mean pixel of n pixels from sums of colour x alpha and alpha: colour
// sum / alpha sum and alpha sum / n, truncated. With alpha 255 throughout
// these are the plain means. Where no pixel of the window shows, the pixel
// keeps its own colour under alpha 0.
inline void write_weighted_mean(std::uint8_t* dst, const std::uint8_t* own, const std::uint64_t* sum,
                                std::uint64_t n) {
    const std::uint64_t a = sum[3];
    dst[3] = static_cast<std::uint8_t>(a / n);
    for (int c = 0; c < 3; ++c) dst[c] = a == 0 ? own[c] : static_cast<std::uint8_t>(sum[c] / a);
}

// Every pixel has alpha 255.
bool fully_opaque(std::span<const std::uint8_t> pixels);

// The layer blurred by the Gaussian of `sigma` in premultiplied floats (the
// passes of "gaussian_blur_gamma").
Scratch<PremultipliedPixel> gaussian_premultiplied(const Image& image, float sigma);

// Writes a premultiplied result back as straight bytes; a pixel whose alpha
// comes out 0 keeps the colour it had, which no one sees.
void unpremultiply_keeping_hidden(std::span<const PremultipliedPixel> premultiplied, std::span<std::uint8_t> pixels);

}  // namespace mesk::filter::detail
