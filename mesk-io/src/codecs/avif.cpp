// AVIF reading and writing through libavif. Writing: full-resolution chroma,
// high colour quality, lossless alpha.
#include <avif/avif.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "codecs/codecs.hpp"

namespace mesk::io::detail {

namespace {

// Lets unique_ptr release the libavif object on an early return. The picture at decoder->image
// belongs to its decoder, so only encode_avif, which creates a picture of its own, needs this
// deleter.
struct AvifImageFree {
    void operator()(avifImage* p) const { avifImageDestroy(p); }
};
struct AvifEncoderFree {
    void operator()(avifEncoder* p) const { avifEncoderDestroy(p); }
};
struct AvifDecoderFree {
    void operator()(avifDecoder* p) const { avifDecoderDestroy(p); }
};

// The EXIF orientation that stands the picture up as its rotation ('irot',
// a quarter turn anticlockwise per step) then mirror ('imir': 0 exchanges top
// and bottom, 1 left and right) boxes say.
int avif_orientation(const avifImage& image) {
    // Without its flag a box counts as absent, whatever its field holds. The masks here and below
    // keep both indices inside the table.
    const int angle = (image.transformFlags & AVIF_TRANSFORM_IROT) ? image.irot.angle & 3 : 0;
    // The rows are no mirror, mirror 0 and mirror 1; the columns are quarter turns anticlockwise.
    // One turn with mirror 0 reads kTurned[1][1], which is 5, the transposed picture.
    static constexpr int kTurned[3][4] = {{1, 8, 3, 6}, {4, 5, 2, 7}, {2, 7, 4, 5}};
    const int mirror = (image.transformFlags & AVIF_TRANSFORM_IMIR) ? 1 + (image.imir.mode & 1) : 0;
    return kTurned[mirror][angle];
}

}  // namespace

DecodeResult decode_avif(Bytes data) {
    std::unique_ptr<avifDecoder, AvifDecoderFree> decoder(avifDecoderCreate());
    if (!decoder) return std::unexpected(ImageError::decoding(ImageFormat::Avif, "out of memory"));
    decoder->maxThreads = 1;
    // The decoder's own size limit, below the program's decoding limit.
    decoder->imageSizeLimit = static_cast<std::uint32_t>(std::min<std::uint64_t>(AVIF_DEFAULT_IMAGE_SIZE_LIMIT, 1u << 27));
    // libavif reads this memory in place, so data must outlive the decoder.
    if (avifResult r = avifDecoderSetIOMemory(decoder.get(), data.data(), data.size()); r != AVIF_RESULT_OK)
        return std::unexpected(ImageError::decoding(ImageFormat::Avif, avifResultToString(r)));
    if (avifResult r = avifDecoderParse(decoder.get()); r != AVIF_RESULT_OK)
        return std::unexpected(ImageError::decoding(ImageFormat::Avif, avifResultToString(r)));
    const avifImage* info = decoder->image;
    // Check the size before the picture is decoded; an animation gives its first frame.
    auto made = make_decoded(info->width, info->height, SampleLayout::Rgba8);
    if (!made) return std::unexpected(made.error());
    // Parsing has read only the container; this call decodes the first frame into decoder->image.
    if (avifResult r = avifDecoderNextImage(decoder.get()); r != AVIF_RESULT_OK)
        return std::unexpected(ImageError::decoding(ImageFormat::Avif, avifResultToString(r)));
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, decoder->image);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    // The defaults take the picture's own depth. Setting 8 scales 10 and 12 bit pictures down to
    // the four bytes a pixel that the buffer holds.
    rgb.depth = 8;
    rgb.pixels = made->samples.data();
    rgb.rowBytes = made->width * 4;
    // The buffer was sized from the header, but the conversion writes as many pixels as the
    // decoded frame has, so a larger frame would run past the end.
    if (decoder->image->width != made->width || decoder->image->height != made->height)
        return std::unexpected(ImageError::decoding(ImageFormat::Avif, "the picture size changed while decoding"));
    if (avifResult r = avifImageYUVToRGB(decoder->image, &rgb); r != AVIF_RESULT_OK)
        return std::unexpected(ImageError::decoding(ImageFormat::Avif, avifResultToString(r)));
    // The conversion leaves rotation and mirroring undone; the orientation hands them on to
    // to_rgba8.
    made->orientation = avif_orientation(*decoder->image);
    return std::move(*made);
}

EncodeResult encode_avif(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > 65536 || height > 65536)
        return std::unexpected(ImageError::encoding(ImageFormat::Avif, "AVIF pictures are 1 to 65536 pixels a side"));
    std::unique_ptr<avifImage, AvifImageFree> image(avifImageCreate(width, height, 8, AVIF_PIXEL_FORMAT_YUV444));
    if (!image) return std::unexpected(ImageError::encoding(ImageFormat::Avif, "out of memory"));
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image.get());
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    // The field is not const because the same struct also serves as an output; the conversion to
    // YUV only reads the pixels.
    rgb.pixels = const_cast<std::uint8_t*>(rgba);
    rgb.rowBytes = width * 4;
    if (avifResult r = avifImageRGBToYUV(image.get(), &rgb); r != AVIF_RESULT_OK)
        return std::unexpected(ImageError::encoding(ImageFormat::Avif, avifResultToString(r)));

    std::unique_ptr<avifEncoder, AvifEncoderFree> encoder(avifEncoderCreate());
    if (!encoder) return std::unexpected(ImageError::encoding(ImageFormat::Avif, "no AV1 encoder is available"));
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    encoder->maxThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    encoder->speed = 6;
    // Equal bounds pin the quantizer, on a scale from 0 (lossless) to 63 (coarsest).
    encoder->minQuantizer = 8;
    encoder->maxQuantizer = 8;
    encoder->minQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
    encoder->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
    avifRWData output = AVIF_DATA_EMPTY;
    if (avifResult r = avifEncoderWrite(encoder.get(), image.get(), &output); r != AVIF_RESULT_OK) {
        avifRWDataFree(&output);
        return std::unexpected(ImageError::encoding(ImageFormat::Avif, avifResultToString(r)));
    }
    std::vector<std::uint8_t> bytes(output.data, output.data + output.size);
    avifRWDataFree(&output);
    return bytes;
}

}  // namespace mesk::io::detail
