/*
 * Inflates zlib-wrapped channels of known dimensions and undoes the row prediction of code 3. A
 * channel can be returned whole, handed to a callback in pieces so that it need not be held at
 * once, or, for many channels in parallel, replaced in place by its raw form. These routes share
 * the size checks and the texts for short streams, so a fault reads the same whichever one meets
 * it. A separate function finds the span of a file's layer info, which may lie in a tagged block.
 */
#include "mesk/psd/zip_channel.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <optional>

#include "mesk/psd/psd_reader.hpp"
#include "mesk/support/inflate.hpp"
#include "mesk/support/parallel.hpp"

namespace mesk::psd {

namespace {

// The bytes a channel of `columns` x `rows` samples of `bytes_per_sample` holds.
std::expected<std::uint64_t, std::string> channel_size(std::span<const std::uint8_t> body, std::uint64_t columns,
                                                       std::uint64_t rows, std::uint32_t bytes_per_sample) {
    // Tested before anything else, so even a channel without samples fails on an unsupported
    // sample size.
    if (bytes_per_sample != 1 && bytes_per_sample != 2)
        return std::unexpected(std::string("ZIP channels of 32-bit samples are not supported"));
    // Unsigned products wrap silently, so this one is checked by dividing back: 2^63 columns of 2
    // bytes wrap to 0, and 0 / columns is not 2. The product with `rows` is tested before it is
    // made.
    const std::uint64_t row_bytes = columns * bytes_per_sample;
    if (columns != 0 && row_bytes / columns != bytes_per_sample) return std::unexpected(std::string("ZIP channel too large"));
    if (rows != 0 && row_bytes > std::numeric_limits<std::uint64_t>::max() / rows)
        return std::unexpected(std::string("ZIP channel too large"));
    const std::uint64_t size = row_bytes * rows;
    // zlib counts its input and output in uInt, so neither side may exceed that type.
    if (size > std::numeric_limits<uInt>::max() || body.size() > std::numeric_limits<uInt>::max())
        return std::unexpected(std::string("ZIP channel too large"));
    return size;
}

// Why a stream gave fewer than the channel's bytes (or none).
std::string short_stream(bool out_of_memory, bool complete) {
    // Lack of memory is reported first, since it says nothing about the stream itself.
    if (out_of_memory) return "Not enough memory to import the PSD file";
    // A stream that fills the channel is taken, whatever follows it.
    return complete ? "ZIP channel data is too short" : "ZIP channel data is damaged or too short";
}

// Undoes the per-row prediction of code 3 on samples as they come: each is
// stored as its difference to the one before it in its row.
class Prediction {
public:
    Prediction(std::uint64_t columns, std::uint32_t bytes_per_sample) : columns_(columns), wide_(bytes_per_sample == 2) {}

    // Restores the whole samples of `bytes` in place; returns how many bytes
    // that is (a 16-bit sample cut in two waits for its second byte).
    std::size_t run(std::span<std::uint8_t> bytes) {
        if (!wide_) {
            // The first sample of a row stands as stored and later sums wrap at 256: with three
            // columns, 10, 5, 250 becomes 10, 15, 9.
            for (std::uint8_t& b : bytes) {
                prev_ = column_ == 0 ? b : static_cast<std::uint16_t>(static_cast<std::uint8_t>(prev_ + b));
                b = static_cast<std::uint8_t>(prev_);
                if (++column_ == columns_) column_ = 0;
            }
            return bytes.size();
        }
        // Clears the lowest bit, so an odd last byte stays untouched; the caller must pass it
        // again in front of the next bytes.
        const std::size_t whole = bytes.size() & ~std::size_t{1};
        for (std::size_t i = 0; i < whole; i += 2) {
            // The sum is taken over the whole big-endian sample because a carry crosses its bytes:
            // 0x00FF + 0x0001 is 0x0100.
            const auto v = static_cast<std::uint16_t>((bytes[i] << 8) | bytes[i + 1]);
            prev_ = column_ == 0 ? v : static_cast<std::uint16_t>(prev_ + v);
            bytes[i] = static_cast<std::uint8_t>(prev_ >> 8);
            bytes[i + 1] = static_cast<std::uint8_t>(prev_);
            if (++column_ == columns_) column_ = 0;
        }
        return whole;
    }

private:
    // At least 1 whenever run() gets bytes, because both callers return early for a channel of
    // size 0.
    std::uint64_t columns_;
    bool wide_;
    // Column and previous sample outlive a call to run(), so a piece may end anywhere in a row and
    // the next one carries on from there.
    std::uint64_t column_ = 0;
    std::uint16_t prev_ = 0;
};

}  // namespace

std::expected<PixelBytes, std::string> inflate_channel(std::span<const std::uint8_t> body,
                                                                      std::uint16_t code, std::uint64_t columns,
                                                                      std::uint64_t rows,
                                                                      std::uint32_t bytes_per_sample,
                                                                      memory::Budget* budget) {
    const auto sized = channel_size(body, columns, rows, bytes_per_sample);
    if (!sized) return std::unexpected(sized.error());
    const std::uint64_t size = *sized;
    // An empty channel succeeds without a look at the stream.
    if (size == 0) return PixelBytes{};
    // Booked at what the stream can give at most: a stream too small to fill
    // the channel costs only what it holds.
    const std::uint64_t most = std::min(size, inflate::max_output(body.size()));
    // Charged before inflating, so a refusal comes before the output exists. On success the charge
    // stays booked; on failure the same amount is refunded.
    if (budget)
        if (auto c = budget->charge(most, fmt::format("A ZIP channel of {} × {} samples", columns, rows)); !c)
            return std::unexpected(c.error());
    auto z = inflate::inflate_at_most(body, size, inflate::Wrapper::Zlib, size);
    if (!z || z->bytes.size() < size) {
        if (budget) budget->refund(most);
        return std::unexpected(short_stream(!z && z.error() == "out of memory", z && z->complete));
    }
    PixelBytes out = std::move(z->bytes);
    if (code == 3) Prediction(columns, bytes_per_sample).run(out);
    return out;
}

// Pieces go out before the stream has been seen to its end, so when this returns an error the
// caller has already received samples and must discard them.
std::expected<void, std::string> inflate_channel_pieces(const ChannelBytes& channel,
                                                        const std::function<void(std::span<const std::uint8_t>)>& piece) {
    const ChannelBytes::Deflated& z = channel.deflated;
    const auto sized = channel_size(channel.stored, z.columns, z.rows, z.bytes_per_sample);
    if (!sized) return std::unexpected(sized.error());
    const std::uint64_t size = *sized;
    if (size == 0) return {};
    std::uint64_t made = 0;
    std::optional<Prediction> prediction;
    if (z.code == 3) prediction.emplace(z.columns, z.bytes_per_sample);
    std::vector<std::uint8_t> work;  // a piece with prediction undone, after a sample left over
    auto s = inflate::inflate_pieces(channel.stored, size, inflate::Wrapper::Zlib, [&](std::span<const std::uint8_t> p) {
        made += p.size();
        // Without prediction the bytes pass through as they come, with nothing here to align them
        // to whole samples.
        if (!prediction) {
            piece(p);
            return true;
        }
        // At most one byte, the first half of a 16-bit sample, is left in `work` from the piece
        // before. The span passed on views `work`, so it is valid only during the callback, and it
        // may be empty.
        work.insert(work.end(), p.begin(), p.end());
        const std::size_t whole = prediction->run(work);
        piece(std::span<const std::uint8_t>(work).first(whole));
        work.erase(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(whole));
        return true;
    });
    if (!s || made < size)
        return std::unexpected(short_stream(!s && s.error() == "out of memory", s && s->complete));
    return {};
}

std::expected<std::uint64_t, std::string> inflate_channels(std::span<const DeflatedChannel> channels,
                                                           memory::Budget* budget) {
    // One slot per channel lets the workers write without a lock, and makes the error reported the
    // first in channel order, not the first in time.
    std::vector<std::string> errors(channels.size());
    std::atomic<std::uint64_t> made{0};
    parallel::parallel_for_each(0, channels.size(), [&](std::size_t i) {
        ChannelBytes& c = *channels[i].channel;
        // Refers into `c`, so it must not be used once `c` is replaced below.
        const ChannelBytes::Deflated& z = c.deflated;
        auto inflated = inflate_channel(c.stored, z.code, z.columns, z.rows, z.bytes_per_sample, budget);
        if (!inflated) {
            errors[i] = fmt::format("Layer '{}': {}", channels[i].layer, inflated.error());
            return;
        }
        // Counted before the move takes the buffer away.
        made += inflated->size();
        c = ChannelBytes{.form = ChannelBytes::Form::Raw, .bytes = std::move(*inflated)};
    });
    // After an error, the channels that did inflate have already been turned into raw ones.
    for (auto& e : errors)
        if (!e.empty()) return std::unexpected(std::move(e));
    return made.load();
}

// Expects `section` to point at an 8-byte head whose second half is the layer info length. The two
// flags of the result say whether the span lies in a tagged block and whether that block is Lr32.
std::optional<LayerInfoSpan> locate_layer_info(std::span<const std::uint8_t> file, std::uint64_t section,
                                               std::uint64_t end) {
    if (end > file.size() || section + 8 > end) return std::nullopt;
    const std::uint64_t info_len = be32(file.data() + section + 4);
    // A length that runs past the section is cut at its end.
    if (info_len != 0) return LayerInfoSpan{section + 8, std::min(end, section + 8 + info_len), false, false};
    // The global mask info follows the empty layer info, then tagged blocks.
    std::uint64_t at = section + 8;
    if (at + 4 > end) return LayerInfoSpan{section + 8, end, false, false};
    at += 4 + be32(file.data() + at);
    while (at + 12 <= end) {
        const std::uint8_t* b = file.data() + at;
        // Anything but a known signature ends the search, as does a block that overruns the
        // section; the result is then the plain span at the bottom.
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
