/*
 * Checks the bytes of write_layer_records by reading them back as records and comparing fields
 * with literal values. Most tests build layers with raster and paint and hand them to write, which
 * runs order_for_export first, so a group also yields a divider record. Tests that expect an
 * error, or whose records differ from the document's layers, call write_layer_records directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "layer_info_reader.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/psd/adjustments.hpp"
#include "mesk/psd_saver/layer_records.hpp"
#include "mesk/psd_saver/order.hpp"

namespace mesk::psd_saver {
namespace {

using namespace protocol;
using testing::read_layer_info;
using testing::ReadRecord;
using V = std::vector<std::uint8_t>;

// The buffer holds four bytes per pixel, all zero, so the layer is fully transparent until paint
// sets a pixel.
Layer raster(std::uint64_t id, std::string name, std::uint32_t w = 4, std::uint32_t h = 3) {
    Layer l;
    l.id = id;
    l.name = std::move(name);
    l.width = w;
    l.height = h;
    l.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    return l;
}

// The pixel must lie inside the layer, as nothing here checks it. For (5, 3) in a layer 8 wide the
// offset is (5 + 3 * 8) * 4 = 116.
void paint(Layer& l, std::uint32_t x, std::uint32_t y, Color c) {
    std::copy(c.begin(), c.end(), l.pixels.begin() + (x + y * l.width) * 4);
}

// The ordered list supplies the records while the untouched input is passed as the document. The
// width and height are those of the canvas, not of a layer.
std::vector<ReadRecord> write(const std::vector<Layer>& layers, std::uint32_t w = 4, std::uint32_t h = 3) {
    auto ordered = order_for_export(layers);
    EXPECT_TRUE(ordered) << ordered.error();
    auto info = write_layer_records(*ordered, layers, w, h);
    EXPECT_TRUE(info) << info.error();
    return read_layer_info(*info);
}

TEST(LayerRecords, NoRecordsGiveTwoZeroBytes) { EXPECT_EQ(*write_layer_records({}, {}, 4, 3), (V{0, 0})); }

TEST(LayerRecords, PixelRecordsAreCutToTheirOpaqueBoundsInsideTheCanvas) {
    Layer dot = raster(1, "dot", 8, 6);
    paint(dot, 5, 3, {9, 8, 7, 255});
    Layer empty = raster(2, "abc");
    paint(empty, 0, 0, {1, 2, 3, 0});
    // Larger than the 4x3 canvas: only the part inside it counts.
    Layer big = raster(3, "abcd", 8, 6);
    paint(big, 1, 1, {10, 20, 30, 200});
    paint(big, 6, 5, {255, 255, 255, 255});
    Layer nameless = raster(4, "");
    nameless.pixels.resize(5);  // short buffer: missing bytes read as 0

    const auto recs = write({dot, empty, big, nameless}, 8, 6);
    ASSERT_EQ(recs.size(), 4u);
    // Bottom and right are exclusive: the single pixel at (5, 3) gives top 3, left 5, bottom 4,
    // right 6.
    EXPECT_EQ((std::array{recs[0].top, recs[0].left, recs[0].bottom, recs[0].right}), (std::array{3, 5, 4, 6}));
    // A layer with no opaque pixel still gets a record of one pixel, the top-left one, rather than
    // an empty rectangle.
    EXPECT_EQ((std::array{recs[1].top, recs[1].left, recs[1].bottom, recs[1].right}), (std::array{0, 0, 1, 1}));
    ASSERT_EQ(recs[1].channels.size(), 4u);
    // One row each: the top-left pixel's bytes, alpha 0.
    EXPECT_EQ(recs[1].channels[0].id, -1);
    // A two-byte row count of 2, then the packed row: header 0x00 for one literal byte, and the
    // byte. Channel 0 is alpha; the colour bytes 1, 2, 3 follow in channels 1 to 3, kept although
    // alpha is 0.
    EXPECT_EQ(recs[1].channels[0].data, (V{0, 2, 0x00, 0}));
    EXPECT_EQ(recs[1].channels[1].data, (V{0, 2, 0x00, 1}));
    EXPECT_EQ(recs[1].channels[3].data, (V{0, 2, 0x00, 3}));
    // Both painted pixels lie on the 8x6 canvas, so the box runs from (1, 1) through (6, 5), which
    // makes bottom 6 and right 7.
    EXPECT_EQ((std::array{recs[2].top, recs[2].left, recs[2].bottom, recs[2].right}), (std::array{1, 1, 6, 7}));
    // Name fields: 3 bytes take 4, 4 bytes take 8, empty takes 4.
    EXPECT_EQ(recs[1].name_field, 4u);
    EXPECT_EQ(recs[2].name_field, 8u);
    EXPECT_EQ(recs[3].name_field, 4u);
    EXPECT_EQ((std::array{recs[3].top, recs[3].left, recs[3].bottom, recs[3].right}), (std::array{0, 0, 1, 1}));
    for (std::size_t i = 0; i < recs.size(); ++i) {
        EXPECT_EQ(testing::be32(*recs[i].block("lyid")), i + 1);
        // The value for a visible raster layer; the other tests see further bits added to it.
        EXPECT_EQ(recs[i].flags, 0x08);
        EXPECT_EQ(recs[i].mask_data.size(), 0u);
        EXPECT_EQ(recs[i].blend_key, "norm");
    }
}

TEST(LayerRecords, OpacityFlagsBlendKeysAndClipping) {
    struct Case {
        float opacity;
        std::uint8_t byte;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Opacity is scaled to 255 and rounded: 0.5 gives 127.5, written as 128. Values outside 0 to 1
    // are clamped, and NaN becomes 0 instead of reaching an integer conversion.
    const Case cases[] = {{0.5f, 128}, {0.7f, 179}, {1.0f, 255}, {1.5f, 255}, {-0.2f, 0}, {nan, 0}};
    std::vector<Layer> layers;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        layers.push_back(raster(i + 1, "l"));
        layers.back().opacity = cases[i].opacity;
    }
    layers[0].visible = false;
    layers[1].blend_mode = blend::BlendMode::Multiply;
    layers[2].clipping_mask = true;
    const auto recs = write(layers);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(recs[i].opacity, cases[i].byte) << i;
    // Hiding the layer adds 0x02 to the usual 0x08.
    EXPECT_EQ(recs[0].flags, 0x0A);
    // Keys are four bytes, so the short one ends in a space.
    EXPECT_EQ(recs[1].blend_key, "mul ");
    EXPECT_EQ(recs[2].clipping, 1);
    EXPECT_EQ(recs[1].clipping, 0);
}

TEST(LayerRecords, GroupsWriteDividerAndOwnRecordWithoutPixels) {
    Layer group = raster(10, "Folder");
    group.layer_type = LayerType::Group;
    group.blend_mode = blend::BlendMode::PassThrough;
    group.collapsed = true;
    group.visible = false;
    group.mask = mesk::PixelBytes(4, 200);
    group.mask_bounds = MaskBounds{0, 0, 2, 2};
    Layer child = raster(11, "child");
    child.parent_id = 10;
    paint(child, 1, 1, {1, 1, 1, 255});
    // Export order gives three records for two layers: the divider, the child, then the group
    // itself.
    const auto recs = write({child, group});
    ASSERT_EQ(recs.size(), 3u);
    const auto& divider = recs[0];
    const auto& own = recs[2];
    EXPECT_EQ(divider.name, "</Layer group>");
    EXPECT_EQ(own.name, "Folder");
    for (const auto* r : {&divider, &own}) {
        // Pass Through does not appear in the blend key of either record; the group's lsct block
        // carries it.
        EXPECT_EQ(r->blend_key, "norm");
        // 0x08 as on other layers, 0x02 for hidden and 0x10, which raster records lack. The
        // divider repeats the flags of its group.
        EXPECT_EQ(r->flags, 0x1A);
        ASSERT_GE(r->channels.size(), 4u);
        // Length 2 is the compression field alone, so these four channels hold no pixels.
        for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(r->channels[c].length, 2u);
        // The divider has this mask record as well, although it gets no mask channel.
        EXPECT_EQ(r->mask_data.size(), 20u);
    }
    // The group's own record carries its mask, which limits the whole group.
    ASSERT_EQ(own.channels.size(), 5u);
    // Id -2 marks the mask channel, which comes after alpha and the three colours.
    EXPECT_EQ(own.channels[4].id, -2);
    EXPECT_GT(own.channels[4].length, 2u);
    EXPECT_EQ(divider.channels.size(), 4u);
    // The first field is the section type: 3 for the bounding divider, 2 in the next line for a
    // closed folder, followed there by the signature and the group's real blend key.
    EXPECT_EQ(*divider.block("lsct"), (V{0, 0, 0, 3}));
    EXPECT_EQ(*own.block("lsct"), (V{0, 0, 0, 2, '8', 'B', 'I', 'M', 'p', 'a', 's', 's'}));
    EXPECT_EQ(recs[1].block("lsct"), nullptr);
    // The group's id is 10 but its lyid is 3: the block holds the record's position counted from
    // 1, dividers included.
    EXPECT_EQ(testing::be32(*recs[2].block("lyid")), 3u);
}

TEST(LayerRecords, MasksGetTheirOwnRectangle) {
    Layer masked = raster(1, "m");
    paint(masked, 0, 0, {5, 5, 5, 255});
    masked.mask = mesk::PixelBytes{0, 255, 128, 7, 7, 7};
    // The order is top, left, bottom, right, so this is two rows of three columns and matches the
    // six mask bytes.
    masked.mask_bounds = MaskBounds{1, 0, 3, 3};
    masked.mask_default_color = 255;
    Layer no_bounds = raster(2, "n");
    no_bounds.mask = mesk::PixelBytes{1, 2, 3};
    Layer short_mask = raster(3, "s");
    short_mask.mask = mesk::PixelBytes{9};
    short_mask.mask_bounds = MaskBounds{0, 0, 1, 3};
    short_mask.mask_default_color = 40;
    const auto recs = write({masked, no_bounds, short_mask});
    ASSERT_EQ(recs[0].channels.size(), 5u);
    EXPECT_EQ(recs[0].channels[4].id, -2);
    // Two row counts, 4 and 2, then the rows: 0x02 starts three literal bytes, and 0xFE repeats
    // the 7 three times.
    EXPECT_EQ(recs[0].channels[4].data, (V{0, 4, 0, 2, 0x02, 0, 255, 128, 0xFE, 7}));
    // The 20-byte record: rectangle, default colour, flags, padding (readers
    // that meet the optional parameters refuse the whole file).
    V mask_data{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 3, 255, 0, 0, 0};
    EXPECT_EQ(recs[0].mask_data, mask_data);
    ASSERT_EQ(recs[1].channels.size(), 5u);
    // Without bounds the mask has no rectangle to fill: the fifth channel is still written, but
    // only as its compression field, and the mask data is empty.
    EXPECT_EQ(recs[1].channels[4].length, 2u);
    EXPECT_TRUE(recs[1].mask_data.empty());
    // A mask shorter than its rectangle is filled with its default colour.
    EXPECT_EQ(recs[2].channels[4].data, (V{0, 4, 0x02, 9, 40, 40}));

    Layer huge = raster(4, "huge");
    huge.mask = mesk::PixelBytes(2, 0);
    // One row of 40000 columns. The two-byte buffer alone would be no error, as the short mask
    // above shows; the rectangle is what gets refused, with the layer named in the message.
    huge.mask_bounds = MaskBounds{0, 0, 1, 40000};
    const std::vector<Layer> layers{huge};
    auto info = write_layer_records(layers, layers, 4, 3);
    ASSERT_FALSE(info);
    EXPECT_NE(info.error().find("'huge'"), std::string::npos);
}

TEST(LayerRecords, AdjustmentRecordsAndKeptBlocks) {
    // Tables that map each value to itself, so the curves can be compared after a round trip.
    const V identity = [] {
        V t(256);
        for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
        return t;
    }();
    Layer kept_match = raster(1, "curves");
    kept_match.adjustment = Adjustment{adjustment::Curves{identity, identity, identity}};
    // The raw key fits the kind of adjustment, so the stored bytes win over freshly encoded ones.
    // They are written unchanged apart from a zero that makes the length even.
    kept_match.adjustment_raw = AdjustmentRaw{{'c', 'u', 'r', 'v'}, V{1, 2, 3}};
    Layer kept_other = raster(2, "changed");
    kept_other.adjustment = kept_match.adjustment;
    // Here the raw key belongs to another kind of adjustment than Curves, so the raw bytes are
    // dropped and a curv block is encoded from the adjustment.
    kept_other.adjustment_raw = AdjustmentRaw{{'h', 'u', 'e', '2'}, V{1, 2, 3}};
    Layer raw_only = raster(3, "raw");
    // With no parsed adjustment at all, the raw block is still written under its own key.
    raw_only.adjustment_raw = AdjustmentRaw{{'l', 'e', 'v', 'l'}, V{4, 5}};
    raw_only.pixels.clear();
    raw_only.mask_bounds = MaskBounds{0, 0, 0, 0};
    const auto recs = write({kept_match, kept_other, raw_only});
    EXPECT_EQ(*recs[0].block("curv"), (V{1, 2, 3, 0}));
    EXPECT_EQ(recs[1].block("hue2"), nullptr);
    ASSERT_NE(recs[1].block("curv"), nullptr);
    // Reading the block back checks its meaning without fixing its exact bytes.
    EXPECT_EQ(psd::parse_curv_block(*recs[1].block("curv"))->adjustment, kept_other.adjustment);
    EXPECT_EQ(*recs[2].block("levl"), (V{4, 5}));
    for (const auto& r : recs) {
        // The rectangle is empty even for the two layers that have a 4x3 pixel buffer, and the
        // mask channel and mask record are there although no layer has mask bytes.
        EXPECT_EQ((std::array{r.top, r.left, r.bottom, r.right}), (std::array{0, 0, 0, 0}));
        EXPECT_EQ(r.channels.size(), 5u);
        EXPECT_EQ(r.mask_data.size(), 20u);
    }
    EXPECT_EQ(recs[0].flags, 0x18);
    // The raw-only record has 0x20 on top of the 0x18 of the first one.
    EXPECT_EQ(recs[2].flags, 0x38);
    // Byte 16 follows the four 4-byte edges of the rectangle and holds the mask's default colour.
    EXPECT_EQ(recs[0].mask_data[16], 0xFF);

    Layer bad = raster(4, "bad");
    // 40000 is above 32767, the largest signed 16-bit value, so encoding fails and its error comes
    // out of write_layer_records.
    bad.adjustment = Adjustment{adjustment::HueSaturation{40000, 0, 0}};
    const std::vector<Layer> layers{bad};
    auto info = write_layer_records(layers, layers, 4, 3);
    ASSERT_FALSE(info);
    EXPECT_EQ(info.error(), "PSD hue2 hue is outside the signed 16-bit range");
}

TEST(LayerRecords, TextEffectsFillOpacityAndPaintingData) {
    Layer text = raster(1, "T\xC3\xA9");
    text.layer_type = LayerType::Text;
    layer_data::Text t;
    // The last character needs two UTF-16 units, so the text is three characters but four units
    // long. That tells a count of units from a count of characters.
    t.text = "Hi\xF0\x9F\x98\x80";
    t.x = 3.0f;
    t.y = 4.0f;
    t.angle = 90.0f;
    text.data = t;
    Layer styled = raster(2, "fx");
    styled.fill_opacity = 0.5f;
    styled.effects.emplace_back(effect::ColorOverlay{true, "normal", {1, 2, 3, 255}, 1.0f});
    Layer faded = raster(3, "faded");
    faded.fill_opacity = 0.2f;
    Layer painted = raster(4, "paint");
    // One byte per pixel of the 4x3 layer.
    painted.heightmap = mesk::PixelBytes(12, 9);
    painted.wetness_updated_unix_ms = 77;
    paint(painted, 0, 0, {1, 2, 3, 255});
    // The record carries lit pixels; the painting block the document's own.
    Layer lit = painted.clone();
    lit.pixels[0] = 200;
    const std::vector<Layer> doc{text, styled, faded, painted};
    auto info = write_layer_records(std::vector<Layer>{text, styled, faded, lit}, doc, 4, 3);
    ASSERT_TRUE(info);
    const auto recs = read_layer_info(*info);

    const V& tysh = *recs[0].block("TySh");
    const V sin90 = [] {
        V b;
        put_f64(b, std::sin(std::numbers::pi / 2));
        return b;
    }();
    // The transform is six 8-byte values starting at byte 2, so the second one, the sine of the
    // angle, fills bytes 10 to 17. The angle is given in degrees.
    EXPECT_EQ(V(tysh.begin() + 10, tysh.begin() + 18), sin90);
    // The transform ends at byte 50, where the 16-bit text version 50 and the 32-bit descriptor
    // version 16 follow.
    EXPECT_EQ(V(tysh.begin() + 50, tysh.begin() + 56), (V{0, 50, 0, 0, 0, 16}));
    const V text_item{'T', 'x', 't', ' ', 'T', 'E', 'X', 'T', 0, 0, 0, 4, 0, 'H', 0, 'i', 0xD8, 0x3D, 0xDE, 0x00};
    EXPECT_NE(std::search(tysh.begin(), tysh.end(), text_item.begin(), text_item.end()), tysh.end());
    // A count of UTF-16 units, then the units: the UTF-8 pair C3 A9 becomes the single unit 00E9.
    EXPECT_EQ(*recs[0].block("luni"), (V{0, 0, 0, 2, 0, 'T', 0, 0xE9}));
    // Full fill opacity writes no iOpa block.
    EXPECT_EQ(recs[0].block("iOpa"), nullptr);
    EXPECT_EQ(recs[0].block("lfx2"), nullptr);

    EXPECT_NE(recs[1].block("lfx2"), nullptr);
    EXPECT_EQ(*recs[1].block("iOpa"), (V{128, 0, 0, 0}));
    // An empty brst block comes with the layer that has both effects and reduced fill opacity; the
    // next one has only the reduced fill opacity (0.2 * 255 = 51) and gets none.
    EXPECT_TRUE(recs[1].block("brst")->empty());
    EXPECT_EQ(*recs[2].block("iOpa"), (V{51, 0, 0, 0}));
    EXPECT_EQ(recs[2].block("brst"), nullptr);

    const V& mesk = *recs[3].block("MESK");
    // A 50-byte header, 4 * 3 * 4 = 48 pixel bytes and 12 heightmap bytes. The lengths of the
    // parts stand at offsets 14, 18 and 22, the last being 0.
    EXPECT_EQ(mesk.size(), 50u + 48u + 12u);
    EXPECT_EQ(V(mesk.begin(), mesk.begin() + 4), (V{'M', 'E', 'S', 'K'}));
    EXPECT_EQ(testing::be32(mesk, 14), 48u);
    EXPECT_EQ(testing::be32(mesk, 18), 12u);
    EXPECT_EQ(testing::be32(mesk, 22), 0u);
    EXPECT_EQ(mesk[50], 1);  // the unlit red byte
    // The record is cut to the one painted pixel, so the last byte of the red channel is the lit
    // value, unlike the painting block.
    EXPECT_EQ(recs[3].channels[1].data.back(), 200);

    // Every record carries the fixed blocks in order.
    std::vector<std::string> keys;
    // This layer has no text, effects or painting data, so the list is the fixed blocks with only
    // iOpa in front.
    for (const auto& [k, v] : recs[2].blocks) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"iOpa", "luni", "lyid", "clbl", "infx", "knko", "lspf", "lclr", "shmd",
                                              "fxrp", "lyvr"}));
    // A layer version under 70 makes readers warn about every layer.
    EXPECT_EQ(*recs[2].block("lyvr"), (V{0, 0, 0, 70}));
}

TEST(LayerRecords, TextPixelsSitAtTheirRenderOffsets) {
    // A 3x2 text buffer drawn at (5, 2) on an 8x6 canvas, and one hanging off
    // the top-left corner.
    Layer placed = raster(1, "placed", 3, 2);
    placed.layer_type = LayerType::Text;
    layer_data::Text t;
    // The fraction is dropped: 5.7 puts the left edge at 5.
    t.offset_x = 5.7f;
    t.offset_y = 2.0f;
    placed.data = t;
    paint(placed, 0, 0, {1, 2, 3, 255});
    paint(placed, 2, 1, {4, 5, 6, 255});
    Layer hanging = placed.clone();
    hanging.id = 2;
    t.offset_x = -2.0f;
    t.offset_y = -1.0f;
    // The first layer holds its own copy of t, so these new offsets reach only the second.
    hanging.data = t;
    const auto recs = write({placed, hanging}, 8, 6);
    EXPECT_EQ((std::array{recs[0].top, recs[0].left, recs[0].bottom, recs[0].right}), (std::array{2, 5, 4, 8}));
    // Red values of both rows, 4 packed bytes each: 1, 0, 0 as three literals, then 0, 0 as a run
    // of two followed by a literal 4.
    EXPECT_EQ(recs[0].channels[1].data, (V{0, 4, 0, 4, 0x02, 1, 0, 0, 0xFF, 0, 0x00, 4}));
    // Only the buffer's bottom-right pixel lands on the canvas, at (0, 0).
    EXPECT_EQ((std::array{recs[1].top, recs[1].left, recs[1].bottom, recs[1].right}), (std::array{0, 0, 1, 1}));
    EXPECT_EQ(recs[1].channels[1].data, (V{0, 2, 0x00, 4}));
}

TEST(LayerRecords, LongNamesAreCutAtACharacterBoundary) {
    std::string name(254, 'a');
    name += "\xC3\xA9";  // 256 bytes, the last character two bytes long
    const auto recs = write({raster(1, name)});
    // The length byte allows 255 bytes, which would split the last character, so the cut falls
    // back to 254.
    EXPECT_EQ(recs[0].name, std::string(254, 'a'));
    // (254 + 4) / 4 * 4 = 256.
    EXPECT_EQ(recs[0].name_field, 256u);
    // The Unicode name is not cut: 254 letters and one more unit make 255.
    EXPECT_EQ(testing::be32(*recs[0].block("luni")), 255u);
}

}  // namespace
}  // namespace mesk::psd_saver
