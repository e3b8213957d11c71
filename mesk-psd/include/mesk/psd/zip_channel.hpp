#pragma once
// ZIP-compressed channel data (compression codes 2 and 3) and where the layer
// records of a file lie.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <expected>
#include <functional>
#include <vector>

#include "mesk/psd/psd_channel.hpp"
#include "mesk/support/memory.hpp"

namespace mesk::psd {

// Inflates a channel of `columns` x `rows` samples of `bytes_per_sample`
// (1 or 2). Code 3 undoes the per-row prediction (each sample stored as its
// difference to the one before it). An error text names what went wrong. The
// buffer follows the data: a short stream never costs the declared size.
// With a budget, the buffer is booked there first (and stays booked).
std::expected<PixelBytes, std::string> inflate_channel(std::span<const std::uint8_t> body,
                                                                      std::uint16_t code, std::uint64_t columns,
                                                                      std::uint64_t rows,
                                                                      std::uint32_t bytes_per_sample,
                                                                      memory::Budget* budget = nullptr);

// Inflates a Zip channel (ChannelBytes::Form::Zip) a piece at a time, handing
// `piece` its samples in order with the prediction undone: the channel is never
// held whole. Errors as inflate_channel; pieces handed out before an error
// stay handed out.
std::expected<void, std::string> inflate_channel_pieces(const ChannelBytes& channel,
                                                        const std::function<void(std::span<const std::uint8_t>)>& piece);

// A Zip channel (ChannelBytes::Form::Zip) of the layer named `layer`.
struct DeflatedChannel {
    std::string_view layer;
    ChannelBytes* channel = nullptr;
};
// Inflates the channels side by side; each becomes raw samples it owns. With a
// budget each is booked there (and stays booked). Returns the bytes made, or
// the first failure in the order given as "Layer '{layer}': {why}".
std::expected<std::uint64_t, std::string> inflate_channels(std::span<const DeflatedChannel> channels,
                                                           memory::Budget* budget = nullptr);

// The layer info of the layer and mask section that starts at `section`
// (its length field) and ends at `end`: from the layer count on to the end of
// the channel data. Files of 16 and 32 bits a channel keep it in an "Lr16" or
// "Lr32" block after the global mask info, with a layer info length of 0.
struct LayerInfoSpan {
    std::uint64_t start = 0;  // the layer count
    std::uint64_t end = 0;
    bool in_block = false;    // found in an "Lr16", "Lr32" or "Layr" block
    bool thirty_two_bits = false;
};
std::optional<LayerInfoSpan> locate_layer_info(std::span<const std::uint8_t> file, std::uint64_t section,
                                               std::uint64_t end);

}  // namespace mesk::psd
