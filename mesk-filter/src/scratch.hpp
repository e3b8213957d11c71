#pragma once
// Working buffers of the filters: whole-layer buffers follow the shared
// large-buffer policy (huge pages, reused between calls). The contents start
// undefined.

#include <cstddef>
#include <cstdint>
#include <span>

#include "mesk/support/large_buffer.hpp"

namespace mesk::filter::detail {

template <typename T>
using Scratch = mesk::large_buffer::Scratch<T>;

// Copies `bytes` bytes on the pool, so the destination's pages are first
// touched by many threads.
inline void parallel_copy(void* dst, const void* src, std::size_t bytes) {
    mesk::large_buffer::copy(static_cast<std::uint8_t*>(dst), static_cast<const std::uint8_t*>(src), bytes);
}

// A private copy of a pixel buffer.
inline Scratch<std::uint8_t> copy_of(std::span<const std::uint8_t> pixels) {
    Scratch<std::uint8_t> copy(pixels.size());
    parallel_copy(copy.data(), pixels.data(), pixels.size());
    return copy;
}

}  // namespace mesk::filter::detail
