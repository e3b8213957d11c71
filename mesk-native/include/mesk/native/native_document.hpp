#pragma once
// The native document file (extension "mesk"): the magic "MESK", a u32
// version (1 to 4 read, 4 written), a u32 header length, the compact JSON
// header, then the binary area: each layer's pixels, mask, heightmap and
// wetness map as zlib streams, and the PNG preview.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/pattern.hpp"
#include "mesk/support/json.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::native {

struct NativePreview {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bytes;  // a PNG file
    bool operator==(const NativePreview&) const = default;
};

struct NativeDocument {
    std::optional<std::uint64_t> active_layer_id;
    std::string name;
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<protocol::Layer> layers;  // document order
    std::optional<NativePreview> preview;  // filled by the reader; the writer takes the preview apart
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
    float resolution_ppi = 72.0f;
    std::uint8_t bits_per_channel = 0;  // 0 Eight, 1 Sixteen, 2 ThirtyTwo
    std::uint8_t color_mode = 0;        // 0 Rgb, 1 Grayscale, 2 Indexed, 3 Bitmap, 4 Cmyk
    // The patterns the layers' pattern overlays draw; each pattern's pixels
    // are one more zlib stream, after the layers' and before the preview.
    std::vector<protocol::Pattern> patterns;
    // Filled by the reader: what it left out of a damaged file that still
    // opens (a preview cut off, a pattern it could not read), one line each.
    std::vector<std::string> damage;
};

// What a load may allocate for decoded layer buffers, so that a small hostile
// file cannot demand more memory than the machine has.
struct NativeLoadLimits {
    std::uint64_t max_buffer_bytes = kMaxBufferBytes;  // any one buffer
    std::uint64_t max_total_bytes = default_total_limit();  // all buffers together
    static std::uint64_t default_total_limit();
};

// Writes the file atomically: a failed save leaves any earlier file untouched.
std::expected<void, std::string> save_native_document(const NativeDocument& document,
                                                      const std::optional<NativePreview>& preview,
                                                      const std::filesystem::path& path);

// The whole file's bytes, as save_native_document writes them.
std::expected<std::vector<std::uint8_t>, std::string> encode_native_document(
    const NativeDocument& document, const std::optional<NativePreview>& preview);

std::expected<NativeDocument, std::string> load_native_document(const std::filesystem::path& path,
                                                                const NativeLoadLimits& limits = {});
std::expected<NativeDocument, std::string> decode_native_document(std::span<const std::uint8_t> file,
                                                                  const NativeLoadLimits& limits = {});

// Decodes one zlib stream; bytes after its end are ignored, and a stream that
// is cut short gives what was decoded. Fails with "MESK pixel decompression
// failed: {}" for a corrupt stream or one that decodes to more than `max_bytes`.
std::expected<PixelBytes, std::string> inflate_layer_data(std::span<const std::uint8_t> bytes,
                                                          std::uint64_t max_bytes = kMaxBufferBytes);

// "{message} at line {line} column {column}", or the message alone.
std::string json_error_message(const json::Error& error);
// The platform's text for an input/output error.
std::string io_error_message(const std::error_code& error);

}  // namespace mesk::native
