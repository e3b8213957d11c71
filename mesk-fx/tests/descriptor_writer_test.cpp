/*
 * Checks the descriptor writer from single values up to whole lfx2, shmd and style library blocks.
 * Expected bytes are built by hand with small helpers and compared with, or searched for in, the
 * output; written blocks are also fed to parse_lfx2 or parse_asl and the settings that come back
 * are compared with those put in. The byte checks fix the form other programs read, which a round
 * trip through the project's own reader cannot show. Layer tests fill the effects or styles list
 * before calling a build function, and parsed effects are expected in list order, with marker
 * shadows left out.
 */
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "mesk/fx/apply_effects.hpp"
#include "mesk/fx/asl.hpp"
#include "mesk/fx/descriptor_writer.hpp"
#include "mesk/fx/effects_descriptor.hpp"
#include "mesk/fx/lfx2.hpp"
#include "mesk/protocol/effect_blend.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "sample_effects.hpp"

namespace mesk::fx {
namespace {

using namespace protocol;
using V = std::vector<std::uint8_t>;

// Takes ints so that numbers and character literals such as 'a' can stand in one list. Values are
// cut to their low 8 bits, so 256 would become 0 without an error.
V bytes(std::initializer_list<int> list) {
    V out;
    for (int b : list) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}
// Copies the characters with neither a length nor a terminator, so a four-letter code gives
// exactly 4 bytes.
V chars(std::string_view s) { return V(s.begin(), s.end()); }
V cat(std::initializer_list<V> parts) {
    V out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Doubles go through the writer's own put_f64, so a byte comparison built on this checks which
// value stands where, while the byte order is covered by reading blocks back.
V f64(double v) {
    V out;
    put_f64(out, v);
    return out;
}
// Matches at any offset, without regard to the descriptor's structure. Needles therefore carry the
// key and type tag around a value, so that a few common bytes do not match by chance.
bool contains(const V& hay, const V& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}
// The search resumes one byte after the start of a match, not after its end, so overlapping runs
// count too: {0, 0} is found twice in {0, 0, 0}.
std::size_t count_of(const V& hay, const V& needle) {
    std::size_t n = 0;
    for (auto it = hay.begin(); (it = std::search(it, hay.end(), needle.begin(), needle.end())) != hay.end(); ++it) ++n;
    return n;
}
// The bytes of a key followed by its "UntF" unit and value.
V unit_item(std::string_view key, std::string_view unit, double v) {
    // Gives 24 bytes: a zero key length, then key, tag and unit of 4 bytes each, then the 8-byte
    // double. The zero length stands for a four-byte key, so longer keys such as "fillOpacity"
    // must be spelled out with their real length instead.
    return cat({bytes({0, 0, 0, 0}), chars(key), chars("UntF"), chars(unit), f64(v)});
}

TEST(DescriptorWriter, WritesStringsColoursAndTheFixedCurve) {
    V out;
    // An empty string is just its zero count, with no terminator after it.
    write_unicode_string(out, "");
    EXPECT_EQ(out, bytes({0, 0, 0, 0}));
    out.clear();
    // The second character lies beyond 16 bits and becomes the surrogate pair D83D DE00, so the
    // count is 3 units for two characters. No NUL is added; a caller that wants one must pass it
    // as part of the string.
    write_unicode_string(out, "a\xF0\x9F\x98\x80");  // U+1F600
    EXPECT_EQ(out, bytes({0, 0, 0, 3, 0, 'a', 0xD8, 0x3D, 0xDE, 0x00}));

    out.clear();
    // The alpha of 0 must leave no trace: three items are announced, and the channels are written
    // as doubles on the 0 to 255 scale.
    write_rgb_color(out, {255, 0, 128, 0});
    const V header = [] {
        V h;
        write_descriptor_header(h, "RGBC", 3);
        return h;
    }();
    EXPECT_EQ(out, cat({chars("Objc"), header, bytes({0, 0, 0, 0}), chars("Rd  doub"), f64(255.0), bytes({0, 0, 0, 0}),
                        chars("Grn doub"), f64(0.0), bytes({0, 0, 0, 0}), chars("Bl  doub"), f64(128.0)}));

    out.clear();
    write_curve_descriptor(out, "TrnS");
    // Descriptor header: a class name of one unit, which is NUL (6 bytes), a zero length for a
    // four-byte class id, the id, and the item count. A count that disagrees with the items
    // following it would make a reader stop early or run into the next value.
    const auto desc = [](std::string_view cls, int n) {
        return cat({bytes({0, 0, 0, 1, 0, 0, 0, 0, 0, 0}), chars(cls), bytes({0, 0, 0, n})});
    };
    // The count is 7 for the six letters of "Linear" because the final NUL is stored as a counted
    // unit here.
    const V linear = bytes({0, 0, 0, 7, 0, 'L', 0, 'i', 0, 'n', 0, 'e', 0, 'a', 0, 'r', 0, 0});
    // One value serves for both coordinates, so the two points used below, (0, 0) and (255, 255),
    // describe a straight line that leaves its input unchanged.
    const auto point = [&](double v) {
        return cat({chars("Objc"), desc("CrPt", 2), bytes({0, 0, 0, 0}), chars("Hrzndoub"), f64(v), bytes({0, 0, 0, 0}),
                    chars("Vrtcdoub"), f64(v)});
    };
    EXPECT_EQ(out, cat({bytes({0, 0, 0, 0}), chars("TrnSObjc"), desc("ShpC", 2), bytes({0, 0, 0, 0}), chars("Nm  TEXT"),
                        linear, bytes({0, 0, 0, 0}), chars("Crv VlLs"), bytes({0, 0, 0, 2}), point(0.0),
                        point(255.0)}));

    out.clear();
    // An id that is not four bytes long is preceded by its real length, here 14. A zero length
    // would make a reader take "mast" as the id and read the rest as the next field.
    write_id(out, "masterFXSwitch");
    EXPECT_EQ(out, cat({bytes({0, 0, 0, 14}), chars("masterFXSwitch")}));
}

TEST(EffectsDescriptor, EveryKindReadsBackWithItsSettings) {
    Layer layer;
    layer.effects = mesk::testing::every_effect_kind();
    const V lfx2 = build_lfx2_content(layer);
    // The block starts with two big-endian version words, 0 and 16, ahead of the descriptor.
    EXPECT_EQ(V(lfx2.begin(), lfx2.begin() + 8), bytes({0, 0, 0, 0, 0, 0, 0, 16}));
    auto parsed = mesk::fx::parse_lfx2(lfx2);
    ASSERT_TRUE(parsed) << parsed.error();
    ASSERT_EQ(parsed->size(), layer.effects.size());
    // The loop compares kind and enabled state at equal indexes, so it also proves the order. The
    // fixed indexes used after it depend on the order in which every_effect_kind lists its
    // samples.
    for (std::size_t i = 0; i < parsed->size(); ++i) {
        const FxEffect expected = FxEffect::from_layer_effect(layer.effects[i]);
        EXPECT_EQ((*parsed)[i].kind(), expected.kind()) << i;
        EXPECT_EQ((*parsed)[i].enabled(), expected.enabled()) << i;
    }
    // Spot checks of converted values: blend modes, colours, sizes and enumerations.
    const auto& ds = std::get<protocol::fx::DropShadow>((*parsed)[0]);
    EXPECT_EQ(ds.blend_mode, static_cast<std::uint32_t>(blend::BlendMode::Multiply));
    EXPECT_EQ((Color{ds.color[0], ds.color[1], ds.color[2]}), (Color{10, 20, 30}));
    // Opacity is a fraction in the layer but a percentage in the file, so 0.75 is stored as 75 and
    // must be divided again on reading.
    EXPECT_FLOAT_EQ(ds.opacity, 0.75f);
    EXPECT_FLOAT_EQ(ds.angle, 120.0f);
    EXPECT_FLOAT_EQ(ds.distance, 5.0f);
    EXPECT_FLOAT_EQ(ds.size, 7.0f);
    const auto& og = std::get<protocol::fx::OuterGlow>((*parsed)[2]);
    EXPECT_EQ(og.blend_mode, static_cast<std::uint32_t>(blend::BlendMode::LinearDodge));
    const auto& be = std::get<protocol::fx::BevelEmboss>((*parsed)[4]);
    EXPECT_EQ(be.style, BevelStyle::Emboss);
    EXPECT_EQ(be.technique, BevelTechnique::ChiselHard);
    EXPECT_EQ(be.direction, BevelDirection::Down);
    EXPECT_FLOAT_EQ(be.depth, 250.0f);
    const auto& go = std::get<protocol::fx::GradientOverlay>((*parsed)[7]);
    EXPECT_FLOAT_EQ(go.angle, 45.0f);
    EXPECT_FLOAT_EQ(go.scale, 80.0f);
    EXPECT_EQ(go.gradient.gradient_type, 1u);
    ASSERT_EQ(go.gradient.color_stops.size(), 2u);
    EXPECT_EQ(go.gradient.color_stops[1].location, 4096u);
    ASSERT_EQ(go.gradient.transparency_stops.size(), 2u);
    EXPECT_EQ(go.gradient.transparency_stops[1].opacity, 51u);
    // The published stop form: "TrnS" objects, midpoints at 50, a double "Intr".
    EXPECT_EQ(count_of(lfx2, cat({bytes({0, 0, 0, 0}), chars("Mdpnlong"), bytes({0, 0, 0, 50})})), 4u);
    // This is the class id and item count of a transparency stop, found once for each of the two
    // stops. A curve stored under the key "TrnS" cannot be counted by mistake, because its key is
    // followed by "Objc" rather than by a count.
    EXPECT_EQ(count_of(lfx2, cat({bytes({0, 0, 0, 0}), chars("TrnS"), bytes({0, 0, 0, 3})})), 2u);
    EXPECT_TRUE(contains(lfx2, cat({bytes({0, 0, 0, 0}), chars("Intrdoub"), f64(4096.0)})));
    const auto& st = std::get<protocol::fx::Stroke>((*parsed)[9]);
    EXPECT_EQ(st.position, StrokePosition::Outside);
    EXPECT_FLOAT_EQ(st.size, 3.0f);
}

// The descriptor values other readers know: 4-byte codes where the format
// has one, string ids for the rest.
TEST(EffectsDescriptor, BlendValuesAreTheIdsOtherReadersKnow) {
    using blend::BlendMode;
    // Short codes keep their padding spaces, as in "H   ", because a zero-length id is read as
    // exactly four bytes. The longer names are written with their length in front.
    const std::pair<BlendMode, std::string_view> cases[] = {
        {BlendMode::Normal, "Nrml"},          {BlendMode::Dissolve, "Dslv"},
        {BlendMode::Hue, "H   "},             {BlendMode::Color, "Clr "},
        {BlendMode::LinearBurn, "linearBurn"}, {BlendMode::DarkerColor, "darkerColor"},
        {BlendMode::LinearDodge, "linearDodge"}, {BlendMode::LighterColor, "lighterColor"},
        {BlendMode::VividLight, "vividLight"}, {BlendMode::LinearLight, "linearLight"},
        {BlendMode::PinLight, "pinLight"},    {BlendMode::HardMix, "hardMix"},
        {BlendMode::Difference, "Dfrn"},      {BlendMode::Subtract, "Sbtr"},
        {BlendMode::Divide, "blendDivide"},   {BlendMode::PassThrough, "passThrough"},
    };
    for (const auto& [mode, value] : cases)
        EXPECT_EQ(descriptor_blend_value(mode), value) << blend::blend_mode_name(mode);
}

// Every mode an effect can take, written and read back, stays that mode: a value
// the reader does not know would come back as Normal.
TEST(EffectsDescriptor, EveryBlendModeOfAnEffectReadsBackAsItself) {
    // The number is turned into a name for the layer, into an id in the file, and back into a
    // number by the reader, so a gap in one of these tables shows up here. The trace names the
    // mode when a check fails.
    for (std::uint32_t mode = 0; mode < 27; ++mode) {
        SCOPED_TRACE(effect_blend_name(mode));
        effect::DropShadow ds{};
        ds.enabled = true;
        ds.blend_mode = std::string(effect_blend_name(mode));
        Layer layer;
        layer.effects = {ds};
        auto parsed = mesk::fx::parse_lfx2(build_lfx2_content(layer));
        ASSERT_TRUE(parsed) << parsed.error();
        ASSERT_EQ(parsed->size(), 1u);
        EXPECT_EQ(std::get<protocol::fx::DropShadow>(parsed->front()).blend_mode, mode);
    }
}

TEST(EffectsDescriptor, ConvertsAndClampsValues) {
    effect::DropShadow off{};
    off.blend_mode = "no such mode";
    off.opacity = 1.5f;
    off.noise = 250.0f;
    // A copy of the first shadow, so it also carries the noise of 250; that is why the clamped
    // noise is counted twice further down.
    effect::DropShadow low = off;
    low.opacity = -0.2f;
    effect::BevelEmboss deep{};
    deep.depth = 5000.0f;
    effect::GradientOverlay empty_gradient{};
    empty_gradient.angle = std::numeric_limits<float>::quiet_NaN();
    effect::GradientOverlay negative{};
    negative.angle = -45.9f;
    effect::Stroke gradient_stroke{};
    gradient_stroke.fill_type = StrokeFillType::Gradient;
    effect::PatternOverlay no_id{};
    Layer layer;
    // All edge cases share one layer and so one block. The searches below tell them apart by key
    // and value, and not by which effect they belong to.
    layer.effects = {off, low, deep, empty_gradient, negative, gradient_stroke, no_id};
    const V lfx2 = build_lfx2_content(layer);

    // Here the object's key and its class id are the same code, so one argument fills both places.
    const auto header = [](std::string_view key, int n) {
        return cat({bytes({0, 0, 0, 0}), chars(key), chars("Objc"), bytes({0, 0, 0, 1, 0, 0, 0, 0, 0, 0}), chars(key),
                    bytes({0, 0, 0, n})});
    };
    // A disabled effect is still written, with its flag as 0. The flag is the first of the
    // shadow's 12 items, which is why it can be matched straight after the header.
    EXPECT_TRUE(contains(lfx2, cat({header("DrSh", 12), bytes({0, 0, 0, 0}), chars("enabbool"), bytes({0})})));
    EXPECT_TRUE(contains(lfx2, cat({bytes({0, 0, 0, 0}), chars("Md  enum"), bytes({0, 0, 0, 0}), chars("BlnM"),
                                    bytes({0, 0, 0, 0}), chars("Nrml")})));
    // Opacities of 1.5 and -0.2 would be 150 and -20 percent; they are limited to 100 and 0.
    EXPECT_TRUE(contains(lfx2, unit_item("Opct", "#Prc", 100.0)));
    EXPECT_TRUE(contains(lfx2, unit_item("Opct", "#Prc", 0.0)));
    EXPECT_EQ(count_of(lfx2, unit_item("Nose", "#Prc", 100.0)), 2u);
    // The bevel depth of 5000 is limited to 1000 percent, a wider range than the 100 allowed for
    // noise.
    EXPECT_TRUE(contains(lfx2, unit_item("srgR", "#Prc", 1000.0)));
    // A gradient stroke: its curve and the eight items of its ramp.
    EXPECT_TRUE(contains(lfx2, header("FrFX", 16)));
    // Overlay angles are angle units, as other programs read them; NaN is 0.
    EXPECT_TRUE(contains(lfx2, unit_item("Angl", "#Ang", static_cast<double>(-45.9f))));
    EXPECT_TRUE(contains(lfx2, unit_item("Angl", "#Ang", 0.0)));
    // The bare key and tag are enough here, since no angle may be stored as an integer, which
    // would lose the fraction of -45.9.
    EXPECT_FALSE(contains(lfx2, chars("Angllong")));
    // No colour stops: the black-to-white ramp that is drawn; no transparency
    // stops: one opaque element.
    EXPECT_TRUE(contains(lfx2, cat({bytes({0, 0, 0, 0}), chars("ClrsVlLs"), bytes({0, 0, 0, 2})})));
    EXPECT_TRUE(contains(lfx2, cat({bytes({0, 0, 0, 0}), chars("TrnsVlLs"), bytes({0, 0, 0, 1})})));
    // A pattern overlay without an id still gets its id item, as a text of zero units.
    EXPECT_TRUE(contains(lfx2, cat({bytes({0, 0, 0, 0}), chars("IdntTEXT"), bytes({0, 0, 0, 0})})));
}

// A gradient overlay made in the Layer Style dialog holds no colour stops and
// is drawn as a black-to-white ramp. Its file holds that ramp: an empty stop
// list made other readers fail on the file, and ours drew it the same only
// by chance of the fallback.
TEST(EffectsDescriptor, AGradientWithoutStopsIsWrittenAsTheRampItDraws) {
    // This one goes into the layer's styles rather than its effects, so the test also covers the
    // conversion of styles on writing.
    protocol::style::GradientOverlay made{true, 0.8f, "Normal", 30.0f, 100.0f, 0};
    Layer layer;
    layer.styles = {made};
    const auto parsed = parse_lfx2(build_lfx2_content(layer));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 1u);
    const auto& back = std::get<protocol::fx::GradientOverlay>((*parsed)[0]);
    ASSERT_EQ(back.gradient.color_stops.size(), 2u);
    EXPECT_EQ(back.gradient.color_stops[0].color, (Color{0, 0, 0, 255}));
    EXPECT_EQ(back.gradient.color_stops[1].color, (Color{255, 255, 255, 255}));

    constexpr std::uint32_t w = 24, h = 16;
    V pixels(w * h * 4, 0);
    // Sets alpha alone, in columns 4 to 19 of 24. This leaves an opaque black band with four
    // transparent columns on either side, so the comparison covers both the ramp and its edges.
    for (std::uint32_t i = 0; i < w * h; ++i)
        if (i % w >= 4 && i % w < 20) pixels[i * 4 + 3] = 255;
    // Built straight from the style without passing through a file. Both lists must render to
    // identical bytes, so a ramp that differs slightly in its stops or angle fails the test.
    const std::vector<FxEffect> original = {FxEffect::from_style(made)};
    EXPECT_EQ(apply_effects(pixels, w, h, *parsed, 1.0f), apply_effects(pixels, w, h, original, 1.0f));
}

// A gradient overlay's dither flag and a gradient-filled stroke's whole ramp
// come back from the file as they were written; a colour stroke carries no
// ramp and keeps the defaults.
TEST(EffectsDescriptor, GradientFillsKeepTheirRampAndDither) {
    const Color red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // The reader's values for what the file does not hold.
    const auto ramp = [](std::vector<ColorStop> stops, std::uint32_t type) {
        // The values 50, 0 and 100 must match what the reader fills in, because whole effects are
        // compared at the end and a difference in one field is a failure.
        return GradientDef{std::move(stops), {{0, 255}, {4096, 0}}, 50.0f, 0.0f, 100.0f, type};
    };
    // Blend names are in lower case here since the comparison includes the name string, and it
    // must be spelled as to_layer_effect returns it.
    effect::GradientOverlay overlay{true, "multiply", 0.5f, 30.0f, 150.0f, ramp({{0, red}, {4096, blue}}, 3)};
    overlay.reverse = true;
    overlay.align = false;
    overlay.dither = true;
    effect::Stroke gradient_stroke{true, StrokePosition::Outside, StrokeFillType::Gradient, "screen", 1.0f, 4.0f, red};
    gradient_stroke.angle = 60.0f;
    gradient_stroke.scale = 120.0f;
    // Three stops with the middle one at 1024, a quarter of the 4096 range, so that an uneven
    // position has to survive as well as the two ends.
    gradient_stroke.gradient = ramp({{0, blue}, {1024, red}, {4096, {0, 255, 0, 255}}}, 2);
    gradient_stroke.reverse = true;
    gradient_stroke.align = false;
    gradient_stroke.dither = true;
    const effect::Stroke colour_stroke{true, StrokePosition::Inside, StrokeFillType::Color, "normal", 1.0f, 2.0f, blue};

    Layer layer;
    layer.effects = {overlay, gradient_stroke, colour_stroke};
    const auto parsed = parse_lfx2(build_lfx2_content(layer));
    ASSERT_TRUE(parsed) << parsed.error();
    ASSERT_EQ(parsed->size(), layer.effects.size());
    for (std::size_t i = 0; i < parsed->size(); ++i) EXPECT_EQ((*parsed)[i].to_layer_effect(), layer.effects[i]) << i;
}

// The marker is enabled, so its noise value alone must keep it out. With a second effect added,
// the overlay has to be the first and sole parsed entry, which shows that the marker leaves no
// gap.
TEST(EffectsDescriptor, MarkerShadowsAreNeverWritten) {
    effect::DropShadow marker{};
    marker.enabled = true;
    marker.noise = mesk::fx::kMarkerNoise;
    Layer layer;
    layer.effects = {marker};
    EXPECT_TRUE(exportable_effects(layer).empty());
    effect::ColorOverlay co{true, "normal", {1, 2, 3, 255}, 1.0f};
    layer.effects.emplace_back(co);
    auto parsed = mesk::fx::parse_lfx2(build_lfx2_content(layer));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 1u);
    EXPECT_EQ((*parsed)[0].kind(), EffectKind::ColorOverlay);
}

TEST(ShmdBlock, CarriesBlendOpacityAndTheEffectsOnce) {
    Layer plain;
    plain.opacity = 0.5f;
    plain.fill_opacity = 0.2f;
    plain.blend_mode = blend::BlendMode::PassThrough;
    const V shmd = build_shmd_content(plain);
    EXPECT_EQ(V(shmd.begin(), shmd.begin() + 16), cat({bytes({0, 0, 0, 1}), chars("8BIMcmls"), bytes({0, 0, 0, 0})}));
    // Bytes 16 to 19 hold a big-endian length that counts what follows it, hence the total size
    // less the 16 bytes before the field and its own 4.
    const std::uint32_t len = std::uint32_t{shmd[16]} << 24 | std::uint32_t{shmd[17]} << 16 |
                              std::uint32_t{shmd[18]} << 8 | shmd[19];
    EXPECT_EQ(len, shmd.size() - 20);
    EXPECT_TRUE(contains(shmd, cat({bytes({0, 0, 0, 13}), chars("layerSettingsVlLs"), bytes({0, 0, 0, 1}), chars("Objc"),
                                    bytes({0, 0, 0, 1, 0, 0, 0, 0, 0, 0}), chars("null"), bytes({0, 0, 0, 5})})));
    EXPECT_TRUE(contains(shmd, cat({bytes({0, 0, 0, 0}), chars("BlnM"), bytes({0, 0, 0, 11}), chars("passThrough")})));
    EXPECT_TRUE(contains(shmd, unit_item("Opct", "#Prc", 50.0)));
    // The fill opacity is expected as 100 here although the layer holds 0.2, while the layer
    // opacity of 0.5 is carried over as 50.
    EXPECT_TRUE(contains(shmd, cat({bytes({0, 0, 0, 11}), chars("fillOpacityUntF#Prc"), f64(100.0)})));
    EXPECT_FALSE(contains(shmd, chars("Lefx")));

    Layer styled;
    styled.effects = mesk::testing::every_effect_kind();
    const V with = build_shmd_content(styled);
    const V lfx2 = build_lfx2_content(styled);
    // The "Lefx" object repeats the lfx2 descriptor items (everything after its header).
    const std::size_t items_at = 8 + 6 + 8 + 4;
    // The 26 bytes skipped are the two version words (8), the class name of one unit (6), the
    // class id with its length (8) and the item count (4).
    EXPECT_TRUE(contains(with, V(lfx2.begin() + items_at, lfx2.end())));
    // The effects object is one more item beside the five of a layer without effects, so the count
    // must rise to 6.
    EXPECT_TRUE(contains(with, cat({chars("null"), bytes({0, 0, 0, 6})})));
}

// The ids of every pattern object ("Ptrn" of class "Ptrn") in the bytes.
std::vector<std::string> named_patterns(const V& b) {
    // Matches the key, tag and header of a pattern object as one run, so that patterns stored
    // elsewhere in a library are not taken for references.
    const V head = cat({chars("PtrnObjc"), bytes({0, 0, 0, 1, 0, 0, 0, 0, 0, 0}), chars("Ptrn")});
    const V idnt = chars("IdntTEXT");
    std::vector<std::string> out;
    for (auto it = b.begin(); (it = std::search(it, b.end(), head.begin(), head.end())) != b.end(); ++it) {
        auto at = std::search(it, b.end(), idnt.begin(), idnt.end());
        // The 12 bytes are the 8 of "IdntTEXT" and the 4 of the count, so the count can be read
        // without passing the end.
        if (at == b.end() || b.end() - at < 12) break;
        const auto p = static_cast<std::size_t>(at - b.begin()) + 8;
        const std::uint32_t units = std::uint32_t{b[p]} << 24 | std::uint32_t{b[p + 1]} << 16 |
                                    std::uint32_t{b[p + 2]} << 8 | b[p + 3];
        std::string id;
        // Takes the low byte of each two-byte unit: p + 4 is the high byte of the first unit and p
        // + 5 its low one. This suits ASCII ids; other characters would be mangled.
        for (std::uint32_t u = 0; u < units && p + 5 + 2 * u < b.size(); ++u) id += static_cast<char>(b[p + 5 + 2 * u]);
        out.push_back(id);
    }
    return out;
}

TEST(StyleLibrary, NamesOnlyPatternsItCarries) {
    // A reader refuses the whole library when one style names a pattern it
    // lacks; the bevel draws no texture and names none.
    Layer styled;
    styled.effects = mesk::testing::every_effect_kind();
    const std::vector<Pattern> patterns{{"pattern-id-1", "Dots", 1, 1, {1, 2, 3, 255}}};
    // The style refers to the layer by pointer, so the layer must stay alive until the library has
    // been built.
    const LibraryStyle style{"style-1", "Styled", &styled};
    const V library = build_style_library({&style, 1}, patterns);
    const auto named = named_patterns(library);
    EXPECT_EQ(named, std::vector<std::string>{"pattern-id-1"});
    for (const V& lfx2 : {build_lfx2_content(styled), build_shmd_content(styled)})
        EXPECT_EQ(named_patterns(lfx2), std::vector<std::string>{"pattern-id-1"});
    auto parsed = mesk::fx::parse_asl(library);
    ASSERT_TRUE(parsed) << parsed.error();
    ASSERT_EQ(parsed->size(), 1u);
    EXPECT_EQ(parsed->front().effects.size(), styled.effects.size());
}

TEST(StyleLibrary, DivideIsWrittenWithTheIdEachFormatsReadersKnow) {
    // PSD readers know "blendDivide", KRA readers "divide"; ours reads both.
    effect::ColorOverlay co{true, "divide", {255, 0, 128, 255}, 1.0f};
    effect::BevelEmboss be{};
    be.enabled = true;
    // Just the shadow mode is set to divide, so together with the overlay each file must hold the
    // value exactly twice.
    be.shadow_blend = "divide";
    Layer layer;
    layer.effects = {co, be};
    const LibraryStyle style{"style-1", "Divided", &layer};
    const V library = build_style_library({&style, 1}, {});
    const V lfx2 = build_lfx2_content(layer);
    // The length in front keeps the two needles apart: 6 for "divide" and 11 for "blendDivide", so
    // neither can match inside the other.
    const V kra_value = cat({chars("BlnM"), bytes({0, 0, 0, 6}), chars("divide")});
    const V psd_value = cat({chars("BlnM"), bytes({0, 0, 0, 11}), chars("blendDivide")});
    EXPECT_EQ(count_of(library, kra_value), 2u);
    EXPECT_FALSE(contains(library, psd_value));
    EXPECT_EQ(count_of(lfx2, psd_value), 2u);
    EXPECT_FALSE(contains(lfx2, kra_value));
    const auto divide = static_cast<std::uint32_t>(blend::BlendMode::Divide);
    auto from_kra = mesk::fx::parse_asl(library);
    ASSERT_TRUE(from_kra) << from_kra.error();
    ASSERT_EQ(from_kra->size(), 1u);
    auto from_psd = mesk::fx::parse_lfx2(lfx2);
    ASSERT_TRUE(from_psd) << from_psd.error();
    // Both readers yield the same kind of effect list, so one set of checks proves that the two
    // spellings lead to the same mode.
    for (const auto* effects : {&from_kra->front().effects, &*from_psd}) {
        ASSERT_EQ(effects->size(), 2u);
        EXPECT_EQ(std::get<protocol::fx::ColorOverlay>((*effects)[0]).blend_mode, divide);
        EXPECT_EQ(std::get<protocol::fx::BevelEmboss>((*effects)[1]).shadow_blend, divide);
    }
}

}  // namespace
}  // namespace mesk::fx
