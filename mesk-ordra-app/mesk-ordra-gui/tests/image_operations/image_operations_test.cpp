// The Image-menu operations and what they hand to the engine.
#include "image_operations/image_operations.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/support/log.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::ordra_gui;
namespace ops = mesk::ordra_gui::image_operations;
using mesk::engine_api::Engine;

namespace {

// A 4 x 4 document: an opaque "Background" plus a raster layer holding a
// colour ramp with a cast, which is active.
Engine ramp_document() {
    auto engine = Engine::create("ops", 4, 4, false);
    EXPECT_TRUE(engine);
    // Sixteen opaque pixels. Red climbs from 40 to 160, green from 30 to 105 and blue only from 90
    // to 120, so the values stay inside a byte and the channels differ in both offset and slope.
    mesk::PixelBytes px(4 * 4 * 4);
    for (std::size_t i = 0; i < 16; ++i) {
        px[i * 4] = std::uint8_t(40 + i * 8);
        px[i * 4 + 1] = std::uint8_t(30 + i * 5);
        px[i * 4 + 2] = std::uint8_t(90 + i * 2);
        px[i * 4 + 3] = 255;
    }
    engine->add_layer_with_pixels("Ramp", std::move(px), 4, 4);
    // The dereferenced result is not a plain local name, so without the move the return would ask
    // for a copy of the engine.
    return std::move(*engine);
}

// An empty history gives an empty string; the size test also keeps size() - 1 from wrapping round
// to a huge index.
std::string last_entry(const Engine& e) {
    const auto& h = e.document.history;
    return h.size() ? h.entry(h.size() - 1).name() : std::string();
}

}  // namespace

TEST(ImageOperationParams, WhatReachesTheEngine) {
    using nlohmann::json;
    // The colour count is held to 2..256: 1000 becomes 256, while 0 and 1 become 2. A palette
    // index outside the list, such as 9 below, falls back to "adaptive".
    EXPECT_EQ(ops::reduce_colors_params({1000, 1, true}), (json{{"colors", 256}, {"palette", "perceptual"}, {"dither", true}}));
    EXPECT_EQ(ops::reduce_colors_params({0, 3, false}), (json{{"colors", 2}, {"palette", "grayscale"}, {"dither", false}}));
    EXPECT_EQ(ops::reduce_colors_params({1, 2, false})["colors"], 2);
    EXPECT_EQ(ops::reduce_colors_params({64, 9, false})["palette"], "adaptive");
    // nlohmann compares 2 and 2.0 as equal, so the equality checks above would not notice a
    // floating-point count; the stored type needs its own check.
    EXPECT_TRUE(ops::reduce_colors_params({64, 0, false})["colors"].is_number_integer());

    // The NaN and the infinity must come out as explicit nulls in their own slot, with the other
    // coordinate kept. 128.5 has an exact float value, so it still equals the double literal after
    // widening.
    const std::pair<float, float> points[] = {{0, 10}, {128.5f, 200}, {NAN, 3}, {255, INFINITY}};
    EXPECT_EQ(ops::curves_params(points),
              (json{{"points", json::array({json::array({0.0, 10.0}), json::array({128.5, 200.0}),
                                            json::array({nullptr, 3.0}), json::array({255.0, nullptr})})}}));
    EXPECT_EQ(ops::curves_params({}), (json{{"points", json::array()}}));

    EXPECT_EQ(ops::auto_adjustment_filter(0), "auto_tone");
    EXPECT_EQ(ops::auto_adjustment_filter(1), "auto_contrast");
    EXPECT_EQ(ops::auto_adjustment_filter(2), "auto_color");

    // The dialog's index 1 is Multiply (3), not the list's fourth mode.
    const std::pair<std::uint8_t, std::uint8_t> blends[] = {{0, 0}, {1, 3}, {2, 8}, {3, 12}, {7, 0}};
    // Index 7 lies outside the dialog's list and falls back to mode 0. The cast makes a failure
    // print a number instead of a character.
    for (auto [index, mode] : blends) EXPECT_EQ(ops::apply_image_blend_mode(index), mode) << int(index);
}

TEST(ImageOperations, ApplyImageBlendsInTheChosenMode) {
    Engine engine = ramp_document();
    const std::uint64_t source = engine.document.layers[0].id;  // the white background
    EXPECT_EQ(ops::apply_image(engine, {std::nullopt, 1.0f, false, 1, 0}).error(), "Select a raster source layer");
    const auto history = engine.document.history.size();
    EXPECT_EQ(engine.document.history.size(), history);

    // The copy is taken before the operation, so the direct engine call and the wrapper start from
    // the same pixels. The source id is used in both documents.
    auto direct = Engine::duplicate_document(engine);
    ASSERT_TRUE(direct);
    ASSERT_TRUE(direct->apply_image(source, 0, 3, 1.0f, true).has_value());  // Multiply by inverted white: black
    ASSERT_TRUE(ops::apply_image(engine, {source, 1.0f, true, 1, 0}).has_value());
    EXPECT_EQ(engine.active_layer_pixels(), direct->active_layer_pixels());
    // Equal results alone would also hold if neither call had changed anything. The first red
    // value began at 40, so 0 shows that the inverted white source was really multiplied in.
    EXPECT_EQ((*engine.active_layer_pixels())[0], 0);
    EXPECT_EQ(last_entry(engine), "Apply Image");
}

TEST(ImageOperations, UnsupportedOnesWarnOnceAndReturnTheirName) {
    mesk::log::Capture capture;
    // The table holds plain function pointers without parameters. apply_variables needs an
    // argument, so a lambda without captures wraps it and converts to the same pointer type.
    const std::pair<std::string_view (*)(), std::string_view> cases[] = {
        {ops::reveal_all, "reveal all"},
        {ops::wavelet_processing, "wavelet processing"},
        {[] { return ops::apply_variables("name,value"); }, "data-driven variables"},
        {ops::transform_layer, "layer transform"},
        {ops::vectorize_bitmap, "bitmap vectorization"},
        {ops::color_balance, "color balance adjustment"},
    };
    for (const auto& [call, name] : cases) {
        const auto before = capture.records().size();
        EXPECT_EQ(call(), name);
        const auto records = capture.records();
        // This has to stop the test on failure, because the checks below call back() on the
        // records.
        ASSERT_EQ(records.size(), before + 1) << name;
        EXPECT_EQ(records.back().level, mesk::log::Level::Warn);
        EXPECT_EQ(records.back().target, "mesk_ordra_gui::image_operations");
        EXPECT_EQ(records.back().message,
                  "Image operation requested but unsupported by public engine API: " + std::string(name));
    }
}
