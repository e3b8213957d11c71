/*
 * Checks the inflate functions against streams made here with a known content. One fills a buffer
 * of an exact size, one returns up to a limit, and one hands pieces to a sink. They treat a wrong
 * length differently: the exact form reports an error, while the others succeed and tell through
 * flags whether the stream ended or goes on. The last test bounds memory and keeps two hostile
 * inputs for the fuzz target.
 */
#include "mesk/support/inflate.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "allocation_watch.hpp"
#include "deflate_stream.hpp"
#include "hostile_seed.hpp"

namespace mesk::inflate {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes deflated(const Bytes& in, Wrapper wrapper) {
    // Follows zlib's window bits convention: 15 for a zlib wrapper, 16 more for gzip, and negative
    // for a raw stream.
    return testing::deflate_stream(in, wrapper == Wrapper::Zlib ? MAX_WBITS : wrapper == Wrapper::Gzip ? 16 + MAX_WBITS : -MAX_WBITS);
}

Bytes pattern(std::size_t n) {
    Bytes b(n);
    // The values repeat every 251 bytes, a prime, so they do not line up with buffers sized in
    // powers of two and a misplaced piece is noticed.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 % 251);
    return b;
}

// The fuzz target's input: wrapper, output size, stream.
Bytes fuzz_input(Wrapper wrapper, std::uint16_t size, const Bytes& stream) {
    Bytes b(3 + stream.size());
    b[0] = static_cast<std::uint8_t>(wrapper);
    // The size is stored high byte first: 5000 becomes 0x13, 0x88.
    b[1] = static_cast<std::uint8_t>(size >> 8);
    b[2] = static_cast<std::uint8_t>(size);
    std::copy(stream.begin(), stream.end(), b.begin() + 3);
    return b;
}

TEST(Inflate, ExactSizeIsFilledAndEveryOtherSizeIsNamed) {
    const Bytes data = pattern(5000);
    for (const Wrapper w : {Wrapper::Zlib, Wrapper::Gzip, Wrapper::Raw}) {
        SCOPED_TRACE(static_cast<int>(w));
        const Bytes z = deflated(data, w);
        Bytes out(data.size());
        ASSERT_TRUE(inflate_exact(z, out, w));
        EXPECT_EQ(out, data);

        Bytes longer(data.size() + 1);
        auto r = inflate_exact(z, longer, w);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "the data ends after 5000 of 5001 bytes");

        Bytes shorter(data.size() - 1);
        r = inflate_exact(z, shorter, w);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "the data holds more than 4999 bytes");

        // Half a stream yields an amount that depends on the compressor, so only the start of the
        // message is compared.
        const Bytes cut(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2));
        r = inflate_exact(cut, out, w);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().starts_with("the data ends after ")) << r.error();

        Bytes bad = z;
        // Picks a byte the decoder must check: the flags in a gzip header, the method and window
        // size in a zlib header, or the first block's type in a raw stream.
        bad[w == Wrapper::Raw ? 0 : w == Wrapper::Zlib ? 0 : 3] ^= 0xFF;
        r = inflate_exact(bad, out, w);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "corrupt deflate stream");
    }
}

TEST(Inflate, AtMostStopsAtItsLimitAndSaysWhetherTheStreamGoesOn) {
    const Bytes data = pattern(70000);
    const Bytes z = deflated(data, Wrapper::Zlib);
    auto all = inflate_at_most(z, 1 << 20);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->complete);
    EXPECT_FALSE(all->more);
    EXPECT_EQ(all->bytes, data);

    // A limit equal to the content's size is the edge case: the output is full, yet nothing more
    // follows.
    auto exact = inflate_at_most(z, data.size(), Wrapper::Zlib, data.size());
    ASSERT_TRUE(exact);
    EXPECT_FALSE(exact->more);
    EXPECT_EQ(exact->bytes, data);

    auto part = inflate_at_most(z, 1000);
    ASSERT_TRUE(part);
    EXPECT_TRUE(part->more);
    EXPECT_EQ(part->bytes, Bytes(data.begin(), data.begin() + 1000));

    const Bytes cut(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2));
    // A stream cut short is no error here; what was decoded so far comes back as a correct
    // beginning, with complete unset.
    auto short_stream = inflate_at_most(cut, 1 << 20);
    ASSERT_TRUE(short_stream);
    EXPECT_FALSE(short_stream->complete);
    EXPECT_LT(short_stream->bytes.size(), data.size());
    EXPECT_EQ(short_stream->bytes, Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(short_stream->bytes.size())));
}

TEST(Inflate, PiecesArriveInOrderAndTheSinkMayStopThem) {
    const Bytes data = pattern(300000);
    const Bytes z = deflated(data, Wrapper::Gzip);
    Bytes joined;
    auto all = inflate_pieces(z, 1 << 20, Wrapper::Gzip, [&](std::span<const std::uint8_t> piece) {
        joined.insert(joined.end(), piece.begin(), piece.end());
        return true;
    });
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->complete);
    EXPECT_EQ(joined, data);

    std::size_t seen = 0;
    auto stopped = inflate_pieces(z, 1 << 20, Wrapper::Gzip, [&](std::span<const std::uint8_t> piece) {
        seen += piece.size();
        // Returning false ends the decoding. The piece that crosses 100000 is still counted, so
        // seen may end above that but must stay below the full 300000.
        return seen < 100000;
    });
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->stopped);
    EXPECT_LT(seen, data.size());

    auto limited = inflate_pieces(z, 1000, Wrapper::Gzip, [](std::span<const std::uint8_t>) { return true; });
    ASSERT_TRUE(limited);
    EXPECT_TRUE(limited->more);
}

TEST(Inflate, MemoryFollowsTheStreamNotTheSizeItClaims) {
    // A few bytes of stream for which the caller foresees 4 GiB, and a 1 KB
    // bomb that expands a thousandfold, decoded without a practical limit.
    const Bytes tiny = deflated(pattern(10), Wrapper::Zlib);
    const Bytes bomb = deflated(Bytes(1 << 20, 0), Wrapper::Zlib);
    // Makes sure the bomb really is small, or the memory bound below would prove little.
    ASSERT_LT(bomb.size(), 2048u);
    // The watch covers just the two calls, so the inputs made above and the comparisons below do
    // not count.
    allocation_watch::start();
    auto a = inflate_at_most(tiny, 1ULL << 40, Wrapper::Zlib, 4ULL << 30);
    auto b = inflate_at_most(bomb, 1ULL << 40);
    allocation_watch::stop();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->bytes, pattern(10));
    EXPECT_EQ(b->bytes.size(), 1u << 20);
    // The bomb's real output is 1 MiB, so 2 MiB leaves room for a growing buffer, while reserving
    // the foreseen 4 GiB would fail.
    EXPECT_LE(allocation_watch::largest(), 2u << 20);

    // The header asks for 16 bytes of a stream that holds 1 MiB.
    testing::keep_seed("fuzz/corpus/inflate", "bomb-into-16-bytes", fuzz_input(Wrapper::Zlib, 16, bomb));
    testing::keep_seed("fuzz/corpus/inflate", "gzip-cut-short",
                       fuzz_input(Wrapper::Gzip, 5000, [] {
                           Bytes z = deflated(pattern(5000), Wrapper::Gzip);
                           z.resize(z.size() / 2);
                           return z;
                       }()));
}

}  // namespace
}  // namespace mesk::inflate
