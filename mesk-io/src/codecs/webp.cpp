// WebP through libwebp. An animation yields its first frame on the full canvas,
// turned by the file's EXIF orientation as a still picture is.
// Writing is lossless and keeps the colour of fully transparent pixels, so a
// saved picture reads back exactly.
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "codecs/codecs.hpp"
#include "mesk/support/progress.hpp"

namespace mesk::io::detail {

namespace {

// The bytes of the stream handed to the decoder at a time.
constexpr std::size_t kPiece = std::size_t{1} << 20;

// The orientation an EXIF chunk of an extended file names, or 1.
int webp_orientation(Bytes data) {
    const WebPData wd{data.data(), data.size()};
    WebPDemuxer* demux = WebPDemux(&wd);
    if (!demux) return 1;
    int orientation = 1;
    WebPChunkIterator chunk{};
    if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG) && WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
        orientation = exif_orientation(Bytes(chunk.chunk.bytes, chunk.chunk.size));
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
    return orientation;
}

}  // namespace

DecodeResult decode_webp(Bytes data) {
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK)
        return std::unexpected(ImageError::decoding(ImageFormat::WebP, "invalid WebP header"));
    if (features.width <= 0 || features.height <= 0)
        return std::unexpected(ImageError::decoding(ImageFormat::WebP, "invalid dimensions"));

    // For an animation these are the canvas size, which the animation decoder
    // allocates as soon as it is created.
    if (auto size = decode_buffer_size(static_cast<std::uint64_t>(features.width),
                                       static_cast<std::uint64_t>(features.height), 4);
        !size)
        return std::unexpected(size.error());

    if (features.has_animation) {
        WebPData wd{data.data(), data.size()};
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options))
            return std::unexpected(ImageError::decoding(ImageFormat::WebP, "decoder version mismatch"));
        options.color_mode = MODE_RGBA;
        options.use_threads = 0;
        WebPAnimDecoder* dec = WebPAnimDecoderNew(&wd, &options);
        if (!dec) return std::unexpected(ImageError::decoding(ImageFormat::WebP, "invalid animation"));
        WebPAnimInfo info{};
        WebPAnimDecoderGetInfo(dec, &info);
        auto made = make_decoded(info.canvas_width, info.canvas_height, SampleLayout::Rgba8);
        if (!made) {
            WebPAnimDecoderDelete(dec);
            return std::unexpected(made.error());
        }
        std::uint8_t* frame = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(dec, &frame, &timestamp) || !frame) {
            WebPAnimDecoderDelete(dec);
            return std::unexpected(ImageError::decoding(ImageFormat::WebP, "cannot decode the first frame"));
        }
        std::memcpy(made->samples.data(), frame, made->samples.size());
        WebPAnimDecoderDelete(dec);
        made->orientation = webp_orientation(data);  // the file's EXIF turns every frame
        return std::move(*made);
    }

    // Straight into the picture's RGBA buffer, opaque or not: libwebp writes
    // 255 where the file has no alpha. WebP has no floor on the bytes a
    // picture takes (a tiny file of one colour may hold hundreds of
    // megabytes), and only the decode itself tells a whole stream from one
    // that ends early. The buffer is therefore made unfilled, so its pages are
    // touched only as decoded rows arrive: a stream too short for its picture
    // fails having cost what it held, and a whole one costs one buffer.
    auto made = make_decoded_for_overwrite(static_cast<std::uint32_t>(features.width),
                                           static_cast<std::uint32_t>(features.height), SampleLayout::Rgba8);
    if (!made) return std::unexpected(made.error());
    // The stream is handed to the decoder a piece at a time, so that watched
    // work hears of the rows decoded and may stop between pieces.
    WebPIDecoder* decoder = WebPINewRGB(MODE_RGBA, made->samples.data(), made->samples.size(), features.width * 4);
    if (!decoder) return std::unexpected(ImageError::decoding(ImageFormat::WebP, "cannot create decoder"));
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    for (std::size_t fed = 0; status == VP8_STATUS_SUSPENDED && fed < data.size();) {
        if (progress::stop_requested()) {
            WebPIDelete(decoder);
            return std::unexpected(ImageError::decoding(ImageFormat::WebP, std::string(progress::kStoppedText)));
        }
        fed = std::min(data.size(), fed + kPiece);
        status = WebPIUpdate(decoder, data.data(), fed);
        int rows = 0;
        if (WebPIDecGetRGB(decoder, &rows, nullptr, nullptr, nullptr))
            progress::report(static_cast<std::uint64_t>(std::max(rows, 0)),
                             static_cast<std::uint64_t>(features.height));
    }
    WebPIDelete(decoder);
    if (status != VP8_STATUS_OK) return std::unexpected(ImageError::decoding(ImageFormat::WebP, "corrupt image data"));
    made->orientation = webp_orientation(data);
    return std::move(*made);
}

namespace {

int write_bytes(const std::uint8_t* data, std::size_t size, const WebPPicture* picture) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(picture->custom_ptr);
    try {
        out->insert(out->end(), data, data + size);
    } catch (...) {
        return 0;
    }
    return 1;
}

const char* encode_error_text(WebPEncodingError e) {
    switch (e) {
        case VP8_ENC_ERROR_OUT_OF_MEMORY:
        case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return "out of memory";
        case VP8_ENC_ERROR_BAD_DIMENSION: return "WebP pictures are 1 to 16383 pixels a side";
        case VP8_ENC_ERROR_BAD_WRITE: return "cannot write the encoded data";
        default: return "the encoder refused the picture";
    }
}

}  // namespace

EncodeResult encode_webp(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION)
        return std::unexpected(ImageError::encoding(ImageFormat::WebP, encode_error_text(VP8_ENC_ERROR_BAD_DIMENSION)));
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return std::unexpected(ImageError::encoding(ImageFormat::WebP, "encoder version mismatch"));
    config.lossless = 1;
    config.exact = 1;
    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        return std::unexpected(ImageError::encoding(ImageFormat::WebP, "encoder version mismatch"));
    picture.use_argb = 1;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    std::vector<std::uint8_t> bytes;
    if (!WebPPictureImportRGBA(&picture, rgba, static_cast<int>(width) * 4)) {
        WebPPictureFree(&picture);
        return std::unexpected(ImageError::encoding(ImageFormat::WebP, "out of memory"));
    }
    picture.writer = write_bytes;
    picture.custom_ptr = &bytes;
    const bool ok = WebPEncode(&config, &picture) != 0;
    const auto error = picture.error_code;
    WebPPictureFree(&picture);
    if (!ok) return std::unexpected(ImageError::encoding(ImageFormat::WebP, encode_error_text(error)));
    return bytes;
}

}  // namespace mesk::io::detail
