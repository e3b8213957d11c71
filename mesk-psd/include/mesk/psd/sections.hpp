#pragma once
// The PSD container parser: header checks, the layer records with their
// channel data, the group tree, the composite image check and the image
// resources walk.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mesk/fx/descriptor.hpp"
#include "mesk/psd/psd_channel.hpp"
#include "mesk/psd/psd_reader.hpp"
#include "mesk/support/memory.hpp"

namespace mesk::psd {

struct PsdGroup {
    std::uint32_t id = 0;
    std::string name;
    std::optional<std::uint32_t> parent_group_id;
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
    std::uint32_t psd_width = 0;
    std::uint32_t psd_height = 0;
    bool hidden = false;
    bool clipping_base = true;
    PsdBlendMode blend_mode = PsdBlendMode::Normal;
    std::uint8_t opacity = 255;
    std::uint64_t first_layer = 0;
    std::uint64_t end_layer = 0;
};

// The decoded slices resource (id 1050); the import keeps it unused.
struct SlicesResource {
    std::string name;
    std::vector<std::optional<fx::ActionDescriptor>> descriptors;
};

struct PsdImageData {
    enum class Compression : std::uint8_t { Raw, Rle };
    Compression compression = Compression::Raw;
    std::optional<ChannelBytes> red, green, blue, alpha;
};

struct PsdSections {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t channel_count = 0;
    std::uint8_t depth = 0;
    std::uint8_t color_mode = 0;
    std::vector<PsdLayer> layers;  // top layer first, dividers left out
    std::map<std::uint32_t, PsdGroup> groups;
    std::vector<std::uint32_t> group_order;  // in the order the groups close, top-down
    std::vector<SlicesResource> slices;
    // An Indexed file's colours: 256 reds, then 256 greens, then 256 blues;
    // empty in every other mode or when the file holds fewer.
    std::vector<std::uint8_t> palette;
    std::optional<std::uint16_t> transparent_index;  // of an Indexed file, from its resources
    PsdImageData image_data;
    std::uint64_t inflated_bytes = 0;  // of ZIP channels, booked in the budget given
};

struct PsdHeaderError {
    enum class Kind : std::uint8_t {
        TooShort, InvalidFileSignature, InvalidVersion, NonZeroReserved, InvalidChannelCount, InvalidWidth,
        InvalidHeight, InvalidDepth, InvalidColorMode,
    };
    Kind kind = Kind::TooShort;
    std::uint64_t value = 0;
    std::string message() const;
};

struct PsdError {
    // Unsupported: a well-formed file of a colour mode or depth the importer
    // cannot convert; its text is shown as it stands.
    enum class Kind : std::uint8_t { Header, LayerParse, DataSection, Resource, Unsupported };
    Kind kind = Kind::Header;
    std::string inner;  // the cause's text
    std::string message() const;
};

// Depth and data-section texts shared with the driver.
std::string unsupported_depth_text();

// Why a file of this header colour mode and depth cannot be imported, naming
// them; nothing for the kinds the importer converts (RGB, Grayscale and
// Duotone at 8 or 16 bits; Indexed files hold no layers to convert).
std::optional<std::string> unsupported_kind_text(std::uint8_t color_mode, std::uint8_t depth);

// Whether the layers' ZIP channels are inflated by the parse (side by side)
// or left for the caller (inflate_channels), e.g. one layer at a time.
enum class ZipChannels : std::uint8_t { Inflate, Leave };

// With a budget, the channels that ZIP data inflates are booked there; their
// bytes are counted in `inflated_bytes`. Raw and PackBits channels (of the
// layers and of the image data) and ZIP channels left compressed view `file`,
// which must outlive the result.
std::expected<PsdSections, PsdError> parse_psd_sections(std::span<const std::uint8_t> file,
                                                        memory::Budget* budget = nullptr,
                                                        ZipChannels zip = ZipChannels::Inflate);

// A u32 count of UTF-16 units, then the units; skips to a multiple of `step`.
std::expected<std::string, std::string> read_unicode_string(PsdReader& reader, std::uint32_t step);

}  // namespace mesk::psd
