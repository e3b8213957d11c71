// Small native files that declare huge layers without the data behind them:
// the layers are booked against the memory budget before any buffer is made,
// the refusal names the size, and a buffer is made only from data.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <string>
#include <vector>

#include "allocation_watch.hpp"
#include "hostile_seed.hpp"
#include "mesk/native/native_document.hpp"

namespace native = mesk::native;

namespace {

// A version 4 file whose header lists `count` layers of width x height
// pixels, none with pixel data.
std::vector<std::uint8_t> declared_layers(int count, std::uint32_t width, std::uint32_t height) {
    std::string layers;
    for (int i = 0; i < count; ++i)
        layers += fmt::format(R"({}{{"id":{},"name":"Layer {}","layer_type":"Raster","data":"Raster","width":{},)"
                              R"("height":{},"visible":true,"opacity":1,"blend_mode":"Normal","locked":false,)"
                              R"("styles":[],"clipping_mask":false,"collapsed":false,"pixel_offset":0,"pixel_len":0}})",
                              i ? "," : "", i + 1, i + 1, width, height);
    const std::string header = fmt::format(
        R"({{"name":"declared","canvas_width":{},"canvas_height":{},"layers":[{}],"pixel_compression":"zlib"}})", width,
        height, layers);
    std::vector<std::uint8_t> f = {'M', 'E', 'S', 'K', 4, 0, 0, 0};
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(header.size() >> (8 * i)));
    f.insert(f.end(), header.begin(), header.end());
    return f;
}

TEST(NativeHostile, DeclaredLayersWithoutDataAreRefusedBeforeAnyBufferIsMade) {
    const struct {
        const char* name;
        int count;
        std::uint32_t side;
        std::uint64_t budget;
        const char* error;
    } cases[] = {
        {"one-16384-layer.mesk", 1, 16384, 64ULL << 20,
         "Layer 'Layer 1' has no pixel data for its 16384 × 16384 pixels"},
        {"twenty-8192-layers.mesk", 20, 8192, 25274499072ULL / 8,
         "Layer 'Layer 1' has no pixel data for its 8192 × 8192 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = declared_layers(c.count, c.side, c.side);
        EXPECT_LT(file.size(), 16u << 10);
        mesk::testing::keep_seed("tests/data/fuzz", c.name, file);
        native::NativeLoadLimits limits;
        limits.max_total_bytes = c.budget;
        mesk::allocation_watch::start();
        const auto doc = native::decode_native_document(file, limits);
        mesk::allocation_watch::stop();
        ASSERT_FALSE(doc);
        EXPECT_EQ(doc.error(), c.error);
        EXPECT_LT(mesk::allocation_watch::largest(), 1u << 20);
    }
}

TEST(NativeHostile, ALayerWithinTheBudgetIsMadeOnlyFromItsData) {
    // Without data the layer is refused before its buffer is made, however
    // much room the budget leaves.
    const auto bare = declared_layers(1, 16384, 16384);
    native::NativeLoadLimits roomy;
    roomy.max_total_bytes = 4ULL << 30;
    mesk::allocation_watch::start();
    auto doc = native::decode_native_document(bare, roomy);
    mesk::allocation_watch::stop();
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error(), "Layer 'Layer 1' has no pixel data for its 16384 × 16384 pixels");
    EXPECT_LT(mesk::allocation_watch::largest(), 1u << 20);

    // With its data the same kind of layer opens, in one buffer of its size.
    const std::vector<std::uint8_t> zeros(4u << 20, 0);
    native::NativeDocument whole;
    whole.canvas_width = whole.canvas_height = 1024;
    auto& layer = whole.layers.emplace_back();
    layer.id = 1;
    layer.name = "Layer 1";
    layer.width = layer.height = 1024;
    layer.pixels = zeros;
    const auto file = native::encode_native_document(whole, std::nullopt);
    ASSERT_TRUE(file) << file.error();
    EXPECT_LT(file->size(), 64u << 10);
    native::NativeLoadLimits limits;
    limits.max_total_bytes = 8ULL << 20;
    mesk::allocation_watch::start();
    doc = native::decode_native_document(*file, limits);
    mesk::allocation_watch::stop();
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->layers.at(0).pixels, zeros);
    EXPECT_LE(mesk::allocation_watch::largest(), 4u << 20);
}

// A canvas no buffer can hold is refused when the file opens, not when its
// picture is first drawn; a large one a buffer can hold still opens.
TEST(NativeHostile, ACanvasTooLargeForItsPictureIsRefused) {
    const struct {
        std::uint32_t width, height;
        bool opens;
    } cases[] = {
        {4294967295u, 4294967295u, false},  // its byte count wraps in 64 bits
        {100000, 100000, false},
        {4294967295u, 1, false},
        {32768, 32767, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} x {}", c.width, c.height));
        const std::string header = fmt::format(
            R"({{"name":"wide","canvas_width":{},"canvas_height":{},"layers":[],"pixel_compression":"zlib"}})", c.width,
            c.height);
        std::vector<std::uint8_t> file = {'M', 'E', 'S', 'K', 4, 0, 0, 0};
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(header.size() >> (8 * i)));
        file.insert(file.end(), header.begin(), header.end());
        const auto doc = native::decode_native_document(file);
        ASSERT_EQ(doc.has_value(), c.opens);
        if (!c.opens)
            EXPECT_EQ(doc.error(), fmt::format("The canvas is too large to open ({} x {} pixels)", c.width, c.height));
    }
}

}  // namespace
