#pragma once
// Row kernels of the adjustment layers, on a pointer to the first pixel of
// the span so that they work on canvas buffers and rectangle buffers alike.

#include <cstdint>

#include "layer_read.hpp"
#include "mesk/composite/adjustment.hpp"

namespace mesk::composite::detail {

// Pixels x0..x1 of canvas row y, starting at `px` (the pixel of column x0).
// A clipped adjustment passes its clip base: it acts only where the base
// shows, in proportion to the base's alpha.
void adjust_span(std::uint8_t* px, std::uint32_t y, std::uint32_t x0, std::uint32_t x1, const MaskSampler& mask,
                 const AdjustmentEvaluator& ev, float opacity, std::uint32_t mode, const BaseAlpha* clip = nullptr);

// Direct lookup through three resolved 256-entry tables.
void lookup_span(std::uint8_t* px, std::uint32_t x0, std::uint32_t x1, const std::uint8_t* tr,
                 const std::uint8_t* tg, const std::uint8_t* tb);

}  // namespace mesk::composite::detail
