/*
 * Makes one bitmap brush preset from a zip archive held in memory, using the first usable entry
 * whose name ends in "preview.png". `scan` drives the work: it opens the archive, checks and opens
 * the entries in order, decodes the picture and lets `make_preset` reduce it to a mask of
 * brightness times alpha. Beside libzip, `local_header_offsets` walks the zip directory on its own
 * so that `open_entry` can check each local header. All failures end in an empty result without a
 * reason.
 */
#include "mesk/io/brush/kpp_bundle.hpp"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "mesk/io/codec.hpp"
#include "mesk/support/text.hpp"

namespace mesk::io::brush_import {

namespace {

// `make_preset` repeats this limit as 512.0f in its scale factor; the two must change together.
constexpr std::uint32_t kMaxTipSide = 512;

struct ArchiveClose {
    // Discarding closes the archive without trying to write anything back, which suits one opened
    // read-only.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Archive = std::unique_ptr<zip_t, ArchiveClose>;
using Entry = std::unique_ptr<zip_file_t, EntryClose>;

Archive open_archive(std::span<const std::uint8_t> data) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads straight from `data`, which must
    // therefore outlive the archive.
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    // Only a successful open takes over the source; after a failure it still has to be freed here.
    if (!archive) zip_source_free(source);
    zip_error_fini(&error);
    return Archive(archive);
}

// Reads n bytes, at most 8, lowest first: 50 4B 03 04 gives 0x04034b50. There is no bounds check,
// so each caller must test the range beforehand.
std::uint64_t le(std::span<const std::uint8_t> d, std::uint64_t at, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(d[at + i]) << (8 * i);
    return v;
}

// Where each entry's local header starts, in central-directory order. libzip
// does not check the local header's signature when it opens an entry, so the
// bundle reader does, from these offsets. Nothing when the directory cannot be
// walked (libzip then decides alone).
std::optional<std::vector<std::uint64_t>> local_header_offsets(std::span<const std::uint8_t> d) {
    const std::uint64_t size = d.size();
    if (size < 22) return std::nullopt;
    std::optional<std::uint64_t> eocd;
    // The end record is 22 bytes plus a comment of at most 65535, so it cannot start any earlier
    // than this.
    const std::uint64_t lowest = size > 22 + 65535 ? size - 22 - 65535 : 0;
    // Runs from size - 22 down to `lowest` inclusive; comparing before the decrement lets the
    // unsigned counter stop correctly at 0. Going backwards finds the record nearest the end.
    for (std::uint64_t pos = size - 22 + 1; pos-- > lowest;)
        if (le(d, pos, 4) == 0x06054b50) {
            eocd = pos;
            break;
        }
    if (!eocd) return std::nullopt;
    std::uint64_t count = le(d, *eocd + 10, 2);
    std::uint64_t cd = le(d, *eocd + 16, 4);
    // All ones in either field means the real value stands in the Zip64 record.
    if (count == 0xffff || cd == 0xffffffff) {
        // Zip64: the locator stands right before the end record.
        if (*eocd < 20 || le(d, *eocd - 20, 4) != 0x07064b50) return std::nullopt;
        const std::uint64_t z = le(d, *eocd - 12, 8);
        // `z` comes from the file, so it is compared with `size` before the subtraction, which
        // would otherwise wrap.
        if (z > size || size - z < 56 || le(d, z, 4) != 0x06064b50) return std::nullopt;
        count = le(d, z + 32, 8);
        cd = le(d, z + 48, 8);
    }
    std::vector<std::uint64_t> offsets;
    std::uint64_t p = cd;
    for (std::uint64_t i = 0; i < count; ++i) {
        // One bad header discards all offsets, since a partial list could not be matched to
        // libzip's entries. It also ends the loop early when `count` is larger than the directory.
        if (p > size || size - p < 46 || le(d, p, 4) != 0x02014b50) return std::nullopt;
        const std::uint64_t name_len = le(d, p + 28, 2), extra_len = le(d, p + 30, 2), comment_len = le(d, p + 32, 2);
        if (size - p - 46 < name_len + extra_len + comment_len) return std::nullopt;
        std::uint64_t offset = le(d, p + 42, 4);
        if (offset == 0xffffffff) {
            // The Zip64 extra field lists the 64-bit values that were too large, in this order.
            std::uint64_t e = p + 46 + name_len;
            const std::uint64_t end = e + extra_len;
            bool found = false;
            while (e + 4 <= end) {
                const std::uint64_t id = le(d, e, 2), len = le(d, e + 2, 2);
                if (e + 4 + len > end) break;
                if (id == 0x0001) {
                    std::uint64_t at = e + 4;
                    // Only sizes that are all ones in the header take up 8 bytes in the field;
                    // with both so marked, the offset is the third value, 16 bytes in.
                    if (le(d, p + 24, 4) == 0xffffffff) at += 8;
                    if (le(d, p + 20, 4) == 0xffffffff) at += 8;
                    if (at + 8 <= e + 4 + len) offset = le(d, at, 8), found = true;
                    break;
                }
                e += 4 + len;
            }
            if (!found) return std::nullopt;
        }
        offsets.push_back(offset);
        p += 46 + name_len + extra_len + comment_len;
    }
    return offsets;
}

// Opens entry i for reading; only unencrypted stored or deflated entries with
// a sound local header open.
Entry open_entry(zip_t* archive, zip_uint64_t i, std::span<const std::uint8_t> data,
                 const std::optional<std::vector<std::uint64_t>>& local_offsets) {
    // Without usable offsets this check is skipped and the entry is left to libzip.
    if (local_offsets && i < local_offsets->size()) {
        const std::uint64_t at = (*local_offsets)[i];
        if (at > data.size() || data.size() - at < 30 || le(data, at, 4) != 0x04034b50) return nullptr;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, i, 0, &st) != 0) return nullptr;
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) return nullptr;
    // An entry whose compression method libzip does not report is refused like an unsupported one.
    if (!(st.valid & ZIP_STAT_COMP_METHOD) || (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE))
        return nullptr;
    return Entry(zip_fopen_index(archive, i, 0));
}

// The whole decompressed content (libzip checks the CRC-32 at the end), or
// nothing on damaged data. Never more than a picture could need.
std::optional<std::vector<std::uint8_t>> read_entry(zip_file_t* file) {
    std::vector<std::uint8_t> content;
    std::uint8_t chunk[65536];
    for (;;) {
        // Reading must go on until 0 is returned, because a checksum mismatch shows up only at the
        // end, as a negative result.
        const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        // Tested before the chunk is added, so the content never grows beyond the limit, whatever
        // size the archive declares.
        if (content.size() + static_cast<std::uint64_t>(n) > kDecodeAllocationLimit) return std::nullopt;
        content.insert(content.end(), chunk, chunk + n);
    }
    return content;
}

// Needs a picture with both sides above zero, as h - 1 and w - 1 would wrap otherwise; `scan`
// makes sure of that.
BrushPreset make_preset(std::string_view file_name, const RgbaImage& picture) {
    const std::uint32_t w = picture.width, h = picture.height;
    std::uint32_t tw = w, th = h;
    if (w > kMaxTipSide || h > kMaxTipSide) {
        // A 1024x256 picture gives s = 0.5 and a 512x128 mask.
        const float s = 512.0f / static_cast<float>(std::max(w, h));
        tw = static_cast<std::uint32_t>(static_cast<float>(w) * s);
        th = static_cast<std::uint32_t>(static_cast<float>(h) * s);
    }
    std::vector<std::uint8_t> mask;
    mask.reserve(static_cast<std::size_t>(tw) * th);
    const float rx = tw ? static_cast<float>(w) / static_cast<float>(tw) : 0.0f;
    const float ry = th ? static_cast<float>(h) / static_cast<float>(th) : 0.0f;
    for (std::uint32_t y = 0; y < th; ++y) {
        // Takes the nearest source row; the minimum guards against float rounding that lands past
        // the last one.
        const std::uint32_t sy = std::min(static_cast<std::uint32_t>(static_cast<float>(y) * ry), h - 1);
        for (std::uint32_t x = 0; x < tw; ++x) {
            const std::uint32_t sx = std::min(static_cast<std::uint32_t>(static_cast<float>(x) * rx), w - 1);
            const std::uint8_t* p = picture.pixels.data() + (static_cast<std::size_t>(sy) * w + sx) * 4;
            const float lum = (0.587f * static_cast<float>(p[1]) + 0.299f * static_cast<float>(p[0])) +
                              0.114f * static_cast<float>(p[2]);
            const auto l = static_cast<std::uint32_t>(std::clamp(lum, 0.0f, 255.0f));
            // Brightness is weighted by alpha, so transparent pixels leave no paint: brightness
            // 200 at alpha 128 gives 25600 / 255 = 100.
            mask.push_back(static_cast<std::uint8_t>(l * p[3] / 255));
        }
    }

    std::string id_name(file_name);
    std::replace(id_name.begin(), id_name.end(), ' ', '_');
    BrushPreset preset;
    // "my brush.kpp" with a 512x128 mask becomes "kpp_imported_my_brush.kpp_512x128"; the
    // displayed name keeps its space.
    preset.id = fmt::format("kpp_imported_{}_{}x{}", id_name, tw, th);
    preset.name = fmt::format("{} (KPP)", file_name);
    preset.category = "Imported";
    preset.style = BrushStyle::Bitmap;
    preset.tip.style = BrushStyle::Bitmap;
    preset.tip.size = static_cast<float>(std::max(tw, th));
    preset.tip.opacity = 1.0f;
    preset.tip.hardness = 1.0f;
    preset.tip.flow = 1.0f;
    preset.tip.spacing = 0.1f;
    preset.tip.bitmap_pixels = std::move(mask);
    preset.tip.bitmap_w = tw;
    preset.tip.bitmap_h = th;
    return preset;
}

std::optional<BrushPreset> scan(std::span<const std::uint8_t> data, std::string_view file_name) {
    Archive archive = open_archive(data);
    if (!archive) return std::nullopt;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    auto local_offsets = local_header_offsets(data);
    // Offsets are matched to libzip's entries by index, which holds only if both count the same
    // number; otherwise they are dropped.
    if (local_offsets && static_cast<zip_int64_t>(local_offsets->size()) != count) local_offsets.reset();
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        // Each entry is opened before its name is looked at, so one that cannot be opened ends the
        // import even if it is not the preview. The entry is closed at the end of each round,
        // before the archive.
        Entry entry = open_entry(archive.get(), index, data, local_offsets);
        if (!entry) return std::nullopt;  // later entries are not examined
        const char* raw_name = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (!raw_name) continue;
        // Compares in lower case and by ending only, so "files/Preview.PNG" matches too.
        if (!text::to_lower(raw_name).ends_with("preview.png")) continue;
        auto content = read_entry(entry.get());
        // An unreadable or empty preview lets the search continue, whereas one that reads well but
        // does not decode ends it below.
        if (!content || content->empty()) continue;
        // The content decides the format, whatever the entry's name says.
        auto picture = decode_picture_guessed(*content);
        if (!picture) return std::nullopt;
        if (picture->width == 0 || picture->height == 0) return std::nullopt;
        return make_preset(file_name, *picture);
    }
    return std::nullopt;
}

}  // namespace

// Running out of memory counts as a file without a brush; other exceptions pass through. The
// owning pointers in `scan` close the archive in either case.
std::optional<BrushPreset> import_kpp_bundle(std::span<const std::uint8_t> data, std::string_view file_name) {
    try {
        return scan(data, file_name);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace mesk::io::brush_import
