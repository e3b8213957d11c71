/*
 * Reads big-endian numbers and raw byte ranges from a span by moving one cursor, pos_. The
 * fixed-width reads all end in read_bytes, which checks the bounds before it advances, so a failed
 * read leaves the cursor where it was and hands its error text up unchanged. seek keeps pos_ at or
 * below the length, which that bounds check relies on.
 */
#include "mesk/psd/psd_reader.hpp"

#include <bit>

#include <fmt/format.h>

namespace mesk::psd {

std::expected<std::span<const std::uint8_t>, std::string> PsdReader::read_bytes(std::uint64_t n) {
    // Subtracting keeps the test free of overflow for a huge n, where pos_ + n could wrap. With
    // length 10 and pos_ 8, n = 2 passes and n = 3 fails.
    if (n > data_.size() - pos_) {
        return std::unexpected(fmt::format("read({}) at pos {} exceeds length {}", n, pos_, data_.size()));
    }
    auto out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
}

std::expected<std::uint8_t, std::string> PsdReader::read_u8() {
    auto b = read_bytes(1);
    if (!b) return std::unexpected(b.error());
    return (*b)[0];
}

std::expected<std::uint16_t, std::string> PsdReader::read_u16() {
    auto b = read_bytes(2);
    if (!b) return std::unexpected(b.error());
    return be16(b->data());
}

std::expected<std::int16_t, std::string> PsdReader::read_i16() {
    auto v = read_u16();
    if (!v) return std::unexpected(v.error());
    return static_cast<std::int16_t>(*v);
}

std::expected<std::uint32_t, std::string> PsdReader::read_u32() {
    auto b = read_bytes(4);
    if (!b) return std::unexpected(b.error());
    return be32(b->data());
}

std::expected<std::int32_t, std::string> PsdReader::read_i32() {
    auto v = read_u32();
    if (!v) return std::unexpected(v.error());
    return static_cast<std::int32_t>(*v);
}

std::expected<std::uint64_t, std::string> PsdReader::read_u64() {
    auto b = read_bytes(8);
    if (!b) return std::unexpected(b.error());
    return (static_cast<std::uint64_t>(be32(b->data())) << 32) | be32(b->data() + 4);
}

std::expected<double, std::string> PsdReader::read_f64() {
    auto v = read_u64();
    if (!v) return std::unexpected(v.error());
    return std::bit_cast<double>(*v);
}

std::expected<void, std::string> PsdReader::seek(std::uint64_t offset) {
    if (offset > data_.size()) return std::unexpected(std::string("seek beyond end"));
    pos_ = offset;
    return {};
}

std::expected<std::uint16_t, std::string> read_u16_le(PsdReader& reader) {
    auto b = reader.read_bytes(2);
    if (!b) return std::unexpected(b.error());
    // Low byte first: 0x34 0x12 gives 0x1234.
    return static_cast<std::uint16_t>((*b)[0] | ((*b)[1] << 8));
}

}  // namespace mesk::psd
