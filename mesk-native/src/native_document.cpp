#include "mesk/native/native_document.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

#include "container.hpp"
#include "mesk/native/header.hpp"
#include "mesk/support/files.hpp"
#include "mesk/support/inflate.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/memory.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/progress.hpp"

namespace mesk::native {

namespace p = mesk::protocol;

namespace {

constexpr std::string_view kTarget = "mesk_native";
constexpr std::string_view kShortRead = "failed to fill whole buffer";

// Decodes at most `limit` bytes; the buffer grows with the data, so a short
// stream never costs the size its layer declares.
std::expected<inflate::Inflated, std::string> inflate_limited(std::span<const std::uint8_t> in, std::uint64_t limit,
                                                              std::uint64_t expected) {
    auto z = inflate::inflate_at_most(in, limit, inflate::Wrapper::Zlib, expected);
    if (!z) return std::unexpected(fmt::format("MESK pixel decompression failed: {}", z.error()));
    return z;
}

// ---------------------------------------------------------------------------
// Reading

bool in_area(std::uint64_t offset, std::uint64_t len, std::uint64_t area) {
    std::uint64_t end = 0;
    return !__builtin_add_overflow(offset, len, &end) && end <= area;
}

class Loader {
public:
    Loader(std::span<const std::uint8_t> area, bool compressed, const NativeLoadLimits& limits)
        : area_(area), compressed_(compressed), limits_(limits), budget_(limits.max_total_bytes) {}

    // Checks every layer's pixel buffer size (always width x height x 4
    // bytes). What a layer holds is booked as its data is read (pixels).
    std::expected<std::vector<std::uint64_t>, std::string> reserve_pixels(const std::vector<MeskLayerMeta>& layers) {
        std::vector<std::uint64_t> sizes;
        sizes.reserve(layers.size());
        for (const auto& m : layers) {
            const auto size = checked_buffer_size(m.width, m.height, 4, limits_.max_buffer_bytes);
            if (!size)
                return std::unexpected(fmt::format("Layer '{}' is too large to open ({} x {} pixels)", m.name, m.width, m.height));
            sizes.push_back(*size);
        }
        return sizes;
    }

    // The pixel buffer of a reserved size, made from the layer's data as it
    // decodes. Every layer the editor writes stores all of its pixels, so a
    // layer whose data is absent or shorter than its size is damaged: padding
    // it would let a few bytes claim gigabytes. The buffer takes pages only
    // where the data holds a non-zero byte, and those are booked before they
    // are written: past the budget the layer is refused with its size. Safe
    // to call for several layers at once: it only reads the area, and the
    // budget is shared.
    std::expected<PixelBytes, std::string> pixels(const MeskLayerMeta& m, std::uint64_t expected) {
        if (expected == 0) return PixelBytes{};
        if (m.pixel_len == 0)
            return std::unexpected(fmt::format("Layer '{}' has no pixel data for its {} × {} pixels", m.name, m.width, m.height));
        if (!in_area(m.pixel_offset, m.pixel_len, area_.size())) return cut_short("pixels", m);
        const auto src = area_.subspan(static_cast<std::size_t>(m.pixel_offset), static_cast<std::size_t>(m.pixel_len));
        PixelBytes out;
        bool longer = false;
        if (compressed_) {
            // Inflated a piece at a time onto zeros: the pages of the layer
            // where the data holds nothing are never written, so an empty
            // layer costs nothing.
            // The pieces are gathered into stretches that end on the layer's
            // 2 MiB boundaries, so that a drawn stretch is written as one
            // huge page and an empty one not at all.
            out = large_buffer::make(static_cast<std::size_t>(expected), 0);
            std::size_t at = 0;
            std::vector<std::uint8_t> stretch;
            const auto flush = [&] {
                pixel_pages::copy_into_zeroed(out.data() + at, stretch.data(), stretch.size());
                at += stretch.size();
                stretch.clear();
            };
            std::optional<std::string> refused;
            auto z = inflate::inflate_pieces(
                src, expected, inflate::Wrapper::Zlib, [&](std::span<const std::uint8_t> piece) {
                    if (auto c = book(m, pixel_pages::used_bytes(piece.data(), piece.size())); !c) {
                        refused = std::move(c.error());
                        return false;
                    }
                    constexpr std::uintptr_t kStretch = std::uintptr_t{2} << 20;
                    while (!piece.empty()) {
                        const auto end = reinterpret_cast<std::uintptr_t>(out.data() + at + stretch.size());
                        const std::size_t room = kStretch - end % kStretch;
                        const std::size_t take = std::min(room, piece.size());
                        stretch.insert(stretch.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(take));
                        piece = piece.subspan(take);
                        if (take == room) flush();
                    }
                    return true;
                });
            flush();
            if (refused) return std::unexpected(std::move(*refused));
            if (!z) return std::unexpected(fmt::format("MESK pixel decompression failed: {}", z.error()));
            if (!z->complete && !z->more && at < expected) return cut_short("pixels", m);
            out.resize(at);
            longer = z->more;
        } else {
            const auto n = std::min<std::uint64_t>(src.size(), expected);
            const auto stored = src.first(static_cast<std::size_t>(n));
            if (auto c = book(m, pixel_pages::used_bytes(stored.data(), stored.size())); !c)
                return std::unexpected(std::move(c.error()));
            out = large_buffer::copy_of(stored);
            longer = src.size() > expected;
        }
        if (out.size() < expected)
            return std::unexpected(fmt::format("Layer '{}' stores {} pixel bytes where its {} × {} pixels need {}", m.name,
                                               out.size(), m.width, m.height, expected));
        // The rest of the editor relies on exact sizes: cut, and say so.
        if (longer)
            log::warn(kTarget, "Layer '{}' stores more pixel bytes than its {} x {} pixels need; the buffer was cut", m.name,
                      m.width, m.height);
        return out;
    }

    // A mask, heightmap or wetness map (`what`): absent unless both numbers
    // are given. Booked by what it decodes to.
    std::expected<std::optional<PixelBytes>, std::string> optional_buffer(
        const std::optional<std::uint64_t>& offset, const std::optional<std::uint64_t>& len, const MeskLayerMeta& m,
        std::string_view what) {
        if (!offset || !len) return std::nullopt;
        if (!in_area(*offset, *len, area_.size())) return cut_short(what, m);
        const auto src = area_.subspan(static_cast<std::size_t>(*offset), static_cast<std::size_t>(*len));
        const std::uint64_t room = std::min(limits_.max_buffer_bytes, budget_.limit() - std::min(budget_.used(), budget_.limit()));
        PixelBytes out;
        if (compressed_) {
            auto z = inflate_limited(src, room, 0);
            if (!z) return std::unexpected(z.error());
            if (!z->complete && !z->more && z->bytes.size() < room) return cut_short(what, m);
            if (z->more) {
                if (room < limits_.max_buffer_bytes)
                    return std::unexpected(
                        budget_.refusal_over(fmt::format("The masks and maps of layer '{}'", m.name)));
                return std::unexpected(fmt::format("MESK pixel decompression failed: the data is larger than {} bytes", room));
            }
            out = std::move(z->bytes);
        } else {
            out.assign_bytes(src);
        }
        if (auto c = budget_.charge(out.size(), fmt::format("The masks and maps of layer '{}'", m.name)); !c)
            return std::unexpected(c.error());
        return out;
    }

    // A pattern's pixels, exactly width x height x 4 bytes; nothing when they
    // cannot be read or the budget has no room for them.
    std::optional<std::vector<std::uint8_t>> pattern(const MeskPatternMeta& pm) {
        const auto size = checked_buffer_size(pm.width, pm.height, 4, limits_.max_buffer_bytes);
        if (!compressed_ || !size || *size == 0 || !in_area(pm.offset, pm.len, area_.size())) return std::nullopt;
        if (!budget_.charge(*size, fmt::format("The pattern '{}'", pm.name))) return std::nullopt;
        auto z = inflate_limited(area_.subspan(static_cast<std::size_t>(pm.offset), static_cast<std::size_t>(pm.len)),
                                 *size, *size);
        if (!z || z->more || z->bytes.size() != *size) return std::nullopt;
        return std::vector<std::uint8_t>(z->bytes.begin(), z->bytes.end());
    }

private:
    // Books `bytes` more of a layer's pixels.
    std::expected<void, std::string> book(const MeskLayerMeta& m, std::uint64_t bytes) {
        return budget_.charge(bytes, fmt::format("The pixels of layer '{}' of {} × {}", m.name, m.width, m.height));
    }

    // Data that lies past the end of the file, or a stream that stops before
    // its end marker: the file was cut short. Opening what is left would show
    // empty layers as if whole, and the next save would replace the damaged
    // original with them.
    static std::unexpected<std::string> cut_short(std::string_view what, const MeskLayerMeta& m) {
        return std::unexpected(fmt::format("The file is cut short: part of the {} of layer '{}' is missing", what, m.name));
    }

    std::span<const std::uint8_t> area_;
    bool compressed_;
    const NativeLoadLimits& limits_;
    memory::Budget budget_;
};

std::expected<p::Layer, std::string> build_layer(MeskLayerMeta& m, Loader& loader,
                                                 std::expected<PixelBytes, std::string> px) {
    p::Layer l;
    l.id = m.id;
    l.name = m.name;
    l.layer_type = m.layer_type;
    l.data = std::move(m.data);
    l.width = m.width;
    l.height = m.height;
    l.visible = m.visible;
    l.opacity = m.opacity;
    l.blend_mode = m.blend_mode;
    l.locked = m.locked;
    l.parent_id = m.parent_id;
    l.styles = std::move(m.styles);
    l.clipping_mask = m.clipping_mask;
    l.collapsed = m.collapsed;
    l.effects = std::move(m.effects);
    l.fill_opacity = m.fill_opacity;
    l.adjustment = std::move(m.adjustment);
    l.adjustment_raw = std::move(m.adjustment_raw);
    l.curve_points = std::move(m.curve_points);
    l.is_section_divider = m.is_section_divider;
    l.impasto_depth = m.impasto_depth;
    l.impasto_angle = m.impasto_angle;
    l.impasto_altitude = m.impasto_altitude;
    l.wetness_updated_unix_ms = m.wetness_updated_unix_ms;
    l.drying_half_life_secs = m.drying_half_life_secs;
    l.dirty = true;
    l.effects_dirty = true;

    if (!px) return std::unexpected(px.error());
    l.pixels = std::move(*px);
    auto mask = loader.optional_buffer(m.mask_offset, m.mask_len, m, "mask");
    if (!mask) return std::unexpected(mask.error());
    if (*mask) {
        l.mask = std::move(*mask);
        l.mask_bounds = m.mask_bounds;
        l.mask_default_color = m.mask_default_color;
    }
    auto hm = loader.optional_buffer(m.heightmap_offset, m.heightmap_len, m, "height map");
    if (!hm) return std::unexpected(hm.error());
    l.heightmap = std::move(*hm);
    auto wm = loader.optional_buffer(m.wetness_map_offset, m.wetness_map_len, m, "wetness map");
    if (!wm) return std::unexpected(wm.error());
    l.wetness_map = std::move(*wm);
    return l;
}

// Parts of the file the decoder is done with (whole pages go back to the system).
using DoneWith = std::function<void(std::span<const std::uint8_t>)>;

// Which layers' pixel data shares no byte with any other data the file
// points to: only those may be given back once inflated (a damaged file may
// point two readers at the same bytes).
std::vector<bool> pixels_alone(const MeskDocumentMeta& meta) {
    struct Range {
        std::uint64_t start, end;
        std::size_t layer;  // or npos for data other than pixels
    };
    constexpr std::size_t kOther = ~std::size_t{0};
    std::vector<Range> ranges;
    const auto add = [&](std::uint64_t offset, std::uint64_t len, std::size_t layer) {
        std::uint64_t end = 0;
        if (len > 0 && !__builtin_add_overflow(offset, len, &end)) ranges.push_back({offset, end, layer});
    };
    const auto add_optional = [&](const std::optional<std::uint64_t>& offset, const std::optional<std::uint64_t>& len) {
        if (offset && len) add(*offset, *len, kOther);
    };
    for (std::size_t i = 0; i < meta.layers.size(); ++i) {
        const MeskLayerMeta& m = meta.layers[i];
        add(m.pixel_offset, m.pixel_len, i);
        add_optional(m.mask_offset, m.mask_len);
        add_optional(m.heightmap_offset, m.heightmap_len);
        add_optional(m.wetness_map_offset, m.wetness_map_len);
    }
    for (const auto& pm : meta.patterns) add(pm.offset, pm.len, kOther);
    if (meta.preview) add(meta.preview->offset, meta.preview->len, kOther);
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
    std::vector<bool> alone(meta.layers.size(), false);
    std::uint64_t reach = 0;  // the furthest end of the ranges before
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const Range& r = ranges[i];
        const bool clear_before = reach <= r.start;
        const bool clear_after = i + 1 == ranges.size() || r.end <= ranges[i + 1].start;
        if (r.layer != kOther && clear_before && clear_after) alone[r.layer] = true;
        reach = std::max(reach, r.end);
    }
    return alone;
}

std::expected<NativeDocument, std::string> decode(std::span<const std::uint8_t> file, const NativeLoadLimits& limits,
                                                  const DoneWith* done_with = nullptr) {
    if (file.size() < 4) return std::unexpected(std::string(kShortRead));
    if (std::memcmp(file.data(), kMagic, 4) != 0) return std::unexpected(std::string("Not a valid MESK file"));
    if (file.size() < 8) return std::unexpected(std::string(kShortRead));
    const std::uint32_t version = read_u32le(file.data() + 4);
    if (version < 1 || version > 4) return std::unexpected(fmt::format("Unsupported MESK version: {}", version));
    if (file.size() < 12) return std::unexpected(std::string(kShortRead));
    const std::uint64_t header_len = read_u32le(file.data() + 8);
    if (header_len > file.size() - 12) return std::unexpected(std::string(kShortRead));
    const std::string_view header(reinterpret_cast<const char*>(file.data() + 12), static_cast<std::size_t>(header_len));
    auto meta = parse_document_meta(header);
    if (!meta) return std::unexpected(json_error_message(meta.error()));
    // The document's picture is drawn into one canvas-sized buffer.
    if (!checked_buffer_size(meta->canvas_width, meta->canvas_height, 4, limits.max_buffer_bytes))
        return std::unexpected(
            fmt::format("The canvas is too large to open ({} x {} pixels)", meta->canvas_width, meta->canvas_height));
    const auto area = file.subspan(static_cast<std::size_t>(12 + header_len));
    Loader loader(area, meta->pixel_compression && *meta->pixel_compression == "zlib", limits);

    // Pixel buffers are booked in order, then inflated side by side; errors
    // are still reported in layer order.
    const std::size_t n = meta->layers.size();
    auto reserved = loader.reserve_pixels(meta->layers);
    if (!reserved) return std::unexpected(reserved.error());
    const std::vector<std::uint64_t>& sizes = *reserved;
    std::vector<std::expected<PixelBytes, std::string>> pixels(n);
    // A layer's stored pixels are given back as soon as they are inflated, so
    // the file's bytes give way to the pixels made from them.
    const std::vector<bool> alone = done_with ? pixels_alone(*meta) : std::vector<bool>{};
    // A watched open shows the layers inflated so far and stops on request.
    const progress::Handle watch = progress::here();
    std::atomic<std::size_t> inflated{0};
    mesk::parallel::parallel_for_each(0, n, [&](std::size_t i) {
        if (watch.stop_requested()) {
            pixels[i] = std::unexpected(std::string(progress::kStoppedText));
            return;
        }
        try {
            pixels[i] = loader.pixels(meta->layers[i], sizes[i]);
        } catch (const std::bad_alloc&) {
            pixels[i] = std::unexpected(std::string("Not enough memory to open the document"));
        }
        const MeskLayerMeta& m = meta->layers[i];
        if (pixels[i] && !alone.empty() && alone[i] && in_area(m.pixel_offset, m.pixel_len, area.size()))
            (*done_with)(area.subspan(static_cast<std::size_t>(m.pixel_offset), static_cast<std::size_t>(m.pixel_len)));
        watch.report(inflated.fetch_add(1, std::memory_order_relaxed) + 1, n);
    });
    NativeDocument doc;
    doc.layers.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto layer = build_layer(meta->layers[i], loader, std::move(pixels[i]));
        if (!layer) return std::unexpected(layer.error());
        doc.layers.push_back(std::move(*layer));
    }
    // The preview comes last in the file: one that lies past the end means the
    // file was cut after its layers. They open whole, and the damage is told.
    if (meta->preview && in_area(meta->preview->offset, meta->preview->len, area.size())) {
        const auto src = area.subspan(static_cast<std::size_t>(meta->preview->offset), static_cast<std::size_t>(meta->preview->len));
        doc.preview = NativePreview{meta->preview->width, meta->preview->height, {src.begin(), src.end()}};
    } else if (meta->preview) {
        doc.damage.emplace_back("The file is cut short: its preview picture is missing (the layers are whole)");
    }
    // A pattern that cannot be read is left out: overlays naming it draw
    // grey, the rest of the document opens.
    for (const auto& pm : meta->patterns) {
        if (auto pixels = loader.pattern(pm))
            doc.patterns.push_back({pm.id, pm.name, pm.width, pm.height, std::move(*pixels)});
        else
            doc.damage.push_back(fmt::format("The pattern '{}' could not be read and was left out", pm.name));
    }
    doc.active_layer_id = meta->active_layer_id;
    doc.name = std::move(meta->name);
    doc.palette = std::move(meta->palette);
    doc.canvas_width = meta->canvas_width;
    doc.canvas_height = meta->canvas_height;
    doc.resolution_ppi = meta->resolution_ppi;
    doc.bits_per_channel = meta->bits_per_channel;
    doc.color_mode = meta->color_mode;
    return doc;
}

}  // namespace

// ---------------------------------------------------------------------------

std::uint64_t NativeLoadLimits::default_total_limit() {
    // No more than the machine allows one picture, whatever the file asks for.
    return memory::picture_budget_bytes();
}

std::string json_error_message(const json::Error& error) { return json::error_message(error); }

std::string io_error_message(const std::error_code& error) { return error.message(); }

std::expected<PixelBytes, std::string> inflate_layer_data(std::span<const std::uint8_t> bytes, std::uint64_t max_bytes) {
    try {
        auto z = inflate_limited(bytes, max_bytes, 0);
        if (!z) return std::unexpected(z.error());
        if (z->more)
            return std::unexpected(fmt::format("MESK pixel decompression failed: the data is larger than {} bytes", max_bytes));
        return std::move(z->bytes);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("MESK pixel decompression failed: out of memory"));
    } catch (const std::length_error&) {
        return std::unexpected(std::string("MESK pixel decompression failed: out of memory"));
    }
}

namespace {

std::expected<NativeDocument, std::string> decode_guarded(std::span<const std::uint8_t> file,
                                                          const NativeLoadLimits& limits, const DoneWith* done_with) {
    try {
        return decode(file, limits, done_with);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("Not enough memory to open the document"));
    } catch (const std::length_error&) {
        return std::unexpected(std::string("Not enough memory to open the document"));
    }
}

}  // namespace

std::expected<NativeDocument, std::string> decode_native_document(std::span<const std::uint8_t> file,
                                                                  const NativeLoadLimits& limits) {
    return decode_guarded(file, limits, nullptr);
}

std::expected<NativeDocument, std::string> load_native_document(const std::filesystem::path& path,
                                                                const NativeLoadLimits& limits) {
    // Check the fixed head before reading a large file whole.
    std::uint8_t head[12];
    std::size_t n = 0;
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return std::unexpected(io_error_message(std::error_code(errno, std::generic_category())));
        n = std::fread(head, 1, sizeof head, f);
        const bool failed = n < sizeof head && std::ferror(f);
        const int error = errno;
        std::fclose(f);
        if (failed) return std::unexpected(io_error_message(std::error_code(error, std::generic_category())));
    }
    if (n < sizeof head || std::memcmp(head, kMagic, 4) != 0) return decode_native_document({head, n}, limits);
    // The whole file on all threads, without a zero-fill first.
    files::FileBytes bytes;
    try {
        auto read = files::read_file_bytes(path, std::numeric_limits<std::uint64_t>::max());
        if (!read) return std::unexpected(read.error());
        bytes = std::move(*read);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("Not enough memory to open the document"));
    }
    const DoneWith release = [&bytes](std::span<const std::uint8_t> part) { bytes.release(part); };
    return decode_guarded(bytes.bytes(), limits, &release);
}

}  // namespace mesk::native
