#include "mesk/kra/lzf.hpp"

#include <gtest/gtest.h>

extern "C" {
#include <lzf.h>
}

#include <algorithm>
#include <random>

#include "hostile_seed.hpp"

using mesk::kra::lzf_compress;
using mesk::kra::lzf_decompress;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The fuzz target's input: the output size, then the stream.
Bytes fuzz_input(std::uint16_t size, const Bytes& stream) {
    Bytes b(2 + stream.size());
    b[0] = static_cast<std::uint8_t>(size >> 8);
    b[1] = static_cast<std::uint8_t>(size);
    std::copy(stream.begin(), stream.end(), b.begin() + 2);
    return b;
}

}  // namespace

TEST(Lzf, KnownStreams) {
    struct Case { Bytes in; Bytes out; };
    Bytes abc;
    for (int i = 0; i < 4; ++i) abc.insert(abc.end(), {0x61, 0x62, 0x63});
    const Case cases[] = {
        {Bytes(10, 0x61), {0x00, 0x61, 0xE0, 0x00, 0x00}},
        {abc, {0x02, 0x61, 0x62, 0x63, 0xE0, 0x00, 0x02}},
        {{0x61, 0x62}, {0x01, 0x61, 0x62}},
        {Bytes(100, 0x61), {0x00, 0x61, 0xE0, 0x5A, 0x00}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lzf_compress(c.in), c.out);
        Bytes back(c.in.size());
        EXPECT_EQ(lzf_decompress(c.out, back), c.in.size());
        EXPECT_EQ(back, c.in);
    }
}

TEST(Lzf, AgreesWithTheSystemLibraryBothWays) {
    std::mt19937 gen(3);
    for (int round = 0; round < 50; ++round) {
        // Mixed content: runs, repeats and noise, up to a few tiles long.
        Bytes in;
        const std::size_t n = gen() % 40000;
        while (in.size() < n) {
            switch (gen() % 3) {
                case 0: in.insert(in.end(), 1 + gen() % 300, static_cast<std::uint8_t>(gen())); break;
                case 1: for (int k = 0; k < 50; ++k) in.push_back(static_cast<std::uint8_t>(gen())); break;
                default:
                    if (in.size() > 10) {
                        std::size_t from = gen() % in.size();
                        std::size_t len = std::min<std::size_t>(1 + gen() % 200, in.size() - from);
                        Bytes chunk(in.begin() + from, in.begin() + from + len);
                        in.insert(in.end(), chunk.begin(), chunk.end());
                    }
            }
        }
        in.resize(n);
        Bytes ours = lzf_compress(in);
        Bytes via_lib(in.size() + 16);
        ASSERT_EQ(::lzf_decompress(ours.data(), ours.size(), via_lib.data(), via_lib.size()), in.size());
        via_lib.resize(in.size());
        ASSERT_EQ(via_lib, in);

        Bytes theirs(in.size() + in.size() / 16 + 64);
        unsigned len = ::lzf_compress(in.data(), in.size(), theirs.data(), theirs.size());
        ASSERT_GT(len + (in.empty() ? 1u : 0u), 0u);
        theirs.resize(len);
        Bytes back(in.size());
        ASSERT_EQ(lzf_decompress(theirs, back), in.size());
        ASSERT_EQ(back, in);
    }
}

TEST(Lzf, DecoderStopsSilentlyOnBadStreams) {
    Bytes out(8, 0xEE);
    // A back reference before the start of the output: nothing decoded.
    EXPECT_EQ(lzf_decompress(Bytes{0x20, 0x05}, out), 0u);
    // A literal then a reference reaching too far back: the literal stays.
    std::fill(out.begin(), out.end(), 0);
    EXPECT_EQ(lzf_decompress(Bytes{0x01, 0x41, 0x42, 0x20, 0x05}, out), 2u);
    EXPECT_EQ(out[0], 0x41);
    EXPECT_EQ(out[2], 0x00);
    // A literal run longer than the capacity, and a truncated run.
    Bytes small(2);
    EXPECT_EQ(lzf_decompress(Bytes{0x02, 1, 2, 3}, small), 0u);
    EXPECT_EQ(lzf_decompress(Bytes{0x05, 1, 2}, out), 0u);
    // A long reference with its length byte missing.
    EXPECT_EQ(lzf_decompress(Bytes{0x00, 0x61, 0xE0}, out), 1u);
}

TEST(Lzf, ExactDecodingNamesAStreamThatWantsMoreOrLess) {
    // 100 bytes of "a" are a literal and one long back reference.
    const Bytes stream = lzf_compress(Bytes(100, 0x61));
    const struct {
        std::size_t size;
        const char* error;
    } cases[] = {
        {100, nullptr},
        {99, "the data holds more than 99 bytes"},
        {101, "the data ends after 100 of 101 bytes"},
    };
    for (const auto& c : cases) {
        Bytes out(c.size);
        const auto r = mesk::kra::lzf_decode_exact(stream, out);
        if (!c.error) {
            EXPECT_TRUE(r) << r.error();
            EXPECT_EQ(out, Bytes(100, 0x61));
        } else {
            ASSERT_FALSE(r) << c.size;
            EXPECT_EQ(r.error(), c.error);
        }
    }
    Bytes out(4);
    EXPECT_EQ(mesk::kra::lzf_decode_exact(Bytes{0x20, 0x00}, out).error(), "a back reference reaches before the start");
    // A tile's worth of output from a stream that wants 64 KiB.
    mesk::testing::keep_seed("fuzz/corpus/lzf", "stream-wants-more", fuzz_input(16384, lzf_compress(Bytes(65536, 7))));
    mesk::testing::keep_seed("fuzz/corpus/lzf", "stream-cut-short", fuzz_input(100, Bytes(stream.begin(), stream.end() - 1)));
}
