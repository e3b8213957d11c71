/*
 * Checks the path from picture file to layer and back: load_image turns a file into a
 * protocol::Layer, and save_image writes a layer's pixels in the format named by its last
 * argument. The LayerFiles fixture gives each test its own scratch directory and the reference
 * picture, and write_png puts that picture on disk for loading. Failures are compared by their
 * text.
 */
#include <gtest/gtest.h>

#include "mesk/io/codec.hpp"
#include "mesk/io/layer_io.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/support/rng.hpp"
#include "test_support.hpp"

namespace mesk::io {
namespace {

class LayerFiles : public ::testing::Test {
protected:
    test::ScratchDir dir;
    RgbaImage picture = test::reference_picture();

    // ASSERT_TRUE works here because the function returns void; a failure leaves this helper but
    // not the calling test.
    void write_png(const std::string& name) {
        auto png = encode_picture(picture.pixels.data(), picture.width, picture.height, ImageFormat::Png);
        ASSERT_TRUE(png);
        test::write_bytes(dir / name, *png);
    }
};

TEST_F(LayerFiles, LoadedLayerIsAFreshRasterLayer) {
    write_png("Photo.PNG");
    auto layer = load_image(dir / "Photo.PNG");
    ASSERT_TRUE(layer) << layer.error();
    EXPECT_EQ(layer->name, "Photo");
    EXPECT_EQ(layer->width, 8u);
    EXPECT_EQ(layer->height, 8u);
    EXPECT_EQ(layer->pixels, picture.pixels);
    EXPECT_EQ(layer->layer_type, protocol::LayerType::Raster);
    EXPECT_TRUE(layer->data.is_raster());
    EXPECT_FALSE(layer->parent_id);
    EXPECT_TRUE(layer->styles.empty() && layer->effects.empty() && layer->curve_points.empty());
    EXPECT_FALSE(layer->mask || layer->mask_bounds || layer->heightmap || layer->wetness_map || layer->adjustment ||
                 layer->adjustment_raw || layer->psd_image_resources);
    EXPECT_EQ(layer->opacity, 1.0f);
    EXPECT_EQ(layer->fill_opacity, 1.0f);
    EXPECT_EQ(layer->impasto_angle, 45.0f);
    EXPECT_TRUE(layer->visible && layer->dirty && layer->effects_dirty);
    EXPECT_FALSE(layer->locked || layer->clipping_mask || layer->collapsed || layer->is_section_divider);
    EXPECT_EQ(layer->blend_mode, blend::BlendMode::Normal);
}

TEST_F(LayerFiles, EveryLoadDrawsItsOwnRandomId) {
    write_png("a.png");
    auto first = load_image(dir / "a.png");
    auto second = load_image(dir / "a.png");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id, second->id);

    // The id comes from the calling thread's generator.
    rng::set_test_seed(42);
    // Seeding with 42 before the load and again after it restarts the generator, so the ids match
    // only if the loader uses the first number drawn.
    auto seeded = load_image(dir / "a.png");
    rng::set_test_seed(42);
    const std::uint64_t expected = rng::thread_rng().next_u64();
    // Cleared before the assertion, which may leave the test early and would otherwise keep the
    // fixed seed for later tests.
    rng::clear_test_seed();
    ASSERT_TRUE(seeded);
    EXPECT_EQ(seeded->id, expected);
}

TEST_F(LayerFiles, SaveWritesTheLayerPixels) {
    protocol::Layer layer;
    layer.width = 10;
    layer.height = 10;
    // 10 × 10 RGBA pixels need 400 bytes. 399 is refused, while 401 is accepted and the extra byte
    // is not written, as the 400 bytes read back show.
    layer.pixels.assign(399, 5);
    EXPECT_EQ(save_image(layer, dir / "l.qoi", "qoi").error(), "Invalid pixel buffer");
    layer.pixels.assign(401, 5);
    ASSERT_TRUE(save_image(layer, dir / "l.qoi", "QOI"));
    auto back = load_image(dir / "l.qoi");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "l");
    EXPECT_EQ(back->pixels, std::vector<std::uint8_t>(400, 5));
    EXPECT_EQ(save_image(layer, dir / "l.xyz", "xyz").error(), "Unsupported format: xyz");
}

// The bytes carry no PNG signature, yet the message names PNG, so the format was taken from the
// file name.
TEST_F(LayerFiles, FailedLoadReturnsTheCodecText) {
    test::write_bytes(dir / "broken.png", {1, 2, 3});
    auto layer = load_image(dir / "broken.png");
    ASSERT_FALSE(layer);
    EXPECT_TRUE(layer.error().starts_with("Format error decoding PNG")) << layer.error();
}

}  // namespace
}  // namespace mesk::io
