#include "mesk/psd/psd_channel.hpp"

#include <algorithm>
#include <optional>
#include <tuple>

#include <fmt/format.h>

#include "mesk/psd/psd_reader.hpp"
#include "mesk/psd/zip_channel.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/parallel.hpp"

namespace mesk::psd {

std::optional<PsdChannelKind> channel_kind_from_id(std::int16_t id) {
    switch (id) {
        case 0: return PsdChannelKind::Red;
        case 1: return PsdChannelKind::Green;
        case 2: return PsdChannelKind::Blue;
        case -1: return PsdChannelKind::TransparencyMask;
        case -2: return PsdChannelKind::UserSuppliedLayerMask;
        case -3: return PsdChannelKind::RealUserSuppliedLayerMask;
        default: return std::nullopt;
    }
}

std::string_view channel_kind_name(PsdChannelKind kind) {
    switch (kind) {
        case PsdChannelKind::Red: return "Red";
        case PsdChannelKind::Green: return "Green";
        case PsdChannelKind::Blue: return "Blue";
        case PsdChannelKind::TransparencyMask: return "TransparencyMask";
        case PsdChannelKind::UserSuppliedLayerMask: return "UserSuppliedLayerMask";
        case PsdChannelKind::RealUserSuppliedLayerMask: return "RealUserSuppliedLayerMask";
    }
    return "Red";
}

std::string PsdLayerError::message() const {
    switch (kind) {
        case Kind::MissingChannel:
            return fmt::format("Could not combine Red, Green, Blue and Alpha.\n        This layer is missing channel: {}",
                               channel_kind_name(channel));
        case Kind::InvalidChannel:
            return fmt::format("{} is an invalid channel id, must be 0, 1, 2, -1, -2, or -3.", channel_id);
        case Kind::UnknownBlendMode:
            return fmt::format("Unknown blending mode: [\n    {},\n    {},\n    {},\n    {},\n]", blend_key[0],
                               blend_key[1], blend_key[2], blend_key[3]);
        case Kind::InvalidCompression:
            return fmt::format("{} is an invalid layer channel compression. Must be 0, 1, 2 or 3", compression);
    }
    return {};
}

namespace {

// Where a channel's samples go: its stored bytes, sample after sample, fill
// the layer's rectangle row by row from its top (rows past its bottom
// continue below it, as long as the canvas reaches); the first byte of each
// sample lands in byte `lane` of its pixel when that pixel is on the canvas.
// Bytes are counted from the start of the channel's sample stream.
class Placer {
public:
    Placer(const PsdLayer& layer, std::span<std::uint8_t> buffer, std::uint8_t lane)
        : buffer_(buffer),
          lane_(lane),
          w_(static_cast<std::int64_t>(layer.right) - layer.left + 1),
          left_(layer.left),
          top_(layer.top),
          cw_(layer.psd_width),
          ch_(layer.psd_height),
          step_(layer.bytes_per_sample == 0 ? 1 : layer.bytes_per_sample) {}

    bool usable() const {
        return w_ > 0 && lane_ < 4 && static_cast<std::uint64_t>(cw_) * ch_ * 4 <= buffer_.size();
    }
    std::uint64_t row_bytes() const { return static_cast<std::uint64_t>(w_) * step_; }

    // The stream bytes that can land on the canvas, [first, end), within
    // `limit` (the stream's length).
    std::pair<std::uint64_t, std::uint64_t> reach(std::uint64_t limit) const {
        const auto clamp = [&](__int128 rows) -> std::uint64_t {
            const __int128 bytes = std::max<__int128>(rows, 0) * row_bytes();
            return static_cast<std::uint64_t>(std::min<__int128>(bytes, limit));
        };
        return {clamp(-static_cast<__int128>(top_)), clamp(static_cast<__int128>(ch_) - top_)};
    }

    // Places n stream bytes from byte k on: `src` null means n copies of `v`.
    void put(std::uint64_t k, const std::uint8_t* src, std::uint8_t v, std::uint64_t n) const {
        const std::uint64_t rb = row_bytes();
        std::uint64_t row = k / rb, off = k % rb;
        while (n > 0) {
            const std::uint64_t take = std::min(n, rb - off);
            const std::int64_t y = top_ + static_cast<std::int64_t>(row);
            if (y >= 0 && y < ch_) {
                // Samples of this row segment whose first byte is in it, clipped to the canvas.
                const std::uint64_t s0 = (off + step_ - 1) / step_, s1 = (off + take + step_ - 1) / step_;
                const std::int64_t x0 = std::max<std::int64_t>(left_ + static_cast<std::int64_t>(s0), 0);
                const std::int64_t x1 = std::min<std::int64_t>(left_ + static_cast<std::int64_t>(s1), cw_);
                if (x0 < x1) {
                    std::uint8_t* dst = buffer_.data() + (static_cast<std::uint64_t>(y) * cw_ + x0) * 4 + lane_;
                    if (!src) {
                        for (std::int64_t x = x0; x < x1; ++x, dst += 4) *dst = v;
                    } else {
                        const std::uint8_t* s = src + (static_cast<std::uint64_t>(x0 - left_) * step_ - off);
                        for (std::int64_t x = x0; x < x1; ++x, dst += 4, s += step_) *dst = *s;
                    }
                }
            }
            if (src) src += take;
            n -= take;
            k += take;
            off = 0;
            ++row;
        }
    }

private:
    std::span<std::uint8_t> buffer_;
    std::uint8_t lane_;
    std::int64_t w_;
    std::int64_t left_;
    std::int64_t top_;
    std::int64_t cw_;
    std::int64_t ch_;
    std::uint32_t step_;
};

// Where a band of the stream starts among the PackBits packets: the packet at
// `at`, of whose output `skip` bytes fall before the band.
struct PacketAt {
    std::size_t at = 0;
    std::uint64_t skip = 0;
};

// One packet: its output length, and its bytes (literal) or value (run).
// False at the stream's end or a packet cut short, where the stream stops.
struct Packet {
    std::uint64_t out = 0;
    const std::uint8_t* literal = nullptr;
    std::uint8_t value = 0;
    std::size_t size = 1;
};
bool packet_at(std::span<const std::uint8_t> d, std::size_t r, Packet& p) {
    if (r >= d.size()) return false;
    const auto n = static_cast<std::int8_t>(d[r]);
    if (n == -128) {
        p = Packet{};
    } else if (n >= 0) {
        const std::size_t count = static_cast<std::size_t>(n) + 1;
        if (r + 1 + count > d.size()) return false;
        p = Packet{count, d.data() + r + 1, 0, count + 1};
    } else {
        if (r + 2 > d.size()) return false;
        p = Packet{static_cast<std::uint64_t>(1 - n), nullptr, d[r + 1], 2};
    }
    return true;
}

// A channel cut into bands of whole rows, each placed on its own.
class Channel {
public:
    Channel(const PsdLayer& layer, std::span<std::uint8_t> buffer, std::uint8_t lane, const ChannelBytes& channel,
            std::uint64_t band_rows)
        : placer_(layer, buffer, lane), channel_(channel), data_(channel.data()) {
        if (!placer_.usable() || channel.form == ChannelBytes::Form::Zip) return;
        // PackBits output is at most 128 bytes for every 2 stored.
        const std::uint64_t limit =
            channel.form == ChannelBytes::Form::Raw ? data_.size() : static_cast<std::uint64_t>(data_.size()) * 64;
        std::tie(first_, end_) = placer_.reach(limit);
        if (first_ >= end_) return;
        band_ = std::max<std::uint64_t>(1, band_rows) * placer_.row_bytes();
        const std::uint64_t bands = (end_ - first_ + band_ - 1) / band_;
        if (channel.form == ChannelBytes::Form::Raw) {
            bands_ = bands;
            return;
        }
        // PackBits runs across rows: one pass over the packet heads finds where each band starts.
        starts_.reserve(static_cast<std::size_t>(bands));
        std::size_t r = 0;
        std::uint64_t k = 0;
        Packet p;
        while (starts_.size() < bands && packet_at(data_, r, p)) {
            while (starts_.size() < bands && first_ + starts_.size() * band_ < k + p.out)
                starts_.push_back({r, first_ + starts_.size() * band_ - k});
            k += p.out;
            r += p.size;
        }
        bands_ = starts_.size();
    }

    std::uint64_t bands() const { return bands_; }

    void place(std::uint64_t band) const {
        const std::uint64_t from = first_ + band * band_;
        const std::uint64_t to = std::min(end_, from + band_);
        if (channel_.form == ChannelBytes::Form::Raw) {
            placer_.put(from, data_.data() + from, 0, std::min<std::uint64_t>(to, data_.size()) - from);
            return;
        }
        std::size_t r = starts_[band].at;
        std::uint64_t skip = starts_[band].skip, k = from;
        Packet p;
        while (k < to && packet_at(data_, r, p)) {
            const std::uint64_t n = std::min(p.out - skip, to - k);
            placer_.put(k, p.literal ? p.literal + skip : nullptr, p.value, n);
            k += n;
            r += p.size;
            skip = 0;
        }
    }

private:
    Placer placer_;
    const ChannelBytes& channel_;
    std::span<const std::uint8_t> data_;
    std::uint64_t first_ = 0, end_ = 0, band_ = 1, bands_ = 0;
    std::vector<PacketAt> starts_;
};

// Rows a band holds: enough work to share out, few enough bands to keep all threads busy.
constexpr std::uint64_t kBandRows = 32;

// Inflates the layer's Zip channels side by side, each a piece at a time
// placed on the lanes it fills as it comes; those that fill no lane (masks)
// are only checked. The first failure in channel order, or nothing.
std::optional<std::string> place_zip_channels(const PsdLayer& layer, std::span<std::uint8_t> out,
                                              const ChannelBytes* const (&lanes)[4]) {
    std::vector<const ChannelBytes*> zipped;
    for (const auto& [kind, c] : layer.channel_data)
        if (c.form == ChannelBytes::Form::Zip) zipped.push_back(&c);
    std::vector<std::string> errors(zipped.size());
    parallel::parallel_for_each(0, zipped.size(), [&](std::size_t i) {
        std::vector<Placer> placers;
        for (std::uint8_t lane = 0; lane < 4; ++lane)
            if (lanes[lane] == zipped[i] && Placer(layer, out, lane).usable()) placers.emplace_back(layer, out, lane);
        const ChannelBytes::Deflated& z = zipped[i]->deflated;
        std::uint64_t k = 0;
        auto done = inflate_channel_pieces(*zipped[i], [&](std::span<const std::uint8_t> piece) {
            for (const Placer& p : placers) {
                // Only the bytes that land on the canvas.
                const auto [first, end] = p.reach(z.columns * z.bytes_per_sample * z.rows);
                const std::uint64_t from = std::max(k, first), to = std::min(k + piece.size(), end);
                if (from < to) p.put(from, piece.data() + (from - k), 0, to - from);
            }
            k += piece.size();
        });
        if (!done) errors[i] = fmt::format("Layer '{}': {}", layer.name, done.error());
    });
    for (auto& e : errors)
        if (!e.empty()) return std::move(e);
    return std::nullopt;
}

PixelBytes rgba_of(const PsdLayer& layer, std::optional<std::string>* zip_error) {
    const std::uint64_t size = static_cast<std::uint64_t>(layer.psd_width) * layer.psd_height * 4;
    PixelBytes out = large_buffer::make(static_cast<std::size_t>(size), 0);
    const auto& ch = layer.channel_data;
    auto find = [&](PsdChannelKind k) -> const ChannelBytes* {
        auto it = ch.find(k);
        return it == ch.end() ? nullptr : &it->second;
    };
    const ChannelBytes* red = find(PsdChannelKind::Red);
    const ChannelBytes* green = find(PsdChannelKind::Green);
    const ChannelBytes* blue = find(PsdChannelKind::Blue);
    const ChannelBytes* alpha = find(PsdChannelKind::TransparencyMask);
    const ChannelBytes* lanes[4] = {red, green ? green : red, blue ? blue : red, alpha};
    if (zip_error) {
        *zip_error = place_zip_channels(layer, out, lanes);
        if (*zip_error) return out;
    }
    std::vector<std::optional<Channel>> channels(4);
    parallel::parallel_for_each(0, 4, [&](std::size_t lane) {
        if (lanes[lane]) channels[lane].emplace(layer, out, static_cast<std::uint8_t>(lane), *lanes[lane], kBandRows);
    });
    std::uint64_t bands = 0;
    for (const auto& c : channels)
        if (c) bands = std::max(bands, c->bands());
    // Each band places all four lanes of its rows while they are in cache.
    parallel::parallel_for(0, static_cast<std::size_t>(bands), [&](std::size_t b, std::size_t e) {
        for (std::size_t band = b; band < e; ++band)
            for (const auto& c : channels)
                if (c && band < c->bands()) c->place(band);
    });
    if (!alpha && layer.has_area) {
        // Opaque over the layer's own rectangle only.
        const std::int64_t x0 = std::max<std::int64_t>(layer.left, 0);
        const std::int64_t y0 = std::max<std::int64_t>(layer.top, 0);
        const std::int64_t x1 = std::min<std::int64_t>(static_cast<std::int64_t>(layer.right) + 1, layer.psd_width);
        const std::int64_t y1 = std::min<std::int64_t>(static_cast<std::int64_t>(layer.bottom) + 1, layer.psd_height);
        if (y0 < y1 && x0 < x1)
            parallel::parallel_for(static_cast<std::size_t>(y0), static_cast<std::size_t>(y1), [&](std::size_t b, std::size_t e) {
                for (std::size_t y = b; y < e; ++y)
                    for (std::int64_t x = x0; x < x1; ++x)
                        out[static_cast<std::size_t>((static_cast<std::uint64_t>(y) * layer.psd_width + x) * 4 + 3)] = 255;
            }, 16);
    }
    return out;
}

}  // namespace

PixelBytes layer_rgba(const PsdLayer& layer) { return rgba_of(layer, nullptr); }

std::expected<PixelBytes, std::string> decode_layer_rgba(const PsdLayer& layer) {
    std::optional<std::string> error;
    PixelBytes out = rgba_of(layer, &error);
    if (error) {
        large_buffer::give_back(std::move(out));
        return std::unexpected(std::move(*error));
    }
    return out;
}

std::expected<PixelBytes, std::string> unpack_bits(std::span<const std::uint8_t> data,
                                                                  std::uint32_t width, std::uint32_t height) {
    const std::uint64_t size = static_cast<std::uint64_t>(width) * height;
    if (size == 0) return PixelBytes{};
    PsdReader reader(data);
    std::vector<std::uint16_t> counts;
    counts.reserve(std::min<std::uint64_t>(height, data.size() / 2));
    for (std::uint32_t row = 0; row < height; ++row) {
        auto c = reader.read_u16();
        if (!c) return std::unexpected(c.error());
        // Two bytes unpack to at most 128: a row too short to fill its width
        // is damaged, and refusing it before the buffer is made keeps the
        // buffer within 64 times the data actually there.
        if (std::uint64_t{*c} * 64 < width)
            return std::unexpected(fmt::format("PackBits: Row {} holds {} bytes, too few for {} pixels", row, *c, width));
        counts.push_back(*c);
    }
    // Callers bound the rectangle by their memory budget; this guards the rest.
    if (size > (1ULL << 32)) return std::unexpected(std::string("PackBits: Output too large"));
    PixelBytes out(static_cast<std::size_t>(size), 0);
    std::uint64_t pos = 2ULL * height;
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::uint64_t c = counts[row];
        if (pos + c > data.size()) return std::unexpected(std::string("PackBits: Row length exceeds source"));
        std::uint8_t* dst = out.data() + static_cast<std::uint64_t>(row) * width;
        const std::uint8_t* src = data.data() + pos;
        std::uint64_t i = 0, col = 0;
        while (i < c && col < width) {
            const std::uint8_t h = src[i];
            if (h < 128) {
                const std::uint64_t n = h + 1ULL;
                if (i + 1 + n > c || col + n > width)
                    return std::unexpected(std::string("PackBits: Out of bounds literal copy"));
                std::copy_n(src + i + 1, n, dst + col);
                col += n;
                i += n + 1;
            } else if (h == 128) {
                ++i;
            } else {
                const std::uint64_t n = 257ULL - h;
                if (i + 2 > c || col + n > width)
                    return std::unexpected(std::string("PackBits: Out of bounds repeat copy"));
                std::fill_n(dst + col, n, src[i + 1]);
                col += n;
                i += 2;
            }
        }
        pos += c;
    }
    return out;
}

}  // namespace mesk::psd
