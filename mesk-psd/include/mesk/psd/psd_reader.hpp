#pragma once
// The bounds-checked cursor of the PSD import: every read either returns its
// value and advances, or fails with a text and leaves the position alone.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace mesk::psd {

class PsdReader {
public:
    explicit PsdReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint64_t position() const { return pos_; }
    std::uint64_t length() const { return data_.size(); }
    std::span<const std::uint8_t> data() const { return data_; }

    // The next n bytes as a view into the data.
    std::expected<std::span<const std::uint8_t>, std::string> read_bytes(std::uint64_t n);
    std::expected<std::uint8_t, std::string> read_u8();
    std::expected<std::uint16_t, std::string> read_u16();
    std::expected<std::int16_t, std::string> read_i16();
    std::expected<std::uint32_t, std::string> read_u32();
    std::expected<std::int32_t, std::string> read_i32();
    std::expected<std::uint64_t, std::string> read_u64();
    std::expected<double, std::string> read_f64();
    // Absolute; an offset equal to the length is allowed.
    std::expected<void, std::string> seek(std::uint64_t offset);

private:
    std::span<const std::uint8_t> data_;
    std::uint64_t pos_ = 0;
};

// Two bytes as a little-endian number (the legacy curves layout).
std::expected<std::uint16_t, std::string> read_u16_le(PsdReader& reader);

// Big-endian helpers over spans the caller has already checked.
inline std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint32_t be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

}  // namespace mesk::psd
