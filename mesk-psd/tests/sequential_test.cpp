/*
 * Checks parse_psd_sequential, which returns layers in file order with their masks, text,
 * adjustments and effects. Files are made with build_psd as bytes in memory, and one test takes an
 * effects block from a fixture file. The tests separate two outcomes: damage inside certain blocks
 * or masks costs only that item and may log a warning, while an unknown blend key, an unknown
 * divider type or a truncated file fails the whole parse with a text. A log::Capture must exist
 * before the parse whose warnings it is to hold.
 */
#include <gtest/gtest.h>

#include <bit>

#include "mesk/psd/psd_reader.hpp"
#include "mesk/psd/sequential.hpp"
#include "mesk/support/log.hpp"
#include "psd_builder.hpp"

namespace mesk::psd {
namespace {

using namespace test;

// A 1 by 1 layer with one raw byte in channel 0, the least a test needs before adding its own
// blocks or masks.
BLayer layer(const std::string& name) {
    BLayer l;
    l.bottom = 1;
    l.right = 1;
    l.name = name;
    l.channels.push_back(raw_channel(0, {9}));
    return l;
}

// The hue is a signed big-endian number at offset 10. The cast to unsigned keeps the bit pattern
// of negative values, so -1 is stored as 0xFF, 0xFF.
Bytes hue2(std::int16_t hue) {
    Bytes b(16, 0);
    b[1] = 2;
    b[10] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(hue) >> 8);
    b[11] = static_cast<std::uint8_t>(hue);
    return b;
}

// Four 32-bit edges in the order top, left, bottom, right, then the default colour and three zero
// bytes, 20 bytes in all.
Bytes mask_data(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right, std::uint8_t def) {
    Bytes b;
    for (auto v : {top, left, bottom, right}) put32(b, static_cast<std::uint32_t>(v));
    b.push_back(def);
    b.push_back(0);
    b.push_back(0);
    b.push_back(0);
    return b;
}

TEST(Sequential, BlocksOfOneLayer) {
    BFile f;
    // Mode 4 is CMYK, which parse_psd_sections refuses and this parser accepts.
    f.mode = 4;
    f.resources = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 0};
    BLayer l = layer("adj");
    l.blend_key = "mul ";
    // 51 / 255 is the 0.2 expected below.
    l.opacity = 51;
    l.clipping = 1;
    l.flags = 2;
    l.blocks.push_back({"iOpa", {128, 0, 0, 0}});
    l.blocks.push_back({"hue2", hue2(10)});
    l.blocks.push_back({"brit", Bytes(7, 0)});  // the last adjustment block wins
    l.blocks.push_back({"curv", {1, 2, 3}});     // unreadable: raw, no adjustment change
    l.blocks.push_back({"abcd", {1}});           // odd length, no handler: skipped with its pad byte
    // An empty block has no value to give and must leave the 128 read from the first one in place.
    l.blocks.push_back({"iOpa", {}});
    f.layers = {l, layer("next")};
    log::Capture capture;
    auto r = parse_psd_sequential(build_psd(f));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->color_mode, document::ColorMode::Cmyk);
    // The resource block is handed back byte for byte, its header included.
    EXPECT_EQ(r->image_resources, f.resources);
    ASSERT_EQ(r->layers.size(), 2u);
    const SequentialLayer& s = r->layers[0];
    EXPECT_EQ(s.blend_mode, blend::BlendMode::Multiply);
    EXPECT_FLOAT_EQ(s.opacity, 0.2f);
    EXPECT_TRUE(s.clipping_mask);
    EXPECT_FALSE(s.visible);
    EXPECT_FLOAT_EQ(s.fill_opacity, 128.0f / 255.0f);
    ASSERT_TRUE(s.adjustment);
    EXPECT_TRUE(std::holds_alternative<protocol::adjustment::BrightnessContrast>(*s.adjustment));
    ASSERT_TRUE(s.adjustment_raw);
    // The raw copy has the block's three bytes without padding, and it exists beside the
    // adjustment taken from "brit".
    EXPECT_EQ(s.adjustment_raw->bytes, (Bytes{1, 2, 3}));
    EXPECT_TRUE(capture.contains("curv block for layer 'adj' stored as raw data: "));
    // Reading this name shows that every block before it, odd lengths included, was stepped over
    // correctly.
    EXPECT_EQ(r->layers[1].name, "next");
}

TEST(Sequential, ForeignBytesEndTheBlocksAndTheNextRecordStillReads) {
    BFile f;
    BLayer l = layer("a");
    l.blocks.push_back({"iOpa", {0, 0}});
    // These bytes stand where the next block's signature would be. The next record is still found
    // because the layer's extra data has a length of its own.
    l.trailing = {'x', 'x', 'x', 'x', 0, 0, 0, 0};
    f.layers = {l, layer("b")};
    auto r = parse_psd_sequential(build_psd(f));
    ASSERT_TRUE(r) << r.error();
    EXPECT_FLOAT_EQ(r->layers[0].fill_opacity, 0.0f);
    EXPECT_EQ(r->layers[1].name, "b");
}

TEST(Sequential, SectionDividersAndTheirErrors) {
    BFile f;
    BLayer open = layer("g");
    open.blocks.push_back(lsct(2, "pass"));
    BLayer end = layer("end");
    end.blocks.push_back(lsct(3));
    // File order is bottom first, so the end marker precedes the folder it belongs to.
    f.layers = {end, open};
    auto r = parse_psd_sequential(build_psd(f));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->layers[0].is_section_end);
    EXPECT_TRUE(r->layers[1].is_group);
    EXPECT_TRUE(r->layers[1].collapsed);
    EXPECT_EQ(r->layers[1].section_blend_key, "pass");
    f.layers[1].blocks = {lsct(5)};
    EXPECT_EQ(parse_psd_sequential(build_psd(f)).error(), "Unsupported PSD section-divider type 5");
    // The record now has a bad blend key and a bad divider type. The key is reported because it
    // comes before the blocks in the record.
    f.layers[1].blend_key = "xxxx";
    EXPECT_EQ(parse_psd_sequential(build_psd(f)).error(), "Unknown PSD blend key: [120, 120, 120, 120]");
}

TEST(Sequential, TypeToolText) {
    auto tysh = [](const std::u16string& text, double tx, double ty) {
        Bytes b;
        put16(b, 1);
        // Doubles are stored big-endian, so the upper 32 bits go first.
        auto f64 = [&](double v) {
            const auto bits = std::bit_cast<std::uint64_t>(v);
            put32(b, static_cast<std::uint32_t>(bits >> 32));
            put32(b, static_cast<std::uint32_t>(bits));
        };
        // The first two numbers are the cosine and sine parts, 0 and 1, which give the angle of 90
        // expected below; the last two are the position.
        for (double v : {0.0, 1.0, -1.0, 0.0, tx, ty}) f64(v);  // rotated 90 degrees
        // The text is found by its key and not at a fixed offset: these four leading bytes are
        // absent in the next test's block, and both are read.
        put_str(b, "junkTxt TEXT");
        put32(b, static_cast<std::uint32_t>(text.size()));
        for (char16_t c : text) put16(b, c);
        return b;
    };
    BFile f;
    BLayer l = layer("Title");
    // A character beyond the first plane comes as a surrogate pair and is
    // kept; a lone surrogate is dropped.
    l.blocks.push_back({"TySh", tysh(u"  Hello\u00e9\xd83c\xdfa8\xd83d \r", 12.5, 40.0)});
    BLayer blank = layer("Blank name");
    blank.blocks.push_back({"TySh", tysh(u"   ", 0, 0)});
    f.layers = {l, blank};
    auto r = parse_psd_sequential(build_psd(f));
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->layers[0].is_text);
    const auto* t = r->layers[0].text->text();
    ASSERT_TRUE(t);
    // The pair D83C, DFA8 joins into U+1F3A8, the lone D83D is gone, the carriage return becomes a
    // line feed, and the outer spaces stay.
    EXPECT_EQ(t->text, "  Hello\u00e9\U0001F3A8 \n");
    // Without engine data the font and the size fall back to Arial and 24.
    EXPECT_EQ(t->font, "Arial");
    EXPECT_FLOAT_EQ(t->size, 24.0f);
    EXPECT_FLOAT_EQ(t->x, 12.5f);
    EXPECT_FLOAT_EQ(t->y, 40.0f);
    EXPECT_FLOAT_EQ(t->angle, 90.0f);
    // Spaces count as characters, so this text does not fall back to the layer's name.
    EXPECT_EQ(r->layers[1].text->text()->text, "   ");
    // The terminating zero units are dropped, and only they; a text without
    // a single character takes the layer's name.
    f.layers = {layer("z"), layer("Empty")};
    f.layers[0].blocks.push_back({"TySh", tysh(std::u16string(u" Hi\r") + u'\0' + u'\0', 0, 0)});
    // The only unit is a terminator, so nothing is left after stripping.
    f.layers[1].blocks.push_back({"TySh", tysh(std::u16string(1, u'\0'), 0, 0)});
    r = parse_psd_sequential(build_psd(f));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->layers[0].text->text()->text, " Hi\n");
    EXPECT_EQ(r->layers[1].text->text()->text, "Empty");
}

TEST(Sequential, TypeToolStylesFromItsEngineData) {
    // Font, size and fill colour of the first style run; the size in the
    // text's own units, scaled by its transform (here 2).
    const auto tysh = [](std::string_view engine) {
        Bytes b;
        put16(b, 1);
        for (double v : {2.0, 0.0, 0.0, 2.0, 5.0, 6.0}) {
            const auto bits = std::bit_cast<std::uint64_t>(v);
            put32(b, static_cast<std::uint32_t>(bits >> 32));
            put32(b, static_cast<std::uint32_t>(bits));
        }
        put_str(b, "Txt TEXT");
        put32(b, 2);
        put16(b, 'H');
        put16(b, 'i');
        // The key "EngineData" and the type "tdta" come directly before the length and the raw
        // bytes of the engine text.
        put_str(b, "EngineDatatdta");
        put32(b, static_cast<std::uint32_t>(engine.size()));
        put_str(b, std::string(engine));
        return b;
    };
    // A name in UTF-16 with its byte order mark, '(' and ')' escaped.
    const auto name = [](std::string_view ascii) {
        std::string out = "(\xFE\xFF";
        for (char c : ascii) {
            out += '\0';
            // The backslash is a single byte between the zero and the character it escapes, so '('
            // becomes 00 5C 28. Escapes therefore have to be undone before the bytes are paired
            // into units.
            if (c == '(' || c == ')') out += '\\';
            out += c;
        }
        return out + ")";
    };
    struct Case {
        const char* name;
        std::string engine;
        std::string font;
        float size;
        protocol::Color color;
    };
    // Font 1 is a zero-based index into the FontSet. The colour values start with alpha, so 1.0
    // 1.0 .2 0.0 means opaque with red 255, green 51 and blue 0. The number .2 has no leading zero
    // and must still be read.
    const std::string sheet = "/EngineDict << /StyleRun << /RunArray [ << /StyleSheet << /StyleSheetData << /Font 1 "
                              "/FontSize 15.5 /FillColor << /Type 1 /Values [ 1.0 1.0 .2 0.0 ] >> >> >> >> ] "
                              "/RunLengthArray [ 3 ] >> >> ";
    // Sizes found in the text are doubled by the transform: 15.5 gives 31 and 10 gives 20. The
    // fallback of 24 is not scaled. A style without a font index takes the first font, and a
    // negative size or an index with no font behind it leaves the defaults.
    const Case cases[] = {
        {"the whole", sheet + "/ResourceDict << /FontSet [ << /Name " + name("x") + " >> << /Name " + name("ArialMT") +
                          " >> ] >>", "ArialMT", 31.0f, {255, 51, 0, 255}},
        {"an escaped name", "/StyleRun << /RunArray [ << /StyleSheet << /StyleSheetData << /FontSize 10 >> >> >> ] >> "
                            "/ResourceDict << /FontSet [ << /Name " + name("(x") + " >> ] >>",
         "(x", 20.0f, {0, 0, 0, 255}},
        {"no styles", "<< /EngineDict << >> >>", "Arial", 24.0f, {0, 0, 0, 255}},
        {"a size of nothing", "/StyleRun << /RunArray [ << /StyleSheet << /StyleSheetData << /FontSize -3 /Font 7 >> >> >> ] >>",
         "Arial", 24.0f, {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BFile f;
        f.layers = {layer("T")};
        f.layers[0].blocks.push_back({"TySh", tysh(c.engine)});
        auto r = parse_psd_sequential(build_psd(f));
        ASSERT_TRUE(r) << r.error();
        const auto* t = r->layers[0].text->text();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->text, "Hi");
        EXPECT_EQ(t->font, c.font);
        EXPECT_FLOAT_EQ(t->size, c.size);
        EXPECT_EQ(t->color, c.color);
    }
}

TEST(Sequential, UserMasks) {
    BFile f;
    BLayer raw = layer("raw");
    raw.mask_data = mask_data(1, 1, 3, 3, 255);
    // Channel -2 holds the user mask. Its four bytes fill the rectangle from 1, 1 to 3, 3, whose
    // far edges are exclusive.
    raw.channels.push_back(raw_channel(-2, {1, 2, 3, 4}));
    BLayer rle = layer("rle");
    rle.mask_data = mask_data(0, 0, 2, 2, 0);
    // The table claims two bytes for each row. Row 0 is 0xFF, 7, a run of two sevens; row 1 would
    // need three bytes. The failed channel must not keep the good one after it from being used.
    rle.channels.push_back(BChannel{-3, 1, {0, 2, 0, 2, 0xFF, 7, 1, 5, 6}});  // bad first (row 1 too long)
    rle.channels.push_back(rle_channel(-2, {{5, 6}, {7, 8}}));
    BLayer zip = layer("zip");
    zip.mask_data = mask_data(0, 0, 1, 1, 0);
    // The three bytes are not a ZIP stream, so this layer ends up without a mask while the parse
    // goes on.
    zip.channels.push_back(BChannel{-2, 2, {1, 2, 3}});
    BLayer empty_rect = layer("empty");
    // Two rows of width zero make an area of zero, although the channel does carry two bytes.
    empty_rect.mask_data = mask_data(0, 0, 2, 0, 0);
    empty_rect.channels.push_back(raw_channel(-2, {1, 2}));
    f.layers = {raw, rle, zip, empty_rect, layer("last")};
    auto r = parse_psd_sequential(build_psd(f));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->layers[0].mask, (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(r->layers[0].mask_bounds, (protocol::MaskBounds{1, 1, 3, 3}));
    EXPECT_EQ(r->layers[0].mask_default_color, 255);
    EXPECT_EQ(r->layers[1].mask, (Bytes{5, 6, 7, 8}));
    EXPECT_FALSE(r->layers[2].mask);
    // An empty rectangle keeps the mask at its default colour everywhere.
    ASSERT_TRUE(r->layers[3].mask);
    // A mask that is present but empty differs from no mask, as in layer 2: the default colour
    // still applies.
    EXPECT_TRUE(r->layers[3].mask->empty());
    EXPECT_EQ(r->layers[3].mask_default_color, 0);
    EXPECT_EQ(r->layers[4].name, "last");
    // A mask larger than the budget is left out.
    auto tight = parse_psd_sequential(build_psd(f), 3);
    ASSERT_TRUE(tight);
    // The 2 by 2 mask needs four bytes and the budget is three. The layer is kept and the parse
    // succeeds.
    EXPECT_FALSE(tight->layers[0].mask);
}

TEST(Sequential, TruncatedFilesFailWithTheReaderText) {
    BFile f;
    f.layers = {layer("a")};
    Bytes b = build_psd(f);
    // The cuts fall in the 26-byte header, in the layer info length after the empty colour mode
    // and resource sections, and in the first layer record.
    for (std::size_t cut : {10u, 40u, 60u}) {
        auto r = parse_psd_sequential(std::span(b).first(cut));
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find("exceeds length"), std::string::npos) << r.error();
    }
}

}  // namespace
}  // namespace mesk::psd

#include <filesystem>

#include "mesk/support/files.hpp"

namespace mesk::psd {
namespace {

using namespace test;

// The "lfx2" body of the layered fixture (a drop shadow and a stroke).
Bytes fixture_lfx2() {
    // EXPECT is used in this helper because the ASSERT macros return without a value and do not
    // compile in a function that returns Bytes.
    auto file = files::read_file(std::filesystem::path(MESK_TEST_DATA_DIR) / "ag_features.psd", 1 << 20);
    EXPECT_TRUE(file);
    const std::string_view all(reinterpret_cast<const char*>(file->data()), file->size());
    const auto at = all.find("8BIMlfx2");
    EXPECT_NE(at, std::string_view::npos);
    // The big-endian body length follows the eight bytes of signature and key, and the body starts
    // at offset 12.
    const std::uint32_t n = be32(file->data() + at + 8);
    return Bytes(file->begin() + static_cast<std::ptrdiff_t>(at + 12),
                 file->begin() + static_cast<std::ptrdiff_t>(at + 12 + n));
}

TEST(Sequential, EffectBlocksLfx2WinsWhenItYieldsEffects) {
    const Bytes lfx2 = fixture_lfx2();
    const Bytes short_lrfx{0, 0, 0};
    struct Case {
        std::vector<BBlock> blocks;
        std::size_t effects;
        bool lrfx_warning;
        bool lfx2_warning;
    };
    // Block order decides what is logged. With lfx2 first its two effects are held and the short
    // lrFX is not read; with lrFX first it fails with a warning before lfx2 supplies the effects.
    // A lone damaged lfx2 gives a warning and no effects.
    const Case cases[] = {
        {{{"lfx2", lfx2}, {"lrFX", short_lrfx}}, 2, false, false},  // lrFX not read once effects are held
        {{{"lrFX", short_lrfx}, {"lfx2", lfx2}}, 2, true, false},
        {{{"lfx2", {1, 2, 3}}}, 0, false, true},
    };
    for (const auto& c : cases) {
        BFile f;
        BLayer l = layer("fx");
        l.blocks = c.blocks;
        f.layers = {l};
        log::Capture capture;
        auto r = parse_psd_sequential(build_psd(f));
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->layers[0].effects.size(), c.effects);
        // Comparing with a flag also checks that the warning is absent in the cases that should
        // not log it.
        EXPECT_EQ(capture.contains("parse_lrFX failed for layer 'fx': lrFX too short"), c.lrfx_warning);
        EXPECT_EQ(capture.contains("parse_lfx2 failed for layer 'fx': lfx2 too short"), c.lfx2_warning);
    }
}

}  // namespace
}  // namespace mesk::psd
