/*
 * Checks the JSON header of a native document in both directions: which texts parse, the exact
 * error text for those that do not, and what the writer emits. The error tests run tables of input
 * and expected message through parse_error; layer cases are first wrapped in a minimal document by
 * doc_with_layer, and their positions are cut off by message. Records may come as objects or as
 * arrays in field order, and both forms are covered. The last test writes a filled record, looks
 * at its text and parses it back.
 */
#include "mesk/native/header.hpp"

#include <gtest/gtest.h>

#include "mesk/native/native_document.hpp"

namespace native = mesk::native;
namespace p = mesk::protocol;

namespace {

// Success becomes the text "ok", so a table can list accepted inputs beside rejected ones and
// compare both the same way.
std::string parse_error(std::string_view text) {
    auto r = native::parse_document_meta(text);
    return r ? "ok" : native::json_error_message(r.error());
}

// Searches from the end, so only the last " at line " and what follows it is cut, even if the
// message quotes that text earlier. "ok" holds no such part and comes back unchanged.
std::string message(std::string s) {
    auto at = s.rfind(" at line ");
    return at == std::string::npos ? s : s.substr(0, at);
}

// The fifteen required layer keys (parent_id left out).
const std::string kLayerKeys =
    R"("id":1,"name":"L","layer_type":"Raster","data":"Raster","width":2,"height":3,"visible":true,"opacity":1,)"
    R"("blend_mode":"Normal","locked":false,"styles":[],"clipping_mask":false,"collapsed":false,"pixel_offset":0,"pixel_len":0)";
// Holds the same values as kLayerKeys, but in array form parent_id cannot be left out: it needs a
// null as the eleventh element to keep the later ones in place, which makes sixteen.
const std::string kLayerArray16 =
    R"([1,"L","Raster","Raster",2,3,true,1,"Normal",false,null,[],false,false,0,0])";

// The layer text is pasted in as it is, so it must be one JSON value; callers using kLayerKeys add
// the braces, which lets them append further keys first.
std::string doc_with_layer(const std::string& layer) {
    return R"({"name":"d","canvas_width":1,"canvas_height":1,"layers":[)" + layer + "]}";
}

}  // namespace

TEST(DocumentHeader, DefaultsAndShapes) {
    auto m = native::parse_document_meta(R"({"name":"doc","canvas_width":10,"canvas_height":20,"layers":[]})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->resolution_ppi, 72.0f);
    EXPECT_FALSE(m->active_layer_id);
    EXPECT_EQ(m->color_mode, 0);
    EXPECT_EQ(m->bits_per_channel, 0);
    EXPECT_TRUE(m->palette.empty());
    EXPECT_FALSE(m->preview);
    EXPECT_FALSE(m->pixel_compression);

    // The array spells out the defaults that the object above left out, and stops after layers,
    // the ninth element. Equality shows that preview, pixel_compression and patterns may be
    // missing from the end.
    auto a = native::parse_document_meta(R"(["doc",10,20,72,null,"Rgb","Eight",[],[]])");
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, *m);

    // A unit variant may also be written as a map from its name to null. The stored number is the
    // place in the name list: Rgb is 0, so Cmyk is 4.
    auto c = native::parse_document_meta(R"({"name":"d","canvas_width":1,"canvas_height":1,"layers":[],)"
                                          R"("color_mode":{"Cmyk":null},"bits_per_channel":"ThirtyTwo","resolution_ppi":300})");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->color_mode, 4);
    EXPECT_EQ(c->bits_per_channel, 2);
    EXPECT_EQ(c->resolution_ppi, 300.0f);

    // A layer record with only the required keys takes the record defaults,
    // which differ from a new layer's impasto angles.
    auto l = native::parse_document_meta(doc_with_layer("{" + kLayerKeys + "}"));
    ASSERT_TRUE(l) << native::json_error_message(l.error());
    const auto& lm = l->layers.at(0);
    EXPECT_FALSE(lm.parent_id);
    EXPECT_EQ(lm.fill_opacity, 1.0f);
    EXPECT_EQ(lm.impasto_angle, 0.0f);
    EXPECT_FALSE(lm.mask_offset);
    // The sixteen-element array must give the same record as the keyed form, trailing defaults
    // included.
    auto la = native::parse_document_meta(doc_with_layer(kLayerArray16));
    ASSERT_TRUE(la) << native::json_error_message(la.error());
    EXPECT_EQ(la->layers.at(0), lm);
}

TEST(DocumentHeader, ErrorTable) {
    // Columns count from 1 and restart on each line. A missing field is reported at the closing
    // brace, column 47 in the first such case, and a duplicate at the end of its second key,
    // before the value is read. For a short array the length named is the index of the first
    // missing element that has no default: ["d",1,1] has three elements but reports 8, because
    // elements 3 to 7 have defaults and layers is element 8. A thirteenth element is reported as
    // trailing characters.
    const std::pair<std::string, std::string> cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"\"doc\"", "invalid type: string \"doc\", expected struct MeskDocumentMeta at line 1 column 5"},
        {R"({"name":"d","canvas_width":1,"canvas_height":1})", "missing field `layers` at line 1 column 47"},
        {R"({"canvas_width":1,"canvas_height":1})", "missing field `name` at line 1 column 36"},
        {R"(["d",1,1])", "invalid length 8, expected struct MeskDocumentMeta with 12 elements at line 1 column 9"},
        {R"(["d",1])", "invalid length 2, expected struct MeskDocumentMeta with 12 elements at line 1 column 7"},
        {R"(["d",1,1,72,null,"Rgb","Eight",[],[],null,null,[],1])", "trailing characters at line 1 column 51"},
        {R"({"name":"d","canvas_width":1.0,"canvas_height":1,"layers":[]})",
         "invalid type: floating point `1.0`, expected u32 at line 1 column 30"},
        {R"({"name":"d","canvas_width":1,"canvas_height":1,"layers":[],"palette":[[300,0,0]]})",
         "invalid value: integer `300`, expected u8 at line 1 column 74"},
        {R"({"name":"d","canvas_width":1,"canvas_height":1,"layers":[],"palette":[[3,0]]})",
         "invalid length 2, expected an array of length 3 at line 1 column 75"},
        {R"({"name":"d","canvas_width":1,"canvas_height":1,"layers":[],"color_mode":"cmyk"})",
         "unknown variant `cmyk`, expected one of `Rgb`, `Grayscale`, `Indexed`, `Bitmap`, `Cmyk` at line 1 column 78"},
        {R"({"name":"d","canvas_width":1,"canvas_height":1,"layers":[],"color_mode":4})", "expected value at line 1 column 73"},
        {R"({"name":"d","canvas_width":1,"canvas_height":1,"layers":[],"preview":{"width":1,"height":1,"offset":0}})",
         "missing field `len` at line 1 column 102"},
        {R"({"name":"d","canvas_width":1,"canvas_height":1,"layers":[],"preview":null,"preview":null})",
         "duplicate field `preview` at line 1 column 83"},
        {R"({"name":"d","canvas_width":1,"canvas_height":1,"layers":[],"preview":[1,2,3]})",
         "invalid length 3, expected struct MeskPreviewMeta with 4 elements at line 1 column 76"},
        {R"({"name":"d","canvas_width":1,"canvas_height":1,"layers":{}})",
         "invalid type: map, expected a sequence at line 1 column 56"},
        {R"({"name":"d","canvas_width":1,"canvas_height":1,"layers":["x"]})",
         "invalid type: string \"x\", expected struct MeskLayerMeta at line 1 column 60"},
        {"{\"name\":\"d\",\n\"canvas_width\":1,\n\"canvas_height\":-1}", "invalid value: integer `-1`, expected u32 at line 3 column 18"},
        {"{\"name\":\"d\",\"canvas_width\":1,\"canvas_height\":1,\"layers\":[]} \n", "ok"},
        {R"({"name":"d","canvas_width":1,"canvas_height":1,"layers":[]}x)", "trailing characters at line 1 column 60"},
    };
    // The input is printed on failure, since the loop line alone does not tell which case broke.
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_error(text), expected) << text;

    // Field names are case-sensitive: "Opacity" is skipped as unknown, so it passes beside
    // "opacity" and cannot stand in for it. A repeated blend_mode is reported as a duplicate
    // although its value is also invalid, so the key is checked first. The long arrays reach later
    // fields by position: the nineteenth element is the mask bounds, the twenty-fourth the raw
    // adjustment and the twenty-fifth the curve points, which refuse null. The last case has 36
    // elements, one more than the record takes.
    const std::pair<std::string, std::string> layers[] = {
        {R"({"id":1,"layer_type":"Raster"})", "missing field `name`"},
        {"{" + kLayerKeys + R"(,"parent_id":null,"parent_id":null})", "duplicate field `parent_id`"},
        {"{" + kLayerKeys + R"(,"Opacity":1})", "ok"},
        {R"({"id":1,"name":"L","layer_type":"Raster","data":"Raster","width":2,"height":3,"visible":true,"Opacity":1})",
         "missing field `opacity`"},
        {R"([1,"L","Raster","Raster",2,3,true,1,"Normal",false,null,[],false,false,0])",
         "invalid length 15, expected struct MeskLayerMeta with 35 elements"},
        {"[]", "invalid length 0, expected struct MeskLayerMeta with 35 elements"},
        {"{" + kLayerKeys + R"(,"blend_mode":"multiply"})", "duplicate field `blend_mode`"},
        {R"([1,"L","Raster","Raster",2,3,true,1,"multiply",false,null,[],false,false,0,0])",
         "unknown variant `multiply`, expected one of `Normal`, `Dissolve`, `Darken`, `Multiply`, `ColorBurn`, "
         "`LinearBurn`, `DarkerColor`, `Lighten`, `Screen`, `ColorDodge`, `LinearDodge`, `LighterColor`, `Overlay`, "
         "`SoftLight`, `HardLight`, `VividLight`, `LinearLight`, `PinLight`, `HardMix`, `Difference`, `Exclusion`, "
         "`Subtract`, `Divide`, `Hue`, `Saturation`, `Color`, `Luminosity`, `PassThrough`"},
        {R"([1,"L","Raster","Raster",2,3,true,1,3,false,null,[],false,false,0,0])", "expected value"},
        {R"([1,"L","Raster","Raster",2,3,true,1,{"Multiply":null},false,null,[],false,false,0,0,[],1,null,255])", "ok"},
        {R"([1,"L","Raster","Raster",2,3,true,1,"Normal",false,null,[],false,false,0,0,[],1,null,256])",
         "invalid value: integer `256`, expected u8"},
        {R"([1,"L","Raster","Raster",2,3,true,1,"Normal",false,null,[],false,false,0,0,[],1,[1,2,3]])",
         "invalid length 3, expected an array of length 4"},
        {R"([1,"L","Raster","Raster",2,3,true,1,"Normal",false,null,[],false,false,0,0,[],1,null,0,null,null,null,[[1,2,3,4]]])",
         "invalid length 1, expected a tuple of size 2"},
        {R"([1,"L","Raster","Raster",2,3,true,1,"Normal",false,null,[],false,false,0,0,[],1,null,0,null,null,null,5])",
         "invalid type: integer `5`, expected a tuple of size 2"},
        {R"([1,"L","Raster","Raster",2,3,true,1,"Normal",false,null,[],false,false,0,0,[],1,null,0,null,null,null,null,[[1]]])",
         "invalid length 1, expected a tuple of size 2"},
        {R"([1,"L","Raster","Raster",2,3,true,1,"Normal",false,null,[],false,false,0,0,[],1,null,0,null,null,null,null,[[1,2,3]]])",
         "trailing characters"},
        {R"([1,"L","Raster","Raster",2,3,true,1,"Normal",false,null,[],false,false,0,0,[],1,null,0,null,null,null,null,null])",
         "invalid type: null, expected a sequence"},
        {R"([1,"L","Raster","Raster",2,3,true,null,"Normal",false,null,[],false,false,0,0])", "invalid type: null, expected f32"},
        {R"([1,"L","Raster","Raster",2,3,true,1,"Normal",false,null,[],false,false,0,0,[],1,null,0,null,null,null,null,[],)"
         R"(false,null,null,0,0,0,null,null,0,0,1])",
         "trailing characters"},
    };
    // Positions are dropped because the wrapping document shifts every column.
    for (const auto& [layer, expected] : layers)
        EXPECT_EQ(message(parse_error(doc_with_layer(layer))), expected) << layer;
}

TEST(DocumentHeader, DeepUnknownValuesAreSkipped) {
    // Three hundred nested arrays, tried as an unknown document key and inside an unknown layer
    // key, so skipping must cope with that depth at both levels.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    EXPECT_EQ(parse_error(R"({"name":"d","x":)" + deep + R"(,"canvas_width":1,"canvas_height":1,"layers":[]})"), "ok");
    EXPECT_EQ(parse_error(doc_with_layer("{" + kLayerKeys + R"(,"more":{"a":)" + deep + "}}")), "ok");
}

TEST(DocumentHeader, WrittenHeaderReadsBack) {
    native::MeskDocumentMeta m;
    m.name = "Doc\"1\"";
    m.canvas_width = 640;
    m.canvas_height = 480;
    m.resolution_ppi = 72.5f;
    m.active_layer_id = 7;
    m.color_mode = 9;  // outside the table: written as Rgb
    m.palette = {{1, 2, 3}, {255, 0, 128}};
    native::MeskLayerMeta l;
    l.id = 7;
    l.name = "Layer";
    l.mask_bounds = p::MaskBounds{-5, -6, 7, 8};
    l.adjustment_raw = p::AdjustmentRaw{{'l', 'e', 'v', 'l'}, {1, 2, 3}};
    l.curve_points = {{0, 0}, {65535, 1}};
    l.wetness_updated_unix_ms = -12;
    l.parent_id = 3;
    // The second layer is left as constructed, so the defaults must survive the round trip too.
    m.layers = {l, native::MeskLayerMeta{}};
    m.preview = native::MeskPreviewMeta{4, 5, 6, 7};
    m.pixel_compression = "zlib";
    const std::string text = native::write_document_meta_json(m);
    // No string in the record holds a space or a newline, so one found here could only come from
    // the writer's own layout.
    EXPECT_EQ(text.find_first_of(" \n"), std::string::npos);
    EXPECT_EQ(text.rfind("{\"name\":", 0), 0u);
    // patterns is written last, and as an empty list rather than left out.
    EXPECT_TRUE(text.ends_with(R"("pixel_compression":"zlib","patterns":[]})"));
    EXPECT_LT(text.find("\"layers\""), text.find("\"preview\""));
    // The order is top, left, bottom, right, and negative bounds keep their sign.
    EXPECT_NE(text.find(R"("mask_bounds":[-5,-6,7,8])"), std::string::npos);
    // The four key characters are written as numbers, 'l' being 108, followed by the block's bytes
    // as a second array.
    EXPECT_NE(text.find(R"("adjustment_raw":[[108,101,118,108],[1,2,3]])"), std::string::npos);
    auto back = native::parse_document_meta(text);
    ASSERT_TRUE(back) << native::json_error_message(back.error());
    // The 9 went out as Rgb and reads back as 0, so the expected record is changed before the
    // whole of it is compared.
    m.color_mode = 0;
    EXPECT_EQ(*back, m);
}
