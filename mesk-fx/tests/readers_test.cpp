#include <gtest/gtest.h>

#include <cmath>

#include "bytes.hpp"
#include "mesk/fx/asl.hpp"
#include "mesk/fx/lfx2.hpp"
#include "mesk/fx/lrfx.hpp"
#include "mesk/fx/patterns.hpp"

namespace mesk::fx {
namespace {

namespace pr = protocol;
using test::Bytes;

std::vector<DescriptorItem> items_of(const Bytes& b) {
    auto desc = read_descriptor(b.b, 0, false);
    EXPECT_TRUE(desc);
    return desc ? desc->items : std::vector<DescriptorItem>{};
}

TEST(Lfx2, FindsTheDescriptorAndItsEffects) {
    EXPECT_EQ(parse_lfx2(std::vector<std::uint8_t>(11, 0)).error(), "lfx2 too short");
    ASSERT_TRUE(parse_lfx2(std::vector<std::uint8_t>(12, 0)));
    EXPECT_TRUE(parse_lfx2(std::vector<std::uint8_t>(12, 0))->empty());

    Bytes items;
    items.untf("Scl ", 100)
        .obj("DrSh", 2)
        .boolean("enab", true)
        .enm("Md  ", "BlnM", "Dffc")
        .obj("FrFX", 1)
        .enm("Styl", "FStl", "CtrF");
    const auto at12 = parse_lfx2(test::lfx2_payload(items, 3).b);
    ASSERT_TRUE(at12);
    ASSERT_EQ(at12->size(), 2u);
    EXPECT_EQ(std::get<pr::fx::DropShadow>((*at12)[0]).blend_mode, 19u);
    EXPECT_EQ(std::get<pr::fx::Stroke>((*at12)[1]).position, pr::StrokePosition::Center);

    // A two-unit class name moves the descriptor to offset 16.
    Bytes shifted;
    shifted.u32(0).u32(16).u32(2).u16('a').u16('b').u32(0).raw("null").u32(3).raw(items);
    const auto at16 = parse_lfx2(shifted.b);
    ASSERT_TRUE(at16);
    EXPECT_EQ(at16->size(), 2u);
}

// Blend modes without a 4-byte code are stored as string ids; the effect that
// holds one keeps its other values, and so do the effects after it.
TEST(Lfx2, StringBlendIdsAndTheValuesAfterThem) {
    struct Case {
        std::string_view id;
        std::uint32_t mode;
    };
    for (const Case c : {Case{"linearBurn", 5}, Case{"darkerColor", 6}, Case{"linearDodge", 10},
                         Case{"lighterColor", 11}, Case{"vividLight", 15}, Case{"linearLight", 16},
                         Case{"pinLight", 17}, Case{"hardMix", 18}, Case{"blendSubtraction", 21},
                         Case{"blendDivide", 22}, Case{"someFutureMode", 0}, Case{"Dfrn", 19},
                         Case{"Sbtr", 21}, Case{"LBrn", 5}, Case{"Dffc", 19}, Case{"Subt", 21}}) {
        SCOPED_TRACE(c.id);
        Bytes items;
        items.obj("DrSh", 3).key("Md  ").raw("enum").u32(0).raw("BlnM");
        if (c.id.size() == 4) items.u32(0).raw(c.id);
        else items.u32(static_cast<std::uint32_t>(c.id.size())).raw(c.id);
        items.untf("Opct", 40).untf("Dstn", 9);
        items.obj("SoFi", 1).untf("Opct", 25);
        const auto effects = parse_lfx2(test::lfx2_payload(items, 2).b);
        ASSERT_TRUE(effects);
        ASSERT_EQ(effects->size(), 2u);
        const auto& shadow = std::get<pr::fx::DropShadow>((*effects)[0]);
        EXPECT_EQ(shadow.blend_mode, c.mode);
        EXPECT_EQ(shadow.opacity, 0.4f);
        EXPECT_EQ(shadow.distance, 9.0f);
        EXPECT_EQ(std::get<pr::fx::ColorOverlay>((*effects)[1]).opacity, 0.25f);
    }
}

TEST(Lfx2, DefaultsOfEachKind) {
    Bytes b;
    b.header(1).obj("DrSh", 1).boolean("enab", false);
    auto effects = effects_from_descriptor(*read_descriptor(b.b, 0, false));
    ASSERT_EQ(effects.size(), 1u);
    const pr::fx::DropShadow shadow{false, 0, {0, 0, 0, 255}, 1.0f, 120.0f, 5.0f, 0.0f, 5.0f, 0.0f, {}};
    EXPECT_EQ(effects[0], pr::FxEffect{shadow});

    const auto empty = std::vector<DescriptorItem>{};
    EXPECT_EQ(std::get<pr::fx::OuterGlow>(effect_from_descriptor(pr::EffectKind::OuterGlow, empty)).color,
              (pr::Color{255, 255, 0, 255}));
    const auto stroke = std::get<pr::fx::Stroke>(effect_from_descriptor(pr::EffectKind::Stroke, empty));
    EXPECT_EQ(
        stroke,
        (pr::fx::Stroke{true, pr::StrokePosition::Inside, pr::StrokeFillType::Color, 0, 1.0f, 3.0f, {255, 0, 0, 255}}));
    const auto satin = std::get<pr::fx::Satin>(effect_from_descriptor(pr::EffectKind::Satin, empty));
    EXPECT_EQ(satin.blend_mode, 3u);
    EXPECT_EQ(satin.opacity, 0.5f);  // defaults are not divided
    const auto bevel = std::get<pr::fx::BevelEmboss>(effect_from_descriptor(pr::EffectKind::BevelEmboss, empty));
    EXPECT_EQ(bevel.highlight_blend, 8u);
    EXPECT_EQ(bevel.shadow_blend, 3u);
    EXPECT_EQ(bevel.highlight_opacity, 0.75f);
    EXPECT_EQ(bevel.depth, 100.0f);
    EXPECT_EQ(bevel.altitude, 30.0f);
    const auto grad = std::get<pr::fx::GradientOverlay>(effect_from_descriptor(pr::EffectKind::GradientOverlay, empty));
    EXPECT_EQ(grad.angle, 90.0f);
    EXPECT_EQ(grad.gradient.midpoint, 50.0f);
    EXPECT_TRUE(grad.gradient.color_stops.empty());
}

TEST(Lfx2, FieldMappings) {
    // Blend keys, with Normal for "Nrml", "Psth" and anything unknown.
    for (const auto& [key, mode] : std::vector<std::pair<const char*, std::uint32_t>>{
             {"Dffc", 19}, {"LnrL", 16}, {"H   ", 23}, {"Lmns", 26}, {"Nrml", 0}, {"Psth", 0}, {"????", 0}})
        EXPECT_EQ(blend_mode_from_key({static_cast<std::uint8_t>(key[0]), static_cast<std::uint8_t>(key[1]),
                                       static_cast<std::uint8_t>(key[2]), static_cast<std::uint8_t>(key[3])}),
                  mode)
            << key;

    // Colours clamp and truncate; an HSB colour object gives black.
    Bytes c;
    c.header(2).rgb("Clr ", 300.7, -4, 127.9).obj("hsb ", 1).doub("H   ", 120);
    const auto items = items_of(c);
    EXPECT_EQ(find_color(items, fourcc("Clr ")), (pr::Color{255, 0, 127, 255}));
    EXPECT_EQ(find_color(items, fourcc("hsb ")), (pr::Color{0, 0, 0, 255}));
    EXPECT_FALSE(find_color(items, fourcc("none")));

    // A Long opacity with every bit set is unsigned.
    Bytes o;
    o.header(1).lng("Opct", 0xFFFFFFFFu);
    const auto overlay =
        std::get<pr::fx::ColorOverlay>(effect_from_descriptor(pr::EffectKind::ColorOverlay, items_of(o)));
    EXPECT_FLOAT_EQ(overlay.opacity, 4294967295.0f / 100.0f);

    struct StrokeCase {
        Bytes b;
        pr::StrokePosition position;
    };
    std::vector<StrokeCase> strokes;
    strokes.push_back({Bytes{}.header(1).enm("Stl ", "FStl", "CtrF"), pr::StrokePosition::Center});
    strokes.push_back({Bytes{}.header(1).doub("Stl ", 2), pr::StrokePosition::Center});
    strokes.push_back({Bytes{}.header(1).doub("Stl ", 0), pr::StrokePosition::Outside});
    strokes.push_back({Bytes{}.header(1).enm("Styl", "FStl", "InsF"), pr::StrokePosition::Inside});
    for (const auto& s : strokes)
        EXPECT_EQ(std::get<pr::fx::Stroke>(effect_from_descriptor(pr::EffectKind::Stroke, items_of(s.b))).position,
                  s.position);

    struct BevelCase {
        Bytes b;
        pr::BevelStyle style;
    };
    std::vector<BevelCase> bevels;
    bevels.push_back({Bytes{}.header(1).enm("bvlS", "BESl", "PlEb"), pr::BevelStyle::PillowEmboss});
    bevels.push_back({Bytes{}.header(1).doub("bvlS", 5), pr::BevelStyle::StrokeEmboss});
    bevels.push_back({Bytes{}.header(1).doub("bvlS", 7), pr::BevelStyle::InnerBevel});
    // A number is preferred to an enum wherever it stands.
    bevels.push_back({Bytes{}.header(2).enm("bvlS", "BESl", "Embs").doub("bvlS", 2), pr::BevelStyle::OuterBevel});
    for (const auto& c2 : bevels)
        EXPECT_EQ(
            std::get<pr::fx::BevelEmboss>(effect_from_descriptor(pr::EffectKind::BevelEmboss, items_of(c2.b))).style,
            c2.style);
}

TEST(Lfx2, GradientStops) {
    // List elements are tried at q + 6 only: give each nested header six leading bytes.
    Bytes fixed;
    fixed.header(1).obj("Grad", 2);
    fixed.key("Clrs").raw("VlLs").u32(4);
    fixed.raw("Objc").zeros(6).header(2).doub("Lctn", -5).rgb("Clr ", 10, 20, 30);
    fixed.raw("Objc").zeros(6).header(1).doub("Lctn", 2048);
    fixed.raw("long").u32(1);
    fixed.raw("Objc").zeros(6).header(1).lng("Lctn", 4096);
    fixed.key("Trns").raw("VlLs").u32(1).raw("Objc").zeros(6).header(2).doub("Lctn", 0).doub("Opct", 50);
    const auto g =
        std::get<pr::fx::GradientOverlay>(effect_from_descriptor(pr::EffectKind::GradientOverlay, items_of(fixed)))
            .gradient;
    ASSERT_EQ(g.color_stops.size(), 3u);
    EXPECT_EQ(g.color_stops[0], (pr::ColorStop{0, {10, 20, 30, 255}}));
    EXPECT_EQ(g.color_stops[1], (pr::ColorStop{2048, {0, 0, 0, 255}}));
    EXPECT_EQ(g.color_stops[2].location, 4096u);
    ASSERT_EQ(g.transparency_stops.size(), 1u);
    EXPECT_EQ(g.transparency_stops[0].opacity, 127);
}

TEST(Lfx2, WalkFindsNestedAndGuessedEffects) {
    Bytes b;
    b.header(4);
    b.obj("DrSh", 1).obj("IrSh", 1).doub("Dstn", 3);  // an effect inside an effect: outer first
    b.obj("ChFX", 5).doub("lagl", 1).doub("Dstn", 1).doub("blur", 1).boolean("Invr", true).rgb("Clr ", 1, 2, 3);
    b.obj("ChFX", 3).doub("Dstn", 1).doub("blur", 1).rgb("Clr ", 1, 2, 3);
    b.obj("ChFX", 1).rgb("sdwC", 1, 2, 3);
    const auto effects = effects_from_descriptor(*read_descriptor(b.b, 0, false));
    std::vector<pr::EffectKind> kinds;
    for (const auto& e : effects) kinds.push_back(e.kind());
    using K = pr::EffectKind;
    EXPECT_EQ(kinds, (std::vector<K>{K::DropShadow, K::InnerShadow, K::Satin, K::DropShadow, K::BevelEmboss}));
}

// An ASL library: header, empty pattern section, styles.
Bytes asl_header(std::uint32_t count) {
    Bytes b;
    b.u16(2).raw("8BSL").u16(3).u32(0).u32(count);
    return b;
}

Bytes asl_style(std::u16string_view id, bool with_effect) {
    Bytes body;
    body.u32(16).header(1, true).text("Idnt", id);
    body.u32(16);
    if (with_effect)
        body.header(1, true).obj("DrSh", 1, true).boolean("enab", true);
    else
        body.header(1, true).doub("Scl ", 100);
    Bytes s;
    s.u32(static_cast<std::uint32_t>(body.size())).raw(body);
    return s;
}

TEST(Asl, HeaderErrors) {
    EXPECT_EQ(parse_asl(std::vector<std::uint8_t>(13, 0)).error(), "ASL data too short");
    Bytes wrong;
    wrong.u16(2).raw("8BPS").u16(3).u32(0).u32(0);
    EXPECT_EQ(parse_asl(wrong.b).error(), "Invalid ASL signature: [56, 66, 80, 83]");
    const Bytes empty = asl_header(0);
    ASSERT_TRUE(parse_asl(empty.b));
    EXPECT_TRUE(parse_asl(empty.b)->empty());
    for (const std::size_t cut : {14u, 15u})
        EXPECT_EQ(parse_asl(std::span(empty.b.data(), cut)).error(), "ASL truncated before numStyles");
    Bytes long_patterns;
    long_patterns.u16(2).raw("8BSL").u16(3).u32(0xFFFFFFF0u).u32(0);
    EXPECT_EQ(parse_asl(long_patterns.b).error(), "ASL truncated before numStyles");
}

TEST(Asl, StylesWithEffectsInOrder) {
    Bytes lib = asl_header(4);
    lib.raw(asl_style(std::u16string_view(u" Glow \0", 7), true)
                .raw(asl_style(u" plain ", false))
                .raw(asl_style(u"", true)));
    // The fourth style is announced but missing: not an error.
    const auto styles = parse_asl(lib.b);
    ASSERT_TRUE(styles);
    ASSERT_EQ(styles->size(), 2u);
    // The string terminator goes, then the white space before it.
    EXPECT_EQ((*styles)[0].id, "Glow");
    EXPECT_EQ((*styles)[1].id, "");
    EXPECT_EQ((*styles)[1].effects.size(), 1u);

    // A style length past the end still lets its descriptors be read.
    Bytes cut = asl_header(2);
    Bytes style = asl_style(u"x", true);
    style.b[0] = 0x7F;
    cut.raw(style).raw(asl_style(u"y", true));
    const auto one = parse_asl(cut.b);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ((*one)[0].id, "x");
}

// A compact "DrSn" record of 47 bytes at its position.
Bytes drsn() {
    Bytes r;
    r.raw("DrSn").u16(0);
    r.u8(1).raw("Mltp").u8(0).u8(0).u8(0).u8(255).u16(255).i32(7864320).i32(327680).u16(0).u16(32768);
    r.zeros(47 - r.size());
    return r;
}

TEST(LrFX, ScansRecords) {
    EXPECT_EQ(parse_lrFX(std::vector<std::uint8_t>(5, 0)).error(), "lrFX too short");
    EXPECT_TRUE(parse_lrFX(std::vector<std::uint8_t>(6, 0))->empty());

    Bytes b;
    b.u32(0).u16(10).raw(drsn());
    const auto effects = parse_lrFX(b.b);
    ASSERT_TRUE(effects);
    ASSERT_EQ(effects->size(), 1u);
    EXPECT_EQ((*effects)[0],
              pr::FxEffect(pr::fx::DropShadow{true, 3, {0, 0, 0, 255}, 1.0f, 120.0f, 5.0f, 0.0f, 0.5f, 0.0f, {}}));

    // With "8BIM" before it the key is found 4 bytes on, the fields still from p + 6.
    Bytes tagged;
    tagged.u32(0).u16(10).raw("8BIM").raw("DrSn").u8(1).raw("Mltp").zeros(40);
    const auto t = parse_lrFX(tagged.b);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->size(), 1u);
    EXPECT_EQ(std::get<pr::fx::DropShadow>((*t)[0]).blend_mode, 0u);  // bytes "DrSn" at p + 6 are no blend key

    // A limit of 0, or one used up by unknown positions, finds nothing.
    Bytes none;
    none.u32(0).u16(0).raw(drsn());
    EXPECT_TRUE(parse_lrFX(none.b)->empty());
    Bytes late;
    late.u32(0).u16(3).zeros(18).raw(drsn());
    EXPECT_TRUE(parse_lrFX(late.b)->empty());

    // A truncated published record ends the scan; effects before it are kept.
    Bytes trunc;
    trunc.u32(0).u16(10).raw(drsn()).raw("8BIM").raw("dsdw").zeros(20);
    EXPECT_EQ(parse_lrFX(trunc.b)->size(), 1u);
}

TEST(LrFX, PublishedRecords) {
    Bytes bevl;
    bevl.u32(0).u16(4).raw("bevl").u16(0);
    Bytes fields;
    fields.zeros(62);
    fields.b[44] = 7;  // style out of range
    fields.b[47] = 1;  // enabled
    fields.b[50] = 1;  // direction down
    bevl.raw(fields);
    Bytes two_satins;
    two_satins.u32(0).u16(4);
    for (int i = 0; i < 2; ++i) {
        Bytes r;
        r.raw("lagl").u16(0).u8(1).raw("Scrn").zeros(47 - 11);
        two_satins.raw(r);
    }
    const auto b = parse_lrFX(bevl.b);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->size(), 1u);
    const auto& e = std::get<pr::fx::BevelEmboss>((*b)[0]);
    EXPECT_EQ(e.style, pr::BevelStyle::InnerBevel);
    EXPECT_TRUE(e.enabled);
    EXPECT_EQ(e.direction, pr::BevelDirection::Down);
    EXPECT_EQ(e.altitude, 30.0f);
    const auto s = parse_lrFX(two_satins.b);
    ASSERT_EQ(s->size(), 2u);
    EXPECT_EQ(std::get<pr::fx::Satin>((*s)[1]).blend_mode, 8u);
}

}  // namespace
}  // namespace mesk::fx

namespace mesk::fx {
namespace {

TEST(PatternLists, WrittenPatternsReadBackAndDamagedOnesAreLeftOut) {
    const std::vector<protocol::Pattern> patterns = {
        {"b7e9", "Checker \xc3\xa9", 3, 2, {1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 0, 10, 11, 12, 255, 13, 14, 15, 255,
                                            16, 17, 18, 255}},
        {"id-2", "", 1, 1, {200, 100, 50, 255}},
        {"bad", "size", 2, 2, {1, 2, 3, 4}},  // pixels that do not hold the size: not written
    };
    const auto bytes = write_pattern_list(patterns);
    EXPECT_EQ(bytes.size() % 4, 0u);
    const auto back = read_pattern_list(bytes);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], patterns[0]);
    EXPECT_EQ(back[1], patterns[1]);
    // Any cut gives only the patterns wholly before it, and never fails.
    const std::size_t first_end = 4 + (std::size_t{bytes[0]} << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3]);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const auto cut = read_pattern_list(std::span(bytes).first(n));
        EXPECT_LE(cut.size(), n < first_end ? 0u : 2u) << n;
    }
    // A record claiming a huge rectangle is passed over; the next one is read.
    auto huge = bytes;
    // The first record's array-list rectangle (top, left, bottom, right) after
    // its length, version, mode, size, name (9 units and a NUL), id, and the
    // list's version and length; its bottom and right become huge.
    const std::size_t top = 4 + 4 + 4 + 2 + 2 + 4 + 2 * 10 + 1 + 4 + 4 + 4;
    huge[top + 8] = huge[top + 12] = 0x7F;
    const auto skipped = read_pattern_list(huge);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].id, "id-2");
}

}  // namespace
}  // namespace mesk::fx
