/*
 * Checks the lookup of files embedded in the GUI program: which path spellings reach an asset,
 * what a missing one does, and whether the icon files are well formed. find_embedded_file gives an
 * empty result for an unknown path, while embedded_asset ends the program. The icon tests read raw
 * bytes at fixed offsets, so each size check has to come before the reads that rely on it.
 */
#include "assets/assets.hpp"

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;

namespace {

TEST(EmbeddedAssets, PathsAreComparedByComponent) {
    auto brush = find_embedded_file("icons/brush.svg");
    ASSERT_TRUE(brush);
    for (const char* same : {"assets/icons/brush.svg", "icons\\brush.svg", "icons//brush.svg"}) {
        auto f = find_embedded_file(same);
        ASSERT_TRUE(f) << same;
        // Comparing pointers, not contents, shows that each spelling reaches the same stored
        // bytes.
        EXPECT_EQ(f->data(), brush->data()) << same;
    }
    for (const char* missing : {"icons", "icons/none.svg", "icons/Brush.svg", "assets\\icons/brush.svg",
                                "icons/mesk-icon.png", "./icons/brush.svg"})
        EXPECT_FALSE(find_embedded_file(missing)) << missing;
    EXPECT_TRUE(find_embedded_file("mesk-icon.png"));
    EXPECT_TRUE(find_embedded_file("mesk-blue-h.ico"));
    EXPECT_EQ(embedded_asset("icons/brush.svg"), embedded_asset("assets/icons/brush.svg"));
}

TEST(EmbeddedAssets, MissingAssetStopsTheProgram) {
    EXPECT_DEATH(embedded_asset("icons/none.svg"), "missing embedded GUI asset: icons/none.svg");
}

TEST(EmbeddedAssets, WindowIconDecodesToRgba) {
    WindowIcon icon = window_icon();
    EXPECT_EQ(icon.width, 1024u);
    EXPECT_EQ(icon.height, 1024u);
    EXPECT_EQ(icon.rgba.size(), 4194304u);
    // Transparent corner, opaque middle: a drawn icon, not an empty canvas.
    EXPECT_EQ(icon.rgba[3], 0);
    EXPECT_EQ(icon.rgba[(512 * 1024 + 512) * 4 + 3], 255);
}

TEST(EmbeddedAssets, IconFileHoldsSevenPngImages) {
    auto ico = find_embedded_file("mesk-blue-h.ico");
    ASSERT_TRUE(ico);
    ASSERT_GE(ico->size(), 6u + 7 * 16);
    EXPECT_EQ((*ico)[2], 1);  // icon type
    EXPECT_EQ((*ico)[4], 7);  // image count
    // An icon directory stores 256 as 0, because a width has only one byte.
    const std::uint8_t sizes[] = {16, 24, 32, 48, 64, 128, 0};
    for (int i = 0; i < 7; ++i) {
        const std::uint8_t* entry = ico->data() + 6 + 16 * i;
        EXPECT_EQ(entry[0], sizes[i]);
        // The offset is little-endian; the cast keeps the top byte from shifting into an int's
        // sign bit.
        std::uint32_t offset = entry[12] | entry[13] << 8 | entry[14] << 16 | std::uint32_t(entry[15]) << 24;
        ASSERT_LT(offset + 8, ico->size());
        EXPECT_EQ((*ico)[offset + 1], 'P');  // PNG signature
    }
}

}  // namespace
