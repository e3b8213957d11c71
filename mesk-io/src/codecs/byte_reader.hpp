/*
 * Walks a borrowed span with a cursor that stays at or before its end, so the count of bytes left
 * cannot wrap below zero. The fixed-width reads share one template that checks the room first, and
 * a failed read, skip or seek leaves the cursor where it was. A caller can therefore make several
 * reads in a row and test the results together. The bytes are not copied, so they must outlive the
 * reader and the views it gives out.
 */
#pragma once
// Bounds-checked little- and big-endian reads over a byte span; every read
// past the end reports failure instead of touching memory.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace mesk::io::detail {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t pos() const { return pos_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
    // The end itself is a valid position, with nothing left to read.
    bool seek(std::uint64_t pos) {
        if (pos > data_.size()) return false;
        pos_ = static_cast<std::size_t>(pos);
        return true;
    }
    // Testing n first keeps pos_ + n from wrapping.
    bool skip(std::uint64_t n) { return n <= remaining() && seek(pos_ + n); }

    std::optional<std::uint8_t> u8() {
        if (remaining() < 1) return std::nullopt;
        return data_[pos_++];
    }
    std::optional<std::uint16_t> u16le() { return read<2, false>(); }
    std::optional<std::uint16_t> u16be() { return read<2, true>(); }
    std::optional<std::uint32_t> u32le() { return read<4, false>(); }
    std::optional<std::uint32_t> u32be() { return read<4, true>(); }
    std::optional<std::int32_t> i32le() {
        auto v = u32le();
        if (!v) return std::nullopt;
        return static_cast<std::int32_t>(*v);
    }
    // A view of the next n bytes, advancing past them.
    std::optional<std::span<const std::uint8_t>> take(std::uint64_t n) {
        if (n > remaining()) return std::nullopt;
        auto s = data_.subspan(pos_, static_cast<std::size_t>(n));
        pos_ += static_cast<std::size_t>(n);
        return s;
    }

private:
    template <int N, bool BigEndian>
    std::optional<std::uint32_t> read() {
        if (remaining() < N) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < N; ++i) {
            const std::uint32_t b = data_[pos_ + i];
            // The bytes 12 34 give 0x1234 big-endian and 0x3412 little-endian.
            v |= BigEndian ? b << (8 * (N - 1 - i)) : b << (8 * i);
        }
        pos_ += N;
        return v;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

}  // namespace mesk::io::detail
