#pragma once
// What a whole-document transform allocates, so that its callers can ask the
// memory account for it before any buffer is made.

#include <cstdint>

namespace mesk::document {

class Document;

// The bytes of the new layer buffers, layer masks, per-layer maps and
// selection mask that a transform to a w × h canvas makes: resampled (Image
// Size) when `resample` is set, else placed or turned (Canvas Size, rotate,
// flip). Each buffer is written whole, empty or not. Saturates instead of
// overflowing.
std::uint64_t transformed_bytes(const Document& doc, std::uint32_t w, std::uint32_t h, bool resample);

}  // namespace mesk::document
