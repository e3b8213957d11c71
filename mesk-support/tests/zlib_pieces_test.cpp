/*
 * Checks that data compressed in pieces is still one ordinary zlib stream. Each size and level is
 * compressed, unpacked by zlib's own uncompress and compared with the input.
 */
#include "mesk/support/zlib_pieces.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include "mesk/support/rng.hpp"

namespace zp = mesk::zlib_pieces;

namespace {

// Runs of 97 equal bytes, with about one byte in five disturbed by random values, give data that
// compresses but not trivially. The fixed seed makes it the same on each call.
std::vector<std::uint8_t> sample(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    mesk::rng::Rng r(3);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i / 97 % 13 + (r.next_u32() % 5 == 0 ? r.next_u32() : 0));
    return v;
}

TEST(ZlibPieces, EverySizeAndLevelIsOnePlainZlibStream) {
    // The sizes cover empty input, exactly one piece, one byte more, and a partial third piece.
    for (const std::size_t n : {std::size_t{0}, std::size_t{1000}, zp::kPiece, zp::kPiece + 1, 2 * zp::kPiece + 12345}) {
        const auto in = sample(n);
        for (const int level : {1, 3, 6, 9}) {
            SCOPED_TRACE(testing::Message() << n << " bytes at level " << level);
            const auto z = zp::compress(in, level);
            ASSERT_TRUE(z.has_value()) << z.error();
            // The spare byte gives empty input a real buffer and lets output that is too long show
            // up in the comparison.
            std::vector<std::uint8_t> out(n + 1);
            uLongf got = static_cast<uLongf>(out.size());
            ASSERT_EQ(uncompress(out.data(), &got, z->data(), static_cast<uLong>(z->size())), Z_OK);
            out.resize(got);
            EXPECT_EQ(out, in);
            if (zp::piece_count(n) == 1) {
                // One piece is exactly what zlib itself writes at that level.
                std::vector<std::uint8_t> plain(compressBound(static_cast<uLong>(n)));
                uLongf len = static_cast<uLongf>(plain.size());
                ASSERT_EQ(compress2(plain.data(), &len, in.data(), static_cast<uLong>(n), level), Z_OK);
                plain.resize(len);
                EXPECT_EQ(*z, plain);
            }
        }
    }
}

}  // namespace
