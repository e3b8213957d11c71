#pragma once
// Working buffers of the filters. Whole-layer buffers are large, and touching
// fresh pages one by one is a large part of a filter's time, so big buffers
// ask the kernel for huge pages. The contents start undefined.

#include "mesk/support/parallel.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace mesk::filter::detail {

void* allocate_scratch(std::size_t bytes);
void free_scratch(void* p);

template <typename T>
class Scratch {
public:
    explicit Scratch(std::size_t count) : data_(static_cast<T*>(allocate_scratch(count * sizeof(T)))), size_(count) {}
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::span<const T> view() const { return {data_.get(), size_}; }

private:
    struct Free {
        void operator()(T* p) const { free_scratch(p); }
    };
    std::unique_ptr<T[], Free> data_;
    std::size_t size_;
};

// Copies `bytes` bytes on the pool, so the destination's pages are first
// touched by many threads.
inline void parallel_copy(void* dst, const void* src, std::size_t bytes) {
    constexpr std::size_t kBlock = 1 << 20;
    const std::size_t blocks = (bytes + kBlock - 1) / kBlock;
    mesk::parallel::parallel_for(
        0, blocks,
        [&](std::size_t b, std::size_t e) {
            const std::size_t from = b * kBlock;
            const std::size_t to = std::min(bytes, e * kBlock);
            std::memcpy(static_cast<std::uint8_t*>(dst) + from, static_cast<const std::uint8_t*>(src) + from, to - from);
        },
        1);
}

// A private copy of a pixel buffer.
inline Scratch<std::uint8_t> copy_of(std::span<const std::uint8_t> pixels) {
    Scratch<std::uint8_t> copy(pixels.size());
    parallel_copy(copy.data(), pixels.data(), pixels.size());
    return copy;
}

}  // namespace mesk::filter::detail
