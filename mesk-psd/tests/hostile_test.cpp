// Small PSD files that declare far more than they hold: every canvas buffer is
// booked against the picture budget before any is made, and ZIP channels
// inflate only as far as their data goes and their channel needs.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "allocation_watch.hpp"
#include "budget_text.hpp"
#include "deflate_stream.hpp"
#include "hostile_seed.hpp"
#include "mesk/psd/psd_import.hpp"
#include "psd_builder.hpp"

namespace mesk::psd {
namespace {

using namespace test;

constexpr std::uint64_t kThisMachine = 25274499072ULL / 8;  // 2.9 GiB, the budget of a 24 GiB machine

Bytes deflated(const Bytes& raw) { return mesk::testing::deflate_stream(raw); }

// One layer over a `layer` x `layer` rectangle on a `canvas` x `canvas`
// picture, its four channels each `data` after the compression `code`; no
// composite image.
Bytes one_layer(std::uint32_t canvas, std::uint32_t layer, std::uint16_t code, const Bytes& data) {
    BFile f;
    f.width = f.height = canvas;
    f.image_data = Bytes{0, 1};
    BLayer l;
    l.name = "declared";
    l.bottom = l.right = static_cast<std::int32_t>(layer);
    for (std::int16_t id : {-1, 0, 1, 2}) l.channels.push_back({id, code, data});
    f.layers = {l};
    return build_psd(f);
}

struct Outcome {
    std::expected<PsdImport, std::string> result;
    std::size_t largest = 0;
};

Outcome import_watched(const Bytes& file, std::uint64_t budget) {
    ImportLimits limits;
    limits.max_total_bytes = budget;
    allocation_watch::start();
    Outcome o{import_psd(file, limits)};
    allocation_watch::stop();
    o.largest = allocation_watch::largest();
    return o;
}

TEST(PsdHostile, FilesThatDeclareMoreThanTheyHoldFailWithTheirSizeBeforeAllocatingIt) {
    const struct {
        const char* name;
        Bytes file;
        std::string error;
    } cases[] = {
        // An RLE layer 30000 pixels wide without a byte of pixel data.
        {"rle-layer-without-data.psd", one_layer(30000, 30000, 1, {}),
         "30000 × 30000 pixels need 3.4 GiB; " + mesk::testing::budget_free("2.9 GiB")},
        // A ZIP layer that declares 20000 × 20000 samples and holds 64 KiB of them.
        {"zip-layer-cut-short.psd", one_layer(64, 20000, 2, deflated(Bytes(64 << 10, 7))),
         "Failed to parse PSD layer: 'Layer 'declared': ZIP channel data is too short'."},
        // A raw layer larger than its 8192 x 8192 canvas whose channels hold no
        // sample: within the budget, but nothing to make its buffer from.
        {"raw-layer-without-data.psd", one_layer(8192, 30000, 0, {}),
         "Failed to parse PSD layer: 'Layer 'declared' has no pixel data for its 30000 × 30000 pixels'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.file.size(), 4096u);
        mesk::testing::keep_seed("tests/data/fuzz", c.name, c.file);
        const auto o = import_watched(c.file, kThisMachine);
        ASSERT_FALSE(o.result);
        EXPECT_EQ(o.result.error(), c.error);
        EXPECT_LT(o.largest, 1u << 20);
    }
}

TEST(PsdHostile, AZipChannelStopsAtItsSizeHoweverFarItsStreamGoes) {
    // 2 MiB of samples in a few kilobytes, for a 64 x 64 layer: the channels
    // take their 4096 bytes, the canvas its 16 KiB, and nothing more is made.
    const Bytes file = one_layer(64, 64, 2, deflated(Bytes(2 << 20, 200)));
    EXPECT_LT(file.size(), 12u << 10);
    mesk::testing::keep_seed("tests/data/fuzz", "zip-channel-bomb.psd", file);
    const auto o = import_watched(file, kThisMachine);
    ASSERT_TRUE(o.result) << o.result.error();
    ASSERT_EQ(o.result->layers.size(), 1u);
    EXPECT_EQ(o.result->layers[0].pixels, Bytes(64 * 64 * 4, 200));
    EXPECT_LT(o.largest, 256u << 10);
}

TEST(PsdHostile, AMaskWithoutTheDataForItsRectangleIsLeftOutBeforeItIsMade) {
    // A 16384 x 4096 layer mask over a 4 x 4 layer: RLE rows that hold
    // nothing, or raw samples for a few pixels only. The mask is left out, the
    // layer opens, and no buffer of the mask's 64 MiB is made.
    const auto with_mask = [](std::uint16_t code, Bytes data) {
        BFile f;
        f.image_data = Bytes{0, 1};
        BLayer l;
        l.name = "masked";
        l.bottom = l.right = 4;
        for (std::int16_t id : {-1, 0, 1, 2}) l.channels.push_back(raw_channel(id, Bytes(16, 255)));
        l.channels.push_back({-2, code, std::move(data)});
        for (std::uint32_t v : {0u, 0u, 4096u, 16384u}) put32(l.mask_data, v);
        l.mask_data.insert(l.mask_data.end(), {0, 0, 0, 0});
        f.layers = {l};
        return build_psd(f);
    };
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"rle-mask-without-rows.psd", with_mask(1, Bytes(2 * 4096, 0))},
        {"raw-mask-cut-short.psd", with_mask(0, Bytes(1024, 128))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.file.size(), 10u << 10);
        mesk::testing::keep_seed("tests/data/fuzz", c.name, c.file);
        const auto o = import_watched(c.file, kThisMachine);
        ASSERT_TRUE(o.result) << o.result.error();
        ASSERT_EQ(o.result->layers.size(), 1u);
        EXPECT_FALSE(o.result->layers[0].mask);
        EXPECT_EQ(o.result->layers[0].pixels, Bytes(4 * 4 * 4, 255));
        EXPECT_LT(o.largest, 1u << 20);
    }
}

TEST(PsdHostile, ALayerWithoutARectangleComesWithoutACanvasOfZeros) {
    // Two layers holding no pixel on an 8192 x 8192 picture, one with an
    // empty rectangle and one with an inverted one: 256 MiB of zeros each,
    // were their canvases made here. The document makes them when the layers
    // join it.
    BFile f;
    f.width = f.height = 8192;
    f.image_data = Bytes{0, 1};
    BLayer empty;
    empty.name = "empty";
    BLayer inverted;
    inverted.name = "inverted";
    inverted.top = inverted.left = 30000;
    inverted.bottom = inverted.right = 10;
    for (BLayer* l : {&empty, &inverted}) {
        for (std::int16_t id : {-1, 0, 1, 2}) l->channels.push_back({id, 1, {}});
        f.layers.push_back(*l);
    }
    const Bytes file = build_psd(f);
    EXPECT_LT(file.size(), 1024u);
    mesk::testing::keep_seed("tests/data/fuzz", "layers-without-rectangle.psd", file);
    const auto o = import_watched(file, kThisMachine);
    ASSERT_TRUE(o.result) << o.result.error();
    const auto& layers = o.result->layers;
    ASSERT_EQ(layers.size(), 2u);
    for (const auto& l : layers) {
        SCOPED_TRACE(l.name);
        EXPECT_TRUE(l.pixels.empty());
        EXPECT_EQ(l.width, 8192u);
        EXPECT_EQ(l.height, 8192u);
    }
    EXPECT_LT(allocation_watch::total(), 1u << 20);
}

}  // namespace
}  // namespace mesk::psd
