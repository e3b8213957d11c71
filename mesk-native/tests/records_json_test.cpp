/*
 * Pins how layer records are read from and written to JSON, down to the wording of the errors. The
 * read tests push short texts through one helper that reads a value, requires the text to end
 * there, and answers with "ok" or the error message; tables pair a text with the answer it must
 * give. Where the position matters it is compared too, elsewhere it is cut off first. The write
 * tests pin a few exact texts and otherwise send records through the writer and back through the
 * same read helpers, so a member lost or altered on either side shows up as an unequal record.
 */
#include "mesk/native/records_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace json = mesk::json;
namespace native = mesk::native;
namespace p = mesk::protocol;

namespace {

// The form shared by the readers under test: fill the reference and return a status. The wrappers
// below name T themselves and differ in the reader they hand to run.
template <class T>
using ReadFn = json::Status (*)(json::Reader&, T&);

// Reads `text` whole with `fn`; "ok" or the error text with its position.
template <class T>
std::string run(ReadFn<T> fn, std::string_view text, T* out = nullptr) {
    json::Reader r(text);
    // A fresh value per call, so a member absent from the text shows its default and not what an
    // earlier read left in the caller's variable.
    T v{};
    auto s = fn(r, v);
    // The end of the text is checked only after a successful read, so the reader's own error wins
    // when both would fail.
    if (s) s = r.finish();
    if (!s) return json::error_message(r.fix(s.error()));
    // Written on success only; after a failed read the caller's value is what it was before.
    if (out) *out = std::move(v);
    return "ok";
}

std::string styles(std::string_view t, std::vector<p::LayerStyle>* out = nullptr) {
    return run<std::vector<p::LayerStyle>>(&native::native_json_read_style_list, t, out);
}
std::string effects(std::string_view t, std::vector<p::LayerEffect>* out = nullptr) {
    return run<std::vector<p::LayerEffect>>(&native::native_json_read_effect_list, t, out);
}
std::string shapes(std::string_view t, std::vector<p::VectorShape>* out = nullptr) {
    return run<std::vector<p::VectorShape>>(&native::native_json_read_shape_list, t, out);
}
std::string data(std::string_view t, p::LayerData* out = nullptr) {
    return run<p::LayerData>(&native::native_json_read_layer_data_body, t, out);
}
// The text null succeeds and leaves the optional empty, so "ok" alone does not show that an
// adjustment was read.
std::string adjustment(std::string_view t, std::optional<p::Adjustment>* out = nullptr) {
    return run<std::optional<p::Adjustment>>(&native::native_json_read_optional_adjustment, t, out);
}

// Strips the position suffix, for tables that only check messages.
std::string message(std::string s) {
    // Searched from the end because a message can quote input, which may hold the same words. An
    // answer without a position, such as "ok", passes through unchanged.
    auto at = s.rfind(" at line ");
    return at == std::string::npos ? s : s.substr(0, at);
}

// A body of `n` elements taken from a full array body.
std::string first_n(const std::vector<std::string>& items, std::size_t n) {
    // The items are JSON text already, so strings bring their own quotes: n = 0 gives [] and n = 2
    // of "n", 0, 1 gives ["n",0]. The caller keeps n within items.size().
    std::string s = "[";
    for (std::size_t i = 0; i < n; ++i) s += (i ? "," : "") + items[i];
    return s + "]";
}

// The variant list as the unknown-variant error spells it. Messages are compared whole, so adding
// or reordering a style means changing this text as well.
const std::string kAllKinds =
    "one of `DropShadow`, `InnerShadow`, `OuterGlow`, `InnerGlow`, `BevelEmboss`, `Satin`, `ColorOverlay`, "
    "`GradientOverlay`, `PatternOverlay`, `Stroke`";
// The same for the seventeen shape kinds. EveryKindReadsBackEqual builds at least one record of
// each, so a new kind belongs there too.
const std::string kAllShapes =
    "one of `Line`, `Rect`, `Circle`, `Arrow`, `Star`, `Polygon`, `Rhombus`, `Cylinder`, `Heart`, `Bubble`, `Gear`, "
    "`Cross`, `Crescent`, `Bolt`, `Arrow4`, `SvgShape`, `FreePath`";

}  // namespace

// A record in a list is an object with exactly one key, the variant name, whose value is an object
// or an array of members. A known name as a bare string is refused for want of a body, an unknown
// one for its name. A second key fails at the comma that follows the first body, column 45 in the
// ColorOverlay case, so Satin is not reached.
TEST(TaggedRecords, EnvelopeErrors) {
    // The only table here that compares positions throughout. Columns count from 1 and mark where
    // reading stopped: in ["DropShadow"] the closing quote is character 13, and in
    // [{"DropShadow":null}] the word null ends at 19. The {} given in place of a list reports
    // column 0, since its brace is refused before being taken. Text that breaks off reports its
    // last character, such as the colon at 15.
    const std::pair<std::string, std::string> cases[] = {
        {R"(["DropShadow"])", "invalid type: unit variant, expected struct variant at line 1 column 13"},
        {R"(["Glow"])", "unknown variant `Glow`, expected " + kAllKinds + " at line 1 column 7"},
        {R"([{"dropShadow":{}}])", "unknown variant `dropShadow`, expected " + kAllKinds + " at line 1 column 14"},
        {R"([{}])", "expected value at line 1 column 3"},
        {R"([{"DropShadow"}])", "expected `:` at line 1 column 15"},
        {R"([{"DropShadow":null}])", "invalid type: null, expected struct variant LayerStyle::DropShadow at line 1 column 19"},
        {R"([{"DropShadow":5}])", "invalid type: integer `5`, expected struct variant LayerStyle::DropShadow at line 1 column 16"},
        {R"([{"DropShadow":,}])", "expected value at line 1 column 16"},
        {R"([{3:{}}])", "key must be a string at line 1 column 3"},
        {R"([1])", "expected value at line 1 column 2"},
        {R"(null)", "invalid type: null, expected a sequence at line 1 column 4"},
        {R"({})", "invalid type: map, expected a sequence at line 1 column 0"},
        {R"([{"ColorOverlay":[true,1,[0,0,0,0],"normal"],"Satin":{}}])", "expected value at line 1 column 45"},
        {R"([{"ColorOverlay":[true,1,[0,0,0,0],"normal"]},])", "trailing comma at line 1 column 47"},
        {R"([{"ColorOverlay":[true,1,[0,0,0,0],"normal"])", "EOF while parsing an object at line 1 column 44"},
        {R"([{"DropShadow":)", "EOF while parsing a value at line 1 column 15"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(styles(text), expected) << text;
}

TEST(TaggedRecords, ObjectAndArrayBodiesAgreeAndUnknownKeysAreSkipped) {
    std::vector<p::LayerStyle> a, b;
    // The object names its members in reverse of the array order used below, so equal records show
    // that object members are bound by name. The noise key is not a member of this style, and its
    // nested value has to be stepped over whole.
    ASSERT_EQ(styles(R"([{"DropShadow":{"blend_mode":"multiply","color":[1,2,3,4],"size":5,"spread":4,)"
                     R"("distance":3,"angle":2,"opacity":75,"enabled":true,"noise":[[[{"deep":[1,2,{}]}]]]}}])",
                     &a),
              "ok");
    // Array members go by position: enabled, opacity, angle, distance, spread, size, color,
    // blend_mode. The values 75, 2, 3, 4, 5 therefore match the named ones above.
    ASSERT_EQ(styles(R"([{"DropShadow":[true,75,2,3,4,5,[1,2,3,4],"multiply"]}])", &b), "ok");
    ASSERT_EQ(a, b);
    const auto& d = std::get<p::style::DropShadow>(a[0]);
    EXPECT_EQ(d.opacity, 75.0f);
    EXPECT_EQ(d.color, (p::Color{1, 2, 3, 4}));
    // Escaped keys match the key they decode to; a deeply nested unknown
    // value takes nothing from the nesting budget.
    const std::string deep = std::string(500, '[') + std::string(500, ']');
    EXPECT_EQ(styles(R"([{"ColorOverlay":{"en\u0061bled":false,"x":)" + deep +
                     R"(,"opacity":1,"color":[0,0,0,0],"blend_mode":""}}])"),
              "ok");
}

// Missing members are reported one at a time in declared order: a ColorOverlay without enabled and
// opacity names only enabled. Array bodies here must run to the last member, so six Satin elements
// give "invalid length 6" against 7, while a ninth DropShadow element is left over and gives
// "trailing characters".
TEST(LayerStyles, MemberRules) {
    // A key that belongs to some other record counts as unknown. An InnerGlow style has spread and
    // no choke, so the choke given does not help and spread is missing; a Satin style has no
    // blend_mode, so that one is skipped. A known key given twice fails as soon as it recurs,
    // equal value or not, before missing members are looked for. Number forms are kept apart:
    // 255.0 is not accepted as a u8, and a u32 takes 4294967295 but not one more.
    const std::pair<std::string, std::string> cases[] = {
        {R"([{"ColorOverlay":{"enabled":true,"opacity":1,"color":[0,0,0,0]}}])", "missing field `blend_mode`"},
        {R"([{"ColorOverlay":{"color":[0,0,0,0],"blend_mode":""}}])", "missing field `enabled`"},
        {R"([{"Satin":[true,1,2,3,4,[0,0,0,0]]}])", "invalid length 6, expected struct variant LayerStyle::Satin with 7 elements"},
        {R"([{"OuterGlow":[]}])", "invalid length 0, expected struct variant LayerStyle::OuterGlow with 6 elements"},
        {R"([{"DropShadow":[true,1,2,3,4,5,[0,0,0,0],"n",9]}])", "trailing characters"},
        {R"([{"InnerGlow":{"enabled":true,"opacity":1,"choke":2,"size":3,"color":[0,0,0,0],"blend_mode":"",)"
         R"("source":0,"noise":0,"contour":null}}])",
         "missing field `spread`"},
        {R"([{"InnerShadow":{"blend_mode":"a","blend_mode":"a"}}])", "duplicate field `blend_mode`"},
        {R"([{"ColorOverlay":{"enabled":true,"opacity":"1","color":[0,0,0,0],"blend_mode":""}}])",
         "invalid type: string \"1\", expected f32"},
        {R"([{"ColorOverlay":{"enabled":true,"opacity":null,"color":[0,0,0,0],"blend_mode":""}}])",
         "invalid type: null, expected f32"},
        {R"([{"ColorOverlay":{"enabled":true,"opacity":1,"color":[0,0,0],"blend_mode":""}}])",
         "invalid length 3, expected an array of length 4"},
        {R"([{"ColorOverlay":{"enabled":true,"opacity":1,"color":[0,0,0,256],"blend_mode":""}}])",
         "invalid value: integer `256`, expected u8"},
        {R"([{"ColorOverlay":{"enabled":true,"opacity":1,"color":[0,0,0,-1],"blend_mode":""}}])",
         "invalid value: integer `-1`, expected u8"},
        {R"([{"ColorOverlay":{"enabled":true,"opacity":1,"color":[0,0,0,255.0],"blend_mode":""}}])",
         "invalid type: floating point `255.0`, expected u8"},
        {R"([{"ColorOverlay":{"enabled":1,"opacity":1,"color":[0,0,0,0],"blend_mode":""}}])",
         "invalid type: integer `1`, expected a boolean"},
        {R"([{"Satin":{"enabled":true,"opacity":1,"angle":2,"distance":3,"size":4,"color":[0,0,0,0],)"
         R"("blend_mode":"skipped","invert":false}}])",
         "ok"},
        {R"([{"BevelEmboss":{"enabled":true}}])", "missing field `depth`"},
        {R"([{"BevelEmboss":[true,1,2,3,4,5,6,"a","b","c",7,"d",[0,0,0,0],"e",[0,0,0,0]]}])",
         "invalid length 15, expected struct variant LayerStyle::BevelEmboss with 16 elements"},
        {R"([{"Stroke":[true,1,"anything",1,[0,0,0,0]]}])", "invalid length 5, expected struct variant LayerStyle::Stroke with 6 elements"},
        {R"([{"GradientOverlay":[true,1,"",0,1,1.5]}])", "invalid type: floating point `1.5`, expected u32"},
        {R"([{"GradientOverlay":[true,1,"",0,1,-1]}])", "invalid value: integer `-1`, expected u32"},
        {R"([{"GradientOverlay":[true,1,"",0,1,4294967296]}])", "invalid value: integer `4294967296`, expected u32"},
        {R"([{"GradientOverlay":[true,1,"",0,1,4294967295]}])", "ok"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(message(styles(text)), expected) << text;
}

// Effects share variant names with styles but not their members: a DropShadow effect has ten and
// the style eight, and an InnerGlow effect has choke where the style has spread. Both tables are
// needed, as neither reader vouches for the other.
TEST(LayerEffects, MemberRules) {
    // A DropShadow body complete but for contour, so the texts built on it differ in that key
    // alone.
    const std::string ds = R"("enabled":true,"blend_mode":"normal","color":[0,0,0,255],"opacity":1,"angle":2,)"
                           R"("distance":3,"spread":4,"size":5,"noise":6)";
    std::vector<p::LayerEffect> out;
    ASSERT_EQ(effects("[{\"DropShadow\":{" + ds + "}},{\"DropShadow\":{" + ds + ",\"contour\":null}}]", &out), "ok");
    // An absent key and a null one both give an empty contour, hence the equal records. This holds
    // for object bodies only: in the table below a DropShadow array of nine elements fails for
    // lack of the tenth, and an array has to spell out the null.
    EXPECT_FALSE(std::get<p::effect::DropShadow>(out[0]).contour);
    EXPECT_EQ(out[0], out[1]);
    // Enum members take the variant name with its exact case, either as a string or as an object
    // holding null, so "ChiselHard" may also be {"ChiselHard":null}. {"Down":1} fails on the 1,
    // and a bare null is no value for an enum. Near misses in key names get no special treatment:
    // highlight_blend_mode is skipped, and highlight_blend is then reported as missing.
    const std::pair<std::string, std::string> cases[] = {
        {"[{\"DropShadow\":{" + ds + ",\"contour\":null,\"contour\":null}}]", "duplicate field `contour`"},
        {R"([{"DropShadow":{"enabled":true,"blend_mode":"","color":[0,0,0,0],"angle":0,"distance":0,"spread":0,"noise":0}}])",
         "missing field `opacity`"},
        {R"([{"InnerShadow":{"enabled":true,"blend_mode":"","color":[0,0,0,0],"opacity":0,"angle":0,"distance":0,)"
         R"("spread":0,"size":0,"noise":0}}])",
         "missing field `choke`"},
        {R"([{"Stroke":{}}])", "missing field `enabled`"},
        {R"([{"ColorOverlay":[]}])", "invalid length 0, expected struct variant LayerEffect::ColorOverlay with 4 elements"},
        {R"([{"DropShadow":[true,"",[0,0,0,0],1,2,3,4,5,6]}])",
         "invalid length 9, expected struct variant LayerEffect::DropShadow with 10 elements"},
        {R"([{"OuterGlow":[true,"",[0,0,0,0],1,2,3,4,null]}])", "ok"},
        {R"([{"InnerGlow":[true,"",[0,0,0,0],1,2,3,4,null]}])",
         "invalid length 8, expected struct variant LayerEffect::InnerGlow with 9 elements"},
        {R"([{"InnerGlow":[true,"",[0,0,0,0],1,2,3,4,null,1.5]}])", "invalid type: floating point `1.5`, expected u32"},
        {R"([{"ColorOverlay":[true,"",[0,0,0,0],1,2]}])", "trailing characters"},
        {R"([{"ColorOverlay":"x"}])", "invalid type: string \"x\", expected struct variant LayerEffect::ColorOverlay"},
        {R"([{"ColorOverlay":true}])", "invalid type: boolean `true`, expected struct variant LayerEffect::ColorOverlay"},
        {R"([{"BevelEmboss":[true,"Emboss",{"ChiselHard":null},1,"Down",2,3,4,5,"screen",[0,0,0,0],6,"multiply",)"
         R"([0,0,0,0],7,null]}])",
         "ok"},
        {R"([{"BevelEmboss":[true,"emboss","Smooth",1,"Up",2,3,4,5,"",[0,0,0,0],6,"",[0,0,0,0],7,null]}])",
         "unknown variant `emboss`, expected one of `InnerBevel`, `OuterBevel`, `Emboss`, `PillowEmboss`, `StrokeEmboss`"},
        {R"([{"BevelEmboss":[true,"Emboss","Smooth",1,"down",2,3,4,5,"",[0,0,0,0],6,"",[0,0,0,0],7,null]}])",
         "unknown variant `down`, expected `Up` or `Down`"},
        {R"([{"BevelEmboss":[true,"Emboss","Smooth",1,{"Down":1},2,3,4,5,"",[0,0,0,0],6,"",[0,0,0,0],7,null]}])",
         "invalid type: integer `1`, expected unit"},
        {R"([{"BevelEmboss":[true,"Emboss","Smooth",1,null,2,3,4,5,"",[0,0,0,0],6,"",[0,0,0,0],7,null]}])",
         "expected value"},
        {R"([{"BevelEmboss":[true,"Emboss","Smooth",1,"Up",2,3,4,5,"",[0,0,0,0],6,"",[0,0,0,0],7]}])",
         "invalid length 15, expected struct variant LayerEffect::BevelEmboss with 16 elements"},
        {R"([{"BevelEmboss":{"enabled":true,"style":"Emboss","technique":"Smooth","depth":1,"direction":"Up","size":2,)"
         R"("soften":3,"angle":4,"altitude":5,"highlight_blend_mode":"","highlight_color":[0,0,0,0],)"
         R"("highlight_opacity":6,"shadow_blend":"","shadow_color":[0,0,0,0],"shadow_opacity":7}}])",
         "missing field `highlight_blend`"},
        {R"([{"Satin":[true,"",[0,0,0,0],1,2,3,4,false]}])", "invalid length 8, expected struct variant LayerEffect::Satin with 9 elements"},
        {R"([{"Stroke":[true,"Middle","Color","",1,2,[0,0,0,0]]}])",
         "unknown variant `Middle`, expected one of `Inside`, `Center`, `Outside`"},
        {R"([{"Stroke":[true,"Inside","Solid","",1,2,[0,0,0,0]]}])",
         "unknown variant `Solid`, expected one of `Color`, `Gradient`, `Pattern`"},
        {R"([{"PatternOverlay":{"enabled":true,"blend_mode":"","opacity":1,"scale":1,"pattern_name":"x"}}])",
         "missing field `pattern_id`"},
        {R"([{"GradientOverlay":[true,"",1,0,1,null]}])", "invalid type: null, expected struct GradientDef"},
        {R"([{"GradientOverlay":[true,"",1,0,1,[[],[],0.5,0,1]]}])", "invalid length 5, expected struct GradientDef with 6 elements"},
        {R"([{"GradientOverlay":[true,"",1,0,1,{"transparency_stops":[],"color_stops":[],"midpoint":0.5,"angle":0,"scale":1}]}])",
         "missing field `gradient_type`"},
        {R"([{"GradientOverlay":[true,"",1,0,1,[[[0,[255,0,0]]],[],0.5,0,1,0]]}])", "invalid length 3, expected an array of length 4"},
        {R"([{"GradientOverlay":[true,"",1,0,1,[[[0]],[],0.5,0,1,0]]}])", "invalid length 1, expected a tuple of size 2"},
        {R"([{"GradientOverlay":[true,"",1,0,1,[[],[[10,300]],0.5,0,1,0]]}])", "invalid value: integer `300`, expected u8"},
        {R"([{"OuterGlow":[true,"",[0,0,0,0],1,2,3,4,[]]}])", "invalid length 0, expected struct ContourCurve with 1 element"},
        {R"([{"OuterGlow":[true,"",[0,0,0,0],1,2,3,4,{"points":[],"points":[]}]}])", "duplicate field `points`"},
        {R"([{"OuterGlow":[true,"",[0,0,0,0],1,2,3,4,{"points":[[1]]}]}])", "invalid length 1, expected a tuple of size 2"},
        {R"([{"OuterGlow":[true,"",[0,0,0,0],1,2,3,4,{"points":[[1,2,3]]}]}])", "trailing characters"},
        {R"([{"OuterGlow":[true,"",[0,0,0,0],1,2,3,4,nul]}])", "expected ident"},
    };
    // Nested records keep to the same two forms. A contour given as [] is therefore an array body
    // lacking its one member, not a curve without points, which is written {"points":[]}. Stops
    // are pairs, so [0] is too short, and a colour inside a stop needs its four channels like any
    // other.
    for (const auto& [text, expected] : cases) EXPECT_EQ(message(effects(text)), expected) << text;
}

// Shapes differ from styles in that some members have defaults, so a short array may load. The
// error names the index of the first absent member that has no default, which can lie beyond the
// number of elements given. Each kind is tried at every length from empty to one element too many.
TEST(VectorShapes, ArrayLengthsReportTheFirstMissingRequiredMember) {
    // Full array bodies per kind; a prefix of n elements must load or fail
    // with the index of the first absent member without a default.
    struct Case {
        std::string kind;
        std::vector<std::string> items;
        std::vector<int> expected;  // per prefix length 0..N+1: -1 loads, -2 trailing characters, else the index
    };
    // The nine leading members shared by the boxed kinds: name, x1, y1, x2, y2, stroke, color,
    // fill_color, fill. Their order is the array order, so it cannot be rearranged here without
    // changing the indexes below.
    const std::vector<std::string> box = {"\"n\"", "0", "1", "2", "3", "4", "[0,0,0,255]", "[1,1,1,1]", "true"};
    // Takes the vector by value, so box stays as it is for the next kind.
    auto with = [](std::vector<std::string> v, std::initializer_list<std::string> more) {
        v.insert(v.end(), more);
        return v;
    };
    // Read by prefix length. For Rect, 0 and 1 elements both give 1, since name has a default and
    // x1 is the first one needed. Seven elements give 8: fill_color at index 7 has a default, so
    // fill is what is missing. Nine give 9 because a Rect also needs its radius, whereas a Circle
    // loads from nine on. The closing "9" is a surplus element past the last member.
    const std::vector<Case> cases = {
        {"Line", {"\"n\"", "0", "1", "2", "3", "4", "[0,0,0,255]", "0.5", "\"Flat\"", "\"Arrow\"", "1", "1", "9"},
         {1, 1, 2, 3, 4, 5, 6, -1, -1, -1, -1, -1, -1, -2}},
        {"Rect", with(box, {"5", "0", "1", "1", "9"}), {1, 1, 2, 3, 4, 5, 6, 8, 8, 9, -1, -1, -1, -1, -2}},
        {"Circle", with(box, {"0", "1", "1", "9"}), {1, 1, 2, 3, 4, 5, 6, 8, 8, -1, -1, -1, -1, -2}},
        {"Heart", with(box, {"0", "1", "1", "9"}), {1, 1, 2, 3, 4, 5, 6, 8, 8, -1, -1, -1, -1, -2}},
        {"Arrow", with(box, {"0", "1", "1", "true", "9"}), {1, 1, 2, 3, 4, 5, 6, 8, 8, -1, -1, -1, -1, -1, -2}},
        {"Star", with(box, {"0", "1", "1", "5", "0.5", "9"}), {1, 1, 2, 3, 4, 5, 6, 8, 8, -1, -1, -1, -1, -1, -1, -2}},
        {"Polygon", with(box, {"0", "1", "1", "6", "9"}), {1, 1, 2, 3, 4, 5, 6, 8, 8, -1, -1, -1, -1, -1, -2}},
        {"SvgShape",
         {"\"n\"", "0", "1", "2", "3", "\"star\"", "\"<svg/>\"", "2", "[0,0,0,255]", "[1,1,1,1]", "true", "0", "1", "1", "9"},
         {1, 1, 2, 3, 4, 5, 6, 7, 8, 10, 10, -1, -1, -1, -1, -2}},
        {"FreePath", {"\"n\"", "[[0,0],[1,2]]", "true", "2", "[0,0,0,255]", "[1,1,1,1]", "false", "1", "1", "9"},
         {1, 1, 2, 3, 4, 6, 6, -1, -1, -1, -2}},
    };
    for (const auto& c : cases) {
        // One answer per prefix length, the empty one included. This also bounds n in the loop
        // below, so first_n does not read past the items.
        ASSERT_EQ(c.expected.size(), c.items.size() + 1) << c.kind;
        // The surplus element is not a member: Rect lists 14 items and its message says 13
        // elements.
        const std::size_t fields = c.items.size() - 1;
        for (std::size_t n = 0; n < c.expected.size(); ++n) {
            const std::string text = "[{\"" + c.kind + "\":" + first_n(c.items, n) + "}]";
            std::string want = "ok";
            // With Rect and n = 7 the text becomes "invalid length 8, expected struct variant
            // VectorShape::Rect with 13 elements". A -1 falls through both branches and keeps
            // "ok".
            if (c.expected[n] == -2) want = "trailing characters";
            else if (c.expected[n] >= 0)
                want = "invalid length " + std::to_string(c.expected[n]) + ", expected struct variant VectorShape::" +
                       c.kind + " with " + std::to_string(fields) + " elements";
            EXPECT_EQ(message(shapes(text)), want) << text;
        }
    }
}

// Covers the defaults themselves, which the length table only shows to exist, and the rules for
// object bodies.
TEST(VectorShapes, DefaultsAndMemberRules) {
    std::vector<p::VectorShape> out;
    // The Line carries fill and radius, which are members of other shapes and are skipped. The
    // Polygon stops after its ninth element and the second Line after its tenth, so the members
    // behind those points come from defaults.
    ASSERT_EQ(shapes(R"([{"Line":{"x1":0,"y1":0,"x2":10,"y2":10,"stroke":2,"color":[0,0,0,255],"fill":true,"radius":3}},)"
                     R"({"Star":{"x1":0,"y1":0,"x2":1,"y2":1,"stroke":1,"color":[0,0,0,255],"fill":false}},)"
                     R"({"Polygon":[ "",0,0,1,1,1,[0,0,0,255],[1,2,3,4],true]},)"
                     R"({"Line":["",0,0,1,1,1,[0,0,0,255],0,"Flat","Arrow"]}])",
                     &out),
              "ok");
    const auto& line = std::get<p::shape::Line>(out[0]);
    EXPECT_EQ(line.name, "");
    EXPECT_EQ(line.x2, 10.0f);
    // Defaults are not uniformly zero: the caps are Round, and opacity and hardness are 1, so a
    // record that leaves them out is not the same as one that gives 0.
    EXPECT_EQ(line.cap_start, p::LineCap::Round);
    EXPECT_EQ(line.opacity, 1.0f);
    EXPECT_EQ(line.hardness, 1.0f);
    const auto& star = std::get<p::shape::Star>(out[1]);
    // fill_color falls back to opaque white, not to zeros, while points and inner_radius do fall
    // back to zero. The reader does not put a usable star in their place.
    EXPECT_EQ(star.fill_color, (p::Color{255, 255, 255, 255}));
    EXPECT_EQ(star.points, 0u);
    EXPECT_EQ(star.inner_radius, 0.0f);
    EXPECT_EQ(std::get<p::shape::Polygon>(out[2]).sides, 0u);
    EXPECT_EQ(std::get<p::shape::Line>(out[3]).cap_start, p::LineCap::Flat);
    EXPECT_EQ(std::get<p::shape::Line>(out[3]).cap_end, p::LineCap::Arrow);

    // The order of the checks shows in the answers: a Rect lacking color, fill and radius names
    // color, the earliest of them. Keys are case-sensitive, so X1 is skipped as unknown and x1 is
    // then missing. FreePath has no corner members, so x1 to y2 and angle pass unread. Its points
    // are arrays of exactly two: 5 is the wrong type, [1] too short, and [1,2,3] leaves something
    // over.
    const std::pair<std::string, std::string> cases[] = {
        {R"([{"Line":{"x1":0,"y1":0,"x2":1,"y2":1}}])", "missing field `stroke`"},
        {R"([{"Line":{"x1":0,"y1":0,"x2":1,"y2":1,"stroke":1}}])", "missing field `color`"},
        {R"([{"Line":{"X1":0,"y1":0,"x2":1,"y2":1,"stroke":1,"color":[0,0,0,0]}}])", "missing field `x1`"},
        {R"([{"Rect":{"x1":0,"y1":0,"x2":1,"y2":1,"stroke":1,"color":[0,0,0,0]}}])", "missing field `fill`"},
        {R"([{"Rect":{"x1":0,"y1":0,"x2":1,"y2":1,"stroke":1,"color":[0,0,0,0],"fill":true}}])", "missing field `radius`"},
        {R"([{"Rect":{"x1":0,"y1":0,"x2":1,"y2":1,"stroke":1}}])", "missing field `color`"},
        {R"([{"Arrow":{"x1":0,"y1":0,"x2":1,"y2":1,"stroke":1,"color":[0,0,0,0],"fill":true,"thick":1}}])",
         "invalid type: integer `1`, expected a boolean"},
        {R"([{"Line":{"x1":0,"x1":0}}])", "duplicate field `x1`"},
        {R"([{"Line":{"name":"a","name":"a"}}])", "duplicate field `name`"},
        {R"([{"line":{}}])", "unknown variant `line`, expected " + kAllShapes},
        {R"([{"Heart":null}])", "invalid type: null, expected struct variant VectorShape::Heart"},
        {R"([{"Line":["",0,0,1,1,1,[0,0,0,255],0,"flat"]}])",
         "unknown variant `flat`, expected one of `Round`, `Square`, `Arrow`, `Flat`"},
        {R"([{"Line":["",0,0,1,1,1,[0,0,0,255],0,{"Flat":null}]}])", "ok"},
        {R"([{"Line":["",0,0,1,1,1,[0,0,0,255],0,null]}])", "expected value"},
        {R"([{"Star":{"x1":0,"y1":0,"x2":1,"y2":1,"stroke":1,"color":[0,0,0,0],"fill":true,"points":5.5}}])",
         "invalid type: floating point `5.5`, expected u32"},
        {R"([{"Polygon":{"x1":0,"y1":0,"x2":1,"y2":1,"stroke":1,"color":[0,0,0,0],"fill":true,"sides":-3}}])",
         "invalid value: integer `-3`, expected u32"},
        {R"([{"SvgShape":{"x1":0,"y1":0,"x2":1,"y2":1,"stroke":1,"color":[0,0,0,0],"fill":true}}])", "missing field `kind`"},
        {R"([{"SvgShape":{"x1":0,"y1":0,"x2":1,"y2":1,"kind":"","svg":"","stroke":1,"color":[0,0,0,0],"fill":true}}])", "ok"},
        {R"([{"FreePath":{"x1":0,"y1":0,"x2":1,"y2":1,"angle":2,"pts":[],"closed":false,"stroke":1,"color":[0,0,0,0],"fill":true}}])",
         "ok"},
        {R"([{"FreePath":{"stroke":1}}])", "missing field `pts`"},
        {R"([{"FreePath":{"pts":{},"closed":false}}])", "invalid type: map, expected a sequence"},
        {R"([{"FreePath":{"pts":[5],"closed":false}}])", "invalid type: integer `5`, expected an array of length 2"},
        {R"([{"FreePath":{"pts":[[1]],"closed":false}}])", "invalid length 1, expected an array of length 2"},
        {R"([{"FreePath":{"pts":[[1,2,3]],"closed":false}}])", "trailing characters"},
        {R"([{"FreePath":{"pts":[[1,2,]],"closed":false}}])", "trailing comma"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(message(shapes(text)), expected) << text;
}

// Raster has no members, so it may stand as a bare string or as an object holding null, and any
// other value there is refused. Vector and Text need a body, which is why "Vector" alone fails at
// its closing quote, column 8.
TEST(LayerContent, DataForms) {
    p::LayerData d;
    EXPECT_EQ(data(R"("Raster")", &d), "ok");
    EXPECT_TRUE(d.is_raster());
    EXPECT_EQ(data(R"({"Raster":null})", &d), "ok");
    EXPECT_EQ(data(R"("Vector")"), "invalid type: unit variant, expected struct variant at line 1 column 8");
    EXPECT_EQ(message(data(R"({"Raster":1})")), "invalid type: integer `1`, expected unit");
    EXPECT_EQ(message(data(R"({"Vector":{}})")), "missing field `shapes`");
    EXPECT_EQ(message(data(R"({"Vector":[]})")), "invalid length 0, expected struct variant LayerData::Vector with 1 element");
    EXPECT_EQ(message(data(R"({"Vector":[[],1]})")), "trailing characters");
    EXPECT_EQ(message(data(R"({"Vector":{"shapes":[]},"Text":{}})")), "expected value");
    EXPECT_EQ(message(data(R"(7)")), "expected value");
    EXPECT_EQ(message(data(R"({"Text":{"text":"a","size":1,"color":[0,0,0,0],"x":0,"y":0}})")), "missing field `font`");
    EXPECT_EQ(message(data(R"({"Text":["a","f",1,[0,0,0,0],0]})")),
              "invalid length 5, expected struct variant LayerData::Text with 14 elements");
    // The six required members are enough: text, font, size, color, x, y. With five the error
    // gives index 5 out of 14, since y is the first one absent.
    EXPECT_EQ(data(R"({"Text":["a","f",1,[0,0,0,0],0,0]})", &d), "ok");
    p::LayerData d2;
    // The same six members by name, reversed and with an unknown zz among them. Comparing with d
    // below shows that both forms fill the other eight members with the same defaults.
    EXPECT_EQ(data(R"({"Text":{"zz":[1],"y":0,"x":0,"color":[0,0,0,0],"size":1,"font":"f","text":"a"}})", &d2), "ok");
    EXPECT_EQ(d, d2);
    EXPECT_EQ(d.text()->alignment, p::TextAlignment::Left);
    // The effect list is the tenth element, so three defaulted members have to be written out
    // before it can be reached. Text effects follow the same tagged form, and their errors come
    // through the enclosing Text unchanged.
    EXPECT_EQ(message(data(R"({"Text":["a","f",1,[0,0,0,0],0,0,0,"Left","Horizontal",[{"Warp":{"kind":"arc"}}]]})")),
              "missing field `amount`");
    EXPECT_EQ(message(data(R"({"Text":["a","f",1,[0,0,0,0],0,0,0,"Left","Horizontal",[{"Extrude3D":[1,2,[1,2]]}]]})")),
              "invalid length 2, expected an array of length 3");
    EXPECT_EQ(message(data(R"({"Text":["a","f",1,[0,0,0,0],0,0,0,"Left","Horizontal",[{"Extrude3D":[1,2,[1,2,3,4]]}]]})")),
              "trailing characters");
    EXPECT_EQ(message(data(R"({"Text":["a","f",1,[0,0,0,0],0,0,0,"Left","Horizontal",[{"Rotation":[]}]]})")),
              "invalid length 0, expected struct variant TextEffect::Rotation with 1 element");
}

// An adjustment is a single tagged record or null, not a list. Unlike LayerData it has no variant
// that may stand as a bare string, so "Curves" is refused although the name is known, and "Levels"
// because it is not.
TEST(Adjustments, Forms) {
    std::optional<p::Adjustment> a;
    EXPECT_EQ(adjustment("null", &a), "ok");
    EXPECT_FALSE(a);
    EXPECT_EQ(adjustment(R"({"Curves":{"lut_r":[],"lut_g":[],"lut_b":[]}})", &a), "ok");
    ASSERT_TRUE(a);
    EXPECT_TRUE(std::get<p::adjustment::Curves>(*a).lut_r.empty());
    std::optional<p::Adjustment> b;
    // The array order is hue, saturation, lightness; the object below gives the same values in
    // another order.
    EXPECT_EQ(adjustment(R"({"HueSaturation":[10,-20,30]})", &a), "ok");
    EXPECT_EQ(adjustment(R"({"HueSaturation":{"lightness":30,"hue":10,"saturation":-20}})", &b), "ok");
    EXPECT_EQ(a, b);
    EXPECT_EQ(adjustment(R"({"BrightnessContrast":{"brightness":10,"contrast":5}})", &a), "ok");
    // A float member takes a JSON integer, here 10. The reverse does not hold: in the table below
    // 1.5 is refused for hue, which is an i32.
    EXPECT_EQ(std::get<p::adjustment::BrightnessContrast>(*a).brightness, 10.0f);
    const std::pair<std::string, std::string> cases[] = {
        {R"({"HueSaturation":{"hue":1,"saturation":2}})", "missing field `lightness`"},
        {R"({"HueSaturation":{"saturation":2}})", "missing field `hue`"},
        {R"({"HueSaturation":[1.5,2,3]})", "invalid type: floating point `1.5`, expected i32"},
        {R"({"Curves":[[256],[],[]]})", "invalid value: integer `256`, expected u8"},
        {R"({"Curves":[5,[],[]]})", "invalid type: integer `5`, expected a sequence"},
        {R"({"BrightnessContrast":[1]})", "invalid length 1, expected struct variant Adjustment::BrightnessContrast with 2 elements"},
        {R"("Curves")", "invalid type: unit variant, expected struct variant"},
        {R"("Levels")", "unknown variant `Levels`, expected one of `Curves`, `GradientMap`, `HueSaturation`, `BrightnessContrast`"},
        {R"({"Levels":{}})", "unknown variant `Levels`, expected one of `Curves`, `GradientMap`, `HueSaturation`, `BrightnessContrast`"},
        {R"({})", "expected value"},
        {R"({"BrightnessContrast":[1,2],"Curves":[]})", "expected value"},
        {R"(5)", "expected value"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(message(adjustment(text)), expected) << text;
}

// Pins exact text, which reading back cannot do, as the reader accepts more forms than the writer
// produces.
TEST(RecordWriting, CapsAndContours) {
    json::Writer w;
    w.begin_object();
    w.key("angle");
    w.f32(0.0f);
    // This helper and the contour one write key and value together, so they have to be called
    // inside an open object. An absent contour is still written, as null.
    native::write_cap_style_json(w, "cap_start", p::LineCap::Arrow);
    native::write_cap_style_json(w, "cap_end", p::LineCap::Flat);
    native::write_contour_curve_json(w, std::nullopt);
    w.end_object();
    EXPECT_EQ(w.take(), R"({"angle":0.0,"cap_start":"Arrow","cap_end":"Flat","contour":null})");

    // An empty curve stays apart from an absent one: {"points":[]} and not null. Whole floats keep
    // a ".0", 0.1f comes out as 0.1 without the digits of its wider value, and exponents appear at
    // 1e-7 and 1e13 but not yet at 0.000001. The NaN becomes 0.0, as JSON has no form for it.
    const std::pair<std::vector<std::array<float, 2>>, std::string> contours[] = {
        {{}, R"({"contour":{"points":[]}})"},
        {{{0, 0}, {1, 0.5f}}, R"({"contour":{"points":[[0.0,0.0],[1.0,0.5]]}})"},
        {{{0.1f, 100}, {0.000001f, 1e-7f}}, R"({"contour":{"points":[[0.1,100.0],[0.000001,1e-7]]}})"},
        {{{1e13f, std::numeric_limits<float>::quiet_NaN()}}, R"({"contour":{"points":[[1e13,0.0]]}})"},
    };
    for (const auto& [pts, text] : contours) {
        json::Writer cw;
        cw.begin_object();
        native::write_contour_curve_json(cw, p::ContourCurve{pts});
        cw.end_object();
        EXPECT_EQ(cw.take(), text);
    }

    // An InnerGlow's contour comes before its source.
    p::effect::InnerGlow glow;
    // Set apart from the default so that the expected text shows where source ends up. The other
    // members stay at their defaults, which are written out in full and not left away.
    glow.source = 1;
    json::Writer ew;
    native::write_layer_effect_json(ew, glow);
    EXPECT_EQ(ew.take(),
              R"({"InnerGlow":{"enabled":false,"blend_mode":"","color":[0,0,0,0],"opacity":0.0,"choke":0.0,"size":0.0,)"
              R"("noise":0.0,"contour":null,"source":1}})");
}

// Records are compared exactly, with no tolerance for floats, so the writer has to give enough
// digits for values such as 1.5707964f or 0.1f to come back as the same float. Kinds listed with
// empty braces check that a default record is also readable text.
TEST(RecordWriting, EveryKindReadsBackEqual) {
    namespace s = p::shape;
    const p::Color black{0, 0, 0, 255}, red{255, 0, 0, 128};
    std::vector<p::VectorShape> all;
    // The quotes in the name have to be escaped to survive; the line break in the svg text and the
    // tab and é in the Text below serve the same end.
    all.push_back(s::Line{"line \"1\"", 1, 2, 3, 4, 2.5f, black, 0.25f, p::LineCap::Square, p::LineCap::Arrow, 0.5f, 0.75f});
    // The corners are given in reverse, 4,3 to 2,1, and must come back so: neither side may sort
    // them.
    all.push_back(s::Rect{"", 4, 3, 2, 1, 1, black, red, true, 6, 1.5707964f, 1, 1});
    all.push_back(s::Circle{"c", 0, 0, 10, 10, 1, black, red, false, 0, 1, 0.5f});
    all.push_back(s::Arrow{"a", 0, 0, 10, 10, 1, black, red, true, 0, 1, 1, true});
    all.push_back(s::Star{"s", 0, 0, 10, 10, 1, black, red, true, 0, 1, 1, 7, 0.4f});
    all.push_back(s::Polygon{"p", 0, 0, 10, 10, 1, black, red, true, 0, 1, 1, 8});
    all.push_back(s::Rhombus{"r", 0, 0, 10, 10, 1, black, red, true, 0, 1, 1});
    all.push_back(s::Cylinder{});
    all.push_back(s::Heart{});
    all.push_back(s::Bubble{});
    all.push_back(s::Gear{});
    all.push_back(s::Cross{});
    all.push_back(s::Crescent{});
    all.push_back(s::Bolt{"b", 10, 0, 0, 10, 1, black, red, true, 0, 1, 1});
    all.push_back(s::Arrow4{});
    all.push_back(s::SvgShape{"svg", 0, 0, 5, 5, "star", "<svg>\n</svg>", 2, black, red, true, 0, 1, 1});
    all.push_back(s::FreePath{"path", {{0, 0}, {1.5f, -2}}, true, 1, black, red, false, 1, 1});
    all.push_back(s::FreePath{});

    std::vector<p::TextEffect> fx = {p::text_effect::Rotation{30}, p::text_effect::Warp{"arc", 0.5f},
                                     p::text_effect::Extrude3D{1, 2, {0.1f, 0.2f, 0.3f}}};
    const p::LayerData datas[] = {
        p::layer_data::Raster{},
        p::layer_data::Vector{all},
        p::layer_data::Vector{},
        p::layer_data::Text{"héllo\tworld", "default-Bold", 24, red, 10, 20, 15, p::TextAlignment::Justify,
                            p::TextOrientation::Vertical, fx, 1, 2, 3, 4},
    };
    for (const auto& d : datas) {
        json::Writer w;
        native::write_layer_data_json(w, d);
        const std::string text = w.take();
        p::LayerData back;
        ASSERT_EQ(data(text, &back), "ok") << text;
        EXPECT_EQ(back, d) << text;
    }
    {
        // Checked separately because the loop above cannot tell the forms apart: the reader would
        // take {"Raster":null} just as well.
        json::Writer w;
        native::write_layer_data_json(w, datas[0]);
        EXPECT_EQ(w.take(), "\"Raster\"");
    }

    // Styles keep position, direction and technique as plain strings, where the effects further
    // down use enums, so a style brings back whatever text it was given.
    std::vector<p::LayerStyle> st = {
        p::style::DropShadow{true, 75, 120, 5, 0, 5, black, "multiply"},
        p::style::InnerShadow{},
        p::style::OuterGlow{},
        p::style::InnerGlow{},
        p::style::BevelEmboss{true, 1, 2, 3, 4, 5, 6, "Up", "Emboss", "Smooth", 7, "screen", red, "multiply", black, "Cone"},
        p::style::Satin{},
        p::style::ColorOverlay{},
        p::style::GradientOverlay{true, 1, "normal", 90, 100, 2},
        p::style::PatternOverlay{true, 1, "", 100, "Bubbles"},
        p::style::Stroke{true, 3, "Outside", 1, red, "normal"},
    };
    // The writer emits single records while the reader takes a list, so the array brackets are
    // added here. The same is done for the effects below.
    json::Writer sw;
    sw.begin_array();
    for (const auto& e : st) native::write_layer_style_json(sw, e);
    sw.end_array();
    std::vector<p::LayerStyle> st_back;
    ASSERT_EQ(styles(sw.out(), &st_back), "ok");
    EXPECT_EQ(st_back, st);

    // Members in order: colour stops, transparency stops, midpoint, angle, scale, gradient_type.
    // The two stop lists differ in form, a position with a colour and a position with one byte.
    p::GradientDef g{{{0, red}, {4096, black}}, {{0, 255}, {4096, 0}}, 50, 90, 100, 1};
    // Covers the three states of a contour: with points, present without points, and absent.
    // GradientOverlay and Stroke appear twice, first with their trailing members left at the
    // defaults and then with those members set, so both kinds of record have to come back equal.
    std::vector<p::LayerEffect> ef = {
        p::effect::DropShadow{true, "multiply", black, 0.75f, 120, 5, 0, 5, 0, p::ContourCurve{{{0, 0}, {1, 1}}}},
        p::effect::InnerShadow{},
        p::effect::OuterGlow{true, "screen", red, 1, 2, 3, 4, p::ContourCurve{}},
        p::effect::InnerGlow{true, "screen", red, 1, 2, 3, 4, std::nullopt, 1},
        p::effect::BevelEmboss{true, p::BevelStyle::PillowEmboss, p::BevelTechnique::ChiselSoft, 1,
                               p::BevelDirection::Down, 2, 3, 4, 5, "screen", red, 6, "multiply", black, 7,
                               std::nullopt},
        p::effect::Satin{},
        p::effect::ColorOverlay{true, "normal", red, 1},
        p::effect::GradientOverlay{true, "normal", 1, 90, 100, g},
        p::effect::PatternOverlay{true, "normal", 1, 100, "id-1"},
        p::effect::Stroke{true, p::StrokePosition::Center, p::StrokeFillType::Pattern, "normal", 1, 3, red},
        p::effect::GradientOverlay{true, "normal", 1, 90, 100, g, true, false, true},
        p::effect::Stroke{true, p::StrokePosition::Outside, p::StrokeFillType::Gradient, "normal", 1, 3, red, 30, 120,
                          g, true, false, true},
    };
    json::Writer ew;
    ew.begin_array();
    for (const auto& e : ef) native::write_layer_effect_json(ew, e);
    ew.end_array();
    std::vector<p::LayerEffect> ef_back;
    ASSERT_EQ(effects(ew.out(), &ef_back), "ok") << ew.out();
    EXPECT_EQ(ef_back, ef);

    // The three lists of Curves have different lengths on purpose, one of them empty: neither side
    // requires them to match. The empty optional has to come back empty, not as a default
    // adjustment.
    const std::optional<p::Adjustment> adjs[] = {
        std::nullopt,
        p::adjustment::Curves{{0, 128, 255}, {}, {1}},
        p::adjustment::GradientMap{{1}, {2}, {3}},
        p::adjustment::HueSaturation{-180, 100, -5},
        p::adjustment::BrightnessContrast{-10.5f, 20},
    };
    for (const auto& a : adjs) {
        json::Writer aw;
        native::write_adjustment_json(aw, a);
        std::optional<p::Adjustment> back;
        ASSERT_EQ(adjustment(aw.out(), &back), "ok") << aw.out();
        EXPECT_EQ(back, a);
    }
}

// JSON has no NaN or infinity, so such a value gives way to the default of its own member. That is
// 0 for x1, stroke and angle, but 1 for opacity and hardness, where a blanket 0 would change how
// the record reads back. This is the one case here where a written record does not come back
// equal, so members are checked one by one.
TEST(RecordWriting, NonFiniteNumbersAreWrittenAsTheFieldDefault) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    p::LayerData d = p::layer_data::Vector{{p::shape::Line{"", nan, 0, 1, 1, inf, {}, -inf, p::LineCap::Round,
                                                           p::LineCap::Round, nan, nan}}};
    json::Writer w;
    native::write_layer_data_json(w, d);
    p::LayerData back;
    ASSERT_EQ(data(w.out(), &back), "ok") << w.out();
    const auto& line = std::get<p::shape::Line>(back.shapes()->front());
    EXPECT_EQ(line.x1, 0.0f);
    EXPECT_EQ(line.stroke, 0.0f);
    EXPECT_EQ(line.angle, 0.0f);
    EXPECT_EQ(line.opacity, 1.0f);
    EXPECT_EQ(line.hardness, 1.0f);
}
