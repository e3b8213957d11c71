#include "mesk/psd_saver/export.hpp"

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>

#include "mesk/fx/effects_descriptor.hpp"
#include "mesk/fx/impasto.hpp"
#include "mesk/fx/patterns.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/psd_saver/layer_records.hpp"
#include "mesk/psd_saver/order.hpp"
#include "mesk/psd_saver/pack_bits.hpp"
#include "mesk/support/files.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/progress.hpp"

namespace mesk::psd_saver {

using fx::carried_patterns;
using fx::name_grey_pattern;
using fx::names_missing_pattern;

namespace {
// The share of an export's progress that packing the layers takes; writing
// the file takes the rest.
constexpr double kPackingShare = 0.8;
}  // namespace

using protocol::Layer;

void write_image_resource(Bytes& out, std::uint16_t id, std::span<const std::uint8_t> data) {
    put_chars(out, "8BIM");
    put_u16(out, id);
    put_u16(out, 0);  // empty name and its pad byte
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    put_bytes(out, data);
    if (data.size() % 2 != 0) put_u8(out, 0);
}

namespace {

// The resolution resource: horizontal and vertical pixels per inch as 16.16
// fixed point, each followed by its display unit (inches) and the unit of
// width and height (centimetres).
std::uint32_t fixed_ppi(float resolution_ppi) {
    const double ppi = std::isfinite(resolution_ppi) ? std::clamp<double>(resolution_ppi, 1.0, 65535.0) : 72.0;
    return static_cast<std::uint32_t>(std::lround(ppi * 65536.0));
}

Bytes resolution_resource(float resolution_ppi) {
    const std::uint32_t fixed = fixed_ppi(resolution_ppi);
    Bytes out;
    for (int axis = 0; axis < 2; ++axis) {
        put_u32(out, fixed);
        put_u16(out, 1);
        put_u16(out, 2);
    }
    return out;
}

// Calls visit(id, data offset, data size) for each well-formed resource block.
template <typename F>
void each_resource(const Bytes& resources, F&& visit) {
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
        visit(id, data, size);
        at = data + size + (size % 2);
    }
}

// The version information resource of a kept source tells readers whether
// the merged image is real; ours always is, so the flag is set.
void mark_merged_data_real(Bytes& resources) {
    each_resource(resources, [&](std::uint16_t id, std::size_t data, std::size_t size) {
        if (id == 1057 && size >= 5) resources[data + 4] = 1;
    });
}

// Kept resources carry the source file's resolution. When the document's
// differs from what they say (Image Size may have changed it), the
// document's replaces it; otherwise they stay byte for byte. A missing or
// unusable value says 72 ppi, as the reader takes it.
void set_resolution(Bytes& resources, float resolution_ppi) {
    const Bytes block = resolution_resource(resolution_ppi);
    std::optional<std::size_t> at;
    std::uint32_t stored = 0;
    each_resource(resources, [&](std::uint16_t id, std::size_t data, std::size_t size) {
        if (id != 1005 || size < block.size() || at) return;
        at = data;
        stored = static_cast<std::uint32_t>(resources[data]) << 24 | static_cast<std::uint32_t>(resources[data + 1]) << 16 |
                 static_cast<std::uint32_t>(resources[data + 2]) << 8 | resources[data + 3];
    });
    const std::uint32_t said = at && stored >= 65536 ? stored : fixed_ppi(72.0f);
    if (said == fixed_ppi(resolution_ppi)) return;
    if (at) std::copy(block.begin(), block.end(), resources.begin() + static_cast<std::ptrdiff_t>(*at));
    else write_image_resource(resources, 1005, block);
}

}  // namespace

Bytes default_image_resources(float resolution_ppi) {
    Bytes out;
    const auto block = [&](std::uint16_t id, std::initializer_list<std::uint8_t> data) {
        write_image_resource(out, id, std::span<const std::uint8_t>(data.begin(), data.size()));
    };
    write_image_resource(out, 1005, resolution_resource(resolution_ppi));
    block(1032, {0, 0, 0, 1, 0, 0, 0x02, 0x40, 0, 0, 0x02, 0x40, 0, 0, 0, 0});
    block(1037, {0, 0, 0, 0x1E});
    block(1044, {0, 0, 0, 2});
    block(1049, {0, 0, 0, 0x1E});
    block(1077, {0, 0, 0, 1});
    block(1069, {0, 1, 0, 0, 0, 1});
    return out;
}

namespace {

bool has_transparency(std::span<const std::uint8_t> composite, std::uint64_t pixels) {
    for (std::uint64_t i = 0; i < pixels; ++i) {
        const std::uint64_t a = i * 4 + 3;
        if (a >= composite.size() || composite[a] != 255) return true;
    }
    return false;
}

// A whole file in its parts, so that it is sized once and each part copied
// once: the header, resources and section lengths, the layer info, then the
// global mask length, the merged image's compression, its row counts plane
// by plane and its packed rows plane by plane.
struct PsdParts {
    Bytes head;
    LayerInfo info;
    Bytes merged_head;
    std::vector<RlePlane> merged;

    std::uint64_t size() const {
        std::uint64_t n = head.size() + info.size() + merged_head.size();
        for (const auto& p : merged) n += p.size();
        return n;
    }
    // Calls put(bytes) for every part in file order.
    template <typename F>
    bool each(F&& put) const {
        if (!put(std::span<const std::uint8_t>(head)) || !put(std::span<const std::uint8_t>(info.records))) return false;
        static constexpr std::uint8_t kRle[2] = {0, 1};
        for (const auto& c : info.channels)
            if (!put(std::span<const std::uint8_t>(kRle)) || !c.each(put)) return false;
        static constexpr std::uint8_t kPad[1] = {0};
        if (info.pad && !put(std::span<const std::uint8_t>(kPad))) return false;
        if (!put(std::span<const std::uint8_t>(merged_head))) return false;
        for (const auto& p : merged)
            if (!put(std::span<const std::uint8_t>(p.counts))) return false;
        for (const auto& p : merged)
            if (!p.each_row_block(put)) return false;
        return true;
    }
};

std::expected<PsdParts, std::string> build_parts(std::span<const Layer> layers, std::uint32_t canvas_width,
                                                 std::uint32_t canvas_height, std::span<const std::uint8_t> composite,
                                                 std::span<const protocol::Pattern> patterns, float resolution_ppi,
                                                 std::span<const protocol::TextMetrics> text_metrics) {
    // Width and height must fit the format's limit; beyond it the 16-bit row
    // byte counts could overflow and readers refuse the file anyway.
    if (canvas_width == 0 || canvas_height == 0 || canvas_width > kMaxPsdDimension ||
        canvas_height > kMaxPsdDimension)
        return std::unexpected(fmt::format("Cannot export a {}x{} canvas as PSD: width and height must be 1 to {} pixels",
                                           canvas_width, canvas_height, kMaxPsdDimension));

    // Layers are read where they are; only those the file needs changed get a
    // copy: a mask without a rectangle (it covers the layer from the canvas
    // origin) and impasto baked into the pixels.
    std::deque<Layer> changed;
    std::vector<const Layer*> sources;
    sources.reserve(layers.size());
    bool grey_used = false;
    for (const Layer& l : layers) {
        const bool bounds = l.mask && !l.mask_bounds;
        const bool impasto = l.impasto_depth > 0.0f && l.heightmap &&
                             l.heightmap->size() == static_cast<std::uint64_t>(l.width) * l.height &&
                             l.pixels.size() == static_cast<std::uint64_t>(l.width) * l.height * 4;
        const bool grey = names_missing_pattern(l, patterns);
        if (!bounds && !impasto && !grey) {
            sources.push_back(&l);
            continue;
        }
        Layer& copy = changed.emplace_back(l.clone());
        if (grey) {
            grey_used = true;
            name_grey_pattern(copy, patterns);
        }
        if (bounds)
            copy.mask_bounds = protocol::MaskBounds{0, 0, static_cast<std::int32_t>(copy.height),
                                                    static_cast<std::int32_t>(copy.width)};
        if (impasto)
            fx::apply_impasto(copy.pixels, copy.width, copy.height, 0, 0, copy.width, copy.height, *copy.heightmap,
                              copy.impasto_depth, copy.impasto_angle, copy.impasto_altitude);
        sources.push_back(&copy);
    }

    const Bytes* kept_resources = nullptr;
    for (const Layer& l : layers)
        if (l.psd_image_resources) {
            kept_resources = &*l.psd_image_resources;
            break;
        }
    Bytes resource_bytes = kept_resources ? *kept_resources : default_image_resources(resolution_ppi);
    mark_merged_data_real(resource_bytes);
    if (kept_resources) set_resolution(resource_bytes, resolution_ppi);
    if (resource_bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(std::string("PSD image resources exceed the format's 4 GiB section limit"));

    auto records = order_records(sources);
    if (!records) return std::unexpected(std::move(records.error()));
    auto layer_info = write_layer_info(*records, layers, canvas_width, canvas_height, text_metrics);
    if (!layer_info) return std::unexpected(std::move(layer_info.error()));
    if (layer_info->size() + 8 > std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(std::string("PSD layer data exceeds the format's 4 GiB section limit"));

    // The document's pattern block, after the global mask info.
    Bytes pattern_block;
    if (const Bytes list = fx::write_pattern_list(carried_patterns(patterns, grey_used)); !list.empty()) {
        put_chars(pattern_block, "8BIM");
        put_chars(pattern_block, "Patt");
        put_u32(pattern_block, static_cast<std::uint32_t>(list.size()));
        put_bytes(pattern_block, list);
    }

    PsdParts parts;
    Bytes& out = parts.head;
    out.reserve(resource_bytes.size() + 64);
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
    Bytes& info_head = layer_info->records;
    if (alpha && layer_info->size() >= 2) {
        const auto count = static_cast<std::int16_t>(info_head[0] << 8 | info_head[1]);
        const auto negative = static_cast<std::uint16_t>(-static_cast<std::int32_t>(count > 0 ? count : -count));
        info_head[0] = static_cast<std::uint8_t>(negative >> 8);
        info_head[1] = static_cast<std::uint8_t>(negative);
    }
    put_u16(out, static_cast<std::uint16_t>(planes));
    put_u32(out, canvas_height);
    put_u32(out, canvas_width);
    put_u16(out, 8);
    put_u16(out, 3);
    put_u32(out, 0);  // no colour mode data

    put_u32(out, static_cast<std::uint32_t>(resource_bytes.size()));
    put_bytes(out, resource_bytes);

    put_u32(out, static_cast<std::uint32_t>(layer_info->size() + 8 + pattern_block.size()));
    put_u32(out, static_cast<std::uint32_t>(layer_info->size()));
    parts.info = std::move(*layer_info);
    put_u32(parts.merged_head, 0);
    put_bytes(parts.merged_head, pattern_block);
    put_u16(parts.merged_head, 1);

    // The merged image: its planes packed side by side.
    parts.merged.resize(planes);
    parallel::parallel_for_each(0, planes, [&](std::size_t c) {
        const std::uint64_t whole_pixels = composite.size() / 4;
        parts.merged[c] = encode_rle_rows(canvas_width, canvas_height, [&](std::uint32_t y, std::uint8_t* row) {
            // Pixels past the end of a short composite are transparent black.
            const std::uint64_t start = static_cast<std::uint64_t>(y) * canvas_width;
            const std::uint32_t held = start >= whole_pixels ? 0
                                       : static_cast<std::uint32_t>(std::min<std::uint64_t>(canvas_width, whole_pixels - start));
            if (held != 0) {
                const std::uint8_t* src = composite.data() + start * 4 + c;
                for (std::uint32_t x = 0; x < held; ++x) row[x] = src[std::size_t{x} * 4];
            }
            std::fill(row + held, row + canvas_width, std::uint8_t{0});
        });
    });
    return parts;
}

}  // namespace

std::expected<PixelBytes, std::string> build_psd(std::span<const Layer> layers, std::uint32_t canvas_width,
                                                 std::uint32_t canvas_height, std::span<const std::uint8_t> composite,
                                                 document::ColorMode /*color_mode*/,
                                                 std::span<const protocol::Pattern> patterns, float resolution_ppi,
                                                 std::span<const protocol::TextMetrics> text_metrics) {
    auto parts = build_parts(layers, canvas_width, canvas_height, composite, patterns, resolution_ppi, text_metrics);
    if (!parts) return std::unexpected(std::move(parts.error()));
    PixelBytes out = large_buffer::make_for_overwrite(static_cast<std::size_t>(parts->size()));
    std::size_t at = 0;
    parts->each([&](std::span<const std::uint8_t> b) {
        large_buffer::copy(out.data() + at, b.data(), b.size());
        at += b.size();
        return true;
    });
    return out;
}

std::expected<void, std::string> export_psd(std::span<const Layer> layers, std::uint32_t canvas_width,
                                            std::uint32_t canvas_height, std::span<const std::uint8_t> composite,
                                            document::ColorMode color_mode, const std::filesystem::path& path,
                                            std::span<const protocol::Pattern> patterns, float resolution_ppi,
                                            std::span<const protocol::TextMetrics> text_metrics) {
    (void)color_mode;
    // Replacing the file by rename would get past a read-only target; refuse
    // it as a direct write would.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && ::access(path.c_str(), W_OK) != 0)
        return std::unexpected(fmt::format("Cannot write {}: {}", path.string(), std::strerror(errno)));
    std::optional<PsdParts> parts;
    try {
        // Packing the layers takes most of an export, writing the rest.
        const progress::Stage packing(0.0, kPackingShare);
        auto built =
            build_parts(layers, canvas_width, canvas_height, composite, patterns, resolution_ppi, text_metrics);
        if (!built) return std::unexpected(std::move(built.error()));
        parts = std::move(*built);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("Not enough memory to export the PSD file"));
    }
    if (progress::stop_requested()) return std::unexpected(std::string(progress::kStoppedText));
    const progress::Handle watch = progress::here().part(kPackingShare, 1.0);
    const std::uint64_t total = parts->size();
    // The parts go to the file as they are, without joining them first.
    return files::atomic_write_with(path, [&](std::FILE* f) -> std::expected<void, std::string> {
        std::uint64_t written = 0;
        bool stopped = false;
        const bool ok = parts->each([&](std::span<const std::uint8_t> b) {
            if (watch.stop_requested()) {
                stopped = true;
                return false;
            }
            if (!b.empty() && std::fwrite(b.data(), 1, b.size(), f) != b.size()) return false;
            written += b.size();
            watch.report(written, total);
            return true;
        });
        if (stopped) return std::unexpected(std::string(progress::kStoppedText));
        if (!ok) return std::unexpected(fmt::format("Could not write the PSD file: {}", std::strerror(errno)));
        return {};
    });
}

}  // namespace mesk::psd_saver
