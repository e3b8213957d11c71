/*
 * Checks the edits that change the whole canvas: turning, mirroring, scaling, resizing and
 * cropping. Pixels start out holding their own coordinates, so after an edit a pixel tells where
 * it came from. The same edit must also carry along masks, maps, the selection, text and shapes,
 * or they would drift away from the pixels. Refused and empty edits are checked to leave the
 * document and its history as they were, and undo to bring back the old sizes and bytes.
 */
#include "fixtures.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

using namespace mesk::document;
using namespace mesk::document::testing;
namespace proto = mesk::protocol;

// A layer whose pixel (x, y) holds (x, y, 7, 255), so positions can be read back.
Layer coordinate_layer(std::uint64_t id, std::uint32_t w, std::uint32_t h) {
    Layer l = make_layer(id, {}, proto::LayerType::Raster, w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = l.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            // One byte holds a coordinate, so values wrap at 256: column 256 reads as 0 again. The
            // checks that read back a single position use small coordinates.
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 7;
            p[3] = 255;
        }
    return l;
}

// Points at the four bytes of a pixel: 0 and 1 give the old x and y in a coordinate layer, 3 the
// alpha. The row length is the layer's own width, so this works on layers smaller than the canvas.
// The caller must keep x and y inside the layer.
const std::uint8_t* at(const Layer& l, std::uint32_t x, std::uint32_t y) {
    return l.pixels.data() + (static_cast<std::size_t>(y) * l.width + x) * 4;
}

TEST(RotateOrFlip, QuarterTurnsSwapTheCanvasAndFourGiveBackTheBytes) {
    Document doc = make_document(300, 200, {coordinate_layer(1, 300, 200)});
    const Bytes original = doc.layers[0].pixels;
    ASSERT_EQ(doc.rotate_or_flip(DocumentTransformKind::Rotate90Clockwise), true);
    EXPECT_EQ(doc.width, 200u);
    EXPECT_EQ(doc.height, 300u);
    EXPECT_EQ(doc.layers[0].width, 200u);
    // A clockwise turn sends (x, y) to (old height - 1 - y, x), so the old top-left pixel lands at
    // (199, 0).
    EXPECT_EQ(at(doc.layers[0], 199, 0)[0], 0);
    EXPECT_EQ(at(doc.layers[0], 199, 0)[1], 0);
    EXPECT_EQ(doc.history.entry(0).name(), "Rotate Document 90 Degrees Clockwise");
    EXPECT_EQ(doc.dirty_bounds, (Rect{0, 0, 200, 300}));
    // With the first turn these make four, a full circle, so size and bytes must match the start
    // exactly.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(doc.rotate_or_flip(DocumentTransformKind::Rotate90Clockwise));
    EXPECT_EQ(doc.width, 300u);
    EXPECT_EQ(doc.layers[0].pixels, original);

    // Entry 0 is the first turn, so at this position just that one is in effect and the canvas is
    // 200 wide. Position -1 takes it back too.
    doc.jump_to_history(0);
    EXPECT_EQ(doc.width, 200u);
    EXPECT_EQ(doc.layers[0].width, 200u);
    doc.jump_to_history(-1);
    EXPECT_EQ(doc.width, 300u);
    EXPECT_EQ(doc.layers[0].pixels, original);
}

TEST(RotateOrFlip, SmallerRasterLayerKeepsItsPlaceOnTheCanvas) {
    // A 2 x 1 layer at the left of a 4 x 2 canvas: mirrored it must sit at the right.
    Document doc = make_document(4, 2, {coordinate_layer(1, 2, 1)});
    ASSERT_TRUE(doc.rotate_or_flip(DocumentTransformKind::FlipHorizontal));
    const Layer& l = doc.layers[0];
    // The layer grows to the full canvas before it is mirrored. Flipping its 2 x 1 pixels alone
    // would leave them at the left edge. Columns go to 4 - 1 - x, so 0 lands on 3 and 1 on 2, and
    // the rest is transparent.
    ASSERT_EQ(l.width, 4u);
    ASSERT_EQ(l.height, 2u);
    EXPECT_EQ(at(l, 3, 0)[3], 255);
    EXPECT_EQ(at(l, 3, 0)[0], 0);  // old column 0
    EXPECT_EQ(at(l, 2, 0)[0], 1);
    EXPECT_EQ(at(l, 0, 0)[3], 0);
    EXPECT_EQ(at(l, 3, 1)[3], 0);

    Document turned = make_document(4, 2, {coordinate_layer(1, 2, 1)});
    ASSERT_TRUE(turned.rotate_or_flip(DocumentTransformKind::Rotate90Clockwise));
    const Layer& t = turned.layers[0];
    // The old canvas is 2 high, so (x, y) goes to (1 - y, x): (0, 0) lands on (1, 0) and (1, 0) on
    // (1, 1).
    ASSERT_EQ(t.width, 2u);
    ASSERT_EQ(t.height, 4u);
    EXPECT_EQ(at(t, 1, 0)[3], 255);  // top-left goes to the top-right corner
    EXPECT_EQ(at(t, 1, 1)[0], 1);
    EXPECT_EQ(at(t, 0, 0)[3], 0);
}

TEST(RotateOrFlip, TextAndShapesFollowThePixels) {
    Layer text = make_layer(1, {}, proto::LayerType::Text, 50, 10);
    proto::layer_data::Text t;
    t.x = 10;
    t.y = 20;
    t.angle = 30;
    t.offset_x = 10;
    t.offset_y = 15;
    text.data = t;
    Layer vec = make_layer(2, {}, proto::LayerType::Vector, 300, 200);
    proto::shape::Rect r;
    r.x1 = 10; r.y1 = 20; r.x2 = 30; r.y2 = 40; r.angle = 0.5f;
    proto::shape::FreePath path;
    path.pts = {{1, 2}, {3, 4}};
    vec.data = proto::layer_data::Vector{{r, path}};
    Document doc = make_document(300, 200, {text, vec});

    ASSERT_TRUE(doc.rotate_or_flip(DocumentTransformKind::FlipHorizontal));
    const auto* ft = doc.layers[0].data.text();
    // Positions mirror as 300 - x, without the - 1 used for pixel columns, because they are points
    // on a continuous plane and not cells.
    EXPECT_EQ(ft->x, 290.0f);
    EXPECT_EQ(ft->y, 20.0f);
    EXPECT_EQ(ft->angle, -30.0f);  // turned the other way, reading forwards from its other end
    EXPECT_EQ(ft->alignment, proto::TextAlignment::Right);
    EXPECT_EQ(ft->offset_x, 240.0f);  // the 50-wide block [10, 60) lands on [240, 290)
    EXPECT_EQ(doc.layers[0].width, 50u);
    const auto& shapes = *doc.layers[1].data.shapes();
    const auto& fr = std::get<proto::shape::Rect>(shapes[0]);
    // The corners are mirrored one by one and not sorted again, so x1 ends up larger than x2. Code
    // that reads a shape cannot assume x1 <= x2 after a flip.
    EXPECT_EQ(fr.x1, 290.0f);
    EXPECT_EQ(fr.x2, 270.0f);
    EXPECT_EQ(fr.y1, 20.0f);
    EXPECT_FLOAT_EQ(fr.angle, -0.5f);  // mirrored, it turns the other way
    EXPECT_EQ(std::get<proto::shape::FreePath>(shapes[1]).pts[1], (proto::PointF{297, 4}));

    Document doc2 = make_document(300, 200, {text, vec});
    ASSERT_TRUE(doc2.rotate_or_flip(DocumentTransformKind::Rotate90Clockwise));
    const auto* rt = doc2.layers[0].data.text();
    // The point (10, 20) goes to (200 - 20, 10). Text angles are in degrees, so 30 becomes 120,
    // while the shape angle below grows by pi / 2 because it is in radians.
    EXPECT_EQ(rt->x, 180.0f);
    EXPECT_EQ(rt->y, 10.0f);
    EXPECT_EQ(rt->angle, 120.0f);
    EXPECT_EQ(rt->offset_x, 175.0f);  // rows [15, 25) turn to columns [175, 185)
    EXPECT_EQ(rt->offset_y, 10.0f);
    EXPECT_EQ(doc2.layers[0].width, 10u);
    EXPECT_EQ(doc2.layers[0].height, 50u);
    const auto& rr = std::get<proto::shape::Rect>((*doc2.layers[1].data.shapes())[0]);
    // The box keeps its sides about its turned centre (170, 20), and turns.
    EXPECT_EQ(rr.x1, 160.0f);
    EXPECT_EQ(rr.y1, 10.0f);
    EXPECT_EQ(rr.x2, 180.0f);
    EXPECT_EQ(rr.y2, 30.0f);
    EXPECT_FLOAT_EQ(rr.angle, 0.5f + std::numbers::pi_v<float> / 2);
}

TEST(RotateOrFlip, MasksMapsAndSelectionTurnToo) {
    Layer l = coordinate_layer(1, 3, 2);
    l.mask = Bytes{9};
    // The bounds list top, left, bottom, right, with the last two exclusive. The mask covers one
    // pixel; the others take the default value 200.
    l.mask_bounds = proto::MaskBounds{0, 0, 1, 1};  // only the top-left pixel
    l.mask_default_color = 200;
    l.heightmap = Bytes{1, 2, 3, 4, 5, 6};
    Document doc = make_document(3, 2, {l});
    doc.selection_mask = std::vector<std::uint8_t>{255, 0, 0, 0, 0, 0};
    doc.selection_active = true;
    ASSERT_TRUE(doc.rotate_or_flip(DocumentTransformKind::Rotate90Clockwise));
    const Layer& r = doc.layers[0];
    // The mask is first filled out to the canvas with the default value and then turned. Its 9
    // moves from (0, 0) to (1, 0), and the new bounds cover 3 rows and 2 columns.
    EXPECT_EQ(r.mask, (Bytes{200, 9, 200, 200, 200, 200}));
    EXPECT_EQ(r.mask_bounds, (proto::MaskBounds{0, 0, 3, 2}));
    // The old rows 1 2 3 and 4 5 6 become columns, the lower row leftmost, which reads 4 1, 5 2, 6
    // 3.
    EXPECT_EQ(r.heightmap, (Bytes{4, 1, 5, 2, 6, 3}));
    EXPECT_EQ(doc.selection_mask, (Bytes{0, 255, 0, 0, 0, 0}));
    // Unlike the dirty bounds, the selection bounds include their last column and row, so one
    // selected pixel at (1, 0) has equal start and end.
    EXPECT_EQ(doc.selection_bounds, (Rect{1, 0, 1, 0}));
    EXPECT_TRUE(doc.selection_active);
    EXPECT_TRUE(r.dirty);
    EXPECT_TRUE(r.effects_dirty);
}

TEST(RotateOrFlip, FailureLeavesEveryLayerUntouched) {
    LayerList layers;
    for (std::uint64_t i = 1; i <= 5; ++i) layers.push_back(coordinate_layer(i, 3, 2));
    // A 3 x 2 layer needs 24 bytes. The two layers before this one are sound, so the test shows
    // that results for them are not kept when a later layer fails.
    layers[2].pixels.resize(10);  // the third layer is broken
    Document doc = make_document(3, 2, layers);
    auto r = doc.rotate_or_flip(DocumentTransformKind::Rotate180);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "source buffer is shorter than its dimensions");
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(doc.layers[i].pixels, layers[i].pixels);
    EXPECT_EQ(doc.history.size(), 0u);

    Layer bad_mask = coordinate_layer(1, 3, 2);
    bad_mask.mask = Bytes(3, 0);
    // A 2 x 2 mask needs 4 bytes but has 3. The pixels are fine here, so the error comes from the
    // mask check.
    bad_mask.mask_bounds = proto::MaskBounds{0, 0, 2, 2};
    Document doc2 = make_document(3, 2, {bad_mask});
    EXPECT_EQ(doc2.rotate_or_flip(DocumentTransformKind::FlipVertical).error(),
              "layer mask buffer is shorter than its bounds");
}

TEST(RotateOrFlip, LayersWithoutPixelsStayEmpty) {
    Layer g = group(2);
    g.width = 0;
    g.height = 0;
    g.pixels.clear();
    // The group is 0 x 0 with no pixels. The edits must neither reject it as a short buffer nor
    // give it a canvas-sized one, while its child ends at 2 x 2 x 4 = 16 bytes.
    Document doc = make_document(3, 2, {make_layer(1, 2, proto::LayerType::Raster, 3, 2), g});
    ASSERT_TRUE(doc.rotate_or_flip(DocumentTransformKind::Rotate90Clockwise));
    ASSERT_TRUE(doc.resize_canvas(5, 5, CanvasAnchor::Center, CanvasAnchor::Center));
    ASSERT_TRUE(doc.resize_image(2, 2, ResampleFilter::Bilinear, 72.0f));
    EXPECT_TRUE(doc.layers[1].pixels.empty());
    EXPECT_EQ(doc.layers[0].pixels.size(), 16u);
}

TEST(ResizeImage, ArgumentChecks) {
    Document doc = make_document(4, 4, {coordinate_layer(1, 4, 4)});
    struct Case {
        std::uint32_t w, h;
        float ppi;
        const char* error;
    };
    // The resolution must pass a test for finite and above zero: -0.0 equals zero, and NaN fails
    // every ordinary comparison, so a plain check for <= 0 would let NaN through.
    const Case cases[] = {
        {0, 4, 72, "document dimensions must be greater than zero"},
        {4294967295u, 4294967295u, 72, "pixel buffer size overflow"},
        {70000, 70000, 72, "pixel buffer size overflow"},
        {8, 8, 0.0f, "resolution PPI must be finite and greater than zero"},
        {8, 8, -0.0f, "resolution PPI must be finite and greater than zero"},
        {8, 8, -3.0f, "resolution PPI must be finite and greater than zero"},
        {8, 8, std::numeric_limits<float>::infinity(), "resolution PPI must be finite and greater than zero"},
        {8, 8, std::numeric_limits<float>::quiet_NaN(), "resolution PPI must be finite and greater than zero"},
    };
    for (const auto& c : cases) {
        auto r = doc.resize_image(c.w, c.h, ResampleFilter::Bilinear, c.ppi);
        ASSERT_FALSE(r) << c.w;
        EXPECT_EQ(r.error(), c.error);
    }
    // Size and resolution both match the document, so the result is false and not an error, and
    // nothing is recorded.
    EXPECT_EQ(doc.resize_image(4, 4, ResampleFilter::Lanczos3, 72.0f), false);
    EXPECT_EQ(doc.history.size(), 0u);
    EXPECT_EQ(doc.width, 4u);
}

TEST(ResizeImage, SameSizeNewResolutionRecordsAndPremultiplies) {
    Layer l = make_layer(1, {}, proto::LayerType::Raster, 2, 1);
    l.pixels = {101, 57, 3, 10, 250, 250, 250, 255};
    Document doc = make_document(2, 1, {l});
    // The size stays the same, but the new resolution alone makes this a real change with its own
    // history entry.
    ASSERT_EQ(doc.resize_image(2, 1, ResampleFilter::Bicubic, 300.0f), true);
    EXPECT_EQ(doc.history.entry(0).name(), "Resize Image");
    EXPECT_EQ(doc.resolution_ppi, 300.0f);
    // 101 x 10 / 255 is 3.96, rounded to 4, and 4 x 255 / 10 gives 102. The opaque pixel loses
    // nothing.
    EXPECT_EQ(doc.layers[0].pixels[0], 102);  // passed through premultiplication
    EXPECT_EQ(doc.layers[0].pixels[4], 250);
    undo(doc);
    EXPECT_EQ(doc.resolution_ppi, 72.0f);
    // Rounding has lost the old value, so undo must restore stored bytes; it could not compute
    // them back.
    EXPECT_EQ(doc.layers[0].pixels, l.pixels);
}

TEST(ResizeImage, ScalesLayersShapesTextAndSelection) {
    Layer small = coordinate_layer(1, 2, 1);  // a quarter of the canvas width
    Layer vec = make_layer(2, {}, proto::LayerType::Vector, 8, 4);
    proto::shape::Star star;
    star.x2 = 8; star.y2 = 4; star.stroke = 2; star.inner_radius = 1;
    vec.data = proto::layer_data::Vector{{star}};
    Layer text = make_layer(3, {}, proto::LayerType::Text, 1, 4);
    proto::layer_data::Text t;
    t.size = 10; t.x = 2; t.y = 2; t.offset_x = 4; t.offset_y = 1; t.unrotated_w = 1; t.unrotated_h = 4;
    text.data = t;
    Document doc = make_document(8, 4, {small, vec, text});
    doc.selection_mask = std::vector<std::uint8_t>(32, 255);
    doc.selection_active = true;
    // Both sides shrink to a quarter, 8 to 2 and 4 to 1. Sizes that would fall below one pixel are
    // held at 1, such as the small layer's height of 1 x 0.25.
    ASSERT_TRUE(doc.resize_image(2, 1, ResampleFilter::NearestNeighbor, 72.0f));

    // The small layer shrinks in proportion instead of being stretched to the canvas.
    EXPECT_EQ(doc.layers[0].width, 1u);
    EXPECT_EQ(doc.layers[0].height, 1u);
    EXPECT_EQ(doc.layers[1].width, 2u);
    EXPECT_EQ(doc.layers[1].height, 1u);
    const auto& s = std::get<proto::shape::Star>((*doc.layers[1].data.shapes())[0]);
    EXPECT_EQ(s.x2, 2.0f);
    EXPECT_EQ(s.y2, 1.0f);
    EXPECT_FLOAT_EQ(s.stroke, 0.5f);  // uniform factor sqrt(0.25 * 0.25)
    EXPECT_FLOAT_EQ(s.inner_radius, 0.25f);
    // A text layer one pixel wide stays one pixel wide.
    EXPECT_EQ(doc.layers[2].width, 1u);
    EXPECT_EQ(doc.layers[2].height, 1u);
    const auto* rt = doc.layers[2].data.text();
    EXPECT_FLOAT_EQ(rt->size, 2.5f);
    EXPECT_EQ(rt->offset_x, 1.0f);
    EXPECT_EQ(rt->unrotated_h, 1.0f);
    // The selection is resampled to the new canvas of 2 x 1 pixels. It was full and stays full,
    // and its bounds again include the last column, 1.
    EXPECT_EQ(doc.selection_mask, Bytes(2, 255));
    EXPECT_EQ(doc.selection_bounds, (Rect{0, 0, 1, 0}));
}

TEST(ResizeImage, LayerMaskBecomesAWholeCanvasMask) {
    Layer l = coordinate_layer(1, 2, 2);
    l.mask = Bytes{0, 0, 0, 0};
    l.mask_bounds = proto::MaskBounds{0, 0, 2, 2};
    Document doc = make_document(2, 2, {l});
    ASSERT_TRUE(doc.resize_image(4, 4, ResampleFilter::Bilinear, 72.0f));
    // An all-zero mask must stay zero right up to the edge, with no other value blended in from
    // outside while it is enlarged.
    EXPECT_EQ(doc.layers[0].mask, Bytes(16, 0));
    EXPECT_EQ(doc.layers[0].mask_bounds, (proto::MaskBounds{0, 0, 4, 4}));
}

TEST(ResizeCanvas, AnchorsPlaceTheOldContent) {
    struct Case {
        std::uint32_t from, to;
        CanvasAnchor anchor;
        int source_x_at_0;  // which old column lands at new column 0 (-1: none)
    };
    // Centering moves the content by half the size difference, rounded down and not towards zero.
    // From 100 to 101 the shift is 0. From 101 to 100 it is -0.5, which becomes -1, so old column
    // 1 lands at 0. From 100 to 102 the shift is 1, which leaves column 0 transparent.
    const Case cases[] = {
        {100, 50, CanvasAnchor::Center, 25},
        {100, 50, CanvasAnchor::Start, 0},
        {100, 50, CanvasAnchor::End, 50},
        {100, 101, CanvasAnchor::Center, 0},
        {101, 100, CanvasAnchor::Center, 1},
        {100, 102, CanvasAnchor::Center, -1},
    };
    for (const auto& c : cases) {
        Document doc = make_document(c.from, 1, {coordinate_layer(1, c.from, 1)});
        ASSERT_EQ(doc.resize_canvas(c.to, 1, c.anchor, CanvasAnchor::Start), true);
        const Layer& l = doc.layers[0];
        ASSERT_EQ(l.width, c.to);
        if (c.source_x_at_0 < 0) {
            EXPECT_EQ(at(l, 0, 0)[3], 0);
            EXPECT_EQ(at(l, 1, 0)[0], 0);
        } else {
            EXPECT_EQ(at(l, 0, 0)[0], c.source_x_at_0) << c.from << "->" << c.to;
            EXPECT_EQ(at(l, 0, 0)[3], 255);
        }
        EXPECT_EQ(doc.history.entry(0).name(), "Resize Canvas");
    }
    Document same = make_document(5, 5, {coordinate_layer(1, 5, 5)});
    // An unchanged size returns false whatever the anchors are, while a zero size is an error.
    // Neither is recorded.
    EXPECT_EQ(same.resize_canvas(5, 5, CanvasAnchor::End, CanvasAnchor::End), false);
    EXPECT_EQ(same.resize_canvas(0, 5, CanvasAnchor::End, CanvasAnchor::End).error(),
              "document dimensions must be greater than zero");
    EXPECT_EQ(same.history.size(), 0u);
}

TEST(ResizeCanvas, MasksTextAndShapesMove) {
    Layer l = coordinate_layer(1, 2, 2);
    l.mask = Bytes{1, 2, 3, 4};
    l.mask_bounds = proto::MaskBounds{0, 0, 2, 2};
    l.mask_default_color = 77;
    Layer text = make_layer(2, {}, proto::LayerType::Text, 3, 3);
    proto::layer_data::Text t;
    t.x = 1; t.offset_x = 0.5f;
    text.data = t;
    Document doc = make_document(2, 2, {l, text});
    // The first anchor is for x and the second for y. End puts the old content at the right edge,
    // one column further on, and Start keeps it at the top.
    ASSERT_TRUE(doc.resize_canvas(3, 3, CanvasAnchor::End, CanvasAnchor::Start));
    // Read as rows of three: 77 1 2, 77 3 4, 77 77 77. The uncovered cells take the mask's default
    // value, not zero.
    EXPECT_EQ(doc.layers[0].mask, (Bytes{77, 1, 2, 77, 3, 4, 77, 77, 77}));
    EXPECT_EQ(doc.layers[0].mask_bounds, (proto::MaskBounds{0, 0, 3, 3}));
    EXPECT_EQ(doc.layers[1].data.text()->x, 2.0f);
    EXPECT_EQ(doc.layers[1].data.text()->offset_x, 1.5f);
    EXPECT_EQ(doc.layers[1].width, 3u);  // the rendering stays as it is
}

TEST(Crop, MovesEverythingToTheNewOriginAndCanBeUndone) {
    Layer l = coordinate_layer(1, 6, 4);
    // The marked mask pixel is (3, 2), the wet one (2, 1) and the selected one (4, 2). Different
    // places show that these buffers are all shifted by the same origin.
    l.mask = Bytes(24, 0);
    (*l.mask)[2 * 6 + 3] = 255;
    l.mask_bounds = proto::MaskBounds{0, 0, 4, 6};
    l.wetness_map = Bytes(24, 0);
    (*l.wetness_map)[1 * 6 + 2] = 50;
    Layer vec = make_layer(2, {}, proto::LayerType::Vector, 6, 4);
    proto::shape::Line line;
    line.x1 = 2; line.y1 = 1; line.x2 = 5; line.y2 = 3;
    vec.data = proto::layer_data::Vector{{line}};
    Layer text = make_layer(3, {}, proto::LayerType::Text, 2, 2);
    proto::layer_data::Text t;
    t.x = 4; t.y = 3; t.offset_x = 3; t.offset_y = 2;
    text.data = t;
    Document doc = make_document(6, 4, {l, vec, text});
    doc.selection_mask = std::vector<std::uint8_t>(24, 0);
    (*doc.selection_mask)[2 * 6 + 4] = 255;
    doc.selection_active = true;

    // The new origin is (2, 1) and the size 3 x 2, so new positions are the old ones minus (2, 1):
    // the mask pixel goes to (1, 1), the wet one to (0, 0) and the selected one to (2, 1).
    doc.crop(2, 1, 3, 2);
    ASSERT_EQ(doc.width, 3u);
    ASSERT_EQ(doc.height, 2u);
    const Layer& c = doc.layers[0];
    ASSERT_EQ(c.width, 3u);
    EXPECT_EQ(at(c, 0, 0)[0], 2);
    EXPECT_EQ(at(c, 0, 0)[1], 1);
    EXPECT_EQ(at(c, 2, 1)[0], 4);
    EXPECT_EQ(c.mask_bounds, (proto::MaskBounds{0, 0, 2, 3}));
    EXPECT_EQ((*c.mask)[1 * 3 + 1], 255);
    EXPECT_EQ((*c.wetness_map)[0], 50);
    const auto& cl = std::get<proto::shape::Line>((*doc.layers[1].data.shapes())[0]);
    // Shapes and text only shift and are not cut: the line from (2, 1) to (5, 3) now runs from (0,
    // 0) to (3, 2).
    EXPECT_EQ(cl.x1, 0.0f);
    EXPECT_EQ(cl.y2, 2.0f);
    EXPECT_EQ(doc.layers[2].data.text()->offset_x, 1.0f);
    EXPECT_EQ(doc.layers[2].data.text()->y, 2.0f);
    EXPECT_EQ(doc.selection_bounds, (Rect{2, 1, 2, 1}));
    EXPECT_TRUE(doc.selection_active);

    // An earlier edit undone after the crop never meets a layer of the wrong size.
    undo(doc);
    EXPECT_EQ(doc.width, 6u);
    EXPECT_EQ(doc.layers[0].width, 6u);
    EXPECT_EQ(doc.layers[0].pixels.size(), 6u * 4 * 4);
}

TEST(Crop, ClampsAndIgnoresEmptyRectangles) {
    Document doc = make_document(4, 4, {coordinate_layer(1, 4, 4)});
    // The first rectangle starts right of the canvas, the second has no width, and the third is
    // the whole canvas. None of them changes the document or adds an entry.
    doc.crop(5, 0, 2, 2);
    doc.crop(0, 0, 0, 2);
    doc.crop(0, 0, 4, 4);
    EXPECT_EQ(doc.width, 4u);
    EXPECT_EQ(doc.history.size(), 0u);
    // The rectangle is cut to what remains right of and below (3, 2), which is 1 x 2 pixels. New
    // pixel (0, 1) is therefore old pixel (3, 3).
    doc.crop(3, 2, 100, 100);
    EXPECT_EQ(doc.width, 1u);
    EXPECT_EQ(doc.height, 2u);
    EXPECT_EQ(at(doc.layers[0], 0, 1)[0], 3);
    EXPECT_EQ(at(doc.layers[0], 0, 1)[1], 3);
}

}  // namespace
