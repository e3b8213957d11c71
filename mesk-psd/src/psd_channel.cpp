#include "mesk/psd/psd_channel.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "mesk/psd/psd_reader.hpp"
#include "mesk/support/large_buffer.hpp"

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

// Places samples in stored order at the layer's rectangle, dropping every
// sample that falls outside the canvas. Rows past the layer's bottom continue
// below it, as long as the canvas reaches.
class Placer {
public:
    Placer(const PsdLayer& layer, std::span<std::uint8_t> buffer, std::uint8_t lane)
        : buffer_(buffer),
          lane_(lane),
          w_(static_cast<std::int64_t>(layer.right) - layer.left + 1),
          left_(layer.left),
          y_(layer.top),
          cw_(layer.psd_width),
          ch_(layer.psd_height),
          step_(layer.bytes_per_sample == 0 ? 1 : layer.bytes_per_sample) {}

    bool usable() const {
        return w_ > 0 && static_cast<std::uint64_t>(cw_) * ch_ * 4 <= buffer_.size();
    }

    // False once no later sample can land on the canvas.
    bool put(std::uint8_t v) {
        if (sub_ == 0) {
            const std::int64_t x = left_ + col_;
            if (y_ >= 0 && y_ < ch_ && x >= 0 && x < cw_) {
                buffer_[static_cast<std::size_t>((static_cast<std::uint64_t>(y_) * cw_ + x) * 4 + lane_)] = v;
            }
        }
        if (++sub_ < step_) return true;
        sub_ = 0;
        if (++col_ == w_) {
            col_ = 0;
            ++y_;
        }
        return y_ < ch_;
    }

    // n samples at once, a row segment at a time (one byte per sample);
    // `src` null means n copies of `v`. False once no later sample can land.
    bool put_run(const std::uint8_t* src, std::uint8_t v, std::uint64_t n) {
        if (step_ != 1) {
            for (std::uint64_t i = 0; i < n; ++i)
                if (!put(src ? src[i] : v)) return false;
            return true;
        }
        while (n > 0) {
            const std::uint64_t take = std::min<std::uint64_t>(n, static_cast<std::uint64_t>(w_ - col_));
            if (y_ >= 0 && y_ < ch_) {
                // Canvas columns of this segment, clipped.
                const std::int64_t x_first = left_ + col_;
                const std::int64_t x0 = std::max<std::int64_t>(x_first, 0);
                const std::int64_t x1 = std::min<std::int64_t>(x_first + static_cast<std::int64_t>(take), cw_);
                if (x0 < x1) {
                    std::uint8_t* dst = buffer_.data() + (static_cast<std::uint64_t>(y_) * cw_ + x0) * 4 + lane_;
                    const std::uint8_t* s = src ? src + (x0 - x_first) : nullptr;
                    for (std::int64_t x = x0; x < x1; ++x, dst += 4) *dst = s ? *s++ : v;
                }
            }
            if (src) src += take;
            n -= take;
            col_ += static_cast<std::int64_t>(take);
            if (col_ == w_) {
                col_ = 0;
                ++y_;
                if (y_ >= ch_) return false;
            }
        }
        return true;
    }

private:
    std::span<std::uint8_t> buffer_;
    std::uint8_t lane_;
    std::int64_t w_;
    std::int64_t left_;
    std::int64_t y_;
    std::int64_t col_ = 0;
    std::int64_t cw_;
    std::int64_t ch_;
    std::uint32_t step_;
    std::uint32_t sub_ = 0;
};

}  // namespace

void insert_channel_bytes(const PsdLayer& layer, std::span<std::uint8_t> buffer, std::uint8_t lane,
                          const ChannelBytes& channel) {
    Placer placer(layer, buffer, lane);
    if (!placer.usable() || lane > 3) return;
    const auto d = channel.data();
    if (channel.form == ChannelBytes::Form::Raw) {
        placer.put_run(d.data(), 0, d.size());
        return;
    }
    // PackBits over the whole stream; row boundaries play no part.
    std::size_t r = 0;
    while (r < d.size()) {
        const auto n = static_cast<std::int8_t>(d[r]);
        if (n == -128) {
            ++r;
        } else if (n >= 0) {
            const std::size_t count = static_cast<std::size_t>(n) + 1;
            if (r + 1 + count > d.size()) return;
            if (!placer.put_run(d.data() + r + 1, 0, count)) return;
            r += count + 1;
        } else {
            if (r + 2 > d.size()) return;
            if (!placer.put_run(nullptr, d[r + 1], static_cast<std::uint64_t>(1 - n))) return;
            r += 2;
        }
    }
}

std::vector<std::uint8_t> layer_rgba(const PsdLayer& layer) {
    const std::uint64_t size = static_cast<std::uint64_t>(layer.psd_width) * layer.psd_height * 4;
    std::vector<std::uint8_t> out = large_buffer::make(static_cast<std::size_t>(size), 0);
    const auto& ch = layer.channel_data;
    auto find = [&](PsdChannelKind k) -> const ChannelBytes* {
        auto it = ch.find(k);
        return it == ch.end() ? nullptr : &it->second;
    };
    const ChannelBytes* red = find(PsdChannelKind::Red);
    const ChannelBytes* green = find(PsdChannelKind::Green);
    const ChannelBytes* blue = find(PsdChannelKind::Blue);
    const ChannelBytes* alpha = find(PsdChannelKind::TransparencyMask);
    if (red) insert_channel_bytes(layer, out, 0, *red);
    if (green || red) insert_channel_bytes(layer, out, 1, green ? *green : *red);
    if (blue || red) insert_channel_bytes(layer, out, 2, blue ? *blue : *red);
    if (alpha) {
        insert_channel_bytes(layer, out, 3, *alpha);
    } else if (layer.has_area) {
        // Opaque over the layer's own rectangle only.
        const std::int64_t x0 = std::max<std::int64_t>(layer.left, 0);
        const std::int64_t y0 = std::max<std::int64_t>(layer.top, 0);
        const std::int64_t x1 = std::min<std::int64_t>(static_cast<std::int64_t>(layer.right) + 1, layer.psd_width);
        const std::int64_t y1 = std::min<std::int64_t>(static_cast<std::int64_t>(layer.bottom) + 1, layer.psd_height);
        for (std::int64_t y = y0; y < y1; ++y)
            for (std::int64_t x = x0; x < x1; ++x)
                out[static_cast<std::size_t>((static_cast<std::uint64_t>(y) * layer.psd_width + x) * 4 + 3)] = 255;
    }
    return out;
}

std::expected<std::vector<std::uint8_t>, std::string> unpack_bits(std::span<const std::uint8_t> data,
                                                                  std::uint32_t width, std::uint32_t height) {
    const std::uint64_t size = static_cast<std::uint64_t>(width) * height;
    if (size == 0) return std::vector<std::uint8_t>{};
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
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size), 0);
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
