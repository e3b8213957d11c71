/*
 * Checks PackBits packing at three levels: a single row, a whole plane with its row counts, and a
 * plane fetched row by row and packed in blocks. Single rows are compared with known bytes and
 * decoded again by unpack. The block test builds its expected bytes with pack_bits, so it relies
 * on the row tests holding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "mesk/psd_saver/pack_bits.hpp"

namespace mesk::psd_saver {
namespace {

using V = std::vector<std::uint8_t>;

// A header h from 0 to 127 is followed by h + 1 literal bytes; a negative one repeats the next
// byte 1 - h times, so 0xFF (-1) means 2 and 0x81 (-127) means 128.
V unpack(const V& packed) {
    V out;
    for (std::size_t i = 0; i < packed.size();) {
        const auto h = static_cast<std::int8_t>(packed[i++]);
        if (h >= 0) {
            out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(i),
                       packed.begin() + static_cast<std::ptrdiff_t>(i + h + 1));
            i += static_cast<std::size_t>(h) + 1;
        } else {
            // PackBits gives -128 no data, so the packer is expected not to emit it.
            EXPECT_NE(h, -128);
            out.insert(out.end(), static_cast<std::size_t>(1 - h), packed[i++]);
        }
    }
    return out;
}

TEST(PackBits, EncodesKnownRows) {
    struct Case {
        V row;
        V packed;
    };
    // Both long rows pass the 128-byte limit of one packet by two, which forces a second packet.
    V run130(130, 7);
    V literal130(130);
    for (std::size_t i = 0; i < literal130.size(); ++i) literal130[i] = static_cast<std::uint8_t>(i);
    V literal_expect{0x7F};
    literal_expect.insert(literal_expect.end(), literal130.begin(), literal130.begin() + 128);
    literal_expect.push_back(0x01);
    literal_expect.push_back(128);
    literal_expect.push_back(129);
    // In the first case the leading pair becomes a run, while the closing pair stays inside the
    // literal.
    const Case cases[] = {
        {{0x41, 0x41, 0x42, 0x43, 0x43}, {0xFF, 0x41, 0x02, 0x42, 0x43, 0x43}},
        {run130, {0x81, 7, 0xFF, 7}},
        {{9}, {0x00, 9}},
        {{}, {}},
        // A literal stops before a run of three or more.
        {{1, 2, 3, 3, 3}, {0x01, 1, 2, 0xFE, 3}},
        {literal130, literal_expect},
    };
    for (const auto& c : cases) EXPECT_EQ(pack_bits(c.row), c.packed);
}

TEST(PackBits, PlaneHasRowCountsThenRows) {
    const V plane{1, 2, 3, 7, 7, 7};
    EXPECT_EQ(encode_rle_plane(plane, 3, 2), (V{0, 4, 0, 2, 0x02, 1, 2, 3, 0xFE, 7}));
    // Rows of no columns still get their two-byte counts, both 0.
    EXPECT_EQ(encode_rle_plane({}, 0, 2), (V{0, 0, 0, 0}));
}

TEST(PackBits, RandomRowsRoundTrip) {
    std::mt19937 rng(7);
    for (int n = 0; n < 300; ++n) {
        V row(rng() % 600);
        // One to four distinct values per row make runs and literals both frequent.
        const int alphabet = 1 + static_cast<int>(rng() % 4);
        for (auto& b : row) b = static_cast<std::uint8_t>(rng() % alphabet);
        const auto packed = pack_bits(row);
        EXPECT_EQ(unpack(packed), row);
        // The worst case is one header per 128 literal bytes: a row of 599 may grow by 5.
        EXPECT_LE(packed.size(), row.size() + (row.size() + 127) / 128);
    }
}

// A plane of several blocks packed side by side gives the bytes of its rows
// packed one by one: each count where its row is, each block in its place.
TEST(PackBits, BlocksOfAPlaneKeepRowOrder) {
    std::mt19937 rng(11);
    constexpr std::uint32_t cols = 1000, rows = 1100;  // four blocks of rows
    V plane(std::size_t{cols} * rows);
    // Every third row holds a single value and the others are random, so packed sizes differ and a
    // misplaced count or row would show.
    for (std::size_t y = 0; y < rows; ++y)
        for (std::size_t x = 0; x < cols; ++x)
            plane[y * cols + x] = static_cast<std::uint8_t>(y % 3 == 0 ? y : rng() % (1 + y % 5));
    V expected;
    V packed_rows;
    for (std::uint32_t y = 0; y < rows; ++y) {
        const auto packed = pack_bits(std::span(plane).subspan(std::size_t{y} * cols, cols));
        expected.push_back(static_cast<std::uint8_t>(packed.size() >> 8));
        expected.push_back(static_cast<std::uint8_t>(packed.size()));
        packed_rows.insert(packed_rows.end(), packed.begin(), packed.end());
    }
    expected.insert(expected.end(), packed_rows.begin(), packed_rows.end());
    // The callback only reads the plane and fills the row it is given, so calls for different rows
    // do not affect one another.
    const RlePlane parts = encode_rle_rows(cols, rows, [&](std::uint32_t y, std::uint8_t* row) {
        std::copy_n(plane.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * cols), cols, row);
    });
    // With a single block the joining order would go untested.
    EXPECT_GT(parts.blocks.size(), 1u);
    EXPECT_EQ(parts.size(), expected.size());
    V joined;
    parts.append_to(joined);
    EXPECT_EQ(joined, expected);
}

}  // namespace
}  // namespace mesk::psd_saver
