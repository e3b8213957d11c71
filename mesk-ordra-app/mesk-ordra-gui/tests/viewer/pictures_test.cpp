// The viewer's decoded pictures: thumbnail sizes and sampling, previews,
// failures and the order in which thumbnails are made.
#include "viewer/pictures.hpp"
#include "decode_now.hpp"
#include "resident_memory.hpp"
#include "test_support.hpp"
#include "viewer/viewer_state.hpp"

#include <mesk/support/log.hpp>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

using namespace mesk::ordra_gui;
using viewer::ViewerState;
namespace fs = std::filesystem;

namespace {

TEST(ViewerThumbnails, SizesFitTheBoxRoundedAndAtLeastOne) {
    struct Case {
        std::uint32_t w, h, tw, th;
    };
    const Case cases[] = {
        {4000, 3000, 120, 90}, {300, 100, 120, 40}, {120, 120, 120, 120}, {1, 1000, 1, 120},
        {50, 40, 120, 96},     {250, 1, 120, 1},    {1, 1, 120, 120},     {239, 2, 120, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(viewer::thumbnail_size(c.w, c.h), std::make_pair(c.tw, c.th)) << c.w << "x" << c.h;
}

TEST(ViewerThumbnails, ShrinkingAveragesAndEnlargingMixesNeighbours) {
    // 4 x 2 to 2 x 1: each target pixel is the mean of a 2 x 2 block.
    const std::vector<std::uint8_t> src = {
        0,  0,  0,  255, 100, 0,  0,  255, 10, 20, 30, 255, 30, 40, 50, 255,
        50, 50, 50, 255, 50,  50, 50, 255, 10, 20, 30, 0,   30, 40, 50, 0,
    };
    EXPECT_EQ(viewer::resample_rgba(src, 4, 2, 2, 1),
              (std::vector<std::uint8_t>{50, 25, 25, 255, 20, 30, 40, 128}));
    // 2 x 1 to 4 x 1: the outer pixels keep their value, the inner ones mix
    // by a quarter.
    const std::vector<std::uint8_t> two = {0, 0, 0, 255, 200, 100, 40, 255};
    EXPECT_EQ(viewer::resample_rgba(two, 2, 1, 4, 1),
              (std::vector<std::uint8_t>{0, 0, 0, 255, 50, 25, 10, 255, 150, 75, 30, 255, 200, 100, 40, 255}));
    // One axis shrinks while the other grows.
    const std::vector<std::uint8_t> tall = {0, 0, 0, 255, 100, 100, 100, 255, 20, 20, 20, 255, 60, 60, 60, 255};
    const auto mixed = viewer::resample_rgba(tall, 2, 2, 1, 4);
    EXPECT_EQ(mixed, (std::vector<std::uint8_t>{50, 50, 50, 255, 48, 48, 48, 255, 43, 43, 43, 255, 40, 40, 40, 255}));
}

// A tall strip is fitted without floats for each of its rows: what the
// work touches beyond the picture stays small however long the strip is,
// and each thumbnail row is still the mean of its run of source rows.
TEST(ViewerThumbnails, ATallStripIsFittedWithoutARowsWorthOfFloats) {
    constexpr std::uint32_t kHeight = 4u << 20;
    std::vector<std::uint8_t> strip(std::size_t{kHeight} * 4);
    for (std::size_t y = 0; y < kHeight; ++y) {
        const bool top = y < kHeight / 2;
        strip[y * 4] = top ? 200 : 10;
        strip[y * 4 + 2] = top ? 10 : 200;
        strip[y * 4 + 3] = 255;
    }
    const auto [w, h] = viewer::thumbnail_size(1, kHeight);
    ASSERT_EQ(std::make_pair(w, h), std::make_pair(1u, 120u));
    ASSERT_TRUE(mesk::resident_memory::start());
    const auto fitted = viewer::resample_rgba(strip, 1, kHeight, w, h);
    EXPECT_LT(mesk::resident_memory::peak_growth(), std::int64_t{8} << 20);
    ASSERT_EQ(fitted.size(), 120u * 4);
    EXPECT_EQ(std::vector<std::uint8_t>(fitted.begin(), fitted.begin() + 4),
              (std::vector<std::uint8_t>{200, 0, 10, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(fitted.end() - 4, fitted.end()), (std::vector<std::uint8_t>{10, 0, 200, 255}));
}

// The colour under a transparent pixel is not seen: opaque red beside
// transparent black (or white) gives half-transparent red, not a dark (or
// pale) rim, whether the picture shrinks or grows.
TEST(ViewerThumbnails, TransparentPixelsLendNoColour) {
    for (const std::uint8_t hidden : {0, 255}) {
        const std::vector<std::uint8_t> red_and_clear = {255, 0, 0, 255, hidden, hidden, hidden, 0};
        EXPECT_EQ(viewer::resample_rgba(red_and_clear, 2, 1, 1, 1), (std::vector<std::uint8_t>{255, 0, 0, 128}))
            << int(hidden);
        const auto grown = viewer::resample_rgba(red_and_clear, 2, 1, 4, 1);
        EXPECT_EQ(grown, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 0, 0, 191, 255, 0, 0, 64, 0, 0, 0, 0}))
            << int(hidden);
    }
}

class ViewerDecoding : public ::testing::Test {
protected:
    void SetUp() override { dir = test::scratch_dir("viewer-decode"); }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ViewerDecoding, ThumbnailsAndPreviewsOfGoodAndBadFiles) {
    test::write_png(dir / "small.png", 50, 40);
    test::write_png(dir / "wide.png", 300, 100);
    test::write_png(dir / "png-named.jpg", 8, 8);
    std::ofstream(dir / "broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\nnot really";
    ViewerState state = ViewerState::create(dir);
    ASSERT_EQ(state.images.size(), 4u);

    for (const fs::path& p : state.images) state.load_thumbnail(p);
    ASSERT_TRUE(state.thumbnails.contains(dir / "small.png"));
    EXPECT_EQ(state.thumbnails.at(dir / "small.png").width(), 120u);
    EXPECT_EQ(state.thumbnails.at(dir / "small.png").height(), 96u);
    EXPECT_EQ(state.thumbnails.at(dir / "wide.png").height(), 40u);
    EXPECT_EQ(state.failed_thumbnails, (viewer::PathSet{dir / "broken.png", dir / "png-named.jpg"}));
    for (const fs::path& p : state.images)
        EXPECT_NE(state.thumbnails.contains(p), state.failed_thumbnails.contains(p)) << p;

    // Neither a made nor a failed thumbnail is tried again.
    {
        mesk::log::Capture capture;
        for (const fs::path& p : state.images) state.load_thumbnail(p);
        EXPECT_TRUE(capture.records().empty());
        EXPECT_TRUE(state.pending_thumbnails().empty());
    }

    // Previews: the failure is kept as text and logged at warn each time.
    mesk::log::Capture capture;
    state.current_index = 0;  // broken.png
    state.load_full_preview();
    test::decode_preview_now(state);
    EXPECT_FALSE(state.preview);
    ASSERT_TRUE(state.preview_error);
    state.load_full_preview();
    test::decode_preview_now(state);
    int warnings = 0;
    for (const auto& r : capture.records())
        if (r.level == mesk::log::Level::Warn) {
            ++warnings;
            EXPECT_EQ(r.message, "Failed to load preview " + (dir / "broken.png").string() + ": " + *state.preview_error);
        }
    EXPECT_EQ(warnings, 2);

    state.current_index = 1;  // png-named.jpg: the name picks the JPEG decoder
    state.load_full_preview();
    test::decode_preview_now(state);
    EXPECT_FALSE(state.preview);
    EXPECT_TRUE(state.preview_error);

    state.current_index = 2;  // small.png, at its own size
    state.load_full_preview();
    test::decode_preview_now(state);
    ASSERT_TRUE(state.preview);
    EXPECT_FALSE(state.preview_error);
    EXPECT_EQ(state.preview->width(), 50u);
    EXPECT_EQ(state.preview->height(), 40u);
    EXPECT_EQ((*state.preview->pixels()).bytes[(1 * 50 + 7) * 4], 7);
}

TEST_F(ViewerDecoding, PendingThumbnailsComeThreeAtATimeInListOrder) {
    for (int i = 0; i < 10; ++i) test::write_png(dir / ("p" + std::to_string(i) + ".png"), 4, 4);
    ViewerState state = ViewerState::create(dir);
    state.failed_thumbnails.insert(dir / "p1.png");
    EXPECT_EQ(state.pending_thumbnails(), (std::vector<fs::path>{dir / "p0.png", dir / "p2.png", dir / "p3.png"}));
    for (const fs::path& p : state.pending_thumbnails()) state.load_thumbnail(p);
    EXPECT_EQ(state.pending_thumbnails(), (std::vector<fs::path>{dir / "p4.png", dir / "p5.png", dir / "p6.png"}));

    ViewerState empty;
    empty.preview_error = "kept";
    empty.load_full_preview();
    EXPECT_EQ(empty.preview_error, "kept");
    EXPECT_FALSE(empty.take_preview_job());
    EXPECT_TRUE(empty.pending_thumbnails().empty());
}

// A decoder that stands for a long decode: it starts, then waits (checking
// as the codecs do between rows) until the work watched on its thread is
// asked to stop, or gives up after a minute.
std::atomic<bool> g_decoding{false};
std::atomic<bool> g_saw_stop{false};

std::expected<mesk::io::RgbaImage, std::string> decode_until_stopped(const fs::path&) {
    g_decoding = true;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!mesk::progress::stop_requested() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_saw_stop = mesk::progress::stop_requested();
    return std::unexpected(std::string(mesk::progress::kStoppedText));
}

// Moving on reaches the decode under way: its decoder sees the stop at its
// next check, and the answer carries no picture; the picture now selected is
// the next job.
TEST_F(ViewerDecoding, MovingOnStopsTheDecodeUnderWay) {
    for (const char* name : {"a.png", "b.png", "c.png"}) test::write_png(dir / name, 6, 4);
    ViewerState state = ViewerState::create(dir);
    state.load_full_preview();
    auto job = state.take_preview_job();
    ASSERT_TRUE(job);
    g_decoding = false;
    g_saw_stop = false;
    auto answer = std::async(std::launch::async,
                             [&] { return viewer::decode_preview(job->path, job->stop, decode_until_stopped); });
    while (!g_decoding) std::this_thread::yield();
    EXPECT_FALSE(state.take_preview_job()) << "one decode at a time";

    state.next_image();
    state.load_full_preview();
    const auto decoded = answer.get();
    EXPECT_TRUE(g_saw_stop) << "the decoder was never told to stop";
    EXPECT_FALSE(decoded);
    EXPECT_FALSE(state.store_preview(job->request, job->path, std::nullopt));
    const auto next = state.take_preview_job();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->path, dir / "b.png");
    EXPECT_FALSE(next->stop->stop_requested());
}

}  // namespace
