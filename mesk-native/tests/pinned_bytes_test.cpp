// Pins the bytes of native files: a document whose buffers are each
// compressed as one piece is written exactly as before, and a document of
// large buffers, compressed in pieces side by side, still holds one zlib
// stream per buffer that plain zlib decodes to the same bytes.

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mesk/native/header.hpp"
#include "mesk/native/native_document.hpp"
#include "mesk/support/files.hpp"
#include "mesk/support/rng.hpp"

namespace native = mesk::native;
namespace p = mesk::protocol;

namespace {

std::uint64_t fnv1a(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ULL;
    return h;
}

// Grain over gradients, partly transparent: compressible, not trivially.
mesk::PixelBytes painted(std::uint32_t w, std::uint32_t h, std::uint32_t channels, std::uint64_t seed) {
    mesk::PixelBytes px(std::size_t{w} * h * channels);
    mesk::rng::Rng rng(seed);
    for (std::size_t i = 0; i < px.size(); ++i) {
        const std::size_t pixel = i / channels;
        px[i] = static_cast<std::uint8_t>((pixel % w) / 3 + (pixel / w) / 5 + (rng.next_u32() & 7) + i % channels * 40);
    }
    return px;
}

native::NativeDocument document(std::uint32_t w, std::uint32_t h) {
    native::NativeDocument doc;
    doc.name = "pinned";
    doc.canvas_width = w;
    doc.canvas_height = h;
    for (std::uint64_t i = 0; i < 3; ++i) {
        p::Layer l;
        l.id = 10 + i;
        l.name = "layer";
        l.width = w;
        l.height = h;
        l.pixels = painted(w, h, 4, i);
        if (i == 1) {
            l.mask = painted(w, h, 1, 7);
            l.mask_bounds = p::MaskBounds{0, 0, static_cast<std::int32_t>(h), static_cast<std::int32_t>(w)};
            l.heightmap = painted(w, h, 1, 8);
        }
        if (i == 2) l.wetness_map = mesk::PixelBytes(std::size_t{w} * h, 0);
        doc.layers.push_back(std::move(l));
    }
    doc.active_layer_id = 11;
    return doc;
}

TEST(NativePinnedBytes, SmallBuffersAreWrittenExactlyAsBefore) {
    const auto doc = document(300, 200);
    const auto bytes = native::encode_native_document(doc, native::NativePreview{2, 1, {1, 2, 3}});
    ASSERT_TRUE(bytes.has_value()) << bytes.error();
    EXPECT_EQ(fnv1a(*bytes), 13437314294855471342ULL);
}

TEST(NativePinnedBytes, LargeBuffersStayOneZlibStreamEach) {
    const std::uint32_t w = 1500, h = 1100;  // 6.6 MB of pixels per layer
    const auto doc = document(w, h);
    const auto bytes = native::encode_native_document(doc, std::nullopt);
    ASSERT_TRUE(bytes.has_value()) << bytes.error();
    const std::uint32_t header_len =
        (*bytes)[8] | (*bytes)[9] << 8 | (*bytes)[10] << 16 | static_cast<std::uint32_t>((*bytes)[11]) << 24;
    const std::string_view header(reinterpret_cast<const char*>(bytes->data() + 12), header_len);
    auto meta = native::parse_document_meta(header);
    ASSERT_TRUE(meta.has_value());
    // Such a document is written as its pieces finish, behind a header given
    // room for the largest places: the compact text, then only spaces.
    const std::string compact = native::write_document_meta_json(*meta);
    ASSERT_LE(compact.size(), header.size());
    EXPECT_EQ(header.substr(0, compact.size()), compact);
    EXPECT_EQ(header.find_first_not_of(' ', compact.size()), std::string_view::npos);
    const std::uint8_t* area = bytes->data() + 12 + header_len;
    for (std::size_t i = 0; i < doc.layers.size(); ++i) {
        const auto& m = meta->layers[i];
        // Plain zlib, one stream, checked to its Adler-32 trailer.
        std::vector<std::uint8_t> out(doc.layers[i].pixels.size());
        uLongf n = static_cast<uLongf>(out.size());
        ASSERT_EQ(uncompress(out.data(), &n, area + m.pixel_offset, static_cast<uLong>(m.pixel_len)), Z_OK);
        EXPECT_EQ(n, out.size());
        EXPECT_EQ(out, doc.layers[i].pixels);
    }
    auto loaded = native::decode_native_document(*bytes);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    for (std::size_t i = 0; i < doc.layers.size(); ++i) {
        EXPECT_EQ(loaded->layers[i].pixels, doc.layers[i].pixels);
        EXPECT_EQ(loaded->layers[i].mask, doc.layers[i].mask);
        EXPECT_EQ(loaded->layers[i].heightmap, doc.layers[i].heightmap);
        EXPECT_EQ(loaded->layers[i].wetness_map, doc.layers[i].wetness_map);
    }
}

TEST(NativePinnedBytes, SavedFilesHoldTheEncodedBytes) {
    // Buffers of two pieces each, written to their places side by side.
    const auto doc = document(1050, 1000);
    const native::NativePreview preview{2, 1, {1, 2, 3}};
    const auto bytes = native::encode_native_document(doc, preview);
    ASSERT_TRUE(bytes.has_value()) << bytes.error();
    const auto path = std::filesystem::temp_directory_path() / ("mesk-pinned-" + std::to_string(::getpid()) + ".mesk");
    ASSERT_TRUE(native::save_native_document(doc, preview, path));
    const auto saved = mesk::files::read_file(path, 1 << 30);
    std::filesystem::remove(path);
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_TRUE(*saved == *bytes);
}

}  // namespace
