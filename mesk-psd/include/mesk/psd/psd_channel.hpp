#pragma once
// Layer channels as a PSD file stores them, and their assembly into the
// editor's canvas-sized RGBA8 buffers.

#include <algorithm>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mesk/psd/blend_keys.hpp"
#include "mesk/support/pixel_bytes.hpp"

namespace mesk::psd {

// The low byte of the stored channel id.
enum class PsdChannelKind : std::uint8_t {
    Red = 0,
    Green = 1,
    Blue = 2,
    TransparencyMask = 255,
    UserSuppliedLayerMask = 254,
    RealUserSuppliedLayerMask = 253,
};

std::optional<PsdChannelKind> channel_kind_from_id(std::int16_t id);
std::string_view channel_kind_name(PsdChannelKind kind);

// One channel's stored samples: raw bytes, the PackBits packets of all its
// rows back to back (the row byte-count table removed), or a ZIP stream not
// yet inflated. Samples the file holds as they are stay where they lie
// (`stored`, a view into the file's bytes): a large file is not copied on the
// way to its layers. Samples made on reading (inflated ZIP data) are owned
// (`bytes`).
struct ChannelBytes {
    enum class Form : std::uint8_t { Raw, Rle, Zip };
    Form form = Form::Raw;
    PixelBytes bytes{};
    std::span<const std::uint8_t> stored{};
    // What inflating a Zip channel needs: its compression code (2, or 3 with
    // prediction) and its samples.
    struct Deflated {
        std::uint16_t code = 2;
        std::uint64_t columns = 0;
        std::uint64_t rows = 0;
        std::uint32_t bytes_per_sample = 1;
    };
    Deflated deflated{};
    // The samples, wherever they are.
    std::span<const std::uint8_t> data() const { return stored.empty() ? std::span<const std::uint8_t>(bytes) : stored; }
    bool operator==(const ChannelBytes& o) const {
        const auto a = data(), b = o.data();
        return form == o.form && std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
};

using ChannelMap = std::map<PsdChannelKind, ChannelBytes>;

struct PsdLayerError {
    enum class Kind : std::uint8_t { MissingChannel, InvalidChannel, UnknownBlendMode, InvalidCompression };
    Kind kind = Kind::MissingChannel;
    PsdChannelKind channel = PsdChannelKind::Red;
    std::int16_t channel_id = 0;
    Key4 blend_key{};
    std::uint16_t compression = 0;

    std::string message() const;
};

// One layer of the section parse, top layer first.
struct PsdLayer {
    std::string name;
    std::optional<std::uint32_t> parent_group_id;
    // bottom and right are inclusive (the stored value minus 1; a stored 0 stays 0).
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
    // False when the stored rectangle is empty (bottom <= top or right <= left).
    bool has_area = false;
    std::uint32_t psd_width = 0;
    std::uint32_t psd_height = 0;
    // 1 for 8-bit files, 2 for 16-bit files (big-endian samples).
    std::uint8_t bytes_per_sample = 1;
    bool hidden = false;
    bool clipping_base = true;
    PsdBlendMode blend_mode = PsdBlendMode::Normal;
    std::uint8_t opacity = 255;
    std::optional<std::vector<std::uint8_t>> mesk_block;
    ChannelMap channel_data;
};

// The layer's canvas-sized RGBA8 image (psd_width x psd_height x 4). Samples
// are placed in 64-bit arithmetic and clipped to the canvas; of 16-bit samples
// the high byte is kept. Without a transparency channel the layer is opaque
// inside its own rectangle and transparent elsewhere. Bands of rows are placed
// side by side. Zip channels must have been inflated (inflate_channels).
PixelBytes layer_rgba(const PsdLayer& layer);
// The same for a layer whose Zip channels are still compressed: they are
// inflated side by side, a piece at a time placed as it comes, so no channel
// is ever held whole; Zip masks are only inflated to check them. The first
// Zip channel that fails, in channel order, gives "Layer '{name}': {why}".
std::expected<PixelBytes, std::string> decode_layer_rgba(const PsdLayer& layer);

// Row-oriented PackBits: `data` is the row byte-count table followed by the
// packets; returns width x height bytes.
std::expected<PixelBytes, std::string> unpack_bits(std::span<const std::uint8_t> data,
                                                                  std::uint32_t width, std::uint32_t height);

}  // namespace mesk::psd
