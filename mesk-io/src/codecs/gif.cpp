// GIF through giflib. Reading stops at the first picture of an animation, drawn
// at its place on a transparent logical screen. Writing reduces the picture to
// at most 256 colours (median cut over a 15-bit histogram when it holds more)
// with one transparent entry for pixels whose alpha is below 128.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <unordered_map>

#include "codecs/codecs.hpp"

namespace mesk::io::detail {

namespace {

struct ReadState {
    Bytes input;
    std::size_t pos = 0;
};

// The read callback for giflib. At the end of the input it hands over what is left and returns
// that smaller count, which giflib takes as a read error; pos never passes input.size(), so the
// subtraction stays valid.
int read_bytes(GifFileType* gif, GifByteType* out, int n) {
    auto* st = static_cast<ReadState*>(gif->UserData);
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), st->input.size() - st->pos);
    std::memcpy(out, st->input.data() + st->pos, take);
    st->pos += take;
    return static_cast<int>(take);
}

struct WriteState {
    std::vector<std::uint8_t> bytes;
    bool failed = false;
};

// giflib is C and an exception must not unwind through it, so running out of memory becomes a
// write of 0 bytes, which giflib reports as a failure, and a flag that encode_gif checks after
// closing.
int write_bytes(GifFileType* gif, const GifByteType* data, int n) {
    auto* st = static_cast<WriteState*>(gif->UserData);
    try {
        st->bytes.insert(st->bytes.end(), data, data + n);
    } catch (const std::bad_alloc&) {
        st->failed = true;
        return 0;
    }
    return n;
}

std::string gif_error(int code) {
    const char* s = GifErrorString(code);
    return s ? s : "invalid GIF data";
}

// Ends the giflib handle on each of the many returns of decode_gif; the result of closing is
// dropped, as the outcome is settled by then.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        if (gif) {
            int err = 0;
            DGifCloseFile(gif, &err);
        }
    }
};

}  // namespace

DecodeResult decode_gif(Bytes data) {
    ReadState st{data};
    int err = 0;
    GifFileType* gif = DGifOpen(&st, read_bytes, &err);
    if (!gif) return std::unexpected(ImageError::decoding(ImageFormat::Gif, gif_error(err)));
    GifCloser closer{gif};

    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return std::unexpected(ImageError::decoding(ImageFormat::Gif, gif_error(gif->Error)));
        if (type == TERMINATE_RECORD_TYPE)
            return std::unexpected(ImageError::decoding(ImageFormat::Gif, "the file holds no picture"));
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR)
                return std::unexpected(ImageError::decoding(ImageFormat::Gif, gif_error(gif->Error)));
            // ext[0] is the length of the data block and ext + 1 its data. The control block
            // precedes the picture it applies to, so the value is kept for the descriptor that
            // follows; a later block replaces it, even with no transparency.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                GraphicsControlBlock gcb{};
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
            }
            // Runs through the remaining sub-blocks until giflib sets ext to null. Stopping early
            // would leave the next record type to be read from the middle of the extension.
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR)
                    return std::unexpected(ImageError::decoding(ImageFormat::Gif, gif_error(gif->Error)));
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif) == GIF_ERROR)
            return std::unexpected(ImageError::decoding(ImageFormat::Gif, gif_error(gif->Error)));
        const GifImageDesc& desc = gif->Image;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map) return std::unexpected(ImageError::decoding(ImageFormat::Gif, "the picture has no colour table"));
        if (desc.Width <= 0 || desc.Height <= 0)
            return std::unexpected(ImageError::decoding(ImageFormat::Gif, "the picture is empty"));
        // An LZW code takes at least 3 bits and gives at most 4096 pixels: a
        // frame the rest of the file cannot hold is refused before any buffer.
        // So is a picture (the logical screen, or the frame with its offset
        // when the screen has no size) larger than the rest of the file could
        // fill: a small frame on a vast screen would be gigabytes of nothing.
        const std::uint64_t most = static_cast<std::uint64_t>(data.size() - st.pos) * 8 / 3 * 4096 + 4096;
        const std::uint64_t frame_pixels = static_cast<std::uint64_t>(desc.Width) * static_cast<std::uint64_t>(desc.Height);
        std::int64_t canvas_w = gif->SWidth, canvas_h = gif->SHeight;
        if (canvas_w <= 0 || canvas_h <= 0) {
            canvas_w = static_cast<std::int64_t>(desc.Left) + desc.Width;
            canvas_h = static_cast<std::int64_t>(desc.Top) + desc.Height;
        }
        if (frame_pixels > most || static_cast<std::uint64_t>(canvas_w) * static_cast<std::uint64_t>(canvas_h) > most)
            return std::unexpected(ImageError::decoding(ImageFormat::Gif, "the file is too short for its picture"));
        auto made = make_decoded(static_cast<std::uint64_t>(canvas_w), static_cast<std::uint64_t>(canvas_h),
                                 SampleLayout::Rgba8);
        if (!made) return std::unexpected(made.error());
        Decoded out = std::move(*made);

        std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
        // Draws line at the frame's offset, clipped to the canvas: with Left 10, a frame 5 wide
        // and a canvas 12 wide, x = 0 and 1 are drawn and x = 2 stops the loop. An index past the
        // table becomes black, and a transparent pixel keeps its table colour under alpha 0.
        auto put_row = [&](int row) {
            const std::int64_t y = static_cast<std::int64_t>(desc.Top) + row;
            if (y < 0 || y >= canvas_h) return;
            std::uint8_t* dst = out.samples.data() + static_cast<std::size_t>(y) * canvas_w * 4;
            for (int x = 0; x < desc.Width; ++x) {
                const std::int64_t cx = static_cast<std::int64_t>(desc.Left) + x;
                if (cx >= canvas_w) break;
                const int index = line[static_cast<std::size_t>(x)];
                std::uint8_t* p = dst + cx * 4;
                if (index < map->ColorCount) {
                    p[0] = map->Colors[index].Red;
                    p[1] = map->Colors[index].Green;
                    p[2] = map->Colors[index].Blue;
                } else {
                    p[0] = p[1] = p[2] = 0;
                }
                p[3] = index == transparent ? 0 : 255;
            }
        };
        auto read_row = [&](int row) -> bool {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
            put_row(row);
            return true;
        };
        bool ok = true;
        if (desc.Interlace) {
            // First row and step of the four interlace passes. Ten rows arrive as 0, 8, then 4,
            // then 2, 6, then 1, 3, 5, 7, 9; put_row gets the real row number, so each lands in
            // its place.
            static constexpr int kStart[] = {0, 4, 2, 1};
            static constexpr int kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4 && ok; ++pass)
                for (int row = kStart[pass]; row < desc.Height && ok; row += kStep[pass]) ok = read_row(row);
        } else {
            for (int row = 0; row < desc.Height && ok; ++row) ok = read_row(row);
        }
        if (!ok) return std::unexpected(ImageError::decoding(ImageFormat::Gif, gif_error(gif->Error)));
        return out;
    }
}

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// Median cut over the 32768 bins of a 5-bit-per-channel histogram.
std::vector<Rgb> median_cut(const std::vector<std::uint32_t>& counts, int max_colors) {
    struct Box {
        std::vector<std::uint16_t> bins;
        std::uint64_t weight = 0;
    };
    // c = 0, 1, 2 picks red, green, blue with shifts 10, 5 and 0; encode_gif packs its bins in the
    // same order and the two must stay in step.
    auto channel = [](std::uint16_t bin, int c) { return (bin >> (10 - 5 * c)) & 31; };
    std::vector<Box> boxes(1);
    for (std::uint16_t bin = 0; bin < 32768; ++bin)
        if (counts[bin]) {
            boxes[0].bins.push_back(bin);
            boxes[0].weight += counts[bin];
        }
    while (static_cast<int>(boxes.size()) < max_colors) {
        // Split the heaviest box that still holds more than one bin.
        int pick = -1;
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i)
            if (boxes[i].bins.size() > 1 && (pick < 0 || boxes[i].weight > boxes[pick].weight)) pick = i;
        if (pick < 0) break;
        Box& box = boxes[pick];
        // Cuts along the channel with the widest spread; a tie goes to red, then green. Since the
        // box holds at least two different bins, some channel has a spread of 1 or more.
        int axis = 0, best_range = -1;
        for (int c = 0; c < 3; ++c) {
            int lo = 31, hi = 0;
            for (auto bin : box.bins) lo = std::min(lo, channel(bin, c)), hi = std::max(hi, channel(bin, c));
            if (hi - lo > best_range) best_range = hi - lo, axis = c;
        }
        std::sort(box.bins.begin(), box.bins.end(),
                  [&](std::uint16_t a, std::uint16_t b) { return channel(a, axis) < channel(b, axis); });
        std::uint64_t half = box.weight / 2, acc = 0;
        std::size_t cut = 1;
        for (; cut < box.bins.size(); ++cut) {
            acc += counts[box.bins[cut - 1]];
            if (acc >= half) break;
        }
        // Keeps both halves non-empty. Counts 1, 1, 1, 5 have half = 4, but the first three add up
        // to 3, so cut runs on to 4 and is brought back to 3; counts 5, 1, 1, 1 stop at cut = 1.
        cut = std::clamp<std::size_t>(cut, 1, box.bins.size() - 1);
        Box other;
        other.bins.assign(box.bins.begin() + static_cast<std::ptrdiff_t>(cut), box.bins.end());
        box.bins.resize(cut);
        box.weight = 0;
        for (auto bin : box.bins) box.weight += counts[bin];
        for (auto bin : other.bins) other.weight += counts[bin];
        // May reallocate boxes and leave the reference box dangling, so it has to come after the
        // last use of box.
        boxes.push_back(std::move(other));
    }
    std::vector<Rgb> palette;
    for (const auto& box : boxes) {
        std::uint64_t sum[3] = {0, 0, 0};
        // Averages by pixel count, with 5-bit levels spread to 0..255: one pixel at red 0 and
        // three at red 31 give 3 * 255 / 4 = 191.
        for (auto bin : box.bins)
            for (int c = 0; c < 3; ++c) sum[c] += static_cast<std::uint64_t>(channel(bin, c) * 255 / 31) * counts[bin];
        const std::uint64_t w = std::max<std::uint64_t>(box.weight, 1);
        palette.push_back({static_cast<std::uint8_t>(sum[0] / w), static_cast<std::uint8_t>(sum[1] / w),
                           static_cast<std::uint8_t>(sum[2] / w)});
    }
    return palette;
}

// Squared distance in plain RGB; the first of equal entries wins. It scans the whole palette,
// which is why encode_gif caches the answer per bin.
int nearest(const std::vector<Rgb>& palette, int r, int g, int b) {
    int best = 0, best_d = 1 << 30;
    for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
        const int dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < best_d) best_d = d, best = i;
    }
    return best;
}

}  // namespace

// Tries an exact palette first and falls back to median_cut when the colours do not fit. Indices,
// palette and transparent entry are settled before giflib opens, so what follows just writes them
// out.
EncodeResult encode_gif(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return std::unexpected(ImageError::encoding(ImageFormat::Gif, "GIF pictures are 1 to 65535 pixels a side"));
    const std::size_t count = static_cast<std::size_t>(width) * height;
    auto opaque = [&](std::size_t i) { return rgba[i * 4 + 3] >= 128; };
    auto key = [&](std::size_t i) {
        return (static_cast<std::uint32_t>(rgba[i * 4]) << 16) | (static_cast<std::uint32_t>(rgba[i * 4 + 1]) << 8) |
               rgba[i * 4 + 2];
    };

    bool has_transparent = false;
    std::unordered_map<std::uint32_t, std::uint8_t> exact;
    bool fits = true;
    for (std::size_t i = 0; i < count; ++i) {
        if (!opaque(i)) {
            has_transparent = true;
            continue;
        }
        // Stops collecting at 257 colours, enough to prove that they do not fit, while the loop
        // goes on to look for transparent pixels.
        if (fits && exact.size() <= 256 && !exact.contains(key(i))) {
            exact.emplace(key(i), 0);
            if (exact.size() > 256) fits = false;
        }
    }
    // The transparent entry takes one of the 256 places: 256 distinct colours fit an opaque
    // picture but send one with transparency to median_cut for 255.
    const int max_colors = has_transparent ? 255 : 256;
    if (static_cast<int>(exact.size()) > max_colors) fits = false;

    std::vector<Rgb> palette;
    std::vector<std::uint8_t> indices(count);
    if (fits) {
        for (auto& [k, index] : exact) {
            index = static_cast<std::uint8_t>(palette.size());
            palette.push_back({static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 8),
                               static_cast<std::uint8_t>(k)});
        }
        for (std::size_t i = 0; i < count; ++i)
            if (opaque(i)) indices[i] = exact[key(i)];
    } else {
        std::vector<std::uint32_t> hist(32768, 0);
        auto bin = [&](std::size_t i) {
            return static_cast<std::uint16_t>(((rgba[i * 4] >> 3) << 10) | ((rgba[i * 4 + 1] >> 3) << 5) |
                                              (rgba[i * 4 + 2] >> 3));
        };
        for (std::size_t i = 0; i < count; ++i)
            if (opaque(i) && hist[bin(i)] < 0xffffffffu) ++hist[bin(i)];
        palette = median_cut(hist, max_colors);
        // -1 marks a bin not looked up yet; 16 bits hold that beside indices 0 to 255. The first
        // pixel met in a bin decides the entry for the rest of that bin.
        std::vector<std::int16_t> cache(32768, -1);
        for (std::size_t i = 0; i < count; ++i) {
            if (!opaque(i)) continue;
            const auto b = bin(i);
            if (cache[b] < 0)
                cache[b] = static_cast<std::int16_t>(
                    nearest(palette, rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]));
            indices[i] = static_cast<std::uint8_t>(cache[b]);
        }
    }
    // Reached when no pixel is opaque: black takes index 0 and the transparent entry index 1.
    if (palette.empty()) palette.push_back({0, 0, 0});
    const int transparent_index = has_transparent ? static_cast<int>(palette.size()) : NO_TRANSPARENT_COLOR;
    if (has_transparent) {
        palette.push_back({0, 0, 0});
        for (std::size_t i = 0; i < count; ++i)
            if (!opaque(i)) indices[i] = static_cast<std::uint8_t>(transparent_index);
    }
    // giflib accepts colour maps whose size is a power of two. Five colours get 8 entries, the
    // last three black and unused.
    int map_size = 2;
    while (map_size < static_cast<int>(palette.size())) map_size *= 2;
    std::vector<GifColorType> colors(static_cast<std::size_t>(map_size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i) colors[i] = {palette[i].r, palette[i].g, palette[i].b};

    WriteState st;
    int err = 0;
    GifFileType* gif = EGifOpen(&st, write_bytes, &err);
    if (!gif) return std::unexpected(ImageError::encoding(ImageFormat::Gif, gif_error(err)));
    ColorMapObject* map = GifMakeMapObject(map_size, colors.data());
    bool ok = map != nullptr;
    if (ok) {
        // Has to precede the screen descriptor, since that call writes the signature; the graphic
        // control extension used for transparency belongs to GIF89a.
        EGifSetGifVersion(gif, has_transparent);
        ok = EGifPutScreenDesc(gif, static_cast<int>(width), static_cast<int>(height), 8, 0, map) == GIF_OK;
    }
    if (ok && has_transparent) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = transparent_index;
        GifByteType ext[4];
        const auto len = EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext) == GIF_OK;
    }
    if (ok) ok = EGifPutImageDesc(gif, 0, 0, static_cast<int>(width), static_cast<int>(height), false, nullptr) == GIF_OK;
    for (std::uint32_t y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * width, static_cast<int>(width)) == GIF_OK;
    // Read now because EGifCloseFile frees gif. Closing runs even after a failure, to release the
    // handle, and on success it writes the trailer, so st.bytes is complete after it.
    const int write_error = gif->Error;
    if (map) GifFreeMapObject(map);
    int close_err = 0;
    const bool closed = EGifCloseFile(gif, &close_err) == GIF_OK;
    if (!ok || !closed || st.failed)
        return std::unexpected(ImageError::encoding(ImageFormat::Gif, gif_error(ok ? close_err : write_error)));
    return std::move(st.bytes);
}

}  // namespace mesk::io::detail
