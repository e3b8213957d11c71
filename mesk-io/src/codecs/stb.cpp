// TGA and BMP reading, and TGA and Radiance HDR writing, through stb.
#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "codecs/codecs.hpp"

namespace mesk::io::detail {

namespace {

struct StbFree {
    void operator()(void* p) const { stbi_image_free(p); }
};

std::string stb_reason() {
    const char* r = stbi_failure_reason();
    return r ? r : "invalid data";
}

SampleLayout layout_for(int comp) {
    switch (comp) {
        case 1: return SampleLayout::L8;
        case 2: return SampleLayout::La8;
        case 3: return SampleLayout::Rgb8;
        default: return SampleLayout::Rgba8;
    }
}

std::uint32_t le(Bytes d, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(d[at + i]) << (8 * i);
    return v;
}

// The fewest bytes a file of this format needs for a w x h picture: checked
// before decoding, so a short file cannot make the decoder allocate and fill
// a picture it does not describe.
std::uint64_t least_data(Bytes data, ImageFormat format, std::uint64_t w, std::uint64_t h) {
    switch (format) {
        case ImageFormat::Bmp: {
            // stb reads uncompressed and bit-field bitmaps only: every row is stored.
            // A header cut short is refused (stb would read zeros past its end).
            if (data.size() < 26) return std::numeric_limits<std::uint64_t>::max();
            const bool core = le(data, 14, 4) == 12;  // the old OS/2 header keeps its fields at other places
            if (!core && data.size() < 30) return std::numeric_limits<std::uint64_t>::max();
            const std::uint64_t bits = le(data, core ? 24 : 28, 2);
            return le(data, 10, 4) + (w * bits + 31) / 32 * 4 * h;
        }
        case ImageFormat::Tga: {
            if (data.size() < 18) return std::numeric_limits<std::uint64_t>::max();
            const std::uint64_t bytes_pp = (le(data, 16, 1) + 7) / 8;
            // Run-length packets hold at most 128 pixels each.
            return data[2] >= 9 ? w * h / 128 * (1 + bytes_pp) : w * h * bytes_pp;
        }
        default: return 0;
    }
}

// stb recognises every format it knows from the data; the caller chose one by
// extension, so anything else is refused here. No other format stb reads can
// pass the TGA test: their second byte is never a colour-map type of 0 or 1.
bool is_format(Bytes d, ImageFormat format) {
    if (format == ImageFormat::Bmp) return d.size() >= 2 && d[0] == 'B' && d[1] == 'M';
    if (d.size() < 18 || d[1] > 1) return false;
    const std::uint8_t type = d[2];
    return type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
}

DecodeResult decode_stb(Bytes data, ImageFormat format) {
    if (!is_format(data, format))
        return std::unexpected(ImageError::decoding(format, format == ImageFormat::Bmp ? "missing BMP signature"
                                                                                      : "not a TGA file"));
    if (data.size() > static_cast<std::size_t>(INT_MAX))
        return std::unexpected(ImageError::limits());
    const auto* bytes = reinterpret_cast<const stbi_uc*>(data.data());
    const int len = static_cast<int>(data.size());
    int w = 0, h = 0, comp = 0;
    // Check the size the header announces before anything is allocated.
    if (!stbi_info_from_memory(bytes, len, &w, &h, &comp) || w <= 0 || h <= 0 || comp < 1 || comp > 4)
        return std::unexpected(ImageError::decoding(format, stb_reason()));
    if (auto size = decode_buffer_size(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h),
                                       static_cast<std::uint64_t>(comp));
        !size)
        return std::unexpected(size.error());
    if (data.size() < least_data(data, format, static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h)))
        return std::unexpected(ImageError::decoding(format, "the pixel data is truncated"));

    const int want = comp;
    std::unique_ptr<void, StbFree> pixels(stbi_load_from_memory(bytes, len, &w, &h, &comp, want));
    if (!pixels) return std::unexpected(ImageError::decoding(format, stb_reason()));
    auto made = make_decoded(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), layout_for(want));
    if (!made) return std::unexpected(made.error());
    std::memcpy(made->samples.data(), pixels.get(), made->samples.size());
    return std::move(*made);
}

struct Sink {
    std::vector<std::uint8_t> bytes;
    bool failed = false;
};

// Called from C code: nothing may be thrown through it.
void append(void* context, void* data, int size) {
    auto* sink = static_cast<Sink*>(context);
    if (sink->failed) return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    try {
        sink->bytes.insert(sink->bytes.end(), p, p + size);
    } catch (const std::bad_alloc&) {
        sink->failed = true;
    }
}

}  // namespace

DecodeResult decode_tga(Bytes data) { return decode_stb(data, ImageFormat::Tga); }
DecodeResult decode_bmp(Bytes data) {
    // Run-length pictures (compression 1 and 2) have their own decoder.
    if (data.size() >= 34 && data[0] == 'B' && data[1] == 'M' && le(data, 14, 4) >= 40 &&
        (le(data, 30, 4) == 1 || le(data, 30, 4) == 2))
        return decode_bmp_rle(data);
    return decode_stb(data, ImageFormat::Bmp);
}

EncodeResult encode_tga(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return std::unexpected(ImageError::encoding(ImageFormat::Tga, "TGA pictures are 1 to 65535 pixels a side"));
    Sink sink;
    if (!stbi_write_tga_to_func(append, &sink, static_cast<int>(width), static_cast<int>(height), 4, rgba) ||
        sink.failed)
        return std::unexpected(ImageError::encoding(ImageFormat::Tga, "write failed"));
    return std::move(sink.bytes);
}

EncodeResult encode_hdr(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > static_cast<std::uint32_t>(INT_MAX) ||
        height > static_cast<std::uint32_t>(INT_MAX))
        return std::unexpected(ImageError::encoding(ImageFormat::Hdr, "invalid picture size"));
    const std::vector<float> rgb = linear_f32_from_rgba8(rgba, width, height, false);
    Sink sink;
    if (!stbi_write_hdr_to_func(append, &sink, static_cast<int>(width), static_cast<int>(height), 3, rgb.data()) ||
        sink.failed)
        return std::unexpected(ImageError::encoding(ImageFormat::Hdr, "write failed"));
    return std::move(sink.bytes);
}

}  // namespace mesk::io::detail
