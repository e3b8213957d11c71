#pragma once
// Builds small PSD files byte by byte for the tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mesk::psd::test {

using Bytes = std::vector<std::uint8_t>;

struct BChannel {
    std::int16_t id = 0;
    std::uint16_t code = 0;
    Bytes data;  // everything after the compression code (RLE: row table, then packets)
};

struct BBlock {
    std::string key;
    Bytes data;
    std::string sig = "8BIM";
};

struct BLayer {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<BChannel> channels;
    std::string blend_key = "norm";
    std::uint8_t opacity = 255, clipping = 0, flags = 0;
    Bytes mask_data;
    std::string name;
    std::vector<BBlock> blocks;
    Bytes trailing;  // raw bytes after the blocks, inside the extra data
};

struct BFile {
    std::uint8_t channels = 3;
    std::uint32_t width = 4, height = 4;
    std::uint16_t depth = 8;
    std::uint16_t mode = 3;
    Bytes mode_data;  // an Indexed file's palette
    Bytes resources;
    std::vector<BLayer> layers;  // bottom first
    std::optional<std::int16_t> layer_count;
    bool no_layer_section = false;
    std::optional<Bytes> image_data;  // default: raw zeros
};

void put16(Bytes& b, std::uint32_t v);
void put32(Bytes& b, std::uint32_t v);
void put_str(Bytes& b, const std::string& s);

// Raw channel over a rectangle.
BChannel raw_channel(std::int16_t id, Bytes samples);
// PackBits literal rows: each row packed as one literal packet.
BChannel rle_channel(std::int16_t id, const std::vector<Bytes>& rows);
BBlock lsct(std::uint32_t type, const std::string& blend_key = "");
BBlock unicode_name(const std::u16string& name);

Bytes build_psd(const BFile& f);

}  // namespace mesk::psd::test
