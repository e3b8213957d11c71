#include "recording_gpu.hpp"

#include <mesk/ordra_canvas_core/canvas_pipeline.hpp>
#include <mesk/ordra_canvas_core/canvas_primitive.hpp>
#include <mesk/ordra_canvas_core/canvas_shader.hpp>
#include <mesk/ordra_canvas_core/texture_update.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace mesk::ordra_canvas_core;
using test::RecordingGpu;

namespace {

std::vector<std::uint8_t> pattern(std::uint32_t w, std::uint32_t h, std::uint8_t salt = 0) {
    std::vector<std::uint8_t> v(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>(i * 7 + salt);
    return v;
}

CanvasFrame frame_for(std::uint32_t w, std::uint32_t h, SharedComposite pixels) {
    CanvasFrame f;
    f.canvas_w = w;
    f.canvas_h = h;
    f.composite_pixels = std::move(pixels);
    f.bounds = {0, 0, 400, 300};
    return f;
}

// Reassembles the canvas from the fake's tile textures.
std::vector<std::uint8_t> texture_image(const RecordingGpu& gpu, const CanvasShaderPipeline& p) {
    std::vector<std::uint8_t> out(std::size_t(p.canvas_w()) * p.canvas_h() * 4);
    for (const CanvasTile& t : p.tiles()) {
        const auto& tex = gpu.textures.at(t.composite);
        for (std::uint32_t y = 0; y < t.height; ++y)
            std::copy_n(tex.pixels.begin() + std::size_t(y) * t.width * 4, t.width * 4,
                        out.begin() + ((t.y0 + y) * std::size_t(p.canvas_w()) + t.x0) * 4);
    }
    return out;
}

TEST(CanvasPipeline, AfterAnEditOnlyThePackedRectangleIsUploaded) {
    auto composite = pattern(64, 32);
    auto shared = std::make_shared<SharedCompositePixels>(composite);
    RecordingGpu gpu;
    std::optional<CanvasShaderPipeline> slot;

    // First frame: the pipeline is made and the initial upload is the only
    // one, even with a full upload and an update requested.
    CanvasFrame first = frame_for(64, 32, shared);
    first.full_upload = true;
    first.texture_update = *texture_update::pack_dirty_region(composite, 64, {0, 0, 4, 4});
    prepare_canvas(first, gpu, slot);
    ASSERT_TRUE(slot);
    ASSERT_EQ(gpu.writes.size(), 1u);
    EXPECT_EQ(gpu.writes[0].bytes, composite);
    ASSERT_TRUE(gpu.uniforms);

    // An edit draws a rectangle into the shared buffer in place, as the
    // engine does; the next frame uploads exactly it.
    shared->write([&](mesk::PixelBytes& px) {
        for (std::uint32_t y = 10; y < 14; ++y)
            for (std::uint32_t x = 20; x < 27; ++x) px[(y * 64 + x) * 4] = composite[(y * 64 + x) * 4] = 0xEE;
    });
    DirtyRect rect{20, 10, 27, 14};
    CanvasFrame edit = frame_for(64, 32, shared);
    edit.texture_update = *texture_update::pack_dirty_region(composite, 64, rect);
    gpu.writes.clear();
    prepare_canvas(edit, gpu, slot);
    ASSERT_EQ(gpu.writes.size(), 1u);
    const auto& w = gpu.writes[0];
    EXPECT_EQ((std::array{w.x, w.y, w.width, w.height}), (std::array<std::uint32_t, 4>{20, 10, 7, 4}));
    EXPECT_EQ(w.bytes, *edit.texture_update->pixels);
    EXPECT_EQ(texture_image(gpu, *slot), composite);

    // A frame with nothing pending uploads nothing but still writes uniforms,
    // the background behind transparent pixels among them.
    gpu.writes.clear();
    gpu.uniforms.reset();
    CanvasFrame black = frame_for(64, 32, shared);
    black.backdrop = 0.0f;
    prepare_canvas(black, gpu, slot);
    EXPECT_TRUE(gpu.writes.empty());
    ASSERT_TRUE(gpu.uniforms);
    EXPECT_EQ(gpu.uniforms->backdrop, 0.0f);
}

// The moving outline draws the same frame again several times a second,
// without a new view: its changes reached the textures the first time and
// are not sent again, while the outline's time moves on. The next view's
// frame sends its own changes.
TEST(CanvasPipeline, AFrameDrawnAgainSendsItsChangesOnce) {
    enum class Change { Whole, Region, Selection };
    for (Change change : {Change::Whole, Change::Region, Change::Selection}) {
        SCOPED_TRACE(static_cast<int>(change));
        auto composite = pattern(32, 16);
        auto shared = std::make_shared<SharedCompositePixels>(composite);
        RecordingGpu gpu;
        std::optional<CanvasShaderPipeline> slot;
        prepare_canvas(frame_for(32, 16, shared), gpu, slot);

        const auto changed_frame = [&] {
            CanvasFrame f = frame_for(32, 16, shared);
            f.selection_mask = std::make_shared<std::vector<std::uint8_t>>(std::size_t(32) * 16, 255);
            f.anim_since = std::chrono::steady_clock::now() - std::chrono::seconds(1);
            if (change == Change::Whole) f.full_upload = true;
            if (change == Change::Region)
                f.texture_update = *texture_update::pack_dirty_region(composite, 32, {2, 2, 9, 7});
            if (change == Change::Selection) f.selection_dirty = true;
            f.upload_ticket = std::make_shared<std::atomic<bool>>(false);
            return f;
        };
        CanvasFrame f = changed_frame();
        gpu.writes.clear();
        prepare_canvas(f, gpu, slot);
        EXPECT_EQ(gpu.writes.size(), 1u);
        const float first_time = gpu.uniforms->anim_time;

        for (int again = 0; again < 3; ++again) {
            gpu.writes.clear();
            f.anim_since = *f.anim_since - std::chrono::milliseconds(250);
            prepare_canvas(f, gpu, slot);
            EXPECT_TRUE(gpu.writes.empty());
        }
        EXPECT_NE(gpu.uniforms->anim_time, first_time);

        gpu.writes.clear();
        prepare_canvas(changed_frame(), gpu, slot);
        EXPECT_EQ(gpu.writes.size(), 1u);
    }
}

// A canvas frame is the same picture as the one drawn before only when it
// shows the same composite the same way with nothing changed since, and no
// moving outline is in either.
TEST(CanvasPipeline, AFrameIsTheSamePictureOnlyWithNothingChanged) {
    auto shared = std::make_shared<SharedCompositePixels>(pattern(8, 8));
    auto other = std::make_shared<SharedCompositePixels>(pattern(8, 8));
    auto mask = std::make_shared<std::vector<std::uint8_t>>(64, 255);
    const CanvasShaderPrimitive drawn(frame_for(8, 8, shared));
    struct Case {
        const char* what;
        std::function<void(CanvasFrame&)> change;
        bool same;
    };
    const Case cases[] = {
        {"nothing", [](CanvasFrame&) {}, true},
        {"a whole upload", [](CanvasFrame& f) { f.full_upload = true; }, false},
        {"a changed region",
         [](CanvasFrame& f) { f.texture_update = *texture_update::pack_dirty_region(pattern(8, 8), 8, {0, 0, 2, 2}); },
         false},
        {"another composite", [&](CanvasFrame& f) { f.composite_pixels = other; }, false},
        {"a zoom", [](CanvasFrame& f) { f.zoom = 2; }, false},
        {"a pan", [](CanvasFrame& f) { f.pan_offset.y = 3; }, false},
        {"a quick mask", [](CanvasFrame& f) { f.quick_mask = true; }, false},
        {"another background", [](CanvasFrame& f) { f.backdrop = 1.0f; }, false},
        {"a selection", [&](CanvasFrame& f) { f.selection_mask = mask; }, false},
    };
    for (const Case& c : cases) {
        CanvasFrame f = frame_for(8, 8, shared);
        c.change(f);
        EXPECT_EQ(CanvasShaderPrimitive(f).same_picture(drawn), c.same) << c.what;
    }
    // Nor after a frame with a selection, whose outline moved since.
    CanvasFrame outlined = frame_for(8, 8, shared);
    outlined.selection_mask = mask;
    EXPECT_FALSE(CanvasShaderPrimitive(frame_for(8, 8, shared)).same_picture(CanvasShaderPrimitive(outlined)));
}

// A frame of the window drawn again needs the canvas again only for a
// change of its still picture: the outline's phase is its own frames'.
TEST(CanvasPipeline, AFrameIsTheSameStillPictureWithTheSameSelectionMovingOn) {
    auto shared = std::make_shared<SharedCompositePixels>(pattern(8, 8));
    auto mask = std::make_shared<std::vector<std::uint8_t>>(64, 255);
    auto other_mask = std::make_shared<std::vector<std::uint8_t>>(64, 255);
    CanvasFrame outlined = frame_for(8, 8, shared);
    outlined.selection_mask = mask;
    const CanvasShaderPrimitive drawn(outlined);
    struct Case {
        const char* what;
        std::function<void(CanvasFrame&)> change;
        bool same;
    };
    const Case cases[] = {
        {"the outline moved on",
         [](CanvasFrame& f) { f.anim_time = 1.5f, f.anim_since = std::chrono::steady_clock::now(); }, true},
        {"another selection", [&](CanvasFrame& f) { f.selection_mask = other_mask; }, false},
        {"a changed selection", [](CanvasFrame& f) { f.selection_dirty = true; }, false},
        {"no selection", [](CanvasFrame& f) { f.selection_mask = nullptr; }, false},
        {"a changed region",
         [](CanvasFrame& f) { f.texture_update = *texture_update::pack_dirty_region(pattern(8, 8), 8, {0, 0, 2, 2}); },
         false},
        {"a zoom", [](CanvasFrame& f) { f.zoom = 2; }, false},
    };
    for (const Case& c : cases) {
        CanvasFrame f = outlined;
        c.change(f);
        const CanvasShaderPrimitive next(f);
        EXPECT_EQ(next.same_still_picture(drawn), c.same) << c.what;
        EXPECT_FALSE(next.same_picture(drawn)) << c.what;  // the outline is not the same pixels
    }
    // The frame of a change drawn again while nothing happens (one view, one
    // upload ticket) is the picture drawn before; the next view's is another.
    CanvasFrame changed = outlined;
    changed.selection_dirty = true;
    changed.full_upload = true;
    changed.upload_ticket = std::make_shared<std::atomic<bool>>(true);
    EXPECT_TRUE(CanvasShaderPrimitive(changed).same_still_picture(CanvasShaderPrimitive(changed)));
    CanvasFrame next_view = changed;
    next_view.upload_ticket = std::make_shared<std::atomic<bool>>(false);
    EXPECT_FALSE(CanvasShaderPrimitive(next_view).same_still_picture(CanvasShaderPrimitive(changed)));
    changed.selection_mask = nullptr;
    EXPECT_TRUE(CanvasShaderPrimitive(changed).same_picture(CanvasShaderPrimitive(changed)));
}

TEST(CanvasPipeline, ResizeUploadsTheWholeCompositeAndDropsTheUpdate) {
    auto shared = std::make_shared<SharedCompositePixels>(pattern(16, 16));
    RecordingGpu gpu;
    std::optional<CanvasShaderPipeline> slot;
    prepare_canvas(frame_for(16, 16, shared), gpu, slot);

    auto bigger = pattern(20, 10, 3);
    shared->write([&](mesk::PixelBytes& px) { px.assign_bytes(bigger); });  // as the engine draws a resized canvas
    CanvasFrame f = frame_for(20, 10, shared);
    f.texture_update = *texture_update::pack_dirty_region(bigger, 20, {0, 0, 2, 2});
    gpu.writes.clear();
    prepare_canvas(f, gpu, slot);
    ASSERT_EQ(gpu.writes.size(), 1u);
    EXPECT_EQ(gpu.writes[0].bytes, bigger);
    EXPECT_EQ(slot->canvas_w(), 20u);
    EXPECT_EQ(gpu.textures.size(), 2u);  // the old pair was released
}

TEST(CanvasPipeline, InconsistentCompositesAndMasksAreRefused) {
    auto shared = std::make_shared<SharedCompositePixels>(std::vector<std::uint8_t>(10, 1));
    RecordingGpu gpu;
    std::optional<CanvasShaderPipeline> slot;
    prepare_canvas(frame_for(4, 4, shared), gpu, slot);  // wrong length: stays transparent
    EXPECT_TRUE(gpu.writes.empty());

    CanvasFrame f = frame_for(4, 4, shared);
    f.full_upload = true;
    f.selection_dirty = true;
    f.selection_mask = std::make_shared<std::vector<std::uint8_t>>(15, 128);  // w * h - 1
    prepare_canvas(f, gpu, slot);
    EXPECT_TRUE(gpu.writes.empty());
    EXPECT_EQ(gpu.uniforms->has_selection, 1.0f);

    // A zero-sized canvas still gets 1 x 1 textures.
    std::optional<CanvasShaderPipeline> empty;
    prepare_canvas(frame_for(0, 0, std::make_shared<SharedCompositePixels>()), gpu, empty);
    ASSERT_EQ(empty->tiles().size(), 1u);
    EXPECT_EQ(empty->tiles()[0].width, 1u);
}

TEST(CanvasPipeline, CanvasLargerThanTheLargestTextureIsTiled) {
    const std::uint32_t w = 150, h = 70;
    auto composite = pattern(w, h);
    auto shared = std::make_shared<SharedCompositePixels>(composite);
    RecordingGpu gpu(64);
    std::optional<CanvasShaderPipeline> slot;
    prepare_canvas(frame_for(w, h, shared), gpu, slot);
    ASSERT_EQ(slot->tiles().size(), 6u);  // 64 + 64 + 22 across, 64 + 6 down
    for (const auto& [id, tex] : gpu.textures) {
        EXPECT_LE(tex.width, 64u);
        EXPECT_LE(tex.height, 64u);
    }
    EXPECT_EQ(texture_image(gpu, *slot), composite);

    // A dirty rectangle across four tiles lands in each of them.
    for (std::uint32_t y = 60; y < 68; ++y)
        for (std::uint32_t x = 60; x < 70; ++x) composite[(y * w + x) * 4 + 1] = 0x11;
    CanvasFrame f = frame_for(w, h, shared);
    f.texture_update = *texture_update::pack_dirty_region(composite, w, {60, 60, 70, 68});
    gpu.writes.clear();
    prepare_canvas(f, gpu, slot);
    EXPECT_EQ(gpu.writes.size(), 4u);
    EXPECT_EQ(texture_image(gpu, *slot), composite);

    // The selection mask is cut the same way, and every tile is drawn at
    // its place in the canvas.
    std::vector<std::uint8_t> mask(std::size_t(w) * h, 0);
    mask[65 * w + 100] = 255;
    f = frame_for(w, h, shared);
    f.selection_dirty = true;
    f.selection_mask = std::make_shared<std::vector<std::uint8_t>>(mask);
    prepare_canvas(f, gpu, slot);
    gpu.draws.clear();
    render_canvas(gpu, slot);
    ASSERT_EQ(gpu.draws.size(), 6u);
    float covered = 0;
    for (const auto& d : gpu.draws) covered += d.tile.width * d.tile.height;
    EXPECT_NEAR(covered, 1.0f, 1e-5);
    const CanvasTile& t = slot->tiles()[4];  // second row, second column
    EXPECT_EQ(gpu.textures.at(t.selection).pixels[(65 - t.y0) * t.width + (100 - t.x0)], 255);
}

TEST(CanvasPipeline, RenderWithoutPipelineDrawsNothing) {
    RecordingGpu gpu;
    std::optional<CanvasShaderPipeline> none;
    render_canvas(gpu, none);
    EXPECT_TRUE(gpu.draws.empty());
}

// The software path: a 4 x 2 canvas at zoom 10 in a 40 x 20 widget fills it.
struct SoftwareCanvas {
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(40 * 20 * 4, 0);
    mesk::ui::SoftwareTarget target{image.data(), 40, 20, 160, 1.0f, {0, 0, 40, 20}};
    std::array<int, 4> at(int x, int y) const {
        const std::uint8_t* p = &image[(y * 40 + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// An outline's frame over the picture drawn before is, pixel for pixel, the
// whole picture drawn at its time, zoomed in, at 100 % and zoomed out.
TEST(SoftwareCanvas, AnOutlineFrameOverTheLastPictureIsTheWholePictureAtItsTime) {
    constexpr std::uint32_t w = 40, h = 30;
    // The overlay: 128 inside the selection, 255 on its border.
    auto overlay = std::make_shared<std::vector<std::uint8_t>>(std::size_t(w) * h, 0);
    for (std::uint32_t y = 4; y < 20; ++y)
        for (std::uint32_t x = 5; x < 30; ++x)
            (*overlay)[y * w + x] = (x == 5 || x == 29 || y == 4 || y == 19) ? 255 : 128;
    for (const float zoom : {0.35f, 1.0f, 2.5f}) {
        SCOPED_TRACE(zoom);
        const int tw = int(std::ceil(float(w) * zoom)), th = int(std::ceil(float(h) * zoom));
        CanvasFrame f = frame_for(w, h, std::make_shared<SharedCompositePixels>(pattern(w, h)));
        f.zoom = zoom;
        f.bounds = {0, 0, float(tw), float(th)};
        f.selection_mask = overlay;
        const auto draw = [&](float anim_time, bool outline_only, std::vector<std::uint8_t>& image) {
            CanvasFrame at = f;
            at.anim_time = anim_time;
            mesk::ui::SoftwareTarget target{image.data(), tw, th, std::size_t(tw) * 4, 1.0f, {0, 0, tw, th}};
            if (outline_only) render_canvas_outline_software(at, target);
            else render_canvas_software(at, target);
        };
        std::vector<std::uint8_t> whole(std::size_t(tw) * th * 4, 0), moved = whole;
        draw(1.25f, false, whole);
        draw(0.0f, false, moved);
        const std::vector<std::uint8_t> before = moved;
        draw(1.25f, true, moved);
        EXPECT_EQ(moved, whole);
        EXPECT_NE(moved, before);  // the ants moved
    }
}

TEST(SoftwareCanvas, CheckerboardShowsThroughTransparentPixels) {
    std::vector<std::uint8_t> px(4 * 2 * 4, 0);
    px[4 * 4 + 0] = 255;  // pixel (0, 1): red at half alpha
    px[4 * 4 + 3] = 128;
    CanvasFrame f = frame_for(4, 2, std::make_shared<SharedCompositePixels>(px));
    f.zoom = 10;
    f.bounds = {0, 0, 40, 20};
    SoftwareCanvas c;
    render_canvas_software(f, c.target);
    EXPECT_EQ(c.at(5, 5), (std::array<int, 4>{179, 179, 179, 255}));   // light square at the top left
    EXPECT_EQ(c.at(25, 5), (std::array<int, 4>{128, 128, 128, 255}));  // the next square is dark
    auto red = c.at(5, 15);                                             // over a light square
    EXPECT_NEAR(red[0], 0.7 * 255 * (1 - 128 / 255.0) + 128, 1.5);
    EXPECT_NEAR(red[1], 0.7 * 255 * (1 - 128 / 255.0), 1.5);
    EXPECT_EQ(red[3], 255);
}

// Black 1-px columns every `pitch` pixels from `first` on a white w x 40
// canvas, drawn at 35 % into a target of the picture's size (w x 0.35 by 14).
struct LinesAt35 {
    std::vector<std::uint32_t> lines;
    int width = 0;
    std::vector<std::uint8_t> image;
    // The middle row's value at a column.
    int value(int x) const { return int(image[(std::size_t(7) * width + x) * 4]); }
};

LinesAt35 draw_lines_at_35(std::uint32_t w, std::uint32_t first, std::uint32_t pitch) {
    constexpr std::uint32_t h = 40;
    LinesAt35 out;
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4, 255);
    for (std::uint32_t x = first; x < w; x += pitch) {
        out.lines.push_back(x);
        for (std::uint32_t y = 0; y < h; ++y) std::fill_n(&px[(std::size_t(y) * w + x) * 4], 3, 0);
    }
    out.width = int(std::lround(float(w) * 0.35f));
    CanvasFrame f = frame_for(w, h, std::make_shared<SharedCompositePixels>(px));
    f.zoom = 0.35f;
    f.bounds = {0, 0, float(out.width), 14};
    out.image.assign(std::size_t(out.width) * 14 * 4, 0);
    mesk::ui::SoftwareTarget target{out.image.data(), out.width, 14, std::size_t(out.width) * 4, 1.0f, {0, 0, out.width, 14}};
    render_canvas_software(f, target);
    return out;
}

// Below 100 % each screen pixel averages the canvas pixels it covers: every
// one of a set of 1-px lines stays visible at 35 %, where one sample per
// pixel would step over most of them.
TEST(SoftwareCanvas, ThinLinesStayVisibleWhenZoomedOut) {
    const LinesAt35 drawn = draw_lines_at_35(280, 5, 7);
    // Each line darkens the screen column that covers it, in the middle row.
    std::size_t seen = 0;
    for (std::uint32_t x : drawn.lines) {
        const int column = int(float(x) * 0.35f);
        int darkest = 255;
        for (int c = std::max(column - 1, 0); c <= std::min(column + 1, drawn.width - 1); ++c)
            darkest = std::min(darkest, drawn.value(c));
        seen += darkest < 215;
    }
    EXPECT_EQ(seen, drawn.lines.size());
    // Between the lines the canvas stays light: the averages are local.
    EXPECT_GT(drawn.value(int(8.5f * 0.35f)), 150);
    // Transparent pixels do not darken their opaque neighbours.
    constexpr std::uint32_t w = 280, h = 40;
    std::vector<std::uint8_t> half(std::size_t(w) * h * 4, 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; x += 2) half[(std::size_t(y) * w + x) * 4 + 0] = 255, half[(std::size_t(y) * w + x) * 4 + 3] = 255;
    CanvasFrame f = frame_for(w, h, std::make_shared<SharedCompositePixels>(half));
    f.zoom = 0.35f;
    f.bounds = {0, 0, 98, 14};
    std::vector<std::uint8_t> image(98 * 14 * 4, 0);
    mesk::ui::SoftwareTarget target{image.data(), 98, 14, 98 * 4, 1.0f, {0, 0, 98, 14}};
    render_canvas_software(f, target);
    const std::uint8_t* mid = &image[(7 * 98 + 40) * 4];
    EXPECT_GT(int(mid[0]), 180);  // half-covering red over the checkerboard, not a dark red
}

// Zoomed out, every 1-px line leaves the same ink however it falls on the
// screen pixels: the share of the pixels' area it covers (0.35 of a column
// at 35 %), not the count of samples that happen to hit it.
TEST(SoftwareCanvas, EveryThinLineKeepsOneStrengthWhenZoomedOut) {
    const LinesAt35 drawn = draw_lines_at_35(460, 3, 23);
    for (std::uint32_t x : drawn.lines) {
        const int column = int(float(x) * 0.35f);
        int ink = 0;
        for (int c = std::max(column - 1, 0); c <= std::min(column + 2, drawn.width - 1); ++c) ink += 255 - drawn.value(c);
        EXPECT_NEAR(ink, 0.35 * 255, 2.0) << "the line at " << x;
    }
}

TEST(SoftwareCanvas, ZeroSizedWidgetDrawsNothing) {
    CanvasFrame f = frame_for(4, 2, std::make_shared<SharedCompositePixels>(std::vector<std::uint8_t>(32, 255)));
    f.bounds = {0, 0, 0, 0};
    SoftwareCanvas c;
    render_canvas_software(f, c.target);
    EXPECT_EQ(c.at(0, 0), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(CanvasShaderMath, InsideTintAndMarchingAnts) {
    Uniforms u;
    u.checker_size = 20;
    u.has_selection = 1;
    u.quick_mask = 1;
    // Quick mask moves an opaque mid grey 35 % of the way toward red.
    auto c = canvas_shader::shade_fragment(u, 5, 5, 0, 0, {0.5f, 0.5f, 0.5f, 1.0f}, 128 / 255.0f);
    EXPECT_NEAR(c.r, 0.675f, 1e-5);
    EXPECT_NEAR(c.g, 0.36f, 1e-5);
    // Border pixel at canvas (0, 0): white dash, then a black gap later on.
    u.anim_time = 0;
    EXPECT_EQ(canvas_shader::shade_fragment(u, 0, 0, 0, 0, {}, 1).a, 0.9f);
    u.anim_time = 0.8f;
    EXPECT_EQ(canvas_shader::shade_fragment(u, 0, 0, 0, 0, {}, 1).a, 0.8f);
    // Without a selection the mask is not looked at.
    u.has_selection = 0;
    EXPECT_EQ(canvas_shader::shade_fragment(u, 5, 5, 0, 0, {}, 1).a, 1.0f);
}

TEST(CanvasShaderMath, AntsDoNotJumpWhenThePhaseWraps) {
    // The outline phase runs 0..1 and anim_time is twice it; the pattern at
    // the end of one period must match the start of the next at every pixel.
    Uniforms u;
    u.has_selection = 1;
    for (float x = 0; x < 24; x += 0.5f) {
        u.anim_time = canvas_shader::kAnimPeriod;
        auto end = canvas_shader::shade_fragment(u, 0, 0, x, 3, {}, 1);
        u.anim_time = 0;
        auto start = canvas_shader::shade_fragment(u, 0, 0, x, 3, {}, 1);
        EXPECT_EQ(end.a, start.a) << x;
    }
}

}  // namespace

namespace {

TEST(CanvasPipeline, PreparedAndSoftwareFramesConfirmTheirUploads) {
    auto shared = std::make_shared<SharedCompositePixels>(pattern(4, 2));
    RecordingGpu gpu;
    std::optional<CanvasShaderPipeline> slot;
    CanvasFrame f = frame_for(4, 2, shared);
    f.upload_ticket = std::make_shared<std::atomic<bool>>(false);
    prepare_canvas(f, gpu, slot);
    EXPECT_TRUE(f.upload_ticket->load());

    f.upload_ticket = std::make_shared<std::atomic<bool>>(false);
    f.bounds = {0, 0, 40, 20};
    CanvasShaderPrimitive primitive(f);
    SoftwareCanvas c;
    mesk::ui::PrimitiveStorage storage;
    primitive.render_software(c.target, storage, {0, 0, 40, 20});
    EXPECT_TRUE(f.upload_ticket->load());
}

}  // namespace
