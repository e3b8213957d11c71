#pragma once
// Pixel kernels shared by several filters. All work on RGBA8 buffers of
// width x height x 4 bytes, treat alpha like the colour channels and repeat
// the border pixels outward. Results are rounded half away from zero and
// clamped to bytes.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "mesk/support/pixel_bytes.hpp"

namespace mesk::filter {

// 3 x 3 convolution; weights row-major from the upper-left neighbour, applied
// without divisor or offset. Rows run on the global pool.
PixelBytes convolve_3x3(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                        const std::array<float, 9>& weights);

// The normalised Gaussian of standard deviation sigma: 2r + 1 weights with
// r = max(ceil(3 sigma), 1). sigma is limited to kMaxGaussianSigma.
std::vector<float> gaussian_kernel(float sigma);

// Separable Gaussian blur; the horizontal pass is rounded to bytes before the
// vertical pass reads it. sigma > 0, limited to kMaxGaussianSigma.
PixelBytes gaussian_blur_rgba(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                              float sigma);

// The colour at a real-valued position (pixel (i, j) sits at (i, j)), packed
// with red in the lowest byte. Indices are clamped to the image, fractions are
// not.
std::uint32_t sample_bilinear(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                              float x, float y);

}  // namespace mesk::filter
