#include "mesk/support/large_buffer.hpp"
#include "mesk/support/writable_pages.hpp"

#include <gtest/gtest.h>

#include "resident_memory.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

namespace lb = mesk::large_buffer;

namespace {

constexpr std::size_t kBig = lb::kLargeBytes + 12345;

bool all_equal(const lb::Bytes& v, std::uint8_t value) {
    return std::all_of(v.begin(), v.end(), [value](std::uint8_t b) { return b == value; });
}

}  // namespace

TEST(LargeBuffer, GivenBackStorageComesBackFilledForTheSameSize) {
    lb::trim();
    // Fresh storage, faulted in on the pool's threads, takes the fill.
    lb::Bytes a = lb::make(kBig, 7);
    ASSERT_EQ(a.size(), kBig);
    EXPECT_TRUE(all_equal(a, 7));
    const auto* storage = a.data();
    lb::give_back(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_GE(lb::pooled_bytes(), kBig);

    // The same storage serves the next request of that size, refilled.
    lb::Bytes b = lb::make(kBig, 3);
    EXPECT_EQ(b.data(), storage);
    EXPECT_TRUE(all_equal(b, 3));
    EXPECT_EQ(lb::pooled_bytes(), 0u);

    // A request less than half the kept size does not take it.
    lb::give_back(std::move(b));
    lb::Bytes small = lb::make(kBig / 3, 1);
    EXPECT_NE(small.data(), storage);
    EXPECT_TRUE(all_equal(small, 1));
    lb::trim();
    EXPECT_EQ(lb::pooled_bytes(), 0u);
}

TEST(LargeBuffer, SmallBuffersAreNeverKept) {
    lb::trim();
    lb::Bytes v = lb::make(1000, 9);
    EXPECT_TRUE(all_equal(v, 9));
    lb::give_back(std::move(v));
    EXPECT_EQ(lb::pooled_bytes(), 0u);
}

TEST(LargeBuffer, ResizeAssignAndCopyKeepTheBytes) {
    lb::Bytes src(kBig);
    std::iota(src.begin(), src.end(), std::uint8_t{0});
    const lb::Bytes copy = lb::copy_of(src);
    EXPECT_EQ(copy, src);

    lb::Bytes v(100, 5);
    lb::resize(v, kBig, 6);
    ASSERT_EQ(v.size(), kBig);
    EXPECT_TRUE(std::all_of(v.begin(), v.begin() + 100, [](std::uint8_t b) { return b == 5; }));
    EXPECT_TRUE(std::all_of(v.begin() + 100, v.end(), [](std::uint8_t b) { return b == 6; }));

    lb::assign(v, src);
    EXPECT_EQ(v, src);
    lb::assign(v, std::span(src).first(10));
    EXPECT_EQ(v, lb::Bytes(src.begin(), src.begin() + 10));
    lb::trim();
}

TEST(LargeBuffer, ScratchOfEverySizeIsUsableAndReused) {
    lb::trim();
    const void* first = nullptr;
    {
        lb::Scratch<float> s(kBig / sizeof(float));
        s[0] = 1.0f;
        s[s.size() - 1] = 2.0f;
        EXPECT_EQ(s[s.size() - 1], 2.0f);
        first = s.data();
    }
    EXPECT_GE(lb::pooled_bytes(), kBig - sizeof(float));
    {
        lb::Scratch<float> again(kBig / sizeof(float));
        EXPECT_EQ(static_cast<const void*>(again.data()), first);
        lb::Scratch<std::uint8_t> tiny(3);
        tiny[2] = 1;
        EXPECT_EQ(tiny[2], 1);
        lb::Scratch<std::uint8_t> none(0);
        EXPECT_NE(none.data(), nullptr);
    }
    lb::trim();
}

TEST(LargeBuffer, ParallelFillAndCopyCoverEveryByte) {
    lb::Bytes v(kBig * 3 + 17, 0);
    lb::fill(v, 0xAB);
    EXPECT_TRUE(all_equal(v, 0xAB));
    lb::Bytes w(v.size(), 0);
    v[v.size() - 1] = 1;
    lb::copy(w.data(), v.data(), v.size());
    EXPECT_EQ(w, v);
    // A document of no pixels asks for an empty buffer: nothing to fill, and
    // no null pointer reaches memset (the undefined-behaviour build catches it).
    lb::fill({}, 0xAB);
    EXPECT_TRUE(lb::make(0, 7).empty());
}

// Pixel buffers copy with memcpy instead of the library's element loop: every
// way of copying into one, over storage that held other bytes, gives the
// source's bytes and size.
TEST(PixelBytes, CopiesKeepEveryByteOverOldStorage) {
    std::vector<std::uint8_t> plain(1000);
    std::iota(plain.begin(), plain.end(), std::uint8_t{3});
    const mesk::PixelBytes from_plain = plain;
    EXPECT_EQ(from_plain, plain);
    const mesk::PixelBytes copied = from_plain;
    EXPECT_EQ(copied, plain);

    mesk::PixelBytes larger(5000, 0xEE);
    larger = copied;
    EXPECT_EQ(larger, plain);
    mesk::PixelBytes smaller(10, 0xEE);
    smaller = plain;
    EXPECT_EQ(smaller, plain);
    smaller = mesk::PixelBytes{};
    EXPECT_TRUE(smaller.empty());
    EXPECT_EQ(mesk::pixel_bytes_of(plain), plain);

    // Zeros asked for are zeros, also where the storage held other bytes.
    larger.resize(10);
    larger.resize(3000, 0);
    EXPECT_TRUE(std::all_of(larger.begin() + 10, larger.end(), [](std::uint8_t b) { return b == 0; }));
}

// Large buffers follow what they hold: zeros and copies of mostly empty
// buffers make no memory resident, and every way of making one still gives
// exactly the bytes asked for, over fresh storage or storage that held others.
namespace {

constexpr std::size_t kCanvas = std::size_t{256} << 20;  // a 8192 x 8192 RGBA layer

}  // namespace

TEST(PixelBytes, EmptyLargeBuffersAndTheirCopiesTouchNoMemory) {
    lb::trim();
    ASSERT_TRUE(mesk::resident_memory::start());
    mesk::PixelBytes zeros(kCanvas, 0);
    lb::Bytes made = lb::make(kCanvas, 0);
    // A few drawn pixels, far apart: only their pages become resident.
    for (std::size_t at : {std::size_t{0}, kCanvas / 2 + 5, kCanvas - 1}) made[at] = 0xFF;
    const mesk::PixelBytes copy = made;
    const lb::Bytes copy_of = lb::copy_of(made);
    mesk::PixelBytes grown;
    grown.resize(kCanvas, 0);
    EXPECT_LT(mesk::resident_memory::peak_growth(), std::int64_t{16} << 20);

    EXPECT_EQ(mesk::pixel_pages::used_bytes(zeros.data(), zeros.size()), 0u);
    EXPECT_EQ(mesk::pixel_pages::used_bytes(grown.data(), grown.size()), 0u);
    for (const auto* v : {&copy, &copy_of}) {
        ASSERT_EQ(v->size(), kCanvas);
        EXPECT_EQ((*v)[0], 0xFF);
        EXPECT_EQ((*v)[kCanvas / 2 + 5], 0xFF);
        EXPECT_EQ((*v)[kCanvas - 1], 0xFF);
        EXPECT_LE(mesk::pixel_pages::used_bytes(v->data(), v->size()), 3u * 4096);
    }
}

// Copies into fresh zeros write drawn stretches whole and empty pages not
// at all, wherever the stretches begin and end.
TEST(PixelBytes, CopiesOfPartlyDrawnBuffersKeepEveryByte) {
    const std::size_t n = (std::size_t{16} << 20) + 777;
    lb::Bytes src = lb::make(n, 0);
    for (std::size_t i = 1000; i < (std::size_t{7} << 20) + 3; ++i) src[i] = static_cast<std::uint8_t>(i % 251 + 1);
    std::fill_n(src.begin() + (std::size_t{3} << 20), 4096 * 2, std::uint8_t{0});  // an empty gap in the drawn part
    for (std::size_t i = std::size_t{9} << 20; i < n; i += 70001) src[i] = 0x5A;   // a few dots
    src[n - 1] = 0xC3;
    const lb::Bytes copy = lb::copy_of(src);
    EXPECT_TRUE(copy == src);
    EXPECT_EQ(mesk::pixel_pages::used_bytes(copy.data(), n), mesk::pixel_pages::used_bytes(src.data(), n));
    mesk::PixelBytes offset;  // the same bytes from another start within its pages
    offset.assign_bytes(std::span(src).subspan(4095));
    EXPECT_TRUE(std::equal(offset.begin(), offset.end(), src.begin() + 4095));
}

TEST(PixelBytes, PagedZerosAndCopiesOverStorageThatHeldOtherBytes) {
    const std::size_t n = mesk::pixel_pages::kPagedBytes * 3 + 123;
    mesk::PixelBytes src(n, 0);
    for (std::size_t i = 0; i < n; i += 9001) src[i] = static_cast<std::uint8_t>(i | 1);

    mesk::PixelBytes dirty(n, 0xAB);
    dirty = src;  // pages where the source is empty are cleared, the rest copied
    EXPECT_EQ(dirty, src);

    mesk::PixelBytes again(n, 0xAB);
    again.assign(n, 0);
    EXPECT_EQ(mesk::pixel_pages::used_bytes(again.data(), n), 0u);

    mesk::PixelBytes tail(n, 0xCD);
    tail.resize(10);
    tail.resize(n, 0);  // within the old storage, which still holds 0xCD
    EXPECT_TRUE(std::all_of(tail.begin(), tail.begin() + 10, [](std::uint8_t b) { return b == 0xCD; }));
    EXPECT_TRUE(std::all_of(tail.begin() + 10, tail.end(), [](std::uint8_t b) { return b == 0; }));

    mesk::PixelBytes grows(100, 0x11);
    grows.resize(n, 0);  // into new storage, the first bytes carried along
    EXPECT_TRUE(std::all_of(grows.begin(), grows.begin() + 100, [](std::uint8_t b) { return b == 0x11; }));
    EXPECT_TRUE(std::all_of(grows.begin() + 100, grows.end(), [](std::uint8_t b) { return b == 0; }));

    // A buffer given back dirty and taken again for zeros reads as zeros.
    lb::trim();
    lb::Bytes kept = lb::make(kBig, 0x77);
    lb::give_back(std::move(kept));
    const lb::Bytes zeros = lb::make(kBig, 0);
    EXPECT_TRUE(all_equal(zeros, 0));
    lb::trim();

    // Discarding an unaligned range zeroes exactly it.
    mesk::PixelBytes d(n, 0x5A);
    mesk::pixel_pages::discard(d.data() + 7, n - 20);
    EXPECT_TRUE(std::all_of(d.begin(), d.begin() + 7, [](std::uint8_t b) { return b == 0x5A; }));
    EXPECT_TRUE(std::all_of(d.begin() + 7, d.end() - 13, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(d.end() - 13, d.end(), [](std::uint8_t b) { return b == 0x5A; }));
}

// Pages readied for writing exist afterwards as the system's own (written)
// pages, hold the bytes they held, and no page outside the ranges is made.
TEST(PixelBytes, PagesReadiedForWritingKeepTheirBytesAndOnlyTheirRange) {
    mesk::PixelBytes made(kCanvas, 0);
    made[100] = 7;  // a page already written
    const std::size_t row = 16384, first = 40 * row + 3000, len = 1500;  // across a page edge
    for (std::size_t r = 0; r < 8; ++r) mesk::pixel_pages::ready_for_writing(made.data() + first + r * row, len);
    mesk::pixel_pages::ready_for_writing(made.data() + 100, 1);

    const mesk::pixel_pages::WrittenPages written(made.data(), made.size());
    for (std::size_t r = 0; r < 8; ++r) {
        EXPECT_TRUE(written.maybe_set(first + r * row, 1)) << r;
        EXPECT_TRUE(written.maybe_set(first + r * row + len - 1, 1)) << r;
        EXPECT_FALSE(written.maybe_set(first + r * row + 8192, 1)) << r;
    }
    EXPECT_FALSE(written.maybe_set(kCanvas / 2, 4096));
    EXPECT_EQ(made[100], 7);
    EXPECT_LE(mesk::pixel_pages::used_bytes(made.data(), made.size()), 4096u);  // the one page with a byte set
}

// Pages made ahead in the background under a band of rows exist afterwards,
// every byte as it was, and no page beside the band is made; a buffer freed
// before its pages are made, and a call replaced by a newer one, end without
// harm. Given back, the band's pages that hold only zeros go and those with a
// byte set stay, as do pages outside the band.
TEST(PixelBytes, PagesReadiedInTheBackgroundFollowTheirBandAndGoBackUnpainted) {
    namespace pp = mesk::pixel_pages;
    constexpr std::size_t kRow = 16384, kRows = 1024, kLayer = kRow * kRows;
    lb::Bytes layer = lb::make(kLayer, 0);
    layer[5] = 9;                                                            // a page above the band, made
    layer[600 * kRow + 20] = 4;                                              // a page of the band, made
    const pp::Band band{layer.data() + 500 * kRow + 6000, kRow, 1400, 200};  // rows 500-699, across a page edge
    {
        lb::Bytes gone = lb::make(kLayer, 0);
        pp::ready_in_background(pp::Band{gone.data(), kRow, kRow, kRows});
    }
    pp::ready_in_background(band);
    pp::wait_ready_in_background();

    const auto made = [&](std::size_t at) { return pp::WrittenPages(layer.data(), layer.size()).maybe_set(at, 1); };
    for (std::size_t r = 500; r < 700; r += 37) {
        EXPECT_TRUE(made(r * kRow + 6000)) << r;
        EXPECT_TRUE(made(r * kRow + 7399)) << r;
        EXPECT_FALSE(made(r * kRow + 12000)) << r;  // beside the band in its row
    }
    EXPECT_FALSE(made(499 * kRow + 6000));
    EXPECT_FALSE(made(700 * kRow + 6000));
    EXPECT_EQ(layer[5], 9);
    EXPECT_EQ(layer[600 * kRow + 20], 4);
    EXPECT_EQ(std::count(layer.begin(), layer.end(), std::uint8_t{0}), static_cast<std::ptrdiff_t>(kLayer - 2));

    layer[650 * kRow + 6500] = 7;  // painted under the band
    layer[660 * kRow + 4100] = 3;  // beside the band, on a page the band shares
    pp::give_back_zero_pages(layer.data(), layer.size(), band);
    EXPECT_FALSE(made(500 * kRow + 6000));
    EXPECT_FALSE(made(699 * kRow + 7399));
    EXPECT_TRUE(made(650 * kRow + 6500));
    EXPECT_TRUE(made(660 * kRow + 6000));
    EXPECT_TRUE(made(600 * kRow + 20));
    EXPECT_TRUE(made(5));
    EXPECT_EQ(layer[5], 9);
    EXPECT_EQ(layer[600 * kRow + 20], 4);
    EXPECT_EQ(layer[650 * kRow + 6500], 7);
    EXPECT_EQ(layer[660 * kRow + 4100], 3);
    EXPECT_EQ(std::count(layer.begin(), layer.end(), std::uint8_t{0}), static_cast<std::ptrdiff_t>(kLayer - 4));
}
