/*
 * Drives the engine's selection commands on canvases of a few pixels and compares the resulting
 * mask with bytes worked out by hand. The mask holds one weight per canvas pixel, row by row, from
 * 0 for unselected to 255 for fully selected, and may be absent altogether. Each test keeps one
 * engine throughout, so a step often starts from the mask or pixels the step before it left
 * behind.
 */
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "mesk/support/log.hpp"

namespace mesk::engine_api {
namespace {

using namespace testing;
using Pts = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

TEST(Selections, InstallingCommandsSetTheActiveFlag) {
    Engine e = make_engine(4, 3);
    e.select_all();
    EXPECT_EQ(*e.document.selection_mask, Bytes(12, 255));
    EXPECT_TRUE(e.document.selection_active);
    e.deselect();
    EXPECT_FALSE(e.document.selection_mask.has_value());
    EXPECT_FALSE(e.document.selection_active);

    e.invert_selection();  // nothing selected inverts to everything
    EXPECT_EQ(*e.document.selection_mask, Bytes(12, 255));
    EXPECT_TRUE(e.document.selection_active);

    // The corners come in reversed and both count as inside: columns 1 to 3 and rows 1 to 2.
    e.select_rect(3, 2, 1, 1);
    Bytes want(12, 0);
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x) want[y * 4 + x] = 255;
    EXPECT_EQ(*e.document.selection_mask, want);

    // Inverting takes each weight from 255, so 100 becomes 155 and a second inversion restores it.
    e.document.selection_mask->at(0) = 100;
    const Bytes before = *e.document.selection_mask;
    e.invert_selection();
    EXPECT_EQ(e.document.selection_mask->at(0), 155);
    e.invert_selection();
    EXPECT_EQ(*e.document.selection_mask, before);

    // Two points enclose no area. The mask is then all zero yet still active, which differs from
    // having no mask.
    e.create_selection_lasso(Pts{{0, 0}, {3, 2}});
    EXPECT_EQ(*e.document.selection_mask, Bytes(12, 0));
    EXPECT_TRUE(e.document.selection_active);

    e.create_selection_polygon(Pts{{0, 0}, {3, 0}, {3, 2}, {0, 2}});
    EXPECT_EQ(e.document.selection_mask->at(2 * 4 + 1), 255);
    EXPECT_EQ(e.document.history.size(), 0u);
    EXPECT_FALSE(e.document.modified);
}

// A mask must have width times height bytes, 12 here. One of 11 is refused, whether a mask is
// already installed or not.
TEST(Selections, SetMaskChecksTheLength) {
    Engine e = make_engine(4, 3);
    e.select_all();
    e.deselect();
    e.select_rect(0, 0, 0, 0);
    const Bytes kept = *e.document.selection_mask;
    e.set_selection_mask(std::vector<std::uint8_t>(11, 9));
    EXPECT_EQ(*e.document.selection_mask, kept);
    e.deselect();
    e.set_selection_mask(std::vector<std::uint8_t>(11, 9));
    EXPECT_FALSE(e.document.selection_active);
    e.set_selection_mask(std::vector<std::uint8_t>(12, 9));
    EXPECT_EQ(*e.document.selection_mask, Bytes(12, 9));
    EXPECT_TRUE(e.document.selection_active);
}

TEST(Selections, ReshapingNeedsAMask) {
    Engine e = make_engine(5, 5);
    // The unary plus turns each lambda into a plain function pointer; without it the list would
    // mix closure types and not compile.
    for (auto op : {+[](Engine& x) { x.grow_selection(2); }, +[](Engine& x) { x.shrink_selection(1); },
                    +[](Engine& x) { x.border_selection(1); }, +[](Engine& x) { x.smooth_selection(1); },
                    +[](Engine& x) { x.feather_selection(2.0f); }}) {
        op(e);
        EXPECT_FALSE(e.document.selection_mask.has_value());
    }
    e.select_all();
    // Pixels beyond the canvas count as unselected, so shrinking by 1 strips the outer ring and
    // leaves the middle 3 x 3.
    e.shrink_selection(1);
    const auto& m = *e.document.selection_mask;
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[4], 0);
    EXPECT_EQ(m[2 * 5 + 2], 255);
    EXPECT_EQ(m[1 * 5 + 1], 255);
    e.grow_selection(1);
    EXPECT_EQ(e.document.selection_mask->at(1), 255);
    e.smooth_selection(-1);  // no window: nothing happens
    EXPECT_EQ(e.selection_weight(12), 1.0f);
    // A weight is the mask byte over 255: 51 / 255 = 0.2. With no mask, every pixel weighs 1.
    e.document.selection_mask->at(12) = 51;
    EXPECT_FLOAT_EQ(e.selection_weight(12), 0.2f);
    e.deselect();
    EXPECT_EQ(e.selection_weight(12), 1.0f);
}

TEST(Selections, MagicWandReadsTheActiveLayersOwnPixels) {
    Engine e = make_engine(3, 1);
    auto& px = e.document.layers[0].pixels;
    put_pixel(px, 3, 0, 0, 0xFF000010u);
    put_pixel(px, 3, 1, 0, 0xFF000010u);
    put_pixel(px, 3, 2, 0, 0xFF000011u);
    e.create_selection_magic_wand(0, 0, 0);
    EXPECT_EQ(*e.document.selection_mask, (Bytes{255, 255, 0}));
    // Clear pixels are one area whatever colour bytes lie under their alpha 0.
    for (std::uint32_t x = 0; x < 3; ++x) put_pixel(px, 3, x, 0, 0x00000010u + x);
    e.create_selection_magic_wand(0, 0, 0);
    EXPECT_EQ(*e.document.selection_mask, (Bytes{255, 255, 255}));
    EXPECT_TRUE(e.document.selection_active);

    e.deselect();
    // Index 4 names no layer, so the wand logs a message and installs no mask.
    e.document.active_layer = 4;
    log::Capture capture;
    e.create_selection_magic_wand(0, 0, 0);
    EXPECT_TRUE(capture.contains("create_selection_magic_wand: no active layer"));
    EXPECT_FALSE(e.document.selection_active);
}

TEST(Selections, ClearSelectedPixelsTakesAlphaByTheSelectionsStrength) {
    Engine e = make_engine(2, 2, false);
    // Fully, half, not and barely selected: a feathered edge fades out.
    e.set_selection_mask(std::vector<std::uint8_t>{255, 128, 0, 1});
    e.clear_selection_pixels();
    const auto& px = e.document.layers[0].pixels;
    // Alpha 255 loses the selection's share: 128 leaves 127 and 1 leaves 254. Colour bytes stay at
    // 255.
    const Bytes alpha{0, 127, 255, 254};
    for (std::size_t i = 0; i < px.size(); ++i) EXPECT_EQ(px[i], i % 4 == 3 ? alpha[i / 4] : 255) << i;
    EXPECT_EQ(e.document.history.names(), std::vector<std::string>{"Clear Selection"});
    e.set_selection_mask(std::vector<std::uint8_t>{255, 0, 0, 0});  // already clear: nothing recorded
    e.clear_selection_pixels();
    EXPECT_EQ(e.document.history.size(), 1u);
    EXPECT_TRUE(e.document.composite_dirty);

    // Without a selection the whole layer is zeroed, colour bytes included, and the history entry
    // has another name.
    e.deselect();
    e.document.layers[0].pixels = solid(2, 2, 1, 2, 3, 4);
    e.clear_selection_pixels();
    EXPECT_EQ(e.document.layers[0].pixels, Bytes(16, 0));
    EXPECT_EQ(e.document.history.names().back(), "Clear Layer");
}

}  // namespace
}  // namespace mesk::engine_api
