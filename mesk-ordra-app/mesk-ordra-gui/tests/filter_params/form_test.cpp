/*
 * Checks the filter parameter forms without opening a window. Each test builds a form from a
 * filter kind and a JSON value, then either reads the controls back as text through rows, or asks
 * a slider or button for the message it would send and unpacks that with sent. No message is ever
 * applied to a document; the Levels test alone goes further and feeds what a slider sends into the
 * real filter. Sliders and buttons are reached by pointers into the form, so the form element has
 * to stay alive while they are used.
 */
#include "filter_params/form.hpp"

#include <mesk/filter/filter.hpp>
#include <mesk/protocol/layer.hpp>

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/value_slider.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace mesk::ordra_gui {
namespace {

using nlohmann::json;

// One palette serves every form here, since the tests read texts, values and messages and never a
// colour.
const ThemePalette kPalette = ThemePalette::for_preset(std::uint8_t{0});

// The form's column children, each described as it reads on screen:
// "# Heading", "Label: value" for a slider, "[text]" for a lone button,
// the row's texts for a toggle or choice row, and a note's text.
std::vector<std::string> rows(const ui::Element& form) {
    const auto* box = form.as<ui::Container>();
    // The ASSERT macros need a function returning void, so a form that is not a container is
    // recorded as a failure here and then read as having no rows.
    EXPECT_TRUE(box);
    std::vector<std::string> out;
    if (!box) return out;
    for (const ui::Element& child : box->content().widget().child_elements()) {
        // The widget's type decides the description. Whatever is not a slider, a button or a
        // container falls to the last branch, where a toggle row reads as its label and its
        // button's text, such as "Monochrome OFF".
        if (const auto* s = child.as<ui::ValueSlider>()) out.push_back(s->value_text());
        else if (child.as<ui::Button>()) out.push_back("[" + ui::text_content(child) + "]");
        else if (child.as<ui::Container>()) out.push_back("# " + ui::text_content(child));
        else out.push_back(ui::text_content(child));
    }
    return out;
}

// The form is a temporary that lives until the return expression is done; the rows are strings of
// their own, so nothing points back into it.
std::vector<std::string> rows(FilterDialogKind kind, const json& params) {
    return rows(filter_params::form(kind, params, kPalette));
}

// The pointers belong to the form passed in and come in the form's order, which the tests rely on
// when they pick a slider by index.
std::vector<const ui::ValueSlider*> sliders(const ui::Element& form) { return ui::find_all<ui::ValueSlider>(form); }

// The one-key object a message carries, with the filter id.
std::pair<std::string, json> sent(const ui::Msg& m) {
    const auto* p = m.as<msg::SetFilterParam>();
    EXPECT_TRUE(p);
    // A message of another type, or one without a value, gives an empty id and a null object, so a
    // caller's comparison fails instead of a null pointer being read.
    if (!p || !p->value) return {};
    EXPECT_TRUE(p->value->is_object());
    // A control sends just the key it changes, never the filter's whole parameter set.
    EXPECT_EQ(p->value->size(), 1u);
    // The object is copied out of the shared value, so the result may outlive the message.
    return {p->key, *p->value};
}

TEST(FilterForm, EveryKindShowsItsHeadingAndControlsWithAbsentKeyValues) {
    using K = FilterDialogKind;
    using V = std::vector<std::string>;
    struct Case {
        K kind;
        V rows;
    };
    const Case cases[] = {
        {K::BoxBlur, {"# Box Blur", "Radius: 3"}},
        {K::GaussianBlur, {"# Gaussian Blur", "Radius: 2.0"}},
        {K::MotionBlur, {"# Motion Blur", "Angle: 0.0", "Distance: 10"}},
        {K::UnsharpMask, {"# Unsharp Mask", "Amount: 1.0", "Radius: 1.0"}},
        {K::Mosaic, {"# Mosaic", "Size: 8"}},
        {K::Pinch, {"# Pinch", "Amount: 0.5"}},
        {K::Twirl, {"# Twirl", "Angle: 45.0"}},
        {K::OilPaint, {"# Oil Paint", "Radius: 3"}},
        {K::Crystallize, {"# Crystallize", "Cell Size: 16"}},
        {K::Levels,
         {"# Levels", "Shadows: 0.0", "Midtones: 0.0", "Highlights: 0.0", "Out Min: 0.0", "Out Max: 100.0"}},
        {K::Vibrance, {"# Vibrance", "Vibrance: 0.0"}},
        {K::Exposure, {"# Exposure", "Exposure: 0.0", "Offset: 0.0", "Gamma: 1.0"}},
        {K::Posterize, {"# Posterize", "Levels: 4"}},
        {K::Threshold, {"# Threshold", "Min Luminance: 50.0", "Max Luminance: 100.0"}},
        {K::ChannelMixer,
         {"# Channel Mixer", "Monochrome OFF", "# Red Channel", "Red\u2192R: 100.0", "Red\u2192G: 0.0",
          "Red\u2192B: 0.0", "Red Const: 0.0", "# Green Channel", "Green\u2192R: 0.0", "Green\u2192G: 100.0",
          "Green\u2192B: 0.0", "Green Const: 0.0", "# Blue Channel", "Blue\u2192R: 0.0", "Blue\u2192G: 0.0",
          "Blue\u2192B: 100.0", "Blue Const: 0.0"}},
        {K::BlackAndWhite,
         {"# Black & White", "Reds: 40.0", "Yellows: 60.0", "Greens: 40.0", "Cyans: 60.0", "Blues: 20.0",
          "Magentas: 80.0", "# Tint Color", "Tint R: 255.0", "Tint G: 255.0", "Tint B: 255.0"}},
        {K::GammaCorrection, {"# Gamma Correction", "Gamma: 2.2", "Inverse OFF"}},
        {K::ExtractChannel, {"# Extract Channel", "red >> red", "green green", "blue blue", "alpha alpha"}},
        {K::GradientMap, {"# Gradient Map", "Reverse OFF", "Gradient stops configured via color picker"}},
        {K::GaussianBlurGamma, {"# Gaussian Blur", "Radius: 2.0"}},
        {K::BoxBlurGamma, {"# Box Blur", "Radius: 3"}},
        {K::MedianFilter, {"# Median Filter", "Radius: 1"}},
        {K::Dehaze, {"# Dehaze", "Strength: 50.0"}},
        {K::NoisePattern,
         {"# Noise Pattern", "Scale: 10.0", "Reverse OFF", "# Noise Type", "[value]", "[>> perlin]", "[simplex]",
          "[cellular]", "# Fractal Type", "[>> none]", "[fbm]", "[ridged]", "[ping_pong]", "[domain_warp]",
          "# Domain Warp", "[>> none]", "[basic]", "[general]"}},
    };
    // Null, a non-object and an empty object all read as absent keys.
    for (const json& params : {json(nullptr), json::array({1, 2}), json::object()})
        for (const Case& c : cases) {
            // The parameters are part of the trace because each kind runs three times, with null,
            // with [1,2] and with {}.
            SCOPED_TRACE(std::string(display_name(c.kind)) + " " + params.dump());
            // Whole lists are compared, so a row that is added, missing or out of order fails as
            // surely as a wrong value.
            EXPECT_EQ(rows(c.kind, params), c.rows);
        }

    // Selective Color: mode switch, then nine ranges of four inks.
    const auto sc = rows(K::SelectiveColor, json(nullptr));
    // The heading and the mode row make 2, and nine ranges of one heading and four sliders make
    // 45, which gives 47. The indexes below assume this count, hence the ASSERT.
    ASSERT_EQ(sc.size(), 47u);
    EXPECT_EQ(sc[0], "# Selective Color");
    EXPECT_EQ(sc[1], "Mode relative");
    EXPECT_EQ(sc[2], "# Reds");
    EXPECT_EQ(sc[3], "Cyan: 0.0");
    // The ninth range starts at 2 + 8 * 5 = 42, and its fourth ink is the last row, 46.
    EXPECT_EQ(sc[42], "# Blacks");
    EXPECT_EQ(sc[46], "Black: 0.0");
    // No filter still has to give a container, only one without children: rows would record a
    // failure for anything else.
    EXPECT_TRUE(rows(K::None, json::object()).empty());
}

TEST(FilterForm, TheLevelsOutputSlidersSpanWhatTheFilterMakesOfThem) {
    // A white pixel through Levels with Out Max at the slider's end and
    // halfway along it: full white, then half grey. Out Min likewise lifts
    // black.
    const auto form = filter_params::form(FilterDialogKind::Levels, json::object(), kPalette);
    // Finds a slider by the start of its text, as the value follows the label. A label that is not
    // there is reported, and the first slider stands in so that the caller still has a valid
    // pointer.
    const auto find = [&](std::string_view label) {
        for (const auto* s : sliders(form))
            if (s->value_text().starts_with(label)) return s;
        ADD_FAILURE() << label;
        return sliders(form).front();
    };
    // Runs the real filter on a single opaque grey pixel, with the slider's one-key object merged
    // over the base parameters, and returns the red channel.
    const auto levels = [](const json& limit, std::uint8_t grey) {
        protocol::Layer layer;
        layer.width = layer.height = 1;
        layer.pixels = {grey, grey, grey, 255};
        json params = {{"shadows_adjust", 0.0}};
        params.update(limit);
        filter::apply_filter_or_log(layer, "levels", params);
        return int(layer.pixels[0]);
    };
    const auto* out_max = find("Out Max");
    // The position comes from the slider's own max() and not from a number written here, so the
    // check fails if the slider's range and the filter's idea of the limit drift apart.
    EXPECT_EQ(levels(sent(out_max->message_for(out_max->max())).second, 255), 255);
    EXPECT_NEAR(levels(sent(out_max->message_for(out_max->max() / 2)).second, 255), 128, 1);
    const auto* out_min = find("Out Min");
    // Half of the output range is 127.5, so a tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(levels(sent(out_min->message_for(out_min->max() / 2)).second, 0), 128, 1);
}

TEST(FilterForm, ValuesOfTheWrongJsonTypeShowTheDefaultAndOthersShowUnchanged) {
    using K = FilterDialogKind;
    struct Case {
        K kind;
        json params;
        // Index into the form's rows, where 0 is the heading and 1 the first control.
        std::size_t row;
        std::string shown;
    };
    // nlohmann::json stores a plain literal 6 as a signed integer, yet Posterize shows it, while
    // -2 makes Box Blur fall back to 3. A whole number written as a double, like 6.0, falls back
    // as well.
    const Case cases[] = {
        {K::Posterize, {{"levels", 6.0}}, 1, "Levels: 4"},       // only unsigned integers count
        {K::Posterize, {{"levels", 6}}, 1, "Levels: 6"},
        {K::BoxBlur, {{"radius", -2}}, 1, "Radius: 3"},
        {K::MedianFilter, {{"radius", 2.0}}, 1, "Radius: 1"},
        {K::Mosaic, {{"size", 500}}, 1, "Size: 500"},            // never clamped
        {K::GaussianBlur, {{"radius", 7}}, 1, "Radius: 7.0"},    // any number counts
        {K::GaussianBlur, {{"radius", "7"}}, 1, "Radius: 2.0"},
        {K::GaussianBlur, {{"Radius", 7.0}}, 1, "Radius: 2.0"},  // keys are case-sensitive
        {K::ChannelMixer, {{"monochrome", 1}}, 1, "Monochrome OFF"},
        {K::GammaCorrection, {{"inverse", 1}}, 2, "Inverse OFF"},
        {K::GammaCorrection, {{"inverse", true}}, 2, "Inverse ON"},
        {K::SelectiveColor, {{"mode", "Absolute"}}, 1, "Mode Absolute"},
        {K::SelectiveColor, {{"mode", 3}}, 1, "Mode relative"},
        {K::ExtractChannel, {{"channel", "Green"}}, 2, "green green"},  // no button marked
        {K::ExtractChannel, {{"channel", "blue"}}, 3, "blue >> blue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.dump());
        const auto r = rows(c.kind, c.params);
        // Stops before the index is used if the form came out shorter than expected.
        ASSERT_LT(c.row, r.size());
        EXPECT_EQ(r[c.row], c.shown);
    }
    // Green stored with a capital marks no Extract Channel button at all.
    for (const auto& row : rows(K::ExtractChannel, {{"channel", "Green"}}))
        EXPECT_EQ(row.find(">>"), std::string::npos) << row;
}

TEST(FilterForm, SliderMessagesAreBroughtToTheirGrain) {
    const filter_params::SliderRecord integer{"posterize", "levels", 1.0};
    struct IntCase {
        float v;
        std::uint64_t sent;
    };
    // Halves round up, so 7.5 gives 8 and 7.4 gives 7. Negative values and NaN become 0, and 1e20,
    // which is above the largest 64-bit unsigned value of about 1.8e19, stops at that maximum.
    // Converting such floats directly would be undefined behaviour in C++.
    for (const IntCase c : {IntCase{7.5f, 8}, IntCase{7.4f, 7}, IntCase{-3.0f, 0}, IntCase{-0.5f, 0},
                            IntCase{std::numeric_limits<float>::quiet_NaN(), 0},
                            IntCase{1e20f, std::numeric_limits<std::uint64_t>::max()}}) {
        SCOPED_TRACE(c.v);
        const auto [id, object] = sent(filter_params::on_integer_changed(integer, c.v));
        EXPECT_EQ(id, "posterize");
        // The stored type matters as well as the number: a double here would be shown as the
        // default when the form is next built.
        ASSERT_TRUE(object["levels"].is_number_unsigned());
        EXPECT_EQ(object["levels"].get<std::uint64_t>(), c.sent);
    }
    struct StepCase {
        double step;
        float v;
        json sent;
    };
    // The value goes to the nearest multiple of the step, worked out in double: 0.3f is three
    // steps of 0.1, which is 0.30000000000000004, and 8.3 is 16.6 steps of 0.5, so 17 steps or
    // 8.5. JSON has no infinity, so null is sent for it.
    for (const StepCase& c : {StepCase{0.1, 0.3f, json(0.30000000000000004)}, StepCase{1.0, 44.6f, json(45.0)},
                              StepCase{0.5, 8.3f, json(8.5)},
                              StepCase{1.0, std::numeric_limits<float>::infinity(), json(nullptr)}}) {
        SCOPED_TRACE(c.v);
        const auto [id, object] = sent(filter_params::on_stepped_value_changed({"dehaze", "strength", c.step}, c.v));
        EXPECT_EQ(id, "dehaze");
        EXPECT_EQ(object["strength"], c.sent);
        // nlohmann::json compares numbers by value across types, so 45 would equal 45.0 above;
        // this makes sure that a double is what was stored.
        if (c.sent.is_number()) EXPECT_TRUE(object["strength"].is_number_float());
    }
}

TEST(FilterForm, ControlsSendTheirKindsFilterIdAndKey) {
    using K = FilterDialogKind;
    struct Case {
        K kind;
        std::string id;
        std::string key;  // of the first slider
        bool log;
    };
    const Case cases[] = {
        {K::GaussianBlur, "gaussian_blur", "radius", true},
        {K::GaussianBlurGamma, "gaussian_blur_gamma", "radius", true},
        {K::BoxBlurGamma, "box_blur_gamma", "radius", true},
        // The sliders write amount and radius: the filter that reads them.
        {K::UnsharpMask, "unsharp_mask", "amount", true},
        {K::OilPaint, "oil_paint", "radius", true},   // 1 to 20: ratio exactly 20
        {K::Posterize, "posterize", "levels", false}, // 2 to 32: ratio 16
        {K::Exposure, "exposure", "exposure", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ui::Element form = filter_params::form(c.kind, json::object(), kPalette);  // outlives the pointers
        const auto s = sliders(form);
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s[0]->logarithmic(), c.log);
        // The slider is asked to send the value it already has, since only the id and the key
        // matter here.
        const auto [id, object] = sent(s[0]->message_for(s[0]->value()));
        EXPECT_EQ(id, c.id);
        // As sent also expects exactly one key, this proves that the slider writes no other.
        EXPECT_TRUE(object.contains(c.key));
    }
    // The Neutrals group's Black slider reads and writes neutrals_black.
    const ui::Element sc = filter_params::form(K::SelectiveColor, {{"neutrals_black", 12.0}}, kPalette);
    const auto all = sliders(sc);
    // Nine ranges of four inks. The ASSERT guards the fixed index below.
    ASSERT_EQ(all.size(), 36u);
    // Index 31 is 7 * 4 + 3, the fourth ink of the eighth range. Every range has a slider labelled
    // Black, so the label alone cannot tell them apart; the value read and the key sent do.
    EXPECT_EQ(all[31]->label(), "Black");
    EXPECT_FLOAT_EQ(all[31]->value(), 12.0f);
    EXPECT_TRUE(sent(all[31]->message_for(20.0f)).second.contains("neutrals_black"));
    // Dehaze's whole-number step sends a double.
    const auto [id, object] = sent(sliders(filter_params::form(K::Dehaze, json::object(), kPalette))[0]->message_for(37.2f));
    // Checked apart from the value, because the comparison with 37.0 would also accept an integer
    // 37.
    EXPECT_TRUE(object["strength"].is_number_float());
    EXPECT_EQ(object["strength"], 37.0);
    // Moving Posterize stores an unsigned integer.
    EXPECT_TRUE(sent(sliders(filter_params::form(K::Posterize, {{"levels", 6.0}}, kPalette))[0]->message_for(9.0f))
                    .second["levels"]
                    .is_number_unsigned());
}

TEST(FilterForm, TogglesModeSwitchAndChoicesSendTheirValues) {
    using K = FilterDialogKind;
    // Returns what a click on the button would send. Nothing is applied, so each call starts from
    // the parameters it is given. The form is kept in a variable because the button pointer refers
    // into it.
    const auto press = [](K kind, const json& params, std::string_view label) {
        const ui::Element f = filter_params::form(kind, params, kPalette);
        const ui::Button* b = ui::find_button(f, label);
        EXPECT_TRUE(b) << label;
        return b && b->message() ? sent(*b->message()) : std::pair<std::string, json>{};
    };
    // The button is found by the state it shows and sends the opposite one. A stored 1 is no
    // boolean and reads as OFF, so the click sends true.
    EXPECT_EQ(press(K::ChannelMixer, {{"monochrome", 1}}, "OFF").second, json({{"monochrome", true}}));
    EXPECT_EQ(press(K::ChannelMixer, {{"monochrome", true}}, "ON").second, json({{"monochrome", false}}));
    EXPECT_EQ(press(K::GammaCorrection, {{"inverse", 1}}, "OFF").second, json({{"inverse", true}}));
    // Mode: "absolute" exactly goes back to relative; anything else to absolute.
    EXPECT_EQ(press(K::SelectiveColor, json::object(), "relative").second, json({{"mode", "absolute"}}));
    EXPECT_EQ(press(K::SelectiveColor, {{"mode", "absolute"}}, "absolute").second, json({{"mode", "relative"}}));
    // An unknown mode is shown as it is stored but switches like relative, so one click brings it
    // back to a known name.
    EXPECT_EQ(press(K::SelectiveColor, {{"mode", "abs"}}, "abs").second, json({{"mode", "absolute"}}));
    EXPECT_EQ(press(K::ExtractChannel, json::object(), "alpha").second, json({{"channel", "alpha"}}));
    // The already marked option sends itself again.
    EXPECT_EQ(press(K::ExtractChannel, json::object(), ">> red"), (std::pair{std::string("extract_channel"), json({{"channel", "red"}})}));

    // Monochrome on swaps the channel groups for four sliders; hidden values stay untouched.
    EXPECT_EQ(rows(K::ChannelMixer, {{"monochrome", true}, {"red_r", 5.0}}),
              (std::vector<std::string>{"# Channel Mixer", "Monochrome ON", "Monochrome R: 40.0", "Monochrome G: 40.0",
                                        "Monochrome B: 20.0", "Constant: 0.0"}));
}

TEST(FilterForm, NoisePatternRowsFollowTheChosenTypesAndSendNamesTheFilterKnows) {
    using K = FilterDialogKind;
    using V = std::vector<std::string>;
    const V base{"# Noise Pattern", "Scale: 10.0", "Reverse OFF", "# Noise Type"};
    {
        // Fractal rows appear for any type but none; Octaves ignores a double.
        const auto r = rows(K::NoisePattern, {{"fractal_type", "ridged"}, {"fractal_octaves", 4.0}});
        // Octaves shows 3 although 4.0 is stored, because a double does not count for a
        // whole-number slider.
        const V fractal_tail{"# Fractal Type", "[none]", "[fbm]", "[>> ridged]", "[ping_pong]", "[domain_warp]",
                             "Octaves: 3", "Lacunarity: 2.0", "Gain: 0.5", "# Domain Warp", "[>> none]",
                             "[basic]", "[general]"};
        // The first 8 rows are the heading, Scale, Reverse, the Noise Type heading and its four
        // buttons. The size is settled first so that begin() + 8 stays inside the list.
        ASSERT_EQ(r.size(), 8u + fractal_tail.size());
        EXPECT_EQ(V(r.begin() + 8, r.end()), fractal_tail);
    }
    {
        // Warp amplitude after the warp buttons; the stored mapped name marks the button.
        const auto r = rows(K::NoisePattern, {{"domain_warp_type", "basic_grid"}});
        // The warp section closes the form when the noise is not cellular, so its five rows are
        // counted from the end.
        EXPECT_EQ(V(r.end() - 5, r.end()), (V{"# Domain Warp", "[none]", "[>> basic]", "[general]", "Warp Amp: 100.0"}));
    }
    {
        // Cellular with fractal and warp: every row.
        const auto r = rows(K::NoisePattern,
                            {{"noise_type", "cellular"}, {"fractal_type", "fbm"}, {"domain_warp_type", "basic"}});
        // The cellular rows come after the warp section, so they are compared from the end,
        // whatever the fractal and warp choices add before them.
        const V tail{"# Cellular", "[>> euclidean]", "[manhattan]", "[euclidean_sq]", "# Return Type",
                     "[>> nearest]", "[second]", "[distance]", "[difference]", "[sum]", "Jitter: 1.0"};
        EXPECT_EQ(V(r.end() - static_cast<std::ptrdiff_t>(tail.size()), r.end()), tail);
        // The warp is stored here as "basic", the button's label, and not as "basic_grid"; the
        // amplitude row appears all the same.
        EXPECT_NE(std::find(r.begin(), r.end(), "Warp Amp: 100.0"), r.end());
        EXPECT_NE(std::find(r.begin(), r.end(), "Octaves: 3"), r.end());
    }
    // Buttons keep their labels and send the filter's own names.
    struct Case {
        json params;
        std::string label;
        json sent;
    };
    // The return type buttons exist only while the noise is cellular, so the last two cases store
    // that type first.
    const Case cases[] = {
        {json::object(), "simplex", {{"noise_type", "open_simplex2"}}},
        {json::object(), "perlin", {{"noise_type", "perlin"}}},  // ">> perlin" is marked; find by label below
        {json::object(), "domain_warp", {{"fractal_type", "domain_warp_progressive"}}},
        {json::object(), "basic", {{"domain_warp_type", "basic_grid"}}},
        {json::object(), "general", {{"domain_warp_type", "open_simplex2"}}},
        {{{"noise_type", "cellular"}}, "second", {{"cellular_return_type", "next_nearest"}}},
        {{{"noise_type", "cellular"}}, "sum", {{"cellular_return_type", "average"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ui::Element f = filter_params::form(K::NoisePattern, c.params, kPalette);
        const ui::Button* b = ui::find_button(f, c.label);
        // The current choice has the mark in its label: with no parameters stored, perlin reads
        // ">> perlin".
        if (!b) b = ui::find_button(f, ">> " + c.label);
        ASSERT_TRUE(b && b->message());
        const auto [id, object] = sent(*b->message());
        EXPECT_EQ(id, "noise_pattern");
        // Equality with the whole object checks the key, the filter's name for the option and that
        // nothing else is sent.
        EXPECT_EQ(object, c.sent);
    }
    // Simplex stored under the filter's name marks the simplex button.
    EXPECT_TRUE(ui::find_button(filter_params::form(K::NoisePattern, {{"noise_type", "open_simplex2"}}, kPalette),
                                ">> simplex"));
}

}  // namespace
}  // namespace mesk::ordra_gui
