#include "mesk/io/picture_io.hpp"

#include <new>
#include <stdexcept>

#include "mesk/io/codec.hpp"
#include "mesk/io/picture_format.hpp"
#include "mesk/support/files.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/progress.hpp"
#include "mesk/support/text.hpp"

namespace mesk::io {

namespace {

constexpr std::string_view kTarget = "mesk_io";
// The share of a watched open that reading the file takes; decoding takes
// the rest.
constexpr double kReadShare = 0.25;

std::expected<RgbaImage, ImageError> open_and_decode(const std::filesystem::path& path,
                                                     const std::optional<std::string>& extension) {
    if (!extension) return std::unexpected(ImageError::no_extension());
    const std::string lower = text::ascii_lower(*extension);
    const auto format = load_format_for_extension(lower);
    if (!format) return std::unexpected(ImageError::unknown_extension(*extension));
    // No file can describe a picture the decoders would accept if it is larger
    // than what they may allocate.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kDecodeAllocationLimit) return std::unexpected(ImageError::limits());
    const auto stopped = [] { return std::unexpected(ImageError::io(std::string(progress::kStoppedText))); };
    if (progress::stop_requested()) return stopped();
    // Read on several threads into huge pages where the system has them: a
    // large file's fresh pages cost more to fault in one by one than to read.
    auto bytes = files::read_file_bytes(path, kDecodeAllocationLimit);
    if (!bytes) return std::unexpected(ImageError::io(bytes.error()));
    if (progress::stop_requested()) return stopped();
    progress::here().report_fraction(kReadShare);
    const progress::Stage decoding(kReadShare, 1.0);
    auto decoded = decode_picture(bytes->bytes(), *format);
    // A decode that failed or was stopped is not done.
    if (decoded) progress::report(1, 1);
    return decoded;
}

// A hostile size that still gets past the checks ends as the limit error.
std::expected<RgbaImage, ImageError> decode_with_limits(const std::filesystem::path& path,
                                                        const std::optional<std::string>& extension) {
    try {
        return open_and_decode(path, extension);
    } catch (const std::bad_alloc&) {
        return std::unexpected(ImageError::limits());
    } catch (const std::length_error&) {
        return std::unexpected(ImageError::limits());
    }
}

}  // namespace

std::expected<LoadedPicture, std::string> load_picture(const std::filesystem::path& path) {
    log::debug(kTarget, "[mesk-io] load_image: path='{}'", path.string());
    const FileNameParts parts = split_file_name(path);
    auto image = decode_with_limits(path, parts.extension);
    if (!image) {
        const std::string message = image_error_message(image.error());
        log::error(kTarget, "[mesk-io] load_image: open_and_decode FAILED: {}", message);
        return std::unexpected(message);
    }
    log::debug(kTarget, "[mesk-io] load_image: rgba8 {}x{}", image->width, image->height);
    return LoadedPicture{parts.stem, std::move(*image)};
}

std::expected<RgbaImage, std::string> decode_picture_file(const std::filesystem::path& path) {
    auto image = decode_with_limits(path, split_file_name(path).extension);
    if (!image) return std::unexpected(image_error_message(image.error()));
    return std::move(*image);
}

std::expected<void, std::string> save_picture(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                              std::uint32_t height, const std::filesystem::path& path,
                                              std::string_view extension) {
    const auto needed = checked_mul(static_cast<std::uint64_t>(width) * 4, height);
    if (!needed || pixels.size() < *needed) return std::unexpected(std::string("Invalid pixel buffer"));
    const auto format = save_format_for_extension(text::to_lower(extension));
    if (!format) return std::unexpected("Unsupported format: " + std::string(extension));

    // Encode into memory first, then replace the file in one step: a refused
    // picture or a failed write leaves whatever was there before.
    auto encoded = encode_picture(pixels.data(), width, height, *format);
    if (!encoded) return std::unexpected(image_error_message(encoded.error()));
    auto written = files::atomic_write(path, std::span<const std::uint8_t>(*encoded));
    if (!written) return std::unexpected(image_error_message(ImageError::io(written.error())));
    return {};
}

}  // namespace mesk::io
