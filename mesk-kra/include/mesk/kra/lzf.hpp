#pragma once
// The LZF codec of KRA tile data: no header and no length prefix; the
// decoder is told the size of its output.

#include <cstdint>
#include <expected>
#include <string>
#include <span>
#include <vector>

namespace mesk::kra {

// Compresses `input` into an LZF stream. Never fails.
std::vector<std::uint8_t> lzf_compress(std::span<const std::uint8_t> input);

// Decodes `input` into `output` (whose size is the capacity). Decoding stops
// silently at the first item that would overrun the output or reach before its
// start; what was decoded stays. Returns the number of bytes written.
std::size_t lzf_decompress(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

// Decodes `input` into exactly `output.size()` bytes. Errors: "the data ends
// after {} of {} bytes", "the data holds more than {} bytes" and "a back
// reference reaches before the start".
std::expected<void, std::string> lzf_decode_exact(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

}  // namespace mesk::kra
