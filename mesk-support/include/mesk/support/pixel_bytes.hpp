#pragma once
// The storage of pixel buffers: a byte vector whose sized constructor and
// resize(n) leave the new bytes unset. Most pixel buffers are written whole
// right after they are made (a composite canvas, a filter's output, a decoded
// file), and value-initialising them first is a serial pass over up to
// hundreds of megabytes. Where zeros are wanted, say so: resize(n, 0),
// assign(n, 0), PixelBytes(n, 0) or large_buffer::make(n, 0).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

namespace mesk {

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
    PixelBytes(const PixelBytes& other) : Base(other.size()) { copy_from(other); }
    PixelBytes(PixelBytes&&) noexcept = default;
    PixelBytes& operator=(const PixelBytes& other) {
        if (this != &other) assign_bytes(other);
        return *this;
    }
    PixelBytes& operator=(PixelBytes&&) noexcept = default;
    ~PixelBytes() = default;

    // A copy of bytes made as a plain vector (a decoder's output, a fixture):
    // the same copy assigning one vector to another makes.
    PixelBytes(const std::vector<std::uint8_t>& bytes) : Base(bytes.size()) { copy_from(bytes); }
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

private:
    void copy_from(std::span<const std::uint8_t> bytes) {
        if (!bytes.empty()) std::memcpy(data(), bytes.data(), bytes.size());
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
