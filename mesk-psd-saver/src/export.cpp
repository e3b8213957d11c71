#include "mesk/psd_saver/export.hpp"

#include <fmt/format.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "mesk/fx/impasto.hpp"
#include "mesk/psd_saver/layer_records.hpp"
#include "mesk/psd_saver/order.hpp"
#include "mesk/psd_saver/pack_bits.hpp"
#include "mesk/support/files.hpp"

namespace mesk::psd_saver {

using protocol::Layer;

void write_image_resource(Bytes& out, std::uint16_t id, std::span<const std::uint8_t> data) {
    put_chars(out, "8BIM");
    put_u16(out, id);
    put_u16(out, 0);  // empty name and its pad byte
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    put_bytes(out, data);
    if (data.size() % 2 != 0) put_u8(out, 0);
}

Bytes default_image_resources() {
    Bytes out;
    const auto block = [&](std::uint16_t id, std::initializer_list<std::uint8_t> data) {
        write_image_resource(out, id, std::span<const std::uint8_t>(data.begin(), data.size()));
    };
    block(1005, {0x00, 0x48, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x48, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02});
    block(1032, {0, 0, 0, 1, 0, 0, 0x02, 0x40, 0, 0, 0x02, 0x40, 0, 0, 0, 0});
    block(1037, {0, 0, 0, 0x1E});
    block(1044, {0, 0, 0, 2});
    block(1049, {0, 0, 0, 0x1E});
    block(1077, {0, 0, 0, 1});
    block(1069, {0, 1, 0, 0, 0, 1});
    return out;
}

namespace {

// The version information resource of a kept source tells readers whether
// the merged image is real; ours always is, so the flag is set.
void mark_merged_data_real(Bytes& resources) {
    std::size_t at = 0;
    while (at + 12 <= resources.size() && std::memcmp(resources.data() + at, "8BIM", 4) == 0) {
        const std::uint16_t id = static_cast<std::uint16_t>(resources[at + 4] << 8 | resources[at + 5]);
        const std::size_t name = resources[at + 6];
        const std::size_t size_at = at + 6 + name + 1 + (name % 2 == 0 ? 1 : 0);
        if (size_at + 4 > resources.size()) return;
        const std::size_t size = static_cast<std::size_t>(resources[size_at]) << 24 | resources[size_at + 1] << 16 |
                                 resources[size_at + 2] << 8 | resources[size_at + 3];
        const std::size_t data = size_at + 4;
        if (data + size > resources.size()) return;
        if (id == 1057 && size >= 5) resources[data + 4] = 1;
        at = data + size + (size % 2);
    }
}

bool has_transparency(std::span<const std::uint8_t> composite, std::uint64_t pixels) {
    for (std::uint64_t i = 0; i < pixels; ++i) {
        const std::uint64_t a = i * 4 + 3;
        if (a >= composite.size() || composite[a] != 255) return true;
    }
    return false;
}

}  // namespace

std::expected<Bytes, std::string> build_psd(std::span<const Layer> layers, std::uint32_t canvas_width,
                                            std::uint32_t canvas_height, std::span<const std::uint8_t> composite,
                                            document::ColorMode /*color_mode*/) {
    // Width and height must fit the format's limit; beyond it the 16-bit row
    // byte counts could overflow and readers refuse the file anyway.
    if (canvas_width == 0 || canvas_height == 0 || canvas_width > kMaxPsdDimension ||
        canvas_height > kMaxPsdDimension)
        return std::unexpected(fmt::format("Cannot export a {}x{} canvas as PSD: width and height must be 1 to {} pixels",
                                           canvas_width, canvas_height, kMaxPsdDimension));

    std::vector<Layer> copies;
    copies.reserve(layers.size());
    for (const Layer& l : layers) {
        Layer copy = l.clone();
        // A mask without a rectangle covers the layer from the canvas origin.
        if (copy.mask && !copy.mask_bounds)
            copy.mask_bounds = protocol::MaskBounds{0, 0, static_cast<std::int32_t>(copy.height),
                                                    static_cast<std::int32_t>(copy.width)};
        if (copy.impasto_depth > 0.0f && copy.heightmap &&
            copy.heightmap->size() == static_cast<std::uint64_t>(copy.width) * copy.height &&
            copy.pixels.size() == static_cast<std::uint64_t>(copy.width) * copy.height * 4)
            fx::apply_impasto(copy.pixels, copy.width, copy.height, 0, 0, copy.width, copy.height, *copy.heightmap,
                              copy.impasto_depth, copy.impasto_angle, copy.impasto_altitude);
        copies.push_back(std::move(copy));
    }

    std::optional<Bytes> kept_resources;
    for (Layer& l : copies)
        if (l.psd_image_resources) {
            kept_resources = std::move(l.psd_image_resources);
            break;
        }
    Bytes resource_bytes = kept_resources ? std::move(*kept_resources) : default_image_resources();
    mark_merged_data_real(resource_bytes);
    if (resource_bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(std::string("PSD image resources exceed the format's 4 GiB section limit"));

    auto records = order_for_export(copies);
    if (!records) return std::unexpected(std::move(records.error()));
    copies.clear();
    auto layer_info = write_layer_records(*records, layers, canvas_width, canvas_height);
    if (!layer_info) return std::unexpected(std::move(layer_info.error()));
    records->clear();
    if (layer_info->size() + 8 > std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(std::string("PSD layer data exceeds the format's 4 GiB section limit"));

    Bytes out;
    out.reserve(std::max<std::size_t>(1 << 20, layer_info->size() + resource_bytes.size() + 1024));
    // Every mode is written as 8-bit RGB: pixels are RGBA8 in memory, and the
    // other header modes would need planes (grey, ink, palette) this writer
    // cannot produce faithfully.
    put_chars(out, "8BPS");
    put_u16(out, 1);
    out.insert(out.end(), 6, 0);
    // A transparent document keeps its alpha in a fourth merged plane, which a
    // negative layer count marks as the merged image's transparency.
    const bool alpha = has_transparency(composite, static_cast<std::uint64_t>(canvas_width) * canvas_height);
    const std::uint32_t planes = alpha ? 4 : 3;
    if (alpha && layer_info->size() >= 2) {
        const auto count = static_cast<std::int16_t>((*layer_info)[0] << 8 | (*layer_info)[1]);
        const auto negative = static_cast<std::uint16_t>(-static_cast<std::int32_t>(count > 0 ? count : -count));
        (*layer_info)[0] = static_cast<std::uint8_t>(negative >> 8);
        (*layer_info)[1] = static_cast<std::uint8_t>(negative);
    }
    put_u16(out, static_cast<std::uint16_t>(planes));
    put_u32(out, canvas_height);
    put_u32(out, canvas_width);
    put_u16(out, 8);
    put_u16(out, 3);
    put_u32(out, 0);  // no colour mode data

    put_u32(out, static_cast<std::uint32_t>(resource_bytes.size()));
    put_bytes(out, resource_bytes);

    put_u32(out, static_cast<std::uint32_t>(layer_info->size() + 8));
    put_u32(out, static_cast<std::uint32_t>(layer_info->size()));
    put_bytes(out, *layer_info);
    put_u32(out, 0);
    layer_info->clear();
    layer_info->shrink_to_fit();

    put_u16(out, 1);
    const std::size_t counts_at = out.size();
    out.resize(out.size() + static_cast<std::size_t>(canvas_height) * planes * 2);
    std::vector<std::uint8_t> row(canvas_width);
    std::size_t count_index = counts_at;
    for (std::uint32_t c = 0; c < planes; ++c)
        for (std::uint32_t y = 0; y < canvas_height; ++y) {
            for (std::uint32_t x = 0; x < canvas_width; ++x) {
                const std::uint64_t at = (static_cast<std::uint64_t>(y) * canvas_width + x) * 4 + c;
                row[x] = at < composite.size() ? composite[at] : 0;
            }
            const auto packed = pack_bits(row);
            out[count_index] = static_cast<std::uint8_t>(packed.size() >> 8);
            out[count_index + 1] = static_cast<std::uint8_t>(packed.size());
            count_index += 2;
            put_bytes(out, packed);
        }
    return out;
}

std::expected<void, std::string> export_psd(std::span<const Layer> layers, std::uint32_t canvas_width,
                                            std::uint32_t canvas_height, std::span<const std::uint8_t> composite,
                                            document::ColorMode color_mode, const std::filesystem::path& path) {
    // Replacing the file by rename would get past a read-only target; refuse
    // it as a direct write would.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && ::access(path.c_str(), W_OK) != 0)
        return std::unexpected(fmt::format("Cannot write {}: {}", path.string(), std::strerror(errno)));
    Bytes file;
    try {
        auto built = build_psd(layers, canvas_width, canvas_height, composite, color_mode);
        if (!built) return std::unexpected(std::move(built.error()));
        file = std::move(*built);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("Not enough memory to export the PSD file"));
    }
    return files::atomic_write_with(path, [&](std::FILE* f) -> std::expected<void, std::string> {
        if (std::fwrite(file.data(), 1, file.size(), f) != file.size())
            return std::unexpected(std::string("Could not write the PSD file"));
        return {};
    });
}

}  // namespace mesk::psd_saver
