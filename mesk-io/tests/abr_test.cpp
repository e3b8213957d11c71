/*
 * Checks the ABR brush reader by building small files byte by byte and comparing the presets it
 * gives back. Helper functions assemble big-endian numbers, tagged sections, PackBits runs, and
 * sampled and computed brushes; the tests join these pieces, at times with a false length or count
 * or a cut end. Many expected ids contain a byte offset into the built file, so a change to a
 * helper's layout changes the ids as well.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "allocation_watch.hpp"
#include "mesk/io/brush/abr.hpp"

namespace mesk::io::brush_import {
namespace {

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
void append(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }
void be32(Bytes& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void be_f64(Bytes& b, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    be32(b, static_cast<std::uint32_t>(bits >> 32));
    be32(b, static_cast<std::uint32_t>(bits));
}

// A "8BIM" section; the declared length may differ from the data given.
Bytes section(std::string_view tag, const Bytes& data, std::optional<std::uint32_t> declared = std::nullopt) {
    Bytes b;
    append(b, "8BIM");
    append(b, tag);
    be32(b, declared.value_or(static_cast<std::uint32_t>(data.size())));
    append(b, data);
    // A section whose total is odd gets a zero byte that the declared length does not count: 35
    // bytes of data after the 12-byte header make 47, padded to 48.
    if (b.size() % 2) b.push_back(0);
    return b;
}

// PackBits runs repeating `value` `count` times.
Bytes repeat_runs(std::uint64_t count, std::uint8_t value) {
    Bytes b;
    while (count > 0) {
        const auto n = std::min<std::uint64_t>(count, 128);
        // A header read as a negative number n repeats the next byte 1 - n times, so a run of 128
        // is written as -127, or 0x81. For a count of 1 the header is 0, a literal run of one
        // byte, with the same result.
        b.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(1 - static_cast<int>(n))));
        b.push_back(value);
        count -= n;
    }
    return b;
}

// A sampled brush as the "samp" scan finds it: bounds, depth 8, compression 1, image.
Bytes samp_brush(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right, const Bytes& image) {
    Bytes b;
    // The bounds take 16 bytes and a zero byte follows, so the depth byte sits 17 bytes in; the
    // ids of sampled brushes carry its file offset.
    for (auto v : {top, left, bottom, right}) be32(b, static_cast<std::uint32_t>(v));
    append(b, Bytes{0x00, 0x08, 0x01});
    append(b, image);
    return b;
}

struct Record {
    std::int32_t x0, y0, x1, y1;
    Bytes image;
};
// `count` is written as given, whatever the number of records, so a test can declare more or fewer
// than it supplies.
Bytes brs2(std::uint32_t count, const std::vector<Record>& records) {
    Bytes b;
    be32(b, count);
    for (const auto& r : records) {
        for (auto v : {r.x0, r.y0, r.x1, r.y1}) be32(b, static_cast<std::uint32_t>(v));
        append(b, r.image);
    }
    return b;
}

// The length counts UTF-16 code units, not bytes, and no terminator is added: "Own" gives a count
// of 3 and 6 bytes of text.
Bytes utf16_name(std::u16string_view s) {
    Bytes b;
    append(b, "Nm  TEXT");
    be32(b, static_cast<std::uint32_t>(s.size()));
    for (char16_t c : s) b.push_back(static_cast<std::uint8_t>(c >> 8)), b.push_back(static_cast<std::uint8_t>(c));
    return b;
}

Bytes number(std::string_view key, double v) {
    Bytes b;
    append(b, key);
    append(b, "UntF#Prc");  // the eight bytes the reader skips
    be_f64(b, v);
    return b;
}

// Without a name no name record is written, and the reader falls back to "Computed Brush". The
// marker comes first, so a file that starts with it gives the id abr_comp_0.
Bytes computed(std::optional<std::u16string> name, std::vector<std::pair<std::string, double>> numbers) {
    Bytes b;
    append(b, "computedB");
    if (name) append(b, utf16_name(*name));
    for (const auto& [k, v] : numbers) append(b, number(k, v));
    append(b, Bytes(4, 0));  // a marker at the very end of the buffer describes nothing
    return b;
}

Bytes desc(const std::vector<std::u16string>& names) {
    Bytes data;
    for (const auto& n : names) append(data, utf16_name(n));
    return section("desc", data);
}

TEST(Abr, NothingRecognisedGivesNothing) {
    for (const Bytes& b : {Bytes{}, Bytes{'8'}, Bytes{'8', 'B', 'I'}, Bytes(4000, 0x55), Bytes{'8', 'B', 'I', 'M', 'x'}})
        EXPECT_TRUE(parse_abr(b).empty());
}

TEST(Abr, SampledBrushIsScaledToAtMost1024) {
    // 471 zero bytes, 12 of section header and the 17 before the depth byte add up to 500, the
    // number in the expected id.
    Bytes file(471, 0);  // puts the depth byte 8 at file offset 500
    append(file, section("samp", samp_brush(0, 0, 512, 2048, repeat_runs(2048 * 512, 200))));
    const auto presets = parse_abr(file);
    ASSERT_EQ(presets.size(), 1u);
    const auto& p = presets[0];
    EXPECT_EQ(p.id, "abr_v6_500_1024x256");
    EXPECT_EQ(p.name, "Brush 1024x256");
    EXPECT_EQ(p.category, "Imported (ABR)");
    EXPECT_EQ(p.style, BrushStyle::Bitmap);
    EXPECT_EQ(p.tip.style, BrushStyle::Bitmap);
    // Both sides are halved, 2048 × 512 to 1024 × 256, and the size equals the longer one. All
    // samples are 200, so scaling cannot change them and 1024 * 256 = 262144 equal bytes are
    // expected.
    EXPECT_EQ(p.tip.size, 1024.0f);
    EXPECT_EQ(p.tip.hardness, 1.0f);
    EXPECT_EQ(p.tip.spacing, 0.1f);
    EXPECT_EQ(p.tip.bitmap_w, 1024u);
    EXPECT_EQ(p.tip.bitmap_h, 256u);
    EXPECT_EQ(p.tip.bitmap_pixels, Bytes(262144, 200));
    EXPECT_TRUE(p.pressure_size && p.pressure_opacity && p.pressure_flow);
    EXPECT_EQ(p.tip.ink_depletion, 0.3f);
    EXPECT_EQ(p.tip.impasto_angle, 45.0f);
}

TEST(Abr, SampledBitmapKeepsSampleValuesAndDepthWithoutZeroByte) {
    // A lone depth byte 8 (no zero before it): the bounds end right before it.
    Bytes data;
    for (auto v : {0, 0, 2, 2}) be32(data, static_cast<std::uint32_t>(v));
    // Depth 8, compression 1, then the PackBits header 0x03 for four literal bytes. The depth byte
    // is at 12 + 16 = 28, hence the id below; the filler added next must not reach the bitmap.
    append(data, Bytes{0x08, 0x01, 0x03, 10, 20, 30, 40});
    data.resize(data.size() + 16, 0x55);
    const auto presets = parse_abr(section("samp", data));
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].tip.bitmap_pixels, (Bytes{10, 20, 30, 40}));
    EXPECT_EQ(presets[0].id, "abr_v6_28_2x2");
}

TEST(Abr, SampAndBrs2HaveDifferentSizeLimits) {
    // A sampled brush 10000 pixels wide is refused and one of 9999 accepted, while a Brs2 record
    // may have exactly 10000.
    const Bytes samp_wide = section("samp", samp_brush(0, 0, 2, 10000, repeat_runs(20000, 9)));
    EXPECT_TRUE(parse_abr(samp_wide).empty());
    const Bytes samp_ok = section("samp", samp_brush(0, 0, 2, 9999, repeat_runs(19998, 9)));
    EXPECT_EQ(parse_abr(samp_ok).size(), 1u);

    const auto presets = parse_abr(section("Brs2", brs2(1, {{0, 0, 10000, 20, repeat_runs(200000, 9)}})));
    ASSERT_EQ(presets.size(), 1u);
    // 20 * 1024 / 10000 is 2.048, giving 2 rows. The 32 in the id is where the image starts: 12
    // bytes of header, 4 of count and 16 of bounds.
    EXPECT_EQ(presets[0].tip.bitmap_w, 1024u);
    EXPECT_EQ(presets[0].tip.bitmap_h, 2u);
    EXPECT_EQ(presets[0].id, "abr_brs2_32_1024x2");
    EXPECT_TRUE(parse_abr(section("brst", brs2(1, {{0, 0, 10001, 20, repeat_runs(10, 9)}}))).empty());
}

TEST(Abr, Brs2CountMustBeOneToAThousand) {
    const Record rec{5, 5, 1, 2, repeat_runs(12, 7)};  // 4 x 3, bounds given backwards
    EXPECT_TRUE(parse_abr(section("Brs2", brs2(0, {rec}))).empty());
    EXPECT_TRUE(parse_abr(section("Brs2", brs2(1001, {rec}))).empty());
    // A declared count of 1000 with one record present still gives that one brush.
    const auto accepted = parse_abr(section("Brs2", brs2(1000, {rec})));
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].name, "Brush 4x3");
    // Two records back to back: the second is looked for after the first's
    // bounded image window, so its bytes must sit there.
    Bytes two;
    be32(two, 2);
    for (auto v : {0, 0, 2, 1}) be32(two, static_cast<std::uint32_t>(v));
    Bytes first = repeat_runs(2, 1);
    // The window is twice the pixel count plus 1024 bytes, here 1028 for a 2 × 1 record. With any
    // other padding the second record's bounds would not start where the window ends.
    first.resize(2 * 2 * 1 + 1024, 0x80);  // pad with skip headers up to the window end
    append(two, first);
    for (auto v : {0, 0, 1, 1}) be32(two, static_cast<std::uint32_t>(v));
    append(two, Bytes{0x00, 42});
    const auto both = parse_abr(section("Brs2", two));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].tip.bitmap_pixels, Bytes{42});
}

TEST(Abr, PackBitsStreamsArePaddedCutOrDropped) {
    struct Case {
        const char* what;
        Bytes stream;
        std::optional<Bytes> result;
    };
    // Four pixels are wanted each time. Header 0x05 announces six literal bytes and 0xFD four
    // repeats. A stream whose first run cannot be completed gives no bitmap, while one that fails
    // later keeps its pixels and is filled up with zeros.
    const Case cases[] = {
        {"short stream padded with zeros", {0x01, 5, 6}, Bytes{5, 6, 0, 0}},
        {"long stream cut", {0x05, 1, 2, 3, 4, 5, 6}, Bytes{1, 2, 3, 4}},
        {"0x80 header skipped", {0x80, 0xFD, 9}, Bytes{9, 9, 9, 9}},
        {"stops once the size is reached", {0xFD, 1, 0xFF, 2}, Bytes{1, 1, 1, 1}},
        {"first literal cut short", {0x05, 1, 2}, std::nullopt},
        {"repeat without its byte", {0xFD}, std::nullopt},
        {"empty", {}, std::nullopt},
        {"later literal cut short keeps what came before", {0x00, 7, 0x05, 1}, Bytes{7, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_tip_bitmap(c.stream, 2, 2, 2, 2), c.result) << c.what;
    // Nearest-neighbour resampling in single precision.
    EXPECT_EQ(decode_tip_bitmap(Bytes{0x03, 1, 2, 3, 4}, 4, 1, 2, 1), (Bytes{1, 3}));
    EXPECT_EQ(decode_tip_bitmap(Bytes{0x00, 1}, 2000, 1, 1024, 0), Bytes{});
}

TEST(Abr, CandidateWithoutImageIsDroppedAndScanGoesOn) {
    // A literal run of 128 bytes with only 30 left in the section.
    Bytes stream{0x7F};
    stream.resize(31, 0x55);
    Bytes data = samp_brush(0, 0, 2, 2, stream);
    // The 0x7F header finds only 30 of its 128 bytes, so this brush is dropped; the good one in
    // the next section shows that the scan did not stop there.
    Bytes file = section("samp", data);
    const Bytes good = samp_brush(0, 0, 1, 1, Bytes{0x00, 99});
    Bytes later;
    append(later, good);
    later.resize(later.size() + 20, 0x55);
    append(file, section("samp", later));
    const auto presets = parse_abr(file);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].tip.bitmap_pixels, Bytes{99});
}

TEST(Abr, AThinBrushScaledDownKeepsOnePixelOnItsShortSide) {
    Bytes data = samp_brush(0, 0, 1, 2000, repeat_runs(2000, 50));
    const auto presets = parse_abr(section("samp", data));
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].style, BrushStyle::Bitmap);
    // The height scales to 1024 / 2000 = 0.512 of a pixel, yet one row is kept.
    EXPECT_EQ(presets[0].tip.bitmap_w, 1024u);
    EXPECT_EQ(presets[0].tip.bitmap_h, 1u);
    EXPECT_EQ(presets[0].tip.bitmap_pixels, Bytes(1024, 50));
    EXPECT_EQ(presets[0].name, "Brush 1024x1");
}

TEST(Abr, ComputedBrushesReadTheirDescriptorNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, double>> numbers;
        bool made;
        float size, hardness, spacing;
    };
    // Hrdn and Spcn are percentages: 40 becomes 0.4, and 800 would be 8.0 but is held to 5.0.
    // Diameters of 0, 5000 and NaN make no preset. A Spcn of 25 equals the default, so the floor
    // and ceiling cases are what show that the key is read.
    const Case cases[] = {
        {"defaults", {}, true, 10.0f, 1.0f, 0.25f},
        {"all keys", {{"Dmtr", 35.5}, {"Hrdn", 40.0}, {"Spcn", 25.0}}, true, 35.5f, 0.4f, 0.25f},
        {"hardness clamps", {{"Hrdn", 150.0}}, true, 10.0f, 1.0f, 0.25f},
        {"spacing floor", {{"Spcn", 0.0}}, true, 10.0f, 1.0f, 0.01f},
        {"spacing ceiling", {{"Spcn", 800.0}}, true, 10.0f, 1.0f, 5.0f},
        {"zero diameter", {{"Dmtr", 0.0}}, false, 0, 0, 0},
        {"diameter 5000", {{"Dmtr", 5000.0}}, false, 0, 0, 0},
        {"NaN diameter", {{"Dmtr", nan}}, false, 0, 0, 0},
        {"NaN hardness and spacing count as absent", {{"Hrdn", nan}, {"Spcn", nan}}, true, 10.0f, 1.0f, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto presets = parse_abr(computed(std::nullopt, c.numbers));
        ASSERT_EQ(presets.size(), c.made ? 1u : 0u);
        if (!c.made) continue;
        const auto& p = presets[0];
        EXPECT_EQ(p.id, "abr_comp_0");
        EXPECT_EQ(p.name, "Computed Brush");
        EXPECT_EQ(p.style, BrushStyle::Round);
        EXPECT_EQ(p.tip.size, c.size);
        EXPECT_EQ(p.tip.hardness, c.hardness);
        EXPECT_EQ(p.tip.spacing, c.spacing);
        EXPECT_TRUE(p.tip.bitmap_pixels.empty());
    }
}

TEST(Abr, ComputedKeysBeyondTheWindowAreIgnored) {
    Bytes file = computed(std::nullopt, {});
    // The marker is at 0 and the key at 4084; with the eight skipped bytes that ends at 4096,
    // exactly where the value of 99 begins. The default of 10 shows it was not read.
    file.resize(4096 - 12, 0x20);  // "Dmtr" fits in the window, its value does not
    append(file, number("Dmtr", 99.0));
    const auto presets = parse_abr(file);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].tip.size, 10.0f);
}

TEST(Abr, NameTexts) {
    const struct {
        std::u16string text;
        const char* name;
    } cases[] = {
        {u"$$$/Brush=Soft=Round", "Round"},
        {std::u16string(u"Chalk\u0000", 6), "Chalk"},
        {std::u16string(u"\u0000Ink", 4), "Ink"},
        {u"=", "Computed Brush"},
        {u"Bad\xD800Pair", "Bad\xEF\xBF\xBDPair"},
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
    };
    // Text up to the last '=' is dropped, a zero character at either end is removed, and an empty
    // remainder gives the default name. An unpaired surrogate becomes U+FFFD, a proper pair one
    // four-byte UTF-8 character.
    for (const auto& c : cases) {
        const auto presets = parse_abr(computed(c.text, {}));
        ASSERT_EQ(presets.size(), 1u);
        EXPECT_EQ(presets[0].name, c.name);
    }
}

TEST(Abr, DescriptorNamesGoToSampledBrushesInOrder) {
    Bytes two_sampled = section("samp", [] {
        Bytes d = samp_brush(0, 0, 1, 1, Bytes{0x00, 1});
        d.resize(d.size() + 17, 0x55);
        append(d, samp_brush(0, 0, 1, 2, Bytes{0x01, 1, 2}));
        d.resize(d.size() + 20, 0x55);
        return d;
    }());
    Bytes with_computed = two_sampled;
    append(with_computed, computed(u"Own", {}));

    Bytes three = with_computed;
    append(three, desc({u"First", u"Second", u"Third"}));
    // Only the two sampled brushes take names from the descriptor, so "Third" goes unused and the
    // computed brush keeps its own.
    auto presets = parse_abr(three);
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[0].name, "First");
    EXPECT_EQ(presets[1].name, "Second");
    EXPECT_EQ(presets[2].name, "Own");

    Bytes one = two_sampled;
    append(one, desc({u"Only"}));
    presets = parse_abr(one);
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].name, "Only");
    EXPECT_EQ(presets[1].name, "Brush 2x1");

    // A descriptor of 8 bytes or fewer holds no names.
    Bytes tiny = two_sampled;
    append(tiny, section("desc", Bytes{'N', 'm', ' ', ' ', 'T', 'E', 'X', 'T'}));
    EXPECT_EQ(parse_abr(tiny)[0].name, "Brush 1x1");

    // A descriptor running past the end gives the names wholly inside the buffer.
    Bytes cut = two_sampled;
    Bytes names = utf16_name(u"Kept");
    append(names, utf16_name(u"Lost"));
    Bytes sec = section("desc", names, 1000);
    // Each name record takes 20 bytes, and cutting 3 leaves the last one with 5 of its 8 bytes of
    // text, so only "Kept" is complete.
    sec.resize(sec.size() - 3);
    append(cut, sec);
    presets = parse_abr(cut);
    EXPECT_EQ(presets[0].name, "Kept");
    EXPECT_EQ(presets[1].name, "Brush 2x1");
}

TEST(Abr, SectionLengthPastTheEndIsReadToTheEnd) {
    Bytes data = samp_brush(0, 0, 1, 1, Bytes{0x00, 77});
    data.resize(data.size() + 20, 0x55);
    const auto presets = parse_abr(section("samp", data, 0x7fffffff));
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].tip.bitmap_pixels, Bytes{77});
}

TEST(Abr, OtherSectionsArePassedOverWhole) {
    // A brush inside an unknown section is not searched for.
    Bytes inner = section("samp", [] {
        Bytes d = samp_brush(0, 0, 1, 1, Bytes{0x00, 5});
        d.resize(d.size() + 20, 0x55);
        return d;
    }());
    EXPECT_TRUE(parse_abr(section("patt", inner)).empty());
    // The same bytes without the wrapping section do give a brush, so the empty result above comes
    // from passing over "patt".
    EXPECT_EQ(parse_abr(inner).size(), 1u);
}

TEST(Abr, ImportMakesIdsAndNamesFileSpecific) {
    Bytes file(40, 0);
    append(file, computed(std::nullopt, {}));
    const auto presets = import_abr(file, "My Set.abr");
    ASSERT_EQ(presets.size(), 1u);
    // The space and the dot of the file name become underscores; 40 is the offset of the marker
    // after the zero bytes.
    EXPECT_EQ(presets[0].id, "My_Set_abr_abr_comp_40");
    EXPECT_EQ(presets[0].name, "Computed Brush (My_Set_abr)");
}

TEST(Abr, DecodingAllocatesForTheStreamNotForTheHeader) {
    // A 10000 x 10000 record (100 MB if materialised) described by six bytes.
    const Bytes file = section("Brs2", brs2(1, {{0, 0, 10000, 10000, Bytes{0x81, 200, 0x81, 200, 0x81, 200}}}));
    allocation_watch::start();
    const auto presets = parse_abr(file);
    allocation_watch::stop();
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].tip.bitmap_w, 1024u);
    EXPECT_EQ(presets[0].tip.bitmap_pixels[0], 200);
    EXPECT_EQ(presets[0].tip.bitmap_pixels[1024 * 1024 - 1], 0);
    // The largest single block may be the 1 MiB tip plus a little; expanding the 10000 × 10000
    // image first would fail here.
    EXPECT_LE(allocation_watch::largest(), 1024u * 1024u + 4096u);
}

TEST(Abr, ManyOverlappingCandidatesStayWithinWhatTheFileCanDescribe) {
    // Thousands of 9999 x 9999 candidates whose streams run over each other: each
    // would decode much of the section and pad a full 1024 x 1024 tip.
    Bytes data;
    for (int i = 0; i < 4000; ++i) {
        for (auto v : {0, 0, 9999, 9999}) be32(data, static_cast<std::uint32_t>(v));
        append(data, Bytes{0x00, 0x08, 0x01});
        for (int k = 0; k < 10; ++k) append(data, Bytes{0x81, 0x33});
        // This lone header takes the next candidate's first byte as its value, so each stream but
        // the last runs on into the candidate after it.
        data.push_back(0x81);
    }
    const Bytes file = section("samp", data);
    const auto presets = parse_abr(file);
    std::uint64_t total = 0;
    for (const auto& p : presets) total += p.tip.bitmap_pixels.size();
    EXPECT_GE(presets.size(), 1u);
    EXPECT_LT(presets.size(), 100u);
    // 4000 full tips would take about 4 GB. With 160,012 bytes of file the limit is 20,481,536 +
    // 16,777,216 bytes, room for 35 full tips.
    EXPECT_LE(total, 128 * file.size() + (16u << 20));
}

}  // namespace
}  // namespace mesk::io::brush_import
