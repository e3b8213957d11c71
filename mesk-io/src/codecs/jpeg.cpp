// JPEG through libjpeg-turbo. Like libpng it reports errors by longjmp, so every
// C++ object is constructed before setjmp.
#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <optional>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "codecs/codecs.hpp"
#include "mesk/support/progress.hpp"

namespace mesk::io::detail {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

void on_error(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void on_message(j_common_ptr) {}

// A stream that ends before the picture does is an error, as in the other
// decoders, not a picture padded with grey; other warnings are ignored.
void on_warning(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) on_error(cinfo);
}

// The part of decoding that libjpeg may leave by longjmp; the samples it fills
// live in the caller's frame (see read_png for why).
[[gnu::noinline]] std::optional<ImageError> read_jpeg(Bytes data, Decoded& out) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};

    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = on_error;
    err.base.emit_message = on_warning;
    err.base.output_message = on_message;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return ImageError::decoding(ImageFormat::Jpeg, err.message);
    }
    jpeg_create_decompress(&cinfo);
    // The decoder's own working memory stays within the same limit.
    cinfo.mem->max_memory_to_use = static_cast<long>(kDecodeAllocationLimit);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    // Cameras say in EXIF how the picture is to be turned to stand upright.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    int orientation = 1;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        const Bytes marker(m->data, m->data_length);
        if (m->marker == JPEG_APP0 + 1 && marker.size() >= 6 && std::memcmp(marker.data(), "Exif\0\0", 6) == 0) {
            orientation = exif_orientation(marker);
            break;
        }
    }

    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    // Huffman coding spends at least one bit on every block's DC value, and a
    // block covers at most 32 x 32 pixels (8 x 8 at a quarter of the
    // resolution): a file too short for its picture is refused before the
    // picture's buffer is made. Arithmetic coding has no such floor.
    if (!cinfo.arith_code &&
        static_cast<std::uint64_t>(cinfo.image_width) * cinfo.image_height >
            static_cast<std::uint64_t>(data.size()) * 8 * 1024 + 65536) {
        std::strcpy(err.message, "the file is too short for its picture");
        jpeg_destroy_decompress(&cinfo);
        return ImageError::decoding(ImageFormat::Jpeg, err.message);
    }
    // Started first: a file that ends before its first scan fails here,
    // before the picture's buffer is made.
    jpeg_start_decompress(&cinfo);
    {
        // No libjpeg call happens while `made` is alive, so no longjmp can skip it.
        auto made = make_decoded(cinfo.image_width, cinfo.image_height, grey ? SampleLayout::L8 : SampleLayout::Rgba8);
        if (!made) {
            jpeg_destroy_decompress(&cinfo);
            return made.error();
        }
        out = std::move(*made);
        out.orientation = orientation;
    }
    const std::size_t stride = static_cast<std::size_t>(out.width) * (grey ? 1 : 4);
    if (cinfo.output_width != out.width || cinfo.output_height != out.height ||
        static_cast<std::size_t>(cinfo.output_width) * cinfo.output_components != stride)
        std::strcpy(err.message, "unexpected output size"), std::longjmp(err.jump, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Watched work hears of the rows done and may stop between them.
        if (cinfo.output_scanline % kRowsPerReport == 0) {
            if (progress::stop_requested()) {
                std::snprintf(err.message, sizeof err.message, "%s", progress::kStoppedText.data());
                std::longjmp(err.jump, 1);
            }
            progress::report(cinfo.output_scanline, cinfo.output_height);
        }
        JSAMPROW row = out.samples.data() + cinfo.output_scanline * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    if (cmyk) {
        // Adobe writes inverted CMYK: each stored value is the amount of paper left.
        const bool inverted = cinfo.saw_Adobe_marker;
        for (std::size_t i = 0; i + 4 <= out.samples.size(); i += 4) {
            std::uint8_t* p = out.samples.data() + i;
            unsigned c = p[0], m = p[1], y = p[2], k = p[3];
            if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            p[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
            p[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
            p[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
            p[3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return std::nullopt;
}

}  // namespace

DecodeResult decode_jpeg(Bytes data) {
    Decoded out;
    if (auto error = read_jpeg(data, out)) return std::unexpected(std::move(*error));
    return out;
}

EncodeResult encode_jpeg(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);

    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = on_error;
    err.base.output_message = on_message;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return std::unexpected(ImageError::encoding(ImageFormat::Jpeg, err.message));
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);  // quality 75
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // JPEG has no alpha: the picture is flattened onto white, as it would
        // look on a page, instead of showing the colours hidden under
        // transparent pixels.
        const std::uint8_t* src = rgba + static_cast<std::size_t>(cinfo.next_scanline) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) row[x * 3 + c] = over_white(src[x * 4 + c], src[x * 4 + 3]);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

}  // namespace mesk::io::detail
