#pragma once
// One policy for large pixel buffers. On the machines the editor runs on,
// touching fresh memory is slow: each 4 KiB page faults on its first write,
// and a new 64 MiB layer can take longer to fault in than to composite. So
// large buffers are
// - backed by huge pages where the system allows it (transparent huge pages
//   asked for with madvise before the first touch) when they are to be
//   written whole; buffers of zeros, which may stay mostly empty (layers and
//   their copies), take small pages only where they are written, and
// - reused: a buffer given back is kept for the next request of a size it
//   can hold, so the same-sized composite, group or stroke buffer of the next
//   call costs no page faults at all.
// Small buffers are left to the ordinary allocator.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "mesk/support/pixel_bytes.hpp"

namespace mesk::large_buffer {

using Bytes = PixelBytes;

// From this size on a buffer counts as large.
inline constexpr std::size_t kLargeBytes = std::size_t{4} << 20;

// Asks for huge pages over the whole 2 MiB pages inside [data, data + bytes).
// Call it before the range is first written; small ranges are left alone.
void advise(void* data, std::size_t bytes) noexcept;

// n bytes, each `fill`. A large one comes from the pool of given-back
// buffers when one fits, else fresh with huge pages advised.
Bytes make(std::size_t n, std::uint8_t fill);
// n bytes whose contents do not matter to the caller (it overwrites them all):
// a buffer from the pool keeps what it held, a fresh one is left unset.
Bytes make_for_overwrite(std::size_t n);
// A copy of `src` made with the same policy.
Bytes copy_of(std::span<const std::uint8_t> src);

// Resizes `v` to n bytes like vector::resize(n, fill); when it must grow its
// storage, the new storage follows the policy.
void resize(Bytes& v, std::size_t n, std::uint8_t fill);
// Makes `v` a copy of `src`, reusing its storage when it is large enough.
void assign(Bytes& v, std::span<const std::uint8_t> src);

// Keeps the storage of `v` for a later request (only large buffers are kept,
// within a bounded total; the rest is freed). `v` is left empty.
void give_back(Bytes&& v) noexcept;
// A plain vector's storage cannot join the pool: keep such bytes as Bytes.
void give_back(std::vector<std::uint8_t>&& v) = delete;
// Frees every kept buffer.
void trim() noexcept;
// Bytes currently kept in the pool.
std::size_t pooled_bytes() noexcept;

// Fills or copies on the data-parallel pool when the range is large, so that
// many threads share the writing (and the first touch of fresh pages).
void fill(std::span<std::uint8_t> dst, std::uint8_t value);
void copy(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);

// Raw working memory with undefined contents, from the same pool.
void* allocate(std::size_t bytes);
void release(void* p) noexcept;

// A working array of `count` values with undefined contents.
template <typename T>
class Scratch {
public:
    explicit Scratch(std::size_t count) : data_(static_cast<T*>(allocate(count * sizeof(T)))), size_(count) {}
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::span<T> span() { return {data_.get(), size_}; }
    std::span<const T> view() const { return {data_.get(), size_}; }

private:
    struct Free {
        void operator()(T* p) const noexcept { release(p); }
    };
    std::unique_ptr<T[], Free> data_;
    std::size_t size_;
};

}  // namespace mesk::large_buffer
