/*
 * Checks how the channels of a layer become canvas-sized RGBA pixels and how their compressed
 * forms are unpacked. Hand-counted cases fix placement, clipping, missing transparency, run-length
 * streams and 16-bit samples. Two random tests with fixed seeds compare the decoder with a second
 * result: a plain one-pass placement, and the same samples stored raw. The last tests fix the
 * results and error texts of the row-wise PackBits reader and the messages of PsdLayerError.
 */
#include <gtest/gtest.h>

#include <span>

#include "deflate_stream.hpp"
#include "mesk/psd/psd_channel.hpp"
#include "mesk/psd/zip_channel.hpp"
#include "mesk/support/rng.hpp"

namespace mesk::psd {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Bottom and right are inclusive: (2, 3, 3, 5) is 2 rows of 3 columns, 6 samples. Equal edges
// therefore still mean one row or column.
PsdLayer layer_at(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right, std::uint32_t w = 10,
                  std::uint32_t h = 10) {
    PsdLayer l;
    l.top = top;
    l.left = left;
    l.bottom = bottom;
    l.right = right;
    l.has_area = bottom >= top && right >= left;
    l.psd_width = w;
    l.psd_height = h;
    return l;
}

// Lanes 0 to 3 are red, green, blue and alpha.
std::uint8_t at(std::span<const std::uint8_t> b, std::uint32_t w, std::uint32_t x, std::uint32_t y, int lane) {
    return b[(y * w + x) * 4 + lane];
}

TEST(LayerRgba, PlacesSamplesAtTheRectangleOnly) {
    auto l = layer_at(2, 3, 3, 5);
    // The bases 10, 20, 30 and 40 equal 10 * (lane + 1), so the expected value below can be
    // computed from the lane, and a swapped channel would show.
    for (auto [kind, base] : {std::pair{PsdChannelKind::Red, 10}, {PsdChannelKind::Green, 20},
                              {PsdChannelKind::Blue, 30}, {PsdChannelKind::TransparencyMask, 40}}) {
        Bytes s;
        for (int i = 0; i < 6; ++i) s.push_back(static_cast<std::uint8_t>(base + i));
        l.channel_data[kind] = ChannelBytes{ChannelBytes::Form::Raw, s};
    }
    const auto out = layer_rgba(l);
    ASSERT_EQ(out.size(), 400u);
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 10; ++x) {
            const bool inside = y >= 2 && y <= 3 && x >= 3 && x <= 5;
            // Outside the rectangle this index has no meaning; it is used only where `inside`
            // holds.
            const int i = static_cast<int>((y - 2) * 3 + (x - 3));
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_EQ(at(out, 10, x, y, lane), inside ? 10 * (lane + 1) + i : 0) << x << "," << y << "," << lane;
        }
}

TEST(LayerRgba, WithoutTransparencyOpaqueOnlyInsideItsRectangle) {
    auto l = layer_at(2, 3, 3, 5);
    // Six samples, enough for the 2 x 3 rectangle, and no other channel.
    l.channel_data[PsdChannelKind::Red] = ChannelBytes{ChannelBytes::Form::Raw, mesk::PixelBytes(6, 7)};
    const auto out = layer_rgba(l);
    int opaque = 0;
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 10; ++x) {
            const bool inside = y >= 2 && y <= 3 && x >= 3 && x <= 5;
            EXPECT_EQ(at(out, 10, x, y, 3), inside ? 255 : 0);
            opaque += at(out, 10, x, y, 3) == 255;
            // Only red: green and blue copy it (grey).
            EXPECT_EQ(at(out, 10, x, y, 1), at(out, 10, x, y, 0));
            EXPECT_EQ(at(out, 10, x, y, 2), at(out, 10, x, y, 0));
        }
    EXPECT_EQ(opaque, 6);

    // An empty rectangle without transparency is fully transparent.
    auto empty = layer_at(0, 0, 0, 0);
    // With inclusive edges layer_at(0, 0, 0, 0) is one pixel with an area, so the empty layer has
    // to be marked by hand.
    empty.has_area = false;
    const auto e = layer_rgba(empty);
    // Starting at 3 in steps of 4 visits just the alpha bytes.
    for (std::size_t i = 3; i < e.size(); i += 4) ASSERT_EQ(e[i], 0);
}

TEST(LayerRgba, ClipsToTheCanvasInsteadOfWrapping) {
    // Two columns left of the canvas and one right of it: none of those
    // samples may land in a neighbouring row.
    auto l = layer_at(-1, -2, 1, 4, 4, 4);  // 7 wide, 3 high
    Bytes s(21);
    // Sample k holds k + 1, so each output value names the sample it came from and 0 means nothing
    // was placed.
    for (int i = 0; i < 21; ++i) s[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    l.channel_data[PsdChannelKind::Red] = ChannelBytes{ChannelBytes::Form::Raw, s};
    l.channel_data[PsdChannelKind::TransparencyMask] = ChannelBytes{ChannelBytes::Form::Raw, mesk::PixelBytes(21, 255)};
    const auto out = layer_rgba(l);
    // Row 0 of the canvas is layer row 1: samples 7..13, columns -2..4 -> canvas 0..3 get 10..13.
    EXPECT_EQ(at(out, 4, 0, 0, 0), 10);
    EXPECT_EQ(at(out, 4, 3, 0, 0), 13);
    // Canvas row 1 is layer row 2, which starts at sample 14; the two columns left of the canvas
    // are skipped, so sample 16 with value 17 comes first. Had the row above wrapped, its last
    // sample, 14, would land here.
    EXPECT_EQ(at(out, 4, 0, 1, 0), 17);
    EXPECT_EQ(at(out, 4, 3, 1, 0), 20);
    EXPECT_EQ(at(out, 4, 0, 2, 3), 0);  // below the layer
    // A layer below the canvas places nothing.
    auto below = layer_at(4, 0, 5, 3, 4, 4);
    // The top edge equals the canvas height, so both rows of four samples fall outside.
    below.channel_data[PsdChannelKind::Red] = ChannelBytes{ChannelBytes::Form::Raw, mesk::PixelBytes(8, 9)};
    for (auto v : layer_rgba(below)) ASSERT_EQ(v, 0);
    // Far-away rectangles (beyond 32-bit products) place nothing and do not crash.
    auto far = layer_at(2'000'000'000, 2'000'000'000, 2'000'000'001, 2'000'000'001, 4, 4);
    // Row 2,000,000,000 times a canvas width of 4 is 8,000,000,000, which needs more than 32 bits.
    far.channel_data[PsdChannelKind::Red] = ChannelBytes{ChannelBytes::Form::Raw, mesk::PixelBytes(4, 9)};
    const auto f = layer_rgba(far);
    for (auto v : f) ASSERT_EQ(v, 0);
}

TEST(LayerRgba, RleStreamsAndSixteenBitHighBytes) {
    auto l = layer_at(0, 0, 0, 5, 6, 1);
    // 0x80 does nothing, 0x02 copies three bytes, and 0xFE (-2) repeats 7 three times, which fills
    // all six samples. The last packet announces four bytes but has two; it must do no harm, as
    // the layer is already full.
    l.channel_data[PsdChannelKind::Red] =
        ChannelBytes{ChannelBytes::Form::Rle, mesk::PixelBytes{0x80, 0x02, 10, 20, 30, 0xFE, 7, 0x03, 1, 2}};
    l.channel_data[PsdChannelKind::TransparencyMask] = ChannelBytes{ChannelBytes::Form::Raw, mesk::PixelBytes(6, 255)};
    auto out = layer_rgba(l);
    const Bytes expect{10, 20, 30, 7, 7, 7};
    for (std::uint32_t x = 0; x < 6; ++x) EXPECT_EQ(at(out, 6, x, 0, 0), expect[x]);

    auto deep = layer_at(0, 0, 0, 2, 3, 1);
    deep.bytes_per_sample = 2;
    // The high byte comes first in each sample, so AB, CD and 12 are the values that reach the
    // canvas.
    deep.channel_data[PsdChannelKind::Red] =
        ChannelBytes{ChannelBytes::Form::Raw, mesk::PixelBytes{0xAB, 0x01, 0xCD, 0xFF, 0x12, 0x34}};
    // 0xFB is -5, six copies of FF: two bytes for each of the three alpha samples.
    deep.channel_data[PsdChannelKind::TransparencyMask] = ChannelBytes{ChannelBytes::Form::Rle, mesk::PixelBytes{0xFB, 0xFF}};
    out = layer_rgba(deep);
    EXPECT_EQ(at(out, 3, 0, 0, 0), 0xAB);
    EXPECT_EQ(at(out, 3, 1, 0, 0), 0xCD);
    EXPECT_EQ(at(out, 3, 2, 0, 0), 0x12);
    for (std::uint32_t x = 0; x < 3; ++x) EXPECT_EQ(at(out, 3, x, 0, 3), 0xFF);
}

// The stream as one pass places it, byte by byte: the reference for the
// placement in bands of rows.
Bytes placed_in_one_pass(const PsdLayer& l, const ChannelBytes& c, std::uint8_t lane) {
    Bytes stream;
    const auto d = c.data();
    if (c.form == ChannelBytes::Form::Raw) stream.assign(d.begin(), d.end());
    // PackBits packets, skipped for raw data by the loop condition. A count n from 0 up copies n +
    // 1 bytes, a negative one repeats the next byte 1 - n times, and -128 does nothing.
    for (std::size_t r = 0; c.form == ChannelBytes::Form::Rle && r < d.size();) {
        const auto n = static_cast<std::int8_t>(d[r]);
        if (n == -128) {
            ++r;
        } else if (n >= 0) {
            // A packet cut off by the end of the data is dropped whole and ends the stream, so
            // none of its bytes are expected on the canvas.
            if (r + 2 + n > d.size()) break;
            stream.insert(stream.end(), d.begin() + r + 1, d.begin() + r + 2 + n);
            r += 2 + n;
        } else {
            if (r + 2 > d.size()) break;
            stream.insert(stream.end(), 1 - n, d[r + 1]);
            r += 2;
        }
    }
    Bytes out(std::size_t{l.psd_width} * l.psd_height * 4, 0);
    // Computed in 64 bits, with 1 added because the right edge is inclusive.
    const std::int64_t w = std::int64_t{l.right} - l.left + 1, step = l.bytes_per_sample;
    // Steps from sample to sample, so with two bytes each, stream[k] is the high byte. A last
    // sample that lost its low byte is still placed.
    for (std::size_t k = 0; k < stream.size(); k += step) {
        const auto sample = static_cast<std::int64_t>(k / step);
        const std::int64_t y = l.top + sample / w, x = l.left + sample % w;
        // Rows only grow along the stream, so the first one below the canvas ends the work, while
        // rows above it or columns beside it are merely skipped.
        if (y >= l.psd_height) break;
        if (y >= 0 && x >= 0 && x < l.psd_width) out[(y * l.psd_width + x) * 4 + lane] = stream[k];
    }
    return out;
}

TEST(LayerRgba, RowBandsPlaceWhatOnePassOverTheStreamPlaces) {
    // Random packets that run across rows and past the rectangle, streams cut
    // short, rectangles partly or wholly off a canvas tall enough for many bands.
    mesk::rng::Rng rng(7);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const auto cw = static_cast<std::uint32_t>(rng.range_i64(1, 40));
        const auto ch = static_cast<std::uint32_t>(rng.range_i64(1, 300));
        // The top may equal the canvas height and the left its width, which puts the layer wholly
        // outside; negative values cut it at the upper and left edges.
        const auto top = static_cast<std::int32_t>(rng.range_i64(-100, ch));
        const auto left = static_cast<std::int32_t>(rng.range_i64(-20, cw));
        auto l = layer_at(top, left, top + static_cast<std::int32_t>(rng.range_i64(0, 200)),
                          left + static_cast<std::int32_t>(rng.range_i64(0, 60)), cw, ch);
        l.bytes_per_sample = static_cast<std::uint8_t>(rng.range_i64(1, 2));
        const auto rle = rng.range_i64(0, 3) != 0;
        Bytes data;
        const auto packets = rng.range_i64(0, 400);
        for (std::int64_t p = 0; p < packets; ++p) {
            const auto kind = rng.range_i64(0, 9);
            // Raw rounds take this branch each time and just append bytes. In run-length rounds,
            // kinds 0 to 3 are literals, 4 to 8 repeats and 9 the no-op.
            if (!rle || kind < 4) {
                const auto n = rng.range_i64(0, 127);
                if (rle) data.push_back(static_cast<std::uint8_t>(n));
                for (std::int64_t i = 0; i <= n; ++i) data.push_back(static_cast<std::uint8_t>(rng.next_u32()));
            } else if (kind < 9) {
                // As signed counts 129 to 255 are -127 to -1, which repeat the byte 128 down to 2
                // times; 128 itself is the no-op and is left out here.
                data.push_back(static_cast<std::uint8_t>(rng.range_i64(129, 255)));
                data.push_back(static_cast<std::uint8_t>(rng.next_u32()));
            } else {
                data.push_back(0x80);
            }
        }
        // Cuts off up to three bytes, so the last packet or 16-bit sample may be incomplete. The
        // minimum keeps the size from going below zero when no packet was made.
        data.resize(data.size() - static_cast<std::size_t>(rng.range_i64(0, std::min<std::int64_t>(3, data.size()))));
        const ChannelBytes c{rle ? ChannelBytes::Form::Rle : ChannelBytes::Form::Raw, data};
        for (auto kind : {PsdChannelKind::Red, PsdChannelKind::TransparencyMask}) l.channel_data[kind] = c;
        const auto out = layer_rgba(l);
        Bytes expect = placed_in_one_pass(l, c, 0);
        const Bytes alpha = placed_in_one_pass(l, c, 3);
        // Red and transparency share one stream, so green and blue are expected to copy red, and
        // alpha comes from its own placement.
        for (std::size_t i = 0; i < expect.size(); i += 4) expect[i + 1] = expect[i + 2] = expect[i], expect[i + 3] = alpha[i + 3];
        ASSERT_EQ(out, expect) << (rle ? "PackBits" : "raw") << ", " << int{l.bytes_per_sample} << " bytes a sample";
    }
}

// Samples in the form code 3 stores them: each the difference to the one
// before it in its row (16-bit samples big-endian).
Bytes predicted(const Bytes& samples, std::uint64_t columns, std::uint32_t bytes_per_sample) {
    // The inverse of what the decoder must undo: 10, 15, 9 becomes 10, 5, 250.
    Bytes out = samples;
    const std::uint64_t row = columns * bytes_per_sample;
    // Each row is worked from right to left because a difference needs its left neighbour's
    // original value. Column 0 is left as it is, so no difference reaches into the row before.
    for (std::uint64_t r = 0; r * row < out.size(); ++r)
        for (std::uint64_t x = columns; x-- > 1;) {
            std::uint8_t* s = out.data() + r * row + x * bytes_per_sample;
            if (bytes_per_sample == 1) {
                s[0] = static_cast<std::uint8_t>(s[0] - s[-1]);
            } else {
                // The difference is taken over the whole 16-bit sample and wraps at 65536, so a
                // borrow passes from the low byte to the high one.
                const auto d = static_cast<std::uint16_t>(((s[0] << 8) | s[1]) - ((s[-2] << 8) | s[-1]));
                s[0] = static_cast<std::uint8_t>(d >> 8), s[1] = static_cast<std::uint8_t>(d);
            }
        }
    return out;
}

TEST(LayerRgba, ZipChannelsInflatedAsTheyComePlaceTheirSamples) {
    // Random ZIP layers, with and without prediction, of 8 and 16 bits, larger
    // than one inflated piece, partly off the canvas, some channels missing, a
    // mask channel among them: the pieces placed as they come give the pixels
    // of the same samples stored raw. Streams cut short or holding too few
    // samples fail with the error of a channel inflated whole.
    mesk::rng::Rng rng(11);
    int failures = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const auto cw = static_cast<std::uint32_t>(rng.range_i64(1, 400));
        const auto ch = static_cast<std::uint32_t>(rng.range_i64(1, 300));
        const auto top = static_cast<std::int32_t>(rng.range_i64(-50, ch));
        const auto left = static_cast<std::int32_t>(rng.range_i64(-50, cw));
        const auto w = rng.range_i64(1, 420), h = rng.range_i64(1, 330);
        auto l = layer_at(top, left, top + static_cast<std::int32_t>(h) - 1, left + static_cast<std::int32_t>(w) - 1, cw, ch);
        l.name = "z";
        l.bytes_per_sample = static_cast<std::uint8_t>(rng.range_i64(1, 2));
        const auto bps = l.bytes_per_sample;
        PsdLayer raw = l;
        std::vector<Bytes> streams;  // the file's bytes, where Zip channels lie
        // The loop below adds at most one stream for each of its five kinds, so the vector does
        // not grow past this.
        streams.reserve(5);
        for (auto kind : {PsdChannelKind::Red, PsdChannelKind::Green, PsdChannelKind::Blue,
                          PsdChannelKind::TransparencyMask, PsdChannelKind::UserSuppliedLayerMask}) {
            // Red is always there; each other channel is missing in about one round of five.
            if (kind != PsdChannelKind::Red && rng.range_i64(0, 4) == 0) continue;
            Bytes samples(static_cast<std::size_t>(w * h * bps));
            // Smooth rows with noise, so prediction has something to undo.
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<std::uint8_t>(i / 7 + (rng.next_u32() & 15));
            // Code 2 stores the samples as they are, code 3 stores row differences.
            const auto code = static_cast<std::uint16_t>(rng.range_i64(2, 3));
            Bytes stored = code == 3 ? predicted(samples, w, bps) : samples;
            // Two of the 25 outcomes damage the channel, in different ways: a stream that ends
            // properly but holds too little, and one that breaks off. The decoder words these two
            // errors differently.
            const auto damage = rng.range_i64(0, 24);
            if (damage == 0) stored.resize(stored.size() / 2);  // a whole stream of too few samples
            Bytes stream = mesk::testing::deflate_stream(stored);
            if (damage == 1) stream.resize(stream.size() / 2);  // a stream cut short
            ChannelBytes c;
            c.form = ChannelBytes::Form::Zip;
            c.stored = streams.emplace_back(std::move(stream));
            c.deflated = {code, static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), bps};
            l.channel_data[kind] = std::move(c);
            // Takes the undamaged samples in either case, since the pixels are compared only when
            // decoding succeeds.
            raw.channel_data[kind] = ChannelBytes{ChannelBytes::Form::Raw, samples};
        }
        // A copy, because inflate_channels replaces the channels it is given with raw ones, while
        // `l` must keep its ZIP form for decode_layer_rgba.
        PsdLayer whole = l;
        std::vector<DeflatedChannel> deflated;
        for (auto& [kind, c] : whole.channel_data) deflated.push_back({whole.name, &c});
        const auto inflated = inflate_channels(deflated);
        const auto streamed = decode_layer_rgba(l);
        // Counted so that the check at the end can tell whether enough rounds succeeded; otherwise
        // a decoder that refused everything would pass by agreeing on errors.
        failures += !inflated;
        ASSERT_EQ(streamed.has_value(), inflated.has_value()) << (inflated ? streamed.error() : inflated.error());
        if (!inflated) {
            // Several channels of one layer may be damaged, so equal texts also mean that both
            // ways report the same channel's fault.
            EXPECT_EQ(streamed.error(), inflated.error());
            continue;
        }
        ASSERT_EQ(*streamed, layer_rgba(raw)) << int{bps} << " bytes a sample";
    }
    // Most layers open.
    EXPECT_LT(failures, 20);
}

TEST(UnpackBits, RowsAndErrors) {
    // Rows without width need no data, not even their byte counts.
    EXPECT_EQ(*unpack_bits({}, 0, 2), Bytes{});
    // Rows: [literal 1 2, the rest transparent], [no-op, run of 3 x 5], [run of 3 x 9]
    const Bytes good{0, 3, 0, 3, 0, 2, 1, 1, 2, 0x80, 0xFE, 5, 0xFE, 9};
    // The data opens with a 2-byte count for each row, here 3, 3 and 2, followed by the packets.
    // The literal in the first row covers two of three pixels, and the third stays 0.
    EXPECT_EQ(*unpack_bits(good, 3, 3), (Bytes{1, 2, 0, 5, 5, 5, 9, 9, 9}));

    struct Case {
        Bytes data;
        std::uint32_t w, h;
        std::string error;
    };
    // The faults in turn: a literal of three bytes with one present, a repeat of four in a row of
    // two, a row count of 5 with two bytes left, and two counts where three rows need three. In
    // the 128-pixel case, two bytes can just fill row 0, as 0x81 repeats 128 times, so the error
    // names row 1.
    const Case cases[] = {
        {{0x00, 0x02, 0x02, 9}, 3, 1, "PackBits: Out of bounds literal copy"},
        {{0x00, 0x02, 0xFD, 5}, 2, 1, "PackBits: Out of bounds repeat copy"},
        {{0x00, 0x05, 0x00, 1}, 4, 1, "PackBits: Row length exceeds source"},
        {{0x00, 0x01, 0x00, 0x01}, 1, 3, "read(2) at pos 4 exceeds length 4"},
        {{}, 4, 2, "read(2) at pos 0 exceeds length 0"},
        // Row counts that cannot fill the rows are refused before the
        // rectangle's buffer is made (30000 x 30000 from a few bytes).
        {{0x00, 0x02, 0x00, 0x00, 0x81, 1}, 128, 2, "PackBits: Row 1 holds 0 bytes, too few for 128 pixels"},
        {Bytes(8, 0), 30000, 30000, "PackBits: Row 0 holds 0 bytes, too few for 30000 pixels"},
    };
    for (const auto& c : cases) {
        auto r = unpack_bits(c.data, c.w, c.h);
        ASSERT_FALSE(r) << c.error;
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(PsdLayerError, Texts) {
    PsdLayerError e{PsdLayerError::Kind::InvalidChannel};
    e.channel_id = -4;
    EXPECT_EQ(e.message(), "-4 is an invalid channel id, must be 0, 1, 2, -1, -2, or -3.");
    // Assigning a new value resets the fields set for the case before.
    e = {PsdLayerError::Kind::InvalidCompression};
    e.compression = 4;
    EXPECT_EQ(e.message(), "4 is an invalid layer channel compression. Must be 0, 1, 2 or 3");
    e = {PsdLayerError::Kind::UnknownBlendMode};
    e.blend_key = {1, 2, 3, 4};
    // The key is printed as a list of numbers, one to a line, not as characters.
    EXPECT_EQ(e.message(), "Unknown blending mode: [\n    1,\n    2,\n    3,\n    4,\n]");
    e = {PsdLayerError::Kind::MissingChannel};
    e.channel = PsdChannelKind::Green;
    EXPECT_EQ(e.message(), "Could not combine Red, Green, Blue and Alpha.\n        This layer is missing channel: Green");
}

}  // namespace
}  // namespace mesk::psd
