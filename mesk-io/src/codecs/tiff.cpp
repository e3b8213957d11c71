// TIFF through libtiff over memory. Strip-organised grey and RGB pictures of
// 8, 16 or 32-bit integer, 16-bit float or 32-bit float samples are read directly, so 16-bit and
// float samples get the common conversions; every other layout (tiles, palettes, CMYK,
// YCbCr, bilevel) goes through libtiff's own 8-bit RGBA reader.
#include <half.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "codecs/codecs.hpp"

namespace mesk::io::detail {

namespace {

// The file as libtiff sees it: an in-memory read from input or a write into output, chosen by
// whether output is set. Its address is the client handle and the error handlers' user pointer, so
// it must outlive the TIFF opened on it.
struct MemFile {
    Bytes input;
    // Null means reading. Set, it points at a vector owned by the caller, which grows as libtiff
    // writes.
    std::vector<std::uint8_t>* output = nullptr;
    // Shared by reads, writes and seeks. When writing it may lie beyond the end of output until
    // the next write fills the gap.
    std::uint64_t pos = 0;
    // The first message libtiff reported; empty means none so far.
    std::string error;
};

// Reads during a write session see what has been written so far, because the size and the data
// pointer both follow output when it is set.
std::uint64_t file_size(const MemFile& f) { return f.output ? f.output->size() : f.input.size(); }

// Gives back what is left when fewer than n bytes remain, and 0 at or past the end. With 10 bytes
// in the file and pos at 8, a request for 4 copies 2 and moves pos to 10.
tmsize_t mem_read(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    const std::uint64_t size = file_size(*f);
    if (n <= 0 || f->pos >= size) return 0;
    const std::uint64_t take = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), size - f->pos);
    const std::uint8_t* src = f->output ? f->output->data() : f->input.data();
    std::memcpy(buf, src + f->pos, static_cast<std::size_t>(take));
    f->pos += take;
    return static_cast<tmsize_t>(take);
}

// Overwrites in place or extends the vector as needed; libtiff goes back to patch offsets it could
// not know earlier. When an earlier seek left a gap, resize fills it with zeros.
tmsize_t mem_write(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    if (!f->output || n < 0) return 0;
    const std::uint64_t end = f->pos + static_cast<std::uint64_t>(n);
    try {
        if (end > f->output->size()) f->output->resize(static_cast<std::size_t>(end));
    } catch (...) {
        // An exception must not cross libtiff's C frames, so a failed allocation becomes a short
        // write, with pos left where it was.
        return 0;
    }
    std::memcpy(f->output->data() + f->pos, buf, static_cast<std::size_t>(n));
    f->pos = end;
    return n;
}

// A whence other than SEEK_CUR or SEEK_END counts from the start.
toff_t mem_seek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemFile*>(h);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) base = f->pos;
    else if (whence == SEEK_END) base = file_size(*f);
    // toff_t is unsigned, so a backward step arrives as a huge value and relies on wrap-around:
    // pos 100 plus the unsigned form of -10 gives 90.
    const std::uint64_t target = base + off;
    // Reading never goes past the data; writing may seek ahead and fill later.
    if (!f->output && target > f->input.size()) return static_cast<toff_t>(-1);
    f->pos = target;
    return target;
}

// Nothing to release: the bytes belong to whoever made the MemFile.
int mem_close(thandle_t) { return 0; }
toff_t mem_size(thandle_t h) { return file_size(*static_cast<MemFile*>(h)); }
// Reading maps the bytes already in memory: libtiff reads a mapped file's
// strips and tiles in place, and takes a tile or strip whose stored byte count
// is larger than its size (ImageMagick writes RGB tiles so) as GIMP does.
int mem_map(thandle_t h, void** base, toff_t* size) {
    auto* f = static_cast<MemFile*>(h);
    // Returning 0 declines the mapping, and libtiff then works through mem_read and mem_seek. A
    // growing output vector could move its storage under a mapping.
    if (f->output || f->input.empty()) return 0;
    // libtiff only reads a mapped file.
    *base = const_cast<std::uint8_t*>(f->input.data());
    *size = f->input.size();
    return 1;
}
void mem_unmap(thandle_t, void*, toff_t) {}

// Keeps the first error, which is usually nearest the cause; later ones tend to be consequences.
// Text beyond 511 characters is cut off.
int on_error(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* f = static_cast<MemFile*>(user);
    if (f->error.empty()) {
        char buf[512];
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        f->error = buf;
    }
    // Nonzero tells libtiff the message has been dealt with, so its global handler does not print
    // it as well.
    return 1;
}

// Drops warnings but reports them as handled, which keeps them away from libtiff's global handler.
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Opens a TIFF over file, in mode "r" or "w", with handlers local to this handle rather than
// process-wide ones. The result is null on failure, with the reason usually in file.error. The
// file must stay at the same address until the TIFF is closed, since closing can still call back
// into it.
TiffPtr open_memory(MemFile& file, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, &file);
    // Caps each single allocation libtiff makes for itself, which the checks on the output buffer
    // do not cover.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kDecodeAllocationLimit));
    TIFF* tif = TIFFClientOpenExt("memory", mode, &file, mem_read, mem_write, mem_seek, mem_close, mem_size, mem_map,
                                  mem_unmap, options);
    // libtiff copies the settings while opening, so the options can go whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(options);
    return TiffPtr(tif);
}

// Prefers libtiff's own message; fallback is for failures it did not explain.
ImageError tiff_error(const MemFile& f, const char* fallback) {
    return ImageError::decoding(ImageFormat::Tiff, f.error.empty() ? fallback : f.error);
}

// Turns colour multiplied by alpha back into straight colour, in place. The last channel is alpha
// and max is its opaque value. Pixels go through a local array because samples is a byte buffer,
// read here as wider types.
template <typename T>
void unpremultiply(std::uint8_t* samples, std::size_t pixels, int channels, T max) {
    for (std::size_t i = 0; i < pixels; ++i) {
        T px[4];
        std::memcpy(px, samples + i * channels * sizeof(T), channels * sizeof(T));
        const T a = px[channels - 1];
        // Zero alpha would divide by zero, and full alpha leaves the colour as it is.
        if (a == T(0) || a == max) continue;
        for (int c = 0; c < channels - 1; ++c) {
            if constexpr (std::is_floating_point_v<T>) {
                px[c] = px[c] / a;
            } else {
                // Adding a / 2 rounds to nearest: 8-bit colour 64 at alpha 128 gives (16320 + 64)
                // / 128 = 128. Colour greater than its alpha would exceed the range, such as 200
                // at alpha 100 giving 510, and is held at max. The float branch has no such clamp.
                const std::uint64_t v = (static_cast<std::uint64_t>(px[c]) * max + a / 2) / a;
                px[c] = static_cast<T>(std::min<std::uint64_t>(v, max));
            }
        }
        std::memcpy(samples + i * channels * sizeof(T), px, channels * sizeof(T));
    }
}

// Reads row by row through one scanline buffer and converts each pixel to the chosen layout. It
// relies on the conditions behind direct in decode_tiff: interleaved strips, at least as many
// samples as the colour needs, and CMYK with 8 or 16-bit integers alone. Samples after the first
// extra one are stepped over.
DecodeResult read_direct(TIFF* tif, MemFile& file, std::uint32_t w, std::uint32_t h, std::uint16_t spp,
                         std::uint16_t bps, bool is_float, bool grey, bool cmyk, bool white_is_zero, bool has_alpha,
                         bool associated) {
    // Stored colour samples per pixel; ink (CMYK) becomes RGB as it is read.
    const int colour = grey ? 1 : cmyk ? 4 : 3;
    SampleLayout layout;
    // Float grey is widened to three colour channels here, while integer grey keeps its own
    // layouts. Integers of 32 bits take the 16-bit layouts of the last branch.
    if (is_float) layout = has_alpha ? SampleLayout::Rgba32F : SampleLayout::Rgb32F;
    else if (bps == 8) layout = grey ? (has_alpha ? SampleLayout::La8 : SampleLayout::L8)
                                     : (has_alpha ? SampleLayout::Rgba8 : SampleLayout::Rgb8);
    else layout = grey ? (has_alpha ? SampleLayout::La16 : SampleLayout::L16)
                       : (has_alpha ? SampleLayout::Rgba16 : SampleLayout::Rgb16);
    auto made = make_decoded(w, h, layout);
    if (!made) return std::unexpected(made.error());
    Decoded out = std::move(*made);

    const tmsize_t line_size = TIFFScanlineSize(tif);
    const std::size_t sample_bytes = bps / 8;
    // The pixel loop indexes line by w, spp and sample size, so a shorter scanline would be read
    // past its end. Three pixels of four 16-bit samples need 24 bytes.
    if (line_size <= 0 || static_cast<std::uint64_t>(line_size) < static_cast<std::uint64_t>(w) * spp * sample_bytes)
        return std::unexpected(tiff_error(file, "invalid scanline size"));
    std::vector<std::uint8_t> line(static_cast<std::size_t>(line_size));
    const int out_channels = channel_count(layout);
    const std::size_t out_sample = static_cast<std::size_t>(bytes_per_sample(layout));
    const std::size_t out_stride = static_cast<std::size_t>(w) * out_channels * out_sample;

    for (std::uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0) return std::unexpected(tiff_error(file, "cannot read scanline"));
        std::uint8_t* dst = out.samples.data() + y * out_stride;
        for (std::uint32_t x = 0; x < w; ++x) {
            // The source steps by stored samples and the destination by output channels; the two
            // differ when there are surplus samples, when ink becomes RGB or when float grey is
            // widened.
            const std::uint8_t* src = line.data() + static_cast<std::size_t>(x) * spp * sample_bytes;
            std::uint8_t* d = dst + static_cast<std::size_t>(x) * out_channels * out_sample;
            if (is_float) {
                // Four slots are enough: CMYK does not reach this branch as float, so there are at
                // most three colours and alpha.
                float v[4];
                const int stored = colour + (has_alpha ? 1 : 0);
                if (bps == 32) {
                    std::memcpy(v, src, sizeof(float) * stored);
                } else {
                    // Half floats are widened one by one, from their raw bits, to the 32-bit
                    // floats of the output.
                    for (int c = 0; c < stored; ++c) {
                        std::uint16_t bits;
                        std::memcpy(&bits, src + 2 * c, 2);
                        Imath::half h;
                        h.setBits(bits);
                        v[c] = static_cast<float>(h);
                    }
                }
                // The conditionals avoid reading entries of v that were not filled: plain grey
                // sets v[0] and nothing else.
                float px[4] = {v[0], grey ? v[0] : v[1], grey ? v[0] : v[2], has_alpha ? v[colour] : 1.0f};
                if (white_is_zero) px[0] = px[1] = px[2] = 1.0f - v[0];
                std::memcpy(d, px, out_channels * sizeof(float));
            } else if (cmyk) {
                // What the inks leave of white paper: each colour ink and the black.
                const auto ink = [&](int c) -> std::uint64_t {
                    if (bps == 8) return src[c];
                    std::uint16_t v;
                    std::memcpy(&v, src + 2 * c, 2);
                    return v;
                };
                // The black ink first sets how much paper stays visible, then each colour ink
                // takes its share, rounded. In 8 bits, cyan 155 and black 55 leave 100 and 200, so
                // red is (100 * 200 + 127) / 255 = 78.
                const std::uint64_t max = bps == 8 ? 255 : 65535;
                const std::uint64_t paper = max - ink(3);
                std::uint64_t px[4];
                for (int c = 0; c < 3; ++c) px[c] = ((max - ink(c)) * paper + max / 2) / max;
                // The sample after the four inks is alpha. Without alpha this value is not copied
                // out, as the layout then has three channels.
                px[3] = has_alpha ? ink(4) : max;
                for (int c = 0; c < out_channels; ++c) {
                    if (bps == 8) d[c] = static_cast<std::uint8_t>(px[c]);
                    else {
                        const auto v = static_cast<std::uint16_t>(px[c]);
                        std::memcpy(d + 2 * c, &v, 2);
                    }
                }
            } else {
                if (bps == 32) {
                    // 32-bit integer samples (GIMP's 32-bit integer precision)
                    // keep their nearest 16-bit value: 2^32 - 1 = 65535 x 65537.
                    for (int c = 0; c < out_channels; ++c) {
                        std::uint32_t v;
                        std::memcpy(&v, src + 4 * c, 4);
                        // Adding half the divisor rounds to nearest: 32768 gives 0 and 32769 gives
                        // 1. The sum is taken in 64 bits because it would overflow 32 near the top
                        // of the range.
                        const auto v16 = static_cast<std::uint16_t>((std::uint64_t{v} + 32768) / 65537);
                        std::memcpy(d + 2 * c, &v16, 2);
                    }
                } else {
                    // Stored and output samples have the same width and order here, so colour and
                    // the alpha that may follow are copied together.
                    std::memcpy(d, src, out_channels * out_sample);
                }
                // White-is-zero implies grey, so the first channel is the whole colour and alpha
                // stays untouched. The 16-bit branch also serves 32-bit sources, which are already
                // reduced in d.
                if (white_is_zero) {
                    if (bps == 8) d[0] = static_cast<std::uint8_t>(255 - d[0]);
                    else {
                        std::uint16_t v;
                        std::memcpy(&v, d, 2);
                        v = static_cast<std::uint16_t>(65535 - v);
                        std::memcpy(d, &v, 2);
                    }
                }
            }
        }
    }
    // Works on the converted output, so the types follow the layout and not the file: half floats
    // are handled as float, and 32-bit integers as 16-bit.
    if (associated) {
        const std::size_t pixels = static_cast<std::size_t>(w) * h;
        if (is_float) unpremultiply<float>(out.samples.data(), pixels, out_channels, 1.0f);
        else if (bps == 8) unpremultiply<std::uint8_t>(out.samples.data(), pixels, out_channels, 255);
        else unpremultiply<std::uint16_t>(out.samples.data(), pixels, out_channels, 65535);
    }
    return out;
}

// An indexed picture with transparency: libtiff's RGBA reader refuses or
// drops the alpha stored beside each index, so these rows are read here.
DecodeResult read_palette_alpha(TIFF* tif, MemFile& file, std::uint32_t w, std::uint32_t h, std::uint16_t spp,
                                std::uint16_t bps) {
    // libtiff owns these three arrays; they stay valid while tif is open and are not freed here.
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        return std::unexpected(tiff_error(file, "missing colour map"));
    // The map has one entry for each possible index: 16 at 4 bits. The highest index, top, doubles
    // as the sample mask and as the opaque alpha value.
    const int entries = 1 << bps;
    const unsigned top = static_cast<unsigned>(entries - 1);
    // Some old writers store 8-bit values in the 16-bit map.
    bool eight_bit_map = true;
    // A single entry above 255 in any channel marks the whole map as 16-bit.
    for (int i = 0; i < entries; ++i)
        if (red[i] > 255 || green[i] > 255 || blue[i] > 255) eight_bit_map = false;
    // Since 65535 = 255 * 257, dividing by 257 maps 16 bits to 8, and the 128 rounds to nearest:
    // 32896 gives 128.
    const auto level = [&](std::uint16_t v) {
        return static_cast<std::uint8_t>(eight_bit_map ? v : (std::uint32_t{v} + 128) / 257);
    };
    auto made = make_decoded(w, h, SampleLayout::Rgba8);
    if (!made) return std::unexpected(made.error());
    Decoded out = std::move(*made);
    const tmsize_t line_size = TIFFScanlineSize(tif);
    // Compared in bits, because samples can be smaller than a byte: five pixels of two 4-bit
    // samples take 40 bits, or 5 bytes.
    if (line_size <= 0 || static_cast<std::uint64_t>(line_size) * 8 < static_cast<std::uint64_t>(w) * spp * bps)
        return std::unexpected(tiff_error(file, "invalid scanline size"));
    std::vector<std::uint8_t> line(static_cast<std::size_t>(line_size));
    // Samples are packed from the high bits of each byte.
    const auto sample = [&](std::size_t i) -> unsigned {
        const std::size_t bit = i * bps;
        return (line[bit / 8] >> (8 - bps - bit % 8)) & top;
    };
    for (std::uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0)
            return std::unexpected(tiff_error(file, "cannot read scanline"));
        std::uint8_t* d = out.samples.data() + static_cast<std::size_t>(y) * w * 4;
        for (std::uint32_t x = 0; x < w; ++x, d += 4) {
            const std::size_t first = static_cast<std::size_t>(x) * spp;
            // The mask in sample keeps the index at or below top, so it cannot leave the colour
            // map.
            const unsigned index = sample(first);
            d[0] = level(red[index]);
            d[1] = level(green[index]);
            d[2] = level(blue[index]);
            // Alpha is scaled from 0..top to 0..255 with rounding: at 4 bits, 7 gives (1785 + 7) /
            // 15 = 119.
            d[3] = static_cast<std::uint8_t>((sample(first + 1) * 255 + top / 2) / top);
        }
    }
    return out;
}

// The fallback for layouts the other two readers do not take. libtiff does the colour conversion
// and delivers 8-bit RGBA with the first row at the top.
DecodeResult read_via_rgba(TIFF* tif, MemFile& file, std::uint32_t w, std::uint32_t h, bool has_alpha) {
    char message[1024] = {};
    // Asks first whether libtiff can convert this layout, which gives a specific reason before the
    // picture's buffer is made.
    if (!TIFFRGBAImageOK(tif, message)) return std::unexpected(ImageError::decoding(ImageFormat::Tiff, message));
    auto made = make_decoded(w, h, SampleLayout::Rgba8);
    if (!made) return std::unexpected(made.error());
    Decoded out = std::move(*made);
    // libtiff fills packed 32-bit pixels; they are unpacked in place, so the
    // picture is held once.
    auto* raster = reinterpret_cast<std::uint32_t*>(out.samples.data());
    // The final 0 asks libtiff to carry on after a read error instead of stopping at the first.
    if (!TIFFReadRGBAImageOriented(tif, w, h, raster, ORIENTATION_TOPLEFT, 0))
        return std::unexpected(tiff_error(file, "cannot read the picture"));
    const std::size_t count = static_cast<std::size_t>(w) * h;
    for (std::size_t i = 0; i < count; ++i) {
        // The whole pixel is copied out before its bytes are overwritten, as both occupy the same
        // four bytes. The TIFFGet macros take channels by value, so the result is R, G, B, A in
        // memory on either byte order.
        std::uint32_t p;
        std::memcpy(&p, out.samples.data() + i * 4, 4);
        std::uint8_t* d = out.samples.data() + i * 4;
        d[0] = static_cast<std::uint8_t>(TIFFGetR(p));
        d[1] = static_cast<std::uint8_t>(TIFFGetG(p));
        d[2] = static_cast<std::uint8_t>(TIFFGetB(p));
        d[3] = static_cast<std::uint8_t>(TIFFGetA(p));
    }
    // libtiff hands out premultiplied colour.
    if (has_alpha) unpremultiply<std::uint8_t>(out.samples.data(), count, 4, 255);
    return out;
}

}  // namespace

// Reads the tags, refuses sizes that are too large or that the data cannot back, then picks one of
// three readers and settles the orientation. The order matters: the refusals come before a reader
// allocates the picture.
DecodeResult decode_tiff(Bytes data) {
    // Declared before tif so that it is destroyed after it.
    MemFile file{data, nullptr, 0, {}};
    TiffPtr tif = open_memory(file, "r");
    if (!tif) return std::unexpected(tiff_error(file, "not a TIFF file"));
    std::uint32_t w = 0, h = 0;
    std::uint16_t spp = 1, bps = 1, format = SAMPLEFORMAT_UINT, photometric = 0, planar = PLANARCONFIG_CONTIG;
    std::uint16_t extra_count = 0;
    std::uint16_t* extra = nullptr;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h) || w == 0 ||
        h == 0)
        return std::unexpected(tiff_error(file, "missing picture size"));
    // The Defaulted calls supply the standard's value for an absent tag, such as 1 bit and 1
    // sample per pixel. The extra array stays owned by libtiff.
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
    // Without this tag the sample count decides: three or more are taken as RGB, fewer as grey
    // with black at zero.
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    // At least 4 bytes a pixel are counted because the RGBA reader makes that much even from a
    // 1-bit picture.
    if (auto size = decode_buffer_size(w, h, std::max<std::uint64_t>(4, static_cast<std::uint64_t>(spp) * ((bps + 7) / 8)));
        !size)
        return std::unexpected(size.error());

    // With the common lossless codecs one stored byte gives at most so many
    // (deflate 1032, LZW about 3641, PackBits 64): a file too short for its
    // picture is refused before the picture's buffer is made.
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    std::uint64_t ratio = 0;
    switch (compression) {
        case COMPRESSION_NONE: ratio = 1; break;
        case COMPRESSION_PACKBITS: ratio = 64; break;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE: ratio = 1032; break;
        case COMPRESSION_LZW: ratio = 3641; break;
        default: break;  // other codecs: no such floor is known
    }
    if (ratio != 0) {
        const bool tiled = TIFFIsTiled(tif.get());
        const std::uint32_t chunks = tiled ? TIFFNumberOfTiles(tif.get()) : TIFFNumberOfStrips(tif.get());
        std::uint64_t* counts = nullptr;
        std::uint64_t stored = 0;
        // Each count comes from the file, so it is capped at the file's size, and the sum is
        // capped again below. If the counts are absent, stored stays 0.
        if (TIFFGetField(tif.get(), tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) && counts)
            for (std::uint32_t i = 0; i < chunks; ++i) stored += std::min<std::uint64_t>(counts[i], data.size());
        const std::uint64_t needed = static_cast<std::uint64_t>(w) * h * spp * bps / 8;
        // The 65536 is slack that lets small pictures through. A 1000 x 1000 8-bit RGB picture
        // needs 3000000 bytes: with 100000 stored it is refused uncompressed (limit 165536) but
        // goes on with deflate (limit 103265536).
        if (needed > std::min<std::uint64_t>(stored, data.size()) * ratio + 65536)
            return std::unexpected(ImageError::decoding(ImageFormat::Tiff, "the file is too short for its picture"));
    }

    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool rgb = photometric == PHOTOMETRIC_RGB;
    std::uint16_t inkset = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_INKSET, &inkset);
    // Separated pictures with other ink sets, or with fewer than four samples, are left to the
    // RGBA reader.
    const bool cmyk = photometric == PHOTOMETRIC_SEPARATED && inkset == INKSET_CMYK && spp >= 4;
    const int colour = grey ? 1 : cmyk ? 4 : 3;
    // An extra sample counts as alpha when it lies beyond the colour samples; only the first is
    // looked at, to see whether colour was multiplied by it.
    const bool has_alpha = extra_count > 0 && extra && spp > colour;
    const bool associated = has_alpha && extra[0] == EXTRASAMPLE_ASSOCALPHA;
    const bool is_float = format == SAMPLEFORMAT_IEEEFP && (bps == 32 || bps == 16);
    const bool integer = format == SAMPLEFORMAT_UINT && (bps == 8 || bps == 16);
    // read_direct needs whole rows of interleaved samples, which rules out tiles and separate
    // planes. 32-bit integers are accepted for grey and RGB but not for CMYK.
    const bool direct =
        !TIFFIsTiled(tif.get()) && planar == PLANARCONFIG_CONTIG && spp >= colour &&
        (((grey || rgb) && (is_float || integer || (format == SAMPLEFORMAT_UINT && bps == 32))) || (cmyk && integer));
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    // Values outside the eight defined orientations are treated as upright.
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT) orientation = ORIENTATION_TOPLEFT;
    // The bit depths are those that divide a byte evenly, as the sample unpacking requires, and
    // the second sample must exist to be read as alpha.
    const bool palette_alpha = !TIFFIsTiled(tif.get()) && planar == PLANARCONFIG_CONTIG &&
                               photometric == PHOTOMETRIC_PALETTE && (bps == 1 || bps == 2 || bps == 4 || bps == 8) &&
                               format == SAMPLEFORMAT_UINT && spp >= 2 && extra_count > 0;
    DecodeResult decoded = direct          ? read_direct(tif.get(), file, w, h, spp, bps, is_float, grey, cmyk,
                                                         photometric == PHOTOMETRIC_MINISWHITE, has_alpha, associated)
                           : palette_alpha ? read_palette_alpha(tif.get(), file, w, h, spp, bps)
                                           : read_via_rgba(tif.get(), file, w, h, extra_count > 0);
    if (!decoded) return decoded;
    // These readers return rows as stored, so the tag is passed on whole for the caller to apply.
    if (direct || palette_alpha) {
        decoded->orientation = orientation;
    } else if (orientation >= ORIENTATION_LEFTTOP) {
        // libtiff mirrors the rows as it reads but never swaps width and
        // height: a turned picture is left with its transposition to do.
        decoded->orientation = orientation == ORIENTATION_LEFTTOP || orientation == ORIENTATION_RIGHTBOT ? 5 : 7;
    }
    return decoded;
}

// Writes straight 8-bit RGBA as LZW strips into a vector through the MemFile callbacks. rgba must
// hold width * height * 4 bytes with no padding between rows.
EncodeResult encode_tiff(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes;
    // A non-null output is what switches the callbacks to writing.
    MemFile file{{}, &bytes, 0, {}};
    if (width == 0 || height == 0)
        return std::unexpected(ImageError::encoding(ImageFormat::Tiff, "the picture is empty"));
    {
        // The inner scope closes the TIFF before bytes is returned, as closing may still write to
        // it and report errors.
        TiffPtr tif = open_memory(file, "w");
        if (!tif) return std::unexpected(ImageError::encoding(ImageFormat::Tiff, file.error));
        // RGB accounts for three of the four samples, so the fourth has to be declared;
        // unassociated means colour is not multiplied by alpha.
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif.get(), TIFFTAG_EXTRASAMPLES, 1, extra);
        TIFFSetField(tif.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // Set after the size, sample and compression fields, from which libtiff works out its
        // default strip height.
        TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif.get(), 0));
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
        for (std::uint32_t y = 0; y < height; ++y) {
            // libtiff takes a non-const buffer and may alter it while encoding, so each row is
            // copied and the caller's pixels stay unchanged.
            std::memcpy(row.data(), rgba + static_cast<std::size_t>(y) * width * 4, row.size());
            if (TIFFWriteScanline(tif.get(), row.data(), y, 0) < 0)
                return std::unexpected(ImageError::encoding(ImageFormat::Tiff, file.error.empty() ? "write failed" : file.error));
        }
        // TIFFClose returns nothing, so pending data and the directory are flushed here, where
        // failure can be seen.
        if (!TIFFFlush(tif.get()))
            return std::unexpected(ImageError::encoding(ImageFormat::Tiff, file.error.empty() ? "write failed" : file.error));
    }
    // Catches errors reported without a failing return value, including those raised while
    // closing.
    if (!file.error.empty()) return std::unexpected(ImageError::encoding(ImageFormat::Tiff, file.error));
    return bytes;
}

}  // namespace mesk::io::detail
