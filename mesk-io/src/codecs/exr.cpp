// OpenEXR through the OpenEXR library, over memory. Colour channels are read
// as 32-bit floats; a file without R, G or B channels (luminance and chroma)
// goes through the library's RGBA interface.
#include <ImfArray.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <ImfRgbaFile.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "codecs/byte_reader.hpp"
#include "codecs/codecs.hpp"

namespace mesk::io::detail {

namespace {

// OpenEXR colour is premultiplied by alpha; pixels here are straight.
void unpremultiply(Decoded& d) {
    auto* px = reinterpret_cast<float*>(d.samples.data());
    const std::size_t count = static_cast<std::size_t>(d.width) * d.height;
    for (std::size_t i = 0; i < count; ++i, px += 4) {
        const float a = px[3];
        // Negated so that a NaN alpha is skipped along with zero and negative ones; such pixels
        // keep their colour as stored. Otherwise a red of 0.25 at alpha 0.5 becomes 0.5.
        if (!(a > 0.0f)) continue;
        for (int c = 0; c < 3; ++c) px[c] /= a;
    }
}

// Feeds the library from a byte range. pos_ never passes data_.size(), as read and seekg both
// check before they move it, so the subtraction in read cannot wrap round. Failures are thrown,
// which is how the library expects a stream to report them, and decode_exr turns them into its own
// error.
class MemoryIStream : public Imf::IStream {
public:
    explicit MemoryIStream(Bytes data) : Imf::IStream("memory"), data_(data) {}
    bool read(char c[], int n) override {
        if (n < 0 || static_cast<std::uint64_t>(n) > data_.size() - pos_)
            throw std::runtime_error("unexpected end of file");
        std::memcpy(c, data_.data() + pos_, static_cast<std::size_t>(n));
        pos_ += static_cast<std::uint64_t>(n);
        return pos_ < data_.size();
    }
    uint64_t tellg() override { return pos_; }
    void seekg(uint64_t pos) override {
        if (pos > data_.size()) throw std::runtime_error("seek past the end of file");
        pos_ = pos;
    }

private:
    Bytes data_;
    std::uint64_t pos_ = 0;
};

// Collects the encoded file in memory. Writes may land inside what is already there: the library
// goes back to fill in the line offset table, so write overlays existing bytes and grows the
// vector just when the end moves out.
class MemoryOStream : public Imf::OStream {
public:
    MemoryOStream() : Imf::OStream("memory") {}
    void write(const char c[], int n) override {
        const std::uint64_t end = pos_ + static_cast<std::uint64_t>(n);
        if (end > bytes.size()) bytes.resize(static_cast<std::size_t>(end));
        std::memcpy(bytes.data() + pos_, c, static_cast<std::size_t>(n));
        pos_ = end;
    }
    uint64_t tellp() override { return pos_; }
    void seekp(uint64_t pos) override { pos_ = pos; }
    std::vector<std::uint8_t> bytes;

private:
    std::uint64_t pos_ = 0;
};

// What peek_header learns without the library. A tile size of 0 means no tiles attribute was
// found, and compression -1 that none was given; header_end is the offset right after the header,
// from which decode_exr works out how many bytes remain for pixels.
struct HeaderSizes {
    std::int64_t width = 0, height = 0;
    std::uint64_t tile_w = 0, tile_h = 0;
    int compression = -1;
    // Each channel's sample size and sampling, as the channel list declares them.
    struct Channel {
        std::uint32_t bytes = 0;
        std::int32_t x_sampling = 1, y_sampling = 1;
    };
    std::vector<Channel> channels;
    std::uint64_t header_end = 0;
};

// What one stored byte can give at most, by compression (none, RLE, ZIPS,
// ZIP, PIZ, PXR24, B44, B44A, DWAA, DWAB); 0 where no floor is known. A header
// without the attribute reads as the library's default, ZIP.
std::uint64_t exr_expansion(int compression) {
    switch (compression) {
        case -1: return 1032;
        case 0: return 1;
        case 1: return 64;
        // These three end in deflate, whose longest match gives 258 bytes for as little as two
        // bits: 258 * 4 = 1032 to one.
        case 2:
        case 3:
        case 5: return 1032;
        case 6:
        case 7: return 11;
        default: return 0;
    }
}

// The fewest sample bytes the channel list asks for over the data window;
// at least a quarter byte a pixel (one half-float channel sampled every other
// row and column), so an empty channel list cannot make a picture from nothing.
std::uint64_t exr_sample_floor(const HeaderSizes& s) {
    const auto w = static_cast<std::uint64_t>(s.width), h = static_cast<std::uint64_t>(s.height);
    std::uint64_t bytes = 0;
    // A 100 by 100 window with three half channels at full sampling gives 3 * 2 * 100 * 100 =
    // 60000, well over the floor of 2500. The divisions round down, so the sum stays on the low
    // side when the size is not a multiple of the sampling.
    for (const auto& c : s.channels) {
        // Sampling comes straight from the file: zero would divide by zero and a negative value
        // would turn huge as unsigned, so such a channel adds nothing.
        if (c.x_sampling < 1 || c.y_sampling < 1) continue;
        bytes += std::uint64_t{c.bytes} * (w / static_cast<std::uint64_t>(c.x_sampling)) *
                 (h / static_cast<std::uint64_t>(c.y_sampling));
    }
    return std::max(bytes, w * h / 4);
}

// Reads the data window (and tile size) of the first header ourselves, so a
// tiny file cannot make the library allocate for an enormous picture.
std::optional<HeaderSizes> peek_header(Bytes data) {
    ByteReader r(data);
    auto magic = r.u32le();
    auto version = r.u32le();
    if (!magic || *magic != 20000630u || !version) return std::nullopt;
    auto read_cstring = [&](std::string& out) -> bool {
        out.clear();
        for (;;) {
            auto c = r.u8();
            if (!c) return false;
            if (*c == 0) return true;
            if (out.size() > 255) return false;
            out.push_back(static_cast<char>(*c));
        }
    };
    HeaderSizes sizes;
    bool have_window = false;
    std::string name, type;
    for (;;) {
        if (!read_cstring(name)) return std::nullopt;
        if (name.empty()) break;
        if (!read_cstring(type)) return std::nullopt;
        auto size = r.u32le();
        if (!size) return std::nullopt;
        const std::size_t start = r.pos();
        if (name == "dataWindow" && type == "box2i" && *size == 16) {
            auto x0 = r.i32le(), y0 = r.i32le(), x1 = r.i32le(), y1 = r.i32le();
            if (!x0 || !y0 || !x1 || !y1) return std::nullopt;
            // Both corners lie inside the window, hence the + 1: x from 0 to 1919 is 1920 wide.
            // The 64-bit subtraction keeps corners at opposite ends of the int range from
            // overflowing, and reversed corners give zero or less, which decode_exr refuses.
            sizes.width = static_cast<std::int64_t>(*x1) - *x0 + 1;
            sizes.height = static_cast<std::int64_t>(*y1) - *y0 + 1;
            have_window = true;
        } else if (name == "compression" && type == "compression" && *size == 1) {
            auto c = r.u8();
            if (!c) return std::nullopt;
            sizes.compression = *c;
        } else if (name == "channels" && type == "chlist") {
            // Name, pixel type, linear flag and three reserved bytes, x and y
            // sampling; an empty name ends the list.
            const std::uint64_t end = static_cast<std::uint64_t>(start) + *size;
            std::string channel;
            for (;;) {
                if (!read_cstring(channel) || r.pos() > end) return std::nullopt;
                if (channel.empty()) break;
                auto kind = r.i32le();
                auto skipped = r.skip(4);
                auto xs = r.i32le(), ys = r.i32le();
                if (!kind || !skipped || !xs || !ys || r.pos() > end) return std::nullopt;
                // Pixel type 1 is half, 0 and 2 are 32-bit integer and float; an unknown type
                // counts as 0 bytes and leaves the minimum in exr_sample_floor to carry the check.
                const std::uint32_t bytes = *kind == 1 ? 2 : (*kind == 0 || *kind == 2) ? 4 : 0;
                sizes.channels.push_back({bytes, *xs, *ys});
            }
        } else if (name == "tiles" && type == "tiledesc" && *size >= 8) {
            auto tw = r.u32le(), th = r.u32le();
            if (!tw || !th) return std::nullopt;
            sizes.tile_w = *tw;
            sizes.tile_h = *th;
        }
        // Moves by the declared size whatever the branch above consumed, so unknown attributes are
        // passed over and a value read in part cannot shift the next name.
        if (!r.seek(static_cast<std::uint64_t>(start) + *size)) return std::nullopt;
    }
    if (!have_window) return std::nullopt;
    sizes.header_end = r.pos();
    return sizes;
}

}  // namespace

// Works in two stages: peek_header and the size checks run first, and the library is given the
// bytes after they pass. Library exceptions stop at the catch blocks, so callers see those
// failures as an ImageError value.
DecodeResult decode_exr(Bytes data) {
    const auto sizes = peek_header(data);
    if (!sizes) return std::unexpected(ImageError::decoding(ImageFormat::OpenExr, "invalid OpenEXR header"));
    if (sizes->width <= 0 || sizes->height <= 0)
        return std::unexpected(ImageError::decoding(ImageFormat::OpenExr, "invalid data window"));
    if (auto s = decode_buffer_size(static_cast<std::uint64_t>(sizes->width), static_cast<std::uint64_t>(sizes->height), 16);
        !s)
        return std::unexpected(s.error());
    if (sizes->tile_w || sizes->tile_h)
        if (auto s = decode_buffer_size(sizes->tile_w, sizes->tile_h, 16); !s) return std::unexpected(s.error());
    // A file too short for its samples, at the most its compression can give,
    // is refused before the library sizes its line buffers from the header and
    // fills the missing lines.
    const std::uint64_t stored = data.size() - sizes->header_end;
    // A 1000 by 1000 ZIP file with three half channels needs 6000000 bytes: 5750 stored bytes give
    // at most 5750 * 1032 + 65536 = 5999536 and are refused, 5751 pass.
    if (const std::uint64_t expansion = exr_expansion(sizes->compression);
        expansion != 0 && exr_sample_floor(*sizes) > stored * expansion + 65536)
        return std::unexpected(ImageError::decoding(ImageFormat::OpenExr, "the file is too short for its picture"));

    try {
        MemoryIStream stream(data);
        Imf::InputFile file(stream);
        const Imath::Box2i dw = file.header().dataWindow();
        const std::int64_t w = static_cast<std::int64_t>(dw.max.x) - dw.min.x + 1;
        const std::int64_t h = static_cast<std::int64_t>(dw.max.y) - dw.min.y + 1;
        // The limits above were checked against our own reading, so the library must agree on the
        // size before a buffer is made from it.
        if (w != sizes->width || h != sizes->height)
            return std::unexpected(ImageError::decoding(ImageFormat::OpenExr, "invalid data window"));
        const Imf::ChannelList& channels = file.header().channels();
        const bool has_rgb = channels.findChannel("R") || channels.findChannel("G") || channels.findChannel("B");
        const bool has_alpha = channels.findChannel("A") != nullptr;

        if (has_rgb) {
            auto made = make_decoded(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h),
                                     has_alpha ? SampleLayout::Rgba32F : SampleLayout::Rgb32F);
            if (!made) return std::unexpected(made.error());
            const std::size_t nch = has_alpha ? 4 : 3;
            const std::size_t xs = nch * sizeof(float);
            char* base = reinterpret_cast<char*>(made->samples.data());
            Imf::FrameBuffer fb;
            const char* names[] = {"R", "G", "B", "A"};
            // Slice::Make shifts the base by the window's corner, so that the pixel at dw.min
            // lands on the first sample. Its last argument fills channels the file lacks: with R
            // alone, green and blue read as 0.
            for (std::size_t c = 0; c < nch; ++c)
                fb.insert(names[c], Imf::Slice::Make(Imf::FLOAT, base + c * sizeof(float), dw, xs, xs * w, 1, 1,
                                                     c == 3 ? 1.0 : 0.0));
            file.setFrameBuffer(fb);
            file.readPixels(dw.min.y, dw.max.y);
            if (has_alpha) unpremultiply(*made);
            return std::move(*made);
        }

        MemoryIStream rgba_stream(data);
        Imf::RgbaInputFile rgba_file(rgba_stream);
        auto made = make_decoded(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), SampleLayout::Rgba32F);
        if (!made) return std::unexpected(made.error());
        Imf::Array2D<Imf::Rgba> px(h, w);
        // The library addresses pixel (x, y) as base + x + y * w in window coordinates. For a
        // window starting at (10, 20) and 100 wide the base is 2010 pixels before the array, so
        // (10, 20) falls on px[0][0].
        rgba_file.setFrameBuffer(&px[0][0] - dw.min.x - dw.min.y * w, 1, static_cast<size_t>(w));
        rgba_file.readPixels(dw.min.y, dw.max.y);
        float* out = reinterpret_cast<float*>(made->samples.data());
        for (std::int64_t y = 0; y < h; ++y)
            for (std::int64_t x = 0; x < w; ++x, out += 4) {
                const Imf::Rgba& p = px[y][x];
                out[0] = p.r;
                out[1] = p.g;
                out[2] = p.b;
                out[3] = p.a;
            }
        unpremultiply(*made);
        return std::move(*made);
    } catch (const std::bad_alloc&) {
        return std::unexpected(ImageError::limits());
    } catch (const std::exception& e) {
        return std::unexpected(ImageError::decoding(ImageFormat::OpenExr, e.what()));
    }
}

EncodeResult encode_exr(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    // The library's header takes int sizes, so anything above 0x7fffffff would not survive the
    // casts below.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return std::unexpected(ImageError::encoding(ImageFormat::OpenExr, "invalid picture size"));
    // An A channel only where some pixel is not opaque, as PNM does.
    const std::size_t count = static_cast<std::size_t>(width) * height;
    bool translucent = false;
    for (std::size_t i = 0; i < count && !translucent; ++i) translucent = rgba[i * 4 + 3] != 255;
    const std::size_t nch = translucent ? 4 : 3;
    const std::vector<float> samples = linear_f32_from_rgba8(rgba, width, height, translucent);
    try {
        MemoryOStream stream;
        {
            const char* names[] = {"R", "G", "B", "A"};
            Imf::Header header(static_cast<int>(width), static_cast<int>(height));
            for (std::size_t c = 0; c < nch; ++c) header.channels().insert(names[c], Imf::Channel(Imf::FLOAT));
            // The inner scope matters: the file's destructor goes back and writes the line offset
            // table into stream, so stream.bytes is complete once file is gone and must not be
            // moved out before that.
            Imf::OutputFile file(stream, header);
            Imf::FrameBuffer fb;
            const std::size_t xs = nch * sizeof(float);
            const char* base = reinterpret_cast<const char*>(samples.data());
            // The header's data window starts at (0, 0), so the bases need no shift. The
            // const_cast is there because Slice takes a char* for both directions; writePixels
            // just reads through it.
            for (std::size_t c = 0; c < nch; ++c)
                fb.insert(names[c], Imf::Slice(Imf::FLOAT, const_cast<char*>(base + c * sizeof(float)), xs, xs * width));
            file.setFrameBuffer(fb);
            file.writePixels(static_cast<int>(height));
        }
        return std::move(stream.bytes);
    } catch (const std::bad_alloc&) {
        return std::unexpected(ImageError::encoding(ImageFormat::OpenExr, "out of memory"));
    } catch (const std::exception& e) {
        return std::unexpected(ImageError::encoding(ImageFormat::OpenExr, e.what()));
    }
}

}  // namespace mesk::io::detail
