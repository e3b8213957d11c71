/*
 * Checks the translation between adjustment layers and Krita filter configurations in both
 * directions. Adjustments are written with write_filter_config() and read back with
 * parse_filter_config(), and hand-made documents probe what the parser accepts and the exact error
 * it gives. The curve, transfer, per-channel and gradient formats each have a test of their own.
 * Small helpers build the tables and documents, so a case shows just the part that matters.
 */
#include "mesk/composite/adjustment.hpp"
#include "mesk/kra/adjustments.hpp"
#include "mesk/protocol/layer.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::kra;
using namespace mesk::kra::kra_adjustments;
using namespace mesk::protocol::adjustment;
using mesk::protocol::Adjustment;
using mesk::protocol::Layer;
using Lut = std::vector<std::uint8_t>;

namespace {

// Tabulates f over 0..255. Results are narrowed to a byte, so f has to stay within that range
// itself, as the % 256 in one of the cases does.
Lut ramp(int (*f)(int)) {
    Lut t(256);
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(f(i));
    return t;
}

Layer with(Adjustment a) {
    Layer l;
    l.adjustment = std::move(a);
    return l;
}

// The writer's result has two layers: the outer one holds an error, the inner one is empty for a
// layer without an adjustment. with() always sets one, so the inner layer is used without a check.
std::expected<Adjustment, std::string> round_trip(const Adjustment& a) {
    auto cfg = write_filter_config(with(a));
    if (!cfg) return std::unexpected(cfg.error());
    return parse_filter_config((*cfg)->filter_name, (*cfg)->xml);
}

// Puts params in as they stand, without escaping, which lets cases pass in broken markup on
// purpose.
std::string doc(std::string_view version, std::string_view params) {
    return "<!DOCTYPE params><params version=\"" + std::string(version) + "\">" + std::string(params) + "</params>";
}

}  // namespace

TEST(KraAdjustments, EveryKindReadsBackEqual) {
    // Hue -180 and saturation 100 sit on the limits the writer accepts. The fractional 12.5 has to
    // survive being written as text, since the comparison below is for equality, not closeness.
    const Adjustment cases[] = {
        Curves{ramp([](int i) { return 255 - i; }), ramp([](int i) { return i / 2; }), ramp([](int i) { return i; })},
        GradientMap{ramp([](int i) { return i; }), ramp([](int i) { return 255 - i; }), ramp([](int i) { return (i * 7) % 256; })},
        HueSaturation{-180, 100, -5},
        BrightnessContrast{12.5f, -40.0f},
        BrightnessContrast{-0.0f, 75.0f},
    };
    for (const auto& a : cases) {
        auto back = round_trip(a);
        // Stops at the first failure, because the next line dereferences the result.
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, a);
    }
}

TEST(KraAdjustments, WrittenDocuments) {
    auto hsv = write_filter_config(with(HueSaturation{30, -20, 5}));
    EXPECT_EQ((*hsv)->xml,
              "<!DOCTYPE params><params version=\"0\"><param name=\"h\">30</param><param name=\"s\">-20</param>"
              "<param name=\"v\">5</param><param name=\"type\">1</param><param name=\"colorize\">false</param>"
              "<param name=\"compatibilityMode\">false</param></params>");
    EXPECT_EQ((*hsv)->filter_name, "hsvadjustment");
    // A layer with no adjustment is not an error: the call succeeds and holds an empty
    // configuration.
    EXPECT_FALSE(*write_filter_config(Layer{}));

    const std::string id = write_curve_points(ramp([](int i) { return i; }));
    // Each of the 256 points takes 24 characters: two numbers of 11, a comma and a semicolon. The
    // second point is 1/255, which rounds to 0.003921569 at nine decimals.
    EXPECT_EQ(id.size(), 6144u);
    EXPECT_TRUE(id.starts_with("0.000000000,0.000000000;0.003921569,0.003921569;"));
    EXPECT_TRUE(id.ends_with("1.000000000,1.000000000;"));

    // With both values at zero the curve is the identity, yet it is written in full, next to the
    // editor's own values.
    auto bc = write_filter_config(with(BrightnessContrast{0.0f, 0.0f}));
    EXPECT_TRUE((*bc)->xml.starts_with("<!DOCTYPE params><params version=\"1\"><param name=\"nTransfers\">1</param>"
                                       "<param name=\"curve0\">0.000000000,0.000000000;0.003921569,0.003921569;"))
        << (*bc)->xml;
    EXPECT_NE((*bc)->xml.find(";1.000000000,1.000000000;</param>"), std::string::npos);
    EXPECT_NE((*bc)->xml.find("<param name=\"meskBrightness\">0</param>"), std::string::npos);

    // Ordinary values are escaped, while gradientXML goes into a CDATA section with a type
    // attribute, so its markup stays as it was given.
    EXPECT_EQ(write_params_xml(3, {{"a<b", "a<b & 'c'"}, {"gradientXML", "<x/>&"}}),
              "<!DOCTYPE params><params version=\"3\"><param name=\"a<b\">a&lt;b &amp; &apos;c&apos;</param>"
              "<param type=\"string\" name=\"gradientXML\"><![CDATA[<x/>&]]></param></params>");
}

TEST(KraAdjustments, WriterRefusals) {
    // One entry short in green only; the message still lists the lengths of all three tables.
    Curves short_g{ramp([](int i) { return i; }), Lut(255), ramp([](int i) { return i; })};
    EXPECT_EQ(write_filter_config(with(short_g)).error(),
              "KRA Curves requires exactly 256 entries in every LUT (got 256, 255, 256)");
    // One step past the hue limit of 180.
    EXPECT_EQ(write_filter_config(with(HueSaturation{181, 0, 0})).error(),
              "KRA Hue/Saturation values must be hue -180..=180 and saturation/lightness -100..=100");
    EXPECT_EQ(write_filter_config(with(BrightnessContrast{NAN, 0})).error(),
              "KRA Brightness/Contrast values must be finite");
}

TEST(KraAdjustments, BrightnessContrastTable) {
    // Brightness counts in levels: 20 lifts 100 to 120, and from 235 upwards the result is held at
    // 255.
    auto t = brightness_contrast_table(20.0f, 0.0f);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], std::min(i + 20, 255)) << i;
    // Contrast -100 flattens the whole range to the middle level, 128.
    auto flat = brightness_contrast_table(0.0f, -100.0f);
    for (auto v : flat) EXPECT_EQ(v, 128);
}

TEST(KraAdjustments, ParameterDocumentRules) {
    struct Case { const char* filter; std::string xml; std::string error; };
    // The order of checks shows in the first two cases: broken XML is reported even for an unknown
    // filter name. A self-closed params element does not deliver its version, so it counts as 0.
    // The CDATA value " 5" fails as an integer because CDATA is not trimmed, "TRUE" is accepted as
    // a boolean, and one editor value without the other makes the parser ask for 'transfer'.
    const Case cases[] = {
        {"nosuch", "<params><param name=\"a\"></params>", "Malformed KRA filter configuration: "},
        {"nosuch", doc("1", ""), "Unsupported KRA adjustment filter 'nosuch'"},
        {"perchannel", "<params version=\"1\"/>",
         "Unsupported KRA perchannel filter configuration version 0 (expected 1)"},
        {"invert", "<params version=\"1\"></params>",
         "Unsupported KRA invert filter configuration version 1 (expected 0)"},
        {"hsvadjustment", doc("0", "<param name=\"h\"><param name=\"s\">"), "Malformed nested KRA filter parameter"},
        {"hsvadjustment", doc("0", "<param>1</param>"), "KRA filter parameter is missing its name"},
        {"hsvadjustment", "<param name=\"h\">1", "Unclosed KRA filter parameter"},
        {"hsvadjustment", "<params version=\"x\"></params>", "Invalid KRA filter configuration version"},
        {"hsvadjustment",
         doc("0", "<param name=\"h\">181</param><param name=\"s\">0</param><param name=\"v\">0</param>"),
         "KRA HSL adjustment values are outside supported ranges"},
        {"hsvadjustment",
         doc("0", "<param name=\"h\"><![CDATA[ 5]]></param><param name=\"s\">0</param><param name=\"v\">0</param>"),
         "Invalid KRA integer parameter 'h'"},
        {"hsvadjustment", doc("0", "<param name=\"colorize\">TRUE</param>"),
         "Only non-colorized Krita HSL adjustment mode is supported"},
        {"hsvadjustment", doc("0", "<param name=\"colorize\">yes</param>"), "Invalid KRA boolean value 'yes'"},
        {"brightnesscontrast", doc("1", "<param name=\"meskBrightness\">1</param>"),
         "KRA filter configuration is missing 'transfer'"},
        {"brightnesscontrast",
         doc("1", "<param name=\"meskBrightness\">x</param><param name=\"meskContrast\">1</param>"),
         "Invalid KRA float parameter 'meskBrightness'"},
        {"brightnesscontrast",
         doc("1", "<param name=\"meskBrightness\">1</param><param name=\"meskContrast\">inf</param>"),
         "KRA float parameter 'meskContrast' is not finite"},
    };
    for (const auto& c : cases) {
        auto r = parse_filter_config(c.filter, c.xml);
        ASSERT_FALSE(r) << c.xml;
        // Compares only the beginning, since the malformed-document message goes on with details
        // from the XML reader.
        EXPECT_TRUE(r.error().starts_with(c.error)) << r.error() << " / " << c.xml;
    }
    // Later values win, text is trimmed and decoded, pieces join, other markup is ignored.
    auto ok = parse_filter_config("hsvadjustment",
                                  "<?xml version=\"1.0\"?><!-- c --><param name=\"h\">1</param><param name=\"h\"> +5 </param>"
                                  "<param name=\"s\">1<b>2</b>3</param><param name=\"v\">&#45;1</param><param name=\"x\"/>");
    ASSERT_FALSE(ok);  // s = 123 is out of range, which shows the pieces were joined
    EXPECT_EQ(ok.error(), "KRA HSL adjustment values are outside supported ranges");
    auto ok2 = parse_filter_config("hsvadjustment",
                                   "<param name=\"h\">1</param><param name=\"h\"> +5 </param>"
                                   "<param name=\"s\">1<b>2</b></param><param name=\"v\">&#45;1</param>");
    ASSERT_TRUE(ok2) << ok2.error();
    // The later h wins and " +5 " is trimmed, giving 5; the pieces "1" and "2" around the inner
    // tag join to 12; the reference for '-' followed by 1 gives -1.
    EXPECT_EQ(*ok2, Adjustment(HueSaturation{5, 12, -1}));
}

TEST(KraAdjustments, TransferPath) {
    // Writes a table as 16-bit samples. Multiplying by 257 maps 0..255 exactly onto 0..65535: 128
    // becomes 32896 and 255 becomes 65535. Each sample is followed by a comma, so the parser has
    // to accept one at the end.
    auto transfer_of = [](const std::array<std::uint8_t, 256>& t, std::string extra = "") {
        std::string s;
        for (int i = 0; i < 256; ++i) s += std::to_string(t[i] * 257) + ",";
        return doc("1", "<param name=\"transfer\">" + s + extra + "</param>");
    };
    std::array<std::uint8_t, 256> id{};
    for (int i = 0; i < 256; ++i) id[i] = static_cast<std::uint8_t>(i);
    auto r = parse_filter_config("brightnesscontrast", transfer_of(id));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(std::get<BrightnessContrast>(*r).brightness, 0.0f);
    EXPECT_EQ(std::get<BrightnessContrast>(*r).contrast, 0.0f);
    auto plus20 = parse_filter_config("brightnesscontrast", transfer_of(brightness_contrast_table(20, 0)));
    ASSERT_TRUE(plus20) << plus20.error();
    // Compares the tables rather than the recovered numbers, so slightly different values pass as
    // long as they draw the same result.
    EXPECT_EQ(brightness_contrast_table(std::get<BrightnessContrast>(*plus20).brightness,
                                        std::get<BrightnessContrast>(*plus20).contrast),
              brightness_contrast_table(20, 0));
    std::array<std::uint8_t, 256> grey{};
    // With the same output for each input there is no slope left from which to work out brightness
    // and contrast.
    grey.fill(128);
    EXPECT_EQ(parse_filter_config("brightnesscontrast", transfer_of(grey)).error(),
              "KRA Brightness/Contrast transfer is not invertible");
    std::array<std::uint8_t, 256> clipped{};
    // The samples jump straight from 0 to 255, leaving none in between to measure the slope by.
    for (int i = 0; i < 256; ++i) clipped[i] = i < 128 ? 0 : 255;
    EXPECT_EQ(parse_filter_config("brightnesscontrast", transfer_of(clipped)).error(),
              "KRA Brightness/Contrast transfer is too clipped to recover losslessly");
    // Empty fields are skipped and not counted, so this list holds two samples.
    EXPECT_EQ(parse_filter_config("brightnesscontrast", doc("1", "<param name=\"transfer\">1,,2,</param>")).error(),
              "KRA Brightness/Contrast transfer requires 256 samples, got 2");
    // The bad sample is reported although the list is also far too short, so parsing comes before
    // counting.
    EXPECT_EQ(parse_filter_config("brightnesscontrast", doc("1", "<param name=\"transfer\">1,x</param>")).error(),
              "Malformed KRA Brightness/Contrast transfer");
    std::array<std::uint8_t, 256> wavy = id;
    // The identity except for one sample, 100 lowered to 10. A single outlier is enough to be
    // refused rather than approximated.
    wavy[100] = 10;
    EXPECT_EQ(parse_filter_config("brightnesscontrast", transfer_of(wavy)).error(),
              "KRA Brightness/Contrast transfer is an arbitrary curve and cannot be represented by MESK scalars");
}

// Krita reads one curve ("curve0") and applies it to each pixel's lightness.
// Over greys it draws what the editor draws, within a level; Krita's own
// documents (the curve alone) read as that table on every channel, and the
// editor's values ride along in ours.
TEST(KraAdjustments, BrightnessContrastIsTheCurveKritaReads) {
    // Returns the largest difference at any of the 256 levels, which the loop below holds to at
    // most 1.
    const auto within = [](const std::vector<std::uint8_t>& got, const std::array<std::uint8_t, 256>& want) {
        int worst = 0;
        for (int v = 0; v < 256; ++v) worst = std::max(worst, std::abs(int(got[v]) - int(want[v])));
        return worst;
    };
    for (const auto& [b, c] : {std::pair{75.0f, 0.0f}, {-60.0f, 0.0f}, {20.0f, 80.0f}, {0.0f, -100.0f}, {100.0f, 100.0f}}) {
        SCOPED_TRACE(testing::Message() << "brightness " << b << ", contrast " << c);
        auto cfg = write_filter_config(with(BrightnessContrast{b, c}));
        ASSERT_TRUE(cfg && *cfg);
        const std::string& xml = (*cfg)->xml;
        EXPECT_NE(xml.find("<param name=\"nTransfers\">1</param>"), std::string::npos);
        EXPECT_EQ(xml.find("name=\"transfer\""), std::string::npos);
        // Without our own values, as Krita sees it.
        const auto curve_at = xml.find("<param name=\"curve0\">");
        ASSERT_NE(curve_at, std::string::npos);
        // The 8 is the length of the closing param tag, so the piece cut out is a complete
        // element.
        const auto curve_end = xml.find("</param>", curve_at) + 8;
        const std::string krita = doc("1", "<param name=\"nTransfers\">1</param>" + xml.substr(curve_at, curve_end - curve_at));
        auto seen = parse_filter_config("brightnesscontrast", krita);
        ASSERT_TRUE(seen) << seen.error();
        // Without the editor's values the same filter reads as Curves, not as BrightnessContrast;
        // std::get throws if the parser picks another kind.
        const auto& table = std::get<Curves>(*seen);
        EXPECT_EQ(table.lut_r, table.lut_g);
        EXPECT_EQ(table.lut_r, table.lut_b);
        EXPECT_LE(within(table.lut_r, mesk::composite::brightness_contrast_table(b, c)), 1);
        // The full document still carries the editor's values, and those take precedence over the
        // curve and come back exactly.
        EXPECT_EQ(*parse_filter_config("brightnesscontrast", xml), (Adjustment{BrightnessContrast{b, c}}));
    }
    // Krita's neutral curve changes nothing.
    auto neutral = parse_filter_config("brightnesscontrast", doc("1", "<param name=\"curve0\">0,0;1,1;</param>"));
    ASSERT_TRUE(neutral) << neutral.error();
    EXPECT_EQ(std::get<Curves>(*neutral).lut_g, ramp([](int i) { return i; }));
    // A single point does not make a curve.
    EXPECT_FALSE(parse_filter_config("brightnesscontrast", doc("1", "<param name=\"curve0\">0,0</param>")));
}

TEST(KraAdjustments, CurvePointsAndTables) {
    // Dereferences the parse result unchecked, so it suits only texts known to be valid; the
    // refusals below call parse_curve_points() directly.
    auto table = [](std::string_view text) { return curve_table(*parse_curve_points(text)); };
    // Spaces around the numbers and a semicolon after the last point are accepted.
    auto line = table(" 0 , 0 ; 1,1 ;");
    for (int i = 0; i < 256; ++i) EXPECT_EQ(line[i], i);
    auto inv = table("0,1;1,0");
    for (int i = 0; i < 256; ++i) EXPECT_EQ(inv[i], 255 - i);
    // The points lie at 63.75 and 191.25 on the 0..255 scale, so 63 and 192 fall outside them and
    // take the end values. For 128: (128/255 - 0.25) / 0.5 is about 0.50392, and times 255 that
    // gives 128.5.
    auto mid = table("0.25,0;0.75,1");
    EXPECT_EQ(mid[63], 0);
    EXPECT_EQ(mid[192], 255);
    EXPECT_EQ(mid[128], 129);  // 128.5 rounds away from zero
    struct Bad { const char* text; const char* error; };
    // Points need strictly rising inputs, so equal ones fail like reversed ones. A second comma in
    // a point is reported as a bounds error, not as a malformed point, and "inf" parses as a
    // number before the bounds check refuses it.
    const Bad bad[] = {
        {"0,0", "KRA curve requires at least two strictly ordered points"},
        {"0.5,0;0.5,1", "KRA curve requires at least two strictly ordered points"},
        {"1,0;0,1", "KRA curve requires at least two strictly ordered points"},
        {"0.5;1,1", "Malformed KRA curve point"},
        {"x;1,1", "Malformed KRA curve input"},
        {"0,y;1,1", "Malformed KRA curve output"},
        {"0,0,0;1,1", "KRA curve point is outside normalized finite bounds"},
        {"0,0,;1,1", "KRA curve point is outside normalized finite bounds"},
        {"1.5,0;1,1", "KRA curve point is outside normalized finite bounds"},
        {"inf,0;1,1", "KRA curve point is outside normalized finite bounds"},
    };
    for (const auto& b : bad) EXPECT_EQ(parse_curve_points(b.text).error(), b.error) << b.text;
}

TEST(KraAdjustments, PerchannelLayouts) {
    const std::string id = "0,0;1,1;";
    const std::string invert = "0,1;1,0;";
    // The count n is passed as text apart from the curves, so a case can claim more curves than it
    // supplies or give a count that is not valid.
    auto perchannel = [](std::vector<std::string> curves, std::string n) {
        std::string p = "<param name=\"nTransfers\">" + n + "</param>";
        for (std::size_t k = 0; k < curves.size(); ++k)
            p += "<param name=\"curve" + std::to_string(k) + "\">" + curves[k] + "</param>";
        return parse_filter_config("perchannel", doc("1", p));
    };
    auto six = perchannel({invert, id, id, id, id, id}, "6");
    ASSERT_TRUE(six) << six.error();
    // curve0 drives red: inverted, it sends 0 to 255.
    EXPECT_EQ(std::get<Curves>(*six).lut_r[0], 255);
    // One curve for every colour channel: how Krita saves a Brightness/Contrast
    // layer again.
    auto one = perchannel({invert}, "1");
    ASSERT_TRUE(one) << one.error();
    const auto& c = std::get<Curves>(*one);
    for (const auto* lut : {&c.lut_r, &c.lut_g, &c.lut_b}) {
        ASSERT_EQ(lut->size(), 256u);
        EXPECT_EQ(lut->front(), 255);
        EXPECT_EQ(lut->back(), 0);
    }
    // Curves after the first three may be present but must be neutral; the six-curve case above
    // passes because its extra ones are. The "+8" shows that a plus sign is accepted in the count.
    EXPECT_EQ(perchannel({id, id, id, id, id, invert, id, id}, "+8").error(),
              "Unsupported KRA perchannel edit in alpha/HSL virtual channel 5");
    EXPECT_EQ(perchannel({id, id, id, invert}, "4").error(),
              "Unsupported KRA perchannel edit in alpha/HSL virtual channel 3");
    EXPECT_EQ(perchannel({id, id, id, id, id}, "5").error(), "Unsupported KRA perchannel layout with 5 transfers");
    // Twelve is a known layout, unlike five, so the complaint is about the first curve not
    // supplied.
    EXPECT_EQ(perchannel({id, id, id, id, id, id, id, id}, "12").error(),
              "KRA filter configuration is missing 'curve8'");
    EXPECT_EQ(perchannel({id}, "-1").error(), "Invalid KRA perchannel nTransfers");
}

TEST(KraAdjustments, GradientMaps) {
    // The gradient is itself XML; inside CDATA it needs no escaping and reaches the parser
    // unchanged.
    auto gm = [](std::string gradient, std::string extra = "") {
        return parse_filter_config("gradientmap",
                                   doc("2", "<param type=\"string\" name=\"gradientXML\"><![CDATA[" + gradient +
                                                "]]></param>" + extra));
    };
    auto stop = [](const char* off, const char* r, const char* g, const char* b, std::string attrs = "") {
        return std::string("<stop offset=\"") + off + "\"" + attrs + "><RGB r=\"" + r + "\" g=\"" + g + "\" b=\"" + b +
               "\"/></stop>";
    };
    auto bw = gm("<gradient>" + stop("0", "0", "0", "0") + stop("1", "1", "1", "1") + "</gradient>");
    ASSERT_TRUE(bw) << bw.error();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(std::get<GradientMap>(*bw).lut_g[i], i);
    // Works without the enclosing gradient element. The stops lie at 63.75 and 191.25, so entry 63
    // comes before the first and is pure red, and entry 192 comes after the last and is pure blue.
    auto rb = gm(stop("0.25", "1", "0", "0") + stop("0.75", "0", "0", "1"));
    ASSERT_TRUE(rb);
    EXPECT_EQ(std::get<GradientMap>(*rb).lut_r[63], 255);
    EXPECT_EQ(std::get<GradientMap>(*rb).lut_b[192], 255);
    struct Bad { std::string gradient; std::string extra; const char* error; };
    // An alpha attribute is refused even at 1.0. An RGB element with a separate end tag adds no
    // stop, unlike the self-closed form, which is why two of them still count as too few. A lone
    // stop at 1.5 reports its range, not the missing second stop, so values are checked before the
    // count.
    const Bad bad[] = {
        {stop("0", "0", "0", "0", " alpha=\"1.0\"") + stop("1", "1", "1", "1"), "", "KRA Gradient Map alpha or variable stops are unsupported"},
        {stop("0", "0", "0", "0", " stoptype=\"1\"") + stop("1", "1", "1", "1"), "", "KRA Gradient Map alpha or variable stops are unsupported"},
        {"<RGB r=\"0\" g=\"0\" b=\"0\"/>", "", "KRA Gradient Map RGB color has no stop"},
        {stop("0", "0", "0", "0"), "", "KRA Gradient Map requires at least two ordered RGB stops"},
        {stop("0.5", "0", "0", "0") + stop("0.5", "1", "1", "1"), "", "KRA Gradient Map requires at least two ordered RGB stops"},
        {"<stop offset=\"0\"><RGB r=\"0\" g=\"0\" b=\"0\"></RGB></stop><stop offset=\"1\"><RGB r=\"1\" g=\"1\" b=\"1\"></RGB></stop>", "",
         "KRA Gradient Map requires at least two ordered RGB stops"},
        {stop("1.5", "0", "0", "0"), "", "KRA gradient offset is outside 0..=1"},
        {stop("0", "-0.1", "0", "0"), "", "KRA red is outside 0..=1"},
        {stop("x", "0", "0", "0"), "", "Invalid KRA gradient offset"},
        {stop("0", "0", "0", "0") + stop("1", "1", "1", "1"), "<param name=\"colorMode\">1</param>",
         "Only Krita Gradient Map blend color mode is supported"},
        {"<stop offset=\"0\"><RGB r=\"0\" g=\"0\"/></stop>", "", "KRA filter configuration is missing 'b'"},
    };
    for (const auto& b : bad) EXPECT_EQ(gm(b.gradient, b.extra).error(), b.error) << b.gradient;
}
