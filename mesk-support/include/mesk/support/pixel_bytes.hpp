#pragma once
// The storage of pixel buffers: a byte vector whose sized constructor and
// resize(n) leave the new bytes unset. Most pixel buffers are written whole
// right after they are made (a composite canvas, a filter's output, a decoded
// file), and value-initialising them first is a serial pass over up to
// hundreds of megabytes. Where zeros are wanted, say so: resize(n, 0),
// assign(n, 0), PixelBytes(n, 0) or large_buffer::make(n, 0).
//
// Large buffers follow what they hold, not their size: zeros asked for in
// fresh storage are pages the system hands out zeroed on their first write
// (nothing is written or resident before), and a copy writes only the pages
// of its source that hold a non-zero byte. An empty canvas-sized layer, its
// history copies and an empty composite therefore cost no memory.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

namespace mesk {

namespace pixel_pages {

// From this size on a buffer is handled page by page.
inline constexpr std::size_t kPagedBytes = std::size_t{256} << 10;

// Makes [data, data + n) read as zeros. The whole pages inside go back to the
// system (they come back zeroed on their first write); only the partial pages
// at the ends are written.
void discard(std::uint8_t* data, std::size_t n) noexcept;
// Storage made to read as zeros without writing it: its pages come on their
// first write, 4 KiB at a time and never as huge pages, so a buffer that is
// written in a few places holds only those places.
void fresh_zeros(std::uint8_t* data, std::size_t n) noexcept;
// Zeroes [data, data + n), writing only the pages that hold a non-zero byte:
// pages never written stay untouched.
void clear(std::uint8_t* data, std::size_t n);
// Copies n bytes of `src` to `dst`, writing only the pages where either holds
// a non-zero byte (the ranges must not overlap).
void copy(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);
// The same into `dst` that reads as zeros (fresh or discarded): only the pages
// whose source holds a non-zero byte are written, and `dst` is never read.
void copy_into_zeroed(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);
// The bytes of [data, data + n) that lie on pages holding a non-zero byte.
std::size_t used_bytes(const std::uint8_t* data, std::size_t n);
// Whether any byte of [data, data + n) is not zero.
bool any_set(const std::uint8_t* data, std::size_t n);

// Which pages of a buffer were ever written, taken at one moment, so that a
// pass over a mostly empty buffer reads only what it holds: the system has
// not even made the other pages, and on some systems reading one makes it.
// Where the system cannot tell, every page counts as written.
class WrittenPages {
public:
    WrittenPages(const std::uint8_t* data, std::size_t n);
    // Whether [at, at + len) lies on a written page (may hold a non-zero byte).
    bool maybe_set(std::size_t at, std::size_t len) const;

private:
    std::uintptr_t first_page_ = 0;
    std::uintptr_t base_ = 0;
    std::vector<std::uint64_t> bits_;  // one a page from first_page_; empty: all written
    bool all_ = true;
};

}  // namespace pixel_pages

// std::allocator, except that constructing an element without arguments
// default-initialises it (a byte is left as it was) instead of zeroing it.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };

    DefaultInitAllocator() noexcept = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        std::construct_at(p, std::forward<Args>(args)...);
    }
};

template <typename T, typename U>
constexpr bool operator==(const DefaultInitAllocator<T>&, const DefaultInitAllocator<U>&) noexcept {
    return true;
}

// Copies go through memcpy: with an allocator other than std::allocator the
// library copies element by element, a byte at a time.
class PixelBytes : public std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>> {
public:
    using Base = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;
    using Base::Base;
    using Base::operator=;

    PixelBytes() noexcept = default;
    PixelBytes(const PixelBytes& other) : Base(other.size()) { copy_fresh(other); }
    // n bytes of `value`; large zeroed buffers take no memory until written.
    PixelBytes(size_type n, const value_type& value) : Base(n) { fill_fresh(value); }
    PixelBytes(PixelBytes&&) noexcept = default;
    PixelBytes& operator=(const PixelBytes& other) {
        if (this != &other) assign_bytes(other);
        return *this;
    }
    PixelBytes& operator=(PixelBytes&&) noexcept = default;
    ~PixelBytes() = default;

    // A copy of bytes made as a plain vector (a decoder's output, a fixture):
    // the same copy assigning one vector to another makes.
    PixelBytes(const std::vector<std::uint8_t>& bytes) : Base(bytes.size()) { copy_fresh(bytes); }
    PixelBytes& operator=(const std::vector<std::uint8_t>& bytes) {
        assign_bytes(bytes);
        return *this;
    }
    // A plain vector cannot hand its storage over, so moving one in would copy
    // it unseen: make the bytes as PixelBytes instead.
    PixelBytes(std::vector<std::uint8_t>&&) = delete;
    PixelBytes& operator=(std::vector<std::uint8_t>&&) = delete;

    // Makes this a copy of `bytes`, keeping the storage when it is large enough.
    void assign_bytes(std::span<const std::uint8_t> bytes) {
        Base::clear();
        Base::resize(bytes.size());
        copy_from(bytes);
    }

    using Base::assign;
    using Base::resize;
    // As the vector's, except that large zeroed parts take no memory until written.
    void assign(size_type n, const value_type& value) {
        if (value != 0 || n < pixel_pages::kPagedBytes) {
            Base::assign(n, value);
        } else if (n > capacity()) {
            *this = PixelBytes(n, value);
        } else {
            Base::resize(n);
            pixel_pages::clear(data(), n);
        }
    }
    void resize(size_type n, const value_type& value) {
        const size_type old = size();
        if (value != 0 || n <= old || n - old < pixel_pages::kPagedBytes) {
            Base::resize(n, value);
        } else if (n > capacity()) {
            PixelBytes grown(n, value);
            if (old != 0) pixel_pages::copy_into_zeroed(grown.data(), data(), old);
            swap(grown);
        } else {
            Base::resize(n);
            pixel_pages::clear(data() + old, n - old);
        }
    }

private:
    void copy_from(std::span<const std::uint8_t> bytes) {
        if (bytes.empty()) return;
        if (bytes.size() < pixel_pages::kPagedBytes) {
            std::memcpy(data(), bytes.data(), bytes.size());
            return;
        }
        pixel_pages::copy(data(), bytes.data(), bytes.size());
    }
    // Into storage just allocated.
    void copy_fresh(std::span<const std::uint8_t> bytes) {
        if (bytes.size() < pixel_pages::kPagedBytes) {
            copy_from(bytes);
            return;
        }
        pixel_pages::fresh_zeros(data(), bytes.size());
        pixel_pages::copy_into_zeroed(data(), bytes.data(), bytes.size());
    }
    void fill_fresh(value_type value) {
        if (empty()) return;
        if (value == 0 && size() >= pixel_pages::kPagedBytes) pixel_pages::fresh_zeros(data(), size());
        else std::memset(data(), value, size());
    }
};

// Byte-wise equality with a plain byte vector, for the places (mostly tests)
// that compare a pixel buffer with bytes built another way.
inline bool operator==(const PixelBytes& a, const std::vector<std::uint8_t>& b) noexcept {
    return std::ranges::equal(a, b);
}

// A pixel buffer holding a copy of `bytes`.
inline PixelBytes pixel_bytes_of(std::span<const std::uint8_t> bytes) {
    PixelBytes out;
    out.assign_bytes(bytes);
    return out;
}

}  // namespace mesk
