#include "mesk/psd/zip_channel.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "mesk/psd/psd_reader.hpp"
#include "mesk/support/inflate.hpp"
#include "mesk/support/parallel.hpp"

namespace mesk::psd {

std::expected<std::vector<std::uint8_t>, std::string> inflate_channel(std::span<const std::uint8_t> body,
                                                                      std::uint16_t code, std::uint64_t columns,
                                                                      std::uint64_t rows,
                                                                      std::uint32_t bytes_per_sample,
                                                                      memory::Budget* budget) {
    if (bytes_per_sample != 1 && bytes_per_sample != 2)
        return std::unexpected(std::string("ZIP channels of 32-bit samples are not supported"));
    const std::uint64_t row_bytes = columns * bytes_per_sample;
    if (columns != 0 && row_bytes / columns != bytes_per_sample) return std::unexpected(std::string("ZIP channel too large"));
    if (rows != 0 && row_bytes > std::numeric_limits<std::uint64_t>::max() / rows)
        return std::unexpected(std::string("ZIP channel too large"));
    const std::uint64_t size = row_bytes * rows;
    if (size > std::numeric_limits<uInt>::max() || body.size() > std::numeric_limits<uInt>::max())
        return std::unexpected(std::string("ZIP channel too large"));
    if (size == 0) return std::vector<std::uint8_t>{};
    // Booked at what the stream can give at most: a stream too small to fill
    // the channel costs only what it holds.
    const std::uint64_t most = std::min(size, inflate::max_output(body.size()));
    if (budget)
        if (auto c = budget->charge(most, fmt::format("A ZIP channel of {} × {} samples", columns, rows)); !c)
            return std::unexpected(c.error());
    auto z = inflate::inflate_at_most(body, size, inflate::Wrapper::Zlib, size);
    if (!z || z->bytes.size() < size) {
        if (budget) budget->refund(most);
        if (!z && z.error() == "out of memory") return std::unexpected(std::string("Not enough memory to import the PSD file"));
        // A stream that fills the channel is taken, whatever follows it.
        return std::unexpected(std::string(z && z->complete ? "ZIP channel data is too short"
                                                            : "ZIP channel data is damaged or too short"));
    }
    std::vector<std::uint8_t> out = std::move(z->bytes);
    if (code == 3) {
        for (std::uint64_t y = 0; y < rows; ++y) {
            std::uint8_t* row = out.data() + y * row_bytes;
            if (bytes_per_sample == 1) {
                for (std::uint64_t x = 1; x < columns; ++x) row[x] = static_cast<std::uint8_t>(row[x] + row[x - 1]);
            } else {
                std::uint16_t prev = be16(row);
                for (std::uint64_t x = 1; x < columns; ++x) {
                    prev = static_cast<std::uint16_t>(prev + be16(row + 2 * x));
                    row[2 * x] = static_cast<std::uint8_t>(prev >> 8);
                    row[2 * x + 1] = static_cast<std::uint8_t>(prev);
                }
            }
        }
    }
    return out;
}

std::expected<std::uint64_t, std::string> inflate_channels(std::span<const DeflatedChannel> channels,
                                                           memory::Budget* budget) {
    std::vector<std::string> errors(channels.size());
    std::atomic<std::uint64_t> made{0};
    parallel::parallel_for_each(0, channels.size(), [&](std::size_t i) {
        ChannelBytes& c = *channels[i].channel;
        const ChannelBytes::Deflated& z = c.deflated;
        auto inflated = inflate_channel(c.stored, z.code, z.columns, z.rows, z.bytes_per_sample, budget);
        if (!inflated) {
            errors[i] = fmt::format("Layer '{}': {}", channels[i].layer, inflated.error());
            return;
        }
        made += inflated->size();
        c = ChannelBytes{.form = ChannelBytes::Form::Raw, .bytes = std::move(*inflated)};
    });
    for (auto& e : errors)
        if (!e.empty()) return std::unexpected(std::move(e));
    return made.load();
}

std::optional<LayerInfoSpan> locate_layer_info(std::span<const std::uint8_t> file, std::uint64_t section,
                                               std::uint64_t end) {
    if (end > file.size() || section + 8 > end) return std::nullopt;
    const std::uint64_t info_len = be32(file.data() + section + 4);
    if (info_len != 0) return LayerInfoSpan{section + 8, std::min(end, section + 8 + info_len), false, false};
    // The global mask info follows the empty layer info, then tagged blocks.
    std::uint64_t at = section + 8;
    if (at + 4 > end) return LayerInfoSpan{section + 8, end, false, false};
    at += 4 + be32(file.data() + at);
    while (at + 12 <= end) {
        const std::uint8_t* b = file.data() + at;
        if (std::memcmp(b, "8BIM", 4) != 0 && std::memcmp(b, "8B64", 4) != 0) break;
        const std::uint64_t len = be32(b + 8);
        const std::uint64_t data = at + 12;
        if (data + len > end) break;
        const bool lr16 = std::memcmp(b + 4, "Lr16", 4) == 0;
        const bool lr32 = std::memcmp(b + 4, "Lr32", 4) == 0;
        if (lr16 || lr32 || std::memcmp(b + 4, "Layr", 4) == 0) return LayerInfoSpan{data, data + len, true, lr32};
        // Blocks of this section are padded to four bytes.
        at = data + len + ((4 - len % 4) % 4);
    }
    return LayerInfoSpan{section + 8, end, false, false};
}

}  // namespace mesk::psd
