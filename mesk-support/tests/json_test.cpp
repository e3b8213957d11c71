/*
 * Checks JSON reading and writing by exact text: the layout of numbers and strings, the defaults
 * of records, and the wording and position of errors. Item and Doc are sample records whose
 * members are tied to keys by the field lists in mesk::json, and the tests pass them through
 * from_text and to_text. A failed read becomes a plain string through read_error or value_error,
 * so success and failure compare the same way. The later tests drive Reader and Writer directly,
 * where nesting depth, exponent style or indentation matters.
 */
#include "mesk/support/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace json = mesk::json;

namespace {

// The value of an enumerator is its position in kModeNames, so both lists must keep the same
// order: Cmyk is 4 and is written as the fifth name.
enum class Mode : std::uint8_t { Rgb, Grayscale, Indexed, Bitmap, Cmyk };
constexpr std::array<std::string_view, 5> kModeNames = {"Rgb", "Grayscale", "Indexed", "Bitmap", "Cmyk"};
constexpr std::array<std::string_view, 2> kUpDown = {"Up", "Down"};

struct Item {
    std::uint32_t a = 0;
    std::string label;
    bool operator==(const Item&) const = default;
};

// The members cover different kinds of field: required, defaulted, optional, enumerated and
// nested. The defaulted comparison lets a test check a whole round trip at once, but a NaN in ppi
// would make a Doc unequal even to itself.
struct Doc {
    std::string name;
    std::uint32_t width = 0;
    // The same number as the F32 fallback in the field list, so a missing ppi and a NaN that was
    // written both read back as 72.
    float ppi = 72.0f;
    std::optional<std::uint64_t> active;
    Mode mode = Mode::Rgb;
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<Item> items;
    std::optional<std::uint64_t> parent;
    // A plain byte can use names too: it holds the position in kUpDown, 0 for "Up" and 1 for
    // "Down".
    std::uint8_t dir = 0;
    bool operator==(const Doc&) const = default;
};

}  // namespace

namespace mesk::json {

// The quoted name is what error messages print after "expected". A field without an Absent policy,
// such as a, is required.
MESK_JSON_RECORD(Item, "struct Item", field<&T::a>("a"), field<&T::label>("label", Absent::Default));

// The order here is the order in which keys are written and also the order of elements when a
// record is read from an array. Moving a field changes both, and with them the lengths reported in
// ErrorTextsAndPositions.
MESK_JSON_RECORD(Doc, "struct Doc", field<&T::name>("name"), field<&T::width>("width"),
                 field<&T::ppi, F32<72.0f>>("ppi", Absent::Default), field<&T::active>("active", Absent::Default),
                 field<&T::mode, UnitEnum<kModeNames>>("mode", Absent::Default),
                 field<&T::palette>("palette", Absent::Default), field<&T::items>("items"),
                 field<&T::parent>("parent", Absent::NoneIfMissingKey),
                 field<&T::dir, UnitEnum<kUpDown>>("dir", Absent::Default));

}  // namespace mesk::json

namespace {

// Gives "ok" for a successful read, so one table of expected strings can hold successes and
// failures alike.
std::string read_error(std::string_view text) {
    auto r = json::from_text<Doc>(text);
    if (r) return "ok";
    return json::error_message(r.error());
}

template <class T>
std::string value_error(std::string_view text) {
    auto r = json::from_text<T>(text);
    if (r) return "ok";
    return json::error_message(r.error());
}

}  // namespace

TEST(Json, ShortestF32Text) {
    // The rows sit on both sides of the switch to exponent form: 1e12 is still written out while
    // 1e13 is not, and 0.000001 is written out while 1e-7 is not. A whole number keeps ".0", which
    // marks it as floating point. The largest float and the smallest denormal cover the ends of
    // the range.
    const std::pair<float, const char*> cases[] = {
        {72.0f, "72.0"},      {300.0f, "300.0"},         {0.25f, "0.25"},      {1.5e-7f, "1.5e-7"},
        {1e20f, "1e20"},      {1e13f, "1e13"},           {1e12f, "1000000000000.0"},
        {0.000015f, "0.000015"}, {0.000001f, "0.000001"}, {1e-7f, "1e-7"},     {0.1f, "0.1"},
        {72.5f, "72.5"},      {0.0f, "0.0"},             {-0.0f, "-0.0"},      {-2.5f, "-2.5"},
        {1.0f / 3.0f, "0.33333334"}, {123456.7f, "123456.7"},
        {std::numeric_limits<float>::max(), "3.4028235e38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
    };
    for (auto [v, text] : cases) {
        EXPECT_EQ(json::format_f32(v), text);
        // Every written float reads back to the same bits.
        auto back = json::from_text<float>(json::format_f32(v));
        ASSERT_TRUE(back) << text;
        // 0.0f and -0.0f compare equal, so a lost minus sign would show only here.
        EXPECT_EQ(std::signbit(*back), std::signbit(v));
        EXPECT_EQ(*back, v) << text;
    }
    // Doubles use the same layout with 16 digits before the exponent form.
    for (double v : {0.1, 1e16, 1e17, 0.0001, 0.00001, -2.5, 123456789.125}) {
        const std::string text = json::to_text(v);
        EXPECT_EQ(*json::from_text<double>(text), v) << text;
    }
    EXPECT_EQ(json::to_text(1e15), "1000000000000000.0");
    EXPECT_EQ(json::to_text(1e16), "1e16");
    // The lower limit differs from that of floats: a double turns to exponent form at 1e-6, where
    // a float still writes 0.000001.
    EXPECT_EQ(json::to_text(0.00001), "0.00001");
    EXPECT_EQ(json::to_text(0.000001), "1e-6");
    // Both exponent forms read.
    EXPECT_EQ(*json::from_text<float>("1e+13"), 1e13f);
    EXPECT_EQ(*json::from_text<float>("300"), 300.0f);
    // Too large for a float but not for a double, so it reads as infinity rather than failing.
    // 1e999, which no double can hold, is the "number out of range" case in
    // ErrorTextsAndPositions.
    EXPECT_EQ(*json::from_text<float>("1e40"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(*json::from_text<float>("1e-400"), 0.0f);
}

TEST(Json, WriterIsCompactAndNonFiniteFallsBack) {
    Doc d;
    d.name = "tab\there \"q\" \\ é/\x01";
    d.width = 10;
    // JSON has no NaN, so the writer puts the field's fallback, 72.0, in its place.
    d.ppi = std::numeric_limits<float>::quiet_NaN();
    d.palette = {{1, 2, 3}};
    d.items = {{5, "x"}};
    d.mode = Mode::Cmyk;
    const std::string text = json::to_text(d);
    EXPECT_EQ(text,
              "{\"name\":\"tab\\there \\\"q\\\" \\\\ é/\\u0001\",\"width\":10,\"ppi\":72.0,\"active\":null,"
              "\"mode\":\"Cmyk\",\"palette\":[[1,2,3]],\"items\":[{\"a\":5,\"label\":\"x\"}],\"parent\":null,"
              "\"dir\":\"Up\"}");
    auto back = json::from_text<Doc>(text);
    ASSERT_TRUE(back) << json::error_message(back.error());
    // The text carries 72.0 instead of the NaN, and a NaN left in d would fail the comparison
    // whatever was read.
    d.ppi = 72.0f;
    EXPECT_EQ(*back, d);
    // Bytes that are not UTF-8 never reach the text.
    EXPECT_EQ(json::to_text(std::string("a\xff" "b")), "\"a\xEF\xBF\xBD" "b\"");
}

TEST(Json, RecordShapesDefaultsAndKeys) {
    // The keys are out of declaration order, and the optional ones are left out.
    auto a = json::from_text<Doc>(R"({"width":3,"items":[],"name":"n"})");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->ppi, 72.0f);
    EXPECT_FALSE(a->active);
    EXPECT_EQ(a->mode, Mode::Rgb);
    // Array shape in declaration order; defaults fill a short tail.
    auto b = json::from_text<Doc>(R"(["n",3,72,null,"Rgb",[],[],null])");
    // Eight of the nine elements are given, so only dir is filled in. The 72 without a decimal
    // point is accepted for a float.
    ASSERT_TRUE(b) << json::error_message(b.error());
    EXPECT_EQ(*a, *b);
    // Unknown keys are skipped whatever they hold, however deep.
    std::string deep = R"({"name":"n","zz":)" + std::string(1000, '[') + std::string(1000, ']') +
                       R"(,"width":3,"items":[],"more":{"a":[1,{"b":null}],"c":"\u00e9"}})";
    // The 1000 nested lists exceed the 127 containers a reader may have open, so this passes only
    // because skipping an unknown value does not draw on that budget.
    EXPECT_EQ(read_error(deep), "ok");
    // Enumeration forms.
    auto c = json::from_text<Doc>(R"({"name":"n","width":1,"items":[],"mode":{"Cmyk":null},"dir":"Down"})");
    ASSERT_TRUE(c);
    // A variant may be a bare string or an object with that one key and a null value.
    EXPECT_EQ(c->mode, Mode::Cmyk);
    EXPECT_EQ(c->dir, 1);
    // Escaped keys match the key they decode to.
    EXPECT_EQ(read_error(R"({"n\u0061me":"n","width":1,"items":[]})"), "ok");
    // Whitespace after the record is fine.
    EXPECT_EQ(read_error(" {\"name\":\"n\",\"width\":1,\"items\":[]} \n"), "ok");
}

TEST(Json, ErrorTextsAndPositions) {
    // Columns count what has been read on the current line. A wrong scalar is reported after its
    // last character, a wrong container before its opening bracket, so {} for palette gives 22 and
    // not 23. Reading stops at the first error, and missing fields are looked for only after the
    // closing brace, which is why many rows can lack width and items. In ["n",1] the four
    // defaulted fields after width are passed over and items, at index 6, is the first one
    // required: hence length 6. The rows with key x show that skipped values are still checked for
    // syntax.
    const std::pair<const char*, const char*> cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"  ", "EOF while parsing a value at line 1 column 2"},
        {"5", "invalid type: integer `5`, expected struct Doc at line 1 column 1"},
        {R"({"name":"n","width":1})", "missing field `items` at line 1 column 22"},
        {R"({"width":1})", "missing field `name` at line 1 column 11"},
        {R"({"name":"n","name":"m"})", "duplicate field `name` at line 1 column 18"},
        {R"({"name":"n","width":1,"items":[],"parent":null,"parent":null})", "duplicate field `parent` at line 1 column 55"},
        {R"({"name":"n","width":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 23"},
        {R"({"name":"n","width":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 22"},
        {R"({"name":"n","width":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 30"},
        {R"({"name":"n","width":null})", "invalid type: null, expected u32 at line 1 column 24"},
        {R"({"name":"n","width":"7"})", "invalid type: string \"7\", expected u32 at line 1 column 23"},
        {R"({"name":"n","ppi":null})", "invalid type: null, expected f32 at line 1 column 22"},
        {R"({"name":"n","palette":[[300,0,0]]})", "invalid value: integer `300`, expected u8 at line 1 column 27"},
        {R"({"name":"n","palette":[[1,2]]})", "invalid length 2, expected an array of length 3 at line 1 column 28"},
        {R"({"name":"n","palette":[[1,2,3,4]]})", "trailing characters at line 1 column 31"},
        {R"({"name":"n","palette":{}})", "invalid type: map, expected a sequence at line 1 column 22"},
        {R"({"name":"n","palette":[1]})", "invalid type: integer `1`, expected an array of length 3 at line 1 column 24"},
        {R"({"name":"n","mode":"cmyk"})",
         "unknown variant `cmyk`, expected one of `Rgb`, `Grayscale`, `Indexed`, `Bitmap`, `Cmyk` at line 1 column 25"},
        {R"({"name":"n","dir":"up"})", "unknown variant `up`, expected `Up` or `Down` at line 1 column 22"},
        {R"({"name":"n","mode":4})", "expected value at line 1 column 20"},
        {R"({"name":"n","mode":null})", "expected value at line 1 column 20"},
        {R"({"name":"n","mode":{"Cmyk":1}})", "invalid type: integer `1`, expected unit at line 1 column 28"},
        {R"({"name":"n","mode":{}})", "expected value at line 1 column 21"},
        {R"({"name":"n","mode":{"Cmyk":null,"Rgb":null}})", "expected value at line 1 column 32"},
        {R"({"name":"n","mode":{3:null}})", "key must be a string at line 1 column 21"},
        {R"(["n",1])", "invalid length 6, expected struct Doc with 9 elements at line 1 column 7"},
        {R"([])", "invalid length 0, expected struct Doc with 9 elements at line 1 column 2"},
        {R"(["n",1,72,null,"Rgb",[],[],null,"Up",5])", "trailing characters at line 1 column 38"},
        {R"(["n",1,72,null,"Rgb",[],[],null,])", "trailing comma at line 1 column 33"},
        {R"({"name":"n",})", "trailing comma at line 1 column 13"},
        {R"({"name" "n"})", "expected `:` at line 1 column 9"},
        {R"({"name":"n" "width":1})", "expected `,` or `}` at line 1 column 13"},
        {R"({name:1})", "key must be a string at line 1 column 2"},
        {R"({"name":"n","items":[{"a":1} {"a":2}]})", "expected `,` or `]` at line 1 column 30"},
        {R"({"name":"n","x":tru})", "expected ident at line 1 column 20"},
        {R"({"name":"n","x":[1,]})", "trailing comma at line 1 column 20"},
        {R"({"name":"n","x":[1 2]})", "expected `,` or `]` at line 1 column 20"},
        {R"({"name":"n","x":01})", "invalid number at line 1 column 18"},
        {R"({"name":"n","x":1.})", "invalid number at line 1 column 19"},
        {R"({"name":"n","x":1e})", "invalid number at line 1 column 19"},
        {R"({"name":"n","x":-})", "invalid number at line 1 column 18"},
        {R"({"name":"n","x":1e999})", "number out of range at line 1 column 21"},
        {R"({"name":"n","x":@})", "expected value at line 1 column 17"},
        {R"({"name":"\q"})", "invalid escape at line 1 column 11"},
        {R"({"name":"\ud800x"})", "lone leading surrogate in hex escape at line 1 column 16"},
        {R"({"name":"\udc00"})", "invalid unicode code point at line 1 column 15"},
        {R"({"name":"\u12)", "unexpected end of hex escape at line 1 column 13"},
        {"{\"name\":\"a\tb\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
        {"{\"name\":\"a\xff\"}", "invalid unicode code point at line 1 column 11"},
        {R"({"name":"n)", "EOF while parsing a string at line 1 column 10"},
        {R"({"name":)", "EOF while parsing a value at line 1 column 8"},
        {R"({"name")", "EOF while parsing an object at line 1 column 7"},
        {R"({"name":"n","items":[)", "EOF while parsing a list at line 1 column 21"},
        {R"({"name":"n","items":[],"width":1} x)", "trailing characters at line 1 column 35"},
        {"{\"name\":\"n\",\n\"items\":[],\n  \"width\":true}", "invalid type: boolean `true`, expected u32 at line 3 column 14"},
    };
    for (auto [text, expected] : cases) EXPECT_EQ(read_error(text), expected) << text;
}

TEST(Json, NumberTargets) {
    EXPECT_EQ(value_error<std::uint8_t>("255"), "ok");
    EXPECT_EQ(value_error<std::uint8_t>("256"), "invalid value: integer `256`, expected u8 at line 1 column 3");
    EXPECT_EQ(value_error<std::int32_t>("-2147483648"), "ok");
    EXPECT_EQ(value_error<std::int32_t>("2147483648"), "invalid value: integer `2147483648`, expected i32 at line 1 column 10");
    EXPECT_EQ(value_error<std::int32_t>("1.5"), "invalid type: floating point `1.5`, expected i32 at line 1 column 3");
    EXPECT_EQ(value_error<std::uint64_t>("18446744073709551615"), "ok");
    // One above the largest 64-bit unsigned value, so the number is held as a double and reported
    // as floating point instead of as an integer out of range.
    EXPECT_EQ(value_error<std::uint64_t>("18446744073709551616"),
              "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 20");
    // An integer has no negative zero, so -0 is taken as floating point and refused by integer
    // targets.
    EXPECT_EQ(value_error<std::int64_t>("-0"), "invalid type: floating point `-0.0`, expected i64 at line 1 column 2");
    // An exponent makes a number floating point even when its value is whole.
    EXPECT_EQ(value_error<std::uint32_t>("1e20"), "invalid type: floating point `1e20`, expected u32 at line 1 column 4");
    EXPECT_EQ(value_error<std::uint32_t>("0.0001"), "invalid type: floating point `0.0001`, expected u32 at line 1 column 6");
    // The message prints the number in the writer's double layout, not as it was typed: 0.000001
    // comes out as 1e-6.
    EXPECT_EQ(value_error<std::uint32_t>("0.000001"), "invalid type: floating point `1e-6`, expected u32 at line 1 column 8");
    EXPECT_EQ(value_error<bool>("1"), "invalid type: integer `1`, expected a boolean at line 1 column 1");
    // Column 0 because the type is refused before the bracket is read.
    EXPECT_EQ(value_error<std::string>("[1]"), "invalid type: sequence, expected a string at line 1 column 0");
    // The magnitude is one more than the largest positive value of the type, so it fits only
    // together with its sign.
    EXPECT_EQ(*json::from_text<std::int64_t>("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((value_error<std::pair<std::uint32_t, std::uint8_t>>("[1]")),
              "invalid length 1, expected a tuple of size 2 at line 1 column 3");
    EXPECT_EQ((value_error<std::pair<std::uint32_t, std::uint8_t>>("null")),
              "invalid type: null, expected a tuple of size 2 at line 1 column 4");
}

TEST(Json, NestingBudget) {
    using Deep = std::vector<std::vector<std::vector<std::uint8_t>>>;
    EXPECT_EQ(value_error<Deep>("[[[1]]]"), "ok");
    // Nested records and lists share one budget of 127 open containers.
    const std::string ok_text = std::string(127, '[') + std::string(127, ']');
    const std::string bad_text = std::string(128, '[') + std::string(128, ']');
    json::Reader ok(ok_text);
    json::Reader bad(bad_text);
    // Opens lists until something other than a bracket follows or the budget runs out, then closes
    // only those that opened. A failed enter is not counted, so it gets no matching leave.
    const auto open_all = [](json::Reader& r) -> json::Status {
        int opened = 0;
        json::Status st;
        while (r.peek() == '[') {
            if (st = r.enter(); !st) break;
            ++opened;
        }
        for (int i = 0; i < opened; ++i) r.leave();
        return st;
    };
    EXPECT_TRUE(open_all(ok));
    auto e = open_all(bad);
    ASSERT_FALSE(e);
    // The first 127 brackets open, and the 128th is the one refused, which gives the column.
    EXPECT_EQ(json::error_message(e.error()), "recursion limit exceeded at line 1 column 128");
    // A skipped value may nest far deeper, without recursion.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    json::Reader skip(deep);
    EXPECT_TRUE(skip.skip_value());
    const std::string open_braces(100000, '{');
    json::Reader broken(open_braces);
    // The second brace stands where the first object needs a key, so the skip fails at column 2
    // without going through the rest.
    EXPECT_EQ(json::error_message(broken.skip_value().error()), "key must be a string at line 1 column 2");
}

TEST(Json, StringsRoundTrip) {
    // The explicit length 5 keeps the zero byte and the x after it; built from the bare literal,
    // the string would end at "nul".
    const std::string samples[] = {"", "plain", "tab\t quote\" back\\ é 漢字 🎨", std::string("nul\0x", 5), "\x7f\x1f"};
    for (const auto& s : samples) {
        auto back = json::from_text<std::string>(json::to_text(s));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, s);
    }
    EXPECT_EQ(*json::from_text<std::string>(R"("\ud83c\udfa8 \/ \u00e9")"), "🎨 / é");
}

TEST(Json, SignedExponentOption) {
    // The settings files write a plus sign before a positive exponent; the
    // default (the native header's form) does not. Plain forms are the same.
    const std::tuple<float, const char*, const char*> cases[] = {
        {1.5e13f, "1.5e13", "1.5e+13"}, {1e20f, "1e20", "1e+20"},     {1e-7f, "1e-7", "1e-7"},
        {-2e15f, "-2e15", "-2e+15"},    {20.0f, "20.0", "20.0"},     {0.000001f, "0.000001", "0.000001"},
    };
    for (auto [v, bare, with_sign] : cases) {
        json::Writer plain;
        plain.f32(v);
        EXPECT_EQ(plain.out(), bare);
        // Signed adds a plus only to positive exponents, so 1e-7 and 20.0 match the default
        // writer. The pretty layout leaves a lone number unchanged.
        json::Writer settings(json::Writer::Layout::Pretty, json::Writer::Exponent::Signed);
        settings.f32(v);
        EXPECT_EQ(settings.out(), with_sign);
        EXPECT_EQ(*json::from_text<float>(settings.out()), v);
    }
}

TEST(Json, PrettyLayout) {
    // The caller gives only keys, values and begin and end calls; commas, line breaks and the two
    // spaces per level come from the writer. A container closed right after it was opened stays on
    // one line, as {} or [].
    json::Writer w(json::Writer::Layout::Pretty);
    w.begin_object();
    w.key("name");
    w.string("n");
    w.key("list");
    w.begin_array();
    w.u64(1);
    w.begin_object();
    w.end_object();
    w.end_array();
    w.key("empty");
    w.begin_array();
    w.end_array();
    w.end_object();
    EXPECT_EQ(w.out(), "{\n  \"name\": \"n\",\n  \"list\": [\n    1,\n    {}\n  ],\n  \"empty\": []\n}");
    // Pretty text reads back like compact text.
    Doc d;
    d.name = "x";
    d.items = {{1, "a"}};
    json::Writer pw(json::Writer::Layout::Pretty);
    // Goes through the codec because to_text, as used above, gives the compact layout.
    json::Codec<Doc>::write(pw, d);
    EXPECT_EQ(*json::from_text<Doc>(pw.out()), d);
}
