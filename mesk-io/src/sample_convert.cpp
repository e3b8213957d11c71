/*
 * Turns decoded image samples of various layouts into 8-bit RGBA pictures, and makes the buffers
 * those samples are decoded into. The makers hold a picture to the size limit and to the process's
 * memory account before they allocate. A filled Decoded then goes to to_rgba8, which takes over
 * its samples, converts them, and only then turns the picture by the orientation stored with it.
 * The EXIF reader gives an orientation in the form apply_orientation accepts, and the last
 * function goes the other way, from RGBA bytes to linear floats.
 */
#include "sample_convert.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "codecs/codecs.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/memory.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/parallel.hpp"

#include <fmt/format.h>

namespace mesk::io::detail {

// The switch has no default, so the compiler can warn about a layout added without a case. A value
// outside the enumerators gives 4 here and 1 in bytes_per_sample, which keeps pixel_bytes above
// zero.
int channel_count(SampleLayout layout) {
    switch (layout) {
        case SampleLayout::L8:
        case SampleLayout::L16: return 1;
        case SampleLayout::La8:
        case SampleLayout::La16: return 2;
        case SampleLayout::Rgb8:
        case SampleLayout::Rgb16:
        case SampleLayout::Rgb32F: return 3;
        case SampleLayout::Rgba8:
        case SampleLayout::Rgba16:
        case SampleLayout::Rgba32F: return 4;
    }
    return 4;
}

int bytes_per_sample(SampleLayout layout) {
    switch (layout) {
        case SampleLayout::L8:
        case SampleLayout::La8:
        case SampleLayout::Rgb8:
        case SampleLayout::Rgba8: return 1;
        case SampleLayout::L16:
        case SampleLayout::La16:
        case SampleLayout::Rgb16:
        case SampleLayout::Rgba16: return 2;
        case SampleLayout::Rgb32F:
        case SampleLayout::Rgba32F: return 4;
    }
    return 1;
}

std::expected<std::size_t, ImageError> decode_buffer_size(std::uint64_t width, std::uint64_t height,
                                                          std::uint64_t bytes_per_pixel) {
    // Two sizes must pass: the samples as decoded and the RGBA picture they become. An L8 picture
    // of 1000 × 1000 has 1,000,000 bytes of samples, yet its 4,000,000 bytes of RGBA are held to
    // the limit too. Only the sample size is returned.
    const auto bytes = checked_buffer_size(width, height, bytes_per_pixel, kDecodeAllocationLimit);
    const auto rgba = checked_buffer_size(width, height, 4, kDecodeAllocationLimit);
    if (!bytes || !rgba) return std::unexpected(ImageError::limits());
    return static_cast<std::size_t>(*bytes);
}

namespace {

// The bytes of one pixel in `layout`.
std::uint64_t pixel_bytes(SampleLayout layout) {
    return static_cast<std::uint64_t>(channel_count(layout) * bytes_per_sample(layout));
}

std::expected<Decoded, ImageError> make_sized(std::uint64_t width, std::uint64_t height, SampleLayout layout,
                                              bool zeroed) {
    const auto size = decode_buffer_size(width, height, pixel_bytes(layout));
    if (!size) return std::unexpected(size.error());
    // Booked against the process's memory account before it is made, with the
    // RGBA picture it becomes when the samples are another layout.
    const std::uint64_t rgba = layout == SampleLayout::Rgba8 ? 0 : width * height * 4;
    // Both buffers are counted because conversion holds them at the same time: 1000 × 1000 pixels
    // of Rgb8 ask for 3,000,000 + 4,000,000 bytes. Rgba8 adds nothing, as convert_to_rgba8 moves
    // its buffer instead of copying it.
    if (auto room = memory::Account::process().check(*size + rgba, fmt::format("{} × {} pixels", width, height));
        !room)
        return std::unexpected(ImageError{ImageErrorKind::Limits, std::move(room.error())});
    Decoded d;
    d.width = static_cast<std::uint32_t>(width);
    d.height = static_cast<std::uint32_t>(height);
    d.layout = layout;
    try {
        // The zeroed form leaves at 0 whatever a decoder does not reach. With the other form the
        // contents are not to be relied on, so the decoder has to write every byte itself.
        if (zeroed) d.samples.resize(*size, 0);
        else d.samples.resize(*size);
    } catch (const std::bad_alloc&) {
        return std::unexpected(ImageError::limits());
    }
    return d;
}

}  // namespace

std::expected<Decoded, ImageError> make_decoded(std::uint64_t width, std::uint64_t height, SampleLayout layout) {
    return make_sized(width, height, layout, true);
}

std::expected<Decoded, ImageError> make_decoded_for_overwrite(std::uint64_t width, std::uint64_t height,
                                                              SampleLayout layout) {
    return make_sized(width, height, layout, false);
}

std::expected<Decoded, ImageError> make_decoded_rgba8(std::uint64_t width, std::uint64_t height, SampleLayout source) {
    // The same limit as the samples of `source` would meet, so that a picture
    // is accepted or refused whichever way it is decoded.
    if (auto size = decode_buffer_size(width, height, pixel_bytes(source)); !size) return std::unexpected(size.error());
    const std::uint64_t rgba = width * height * 4;
    // Only the RGBA bytes are asked for, since no buffer of `source` samples is made here. For
    // Rgb16 that is 4 bytes a pixel, where make_sized would ask for 6 + 4.
    if (auto room = memory::Account::process().check(rgba, fmt::format("{} × {} pixels", width, height)); !room)
        return std::unexpected(ImageError{ImageErrorKind::Limits, std::move(room.error())});
    Decoded d;
    d.width = static_cast<std::uint32_t>(width);
    d.height = static_cast<std::uint32_t>(height);
    d.layout = SampleLayout::Rgba8;
    try {
        d.samples = large_buffer::make_for_overwrite(static_cast<std::size_t>(rgba));
    } catch (const std::bad_alloc&) {
        return std::unexpected(ImageError::limits());
    }
    return d;
}

namespace {

template <typename T>
T load(const std::uint8_t* p) {
    // Samples sit in a byte buffer that need not be aligned for T, so they are copied out rather
    // than read through a cast pointer. The bytes are taken in the machine's own order.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Converts every pixel with `fetch(source pixel pointer, out)` writing RGBA8.
template <typename Fetch>
void convert_pixels(const std::uint8_t* p, std::size_t src_stride, std::size_t count, std::uint8_t* out, Fetch fetch) {
    for (std::size_t i = 0; i < count; ++i, p += src_stride, out += 4) fetch(p, out);
}

}  // namespace

// `src` must hold `count` pixels of the layout and `out` count * 4 bytes, and the two must not
// overlap. Grey is repeated into red, green and blue, and a layout without alpha gets 255, fully
// opaque.
void convert_row_to_rgba8(SampleLayout layout, const std::uint8_t* src, std::size_t count, std::uint8_t* out) {
    const std::size_t stride = static_cast<std::size_t>(pixel_bytes(layout));
    switch (layout) {
        case SampleLayout::L8:
            convert_pixels(src, stride, count, out, [](const std::uint8_t* p, std::uint8_t* o) {
                o[0] = o[1] = o[2] = p[0];
                o[3] = 255;
            });
            break;
        case SampleLayout::La8:
            convert_pixels(src, stride, count, out, [](const std::uint8_t* p, std::uint8_t* o) {
                o[0] = o[1] = o[2] = p[0];
                o[3] = p[1];
            });
            break;
        case SampleLayout::Rgb8:
            convert_pixels(src, stride, count, out, [](const std::uint8_t* p, std::uint8_t* o) {
                o[0] = p[0];
                o[1] = p[1];
                o[2] = p[2];
                o[3] = 255;
            });
            break;
        case SampleLayout::Rgba8: std::memcpy(out, src, count * 4); break;
        case SampleLayout::L16:
            convert_pixels(src, stride, count, out, [](const std::uint8_t* p, std::uint8_t* o) {
                o[0] = o[1] = o[2] = u16_to_u8(load<std::uint16_t>(p));
                o[3] = 255;
            });
            break;
        case SampleLayout::La16:
            convert_pixels(src, stride, count, out, [](const std::uint8_t* p, std::uint8_t* o) {
                o[0] = o[1] = o[2] = u16_to_u8(load<std::uint16_t>(p));
                o[3] = u16_to_u8(load<std::uint16_t>(p + 2));
            });
            break;
        case SampleLayout::Rgb16:
            convert_pixels(src, stride, count, out, [](const std::uint8_t* p, std::uint8_t* o) {
                for (int c = 0; c < 3; ++c) o[c] = u16_to_u8(load<std::uint16_t>(p + 2 * c));
                o[3] = 255;
            });
            break;
        case SampleLayout::Rgba16:
            convert_pixels(src, stride, count, out, [](const std::uint8_t* p, std::uint8_t* o) {
                for (int c = 0; c < 4; ++c) o[c] = u16_to_u8(load<std::uint16_t>(p + 2 * c));
            });
            break;
        case SampleLayout::Rgb32F:
            convert_pixels(src, stride, count, out, [](const std::uint8_t* p, std::uint8_t* o) {
                for (int c = 0; c < 3; ++c) o[c] = linear_f32_to_u8(load<float>(p + 4 * c));
                o[3] = 255;
            });
            break;
        case SampleLayout::Rgba32F:
            convert_pixels(src, stride, count, out, [](const std::uint8_t* p, std::uint8_t* o) {
                for (int c = 0; c < 3; ++c) o[c] = linear_f32_to_u8(load<float>(p + 4 * c));
                // Alpha skips the sRGB curve that the colours go through: 0.5 becomes 128 as alpha
                // but 188 as a colour. It starts at byte 12, after three 4-byte floats.
                o[3] = f32_to_u8(load<float>(p + 12));
            });
            break;
    }
}

namespace {

// Pixels converted by one piece of work on the data-parallel pool.
constexpr std::size_t kConvertBlock = std::size_t{1} << 18;

RgbaImage convert_to_rgba8(Decoded&& d) {
    RgbaImage img;
    img.width = d.width;
    img.height = d.height;
    if (d.layout == SampleLayout::Rgba8) {
        img.pixels = std::move(d.samples);
        return img;
    }
    // The result is written whole: huge pages where the system has them, and
    // many threads sharing the work (and the first touch of its pages).
    const std::size_t count = static_cast<std::size_t>(d.width) * d.height;
    img.pixels = large_buffer::make_for_overwrite(count * 4);
    const std::size_t stride = static_cast<std::size_t>(pixel_bytes(d.layout));
    // Rounded up so that a last, partial block is covered: 1,000,000 pixels make 4 blocks, the
    // last holding 213,568. The blocks write separate parts of the output, so the threads need no
    // lock.
    const std::size_t blocks = (count + kConvertBlock - 1) / kConvertBlock;
    parallel::parallel_for(0, blocks, [&](std::size_t b, std::size_t e) {
        const std::size_t from = b * kConvertBlock, to = std::min(count, e * kConvertBlock);
        convert_row_to_rgba8(d.layout, d.samples.data() + from * stride, to - from, img.pixels.data() + from * 4);
    });
    return img;
}

}  // namespace

RgbaImage to_rgba8(Decoded&& d) {
    const int orientation = d.orientation;
    RgbaImage img = convert_to_rgba8(std::move(d));
    apply_orientation(img, orientation);
    return img;
}

// Returns the orientation from 1 to 8, and 1, which changes nothing, for a short block, an unknown
// byte order, a missing tag or a value out of range. Only the first directory is searched.
int exif_orientation(Bytes exif) {
    // The length is given because the text holds two zero bytes, at which a plain C string would
    // end. Offsets in the block count from the byte after this prefix, so it is cut off first.
    constexpr std::string_view kPrefix{"Exif\0\0", 6};
    if (exif.size() >= kPrefix.size() && std::memcmp(exif.data(), kPrefix.data(), kPrefix.size()) == 0)
        exif = exif.subspan(kPrefix.size());
    if (exif.size() < 8) return 1;
    const bool little = exif[0] == 'I' && exif[1] == 'I';
    if (!little && !(exif[0] == 'M' && exif[1] == 'M')) return 1;
    // These readers check no bounds; each call below comes after the block's size has been
    // compared with the bytes it needs.
    const auto u16 = [&](std::size_t at) -> std::uint32_t {
        return little ? exif[at] | exif[at + 1] << 8 : exif[at] << 8 | exif[at + 1];
    };
    const auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    if (u16(2) != 42) return 1;
    const std::uint64_t directory = u32(4);
    if (directory + 2 > exif.size()) return 1;
    const std::uint32_t entries = u16(directory);
    constexpr std::uint32_t kOrientationTag = 0x0112;
    constexpr std::uint32_t kShortType = 3;
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Entries follow the 2-byte count and take 12 bytes each: tag at 0, type at 2, count at 4,
        // value at 8. With the directory at 8, entry 2 starts at 8 + 2 + 24 = 34.
        const std::uint64_t entry = directory + 2 + std::uint64_t{i} * 12;
        if (entry + 12 > exif.size()) break;
        if (u16(entry) != kOrientationTag) continue;
        if (u16(entry + 2) != kShortType || u32(entry + 4) < 1) return 1;
        const std::uint32_t value = u16(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

void apply_orientation(RgbaImage& image, int orientation) {
    if (orientation < 2 || orientation > 8) return;
    const std::size_t w = image.width, h = image.height;
    const bool swap = orientation >= 5;
    const std::size_t out_w = swap ? h : w, out_h = swap ? w : h;
    PixelBytes turned = large_buffer::make_for_overwrite(w * h * 4);
    for (std::size_t y = 0; y < out_h; ++y) {
        for (std::size_t x = 0; x < out_w; ++x) {
            // The stored pixel seen at (x, y) once the picture is upright.
            std::size_t sx = x, sy = y;
            // Orientations 5 to 8 exchange the axes, so x runs over the stored height and y over
            // the stored width. In case 6 a 3 × 2 picture becomes 2 × 3, and its (0, 0) comes from
            // stored (0, 1), the bottom left corner: a quarter turn clockwise.
            switch (orientation) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x, sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                case 5: sx = y, sy = x; break;
                case 6: sx = y, sy = h - 1 - x; break;
                case 7: sx = w - 1 - y, sy = h - 1 - x; break;
                case 8: sx = w - 1 - y, sy = x; break;
                default: break;
            }
            std::memcpy(turned.data() + (y * out_w + x) * 4, image.pixels.data() + (sy * w + sx) * 4, 4);
        }
    }
    image.pixels = std::move(turned);
    image.width = static_cast<std::uint32_t>(out_w);
    image.height = static_cast<std::uint32_t>(out_h);
}

std::vector<float> linear_f32_from_rgba8(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                                         bool keep_alpha) {
    const std::size_t count = static_cast<std::size_t>(width) * height;
    const std::size_t nch = keep_alpha ? 4 : 3;
    std::vector<float> out(count * nch);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = rgba + i * 4;
        float* o = out.data() + i * nch;
        // With alpha kept, a colour is made linear and then multiplied by alpha: white at alpha
        // 128 gives about 0.502 in all four channels. Without it, the colour is blended over white
        // first and made linear afterwards, leaving three floats a pixel.
        if (keep_alpha) {
            const float a = u8_to_f32(p[3]);
            for (int c = 0; c < 3; ++c) o[c] = u8_to_linear_f32(p[c]) * a;
            o[3] = a;
        } else {
            for (int c = 0; c < 3; ++c) o[c] = u8_to_linear_f32(over_white(p[c], p[3]));
        }
    }
    return out;
}

}  // namespace mesk::io::detail
